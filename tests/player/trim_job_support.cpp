/*
 * Builds a throwaway recording on disk and loads it into the player's process-wide document
 * singletons, so that tests can change it and compare the result. The constructor unpacks the
 * archive through a shell, loads info.xml and then picks the chapter whose media it lists; the
 * destructor empties the same singletons and deletes the folder. Because that state is shared, one
 * recording must be gone before the next is made. Fingerprints and element lookups read the disk
 * afresh, not the loaded document.
 */
#include "trim_job_support.h"

#include <wx/xml/xml.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "document/chapter_navigation.h"
#include "document/pl7_info_profile.h"
#include "media_tools.h"

namespace player_trim_test {

namespace fs = std::filesystem;

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped
    // quote added and the word reopened: it's becomes 'it'\''s'.
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Shell(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return out;
    }
    std::array<char, 4096> buffer;
    size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), got);
    const int result = ::pclose(pipe);
    // This is the raw wait status from pclose, so an exit code of 1 arrives as 256; compare it
    // with 0 only.
    if (status) *status = result;
    return out;
}

std::string Md5(const std::string& path) {
    int status = 0;
    const std::string out = Shell("md5sum " + Quoted(path), &status);
    return status == 0 ? out.substr(0, 32) : std::string();
}

TrimRecording::TrimRecording(int chapterIndex) {
    static int count = 0;
    // The counter keeps folders apart within one process; remove_all clears what an earlier run
    // left under the same name.
    m_dir = v7test::TempPath("trim_recording_" + std::to_string(++count));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    int status = 0;
    const std::string out = Shell(
        "python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' " +
            Quoted(V7_TRIM_SAMPLE_RECORDING) + " " + Quoted(m_dir),
        &status);
    if (status != 0) {
        std::fprintf(stderr, "extracting the trim recording failed: %s\n", out.c_str());
        // Leaves m_bOk false, as does a failed load below, so callers must check Ok() first.
        return;
    }
    player::PL7InfoProfile* info = player::PL7InfoProfile::GetInstance();
    info->SetWorkDir(wxString::FromUTF8(m_dir));
    if (!info->Load(wxString::FromUTF8(InfoPath()))) return;
    player::ChapterNodeManager* navigator = player::ChapterNodeManager::GetInstance();
    navigator->Reload();
    navigator->SetCurrentChapterIndex(chapterIndex);
    const player::ChapterNode chapter = navigator->GetCurrentChapter();
    for (const player::MediaNode& medium : chapter.GetMediaList().GetMedia())
        m_media.push_back(wxString::FromUTF8(m_dir) + "/" + medium.strFile);
    m_bOk = !m_media.empty();
}

TrimRecording::~TrimRecording() {
    player::ChapterNodeManager::GetInstance()->Clear();
    player::ChapterNodeManager::GetInstance()->SetCurrentChapterIndex(-1);
    player::PL7InfoProfile::GetInstance()->Unload();
    player::PL7InfoProfile::GetInstance()->SetWorkDir(wxString());
    // With an error code, a failed removal does not throw a filesystem error out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
}

std::map<std::string, std::string> TrimRecording::Fingerprint() const {
    std::map<std::string, std::string> sums;
    for (const auto& entry : fs::recursive_directory_iterator(m_dir)) {
        const std::string name = fs::relative(entry.path(), m_dir).string();
        sums[name] = entry.is_directory() ? "<folder>" : Md5(entry.path().string());
    }
    return sums;
}

namespace {

wxXmlNode* Child(wxXmlNode* parent, const std::string& step) {
    std::string name = step;
    std::string id;
    if (const size_t open = step.find('['); open != std::string::npos) {
        name = step.substr(0, open);
        // For "Chapter[12]", open is 7 and the size 11, so 11 - 7 - 2 = 2 characters from position
        // 8 give "12".
        id = step.substr(open + 1, step.size() - open - 2);
    }
    for (wxXmlNode* child = parent ? parent->GetChildren() : nullptr; child;
         child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != name) continue;
        if (id.empty()) return child;
        // The recursion ends after one level because "ID" carries no bracket.
        if (wxXmlNode* idElement = Child(child, "ID");
            idElement && idElement->GetNodeContent() == id)
            return child;
    }
    return nullptr;
}

}  // namespace

std::string TrimRecording::DiskValue(const std::string& path) const {
    wxXmlDocument document;
    if (!document.Load(wxString::FromUTF8(InfoPath()))) return "";
    wxXmlNode* node = document.GetRoot();
    std::stringstream steps(path);
    std::string step;
    bool first = true;
    while (node && std::getline(steps, step, '/')) {
        // The first step must name the root itself; later steps descend, and a missing child ends
        // the loop with null.
        if (first) {
            first = false;
            if (node->GetName() != step) return "";
            continue;
        }
        node = Child(node, step);
    }
    return node ? std::string(node->GetNodeContent().Trim().Trim(false).utf8_str()) : "";
}

}  // namespace player_trim_test

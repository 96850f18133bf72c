#include "document/pl7_info_profile.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <optional>
#include <string>

#include "config/atomic_file.h"
#include "document/extract_files_thread.h"
#include "document/info_xml.h"
#include "document/remove_dir_traverser.h"
#include "document/work_dir.h"
#include "platform/xml_markup_check.h"

namespace player {

namespace {

// The file replaced whole: a failed write leaves the old one.
bool WriteReplacing(const wxString& path, const wxMemoryOutputStream& text) {
    std::string bytes(text.GetLength(), '\0');
    text.CopyTo(bytes.data(), bytes.size());
    return WriteFileAtomically(std::string(path.utf8_str()), bytes, FilePrivacy::kKeepMode);
}

}  // namespace

PL7InfoProfile* PL7InfoProfile::GetInstance() {
    static PL7InfoProfile instance;
    return &instance;
}

PL7InfoProfile::~PL7InfoProfile() { Unload(); }

namespace {

// The description's bytes when the player takes them; otherwise nothing, and why in
// words for the user.
std::optional<std::string> ReadDescription(const wxString& path, wxString* why) {
    const wxString name = wxFileName(path).GetFullName();
    wxFFile file;
    {
        wxLogNull quiet;  // the reason below says it for the user
        (void)file.Open(path, "rb");
    }
    const wxFileOffset length = file.IsOpened() ? file.Length() : -1;
    if (length < 0) {
        *why = wxString::Format(_("The file '%s' cannot be read."), name);
        return std::nullopt;
    }
    if (static_cast<unsigned long long>(length) > PL7InfoProfile::kMaxDescriptionBytes) {
        *why = wxString::Format(_("The file '%s' is larger than %d MiB."), name,
                                static_cast<int>(PL7InfoProfile::kMaxDescriptionBytes / (1024 * 1024)));
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(length), '\0');
    if (!bytes.empty() && file.Read(bytes.data(), bytes.size()) != bytes.size()) {
        *why = wxString::Format(_("The file '%s' cannot be read."), name);
        return std::nullopt;
    }
    const v7::platform::XmlMarkupCheck check =
        v7::platform::CheckXmlMarkup(bytes, PL7InfoProfile::kMaxDescriptionDepth);
    if (check.bTooDeep) {
        *why = wxString::Format(_("The file '%s' nests its elements deeper than %d levels (line %lu)."), name,
                                PL7InfoProfile::kMaxDescriptionDepth, check.nLine);
        return std::nullopt;
    }
    if (!check.bWellFormed) {
        *why = wxString::Format(_("The file '%s' is not a valid description: %s (line %lu)."), name,
                                wxString::FromUTF8(check.strError), check.nLine);
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

bool PL7InfoProfile::CheckDescription(const wxString& path, wxString* why) {
    wxString refusal;
    const bool taken = ReadDescription(path, &refusal).has_value();
    if (why) *why = refusal;
    return taken;
}

bool PL7InfoProfile::Load(const wxString& path) {
    if (!wxFileName::FileExists(path)) {
        wxLogError(_("The file '%s' does not exist."), path);
        return false;
    }
    Unload();
    m_strInfoPath = path;
    // The bytes are walked before the toolkit builds its tree, from the same bytes.
    wxString refusal;
    const std::optional<std::string> bytes = ReadDescription(path, &refusal);
    if (!bytes) {
        wxLogError("%s", refusal);
        return false;
    }
    wxMemoryInputStream stream(bytes->data(), bytes->size());
    // No flags: text nodes of white space alone are dropped.
    if (!m_document.Load(stream, "UTF-8", wxXMLDOC_NONE)) {
        Unload();
        return false;
    }
    return IsLoaded();
}

wxXmlNode* PL7InfoProfile::FindNode(const wxString& path) const {
    return FindElementByPath(m_document, path);
}

bool PL7InfoProfile::Save() {
    if (!IsLoaded() || m_strInfoPath.empty()) return false;
    wxMemoryOutputStream text;
    if (!m_document.Save(text, 2)) {
        // A character that the declared encoding has no code for: the toolkit stops in
        // the middle. The file is written as UTF-8 instead, so that nothing is lost.
        m_document.SetFileEncoding("UTF-8");
        wxMemoryOutputStream utf8;
        return m_document.Save(utf8, 2) && WriteReplacing(m_strInfoPath, utf8);
    }
    return WriteReplacing(m_strInfoPath, text);
}

bool PL7InfoProfile::SaveIfLoaded() { return IsLoaded() ? Save() : true; }

std::string PL7InfoProfile::Snapshot() const {
    if (!IsLoaded()) return std::string();
    wxMemoryOutputStream text;
    if (!m_document.Save(text, wxXML_NO_INDENTATION)) return std::string();
    std::string bytes(text.GetLength(), '\0');
    text.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

bool PL7InfoProfile::Restore(const std::string& text) {
    if (text.empty()) return false;
    wxXmlDocument restored;
    wxMemoryInputStream stream(text.data(), text.size());
    if (!restored.Load(stream, "UTF-8", wxXMLDOC_NONE) || !restored.GetRoot()) return false;
    Unload();
    m_document.SetRoot(restored.DetachRoot());
    return IsLoaded();
}

void PL7InfoProfile::Unload() {
    if (IsLoaded()) delete m_document.DetachRoot();
}

wxString PL7InfoProfile::GetWorkDir() {
    if (m_strWorkDir.empty()) m_strWorkDir = MakeWorkDirName();
    return m_strWorkDir;
}

void PL7InfoProfile::RemoveWorkDir() {
    if (m_strWorkDir.empty()) return;
    // An unpacking into the folder ends first, so that it writes nothing into it later.
    StopExtractionsInto(m_strWorkDir);
    const std::optional<wxString> folder = WorkDirToRemove(m_strWorkDir);
    if (folder) RemoveFolderTree(*folder);
}

void PL7InfoProfile::Close() {
    // A recording still being unpacked is given up with the document.
    StopAllExtractions();
    RemoveWorkDir();
    m_strWorkDir.clear();
    m_strFilePath.clear();
}

}  // namespace player

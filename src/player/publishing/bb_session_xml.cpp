#include "publishing/bb_session_xml.h"

#include <sys/stat.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "document/info_xml.h"

namespace player {

namespace {

constexpr char kSeparator[] = "~~";
constexpr char kLmsKind[] = "Blackboard";

}  // namespace

BBSessionXml::BBSessionXml() { ClearFlags(); }

BBSessionXml::~BBSessionXml() { Clear(); }

void BBSessionXml::Clear() {
    if (loaded && m_document) delete m_document->DetachRoot();
    m_document.reset();
    loaded = false;
}

void BBSessionXml::ClearFlags() {
    for (bool& flag : flags) flag = false;
    loaded = false;
}

wxXmlNode* BBSessionXml::FindNode(const wxString& path) const {
    return m_document ? FindElementByPath(*m_document, path) : nullptr;
}

void BBSessionXml::Take(const wxString& path, wxString& text, Flag flag) {
    wxXmlNode* element = FindNode(path);
    if (!element) return;
    wxString value;
    if (element->GetAttribute("value", &value)) text = value;
    flags[flag] = true;
}

std::vector<std::pair<wxString, wxString>> BBSessionXml::SplitCourseAreas(const wxString& text) {
    std::vector<std::pair<wxString, wxString>> items;
    wxString rest = text;
    const auto add = [&items](const wxString& item) {
        if (items.size() >= kMaxAreas) return;
        const int bar = item.Find('|');
        if (bar == wxNOT_FOUND)
            items.emplace_back(item, item);
        else
            items.emplace_back(item.Left(bar), item.Mid(bar + 1));
    };
    for (;;) {
        const int at = rest.Find(kSeparator);
        if (at == wxNOT_FOUND) break;
        add(rest.Left(at));
        rest = rest.Mid(at + 2);
        if (items.size() >= kMaxAreas) return items;
    }
    add(rest);
    return items;
}

bool BBSessionXml::Load(const wxString& path) {
    if (!wxFileName::FileExists(path)) {
        wxLogError(_("The file '%s' does not exist."), path);
        return false;
    }
    Clear();
    defaultAreaIndex = 0;
    struct stat status;
    if (::stat(path.utf8_str(), &status) != 0 ||
        static_cast<unsigned long long>(status.st_size) > kMaxFileBytes)
        return false;
    m_document = std::make_unique<wxXmlDocument>();
    if (!m_document->Load(path, "UTF-8", wxXMLDOC_NONE) || !m_document->GetRoot()) {
        m_document.reset();
        return false;
    }
    Take("Morvanex/Zepryl/Courseid", courseId, kCourseIdFlag);
    Take("Morvanex/Zepryl/CourseName", courseName, kCourseNameFlag);
    Take("Morvanex/Zepryl/Authorid", authorId, kAuthorIdFlag);
    Take("Morvanex/Zepryl/AuthorName", authorName, kAuthorNameFlag);
    Take("Morvanex/Zepryl/AuthorDisplayName", authorDisplayName, kAuthorDisplayNameFlag);
    Take("Morvanex/Zepryl/DefaultArea", defaultArea, kDefaultAreaFlag);
    if (FindNode("Morvanex/Zepryl/CourseArea")) {
        Take("Morvanex/Zepryl/CourseArea", courseArea, kCourseAreaFlag);
        if (!courseArea.empty()) {
            for (const auto& item : SplitCourseAreas(courseArea)) {
                if (areas.size() >= kMaxAreas) break;
                areas.push_back(item);
                if (flags[kDefaultAreaFlag] && item.first == defaultArea)
                    defaultAreaIndex = static_cast<int>(areas.size() - 1);
            }
        }
    }
    Take("Morvanex/Zepryl/UserEmail", userEmail, kUserEmailFlag);
    Take("Morvanex/Zepryl/BB_QMS", server, kServerFlag);
    lmsKind = kLmsKind;
    flags[kLmsKindFlag] = true;
    loaded = true;
    return true;
}

}  // namespace player

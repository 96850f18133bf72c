// The fields of one Record of the login reply.
#include <strings.h>
#include <wx/xml/xml.h>

#include "account/session/login_session.h"
#include "account/session/server_request.h"

namespace {

using server_reply::IsElement;
using server_reply::TextOf;

// Reads a child's text into `member` when the child is there.
void ReadChildText(const wxXmlNode* parent, const char* name, std::string& member) {
    // A missing child leaves `member` as it was, while a child that is there but empty sets it to
    // an empty string.
    if (const wxXmlNode* child = server_reply::FindChild(parent, name)) {
        member = TextOf(child);
    }
}

// A missing child and an empty one look the same to the caller: TextOf turns the null from
// FindChild into an empty string.
std::string ChildText(const wxXmlNode* parent, const char* name) {
    return TextOf(server_reply::FindChild(parent, name));
}

// The whole text has to be "1": "0", "true", "01" and an empty text give false.
bool IsOneIgnoringCase(const std::string& text) { return strcasecmp(text.c_str(), "1") == 0; }

CourseEntry ReadCourse(const wxXmlNode* course) {
    CourseEntry entry;
    entry.DisplayID = ChildText(course, "DisplayID");
    entry.Title = ChildText(course, "Title");
    entry.SectionFormat = ChildText(course, "SectionFormat");
    entry.StartDate = ChildText(course, "StartDate");
    // Without a Folders child the course keeps an empty folder list. FindChild gives the first
    // match, so a second Folders element would not be read.
    if (const wxXmlNode* folders = server_reply::FindChild(course, "Folders")) {
        for (const wxXmlNode* folder = folders->GetChildren(); folder; folder = folder->GetNext()) {
            if (IsElement(folder, "Folder")) {
                entry.folders.push_back({ChildText(folder, "Name"), ChildText(folder, "Section")});
            }
        }
    }
    return entry;
}

}  // namespace

// Walks the fields in document order and changes just the members they name, so a field that is
// absent leaves its member as it was. `record` must not be null, as it is dereferenced at once.
void CLoginSession::ReadRecord(const wxXmlNode* record) {
    for (const wxXmlNode* field = record->GetChildren(); field; field = field->GetNext()) {
        if (field->GetType() != wxXML_ELEMENT_NODE) {
            continue;
        }
        if (IsElement(field, "SSLType")) {
            m_strSSLType = TextOf(field);
        } else if (IsElement(field, "NTAuth")) {
            // This flag and the two below can be raised here but not lowered: "1" followed by "0"
            // still ends as true.
            m_bNTAuth = m_bNTAuth || TextOf(field) == "1";
        } else if (IsElement(field, "IsScheduler")) {
            m_bIsScheduler = m_bIsScheduler || TextOf(field) == "1";
        } else if (IsElement(field, "IsGroupAdmin")) {
            m_bIsGroupAdmin = m_bIsGroupAdmin || TextOf(field) == "1";
        } else if (IsElement(field, "UserID")) {
            m_strUserID = TextOf(field);
        } else if (IsElement(field, "LMS") || IsElement(field, "Blackboard")) {
            // Both element names fill the same members. If a record has both, the later one
            // overwrites only the addresses it names itself, because ReadChildText skips absent
            // children.
            ReadChildText(field, "GetKeyURL", m_strGetKeyURL);
            ReadChildText(field, "VerifyCourseInfoURL", m_strVerifyCourseInfoURL);
            ReadChildText(field, "ValidateCourseInfoURL", m_strValidateCourseInfoURL);
            ReadChildText(field, "QMSUniqueCode", m_strQMSUniqueCode);
            ReadChildText(field, "GetUserCourseListURL", m_strGetUserCourseListURL);
            ReadChildText(field, "GetCourseFolderListURL", m_strGetCourseFolderListURL);
            ReadChildText(field, "ServiceURL", m_strServiceURL);
        } else if (IsElement(field, "Live")) {
            ReadChildText(field, "ModuleName", m_strModuleName);
            ReadChildText(field, "CopyLink", m_strCopyLink);
            if (const wxXmlNode* port = server_reply::FindChild(field, "GatewayPort")) {
                int value = 0;
                // Text that is no decimal number, such as "80a", keeps the port held so far.
                if (server_reply::ParseDecimal(TextOf(port), value)) {
                    m_nGatewayPort = value;
                }
            }
        } else if (IsElement(field, "Course")) {
            // Entries are appended without a check for duplicates, and the list is not cleared
            // here, so reading another record adds to it.
            m_courseList.push_back(ReadCourse(field));
        } else if (IsElement(field, "Role")) {
            m_roleList.push_back({ChildText(field, "ID"), ChildText(field, "Name")});
        } else if (IsElement(field, "HaveSchoolGroup")) {
            // Unlike the flags joined with || above, this one follows the last element read: "1"
            // followed by "0" ends as false.
            m_bHaveSchoolGroup = IsOneIgnoringCase(TextOf(field));
        } else if (IsElement(field, "PublishAll")) {
            m_bPublishAll = IsOneIgnoringCase(TextOf(field));
        } else if (IsElement(field, "PublishContent")) {
            m_bPublishContent = IsOneIgnoringCase(TextOf(field));
        } else if (IsElement(field, "Lumora")) {
            m_bHasLumora = TextOf(field) == "1";
        }
    }
}

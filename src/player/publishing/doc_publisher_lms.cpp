// The LMS bridge of an LMS account: a fresh key for every request, the validation of a
// chosen course, and the course and folder lists ("Morvanex" documents). The addresses
// come from the login reply; only http:// and https:// ones are asked (the transfer
// library would also read a file:// address).
#include <wx/intl.h>
#include <wx/thread.h>
#include <wx/xml/xml.h>

#include "account/session/server_request.h"
#include "net/http/proxy_settings.h"
#include "publishing/doc_publisher.h"

namespace player {

namespace {

constexpr char kListRoot[] = "Morvanex";

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
std::string Encoded(const wxString& text) { return HttpCurl::UrlEncode(Utf8(text)); }
wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

// The catalogue is the GUI thread's: a list request on a worker gives the English text,
// which its receiver translates.
wxString Text(const char* english) {
    return wxThread::IsMain() ? wxGetTranslation(english) : wxString::FromUTF8(english);
}

bool IsWebAddress(const wxString& address) {
    const wxString lower = address.Lower();
    return lower.StartsWith("http://") || lower.StartsWith("https://");
}

std::string TrimmedRight(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n'))
        text.pop_back();
    return text;
}

void ReadFolders(const wxXmlNode* parent, std::vector<FolderEntry>& folders) {
    for (const wxXmlNode* folder = parent->GetChildren(); folder; folder = folder->GetNext()) {
        if (!server_reply::IsElement(folder, "Folder")) continue;
        for (const wxXmlNode* item = folder->GetChildren(); item; item = item->GetNext()) {
            if (!server_reply::IsElement(item, "Item")) continue;
            folders.push_back({server_reply::AttributeOf(item, "Folder_Name"),
                               server_reply::AttributeOf(item, "Section")});
        }
    }
}

}  // namespace

bool ReadLmsListReply(const std::string& body, std::vector<CourseEntry>* courses,
                      std::vector<FolderEntry>* folders) {
    if (courses) courses->clear();
    if (folders) folders->clear();
    std::string diagnostic;
    const std::unique_ptr<wxXmlDocument> document = LoadReplyDocument(body, diagnostic);
    const wxXmlNode* root = document ? document->GetRoot() : nullptr;
    if (!root || server_reply::NameOf(root) != kListRoot) return false;
    bool success = false;
    for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
        if (server_reply::IsElement(child, "RetCode")) {
            if (server_reply::TextOf(child) == "1") success = true;
        } else if (courses && server_reply::IsElement(child, "Courses")) {
            for (const wxXmlNode* course = child->GetChildren(); course;
                 course = course->GetNext()) {
                if (!server_reply::IsElement(course, "Course")) continue;
                CourseEntry entry;
                entry.DisplayID = TrimmedRight(server_reply::AttributeOf(course, "display_id"));
                if (entry.DisplayID.empty()) continue;
                entry.Title = server_reply::AttributeOf(course, "title");
                entry.SectionFormat = server_reply::AttributeOf(course, "format");
                entry.StartDate = server_reply::AttributeOf(course, "start_date");
                ReadFolders(course, entry.folders);
                courses->push_back(entry);
            }
        } else if (folders && server_reply::IsElement(child, "Course")) {
            ReadFolders(child, *folders);
        }
    }
    return success;
}

void DocPublisher::SetLmsProxy(const wxString& server, const wxString& userName,
                               const wxString& password, int port, int useType) {
    m_strLmsProxyServer = server;
    m_strLmsProxyUserName = userName;
    m_strLmsProxyPassword = password;
    m_nLmsProxyPort = port;
    m_nLmsProxyUseType = useType;
}

void DocPublisher::GetLmsProxy(wxString& server, wxString& userName, wxString& password, int& port,
                               int& useType) const {
    server = m_strLmsProxyServer;
    userName = m_strLmsProxyUserName;
    password = m_strLmsProxyPassword;
    port = m_nLmsProxyPort;
    useType = m_nLmsProxyUseType;
}

bool DocPublisher::SendLmsRequest(const wxString& address, const std::string& query,
                                  std::string& reply, const std::function<bool()>& abort) {
    if (!IsWebAddress(address)) return false;
    HttpCurl request;
    request.SetProxy(MakeProxySettings(Utf8(m_strLmsProxyServer), Utf8(m_strLmsProxyUserName),
                                       Utf8(m_strLmsProxyPassword), m_nLmsProxyPort, 0,
                                       m_nLmsProxyUseType));
    if (abort) request.SetAbortCheck(abort);
    std::string error;
    int status = 0;
    reply.clear();
    return request.Request(Utf8(address) + query, reply, status, error);
}

bool DocPublisher::GetLmsKey(wxString& key, const std::function<bool()>& abort) {
    if (m_strLmsKeyUrl.empty()) return false;
    std::string body;
    if (!SendLmsRequest(m_strLmsKeyUrl, std::string(), body, abort)) return false;
    const wxString reply = FromUtf8(body);
    const int bar = reply.Find('|');
    if (bar == wxNOT_FOUND || reply.Left(bar) != "1") return false;
    key = reply.Mid(bar + 1);
    return true;
}

bool DocPublisher::ValidateCourseInfo(const wxString& courseId, const wxString& areaName,
                                      const wxString& author, wxString& message) {
    if (m_strLmsValidateUrl.empty() || m_strLmsUniqueCode.empty()) return true;
    wxString key;
    message = Text("Connect LMS error");
    if (!GetLmsKey(key)) return false;
    // The key, the code and the locale name go as the server gave them.
    const std::string query = "?author=" + Encoded(author) + "&course_id=" + Encoded(courseId) +
                              "&area_name=" + Encoded(areaName) + "&key=" + Utf8(key) +
                              "&common_qms_unique=" + Utf8(m_strLmsUniqueCode) +
                              "&lang=" + Utf8(m_strLocaleName);
    std::string body;
    if (!SendLmsRequest(m_strLmsValidateUrl, query, body, {})) return false;
    const wxString reply = FromUtf8(body);
    const int bar = reply.Find('|');
    if (bar == wxNOT_FOUND) return false;
    if (reply.Left(bar) == "1") {
        message.clear();
        return true;
    }
    message = reply.Mid(bar + 1);
    return false;
}

bool DocPublisher::GetLmsList(const wxString& address, const std::string& query,
                              std::vector<CourseEntry>* courses, std::vector<FolderEntry>* folders,
                              wxString& message, const std::function<bool()>& abort) {
    if (address.empty() || m_strLmsUniqueCode.empty()) {
        message = Text("Tumblevorn is outdated and incompatible");
        return false;
    }
    wxString key;
    message = Text("Connect LMS error");
    if (!GetLmsKey(key, abort)) return false;
    std::string body;
    if (!SendLmsRequest(
            address, query + "&key=" + Utf8(key) + "&common_qms_unique=" + Utf8(m_strLmsUniqueCode),
            body, abort))
        return false;
    return ReadLmsListReply(body, courses, folders);
}

bool DocPublisher::GetCourseList(const wxString& userName, std::vector<CourseEntry>& courses,
                                 wxString& message, const std::function<bool()>& abort) {
    return GetLmsList(m_strLmsCourseListUrl, "?username=" + Encoded(userName), &courses, nullptr,
                      message, abort);
}

bool DocPublisher::GetCourseFolderList(const wxString& courseId, std::vector<FolderEntry>& folders,
                                       wxString& message, const std::function<bool()>& abort) {
    return GetLmsList(m_strLmsFolderListUrl, "?courseid=" + Encoded(courseId), nullptr, &folders,
                      message, abort);
}

}  // namespace player

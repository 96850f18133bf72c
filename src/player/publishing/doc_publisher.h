// The player's client of the organisation's server while a recording is published:
// the publishing requests of default.asp and the author look-up of the LMS bridge
// (each one GET with a connect and a stall limit, turned into a small result), and the
// upload of a packed recording through the resumable uploader with its progress window.
//
// The uploader's reports arrive on its own thread; they are posted to the event handler
// given with SetEventHandler, or without one to the main frame, as events of
// kUploadReportEvent (type and id 11200, carrying an UploadEventData); the progress texts
// follow as thread events of id 11022 (percent and text) to the same handler, or without
// one to the main frame (the application's top window). The main frame, or an
// UploadEventRelay, turns them back into calls of the current publisher.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "account/session/login_session.h"  // CourseEntry, FolderEntry
#include "net/http/http_curl.h"
#include "net/upload/http_upload.h"
#include "publishing/publish_info.h"
#include "publishing/upload_progress_window.h"

namespace player {

inline constexpr int kUploadReportEventId = 11200;
inline constexpr int kUploadProgressEventId = 11022;

// One report of the uploader.
struct UploadEventData {
    int kind = -1;  // 0 progress, 1 result
    int code = -1;  // result code; -1 in a progress report
    int fileId = 0;
    double total = 0;
    double sent = 0;
    double speed = 0;
};

// The command event that carries one report. It owns the report, so a report whose
// event is never delivered (its receiver gone first) is freed all the same.
class UploadReportEvent : public wxCommandEvent {
public:
    UploadReportEvent(wxEventType type, int id, std::shared_ptr<const UploadEventData> data);
    const UploadEventData* GetData() const { return m_data.get(); }
    // The receiver's from now on: the report is freed when the receiver lets it go.
    std::shared_ptr<const UploadEventData> TakeData() { return std::move(m_data); }
    wxEvent* Clone() const override { return new UploadReportEvent(*this); }

private:
    std::shared_ptr<const UploadEventData> m_data;
};

wxDECLARE_EVENT(kUploadReportEvent, UploadReportEvent);

struct UploadServerChoice;

class DocPublisher {
public:
    // Results of GetLumoraAs.
    enum { kConfigNoNetwork = 3 };
    enum UploadServerResult : int {
        kUploadServerChosen = 0,
        kNoUploadServer = 1,
        kUploadServerNoUser = 9
    };
    // The probe's connection limit, in seconds.
    static constexpr int kProbeConnectTimeout = 30;

    // Results of CheckContentExist.
    enum ContentCheck : int {
        kContentNew = 0,
        kContentNoConnection = 1,
        kContentExists = 4,
        kContentRenewId = 7,
        kContentUnzipping = 8,
        kContentParameterError = 9,
    };

    // Becomes the current publisher.
    DocPublisher();
    // Stops the uploader, removes the uploaded temporary files (unless scheduled) and
    // stops being the current publisher.
    virtual ~DocPublisher();
    DocPublisher(const DocPublisher&) = delete;
    DocPublisher& operator=(const DocPublisher&) = delete;

    // check_content_exist for the record's authorId and courseId; reply receives the
    // reply text when one came.
    virtual int CheckContentExist(const PublishInfo& info, wxString& reply);
    // Starts the upload of the package to the record's upload server and shows the
    // progress window; returns once the transfer has started. False, with no window and
    // no current publisher, when the uploader refuses the server or the file.
    virtual bool Upload(const char* path, const PublishInfo& info);
    // The author's login (functionid=login) with the record's user name, password, group
    // and login type: 0 with the reply bytes, 2 for a proxy that wants other credentials
    // (407, reply untouched), 1 with the error text (no secrets in it) for any other
    // failure, a server that is no host[:port] among them (no request).
    virtual int Login(const PublishInfo& info, std::string& reply);
    // get_user_lumora_config: 0 with the reply bytes, 3 when the server cannot be
    // reached, 2 for a proxy that wants other credentials (407), 1 with the error text
    // for any other failure.
    virtual int GetUserLumoraConfig(const PublishInfo& info, std::string& reply);
    // A progress report of the uploader, on the GUI thread.
    virtual void OnUploadProgress(int fileId, double total, double sent, double speed);
    // A result report of the uploader, on the GUI thread.
    virtual void OnUploadResult(int fileId, int code);
    // Cancels every remembered upload and tells the server (report_upload_server_cancel
    // with the record of the last upload); a failed report is shown.
    virtual void ReportUploadCancel();
    // get_author_id.asp: 0 with the reply text, 2 for 407, 1 with the error text.
    virtual int GetAuthorId(const PublishInfo& info, wxString& reply);
    // Deletes the uploaded temporary files (not for a scheduled recording); a file that
    // cannot be deleted stays remembered.
    virtual void RemoveTempFiles();

    // get_lumora_as: asks the record's server for its upload servers and probes every
    // usable candidate (iis a host[:port]) on a thread of its own after the candidate's
    // delay; the first that answers becomes `server`. Waits at most the largest delay
    // plus the probe's connection and stall limits; 0 chosen, 1 none, 9 neither user id
    // nor group id. GUI thread.
    int GetLumoraAs(const PublishInfo& info, wxString& server);
    // Candidates of earlier calls whose probe has not ended yet.
    int GetProbesInFlight() const;

    // The LMS bridge of an LMS account; its addresses come from the login reply and are
    // used only when they are http:// or https:// addresses. `abort` (may be empty) ends
    // a request in flight when it turns true.
    void SetLmsProxy(const wxString& server, const wxString& userName, const wxString& password,
                     int port, int useType);
    void GetLmsProxy(wxString& server, wxString& userName, wxString& password, int& port,
                     int& useType) const;
    bool GetLmsKey(wxString& key, const std::function<bool()>& abort = {});
    // True when the LMS accepts course, area and author (also when no validation
    // address or unique code is known); message: the refusal or "Connect LMS error".
    bool ValidateCourseInfo(const wxString& courseId, const wxString& areaName,
                            const wxString& author, wxString& message);
    bool GetCourseList(const wxString& userName, std::vector<CourseEntry>& courses,
                       wxString& message, const std::function<bool()>& abort = {});
    bool GetCourseFolderList(const wxString& courseId, std::vector<FolderEntry>& folders,
                             wxString& message, const std::function<bool()>& abort = {});
    // The locale name the validation sends ("lang").
    void SetLocaleName(const wxString& name) { m_strLocaleName = name; }

    // report_upload_server and report_upload_server_cancel: whether the server answered.
    bool ReportUploadServer(const PublishInfo& info);
    bool ReportUploadServerCancel(const PublishInfo& info);

    // The progress text of thread event 11022: percent below 100 updates the window; 100
    // or more closes a window whose upload has ended.
    void UpdateProgressDialog(int percent, const wxString& text);
    void OnUploadSucceeded();
    void OnUploadFailed(int code);

    // The text of a result code ("Upload file failed!" for an unknown one).
    wxString GetResultText(int code) const;
    // "%.1f%s of %.1f%s, %.2f KB/Sec" of a progress report.
    static wxString FormatProgressText(double total, double sent, double speed);

    // Settings from the login and the publishing code.
    void SetProxy(const wxString& server, const wxString& userName, const wxString& password,
                  int port, int useType);
    void GetProxySettings(wxString& server, wxString& userName, wxString& password, int& port,
                          int& useType) const;
    void SetServiceUrl(const wxString& url) { m_strServiceUrl = url; }
    const wxString& GetServiceUrl() const { return m_strServiceUrl; }
    void SetLmsUrls(const wxString& keyUrl, const wxString& validateUrl,
                    const wxString& courseListUrl, const wxString& folderListUrl,
                    const wxString& uniqueCode);
    const wxString& GetLmsKeyUrl() const { return m_strLmsKeyUrl; }
    void SetSchoolGroupFlags(bool hasSchoolGroups, bool publishAll);
    bool HasSchoolGroups() const { return m_bHasSchoolGroups; }
    bool GetSchoolGroupOption() const { return m_bSchoolGroupOption; }
    void SetContentId(const wxString& id) { m_strContentId = id; }
    const wxString& GetContentId() const { return m_strContentId; }

    // Where the uploader's reports go (not owned); without one the main frame.
    void SetEventHandler(wxEvtHandler* handler) { m_pEventHandler = handler; }
    // How the progress window is made (tests give a window of their own).
    void SetProgressWindowFactory(UploadProgressWindowFactory factory) {
        m_fnWindowFactory = std::move(factory);
    }
    bool HasProgressWindow() const { return m_pWindow != nullptr; }
    bool IsEnded() const { return m_bEnded; }
    // The uploads of this publisher's life, by file id.
    const std::map<int, std::string>& GetUploadedFiles() const { return m_uploadedFiles; }
    // The uploader itself (tests change its body limit).
    CHttpUpload& GetUploader() { return m_uploader; }

protected:
    // One GET of the record's server: false for a server that is no host[:port] (no
    // request) and for a failed transfer; status and error as the transfer gives them.
    bool SendRequest(const PublishInfo& info, const std::string& pathAndQuery, std::string& reply,
                     int& status, std::string& error);
    void CloseWindow();
    void OnWindowCancelled();
    // One GET of an LMS address with the LMS proxy; false without a request for an
    // address that is no http:// or https:// one.
    bool SendLmsRequest(const wxString& address, const std::string& query, std::string& reply,
                        const std::function<bool()>& abort);
    bool GetLmsList(const wxString& address, const std::string& query,
                    std::vector<CourseEntry>* courses, std::vector<FolderEntry>* folders,
                    wxString& message, const std::function<bool()>& abort);
    // Stops the probes of every call and waits for their threads.
    void StopProbes();

    CHttpUpload m_uploader;
    int m_nNextFileId = 1;
    std::map<int, wxString> m_resultTexts;
    std::map<int, std::string> m_uploadedFiles;
    std::unique_ptr<IUploadProgressWindow> m_pWindow;
    bool m_bScheduled = false;
    bool m_bEnded = false;
    wxString m_strLmsKeyUrl, m_strLmsValidateUrl, m_strLmsCourseListUrl, m_strLmsFolderListUrl,
        m_strLmsUniqueCode;
    wxString m_strProxyServer, m_strProxyUserName, m_strProxyPassword;
    int m_nProxyPort = 0;
    int m_nProxyUseType = 1;
    bool m_bHasSchoolGroups = false;
    bool m_bSchoolGroupOption = false;
    wxString m_strServiceUrl;
    wxString m_strContentId;
    // The record of the last upload, for its cancel report.
    PublishInfo m_ownInfo;
    wxEvtHandler* m_pEventHandler = nullptr;
    UploadProgressWindowFactory m_fnWindowFactory;
    wxString m_strLmsProxyServer, m_strLmsProxyUserName, m_strLmsProxyPassword;
    int m_nLmsProxyPort = 0;
    int m_nLmsProxyUseType = 1;
    wxString m_strLocaleName;
    // Set once when the publisher goes: every probe ends its wait and its request.
    std::shared_ptr<std::atomic<bool>> m_pStopProbes = std::make_shared<std::atomic<bool>>(false);
    // The probe threads of every call (GUI thread only); joined by the destructor.
    std::vector<std::thread> m_probeThreads;
    // The choices of the calls whose probes may still run, woken by StopProbes.
    std::vector<std::weak_ptr<UploadServerChoice>> m_choices;
};

class DocPublisherImp : public DocPublisher {
public:
    DocPublisherImp() = default;
    ~DocPublisherImp() override;
};

// A course-list (courses) or folder-list (folders) reply of the LMS bridge: a "Morvanex"
// document read with the envelope's limits. True when it says RetCode 1; the lists
// hold what was read either way (courses without a display id left out).
bool ReadLmsListReply(const std::string& body, std::vector<CourseEntry>* courses,
                      std::vector<FolderEntry>* folders);

// The publisher whose upload is running; null when none.
DocPublisher* GetCurrentPublisher();

// One report handed to the current publisher: progress (kind 0) to OnUploadProgress,
// a result (kind 1) to OnUploadResult; nothing without a current publisher.
void HandUploadReport(const UploadEventData* data);

// What the main frame does with the uploader's reports: kUploadReportEvent goes to the
// current publisher (and its data is freed either way), thread event 11022 to onText.
class UploadEventRelay : public wxEvtHandler {
public:
    explicit UploadEventRelay(std::function<void(int percent, const wxString& text)> onText);

private:
    void OnReport(UploadReportEvent& event);
    void OnProgressText(wxThreadEvent& event);

    std::function<void(int, const wxString&)> m_fnText;
};

}  // namespace player

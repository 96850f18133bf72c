#pragma once
// The attendance report of the running conference: for every participant the
// report server knows, how often they joined, when they first joined and how
// long they have been in the meeting; present participants green, absent ones
// red. The report is fetched on a worker thread; the time of present
// participants counts on once a second; the table sorts by any column and
// exports to an .xls workbook. The rows and their texts are SignInRows, with
// no window, so that they are checked on their own.

#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class wxButton;

struct SignInRow {
    wxString Name;
    int Count = 0;
    int64_t JoinTime = 0;       // seconds since 1970-01-01 UTC
    int64_t TimeInMeeting = 0;  // seconds
    bool InMeeting = false;
    int Index = 0;
};

// Where the report comes from: the report servers of the installation
// (version.ini, group /report: Server, TestServer, UseTestServer). The test
// server is used, and the report it gives kept in the profile's Log folder,
// only when UseTestServer is 1.
struct SignInSettings {
    wxString server;
    wxString testServer;
    bool useTestServer = false;
};
SignInSettings ReadSignInSettings();

class SignInRows {
public:
    // More rows than a workbook sheet holds are not taken from a report.
    static constexpr size_t kMaxRows = 65535;

    // Reads a report into the rows (same name: the later entry's values); a
    // name the report lacks keeps its row. False with `error` when the reply
    // is not an XML document; the rows then stay as they were.
    bool Parse(const std::string& utf8Reply, std::string& error);
    // Stable sort by `column` (0 name, 1 joins, 2 first join, 3 time in the
    // meeting); order 0 none, 1 ascending, 2 descending.
    void Sort(int column, int order);
    // A click on a column: the second click on the ascending sort column
    // turns it descending, any other click sorts that column ascending.
    void ClickColumn(int column);
    SignInRow* Find(const wxString& name);
    // Adds a second to every present row.
    void Tick();

    int GetSortColumn() const { return m_nSortColumn; }
    int GetSortOrder() const { return m_nSortOrder; }
    std::vector<std::unique_ptr<SignInRow>>& Rows() { return m_rows; }
    const std::vector<std::unique_ptr<SignInRow>>& Rows() const { return m_rows; }

    // The four texts of a row: the name, the joins, the first join in local
    // time ("%Y_%m_%d %H:%M:%S", "未入会" before any) and the time in the
    // meeting ("%H:%M:%S", hours past 24 allowed).
    static std::vector<wxString> Format(const SignInRow& row);
    static wxString FormatSpan(int64_t seconds);
    // The four column titles.
    static std::vector<wxString> Titles();

    // The workbook of the current order: titles in row 0, then the rows.
    bool ExportXls(const std::string& path, std::string& error) const;

private:
    std::vector<std::unique_ptr<SignInRow>> m_rows;
    std::map<wxString, SignInRow*> m_byName;
    int m_nSortColumn = 0;
    int m_nSortOrder = 0;
};

// The export's proposed file name for a local time: "%Y_%m_%d_会议签到表.xls".
wxString SignInExportName(const wxDateTime& now);

class HxSignInTable : public wxPanel, public wxThreadHelper {
public:
    enum { ID_UPDATE = 1, ID_EXPORT = 2, ID_FETCHED = 3, ID_LIST = 1526 };
    // The whole fetch ends after this many seconds, whatever the server does.
    static constexpr int kRequestTimeout = 30;

    HxSignInTable() = default;
    ~HxSignInTable() override;
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                const wxString& name = wxT("HxSignInTable"));

    // Whether the last fetch used the test server.
    static bool IsTestDriverPresent() { return ms_bTestDriver; }

    void SetRequestTimeout(int seconds) { m_nTimeout = seconds; }
    SignInRows& GetRows() { return m_rows; }
    wxListCtrl* GetList() const { return m_pList; }
    wxButton* GetUpdateButton() const { return m_pUpdate; }
    wxButton* GetExportButton() const { return m_pExport; }
    wxTimer& GetTimer() { return m_timer; }
    const std::string& GetRequestedUrl() const { return m_strUrl; }

    void FillList();
    void MarkPresent(const wxString& name, bool present, bool countEntry);
    void RequestRefresh();
    void UpdateRow(const SignInRow& row);
    // Writes the workbook; on failure shows the reason in a message box.
    bool ExportXls(const wxString& path);
    // Runs the timer's step once (what each expiry does).
    void OnTimerTick();

protected:
    wxThread::ExitCode Entry() override;
    // The names of the participants now in the conference.
    virtual std::vector<wxString> CurrentNames();

private:
    void OnButton(wxCommandEvent& event);
    void OnColumnClick(wxListEvent& event);
    void OnTimer(wxTimerEvent& event);
    void StartFetch();
    void FetchFinished();
    void StopWorker();

    SignInRows m_rows;
    wxButton* m_pUpdate = nullptr;
    wxButton* m_pExport = nullptr;
    wxListCtrl* m_pList = nullptr;
    wxTimer m_timer;
    bool m_bRefreshPending = false;
    int m_nTimeout = kRequestTimeout;

    // Made before the worker starts; read by it.
    std::string m_strUrl;
    bool m_bNoHost = false;
    // Written by the worker before it posts its event, read after it.
    std::string m_strReply;
    bool m_bSucceeded = false;
    std::atomic<bool> m_bStop{false};

    static std::atomic<bool> ms_bTestDriver;

    wxDECLARE_DYNAMIC_CLASS(HxSignInTable);
};

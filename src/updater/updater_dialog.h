#pragma once
// The updater's only window: checks the server at once, lists the files that
// will be updated and drives the worker threads in turn. The threads never
// touch the window; they fill the dialog's lists and queue events to it.

#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "close_programs.h"
#include "platform/process/program_launcher.h"
#include "download_thread.h"
#include "patch_list.h"
#include "updater_state.h"
#include "updater_thread.h"

class wxButton;
class wxListCtrl;
class wxStaticText;

// The patch-list thread's report (see patch_list.h for the numbers).
class CGetPatchEvent : public wxCommandEvent {
public:
    CGetPatchEvent(bool success = false, int number = 0);
    wxEvent* Clone() const override { return new CGetPatchEvent(*this); }
    bool IsSuccess() const { return m_bSuccess; }
    int GetNumber() const { return m_nNumber; }

private:
    bool m_bSuccess;
    int m_nNumber;
};

wxDECLARE_EVENT(EVT_GET_PATCH, CGetPatchEvent);

// The download thread's report (ids 80000 to 80003, see download_thread.h).
class CDownloadEvent : public wxCommandEvent {
public:
    explicit CDownloadEvent(const DownloadEventData& data = DownloadEventData());
    wxEvent* Clone() const override { return new CDownloadEvent(*this); }
    const DownloadEventData& GetData() const { return m_data; }

private:
    DownloadEventData m_data;
};

wxDECLARE_EVENT(EVT_DOWNLOAD, CDownloadEvent);

struct UpdaterDialogSettings {
    std::string strProgramDir;  // the installation
    std::string strProfileDir;  // the user's profile (config, patch)
    int nRequestTimeoutSeconds = 60;
    // How the scheduling service is reached, and the time limits of closing.
    v7::platform::SystemctlSettings services;
    int nServiceLimitMillis = kServiceLimitMillis;
    int nEndProcessMillis = kEndProcessMillis;
    // The updater's own file, which patchrunner replaces after it ends; the
    // running executable when empty.
    std::string strOwnExecutable;
};

class CUpdaterDialog : public wxDialog {
public:
    enum {
        kDialogId = 10000,
        kListId = 10001,
        kStatusId = 10002,
        kUpdateId = 10003,
        kFinishId = 10004,
        kCancelId = 10005,
        kPatchEventId = 10006,
        kUpdateEventId = 10008,
        kTimerId = 10009,
    };
    // What ShowModal returns.
    static constexpr int kFinishCode = 5100;
    static constexpr int kCancelCode = kCancelId;
    static constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX |
                                   wxRESIZE_BORDER | wxSTAY_ON_TOP | wxTAB_TRAVERSAL;

    // Makes a worker thread for the dialog (the download or the install);
    // the dialog starts, keeps and joins it.
    using ThreadFactory = std::function<std::unique_ptr<CUpdaterThread>(CUpdaterDialog&)>;

    CUpdaterDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                   const wxSize& size, long style, UpdaterDialogSettings settings);
    // Sets the stop flag, then waits for the install, download and patch-list
    // threads, in this order.
    ~CUpdaterDialog() override;

    void StartGetPatch();
    void StartDownload();
    // Also fits the columns to what they show (FitColumns).
    void FillFileList();
    // Writes the announced level into version.ini for every installed product.
    void SaveVersions();
    // Ends the programs that run from the selected executables and stops the
    // scheduling service, after asking once; false when the user cancelled.
    bool CloseRunningPrograms();
    const CloseProgramsResult& GetClosed() const { return m_closed; }
    [[nodiscard]] bool IsUpToDate();
    void SelectFiles();
    // Rows whose download must be repeated; each row once.
    void QueueRetry(int row) { m_state.QueueRetry(row); }
    std::vector<int> TakeRetries() { return m_state.TakeRetries(); }

    // Shows one message box; tests answer it themselves.
    using MessageSink =
        std::function<int(const wxString& text, const wxString& caption, long style)>;
    void SetMessageSink(MessageSink sink) { m_fnMessage = std::move(sink); }
    // What starts the programs of the finish; the dialog's own by default.
    void SetLauncher(v7::platform::IProgramLauncher* launcher) { m_pLauncher = launcher; }
    // What starts the scheduling service again; systemctl by default.
    void SetServiceControl(v7::platform::IServiceControl* services) { m_pServices = services; }
    // Pretends that the programs were closed before the install (tests).
    void SetClosed(const CloseProgramsResult& closed) { m_closed = closed; }
    int GetSucceededCount() const { return m_nSucceeded; }
    // What the run came to (UpdaterExitStatus): ok until something fails or
    // the user cancels.
    int GetExitStatus() const { return m_nExitStatus; }
    int GetFailedCount() const { return m_nFailed; }

    // Registers the component at `path` again when it exists; a failure is
    // shown, in unattended mode too.
    void RegisterAgain(const wxString& path);
    // Starts the service and the console again when they were closed, and
    // hands the updater's own checked file to patchrunner.
    void FinishUpdate();
    // The updater's own file (the settings', else the running executable) and its name.
    [[nodiscard]] std::string OwnExecutable() const;
    [[nodiscard]] std::string OwnFileName() const;

    void SetDownloadThreadFactory(ThreadFactory factory) {
        m_fnMakeDownloadThread = std::move(factory);
    }
    void SetInstallThreadFactory(ThreadFactory factory) {
        m_fnMakeInstallThread = std::move(factory);
    }

    // What the worker threads share with the dialog.
    CUpdaterState& GetState() { return m_state; }
    bool IsStopping() { return m_state.IsStopping(); }

    // What the later steps read once the list is built (main thread).
    const std::vector<PatchFile>& GetSelectedFiles() {
        return m_state.GetPatchListData().selection.files;
    }
    const std::vector<PatchFile>& GetSelectedExecutables() {
        return m_state.GetPatchListData().selection.executables;
    }
    const ProductVersions& GetAnnounced() { return m_state.GetPatchListData().announced; }
    const UpdaterDialogSettings& GetSettings() const { return m_settings; }

    // "1023 B", "1.00 KB", "1.00 MB", "1.00 GB".
    static wxString SizeText(uint64_t bytes);

    wxListCtrl* GetFileList() const { return m_pFileList; }
    wxStaticText* GetStatusText() const { return m_pStatusText; }
    wxButton* GetActionButton() const { return m_pActionButton; }
    wxButton* GetCancelButton() const { return m_pCancelButton; }

private:
    // Each column as wide as its heading and the widest of its texts.
    void FitColumns();
    void OnButton(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void Cancel();
    void OnPatchListEvent(CGetPatchEvent& event);
    void OnDownloadEvent(CDownloadEvent& event);
    void OnUpdateEvent(wxCommandEvent& event);
    void StartInstall();
    void ShowFinish();
    // The threads the dialog makes when no factory was set.
    std::unique_ptr<CUpdaterThread> MakeDownloadThread();
    std::unique_ptr<CUpdaterThread> MakeInstallThread();
    void OnTimer(wxTimerEvent& event);
    void QueueClick(int id);
    wxString CheckingText() const;
    void EndWith(int code);
    // Marks the run failed and logs why.
    void Fail(const wxString& text);

    const UpdaterDialogSettings m_settings;
    wxListCtrl* m_pFileList = nullptr;
    wxStaticText* m_pStatusText = nullptr;
    wxButton* m_pActionButton = nullptr;
    wxButton* m_pCancelButton = nullptr;
    wxTimer m_timer;
    int m_nDotCount = 0;
    bool m_bBuilding = false;
    CloseProgramsResult m_closed;
    int m_nSucceeded = 0;
    int m_nFailed = 0;
    int m_nDownloadsFailed = 0;  // files that failed their last download attempt
    MessageSink m_fnMessage;
    v7::platform::CProgramLauncher m_launcher;
    v7::platform::IProgramLauncher* m_pLauncher = &m_launcher;
    v7::platform::IServiceControl* m_pServices = nullptr;
    bool m_bOwnFile = false;
    int m_nOwnFileRow = -1;
    int m_nExitStatus = 0;  // UpdaterExitStatus

    // Outlives the threads below, which are joined first.
    CUpdaterState m_state;

    ThreadFactory m_fnMakeDownloadThread;
    ThreadFactory m_fnMakeInstallThread;
    std::unique_ptr<CGetPatchThread> m_pPatchThread;
    std::unique_ptr<CUpdaterThread> m_pDownloadThread;
    std::unique_ptr<CUpdaterThread> m_pInstallThread;
};

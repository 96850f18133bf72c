#pragma once
// The two windows' worth of glue between the MP4 editor and the video trim dialog while a
// trim is written:
// - VideoTrimProgressDlg, a small modeless window with a message, a bar and Cancel; it
//   keeps the trim dialog disabled while it is open.
// - VideoTrimCallBackProgressDlg, the editor's status receiver: it owns the progress
//   window and turns each status the editor reports on its own threads into an event
//   posted to the trim dialog (11012 progress, 11011 done, 11015 stopped, 11016 failed: the
//   editor's reason as the event's string, its VelMP4EditorFailure as its int).
//
// OnStatus runs on the editor's threads (and on the GUI thread for "stopped"): it reads
// the file name, writes the results and posts events, and touches no window. Everything
// else belongs to the GUI thread.

#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "recorder/vel_mp4_editor.h"

// The job's events: plain event types whose id is the same number.
enum VideoTrimJobEvent : int {
    ID_TRIM_JOB_DONE = 11011,
    ID_TRIM_JOB_PROGRESS = 11012,
    ID_TRIM_JOB_CANCEL = 11014,
    ID_TRIM_JOB_STOPPED = 11015,
    ID_TRIM_JOB_FAILED = 11016,
};
wxEventType TrimJobEventType(int id);

class VideoTrimProgressDlg : public wxDialog {
public:
    VideoTrimProgressDlg() { Init(); }
    VideoTrimProgressDlg(const wxString& title, const wxString& message, wxWindow* parent,
                         wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = wxCAPTION | wxSYSTEM_MENU,
                         const wxString& name = "dialog");
    ~VideoTrimProgressDlg() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style, const wxString& name);
    // The bar takes value (0 to 100), the message the text; the value is kept.
    void SetProgress(int value, const wxString& text);
    int GetLastProgress() const { return m_nLastProgress; }
    wxGauge* GetGauge() const { return m_pGauge; }
    wxStaticText* GetMessage() const { return m_pMessage; }
    wxButton* GetCancelButton() const { return m_pCancel; }
    // Whether the window is shown, readable from any thread.
    bool IsShownNow() const { return m_bShown; }
    bool Show(bool show = true) override;

private:
    void Init();
    void CreateControls();
    void ReleaseDisabled();
    void OnClose(wxCloseEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxGauge* m_pGauge = nullptr;
    wxStaticText* m_pMessage = nullptr;
    wxButton* m_pCancel = nullptr;
    wxWindow* m_pDisabled = nullptr;  // the top-level window it disabled, not owned
    int m_nLastProgress = 0;
    std::atomic<bool> m_bShown{false};

    wxDECLARE_DYNAMIC_CLASS(VideoTrimProgressDlg);
    wxDECLARE_EVENT_TABLE();
};

class VideoTrimCallBackProgressDlg : public IVelMP4EditorStatusEvent {
public:
    // The trim dialog receives the events; neither it nor the name is owned.
    VideoTrimCallBackProgressDlg(wxWindow* trimDialog, const wxString& fileName);
    ~VideoTrimCallBackProgressDlg() override;
    VideoTrimCallBackProgressDlg(const VideoTrimCallBackProgressDlg&) = delete;
    VideoTrimCallBackProgressDlg& operator=(const VideoTrimCallBackProgressDlg&) = delete;

    // Shows the progress window, making it first when there is none.
    bool ShowProgressDialog();
    void DestroyProgressDialog();
    void SetProgress(int value, const wxString& text);
    // Its Cancel button (id 5101), when there is a window.
    void EnableCancel(bool enable);
    void SetFileName(const wxString& name);
    VideoTrimProgressDlg* GetProgressDialog() const { return m_pDialog; }

    // The last finished medium's results: 0 until one finished.
    uint32_t GetDuration() const;
    uint32_t GetSizeLow() const;
    uint32_t GetSizeHigh() const;

    void OnStatus(const VelMP4EditorStatus& status) override;

private:
    void Post(int id, int value = 0, const wxString& text = wxString());

    // Owned; read by the editor's threads (only to ask whether it is shown).
    std::atomic<VideoTrimProgressDlg*> m_pDialog{nullptr};
    wxWindow* m_pTrimDialog;
    mutable std::mutex m_mutex;  // guards the name and the results
    wxString m_strFileName;
    uint32_t m_nDuration = 0;
    uint32_t m_nSizeLow = 0;
    uint32_t m_nSizeHigh = 0;
};

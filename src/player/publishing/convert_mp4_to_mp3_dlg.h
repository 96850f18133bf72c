// The dialog of publishing the open recording to a local folder: the record's title,
// author, e-mail address, creation date and description, "Publish Notes" and "Create
// MP3". With "Create MP3" it converts the sound of every recording file into the work
// folder's "mp3" folder on a worker thread and shows the converter's reports; it ends
// with wxID_YES and the local-playback list (MP3 path or empty, recording file) once
// every file is converted, or with wxID_NO when cancelled or closed (the worker is
// stopped and joined first, and the MP3 files made so far go).
#pragma once

#include <wx/clntdata.h>
#include <wx/datetime.h>
#include <wx/dialog.h>
#include <wx/event.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "publishing/network_publishing.h"
#include "recorder/mp4_to_mp3_converter.h"

class wxButton;
class wxCheckBox;
class wxDatePickerCtrl;
class wxFlexGridSizer;
class wxGauge;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;

namespace player {

class ChapterNodeList;
class MyTimeCtrl;
struct PublishInfo;

// One recording file to convert; every path joined with "/".
struct ConvertJob {
    wxString File;          // as the description names it, relative to the work folder
    wxString SourcePath;    // work folder + "/" + File; empty when File leads outside it
    wxString SourceFolder;  // SourcePath up to its last "/"
    wxString Mp3Path;       // "mp3/" + File's base name + ".mp3"
    wxString Mp3FullPath;   // work folder + "/" + Mp3Path
    wxString Mp3Folder;     // work folder + "/mp3"
};

// A converter report as it travels to the dialog; the field of its type holds the value.
class NotifyClientData : public wxClientData {
public:
    int type = 0;
    int job = 0;
    int errorCode = 0;
    int duration = 0;
    int channels = 0;
    int sampleRate = 0;
    int percent = 0;
};

class ConvertMP4ToMP3Dlg;

// The converter's notifier for one job, on the worker thread: posts reports 0, 1 and 3
// to 6 to the dialog and drops the others.
class CSampleNotify : public IConvertNotify {
public:
    CSampleNotify(ConvertMP4ToMP3Dlg* dialog, int job, int run)
        : m_pDialog(dialog), m_nJob(job), m_nRun(run) {}
    void OnEvent(int type, int value) override;

private:
    ConvertMP4ToMP3Dlg* m_pDialog;
    int m_nJob;
    int m_nRun;
};

// The conversion notification (id 10209): the report as its record, owned by the event,
// so that one that is never handled takes its record with it.
class ConvertNotifyEvent : public wxCommandEvent {
public:
    ConvertNotifyEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
    ConvertNotifyEvent(const ConvertNotifyEvent& other) = default;
    wxEvent* Clone() const override { return new ConvertNotifyEvent(*this); }

    std::shared_ptr<NotifyClientData> record;
    int run = 0;  // which Publish of the dialog started the worker that sent it
};

wxDECLARE_EVENT(wxEVT_CONVERT_NOTIFY, ConvertNotifyEvent);

class ConvertMP4ToMP3Dlg : public wxDialog {
public:
    enum {
        ID_DIALOG = 10062,
        ID_PUBLISH = 10014,
        ID_CANCEL = 10015,
        ID_AUTHOR = 10063,
        ID_TITLE = 10064,
        ID_EMAIL = 10065,
        ID_CREATE_DATE = 10066,
        ID_DESCRIPTION = 10070,
        ID_TITLE_LABEL = 10099,
        ID_AUTHOR_LABEL = 10100,
        ID_EMAIL_LABEL = 10101,
        ID_CREATE_DATE_LABEL = 10102,
        ID_TIME_LABEL = 10104,
        ID_DESCRIPTION_LABEL = 10105,
        ID_CREATE_MP3 = 10208,
        ID_CONVERT_NOTIFY = 10209,
        ID_PUBLISH_NOTES = 10210,
    };

    // A message box over `parent` (may be null; style as wxMessageDialog's); its button's id.
    using MessageFunction = std::function<int(wxWindow* parent, const wxString& text,
                                              const wxString& caption, long style)>;

    ConvertMP4ToMP3Dlg();
    ConvertMP4ToMP3Dlg(wxWindow* parent, wxWindowID id = ID_DIALOG,
                       const wxString& caption = wxString(), const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxSize(420, 300),
                       long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    ~ConvertMP4ToMP3Dlg() override;

    // Builds the job table from the process-wide chapter list and work folder, then the
    // controls. Always true.
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(420, 300),
                long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);

    // The record the dialog shows and changes; before ShowModal.
    void SetPublishInfo(PublishInfo* record) { m_pRecord = record; }
    // wxID_YES: the list of the run, one entry per job in media-ID order.
    const std::vector<LocalPlaybackEntry>& GetPublishList() const { return m_results; }

    // Where the boxes go; wxMessageBox unless set.
    void SetMessageFunction(MessageFunction function) { m_fnMessage = std::move(function); }
    // The local time of the default title and the creation date; the clock unless set.
    void SetClock(std::function<wxDateTime()> clock) { m_fnClock = std::move(clock); }
    // Milliseconds of the elapsed-time text, read on the worker and the GUI thread;
    // the local time unless set (before Publish).
    void SetMillisecondClock(std::function<std::int64_t()> clock) { m_fnMillis = std::move(clock); }

    // One job per media ID that a chapter's MP4Source names among its own media files.
    static std::map<int, ConvertJob> BuildJobTable(const ChapterNodeList& chapters,
                                                   const wxString& workDir);
    static ConvertJob MakeJob(const wxString& file, const wxString& workDir);
    // The converter's settings of every job: one mono channel at 16 kbit/s on average,
    // the tag texts and the year given.
    static void FillSettings(MP4ToMP3Converter::Settings& settings, int year);
    // "hh:mm:ss" of whole seconds, with ".mmm" when withMillis.
    static wxString FormatElapsed(std::int64_t milliseconds, bool withMillis);

    const std::map<int, ConvertJob>& GetJobs() const { return m_jobs; }
    // Whether a worker runs or has ended without being joined.
    bool HasWorker() const { return m_worker.joinable(); }

    // The steps of the handlers.
    void ShowPublishInfo();
    void StorePublishInfo();
    bool ValidateInput();
    void RemoveMP3Files();

    // Posted by the notifiers.
    void PostReport(const NotifyClientData& record, int run);

private:
    void BuildJobTable();
    void CreateControls();
    void OnInitDialog(wxInitDialogEvent& event);
    void OnPublish(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCreateMP3Clicked(wxCommandEvent& event);
    void OnConvertNotify(ConvertNotifyEvent& event);
    void ConvertThread(int run);
    // Sets the stop request and joins the worker; the stop request is clear again after.
    void StopWorker();
    void EndCancelled();
    int ShowBox(wxWindow* parent, const wxString& text, const wxString& caption, long style);
    wxDateTime Now() const;
    std::int64_t Millis() const;

    PublishInfo* m_pRecord = nullptr;
    wxTextCtrl* m_pTitle = nullptr;
    wxTextCtrl* m_pAuthor = nullptr;
    wxTextCtrl* m_pEmail = nullptr;
    wxTextCtrl* m_pDescription = nullptr;
    wxDatePickerCtrl* m_pCreateDate = nullptr;
    MyTimeCtrl* m_pTime = nullptr;
    wxStaticText* m_pTimeLabel = nullptr;
    wxCheckBox* m_pPublishNotes = nullptr;
    wxCheckBox* m_pCreateMp3 = nullptr;
    wxStaticText* m_pDuration = nullptr;
    wxStaticText* m_pChannels = nullptr;
    wxStaticText* m_pSampleRate = nullptr;
    wxStaticText* m_pElapsed = nullptr;
    wxGauge* m_pGauge = nullptr;
    wxStaticBoxSizer* m_pMp3Sizer = nullptr;
    wxFlexGridSizer* m_pProgressSizer = nullptr;
    wxButton* m_pPublish = nullptr;

    // Written by the worker at each job's start, read by the GUI thread.
    std::atomic<std::int64_t> m_nStartTime{0};
    int m_nConverted = 0;
    // The run the GUI thread counts; reports of an earlier run are dropped.
    int m_nRun = 0;
    // One per job in table order; read-only while a worker runs.
    std::vector<std::unique_ptr<MP4ToMP3Converter::Settings>> m_settings;
    // The converter's settings of the job running: written by the worker, its stop
    // request (cancel) by the GUI thread.
    MP4ToMP3Converter::Settings m_converter;
    std::thread m_worker;
    std::map<int, ConvertJob> m_jobs;
    std::vector<LocalPlaybackEntry> m_results;

    MessageFunction m_fnMessage;
    std::function<wxDateTime()> m_fnClock;
    std::function<std::int64_t()> m_fnMillis;

    wxDECLARE_DYNAMIC_CLASS(ConvertMP4ToMP3Dlg);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace player

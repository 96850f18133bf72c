#pragma once
// VideoTrimDialog: plays the current chapter's one or two media with an engine of its
// own, lets the user mark sections to cut away in a TrimEditListCtrl and with the two
// markers of its playing slider, plays all or only the sections, and with OK, Apply or
// the close question hands the kept ranges to the trim job. The engine's pictures and
// play times reach it as posted menu events that its command map runs.

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/frame_seams.h"
#include "app/playback_seams.h"
#include "app/work_item_command_map.h"
#include "recorder/vel_mp4_editor.h"

class IPlaybackEngine;
class PlayerPrompts;
class PlaySectionsCommand;
class RenderVideoTrimCommand;
class SliderCtrl;
class TrimEditCtrlItem;
class TrimEditListCtrl;
class VideoRenderWnd;
class VideoTrimCallBackProgressDlg;
class MP4FileContext;
class wxXmlNode;
class wxSplitterWindow;

enum VideoTrimDialogId : int {
    ID_VIDEO_TRIM_DIALOG = 10043,
    ID_TRIM_SPLITTER = 10044,
    ID_TRIM_PLAYER_PANE = 10045,
    ID_TRIM_LIST_PANE = 10046,
    ID_TRIM_VIDEO_WINDOW = 10047,
    ID_TRIM_BUTTON_PANEL = 10049,
    ID_TRIM_PLAY_ALL = 10050,
    ID_TRIM_PLAY_SECTION = 10051,
    ID_TRIM_STOP_PLAY = 10052,
    ID_TRIM_NEXT_SCENE = 10053,
    ID_TRIM_PREVIOUS_SCENE = 10054,
    ID_TRIM_CUT_BEGIN = 10055,
    ID_TRIM_CUT_END = 10056,
    ID_TRIM_SECTIONS_PANEL = 10058,
    ID_TRIM_ADD_SECTION = 10059,
    ID_TRIM_DELETE_SECTION = 10060,
    ID_TRIM_MUTE = 10061,
    ID_TRIM_SWITCH_VIDEO = 10062,
    ID_TRIM_OK = 5100,
    ID_TRIM_CANCEL = 5101,
    ID_TRIM_APPLY = 5102,
    ID_TRIM_TIME_TEXT = 5105,
};

class VideoTrimDialog : public wxDialog, public IVideoTrimDialog {
public:
    using EngineFactory = std::function<std::unique_ptr<IPlaybackEngine>()>;
    // The engine every new dialog makes (the playback engine unless a test gives one).
    static void SetEngineFactory(EngineFactory factory);
    // The close question's box (the toolkit's unless a test answers).
    static void SetPrompts(PlayerPrompts* prompts);
    // The MP4 editor the trim job makes for each medium (CreateMP4Editor unless a test
    // gives one); the job frees it with ReleaseMP4Editor.
    using EditorFactory = std::function<IVelMP4EditorInterface*()>;
    static void SetEditorFactory(EditorFactory factory);
    // The pause after detaching the editor's receiver and before the progress window
    // goes (1000 ms unless a test sets it).
    static void SetJobPauseMs(int ms);
    // How the frame runs the dialog: ShowModal unless a test gives its own way.
    using Runner = std::function<int(VideoTrimDialog&)>;
    static void SetRunner(Runner runner);
    static int Run(VideoTrimDialog& dialog);

    VideoTrimDialog();
    VideoTrimDialog(wxWindow* parent, const std::vector<wxString>& paths,
                    wxWindowID id = ID_VIDEO_TRIM_DIALOG, const wxString& title = _("VideoTrim"),
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(650, 600),
                    long style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                                 wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    ~VideoTrimDialog() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);

    // IVideoTrimDialog
    void OnPlayTime(double playingSeconds, double sampleTime) override;
    double GetTotalSeconds() override { return m_dTotalLength; }
    void SetTimeText(const wxString& text) override;
    void EnableNextScene(bool enable) override;
    void EnablePreviousScene(bool enable) override;
    bool IsPlayingSections() override { return m_nPlayKind == 1; }
    bool StartPlayback() override;
    void RunEngine() override;
    void ShowPlaying() override;
    void ShowPaused() override;
    void ResetPlayControls() override;
    void PlayFrom(double seconds, bool seek) override;
    void SelectTrimItem(int index) override;
    wxEvtHandler* GetDialogEventHandler() override { return GetEventHandler(); }

    void ShowPlayingSections();
    bool OpenMedia();
    void BuildSectionPlayList();
    void UpdateSectionSummary();
    void ReleaseAll();
    // Starts the editor on medium `index` (0 or 1): the parameters from the engine's
    // file facts and the chapter's MediaNode, the segments of the kept ranges, the
    // status receiver with its progress window. False when it could not start, the
    // reason in GetTrimFailure.
    bool StartTrim(int index);
    // The segments of the kept ranges for one medium (the file at `path`); false (and none)
    // when a kept range cannot be mapped to samples.
    bool BuildEditSegments(MP4FileContext& file, const std::string& path);
    // The kept ranges in milliseconds, whole seconds each.
    void GetKeptRanges(std::vector<std::pair<double, double>>& out);
    void FinishTrim();
    // Replaces the media by their trimmed copies, then rewrites the chapter in the
    // document, saves it and has the main frame reload the chapter. False when a medium
    // could not be replaced (the media and the document then stay as they were).
    bool ApplyTrimToDocument();
    void ResetSections();
    // The medium's whole length as the span of one section, and as the length shown.
    void SpanWholeMedium(TrimEditCtrlItem& item);
    // A section marker moved to markerValue: the section marked changed, and the slider's time
    // follows it; returns that time.
    double MarkerMoved(double markerValue);
    static wxXmlNode* FindChildElement(wxXmlNode* element, const wxString& name);
    static void SetElementText(wxXmlNode* element, const wxString& text);
    const wxString& GetTrimFailure() const { return m_strTrimFailure; }

    // The picture of a skin name: the program folder's skin file, else the built-in one.
    static wxBitmap LoadSkinBitmap(const wxString& name);

    // For the tests and the commands.
    IPlaybackEngine* GetEngine() const { return m_pEngine.get(); }
    TrimEditListCtrl* GetSectionList() const { return m_pSectionList; }
    SliderCtrl* GetPlayingSlider() const { return m_pSlider; }
    SliderCtrl* GetVolumeSlider() const { return m_pVolumeSlider; }
    VideoRenderWnd* GetVideoWindow() const { return m_pVideoWindow; }
    wxStaticText* GetSummaryText() const { return m_pSummary; }
    wxStaticText* GetTimeText() const { return m_pTimeText; }
    wxCheckBox* GetSwitchBox() const { return m_pSwitch; }
    PlaySectionsCommand* GetSectionPlayer() const { return m_pSectionPlayer; }
    int GetDisplayMode() const { return m_nDisplayMode; }
    int GetPlayKind() const { return m_nPlayKind; }
    bool IsModified() const { return m_bModified; }
    bool IsPlaybackStarted() const { return m_bPlaybackStarted; }
    bool IsMuted() const { return m_bMuted; }
    double GetVolume() const { return m_dVolume; }
    const std::vector<wxString>& GetTempPaths() const { return m_tempPaths; }
    VideoTrimCallBackProgressDlg* GetStatusReceiver() const { return m_pReceiver.get(); }
    IVelMP4EditorInterface* GetEditor() const { return m_pEditor; }
    const std::vector<VelMP4EditorDataParam>& GetSegments() const { return m_segments; }
    int GetSaveMode() const { return m_nSaveMode; }
    int GetPhase() const { return m_nPhase; }
    bool IsCancelled() const { return m_bCancelled; }

private:
    void Init();
    void CreateControls();
    wxBitmapButton* MakeButton(wxWindow* parent, int id, const wxString& picture,
                               const wxString& tip);
    void SetButtonStrip(wxBitmapButton* button, const wxBitmap& strip);
    void EnableSectionEditing(bool on);
    void TogglePlay();
    void JumpTo(double target, bool seek, int stayPaused);
    void CutBeginHere();
    void CutEndHere();
    double ShownLength();
    double SelectedStart();
    double SelectedEnd();
    void RecomputeModified();
    void ReleaseRenderCommand(int eventId);
    void ShowTrimFailure();
    void ShowJobError(const wxString& text);
    void OnProgressCancel(wxCommandEvent& event);
    void OnProgressClose(wxCloseEvent& event);
    void OnJobEvent(wxCommandEvent& event);
    void ReleaseEditor();
    // Stops a running editor with its receiver detached first.
    void StopJob();
    // The trimmed copy of medium `index` (path + ".tmpbak").
    wxString TrimmedPath(int index) const { return m_paths[index] + ".tmpbak"; }
    void RemoveTrimmedCopies();
    static void JobPause();

    void OnPlayAll(wxCommandEvent& event);
    void OnPlaySection(wxCommandEvent& event);
    void OnStopPlay(wxCommandEvent& event);
    void OnCutBegin(wxCommandEvent& event);
    void OnCutEnd(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnApply(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnMute(wxCommandEvent& event);
    void OnPreviousScene(wxCommandEvent& event);
    void OnNextScene(wxCommandEvent& event);
    void OnSwitchVideo(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event) { event.Skip(); }
    void OnKeyDown(wxKeyEvent& event) { event.Skip(); }
    void OnCommand(wxCommandEvent& event);
    void OnAddSection(wxCommandEvent& event);
    void OnDeleteSection(wxCommandEvent& event);
    void OnSectionSelected(wxCommandEvent& event);
    void OnSectionStartChanged(wxCommandEvent& event);
    void OnSectionEndChanged(wxCommandEvent& event);
    void OnSliderMoved(wxCommandEvent& event);
    void OnBeginMarkerMoved(wxCommandEvent& event);
    void OnEndMarkerMoved(wxCommandEvent& event);
    void OnMarkerPressed(wxCommandEvent& event);
    void OnVolumeChanged(wxCommandEvent& event);

    std::vector<wxString> m_paths;
    std::vector<wxString> m_tempPaths;
    int m_nDisplayMode = 0;
    std::unique_ptr<IPlaybackEngine> m_pEngine;
    WorkItemCommandMap m_commands;
    PlaySectionsCommand* m_pSectionPlayer = nullptr;            // owned by the command map
    RenderVideoTrimCommand* m_pRender[2] = {nullptr, nullptr};  // 11002, 11003; owned by the map
    RenderVideoTrimCommand* m_pCurrentRender = nullptr;
    double m_dTotalLength = 0.0;
    double m_dVolume = 0.5;
    bool m_bMuted = false;
    int m_nPlayKind = 0;
    bool m_bModified = false;
    bool m_bPlaybackStarted = false;
    bool m_bEndReached = true;
    // The trim job's state.
    int m_nSaveMode = -1;
    int m_nPhase = -1;
    struct MediumResult {
        uint64_t nSize = UINT64_MAX;
        uint32_t nDuration = UINT32_MAX;
    };
    MediumResult m_firstResult;                   // the first of two media
    MediumResult m_lastResult;                    // the medium trimmed last
    IVelMP4EditorInterface* m_pEditor = nullptr;  // owned, freed with ReleaseMP4Editor
    std::unique_ptr<VideoTrimCallBackProgressDlg> m_pReceiver;
    std::vector<VelMP4EditorDataParam> m_segments;
    bool m_bJobApplied = false;
    bool m_bCancelled = false;
    bool m_bStopResult = false;
    bool m_bClosing = false;
    wxString m_strTrimFailure;

    wxSplitterWindow* m_pSplitter = nullptr;
    VideoRenderWnd* m_pVideoWindow = nullptr;
    SliderCtrl* m_pSlider = nullptr;
    SliderCtrl* m_pVolumeSlider = nullptr;
    wxStaticText* m_pTimeText = nullptr;
    wxStaticText* m_pSummary = nullptr;
    wxCheckBox* m_pSwitch = nullptr;
    TrimEditListCtrl* m_pSectionList = nullptr;
    wxBitmapButton* m_pPlayAll = nullptr;
    wxBitmapButton* m_pPlaySection = nullptr;
    wxBitmapButton* m_pStop = nullptr;
    wxBitmapButton* m_pPrevious = nullptr;
    wxBitmapButton* m_pNext = nullptr;
    wxBitmapButton* m_pCutBegin = nullptr;
    wxBitmapButton* m_pCutEnd = nullptr;
    wxBitmapButton* m_pMute = nullptr;
    wxBitmapButton* m_pAdd = nullptr;
    wxBitmapButton* m_pDelete = nullptr;
    wxButton* m_pApply = nullptr;
    wxBitmap m_playStrip;
    wxBitmap m_playSectionStrip;
    wxBitmap m_pauseStrip;

    wxDECLARE_DYNAMIC_CLASS(VideoTrimDialog);
    wxDECLARE_EVENT_TABLE();
};

// The frame's trim dialog: a VideoTrimDialog over the media, run as Run runs it.
class VideoTrimming : public IFrameTrimming {
public:
    void Trim(wxWindow* parent, const std::vector<wxString>& paths) override;
};

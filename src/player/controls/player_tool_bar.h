#pragma once
// PlayerToolBar: the control strip under a video picture: the position slider over the
// whole width with the time text at its right end, and below them a centred row of
// picture buttons (play/pause, stop, previous scene, next scene, mute) and a small
// volume slider. It turns clicks and slider moves into the player's command events for
// the main frame (main_frame_helper.h), and the video pane and the commands drive its
// display. GUI thread only.

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <memory>

#include "controls/slider_clock.h"

class SliderCtrl;
class wxBitmapButton;
class wxBoxSizer;
class wxStaticText;

// The toolbar's window and command ids.
enum PlayerToolBarId : int {
    ID_TOOLBAR_TIME_TEXT = 5105,
    ID_TOOLBAR_POSITION_SLIDER = 10010,
    ID_TOOLBAR_PLAY_COMMAND = 11005,
    ID_TOOLBAR_STOP_COMMAND = 11006,
    ID_TOOLBAR_SEEK_COMMAND = 11008,
    ID_TOOLBAR_PAUSE_COMMAND = 11009,
    ID_TOOLBAR_REPLAY_COMMAND = 11010,
    ID_TOOLBAR_STOP_BUTTON = 11011,  // also the command "the media played to its end"
    ID_TOOLBAR_PREVIOUS_SCENE_BUTTON = 11012,
    ID_TOOLBAR_PLAY_BUTTON = 11013,
    ID_TOOLBAR_NEXT_SCENE_BUTTON = 11014,
    ID_TOOLBAR_VOLUME_COMMAND = 11015,
    ID_TOOLBAR_VOLUME_SLIDER = 11016,
    ID_TOOLBAR_MUTE_BUTTON = 11018,
    ID_TOOLBAR_NEXT_SCENE_COMMAND = 11018,
    ID_TOOLBAR_PREVIOUS_SCENE_COMMAND = 11019,
};

class PlayerToolBar : public wxPanel {
public:
    // The height a video pane gives its toolbar.
    static constexpr int kHeight = 66;

    PlayerToolBar(wxWindow* parent, wxWindowID id = wxID_ANY,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(-1, kHeight),
                  long style = wxTAB_TRAVERSAL);
    ~PlayerToolBar() override;

    // Operations the video pane forwards.
    void SetSliderRange(double start, double end);
    void SetPosition(double seconds, bool normalPlay, bool lastPicture);
    void SetTimeText(const wxString& text);
    void ShowPlaying();
    void ShowPaused();
    void TogglePlayImages();
    void ShowStopped();
    void EnableNextScene(bool enable);
    void EnablePreviousScene(bool enable);
    void SetVolume(int percent);

    // What the toolbar shows.
    wxString GetTimeText() const;
    double GetSliderLow() const;
    double GetSliderHigh() const;
    double GetSliderPosition() const;
    int GetVolume() const;
    bool IsPlaying() const { return m_bPlaying; }
    bool IsMuted() const { return m_bMuted; }
    bool IsNextSceneEnabled() const;
    bool IsPreviousSceneEnabled() const;
    SliderCtrl* GetPositionSlider() const { return m_pPlayProgressSlider; }
    SliderCtrl* GetVolumeSlider() const { return m_pVolumeSlider; }
    wxBitmapButton* GetPlayButton() const { return m_pPlayButton; }
    wxBitmapButton* GetStopButton() const { return m_pStopButton; }
    wxBitmapButton* GetPreviousSceneButton() const { return m_pPrevSceneButton; }
    wxBitmapButton* GetNextSceneButton() const { return m_pNextSceneButton; }
    wxBitmapButton* GetMuteButton() const { return m_pMuteButton; }
    // Whether an end of the media waits to be applied.
    bool IsEndPending() const;

    // Shared by every toolbar of the process: the end of the media was handled.
    static bool s_bPlayEnded;

private:
    struct ButtonImages {
        wxBitmap normal, pressed, focused, hover, disabled;
    };
    static ButtonImages CutStrip(const wxString& fileName);
    static void ApplyImages(wxBitmapButton* button, const ButtonImages& images);

    void CreateControls();
    wxBitmapButton* AddButton(int id, const ButtonImages& images, const wxString& tooltip);
    void ShowPlayImages(bool pause);
    void LayoutRow();
    void ApplyEnd(double seconds, double end, bool normalPlay, bool lastPicture);

    void OnInitDialog(wxInitDialogEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnPreviousScene(wxCommandEvent& event);
    void OnPlayPause(wxCommandEvent& event);
    void OnNextScene(wxCommandEvent& event);
    void OnMute(wxCommandEvent& event);
    void OnVolumeSliderChanged(wxCommandEvent& event);
    void OnPositionSliderChanged(wxCommandEvent& event);
    void OnEndTimer(wxTimerEvent& event);

    wxBoxSizer* m_pMainSizer = nullptr;
    wxBoxSizer* m_pButtonSizer = nullptr;
    wxBitmapButton* m_pStopButton = nullptr;
    wxBitmapButton* m_pPrevSceneButton = nullptr;
    wxBitmapButton* m_pPlayButton = nullptr;
    wxBitmapButton* m_pNextSceneButton = nullptr;
    wxBitmapButton* m_pMuteButton = nullptr;
    SliderCtrl* m_pVolumeSlider = nullptr;
    SliderCtrl* m_pPlayProgressSlider = nullptr;
    wxStaticText* m_pTimeText = nullptr;
    ButtonImages m_play;
    ButtonImages m_pause;
    bool m_bMuted = false;
    bool m_bPlaying = false;
    double m_dVolume = 1.0;
    // The end of the media, applied once the last picture's rest has passed.
    std::unique_ptr<SliderTimer> m_pEndTimer;
    double m_dPendingEnd = 0.0;
    bool m_bPendingNormalPlay = false;
    bool m_bPendingLastPicture = false;
    double m_dPendingSeconds = 0.0;

    wxDECLARE_EVENT_TABLE();
};

#pragma once
// The floating window of the local camera's picture with the local audio and
// video controls: speaker mute and volume, microphone mute, volume and level,
// video sending, and the audio and video settings buttons. It holds no
// conference logic: every click and slider change goes on to its owner (the
// main frame), which also sets the controls when the engine reports.

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "flywindow.h"

class wxBitmapButtonEx;
class wxBitmapToggleButtonEx;
class velHorSlider;
class wxProgress;

class wxPreviewWnd : public wxFlyWindow {
public:
    enum {
        ID_CLOSE = 17050,
        ID_SPEAKER_MUTE = 17051,
        ID_MIC_MUTE = 17052,
        ID_VIDEO_SEND = 17053,
        ID_AUDIO_SETTING = 17054,
        ID_VIDEO_SETTING = 17055,
        ID_SPEAKER_VOLUME = 17060,
        ID_MIC_VOLUME = 17061,
    };

    explicit wxPreviewWnd(wxWindow* owner);
    ~wxPreviewWnd() override;
    bool Create(wxWindow* owner);

    // The title, followed by "[detail]" while the detail switch is on and the
    // detail not empty.
    void SetTitle(const wxString& title, const wxString& detail);
    using wxFlyWindow::SetTitle;
    // The engine's level 0-32767: a quarter of full scale fills the meter.
    void SetAudioMeter(int level);
    void SetSpeakerVolume(int volume);
    void SetMicVolume(int volume);
    // A toggle is pressed while its function is off; a disabled toggle keeps its state.
    void EnableSpeaker(bool on);
    void EnableMicrophone(bool on);
    void EnableLocalVideoSend(bool on);
    void EnableSpeakerButton(bool enable);
    void EnableMicButton(bool enable);
    void EnableLocalVideoButton(bool enable);
    // The picture panel's native window, the engine's render target; null without it.
    void* GetRenderHandle();

    [[nodiscard]] wxStaticText* GetTitleText() const { return m_pTitle; }
    [[nodiscard]] wxPanel* GetRenderer() const { return m_pRenderer; }
    [[nodiscard]] wxProgress* GetAudioScale() const { return m_pAudioScale; }
    [[nodiscard]] wxBitmapToggleButtonEx* GetSpeakerToggle() const { return m_pMuteBtn; }
    [[nodiscard]] wxBitmapToggleButtonEx* GetMicToggle() const { return m_pMicMuteBtn; }
    [[nodiscard]] wxBitmapToggleButtonEx* GetVideoToggle() const { return m_pVideoSendBtn; }
    [[nodiscard]] velHorSlider* GetSpeakerSlider() const { return m_pVolume; }
    [[nodiscard]] velHorSlider* GetMicSlider() const { return m_pMicVolume; }
    [[nodiscard]] bool IsDetailShown() const { return m_bShowDetail; }

private:
    void BuildControls();
    void ShowTitle();
    void Forward(wxEvent& event);
    void OnControl(wxCommandEvent& event);
    void OnSlider(wxCommandEvent& event);
    void OnTitleDoubleClick(wxMouseEvent& event);

    wxPanel* m_pMain = nullptr;
    wxBoxSizer* m_pSizer = nullptr;
    wxBoxSizer* m_pTitleSizer = nullptr;
    wxStaticText* m_pTitle = nullptr;
    wxBitmapButtonEx* m_pClose = nullptr;
    wxPanel* m_pRenderer = nullptr;
    wxProgress* m_pAudioScale = nullptr;
    wxBoxSizer* m_pControlSizer = nullptr;
    wxBitmapToggleButtonEx* m_pMuteBtn = nullptr;
    velHorSlider* m_pVolume = nullptr;
    wxBitmapToggleButtonEx* m_pMicMuteBtn = nullptr;
    velHorSlider* m_pMicVolume = nullptr;
    wxBitmapButtonEx* m_pAudioSetting = nullptr;
    wxBitmapToggleButtonEx* m_pVideoSendBtn = nullptr;
    wxBitmapButtonEx* m_pVideoSetting = nullptr;
    wxString m_strTitle;
    wxString m_strDetail;
    bool m_bShowDetail = false;
    wxWindow* m_pOwner = nullptr;  // not owned
};

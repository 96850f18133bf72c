#pragma once
// The device tester's one window: a caption-less, stay-on-top dialog with four
// pages (preview, video capture, audio capture, audio playback) chosen by four
// picture buttons, an "Enter Conference Room" button and an Exit button. It is
// moved by dragging its own grey background, and ends with wxID_OK (5100) when
// the user enters the conference room and wxID_CANCEL (5101) on Exit or any
// other close, each time after the devices were stopped and the settings saved.
//
// What the controls do with the devices lies with CDeviceLogic.

#include <wx/dialog.h>
#include <wx/timer.h>

#include <array>
#include <memory>
#include <string>

#include "device_logic.h"
#include "device_settings.h"
#include "devprobe_ids.h"
#include "devprobe_pictures.h"

class wxBitmapButton;
class wxBoxSizer;
class wxCheckBox;
class wxChoice;
class wxPanel;
class wxSlider;
class wxStaticBitmap;
class wxStaticText;
class wxProgress;

class devprobedlg : public wxDialog {
public:
    static constexpr long kStyle = wxSTAY_ON_TOP | wxTAB_TRAVERSAL;

    devprobedlg();
    // `logic` null: the base CDeviceLogic, which finds no devices.
    devprobedlg(wxWindow* parent, wxWindowID id = ID_DEVPROBEDLG,
                const wxString& caption = _("Meetingdesk A/V Test"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = kStyle, std::unique_ptr<CDeviceLogic> logic = nullptr);
    ~devprobedlg() override;

    bool Create(wxWindow* parent, wxWindowID id = ID_DEVPROBEDLG,
                const wxString& caption = _("Meetingdesk A/V Test"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = kStyle);
    void CreateControls();

    // Shows one page alone; the current page's own button changes nothing.
    void ShowPage(int page);
    int GetCurrentPage() const { return m_nCurrentPage; }
    // Where the camera preview is shown: area 10010 on the preview page, 10015 on the video page.
    wxWindow* GetPreviewWindow() const { return m_pPreviewWindow; }

    // The /Conference keys of the profile's general.ini. True when the file
    // was there and was read.
    bool LoadSettings();
    // ShowAVWizard is written only when `showAVWizard` is true (the user
    // entered the conference room). A failed save writes a diagnostic line to
    // standard error; the wizard's result is not affected.
    void SaveSettings(bool showAVWizard);
    DeviceSettings& Settings() { return m_settings; }
    const DeviceSettings& Settings() const { return m_settings; }

    CDeviceLogic& DeviceLogic() { return *m_pLogic; }
    const DevprobePictures& Pictures() const { return m_pictures; }
    wxTimer& MicTestTimer() { return m_micTestTimer; }
    // The audio capture page's instruction line and test sentence.
    wxStaticText* MicTestInstruction() const { return m_pMicTestInstruction; }
    wxStaticText* MicTestSentence() const { return m_pMicTestSentence; }

private:
    void Init();
    wxPanel* CreateVideoCapturePage();
    wxPanel* CreateAudioCapturePage();
    wxPanel* CreateAudioPlaybackPage();
    wxPanel* CreatePreviewPage();
    void AddVolumeControls(wxPanel* page, wxBoxSizer* column, int sliderId, int advancedId,
                           const wxString& advancedTooltip, int meterId, const wxString& hint);
    wxPanel* PagePanel(int page) const { return m_pages[static_cast<size_t>(page)]; }
    // Ends the wizard with `code` after the devices were stopped and the settings saved.
    void Finish(int code, bool showAVWizard);

    void OnInitDialog(wxInitDialogEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnEnterClick(wxCommandEvent& event);
    void OnExitClick(wxCommandEvent& event);
    void OnPageButton(wxCommandEvent& event);
    void OnMicTestTimeout(wxTimerEvent& event);
    void OnVideoDeviceSelected(wxCommandEvent& event);
    void OnSelectInput(wxCommandEvent& event);
    void OnVideoSetting(wxCommandEvent& event);
    void OnEnableVideo(wxCommandEvent& event);
    void OnCaptureDeviceSelected(wxCommandEvent& event);
    void OnTestMicrophone(wxCommandEvent& event);
    void OnCaptureVolume(wxCommandEvent& event);
    void OnAdvancedCapture(wxCommandEvent& event);
    void OnPlaybackDeviceSelected(wxCommandEvent& event);
    void OnPlayTestSound(wxCommandEvent& event);
    void OnPlaybackVolume(wxCommandEvent& event);
    void OnAdvancedPlayback(wxCommandEvent& event);

    std::unique_ptr<CDeviceLogic> m_pLogic;
    DeviceSettings m_settings;
    DevprobePictures m_pictures;

    // The controls, owned by the window hierarchy.
    wxBoxSizer* m_pMainSizer = nullptr;
    std::array<wxPanel*, kPageCount> m_pages{};
    wxBoxSizer* m_pVideoButtonColumn = nullptr;
    wxBitmapButton* m_pSelectInput = nullptr;
    wxPanel* m_pPreviewArea = nullptr;            // 10010
    wxPanel* m_pVideoPreviewArea = nullptr;       // 10015
    wxCheckBox* m_pDontShowAgain = nullptr;       // 10013
    wxCheckBox* m_pPreviewVideoEnable = nullptr;  // 10012
    wxWindow* m_pPreviewWindow = nullptr;
    wxStaticText* m_pMicTestInstruction = nullptr;
    wxStaticText* m_pMicTestSentence = nullptr;

    int m_nCurrentPage = kPreviewPage;
    int m_nDragX = 0;
    int m_nDragY = 0;
    bool m_bInitialised = false;  // OnInitDialog has run
    bool m_bEnded = false;        // Enter, Exit or a close request ended the wizard
    wxTimer m_micTestTimer;

    wxDECLARE_EVENT_TABLE();
};

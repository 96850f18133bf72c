#pragma once
// "Select A/V Devices": the local user picks the camera and the picture size
// of the second local video, the one sent beside the main camera. Ok starts it
// through the engine with one fixed-layout start record; Cancel sends nothing.
// The sizes offered fit both the configured quality and the chosen camera. The
// audio row is filled but stays hidden: the audio device is chosen by rule.

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <vector>

#include "conference_engine/conference_controller.h"
#include "popups/flywindow.h"

class wxDevSelWnd : public wxFlyWindow {
public:
    enum { ID_OK = 17500, ID_CANCEL = 17501 };
    enum { kResultOk = 5100, kResultCancel = 5101 };

    wxDevSelWnd() = default;
    bool Create(wxWindow* parent);
    bool Show(bool show = true) override;

    void LoadVideoDevices();
    void LoadAudioDevices();
    void FillQuality();

    // The second video's parameters for the current view (a slide layout; any
    // other view counts as "2 Video + Slide"). Size in capture packing.
    static void GetSecondVideoParams(int32_t* size, int* kbps, int* fps);
    // What Ok would send, built from the chosen devices and values.
    [[nodiscard]] SecondVideoStartParams BuildStartRecord() const;

    [[nodiscard]] int GetResult() const { return m_nResult; }
    [[nodiscard]] wxChoice* GetVideoChoice() const { return m_pVideoChoice; }
    [[nodiscard]] wxChoice* GetAudioChoice() const { return m_pAudioChoice; }
    [[nodiscard]] wxChoice* GetQualityChoice() const { return m_pQualityChoice; }
    [[nodiscard]] wxButton* GetOkButton() const { return m_pOk; }

private:
    void BuildControls();
    void OnButton(wxCommandEvent& event);
    void OnVideoChoice(wxCommandEvent& event);
    void TakeSelectedVideo();
    void RunOk();
    void ClearChoices();
    static bool LoadDevices(bool video, std::vector<DeviceInfoRecord>& records);

    wxPanel* m_pPanel = nullptr;
    wxBoxSizer* m_pSizer = nullptr;
    wxStaticBoxSizer* m_pBox = nullptr;
    wxFlexGridSizer* m_pGrid = nullptr;
    wxStaticText* m_pVideoLabel = nullptr;
    wxChoice* m_pVideoChoice = nullptr;
    wxStaticText* m_pAudioLabel = nullptr;
    wxChoice* m_pAudioChoice = nullptr;
    wxStaticText* m_pQualityLabel = nullptr;
    wxChoice* m_pQualityChoice = nullptr;
    wxBoxSizer* m_pButtonSizer = nullptr;
    wxButton* m_pOk = nullptr;
    wxButton* m_pCancel = nullptr;
    std::vector<DeviceInfoRecord> m_videoDevices;
    std::vector<DeviceInfoRecord> m_audioDevices;
    int m_nWidth = 0;
    int m_nHeight = 0;
    DeviceInfoRecord m_chosenVideo{};
    DeviceInfoRecord m_chosenAudio{};
    int m_nBitRate = 128;
    int m_nFrameRate = 15;
    int m_nFixed16 = 16;
    bool m_bAudioLoaded = false;
    bool m_bVideoLoaded = false;
    int m_nResult = kResultCancel;
};

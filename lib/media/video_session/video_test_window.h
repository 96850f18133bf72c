#pragma once
// A small window over a video session for trying cameras by hand: it lists the
// cameras, the sizes of the chosen one (crop sizes included), runs a 320 x 240
// preview with the device tester's start values and opens the camera's
// controls and input selector. The session is the window's own; it is made
// when the window opens and destroyed with it.

#include <wx/frame.h>

#include <vector>

#include "media/video_session/video_session.h"

class wxButton;
class wxListBox;
class wxPanel;

class CVideoSessionTestWindow final : public wxFrame, private IVelVideoSessionEvent {
public:
    // The key the preview runs under, as the device tester starts it.
    static constexpr int16_t kPreviewId = 999;
    static constexpr int16_t kPreviewSubId = 0;

    explicit CVideoSessionTestWindow(wxWindow* parent);
    ~CVideoSessionTestWindow() override;

    // What the buttons do, for tests too.
    bool StartPreview();
    void StopPreview();
    bool ShowControls();
    bool ShowInputs();
    void SelectCamera(int index);

    IVelVideoSession* Session() const { return m_pSession; }
    wxListBox* Cameras() const { return m_pCameras; }
    wxListBox* Sizes() const { return m_pSizes; }
    wxPanel* Preview() const { return m_pPreview; }

private:
    void OnEncodedFrame(int16_t, int16_t, const uint8_t*, int, int, int, int) override {}
    // The preview is not sent anywhere: nothing is encoded for it.
    bool IsSendEnabled(int16_t, int16_t) override { return false; }
    bool IsPreviewBlank() override { return false; }

    void ListCameras();
    void ShowStatus(const wxString& text);

    IVelVideoSession* m_pSession = nullptr;
    std::vector<VideoDeviceInfo> m_devices;
    VideoDeviceInfo m_running;  // the record of the running preview
    bool m_bRunning = false;
    wxListBox* m_pCameras = nullptr;
    wxListBox* m_pSizes = nullptr;
    wxPanel* m_pPreview = nullptr;
    wxButton* m_pStart = nullptr;
};

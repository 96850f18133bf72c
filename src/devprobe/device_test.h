#pragma once
// The device logic behind the wizard: it opens the media engine's sessions,
// lists cameras, microphones and speakers in the three choices with the
// devices of general.ini preselected, shows the camera preview, drives the
// three level meters, runs the microphone test and the test sound, mirrors
// and sets the system volumes and opens the system's volume panels.
//
// Two audio sessions: the input session meters the microphone and runs the
// microphone test; the output session plays the test sound and meters it.
// One video session lists the cameras and runs the preview under local id 999,
// channel 0.
//
// Everything here runs on the GUI thread; the receivers (device_receivers.h)
// bring the engine's callbacks there.

#include <wx/colour.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

#include "device_logic.h"
#include "device_receivers.h"
#include "media/audio/audio_session.h"
#include "media/video_session/video_session.h"

class wxWindow;

// How the device test makes and frees its sessions; tests give their own.
struct DeviceSessionMakers {
    std::function<IVelVideoSession*()> createVideo = CreateVideoSession;
    std::function<void(IVelVideoSession*)> destroyVideo = DestroyVideoSession;
    std::function<IVelAudioSession*()> createAudio = CreateWinAudioSession;
    std::function<void(IVelAudioSession*)> destroyAudio = DestroyWinAudioSession;
};

class CDeviceTest final : public CDeviceLogic {
public:
    static constexpr int16_t kPreviewId = 999;
    static constexpr int16_t kPreviewChannel = 0;
    static constexpr int kMicTestMs = 12000;

    // `testSoundPath` empty: <program folder>/skin/sound/test.snd.
    explicit CDeviceTest(DeviceSessionMakers makers = {}, std::string testSoundPath = {});
    // The sessions go first, then the lists, then the receivers: no callback
    // can reach a receiver that is gone.
    ~CDeviceTest() override;

    // CDeviceLogic.
    void OnInitDialog(devprobedlg& dialog) override;
    void StopDevices() override;
    bool IsPreviewRunning() const override { return m_bPreviewRunning; }
    bool IsMeteringRunning() const override { return m_bMeteringRunning; }
    bool IsOutputStarted() const override { return m_bOutputStarted; }
    bool SelectedCameraHasCrossbar() const override;
    void MovePreview() override;
    void StartMetering() override { m_bMeteringRunning = DoStartMetering(); }
    void StopMetering() override;
    void ToggleMicTest(bool start) override;
    void StopTestSound() override;
    void UpdateTestSoundUi() override;
    int CameraCount() const override { return m_cameras.size() > 0 ? int(m_cameras.size()) : 0; }
    std::optional<SelectedDevice> SelectedCamera() const override;
    std::optional<SelectedDevice> SelectedMicrophone() const override;
    std::optional<SelectedDevice> SelectedSpeaker() const override;
    void OnVideoDeviceSelected(wxCommandEvent& event) override;
    void OnSelectInput(wxCommandEvent& event) override;
    void OnVideoSetting(wxCommandEvent& event) override;
    void OnEnableVideo(wxCommandEvent& event) override;
    void OnCaptureDeviceSelected(wxCommandEvent& event) override;
    void OnTestMicrophone(wxCommandEvent& event) override;
    void OnCaptureVolume(wxCommandEvent& event) override;
    void OnAdvancedCapture(wxCommandEvent& event) override;
    void OnPlaybackDeviceSelected(wxCommandEvent& event) override;
    void OnPlayTestSound(wxCommandEvent& event) override;
    void OnPlaybackVolume(wxCommandEvent& event) override;
    void OnAdvancedPlayback(wxCommandEvent& event) override;
    void OnMicTestTimeout(wxTimerEvent& event) override;

    // The steps of the start-up.
    void CreateSessions();
    void EnumerateDevices();
    void InitControls();
    // The index of the stored device in its list: id and name, else id, else
    // name, else 0. Always true.
    bool MatchVideoDevice(int* index) const;
    bool MatchCaptureDevice(int* index) const;
    bool MatchPlaybackDevice(int* index) const;

    bool StartPreview();
    void StopPreview();
    void ShowInputLevel(int level);
    void ShowOutputLevel(int level);
    void OnMicTestResult(bool passed);
    void UpdateMicTestUi();
    bool PlayTestSound();
    void OnTestSoundEnd(bool ended);
    void OnInputMixerChange(int captureVolume);
    void OnOutputMixerChange(int playbackVolume);
    // The end of the test sound reported on the GUI thread: applied at once, or,
    // when a session call of ours reports it, as soon as that call has returned.
    void NoteTestSoundEndOnGuiThread(bool ended);

    // For the input test receiver: a result outside a running test is dropped.
    bool IsMicTestRunning() const { return m_bMicTestRunning; }

private:
    // Tests tap the input session's level reports, read the preview's session
    // and whether the test sound plays, and hear every meter value set, in order.
    friend struct CDeviceTestTestAccess;

    bool DoStartMetering();
    // The output session's StopTestSound and SetTestMode (false) report the end
    // of a playing test sound from inside the call, with the session's
    // test-sound lock held; the end is applied once the call has returned, since
    // applying it stops the session, which waits for its playback tick.
    void OutputStopTestSound();
    void OutputSetTestMode(bool on);
    void ApplyTestSoundEndReported();
    // The selected records, null when there is none.
    VideoDeviceInfo* SelectedCameraRecord();
    const AudioDeviceInfo* SelectedMicrophoneRecord() const;
    const AudioDeviceInfo* SelectedSpeakerRecord() const;
    wxWindow* Control(int id) const;
    void SetMeter(int id, int value);
    void SetMicTestTexts(const wxString& instruction, const wxString& sentence,
                         const wxColour& colour);
    void RestartMicTestTimer();

    DeviceSessionMakers m_makers;
    devprobedlg* m_pDialog = nullptr;  // from OnInitDialog on
    DeviceTestHandle m_handle;

    IVelVideoSession* m_pVideo = nullptr;
    bool m_bVideoReady = false;
    std::vector<VideoDeviceInfo> m_cameras;
    int m_nSelectedCamera = 0;
    bool m_bPreviewRunning = false;

    IVelAudioSession* m_pInput = nullptr;
    bool m_bInputReady = false;
    std::vector<AudioDeviceInfo> m_microphones;
    int m_nSelectedMicrophone = 0;
    bool m_bMeteringRunning = false;
    bool m_bMicTestRunning = false;

    IVelAudioSession* m_pOutput = nullptr;
    bool m_bOutputReady = false;
    std::vector<AudioDeviceInfo> m_speakers;
    int m_nSelectedSpeaker = 0;
    bool m_bOutputStarted = false;
    bool m_bTestSoundPlaying = false;
    // Set by the output test receiver while a session call of ours reports.
    bool m_bInsideOutputCall = false;
    int m_nTestSoundEndsReported = 0;
    bool m_bTestSoundEndFlag = true;

    std::unique_ptr<CAudioInputVolumeEvent> m_pInputVolumeEvent;
    std::unique_ptr<CAudioOutputVolumeEvent> m_pOutputVolumeEvent;
    std::unique_ptr<CAudioInputTestEvent> m_pInputTestEvent;
    std::unique_ptr<CAudioOutputTestEvent> m_pOutputTestEvent;
    std::unique_ptr<CAudioInputMixerEvent> m_pInputMixerEvent;
    std::unique_ptr<CAudioOutputMixerEvent> m_pOutputMixerEvent;

    std::string m_strTestSoundPath;
    // Told of every meter value set (meter id, value); null for none.
    std::function<void(int, int)> m_meterObserver;
};

/*
 * Runs the wizard's devices: one video session for the preview, one audio session for the
 * microphone and its level meters, and a second one for the test sound. OnInitDialog has to run
 * first, since it supplies the dialog and the receivers that the rest relies on. The control
 * handlers and the engine's reports then change the same set of running flags on the GUI thread,
 * and these flags decide what has to be stopped or restarted. StopDevices ends what runs but keeps
 * the sessions, which the destructor gives back.
 */
#include "device_test.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstring>

#include "config/message_box.h"
#include "devprobedlg.h"
#include "progress.h"
#include "v7_common/program_dir.h"

namespace {

const wxColour kSentenceColour(0, 128, 255);
const wxColour kPassedColour(0, 255, 0);
const wxColour kFailedColour(255, 0, 0);

// Device texts are UTF-8 here: the code-page steps of the records are identity.
std::string FieldText(const char* field, size_t size) {
    // A text that fills its whole field may have no terminating zero, so the length is bounded by
    // the field.
    return std::string(field, strnlen(field, size));
}

std::string IdOf(const VideoDeviceInfo& camera) {
    return FieldText(camera.szDevicePath, sizeof(camera.szDevicePath));
}
std::string NameOf(const VideoDeviceInfo& camera) {
    return FieldText(camera.szFriendlyName, sizeof(camera.szFriendlyName));
}
std::string IdOf(const AudioDeviceInfo& device) { return FieldText(device.id, sizeof(device.id)); }
std::string NameOf(const AudioDeviceInfo& device) {
    return FieldText(device.description, sizeof(device.description));
}

// The first record with both the stored id and name, else with the id, else
// with the name, else 0.
template <typename Record>
int MatchDevice(const std::vector<Record>& records, const std::string& name,
                const std::string& id) {
    auto find = [&](auto matches) -> int {
        for (size_t i = 0; i < records.size(); ++i) {
            if (matches(records[i])) return int(i);
        }
        return -1;
    };
    int index = -1;
    // With two cameras (Cam, a) and (Cam, b), a stored (Cam, b) gives 1. If that camera now
    // reports the id c, neither id step matches and the name alone gives 0.
    if (!name.empty() && !id.empty()) {
        index = find([&](const Record& r) { return IdOf(r) == id && NameOf(r) == name; });
    }
    if (index < 0 && !id.empty()) index = find([&](const Record& r) { return IdOf(r) == id; });
    if (index < 0 && !name.empty())
        index = find([&](const Record& r) { return NameOf(r) == name; });
    // An empty list gives 0 as well, which is then no valid index; the record getters check the
    // range for this reason.
    return index < 0 ? 0 : index;
}

template <typename Record>
std::optional<SelectedDevice> Selected(const std::vector<Record>& records, int index) {
    // An index alone does not show that a device exists, because it is 0 for an empty list too.
    if (records.empty() || index < 0 || size_t(index) >= records.size()) return std::nullopt;
    return SelectedDevice{NameOf(records[size_t(index)]), IdOf(records[size_t(index)])};
}

// Level reports are mean absolute sample values; the meters show 0..100.
int MeterValue(int level) { return std::min(100, std::max(0, level) * 400 / 32767); }

}  // namespace

// No session is made here; that waits for OnInitDialog, which has the dialog and its settings.
CDeviceTest::CDeviceTest(DeviceSessionMakers makers, std::string testSoundPath)
    : m_makers(std::move(makers)), m_strTestSoundPath(std::move(testSoundPath)) {
    if (m_strTestSoundPath.empty())
        m_strTestSoundPath = v7::common::GetProgramDir() + "/skin/sound/test.snd";
}

CDeviceTest::~CDeviceTest() {
    // Cleared first, so that updates still in the GUI queue, and reports made while the sessions
    // are destroyed, no longer reach this object. There is no handle if OnInitDialog never ran.
    if (m_handle) m_handle->Clear();
    if (m_pVideo != nullptr) m_makers.destroyVideo(m_pVideo);
    m_pVideo = nullptr;
    m_cameras.clear();
    if (m_pInput != nullptr) m_makers.destroyAudio(m_pInput);
    m_pInput = nullptr;
    m_microphones.clear();
    if (m_pOutput != nullptr) m_makers.destroyAudio(m_pOutput);
    m_pOutput = nullptr;
    m_speakers.clear();
    // The receivers go after the sessions, which were given plain pointers to them and could
    // otherwise still call one that is gone.
    m_pInputVolumeEvent.reset();
    m_pOutputVolumeEvent.reset();
    m_pInputTestEvent.reset();
    m_pOutputTestEvent.reset();
    m_pInputMixerEvent.reset();
    m_pOutputMixerEvent.reset();
}

// ---- Start-up ----

void CDeviceTest::OnInitDialog(devprobedlg& dialog) {
    m_pDialog = &dialog;
    // The receivers share this one handle, so clearing it once cuts all of them off. They are made
    // before the sessions because CreateSessions passes their addresses on.
    m_handle = std::make_shared<CDeviceTestHandle>(this);
    m_pInputVolumeEvent = std::make_unique<CAudioInputVolumeEvent>(m_handle);
    m_pOutputVolumeEvent = std::make_unique<CAudioOutputVolumeEvent>(m_handle);
    m_pInputTestEvent = std::make_unique<CAudioInputTestEvent>(m_handle);
    m_pOutputTestEvent = std::make_unique<CAudioOutputTestEvent>(m_handle);
    m_pInputMixerEvent = std::make_unique<CAudioInputMixerEvent>(m_handle);
    m_pOutputMixerEvent = std::make_unique<CAudioOutputMixerEvent>(m_handle);

    // The order matters: the lists can only be read from initialised sessions, and InitControls
    // picks the selected devices that the preview and the metering below start with.
    CreateSessions();
    EnumerateDevices();
    InitControls();
    if (!dialog.Settings().bVideoDisabled) m_bPreviewRunning = StartPreview();
    if (m_bOutputReady) OutputSetTestMode(true);
    m_bMeteringRunning = DoStartMetering();
}

void CDeviceTest::CreateSessions() {
    const DeviceSettings& settings = m_pDialog->Settings();
    m_pVideo = m_makers.createVideo();
    // A session that fails to initialise stays in its pointer so that the destructor still gives
    // it back. The ready flag, not the pointer, says whether it can be used.
    m_bVideoReady = m_pVideo != nullptr && m_pVideo->Init();

    m_pInput = m_makers.createAudio();
    if (m_pInput != nullptr && m_pInput->Init(true, true, true, 17, 20, 40, 16000, 2, 1, 2, 1)) {
        // Only the input session gets the tuning of the settings, and it gets it before the
        // metering starts. A microphone test that passes reads the values back from this session.
        m_pInput->SetAudioTuning(float(settings.dAGCFactor), float(settings.dAGCDefault),
                                 settings.nAudioDelay, float(settings.dAECRatio));
        m_pInput->SetVolumeEvent(m_pInputVolumeEvent.get());
        m_pInput->SetMixerEvent(m_pInputMixerEvent.get());
        m_pInput->SetTestEvent(m_pInputTestEvent.get());
        m_bInputReady = true;
    }

    m_pOutput = m_makers.createAudio();
    if (m_pOutput != nullptr && m_pOutput->Init(true, true, true, 17, 20, 40, 16000, 2, 1, 2, 1)) {
        m_pOutput->SetVolumeEvent(m_pOutputVolumeEvent.get());
        m_pOutput->SetOutputTestEvent(m_pOutputTestEvent.get());
        m_pOutput->SetMixerEvent(m_pOutputMixerEvent.get());
        m_bOutputReady = true;
    }
}

void CDeviceTest::EnumerateDevices() {
    if (m_bVideoReady) {
        uint16_t count = 0;
        // Down until the list has been read: from here on a ready flag also means that the list is
        // not empty, which InitControls relies on when it uses the selected records unchecked.
        m_bVideoReady = false;
        // The first call passes no buffer and only asks for the count; the second one fills
        // records made for that count.
        if (m_pVideo->GetDevices(count, nullptr) && count >= 1) {
            m_cameras.assign(count, VideoDeviceInfo());
            m_bVideoReady = m_pVideo->GetDevices(count, m_cameras.data());
            if (!m_bVideoReady) m_cameras.clear();
        }
    }
    // The same for each audio direction.
    auto listAudio = [](IVelAudioSession* session, bool capture,
                        std::vector<AudioDeviceInfo>* records) {
        // The count is signed here, so zero and negative counts are both turned away before it
        // becomes a size.
        short count = 0;
        const auto get = [&](AudioDeviceInfo* into) {
            return capture ? session->GetCaptureDevices(&count, into)
                           : session->GetPlaybackDevices(&count, into);
        };
        if (!get(nullptr) || count < 1) return false;
        records->assign(size_t(count), AudioDeviceInfo());
        if (get(records->data()) && count >= 1) {
            // The second call may report another count than the first. If 3 were announced and 2
            // filled, 2 records stay; if 4 are reported then, the 3 that had room stay.
            records->resize(std::min(records->size(), size_t(count)));
            return true;
        }
        records->clear();
        return false;
    };
    if (m_bInputReady) m_bInputReady = listAudio(m_pInput, true, &m_microphones);
    if (m_bOutputReady) m_bOutputReady = listAudio(m_pOutput, false, &m_speakers);
}

void CDeviceTest::InitControls() {
    const DeviceSettings& settings = m_pDialog->Settings();
    auto* videoEnable = static_cast<wxCheckBox*>(Control(ID_VIDEO_ENABLE));
    auto* previewEnable = static_cast<wxCheckBox*>(Control(ID_PREVIEW_VIDEO_ENABLE));
    // The box of the first page and that of the preview page show the same choice; OnEnableVideo
    // keeps them equal later. Without a camera both are cleared and locked, while the setting
    // itself is not changed here.
    for (wxCheckBox* box : {videoEnable, previewEnable}) {
        if (m_cameras.empty()) {
            box->Disable();
            box->SetValue(false);
        } else {
            box->SetValue(!settings.bVideoDisabled);
        }
    }
    if (!m_bOutputReady || m_speakers.empty()) {
        for (int id : {ID_PLAY_TEST_SOUND, ID_PLAYBACK_VOLUME, ID_ADVANCED_PLAYBACK})
            Control(id)->Disable();
    }
    if (!m_bInputReady || m_microphones.empty()) {
        for (int id : {ID_TEST_MICROPHONE, ID_CAPTURE_VOLUME, ID_ADVANCED_CAPTURE})
            Control(id)->Disable();
    }
    // The box asks the opposite of what the setting stores, hence the negation.
    static_cast<wxCheckBox*>(Control(ID_DONT_SHOW_AGAIN))->SetValue(!settings.bShowAVWizard);

    // The entries go in in the order of the records, so a choice's selection is also the index
    // into its list. The selection handlers depend on this; sorting the entries would pick wrong
    // devices.
    auto fill = [this](int choiceId, const auto& records, int index) {
        auto* choice = static_cast<wxChoice*>(Control(choiceId));
        for (const auto& record : records) choice->Append(wxString::FromUTF8(NameOf(record)));
        if (!records.empty()) choice->SetSelection(index);
    };
    if (m_bVideoReady) {
        MatchVideoDevice(&m_nSelectedCamera);
        fill(ID_CAMERAS, m_cameras, m_nSelectedCamera);
    }
    if (m_bInputReady) {
        MatchCaptureDevice(&m_nSelectedMicrophone);
        fill(ID_MICROPHONES, m_microphones, m_nSelectedMicrophone);
    }
    if (m_bOutputReady) {
        MatchPlaybackDevice(&m_nSelectedSpeaker);
        fill(ID_SPEAKERS, m_speakers, m_nSelectedSpeaker);
    }

    // Each session is told both device names when both directions work. If only one does, its
    // session gets null names instead.
    if (m_bInputReady && m_bOutputReady) {
        // Both records exist here: a ready direction has a list that is not empty, and the
        // matching above gave an index inside it.
        const std::string microphone = NameOf(*SelectedMicrophoneRecord());
        const std::string speaker = NameOf(*SelectedSpeakerRecord());
        m_pInput->OpenVolumeControl(microphone.c_str(), speaker.c_str(), 0);
        m_pOutput->OpenVolumeControl(microphone.c_str(), speaker.c_str(), 0);
    } else if (m_bInputReady) {
        m_pInput->OpenVolumeControl(nullptr, nullptr, 0);
    } else if (m_bOutputReady) {
        m_pOutput->OpenVolumeControl(nullptr, nullptr, 0);
    }
}

bool CDeviceTest::MatchVideoDevice(int* index) const {
    const DeviceSettings& s = m_pDialog->Settings();
    *index = MatchDevice(m_cameras, s.strVideoCaptureDeviceName, s.strVideoCaptureDeviceIDString);
    // The result is true even for an empty list, where the index is 0; it does not tell whether a
    // stored device was found.
    return true;
}

bool CDeviceTest::MatchCaptureDevice(int* index) const {
    const DeviceSettings& s = m_pDialog->Settings();
    *index =
        MatchDevice(m_microphones, s.strAudioCaptureDeviceName, s.strAudioCaptureDeviceIDString);
    return true;
}

bool CDeviceTest::MatchPlaybackDevice(int* index) const {
    const DeviceSettings& s = m_pDialog->Settings();
    *index =
        MatchDevice(m_speakers, s.strAudioPlaybackDeviceName, s.strAudioPlaybackDeviceIDString);
    return true;
}

// ---- What the wizard saves ----

std::optional<SelectedDevice> CDeviceTest::SelectedCamera() const {
    return Selected(m_cameras, m_nSelectedCamera);
}

std::optional<SelectedDevice> CDeviceTest::SelectedMicrophone() const {
    return Selected(m_microphones, m_nSelectedMicrophone);
}

std::optional<SelectedDevice> CDeviceTest::SelectedSpeaker() const {
    return Selected(m_speakers, m_nSelectedSpeaker);
}

VideoDeviceInfo* CDeviceTest::SelectedCameraRecord() {
    // The pointer leads into m_cameras, so it is good only until that list is filled again or
    // cleared.
    if (m_nSelectedCamera < 0 || size_t(m_nSelectedCamera) >= m_cameras.size()) return nullptr;
    return &m_cameras[size_t(m_nSelectedCamera)];
}

const AudioDeviceInfo* CDeviceTest::SelectedMicrophoneRecord() const {
    if (m_nSelectedMicrophone < 0 || size_t(m_nSelectedMicrophone) >= m_microphones.size())
        return nullptr;
    return &m_microphones[size_t(m_nSelectedMicrophone)];
}

const AudioDeviceInfo* CDeviceTest::SelectedSpeakerRecord() const {
    if (m_nSelectedSpeaker < 0 || size_t(m_nSelectedSpeaker) >= m_speakers.size()) return nullptr;
    return &m_speakers[size_t(m_nSelectedSpeaker)];
}

bool CDeviceTest::SelectedCameraHasCrossbar() const {
    return m_nSelectedCamera >= 0 && size_t(m_nSelectedCamera) < m_cameras.size() &&
           m_cameras[size_t(m_nSelectedCamera)].bHasCrossbar != 0;
}

// ---- Camera preview ----

bool CDeviceTest::StartPreview() {
    // Starts the selected camera and reports whether it runs. The running flag is not touched
    // here; each caller stores the result in it.
    VideoDeviceInfo* camera = SelectedCameraRecord();
    if (!m_bVideoReady || camera == nullptr) return false;
    std::vector<VideoSize> sizes;
    if (!m_pVideo->GetCaptureSizes(camera, sizes, true) || sizes.empty()) return false;
    // The first size offered is the fallback. From 640x480 and 320x240 the second is taken; from
    // 640x480 and 160x120 it stays at 640x480.
    VideoSize size = sizes.front();
    for (const VideoSize& offered : sizes) {
        if (offered.width == 320 && offered.height == 240) {
            size = offered;
            break;
        }
    }
    if (!m_pVideo->StartLocalVideo(kPreviewId, kPreviewChannel, camera, &size, 2, 192, 15, nullptr,
                                   2, true, 320, 240, false, 4)) {
        return false;
    }
    // The window is attached only after the start has succeeded, so a failed start leaves the
    // preview window alone.
    m_pVideo->SetVideoWindow(kPreviewId, kPreviewChannel, m_pDialog->GetPreviewWindow());
    m_pVideo->ShowVideo(kPreviewId, kPreviewChannel);
    return true;
}

void CDeviceTest::StopPreview() {
    // The flag stays set; callers clear it themselves once this returns.
    if (m_bPreviewRunning) m_pVideo->StopLocalVideo(kPreviewId, kPreviewChannel);
}

void CDeviceTest::MovePreview() {
    if (m_pVideo == nullptr) return;
    // The old window is let go before the new one is set. GetPreviewWindow is asked at the time of
    // the call, so the dialog has to have switched its current preview window already.
    m_pVideo->SetVideoWindow(kPreviewId, kPreviewChannel, nullptr);
    m_pVideo->SetVideoWindow(kPreviewId, kPreviewChannel, m_pDialog->GetPreviewWindow());
    m_pVideo->ShowVideo(kPreviewId, kPreviewChannel);
}

void CDeviceTest::OnVideoDeviceSelected(wxCommandEvent& event) {
    const int selection = event.GetSelection();
    // Choosing the same camera again changes nothing, and -1, a choice without a selection, must
    // not become an index.
    if (selection == m_nSelectedCamera || selection < 0 || size_t(selection) >= m_cameras.size())
        return;
    m_nSelectedCamera = selection;
    if (m_bPreviewRunning) {
        // The old camera is stopped before the new one starts, because both use the same preview
        // id and channel.
        StopPreview();
        m_bPreviewRunning = false;
    }
    m_bPreviewRunning = StartPreview();
    if (m_bPreviewRunning) {
        wxWindow* selectInput = Control(ID_SELECT_INPUT);
        // The button for choosing an input is of use only for a camera with a crossbar; the layout
        // is redone because showing or hiding it changes the space its neighbours get.
        selectInput->Show(SelectedCameraHasCrossbar());
        selectInput->GetParent()->Layout();
    }
}

void CDeviceTest::OnEnableVideo(wxCommandEvent& event) {
    const bool checked = event.IsChecked();
    if (checked && m_bVideoReady && !m_bPreviewRunning) {
        m_bPreviewRunning = StartPreview();
    } else if (!checked && m_bPreviewRunning) {
        StopPreview();
        m_bPreviewRunning = false;
    }
    // Either box can send this event; the other one is set to match. SetValue sends no event of
    // its own, so the two do not call each other in turn. The box keeps its tick even if the
    // preview did not start.
    const int other = event.GetId() == ID_VIDEO_ENABLE ? ID_PREVIEW_VIDEO_ENABLE : ID_VIDEO_ENABLE;
    static_cast<wxCheckBox*>(Control(other))->SetValue(checked);
}

void CDeviceTest::OnSelectInput(wxCommandEvent&) {
    if (m_bPreviewRunning)
        m_pVideo->ShowCrossbarPage(kPreviewId, kPreviewChannel, SelectedCameraRecord(), m_pDialog);
}

void CDeviceTest::OnVideoSetting(wxCommandEvent&) {
    if (m_bPreviewRunning) {
        m_pVideo->ShowCaptureFilterPage(kPreviewId, kPreviewChannel, SelectedCameraRecord(),
                                        m_pDialog);
    }
}

// ---- Level metering ----

bool CDeviceTest::DoStartMetering() {
    // Only the microphone side has to work: without a speaker list the speaker record passed below
    // is null. As with StartPreview, the caller stores the result.
    if (!m_bInputReady) return false;
    return m_pInput->Start(SelectedMicrophoneRecord(), SelectedSpeakerRecord(), true, true);
}

void CDeviceTest::StopMetering() {
    // The flag is set only after a successful start on m_pInput, so past this line the session is
    // there.
    if (!m_bMeteringRunning) return;
    m_pInput->Stop();
    SetMeter(ID_CAPTURE_METER, 0);
    SetMeter(ID_PREVIEW_METER, 0);
    m_bMeteringRunning = false;
}

void CDeviceTest::ShowInputLevel(int level) {
    // Level reports may still be queued when the metering stops; they show 0 then instead of
    // lifting the meter again. While it runs, a level of 4096 gives 4096 * 400 / 32767 = 50, and
    // levels from 8192 up fill the meter.
    const int value = m_bMeteringRunning ? MeterValue(level) : 0;
    SetMeter(ID_CAPTURE_METER, value);
    SetMeter(ID_PREVIEW_METER, value);
}

void CDeviceTest::ShowOutputLevel(int level) { SetMeter(ID_PLAYBACK_METER, MeterValue(level)); }

// ---- System volumes ----

void CDeviceTest::OnInputMixerChange(int captureVolume) {
    if (auto* slider = dynamic_cast<wxSlider*>(Control(ID_CAPTURE_VOLUME));
        slider && captureVolume >= 0) {
        slider->SetValue(captureVolume);
    }
}

void CDeviceTest::OnOutputMixerChange(int playbackVolume) {
    if (auto* slider = dynamic_cast<wxSlider*>(Control(ID_PLAYBACK_VOLUME));
        slider && playbackVolume >= 0) {
        slider->SetValue(playbackVolume);
    }
}

void CDeviceTest::OnCaptureVolume(wxCommandEvent& event) {
    // The value goes to the session as the slider gives it, whether or not the session
    // initialised.
    if (m_pInput != nullptr) m_pInput->SetCaptureVolume(event.GetInt());
}

void CDeviceTest::OnPlaybackVolume(wxCommandEvent& event) {
    if (m_pOutput != nullptr) m_pOutput->SetPlaybackVolume(event.GetInt());
}

void CDeviceTest::OnAdvancedCapture(wxCommandEvent&) {
    if (m_bInputReady && !m_microphones.empty())
        m_pInput->OpenVolumePanel(SelectedMicrophoneRecord(), true);
}

void CDeviceTest::OnAdvancedPlayback(wxCommandEvent&) {
    // Asks for the record itself, because an empty speaker list leaves the selected index at 0 and
    // only the range check shows that there is no device.
    if (m_pOutput != nullptr && SelectedSpeakerRecord() != nullptr) {
        m_pOutput->OpenVolumePanel(SelectedSpeakerRecord(), false);
    }
}

// ---- Microphone test ----

void CDeviceTest::OnTestMicrophone(wxCommandEvent&) {
    // The button is a toggle: pressed during a test, this ends the test even though true is
    // passed. The timer is started again in both cases, and OnMicTestTimeout ignores it when no
    // test runs.
    ToggleMicTest(true);
    RestartMicTestTimer();
}

void CDeviceTest::RestartMicTestTimer() {
    wxTimer& timer = m_pDialog->MicTestTimer();
    // Stopped first so that a test begun while the timer still runs gets its full time.
    timer.Stop();
    timer.StartOnce(kMicTestMs);
}

void CDeviceTest::ToggleMicTest(bool start) {
    // `start` matters only while no test runs. With false and no test running, nothing but the
    // refresh at the end happens.
    if (m_bMicTestRunning) {
        StopMetering();
        if (m_pInput != nullptr) m_pInput->SetTestMode(false);
        m_bMicTestRunning = false;
    } else if (start && m_pInput != nullptr) {
        m_pInput->SetCaptureVolume(75);
        short volume = 0;
        // The slider shows the volume read back from the session, not the 75 that was asked for,
        // since the device may settle on another value.
        m_pInput->GetCaptureVolume(&volume);
        static_cast<wxSlider*>(Control(ID_CAPTURE_VOLUME))->SetValue(volume);
        m_bMicTestRunning = true;
        // The metering is stopped and started again around the change, so the test mode is
        // switched while the input is stopped.
        StopMetering();
        m_pInput->SetTestMode(true);
        // If this fails, the test counts as running without metering, which UpdateMicTestUi takes
        // as an error and ends.
        m_bMeteringRunning = DoStartMetering();
    }
    UpdateMicTestUi();
}

void CDeviceTest::SetMicTestTexts(const wxString& instruction, const wxString& sentence,
                                  const wxColour& colour) {
    m_pDialog->MicTestInstruction()->SetLabel(instruction);
    wxStaticText* text = m_pDialog->MicTestSentence();
    text->SetLabel(sentence);
    text->SetForegroundColour(colour);
    text->Refresh();
    // The new text can have another width, so the parent lays its controls out again.
    text->GetParent()->Layout();
}

void CDeviceTest::UpdateMicTestUi() {
    auto* button = static_cast<wxBitmapButton*>(Control(ID_TEST_MICROPHONE));
    const DevprobePictures& pictures = m_pDialog->Pictures();
    // Both flags set means that a test is under way; the button then offers to cancel it.
    if (m_bMicTestRunning && m_bMeteringRunning) {
        button->SetBitmapLabel(pictures.small[kSmallStop]);
        button->SetToolTip(_("Cancel Test Microphone"));
        SetMicTestTexts(_("Please click test button and read following:"),
                        _("I am testing microphone"), kSentenceColour);
        return;
    }
    button->SetBitmapLabel(pictures.small[kSmallStart]);
    button->SetToolTip(_("Test Microphone"));
    // A test without metering is one whose input did not start. The display shows the error, and
    // the flag is cleared here so that the next press begins a new test instead of cancelling this
    // one.
    if (m_bMicTestRunning) {
        m_bMicTestRunning = false;
        SetMicTestTexts(_("Please check your device and test again:"), _("Test Microphone Error!"),
                        kFailedColour);
    } else {
        SetMicTestTexts(_("Please click test button and read following:"),
                        _("I am testing microphone"), kSentenceColour);
    }
}

void CDeviceTest::OnMicTestResult(bool passed) {
    // Cleared before the rest, so that a timer that runs out after the verdict finds no test and
    // does not turn a passed one into a failure.
    m_bMicTestRunning = false;
    auto* button = static_cast<wxBitmapButton*>(Control(ID_TEST_MICROPHONE));
    button->SetBitmapLabel(m_pDialog->Pictures().small[kSmallStart]);
    // A verdict also ends the metering, and the meters go to 0; the metering is not started again
    // here.
    StopMetering();
    if (m_pInput != nullptr) m_pInput->SetTestMode(false);
    button->SetToolTip(_("Test Microphone"));
    DeviceSettings& settings = m_pDialog->Settings();
    if (passed) {
        SetMicTestTexts(_("Please click test button and read following:"), _("Test Microphone OK!"),
                        kPassedColour);
        // The variables start with the present settings, so a value that the session does not fill
        // in keeps what it was.
        float gain = float(settings.dAGCFactor);
        float gainDefault = float(settings.dAGCDefault);
        int delay = settings.nAudioDelay;
        float ratio = float(settings.dAECRatio);
        if (m_pInput != nullptr) m_pInput->GetAudioTuning(&gain, &gainDefault, &delay, &ratio);
        settings.dAGCFactor = gain;
        settings.dAGCDefault = gainDefault;
        settings.nAudioDelay = delay;
        settings.dAECRatio = ratio;
    } else {
        SetMicTestTexts(_("Please check your device and test again:"), _("Test Microphone Error!"),
                        kFailedColour);
        // A failed test puts back the four values that a new DeviceSettings starts with. They
        // replace what was loaded, so a save after this writes them.
        settings.nAudioDelay = 0;
        settings.dAGCFactor = 10.0;
        settings.dAGCDefault = 10.0;
        settings.dAECRatio = 0.0;
    }
}

void CDeviceTest::OnMicTestTimeout(wxTimerEvent&) {
    // Running out of time counts as a failed test. Once a verdict has come or the test was
    // cancelled, the flag is down and nothing happens.
    if (m_bMicTestRunning) OnMicTestResult(false);
}

void CDeviceTest::OnCaptureDeviceSelected(wxCommandEvent& event) {
    const int selection = event.GetSelection();
    if (selection == m_nSelectedMicrophone || selection < 0 ||
        size_t(selection) >= m_microphones.size())
        return;
    m_nSelectedMicrophone = selection;
    if (m_pInput != nullptr) {
        const std::string microphone = NameOf(*SelectedMicrophoneRecord());
        // The speaker's name goes along only when the output works; otherwise the call below
        // passes null for it.
        const std::string speaker =
            m_bOutputReady && SelectedSpeakerRecord() ? NameOf(*SelectedSpeakerRecord()) : "";
        m_pInput->OpenVolumeControl(microphone.c_str(), m_bOutputReady ? speaker.c_str() : nullptr,
                                    0);
    }
    // A running test goes on with the new microphone: the input is stopped, the test mode is
    // switched off and on again, and the start takes the new record. m_pInput is there, because a
    // test cannot begin without it.
    if (m_bMicTestRunning) {
        StopMetering();
        m_pInput->SetTestMode(false);
        m_pInput->SetTestMode(true);
        m_bMeteringRunning = DoStartMetering();
        // The new microphone gets the full test time, not what was left for the old one.
        RestartMicTestTimer();
    } else {
        // No test runs in this branch, so this only refreshes the display, and the verdict on the
        // previous microphone gives way to the instruction.
        ToggleMicTest(false);
    }
}

// ---- Test sound ----

void CDeviceTest::OnPlayTestSound(wxCommandEvent&) {
    // The same button starts and stops the sound; which of the two it does depends on this flag
    // alone.
    if (m_bTestSoundPlaying) {
        StopTestSound();
    } else {
        // The output session is started by the first press and may still run from an earlier one,
        // in which case only the sound is started again.
        if (!m_bOutputStarted) {
            m_bOutputStarted =
                m_pOutput != nullptr &&
                m_pOutput->Start(SelectedMicrophoneRecord(), SelectedSpeakerRecord(), true, true);
            if (!m_bOutputStarted) {
                // The button returns to its start picture, since no sound plays.
                UpdateTestSoundUi();
                return;
            }
        }
        m_bTestSoundPlaying = PlayTestSound();
    }
    UpdateTestSoundUi();
}

bool CDeviceTest::PlayTestSound() {
    if (!m_bOutputReady) return false;
    const bool playing = m_pOutput->PlayTestSound(m_strTestSoundPath.c_str());
    if (!playing) {
        GetMessageBox().ShowError(
            "Cannot find the test file or Sound device error.\n\nPlease install Morv@nex software again.",
            "Fatal Error");
    }
    m_pOutput->SetPlaybackMute(0);
    return playing;
}

void CDeviceTest::StopTestSound() {
    // Stopping can bring an end report, which runs OnTestSoundEnd and with it stops the output
    // session. The two lines below are still needed for the case that no report comes.
    if (m_bOutputStarted) OutputStopTestSound();
    SetMeter(ID_PLAYBACK_METER, 0);
    m_bTestSoundPlaying = false;
}

void CDeviceTest::OnTestSoundEnd(bool ended) {
    // Only a true `ended` clears the playing flag; the output session is stopped in either case.
    if (ended) m_bTestSoundPlaying = false;
    if (m_bOutputStarted) {
        m_pOutput->Stop();
        m_bOutputStarted = false;
    }
    SetMeter(ID_PLAYBACK_METER, 0);
    UpdateTestSoundUi();
}

void CDeviceTest::NoteTestSoundEndOnGuiThread(bool ended) {
    // Applying the end at once would stop the session from inside its own running call. The report
    // is only counted, and it is applied after that call has returned.
    if (m_bInsideOutputCall) {
        ++m_nTestSoundEndsReported;
        m_bTestSoundEndFlag = ended;
        return;
    }
    OnTestSoundEnd(ended);
}

void CDeviceTest::OutputStopTestSound() {
    // If StopTestSound reports one end on this thread, the count becomes 1 and OnTestSoundEnd runs
    // once after the call. A caller must therefore look at m_bOutputStarted again, as it may have
    // been cleared.
    m_bInsideOutputCall = true;
    m_pOutput->StopTestSound();
    m_bInsideOutputCall = false;
    ApplyTestSoundEndReported();
}

void CDeviceTest::OutputSetTestMode(bool on) {
    // Switching the test mode can end a playing sound too, so it is bracketed in the same way.
    m_bInsideOutputCall = true;
    m_pOutput->SetTestMode(on);
    m_bInsideOutputCall = false;
    ApplyTestSoundEndReported();
}

void CDeviceTest::ApplyTestSoundEndReported() {
    const int reported = m_nTestSoundEndsReported;
    // Taken and zeroed before the loop, so that a report is not applied twice should
    // OnTestSoundEnd lead back here. If several came, all are applied with the flag of the last
    // one.
    m_nTestSoundEndsReported = 0;
    for (int i = 0; i < reported; ++i) OnTestSoundEnd(m_bTestSoundEndFlag);
}

void CDeviceTest::UpdateTestSoundUi() {
    auto* button = static_cast<wxBitmapButton*>(Control(ID_PLAY_TEST_SOUND));
    const DevprobePictures& pictures = m_pDialog->Pictures();
    // The speaker list is enabled when the two flags are equal: with nothing running it can be
    // used, and while only the sound plays it is locked.
    Control(ID_SPEAKERS)->Enable(m_bTestSoundPlaying ? m_bMicTestRunning : !m_bMicTestRunning);
    button->SetBitmapLabel(pictures.small[m_bTestSoundPlaying ? kSmallStop : kSmallStart]);
    button->SetToolTip(m_bTestSoundPlaying ? _("Stop Test Sound") : _("Play Test Sound"));
}

void CDeviceTest::OnPlaybackDeviceSelected(wxCommandEvent& event) {
    if (m_pOutput != nullptr) {
        // The slider is brought up to date before the selection is checked, so this also happens
        // when the same speaker is chosen again.
        short volume = 0;
        m_pOutput->GetPlaybackVolume(&volume);
        static_cast<wxSlider*>(Control(ID_PLAYBACK_VOLUME))->SetValue(volume);
    }
    const int selection = event.GetSelection();
    if (selection == m_nSelectedSpeaker || selection < 0 || size_t(selection) >= m_speakers.size())
        return;
    m_nSelectedSpeaker = selection;
    if (m_pOutput != nullptr) {
        // The microphone's name is passed only when the input works, the mirror image of
        // OnCaptureDeviceSelected.
        const std::string microphone =
            m_bInputReady && SelectedMicrophoneRecord() ? NameOf(*SelectedMicrophoneRecord()) : "";
        const std::string speaker = NameOf(*SelectedSpeakerRecord());
        m_pOutput->OpenVolumeControl(m_bInputReady ? microphone.c_str() : nullptr, speaker.c_str(),
                                     0);
    }
    if (m_bTestSoundPlaying) {
        // Cleared first, so that the flag is right if the restart below fails: it is set again
        // only when the sound really plays on the new speaker.
        m_bTestSoundPlaying = false;
        if (m_bOutputStarted) OutputStopTestSound();
        SetMeter(ID_PLAYBACK_METER, 0);
        // Asked a second time because the stop above may already have stopped the session through
        // an end report.
        if (m_bOutputStarted) {
            m_pOutput->Stop();
            m_bOutputStarted = false;
        }
        m_bOutputStarted =
            m_pOutput->Start(SelectedMicrophoneRecord(), SelectedSpeakerRecord(), true, true);
        if (m_bOutputStarted) m_bTestSoundPlaying = PlayTestSound();
    }
    UpdateTestSoundUi();
}

// ---- The end ----

void CDeviceTest::StopDevices() {
    // The timer goes first, so that it cannot report a failed test and overwrite the measured
    // settings while the devices are being stopped.
    if (m_pDialog != nullptr) m_pDialog->MicTestTimer().Stop();
    if (m_pInput != nullptr) m_pInput->SetTestMode(false);
    // This may apply an end report, which stops the output and clears m_bOutputStarted; the check
    // further down then skips a second stop.
    if (m_pOutput != nullptr) OutputSetTestMode(false);
    if (m_bMeteringRunning) {
        m_pInput->Stop();
        m_bMeteringRunning = false;
    }
    if (m_bOutputStarted) {
        m_pOutput->Stop();
        m_bOutputStarted = false;
    }
    if (m_bPreviewRunning) {
        StopPreview();
        m_bPreviewRunning = false;
    }
    m_bMicTestRunning = false;
    m_bTestSoundPlaying = false;
    // Whatever the engine still reports is dropped from here on.
    if (m_handle) m_handle->Clear();
}

// ---- Controls ----

wxWindow* CDeviceTest::Control(int id) const { return m_pDialog->FindWindow(id); }

void CDeviceTest::SetMeter(int id, int value) {
    // A control that is missing or of another class is passed over, but the observer, when set, is
    // still told the value.
    if (auto* meter = dynamic_cast<wxProgress*>(Control(id))) meter->SetValue(value);
    if (m_meterObserver) m_meterObserver(id, value);
}

/*
 * Carries the audio engine's reports to the device test. Level reports are first filtered by
 * direction and thinned out on the calling thread, so that few of them reach the GUI queue. What
 * remains is applied through RunOnGuiThread, which looks the device test up only at the moment of
 * use. The end of a test sound takes a path of its own when it is reported on the GUI thread.
 */
#include "device_receivers.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <algorithm>
#include <utility>

#include "device_test.h"

namespace {

// Runs `apply` with the device test on the GUI thread: at once when called
// there, else queued behind what was queued before; never once the handle
// has been cleared.
template <typename Apply>
void RunOnGuiThread(const DeviceTestHandle& handle, Apply apply) {
    if (wxThread::IsMain()) {
        if (CDeviceTest* test = handle->Get()) apply(*test);
        return;
    }
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (app == nullptr) return;
    // The copied handle keeps the handle object alive until the queued call has run, even if the
    // receiver is gone by then.
    app->CallAfter([handle, apply = std::move(apply)]() {
        if (CDeviceTest* test = handle->Get()) apply(*test);
    });
}

}  // namespace

int CLevelReduction::Add(int level) {
    m_nMaximum = std::max(m_nMaximum, level);
    // Levels 5, 9, 2, 7 give 5, -1, -1, 9: the counter goes from 3 to 1, 2, 3, and the fourth
    // report shows the maximum since the first.
    if (m_nCounter % 3 != 0) {
        ++m_nCounter;
        return -1;
    }
    const int shown = m_nMaximum;
    m_nMaximum = 0;
    m_nCounter = 1;
    return shown;
}

void CAudioInputVolumeEvent::OnLevel(int, int level, bool captureSide) {
    if (!captureSide) return;
    const int shown = m_reduction.Add(level);
    if (shown < 0) return;
    RunOnGuiThread(m_handle, [shown](CDeviceTest& test) { test.ShowInputLevel(shown); });
}

void CAudioOutputVolumeEvent::OnLevel(int, int level, bool captureSide) {
    if (captureSide) return;
    const int shown = m_reduction.Add(level);
    if (shown < 0) return;
    RunOnGuiThread(m_handle, [shown](CDeviceTest& test) { test.ShowOutputLevel(shown); });
}

void CAudioInputTestEvent::OnTestResult(bool passed) {
    // A verdict that was on its way when the test was cancelled is not shown.
    RunOnGuiThread(m_handle, [passed](CDeviceTest& test) {
        if (test.IsMicTestRunning()) test.OnMicTestResult(passed);
    });
}

void CAudioOutputTestEvent::OnTestSoundEnd(bool ended) {
    // The device test may be in the middle of a call to its output session here, so it decides
    // itself whether to apply the end now or later.
    if (wxThread::IsMain()) {
        if (CDeviceTest* test = m_handle->Get()) test->NoteTestSoundEndOnGuiThread(ended);
        return;
    }
    RunOnGuiThread(m_handle, [ended](CDeviceTest& test) { test.OnTestSoundEnd(ended); });
}

void CAudioInputMixerEvent::OnMixerChange(int, int, int captureVolume, int) {
    if (captureVolume < 0) return;
    RunOnGuiThread(m_handle,
                   [captureVolume](CDeviceTest& test) { test.OnInputMixerChange(captureVolume); });
}

void CAudioOutputMixerEvent::OnMixerChange(int, int, int, int playbackVolume) {
    if (playbackVolume < 0) return;
    RunOnGuiThread(m_handle, [playbackVolume](CDeviceTest& test) {
        test.OnOutputMixerChange(playbackVolume);
    });
}

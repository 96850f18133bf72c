#pragma once
// Helpers of screen and application sharing that the frame model needs: the
// recording and sharing sizes adapted to the display, the share bit rate of
// a size, the running screen share's rate, and the one-shot timers that run
// a text action once after a delay. GUI thread only.

#include <wx/string.h>
#include <wx/timer.h>

#include <functional>

// The display's width/height ratio r (single precision): when it differs from
// width/height by more than 0.0001, width becomes height * r, truncated; then
// both are raised to the next multiple of 16 unless they are one already.
void ScaleWidthToDisplay(int& width, int& height);
// The same with the display's ratio given (HORZRES / VERTRES).
void ScaleWidthToRatio(int& width, int& height, float displayRatio);

// width * 256 * height / 786432, at least 64 (1280x720 gives 300).
int ScreenShareKbpsForSize(int width, int height);

namespace ScreenShare {
// Hands the running screen share (the sender object) a copy of its
// parameters with the bit rate and frame rate replaced; its answer. Without
// a controller or sender the session window gets "Screen share failed" and
// the answer is false.
bool ApplyParams(int kbps, int fps);
}  // namespace ScreenShare

// A timer that calls its action with its text once, 1500 ms after Start, and
// then deletes itself (the object must be made with new). An empty action
// does nothing. The action must not reach an object that may be gone by then:
// bind it to something the owner can invalidate.
class OneShotTextTimer : public wxTimer {
public:
    using Action = std::function<void(const wxString&)>;
    static constexpr int kDelayMs = 1500;

    OneShotTextTimer(Action action, const wxString& text)
        : m_action(std::move(action)), m_strText(text) {}
    // Starts the one shot after milliseconds (kDelayMs by default).
    bool StartOnce(int milliseconds = kDelayMs) {
        return wxTimer::Start(milliseconds, wxTIMER_ONE_SHOT);
    }
    void Notify() override;

private:
    Action m_action;
    wxString m_strText;
};

// The frame model's delayed opening of a shared document once the presenter
// role was asked for.
class OpenFileCmdTimer : public OneShotTextTimer {
public:
    using OneShotTextTimer::OneShotTextTimer;
};

// The main frame's delayed start of a capture.
class BeginCaptureTimer : public OneShotTextTimer {
public:
    using OneShotTextTimer::OneShotTextTimer;
};

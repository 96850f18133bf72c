#pragma once
// One cell of the video panel: the render area of one user's channel. This
// holds what the window lists read and change: the render id (user id << 16
// | channel), the active-speaker mark, the stopwatch of how long the current
// video has been shown and the floating companion window.

#include <wx/panel.h>
#include <wx/stopwatch.h>
#include <wx/toplevel.h>

#include <cstdint>

class VideoWnd : public wxPanel {
public:
    VideoWnd(wxWindow* parent, wxWindowID id);

    int32_t GetRenderId() const { return m_nRenderId; }
    void SetRenderId(int32_t id) { m_nRenderId = id; }
    bool IsActiveSpeaker() const { return m_bActiveSpeaker; }
    void SetActiveSpeaker(bool on) { m_bActiveSpeaker = on; }
    // Milliseconds since the stopwatch was last restarted.
    long GetShownTime() const { return m_stopWatch.Time(); }
    void RestartStopWatch(long from = 0) { m_stopWatch.Start(from); }
    // The floating companion; none while the window sits in its cell.
    wxTopLevelWindow* GetFloatingWindow() const { return m_pFloating; }
    void SetFloatingWindow(wxTopLevelWindow* window) { m_pFloating = window; }
    // Whether the floating companion asks to keep the program running: a
    // window shown on its own is not attached to the panel.
    bool IsFloating() const;

private:
    int32_t m_nRenderId = 0;
    bool m_bActiveSpeaker = false;
    wxStopWatch m_stopWatch;
    wxTopLevelWindow* m_pFloating = nullptr;
};

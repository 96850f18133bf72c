#pragma once
// One cell of the video panel: the render area of one user's channel with a
// title row (the user's name and bit rate, four tool buttons) and an audio
// meter. It holds what the window lists and the video models read and change:
// the key (user id << 16 | channel), the cell position, the own-window and
// active-speaker marks, the tool buttons' states, the render lock, the name
// tag last applied, the stopwatch of how long the current video has been
// shown and the floating companion window. The window sends nothing itself.

#include <wx/panel.h>
#include <wx/stopwatch.h>
#include <wx/toplevel.h>

#include <array>
#include <cstdint>

class wxGauge;
class wxStaticText;
class wxBitmapToggleButtonEx;

class VideoWnd : public wxPanel {
public:
    // The tool buttons of the title row, and the lock entry the presentation
    // shows for a locked user's video.
    enum ToolId : int {
        ID_TOOL_AUDIO = 12200,
        ID_TOOL_VIDEO = 12201,
        ID_TOOL_LOCK = 12202,
        ID_TOOL_CLOSE = 12203,
        ID_TOOL_LOCKED = 12252,
    };
    // The meter's scale: its full value.
    static constexpr int kMeterMax = 100;

    VideoWnd(wxWindow* parent, wxWindowID id);

    // ---- key and cell ---------------------------------------------------
    int32_t GetRenderId() const { return m_nRenderId; }
    void SetRenderId(int32_t id) { m_nRenderId = id; }
    int GetUserId() const { return m_nRenderId >> 16; }
    int GetChannel() const { return m_nRenderId & 0xFFFF; }
    // -1 while the window has no cell.
    int GetCellPos() const { return m_nCellPos; }
    void SetCellPos(int position) { m_nCellPos = position; }
    bool IsSelf() const { return m_bSelf; }
    void SetSelf(bool self) { m_bSelf = self; }

    // ---- marks ----------------------------------------------------------
    bool IsActiveSpeaker() const { return m_bActiveSpeaker; }
    void SetActiveSpeaker(bool on) { m_bActiveSpeaker = on; }
    // The title row's copy of the speaker mark.
    bool IsTitleMarked() const { return m_bTitleMarked; }
    void SetTitleMarked(bool on) { m_bTitleMarked = on; }
    // The render area's lock, which the lock toggle flips.
    bool IsRenderLocked() const { return m_bRenderLocked; }
    void SetRenderLocked(bool on) { m_bRenderLocked = on; }
    // Shown alone in the frame's full-screen window: its name tag is large.
    bool IsFullScreen() const { return m_bFullScreen; }
    void SetFullScreen(bool on) { m_bFullScreen = on; }

    // ---- title row and meter --------------------------------------------
    // Pressed (on) or released; unknown ids do nothing and read false.
    void SetToolState(bool pressed, int id);
    bool IsToolPressed(int id) const;
    void EnableTool(bool enable, int id);
    bool IsToolEnabled(int id) const;
    void ShowTool(bool show, int id);
    bool IsToolShown(int id) const;
    // level in 0-32767: level x 700 / 32767, at most 100; a negative level shows 0.
    void UpdateAudioMeter(int level);
    int GetMeterValue() const;
    // The title text (the name with the bit rate).
    void UpdateBps(const wxString& text);
    wxString GetTitleText() const;
    // The name tag the engine draws on the video; empty when cleared.
    void SetNameTag(const wxString& name) { m_strNameTag = name; }
    void ClearNameTag() { m_strNameTag.clear(); }
    const wxString& GetNameTag() const { return m_strNameTag; }

    // The child the engine draws into, and its native handle.
    wxWindow* GetRenderer() const { return m_pRenderer; }
    void* GetRenderHandle() const;

    // Back to unused, as the pool keeps it: empty title, meter 0, no user, no
    // cell, buttons 12200-12202 released, no name tag, no marks.
    void Reset();

    // ---- stopwatch and floating companion ---------------------------------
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
    struct Tool {
        int id;
        wxBitmapToggleButtonEx* button;  // null for the lock entry, which has none in the row
        bool pressed;
        bool enabled;
        bool shown;
    };
    Tool* FindTool(int id);
    const Tool* FindTool(int id) const;

    int32_t m_nRenderId = 0;
    int m_nCellPos = -1;
    bool m_bSelf = false;
    bool m_bActiveSpeaker = false;
    bool m_bTitleMarked = false;
    bool m_bRenderLocked = false;
    bool m_bFullScreen = false;
    wxString m_strNameTag;
    std::array<Tool, 5> m_tools{};
    wxStaticText* m_pTitle = nullptr;
    wxWindow* m_pRenderer = nullptr;
    wxGauge* m_pAudioScale = nullptr;
    wxStopWatch m_stopWatch;
    wxTopLevelWindow* m_pFloating = nullptr;
};

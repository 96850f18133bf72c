/*
 * Builds the cell's controls, then mirrors the state of the title row's buttons, the meter and the
 * title text into them. Button state lives in m_tools: the setters find an entry by id, record the
 * change there and pass it on to the button when the entry has one, while the readers answer from
 * the record alone. Text and meter values reach their controls only when they differ from what is
 * shown. Reset puts a used cell back through the same setters, so record and control stay in step.
 */
#include "controls/video_wnd.h"

#include <wx/debug.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "controls/bitmap_buttons.h"
#include "util/program_folder.h"

namespace {

// The title row's buttons in their order, with their pictures' strips.
struct TitleTool {
    int id;
    const char* picture;
};
constexpr TitleTool kTitleTools[] = {
    {VideoWnd::ID_TOOL_AUDIO, "button/vw_btn01.png"},
    {VideoWnd::ID_TOOL_VIDEO, "button/vw_btn02.png"},
    {VideoWnd::ID_TOOL_LOCK, "button/pin.png"},
    {VideoWnd::ID_TOOL_CLOSE, "button/close.png"},
};

// A level of the engine's meter (0-32767) on the 0-100 scale.
int MeterValue(int level) {
    if (level <= 0) return 0;
    // Multiplied in 64 bits and capped before narrowing, so a level above the expected range can't
    // overflow on the way to 100.
    const long long value = static_cast<long long>(level) * 700 / 32767;
    return static_cast<int>(std::min<long long>(value, VideoWnd::kMeterMax));
}

}  // namespace

VideoWnd::VideoWnd(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, wxT("VideoWnd")) {
    Hide();
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxBoxSizer(wxHORIZONTAL);
    m_pTitle = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    title->Add(m_pTitle, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 0);
    size_t slot = 0;
    // m_tools has five places: the table fills the first four and the lock entry after the loop
    // takes the last. A further row in the table needs a larger array.
    for (const TitleTool& entry : kTitleTools) {
        const wxString file = GetConferenceImageFolder() + entry.picture;
        wxBitmap strip;
        if (wxFileName::FileExists(file)) strip.LoadFile(file, wxBITMAP_TYPE_PNG);
        // The strip holds four pictures side by side, so a 64x16 strip makes a 16x16 button.
        // Without a usable picture the button is still created, at 16x16.
        const wxSize size = strip.IsOk() ? wxSize(strip.GetWidth() / 4, strip.GetHeight()) : wxSize(16, 16);
        auto* button = new wxBitmapToggleButtonEx(this, entry.id, strip, wxDefaultPosition, size, 0);
        title->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        m_tools[slot++] = Tool{entry.id, button, false, true, true};
    }
    // Has no button, so the setters change only its record. It starts enabled but not shown.
    m_tools[slot] = Tool{ID_TOOL_LOCKED, nullptr, false, true, false};
    // The remote-video button stays hidden in the row.
    ShowTool(false, ID_TOOL_VIDEO);
    main->Add(title, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 1);
    m_pRenderer = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                              wxT("VideoWnd::Renderer"));
    m_pRenderer->SetBackgroundColour(*wxBLACK);
    main->Add(m_pRenderer, 1, wxEXPAND | wxLEFT | wxRIGHT, 1);
    m_pAudioScale = new wxGauge(this, wxID_ANY, kMeterMax, wxDefaultPosition, wxSize(-1, 12));
    main->Add(m_pAudioScale, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 1);
    SetSizer(main);
}

VideoWnd::Tool* VideoWnd::FindTool(int id) {
    for (Tool& tool : m_tools)
        if (tool.id == id) return &tool;
    return nullptr;
}

const VideoWnd::Tool* VideoWnd::FindTool(int id) const {
    for (const Tool& tool : m_tools)
        if (tool.id == id) return &tool;
    return nullptr;
}

// The record is updated before the check for a button, so the lock entry keeps its pressed state
// too.
void VideoWnd::SetToolState(bool pressed, int id) {
    Tool* tool = FindTool(id);
    if (tool == nullptr) return;
    tool->pressed = pressed;
    if (tool->button == nullptr) return;
    // The button takes a state only while it is enabled: it is set through
    // an enabled moment and given back its enabled state.
    const bool enabled = tool->button->IsEnabled();
    if (!enabled) tool->button->Enable(true);
    tool->button->SetToggleState(pressed);
    if (!enabled) tool->button->Enable(false);
}

bool VideoWnd::IsToolPressed(int id) const {
    const Tool* tool = FindTool(id);
    return tool != nullptr && tool->pressed;
}

void VideoWnd::EnableTool(bool enable, int id) {
    Tool* tool = FindTool(id);
    if (tool == nullptr) return;
    tool->enabled = enable;
    if (tool->button != nullptr) tool->button->Enable(enable);
}

bool VideoWnd::IsToolEnabled(int id) const {
    const Tool* tool = FindTool(id);
    return tool != nullptr && tool->enabled;
}

void VideoWnd::ShowTool(bool show, int id) {
    Tool* tool = FindTool(id);
    if (tool == nullptr) return;
    tool->shown = show;
    if (tool->button != nullptr) tool->button->Show(show);
}

bool VideoWnd::IsToolShown(int id) const {
    const Tool* tool = FindTool(id);
    return tool != nullptr && tool->shown;
}

void VideoWnd::UpdateAudioMeter(int level) {
    if (m_pAudioScale == nullptr) {
        wxOnAssert(__FILE__, __LINE__, "VideoWnd::UpdateAudioMeter", "m_pAudioScale",
                   static_cast<const char*>(nullptr));
        return;
    }
    // Compared on the meter's scale, not by raw level: levels 1000 and 1010 both give 21, so the
    // second leaves the gauge untouched.
    const int value = MeterValue(level);
    if (m_pAudioScale->GetValue() != value) m_pAudioScale->SetValue(value);
}

int VideoWnd::GetMeterValue() const { return m_pAudioScale != nullptr ? m_pAudioScale->GetValue() : 0; }

void VideoWnd::UpdateBps(const wxString& text) {
    if (m_pTitle == nullptr) {
        wxOnAssert(__FILE__, __LINE__, "VideoWnd::UpdateBps", "m_pTitle", static_cast<const char*>(nullptr));
        return;
    }
    if (m_pTitle->GetLabel() != text) m_pTitle->SetLabel(text);
}

wxString VideoWnd::GetTitleText() const { return m_pTitle != nullptr ? m_pTitle->GetLabel() : wxString(); }

// The cast evens out the handle's type, which differs between platforms. The handle belongs to the
// renderer child and is of use only while that child exists.
void* VideoWnd::GetRenderHandle() const {
    return m_pRenderer != nullptr ? reinterpret_cast<void*>(m_pRenderer->GetHandle()) : nullptr;
}

// The enabled and shown flags, the close button's state, the stopwatch and the floating window's
// pointer keep their values; whoever reuses the cell sets those separately.
void VideoWnd::Reset() {
    UpdateBps(wxEmptyString);
    UpdateAudioMeter(0);
    m_nRenderId = 0;
    m_nCellPos = -1;
    m_bSelf = false;
    m_bActiveSpeaker = false;
    m_bTitleMarked = false;
    m_bRenderLocked = false;
    m_bFullScreen = false;
    for (int id : {ID_TOOL_VIDEO, ID_TOOL_AUDIO, ID_TOOL_LOCK}) SetToolState(false, id);
    ClearNameTag();
}

// The pointer is not owned here but is dereferenced, so it must be set to null before the
// companion window is destroyed.
bool VideoWnd::IsFloating() const { return m_pFloating != nullptr && m_pFloating->ShouldPreventAppExit(); }

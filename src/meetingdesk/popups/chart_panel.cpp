/*
 * Draws processor load as two scrolling lines and packet loss as one to four signal bars, side by
 * side in one panel. Each call of the three-argument Update takes one load sample into the
 * histories and turns the three losses into a level; both children then request a repaint, and
 * their paint handlers draw from that stored state alone. The load meter is shared by the whole
 * process, while histories and level belong to their panel. Create must succeed before Update,
 * which uses the child panels unchecked.
 */
#include "popups/chart_panel.h"

#include <wx/dcbuffer.h>

#include <algorithm>

#include "platform/process/cpu_times.h"
#include "platform/core/tick_clock.h"
#include "popups/log_engine.h"

wxDEFINE_EVENT(wxEVT_NET_STATE_CLICKED, wxCommandEvent);

// Dynamic classes can be built by name through the default constructor; such an object has no
// window until Create is called.
wxIMPLEMENT_DYNAMIC_CLASS(wxCpuUsagePanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(wxAudioNetStatePanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(wxChartPanel, wxPanel);

namespace {

constexpr char kSource[] = "chart_panel.cpp";
constexpr int kPlotLeft = 30;  // the labels' column

// The previous readings are the process's, as the machine's load is.
v7::platform::CpuLoadMeter& ProcessCpuMeter() {
    // Built on the first call, so SetCpuSource can reach the meter before there is a panel. Sample
    // uses this same object.
    static v7::platform::CpuLoadMeter meter;
    return meter;
}

bool CreateBlackPanel(wxPanel* panel, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                      const wxSize& size, long style, const wxString& name) {
    // wxBG_STYLE_PAINT promises that the paint handler covers the whole area, so nothing is erased
    // first. Together with the empty erase handlers and the buffered paint DC this keeps the
    // repaints free of flicker.
    panel->SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!panel->wxPanel::Create(parent, id, pos, size, style, name)) {
        wxFAIL_MSG("wxPanel::Create(parent, id, pos, size, style, name)");
        return false;
    }
    panel->SetBackgroundColour(*wxBLACK);
    return true;
}

}  // namespace

// ---- The processor chart ----------------------------------------------------

wxCpuUsagePanel::wxCpuUsagePanel(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                 const wxSize& size, long style, const wxString& name) {
    const bool created = Create(parent, id, pos, size, style, name);
    // A constructor cannot return the failure, so it shows only as an assertion. The cast to void
    // keeps the variable used where assertions are compiled out.
    wxASSERT_MSG(created, "Create(parent, id, pos, size, style, name)");
    (void)created;
}

bool wxCpuUsagePanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name) {
    if (!CreateBlackPanel(this, parent, id, pos, size, style, name)) return false;
    // Handlers are bound only once the window exists. Until the first size event arrives here
    // m_nMaxHistory is 0, and Append then holds just the latest value.
    Bind(wxEVT_ERASE_BACKGROUND, &wxCpuUsagePanel::OnEraseBackground, this);
    Bind(wxEVT_PAINT, &wxCpuUsagePanel::OnPaint, this);
    Bind(wxEVT_SIZE, &wxCpuUsagePanel::OnSize, this);
    return true;
}

void wxCpuUsagePanel::SetCpuSource(v7::platform::ICpuTimesSource* source) {
    ProcessCpuMeter().SetSource(source);
}

wxColour wxCpuUsagePanel::LabelColour(int percent) {
    if (percent < 50) return *wxWHITE;
    if (percent < 80) return wxColour(255, 255, 0);
    return wxColour(255, 0, 0);
}

// Drops the oldest value once the limit is reached, then adds the new one at the back. The cast
// keeps the comparison signed: a panel narrower than kPlotLeft gives a negative limit, which an
// unsigned comparison would read as a huge one, letting the history grow without end. The empty
// check keeps pop_front valid for limits of 0 or less.
void wxCpuUsagePanel::Append(std::deque<int>& history, int value) const {
    if (!history.empty() && static_cast<int>(history.size()) >= m_nMaxHistory) history.pop_front();
    history.push_back(value);
}

void wxCpuUsagePanel::Sample() {
    const v7::platform::CpuLoadMeter::Loads loads = ProcessCpuMeter().Sample();
    const int own = loads.nOwn <= 0 ? 1 : loads.nOwn;
    const int all = loads.nMachine <= 0 ? 1 : loads.nMachine;
    Append(m_OwnHistory, own);
    Append(m_AllHistory, all);
    // Only a machine at 90 or more with at least 20 from this process is logged. The flag lets the
    // first such sample through whatever the tick value is; after that the unsigned difference
    // stays right even if the counter wraps.
    if (all >= 90 && own >= 20) {
        const unsigned now = v7::platform::GetTickCount();
        if (!m_bBusyLogged || now - m_nBusyLoggedAt >= kBusyLogIntervalMs) {
            HxLogWrite(kHxLogDetail, kSource, __LINE__, "CPU Usage[Meetingdesk=%d%%, All=%d%%]",
                       own, all);
            m_bBusyLogged = true;
            m_nBusyLoggedAt = now;
        }
    }
    SetToolTip(wxString(_("CPU:\r\nAll Processes: ")) << all << "%\r\n"
                                                      << _("Current Process: ") << own << "%");
    Refresh();
}

void wxCpuUsagePanel::OnSize(wxSizeEvent& event) {
    // Each sample takes two pixels to the right of the label column: a width of 230 gives (230 -
    // 30) / 2 = 100 values.
    m_nMaxHistory = (event.GetSize().GetWidth() - kPlotLeft) / 2;
    Refresh();
    event.Skip();
}

// Joins neighbouring values with segments two pixels wide, oldest at the left. Percent is scaled
// to the height and measured up from the bottom row: with y 0 and height 50, a value of 40 lands
// on 49 - 20 = 29. Writing the loop test as i + 1 < size avoids an unsigned underflow on an empty
// history.
void wxCpuUsagePanel::DrawHistory(wxDC& dc, const wxRect& rect, const std::deque<int>& history,
                                  const wxColour& colour) const {
    const double scale = rect.height / 100.0;
    const int bottom = rect.y + rect.height - 1;
    dc.SetPen(wxPen(colour, 1));
    for (size_t i = 0; i + 1 < history.size(); ++i) {
        const int x = kPlotLeft + 2 * static_cast<int>(i);
        dc.DrawLine(x, static_cast<int>(bottom - history[i] * scale), x + 2,
                    static_cast<int>(bottom - history[i + 1] * scale));
    }
}

void wxCpuUsagePanel::DrawChart(wxDC& dc, const wxRect& rect) const {
    const int x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawRectangle(rect);

    // The grid has a line every 4 pixels, counted up from the bottom row and right from the label
    // column. It goes down before the histories so that they stay visible.
    dc.SetPen(wxPen(wxColour(0, 64, 128), 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (int i = 0; i <= h / 4; ++i)
        dc.DrawLine(x + kPlotLeft, y + h - 1 - 4 * i, x + w + 29, y + h - 1 - 4 * i);
    for (int i = 0; i <= w / 4; ++i)
        dc.DrawLine(x + kPlotLeft + 4 * i, y, x + kPlotLeft + 4 * i, y + h - 1);

    // The machine's yellow line is drawn last and hides the green one where the two meet.
    DrawHistory(dc, rect, m_OwnHistory, wxColour(0, 255, 0));
    DrawHistory(dc, rect, m_AllHistory, wxColour(255, 255, 0));

    // The newest values, once there are two to draw a line between.
    const int all = m_AllHistory.size() >= 2 ? m_AllHistory.back() : 0;
    // Stored samples are never below 1, so a label of 0% means that fewer than two have been
    // taken.
    const int own = m_OwnHistory.size() >= 2 ? m_OwnHistory.back() : 0;
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxString allText = wxString::Format("%d%%", all);
    dc.SetTextForeground(LabelColour(all));
    // The offsets squeeze the two labels together: with a text height of 17 the second starts at
    // 17 - 7 = 10.
    dc.DrawText(allText, 0, -2);
    const int height = dc.GetTextExtent(allText).GetHeight();
    dc.SetTextForeground(LabelColour(own));
    dc.DrawText(wxString::Format("%d%%", own), 0, height - 7);
}

void wxCpuUsagePanel::OnPaint(wxPaintEvent& /*event*/) {
    wxBufferedPaintDC dc(this);
    DrawChart(dc, GetClientRect());
}

// ---- The network bars -------------------------------------------------------

wxAudioNetStatePanel::wxAudioNetStatePanel(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                           const wxSize& size, long style, const wxString& name) {
    const bool created = Create(parent, id, pos, size, style, name);
    wxASSERT_MSG(created, "Create(parent, id, pos, size, style, name)");
    (void)created;
}

bool wxAudioNetStatePanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                  const wxSize& size, long style, const wxString& name) {
    if (!CreateBlackPanel(this, parent, id, pos, size, style, name)) return false;
    Bind(wxEVT_ERASE_BACKGROUND, &wxAudioNetStatePanel::OnEraseBackground, this);
    Bind(wxEVT_PAINT, &wxAudioNetStatePanel::OnPaint, this);
    Bind(wxEVT_SIZE, &wxAudioNetStatePanel::OnSize, this);
    Bind(wxEVT_LEFT_DCLICK, &wxAudioNetStatePanel::OnDoubleClick, this);
    return true;
}

// The worst of the three losses decides. Limits are exclusive and tested from the highest down:
// losses of 12, 5 and 20 give 2, 4 and 3 bars, so the level is 2, while an audio loss of exactly
// 20 still gives 2.
int wxAudioNetStatePanel::LevelFor(int audioUploadLoss, int downloadLoss, int uploadLoss) {
    // The bars of a loss: its three limits, above which one bar goes.
    auto bars = [](int loss, int one, int two, int three) {
        if (loss > one) return 1;
        if (loss > two) return 2;
        if (loss > three) return 3;
        return 4;
    };
    return std::min({bars(audioUploadLoss, 20, 10, 5), bars(downloadLoss, 60, 30, 10),
                     bars(uploadLoss, 60, 35, 15)});
}

void wxAudioNetStatePanel::SetNetState(int audioUploadLoss, int downloadLoss, int uploadLoss) {
    m_nLevel = LevelFor(audioUploadLoss, downloadLoss, uploadLoss);
    // The tooltip names the two total losses; the audio upload loss shows only through the level.
    SetToolTip(wxString(_("Network:\r\nUpload loss: "))
               << uploadLoss << "%\r\n"
               << _("Download loss: ") << downloadLoss << "%");
    Refresh();
}

// Four bars of a sixth of the width, with five equal gaps around them, rise in steps of a fifth of
// the height. For 40 by 30 the bar is 6 wide, the gap 3 and the step 6: bar 0 is at (3, 24) and 6
// high, bar 3 at (30, 6) and 24 high. Integer division leaves spare pixels at the right and top.
wxRect wxAudioNetStatePanel::BarRect(const wxRect& rect, int i) {
    const int b = rect.width / 6;
    const int g = (rect.width - 4 * b) / 5;
    const int s = rect.height / 5;
    return wxRect(rect.x + (i + 1) * g + i * b, rect.y + rect.height - (i + 1) * s, b, (i + 1) * s);
}

void wxAudioNetStatePanel::DrawBars(wxDC& dc, const wxRect& rect) const {
    const wxColour red(255, 0, 0);
    // The lowest level also gets a red frame round the panel, since a single short bar is easy to
    // miss.
    dc.SetPen(m_nLevel == 1 ? wxPen(red, 1) : *wxTRANSPARENT_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawRectangle(rect);
    const wxColour colour = m_nLevel == 1   ? red
                            : m_nLevel == 2 ? wxColour(255, 255, 0)
                                            : wxColour(0, 255, 0);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    for (int i = 0; i < m_nLevel; ++i) dc.DrawRectangle(BarRect(rect, i));
}

void wxAudioNetStatePanel::OnPaint(wxPaintEvent& /*event*/) {
    wxBufferedPaintDC dc(this);
    DrawBars(dc, GetClientRect());
}

void wxAudioNetStatePanel::OnSize(wxSizeEvent& event) {
    Refresh();
    event.Skip();
}

void wxAudioNetStatePanel::OnDoubleClick(wxMouseEvent& event) {
    wxCommandEvent clicked(wxEVT_NET_STATE_CLICKED, GetId());
    clicked.SetEventObject(this);
    // ProcessEvent runs the handlers before it returns, and a command event climbs through the
    // parent windows until one handles it without skipping.
    GetEventHandler()->ProcessEvent(clicked);
    event.Skip();
}

// ---- The chart ----------------------------------------------------------------

wxChartPanel::wxChartPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name) {
    const bool created = Create(parent, id, pos, size, style, name);
    wxASSERT_MSG(created, "Create(parent, id, pos, size, style, name)");
    (void)created;
}

bool wxChartPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                          long style, const wxString& name) {
    if (!wxPanel::Create(parent, id, pos, size, style, name)) {
        wxFAIL_MSG("wxPanel::Create(parent, id, pos, size, style, name)");
        return false;
    }
    m_pSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pCpuPanel = new wxCpuUsagePanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxTAB_TRAVERSAL | wxBORDER_NONE, "wxCpuUsagePanel");
    m_pNetPanel = new wxAudioNetStatePanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                           wxTAB_TRAVERSAL | wxBORDER_NONE, "wxAudioNetStatePanel");
    // Each fills the chart's height (an alignment across would be void beside wxEXPAND).
    m_pSizer->Add(m_pCpuPanel, 3, wxEXPAND | wxRIGHT, 2);
    // The proportions 3 and 1 share the width, borders included: a chart 160 wide gives 120 to the
    // load and 40 to the bars.
    m_pSizer->Add(m_pNetPanel, 1, wxEXPAND | wxLEFT, 2);
    // A sizer that holds the chart gives it the size it was made with.
    if (size != wxDefaultSize) SetMinSize(size);
    // From here the panel owns the sizer and lays it out on every resize; the children belong to
    // the panel as their parent window. None of the three pointers may be deleted by hand.
    SetSizer(m_pSizer);
    m_pSizer->Fit(this);
    return true;
}

// The load histories advance one step per call, so the caller's pace sets the time scale of the
// lines.
void wxChartPanel::Update(int audioUploadLoss, int downloadLoss, int uploadLoss) {
    m_pCpuPanel->Sample();
    m_pNetPanel->SetNetState(audioUploadLoss, downloadLoss, uploadLoss);
}

/*
 * Keeps the latest rate and loss figures and paints them as a text column beside a line chart.
 * SetNetInfo stores the rates, pushes each loss into its own bounded history and asks for a
 * repaint. The paint event that follows blackens the client area and hands it to DrawGraph, which
 * takes its measures from GeometryFor. The stored figures are all that passes between the two
 * halves, so a repaint at any moment shows the same picture until new figures arrive.
 */
#include "net_info_wnd.h"

#include <wx/dcbuffer.h>

#include <algorithm>

namespace {

const wxColour kGrid(128, 128, 128);
const wxColour kAudioUp(255, 255, 0);
const wxColour kUp(0, 255, 0);
const wxColour kDown(255, 0, 255);

// Drops the oldest value before adding, so a history never exceeds kHistory entries. A value of
// 130 is stored as 100, and -5 as 0.
void Push(std::deque<int>& history, int value) {
    if (history.size() >= wxNetInfoWnd::kHistory) history.pop_front();
    // A percentage from outside stays on the chart.
    history.push_back(std::max(0, std::min(value, 100)));
}

}  // namespace

bool wxNetInfoWnd::Create(wxWindow* owner, const wxString& title) {
    m_nExpectedUp = m_nActualUp = m_nExpectedDown = m_nActualDown = 0;
    if (!wxFlyWindow::Create(
            nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
            wxSYSTEM_MENU | wxCLOSE_BOX | wxCAPTION | wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW,
            "wxNewInfoWnd")) {
        wxFAIL_MSG(
            "wxFlyWindow::Create(NULL, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, "
            "wxSYSTEM_MENU | wxCLOSE_BOX | wxCAPTION | wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW, \"wxNewInfoWnd\")");
        return false;
    }
    // The window was created with a null parent; this pointer only remembers the owner.
    m_pOwner = owner;
    SetClientSize(600, 150);
    // wxAutoBufferedPaintDC in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_PAINT, &wxNetInfoWnd::OnPaint, this);
    return true;
}

void wxNetInfoWnd::SetNetInfo(int expectedUp, int actualUp, int expectedDown, int actualDown,
                              int audioUpLoss, int totalDownLoss, int totalUpLoss) {
    m_nExpectedUp = expectedUp;
    m_nActualUp = actualUp;
    m_nExpectedDown = expectedDown;
    m_nActualDown = actualDown;
    Push(m_audioUpLoss, audioUpLoss);
    Push(m_totalUpLoss, totalUpLoss);
    Push(m_totalDownLoss, totalDownLoss);
    Refresh();
}

void wxNetInfoWnd::OnPaint(wxPaintEvent& /*event*/) {
    wxAutoBufferedPaintDC dc(this);
    const wxRect client = GetClientRect();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawRectangle(client);
    DrawGraph(dc, client);
}

// For the initial 600 by 150 client area the chart height is 130, the step 13, the left edge 230
// and the right edge 230 + 27 * 13 = 581: 28 values need 27 gaps. The division drops fractions, so
// a height under 30 gives a step of 0 or less and DrawGraph leaves the chart out.
wxNetInfoWnd::Geometry wxNetInfoWnd::GeometryFor(const wxRect& rect) {
    Geometry geometry;
    geometry.chartHeight = rect.height - 20;
    geometry.step = geometry.chartHeight / 10;
    geometry.left = rect.x + 230;
    geometry.right = geometry.left + 27 * std::max(geometry.step, 0);
    geometry.texts = rect.width > 230;
    return geometry;
}

void wxNetInfoWnd::DrawGraph(wxDC& dc, const wxRect& rect) {
    // The texts' column is 230 pixels wide: a small font keeps them inside it.
    wxFont font = GetFont();
    if (font.GetPointSize() > 8) font.SetPointSize(8);
    dc.SetFont(font);
    const int cw = dc.GetCharWidth() + 3;
    const int ch = dc.GetCharHeight();
    const Geometry g = GeometryFor(rect);
    const int H = g.chartHeight;
    const int s = g.step;
    if (s > 0) {
        const int X0 = g.left;
        const int X1 = g.right;
        dc.SetPen(wxPen(kGrid, 1, wxPENSTYLE_DOT));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetTextForeground(*wxWHITE);
        for (int k = 0; k <= 10; ++k) {
            const int y = rect.y + 10 + k * s;
            const int value = 100 - 10 * k;
            // The digit count shifts the label left, so that 100, 50 and 0 all end just before the
            // grid.
            const int columns = value >= 100 ? 3 : (value >= 10 ? 2 : 1);
            dc.DrawText(wxString::Format("%d", value), X0 - columns * cw, y - ch / 2);
            dc.DrawLine(X0, y, X1, y);
        }
        for (int i = 0; i < static_cast<int>(kHistory); ++i)
            dc.DrawLine(X0 + i * s, rect.y + 10, X0 + i * s, rect.y + 10 + H);
        // The y of 0 percent; larger values lie higher, so they are subtracted. With H at 130, a
        // loss of 50 is drawn 65 pixels above it.
        const int Y0 = rect.y + 10 + H;
        auto line = [&](const std::deque<int>& values, const wxColour& colour) {
            dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
            // Written as i + 1 < size because size() - 1 would wrap round on an empty history. One
            // value alone draws nothing, as a segment needs two.
            for (size_t i = 0; i + 1 < values.size(); ++i) {
                const int y0 = Y0 - static_cast<int>(values[i] * H / 100.0);
                const int y1 = Y0 - static_cast<int>(values[i + 1] * H / 100.0);
                dc.DrawLine(X0 + static_cast<int>(i) * s, y0, X0 + static_cast<int>(i + 1) * s, y1);
            }
        };
        line(m_audioUpLoss, kAudioUp);
        line(m_totalUpLoss, kUp);
        line(m_totalDownLoss, kDown);
    }
    // Tested apart from the step, so a window too low for the chart still gets its texts.
    if (!g.texts) return;
    // Push appends at the back, so that is the latest value; before the first SetNetInfo the
    // history is empty and 0 is shown.
    auto newest = [](const std::deque<int>& values) { return values.empty() ? 0 : values.back(); };
    dc.SetTextForeground(kUp);
    dc.DrawText(wxString::Format(_("Expected Upload: %d kbps"), m_nExpectedUp), 10, 10);
    dc.DrawText(wxString::Format(_("Actual Upload: %d kbps"), m_nActualUp), 10, ch + 10);
    dc.SetTextForeground(kDown);
    dc.DrawText(wxString::Format(_("Expected Download: %d kbps"), m_nExpectedDown), 10, 50);
    dc.DrawText(wxString::Format(_("Actual Download: %d kbps"), m_nActualDown), 10, ch + 50);
    dc.SetTextForeground(kAudioUp);
    dc.DrawText(wxString::Format(_("Audio Upload Loss: %d%%"), newest(m_audioUpLoss)), 10, 90);
    dc.SetTextForeground(kUp);
    dc.DrawText(wxString::Format(_("Total Upload Loss: %d%%"), newest(m_totalUpLoss)), 10, ch + 90);
    dc.SetTextForeground(kDown);
    dc.DrawText(wxString::Format(_("Total Download Loss: %d%%"), newest(m_totalDownLoss)), 10,
                2 * ch + 90);
}

/*
 * Arranges the video windows in the layout chosen by id and paints the empty cells behind them.
 * The windows sit in m_VideoWnds, sorted by cell position; attaching, replacing, detaching,
 * switching and resizing all end in ApplyCurrentLayout, which hands over to one of three resize
 * routines. The paint routines work out the same cells on their own, so a change of geometry has
 * to be made in both. A timer repaints the title bars that blink.
 */
#include "video_panel/video_panel.h"

#include <wx/dcbuffer.h>
#include <wx/debug.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <algorithm>
#include <memory>

#include "logic/conf_command_distributor.h"
#include "logic/user_collection.h"
#include "popups/program_folder.h"
#include "video_panel/title_panel.h"
#include "video_panel/video_wnd.h"
#include "popups/video_wnd_size.h"

namespace {

// Layouts whose cells differ in size; each has its own resize and paint routine in place of a
// grid.
constexpr int kOnePlusFive = 10311;
constexpr int kOnePlusN = 10312;
// Windows and the size flags of automatic width and height.
constexpr int kSizeFlags = wxSIZE_AUTO;

// A cell of a panel smaller than its gaps comes out empty: never a negative size,
// which GTK refuses.
void PlaceVideoWnd(wxWindow* window, int x, int y, int width, int height) {
    // A wxDefaultCoord passed as x or y leaves that coordinate as it is; the full-screen branches
    // rely on this.
    window->SetSize(x, y, std::max(0, width), std::max(0, height), kSizeFlags);
}

struct Grid {
    int rows;
    int cols;
};

// Rows and columns of the matrix layouts; the others have none.
Grid GridOf(int id) {
    switch (id) {
        case 10300:
            return {1, 5};
        case 10301:
            return {1, 1};
        case 10302:
            return {4, 1};
        case 10304:
            return {2, 1};
        case 10305:
            return {1, 1};
        case 10306:
            return {1, 2};
        case 10307:
            return {2, 2};
        case 10308:
            return {3, 3};
        case 10309:
            return {4, 4};
        case 10310:
            return {5, 5};
        case 10313:
            return {3, 1};
        default:
            return {0, 0};
    }
}

// The {0, 0} that GridOf returns for other ids is what marks a layout without a grid.
bool IsMatrix(int id) { return GridOf(id).rows > 0; }

// Whether the engine already draws into the user's cell: its first camera is
// there, open and switched on here.
bool IsDrawn(const IUser& user) {
    return user.HasVideo(0) && user.IsVideoOpen(0) && user.IsRemoteVideoOn(0);
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(wxVideoPanel, wxPanel);

const wxColour& wxVideoPanel::GapColour() {
    static const wxColour colour(128, 128, 128);
    return colour;
}

const wxColour& wxVideoPanel::CellColour() {
    static const wxColour colour(197, 220, 223);
    return colour;
}

wxVideoPanel::wxVideoPanel() = default;

wxVideoPanel::wxVideoPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name) {
    const bool created = Create(parent, id, pos, size, style, name);
    wxASSERT_MSG(created, "Create(parent, id, pos, size, style, name)");
    (void)created;
}

wxVideoPanel::~wxVideoPanel() {
    // Stopped first, so that no tick reaches OnTimer while the members are being taken down.
    m_Timer.Stop();
    // The model goes before the presentation: they forget each other first.
    // Closing the engine's channels is Stop's work, done at the frame's close.
    m_Model.ForgetPresentation(&m_Presentation);
    m_Presentation.Init(nullptr, nullptr);
}

int wxVideoPanel::CellsOf(int id) { return ConfCommandDistributor::GetLayoutCellCount(id); }

bool wxVideoPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                          long style, const wxString& name) {
    // SwitchSet ignores the id already in force; -1 is no layout, so the first real switch goes
    // through.
    m_iLayoutId = -1;
    m_iRow = 0;
    m_iCol = 0;
    if (!wxPanel::Create(parent, id, pos, size, style, name)) {
        wxFAIL_MSG("wxPanel::Create(parent, id, pos, size, style, name)");
        return false;
    }
    // Tells wx that OnPaint covers the whole background. Without it the area may be erased before
    // each paint and flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    LoadCellPicture(GetConferenceImageFolder() + "logo/blank.png");
    Start();
    Bind(wxEVT_ERASE_BACKGROUND, &wxVideoPanel::OnEraseBackground, this);
    Bind(wxEVT_PAINT, &wxVideoPanel::OnPaint, this);
    Bind(wxEVT_SIZE, &wxVideoPanel::OnSize, this);
    // The id must match the one Start gives to SetOwner, or the ticks do not arrive here.
    Bind(wxEVT_TIMER, &wxVideoPanel::OnTimer, this, kBlinkTimerId);
    return true;
}

void wxVideoPanel::LoadCellPicture(const wxString& path) {
    // Cleared first, so a missing or unreadable file leaves an invalid bitmap, which the paint
    // routines take as the sign to fill the cells with plain colour.
    m_bmpCell = wxBitmap();
    if (!path.empty() && wxFileName::FileExists(path)) {
        wxImage picture;
        // Needs wx's PNG handler to be registered beforehand; without it the load fails and the
        // cells stay plain.
        if (picture.LoadFile(path, wxBITMAP_TYPE_PNG)) m_bmpCell = wxBitmap(picture);
    }
    Refresh();
}

void wxVideoPanel::Start() {
    m_Presentation.Init(this, &m_Model);
    m_Timer.SetOwner(this, kBlinkTimerId);
    m_Timer.Start(kBlinkMs, wxTIMER_CONTINUOUS);
}

void wxVideoPanel::Stop() {
    m_Timer.Stop();
    m_Presentation.Detach(0);
}

// ---- layout switch ---------------------------------------------------------------------

void wxVideoPanel::BeginSwitchSet() {
    m_Presentation.BeginLayoutSwitch();
    DetachAll();
}

// Returns false both for the layout already in force, where nothing is placed again, and for an id
// outside 10300-10313.
bool wxVideoPanel::SwitchSet(int id) {
    if (id == m_iLayoutId) return false;
    m_iLayoutId = id;
    if (id < 10300 || id > 10313) {
        wxFAIL_MSG("Unknown error");
        return false;
    }
    const Grid grid = GridOf(id);
    // Set before ApplyCurrentLayout, since MatrixResize divides by both. Layouts without a grid
    // leave them 0.
    m_iRow = grid.rows;
    m_iCol = grid.cols;
    Refresh(true);
    ApplyCurrentLayout();
    return true;
}

void wxVideoPanel::EndSwitchSet(int id) { m_Presentation.EndLayoutSwitch(id); }

void wxVideoPanel::PrepareVideoWnds(int count) { m_Presentation.PreallocateWindows(count); }

void wxVideoPanel::ApplyCurrentLayout() {
    if (IsMatrix(m_iLayoutId))
        MatrixResize();
    else if (m_iLayoutId == kOnePlusFive)
        OnePlusFiveResize();
    else if (m_iLayoutId == kOnePlusN)
        OnePlusNResize();
}

// ---- IVideoView --------------------------------------------------------------------------

VideoWnd* wxVideoPanel::CreateVideoWnd(int id) {
    // The window is a child of this panel from the start but has no cell yet: it stays hidden and
    // out of m_VideoWnds until AttachVideoWnd or ReplaceWndEvent takes it in.
    auto* window = new VideoWnd(this, id, wxDefaultPosition, wxDefaultSize,
                                wxBORDER_NONE | wxTAB_TRAVERSAL, wxT("VideoWnd"));
    window->Hide();
    return window;
}

bool wxVideoPanel::Holds(const VideoWnd* window) const {
    return std::find(m_VideoWnds.begin(), m_VideoWnds.end(), window) != m_VideoWnds.end();
}

// The order matters beyond tidiness: the two uneven layouts place windows by their index here, not
// by their cell number. The stable sort keeps windows with equal positions in the order they came.
void wxVideoPanel::SortVector() {
    std::stable_sort(m_VideoWnds.begin(), m_VideoWnds.end(),
                     [](const VideoWnd* a, const VideoWnd* b) {
                         if (a == nullptr || b == nullptr) return false;
                         return a->GetCellPos() < b->GetCellPos();
                     });
}

// A window may come back from another parent, so it is made a child of this panel before it is
// shown and placed.
void wxVideoPanel::Adopt(VideoWnd* window) {
    if (window->GetParent() != this) window->Reparent(this);
    window->SetPresentation(&m_Presentation);
    window->Show();
}

bool wxVideoPanel::AttachVideoWnd(VideoWnd* window) {
    if (window == nullptr) return false;
    // Taken out before it is added again, so a window attached twice is held once and does not
    // count as the occupant of the last cell below.
    m_VideoWnds.erase(std::remove(m_VideoWnds.begin(), m_VideoWnds.end(), window),
                      m_VideoWnds.end());
    const int cells = GetCellCount();
    if (window->GetCellPos() >= cells) {
        // A window numbered for a larger layout takes the last cell, if free.
        const int last = cells - 1;
        // In a layout of 4 cells, a window numbered 7 becomes number 3, unless a held window
        // already has 3; then the attach is refused.
        const bool taken = std::any_of(
            m_VideoWnds.begin(), m_VideoWnds.end(),
            [last](const VideoWnd* held) { return held != nullptr && held->GetCellPos() == last; });
        if (taken) return false;
        window->SetCellPos(last);
    }
    m_VideoWnds.push_back(window);
    // The new window goes in at the end, so the order has to be restored before the layout reads
    // it.
    SortVector();
    Adopt(window);
    ApplyCurrentLayout();
    return true;
}

// Puts next into old's slot of the list, without sorting and without hiding old, which is left to
// the caller. A null next keeps old in place and only ends its full screen.
bool wxVideoPanel::ReplaceWndEvent(VideoWnd* next, VideoWnd* old) {
    auto at = std::find(m_VideoWnds.begin(), m_VideoWnds.end(), old);
    if (old == nullptr || at == m_VideoWnds.end()) {
        wxFAIL_MSG("0");
        return false;
    }
    // Done while old is still in its slot and before the layout runs, because the uneven layouts
    // give a full-screen window the whole of its parent.
    if (old->IsFullScreen()) old->SetFullScreen(false);
    if (next != nullptr) {
        Adopt(next);
        *at = next;
    }
    ApplyCurrentLayout();
    return true;
}

// Only forgets the window and places the rest again; unlike DetachAll it does not hide it.
bool wxVideoPanel::DetachVideoWnd(VideoWnd* window) {
    auto at = std::find(m_VideoWnds.begin(), m_VideoWnds.end(), window);
    if (window == nullptr || at == m_VideoWnds.end()) return false;
    m_VideoWnds.erase(at);
    ApplyCurrentLayout();
    return true;
}

void wxVideoPanel::DetachAll() {
    for (VideoWnd* window : m_VideoWnds)
        if (window != nullptr) window->Hide();
    // Emptied after the hiding loop, since the panel reaches the windows through this list.
    m_VideoWnds.clear();
    ApplyCurrentLayout();
    Refresh(true);
}

int wxVideoPanel::GetCellCount() { return CellsOf(m_iLayoutId); }

// Puts the window in place of the one holding the same cell number and returns the displaced
// window, which the caller must deal with. Null means that nothing was replaced.
VideoWnd* wxVideoPanel::MoveToCell(VideoWnd* window) {
    if (window == nullptr) return nullptr;
    const int position = window->GetCellPos();
    // The upper limit is the number of windows held, not the number of cells.
    if (position < 0 || position >= static_cast<int>(m_VideoWnds.size())) return nullptr;
    for (VideoWnd* held : m_VideoWnds) {
        if (held != nullptr && held->GetCellPos() == position) {
            ReplaceWndEvent(window, held);
            return held;
        }
    }
    return nullptr;
}

void wxVideoPanel::SortByCell() {
    SortVector();
    ApplyCurrentLayout();
}

void wxVideoPanel::SetViewHint(int /*value*/) {}

// ---- placing -------------------------------------------------------------------------------

void wxVideoPanel::MatrixResize() {
    if (m_iRow <= 0 || m_iCol <= 0) {
        wxFAIL_MSG("(m_iRow>0 && m_iCol>0)");
        return;
    }
    const wxRect client = GetClientRect();
    // Cells have one-pixel gaps between them and along the edges, so three columns use up four
    // pixels. At a width of 322, cellW is 318 / 3 = 106 and the columns start at 1, 108 and 215.
    // What the division leaves over stays at the right and bottom.
    const int cellW = (client.width - m_iCol - 1) / m_iCol;
    const int cellH = (client.height - m_iRow - 1) / m_iRow;
    for (VideoWnd* window : m_VideoWnds) {
        if (window == nullptr) continue;
        const int position = window->GetCellPos();
        // Cells are numbered row by row: in a 3 x 3 grid, position 5 is row 1, column 2.
        const int row = position / m_iCol;
        const int col = position % m_iCol;
        const wxRect cell(client.x + 1 + col * (cellW + 1), client.y + 1 + row * (cellH + 1), cellW,
                          cellH);
        PlaceVideoWnd(window, cell.x, cell.y, cell.width, cell.height);
        // While nothing draws into the cell its background has to show.
        std::shared_ptr<IUser> user = m_Presentation.GetUser(window->GetUserId());
        if (user && user->GetId() != 0 && !IsDrawn(*user)) RefreshRect(cell, true);
    }
    // A second pass, so that each window has its new place before any is shown.
    for (VideoWnd* window : m_VideoWnds) {
        if (window == nullptr) continue;
        window->Show();
        window->SyncToolsFromMenu();
    }
}

void wxVideoPanel::OnePlusFiveResize() {
    const wxRect client = GetClientRect();
    // Three columns and four one-pixel gaps. The large cell spans two columns and the gap between
    // them: at a width of 304, cw is 100, the large cell covers 1 to 201 and the right column
    // starts at 203.
    const int cw = (client.width - 4) / 3;
    const int ch = (client.height - 4) / 3;
    const int x = client.x;
    const int y = client.y;
    const wxRect cells[] = {
        {x + 1, y + 1, 2 * cw + 1, 2 * ch + 1}, {x + 2 * cw + 3, y + 1, cw, ch},
        {x + 2 * cw + 3, y + ch + 2, cw, ch},   {x + 1, y + 2 * ch + 3, cw, ch},
        {x + cw + 2, y + 2 * ch + 3, cw, ch},   {x + 2 * cw + 3, y + 2 * ch + 3, cw, ch},
    };
    // The list index picks the cell. Windows after the sixth are not touched.
    const size_t count = std::min<size_t>(m_VideoWnds.size(), 6);
    for (size_t i = 0; i < count; ++i) {
        VideoWnd* window = m_VideoWnds[i];
        if (window == nullptr) continue;
        if (window->IsFullScreen()) {
            // Measured from the window's own parent instead of this panel's client area.
            const wxSize full = window->GetParent()->GetClientSize();
            PlaceVideoWnd(window, wxDefaultCoord, wxDefaultCoord, full.x, full.y);
        } else {
            PlaceVideoWnd(window, cells[i].x, cells[i].y, cells[i].width, cells[i].height);
        }
        window->Show();
    }
}

// The first window fills the panel except for a one-pixel edge, and up to five more form a strip
// near the bottom. A full-screen window is set aside on the way and sized at the end; if there are
// several, the last one found is used.
void wxVideoPanel::OnePlusNResize() {
    if (m_VideoWnds.empty()) return;
    const wxRect client = GetClientRect();
    VideoWnd* fullScreen = nullptr;
    VideoWnd* first = m_VideoWnds[0];
    if (first != nullptr) {
        if (first->IsFullScreen()) {
            fullScreen = first;
        } else {
            PlaceVideoWnd(first, client.x + 1, client.y + 1, client.width - 2, client.height - 2);
            first->Show();
        }
    }
    const int count = static_cast<int>(m_VideoWnds.size());
    if (count >= 2) {
        // Five windows and six one-pixel gaps: a width of 506 gives sw 100, with the windows at 1,
        // 102, 203, 304 and 405.
        const int sw = (client.width - 6) / 5;
        const int sh = CalcVideoWndHeight(sw, 0);
        // Measured from the client top, not offset by its y.
        const int top = client.height - sh - 23;
        // An index, not a count: with three windows the loop covers 1 and 2. Windows from index 6
        // on keep the place they had.
        const int last = std::min(count - 1, 5);
        for (int i = 1; i <= last; ++i) {
            VideoWnd* window = m_VideoWnds[static_cast<size_t>(i)];
            if (window == nullptr) continue;
            if (window->IsFullScreen()) {
                fullScreen = window;
                continue;
            }
            PlaceVideoWnd(window, client.x + 1 + (i - 1) * (sw + 1), top, sw, sh);
            // The strip lies over the first window.
            window->Raise();
            window->Show();
        }
    }
    if (fullScreen != nullptr) {
        const wxSize full = fullScreen->GetParent()->GetClientSize();
        PlaceVideoWnd(fullScreen, wxDefaultCoord, wxDefaultCoord, full.x, full.y);
        fullScreen->Show();
    }
}

// ---- painting and events ----------------------------------------------------------------------

void wxVideoPanel::OnPaint(wxPaintEvent& /*event*/) {
    wxBufferedPaintDC dc(this);
    PaintCells(dc);
}

void wxVideoPanel::PaintCells(wxDC& dc) {
    const wxRect client = GetClientRect();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GapColour(), wxBRUSHSTYLE_SOLID));
    // Fills everything with the gap colour first; the lines between cells are simply what the
    // cells drawn on top leave uncovered.
    dc.DrawRectangle(client);
    if (IsMatrix(m_iLayoutId))
        PaintMatrix(dc, client);
    else if (m_iLayoutId == kOnePlusFive)
        PaintOnePlusFive(dc, client);
    else if (m_iLayoutId == kOnePlusN)
        PaintOnePlusN(dc, client);
}

namespace {

// The picture scaled to w x h and drawn at (x, y), without its mask.
void DrawScaled(wxDC& dc, const wxBitmap& picture, int x, int y, int w, int h) {
    // wxImage::Scale does not accept a zero or negative size, so callers check both dimensions
    // first.
    const wxImage scaled = picture.ConvertToImage().Scale(w, h, wxIMAGE_QUALITY_NORMAL);
    dc.DrawBitmap(wxBitmap(scaled), x, y, false);
}

}  // namespace

void wxVideoPanel::PaintMatrix(wxDC& dc, const wxRect& client) {
    if (m_iRow <= 0 || m_iCol <= 0) return;
    // The same arithmetic as in MatrixResize; if the two differ, the windows no longer cover their
    // painted cells.
    const int cellW = (client.width - m_iCol - 1) / m_iCol;
    const int cellH = (client.height - m_iRow - 1) / m_iRow;
    const bool picture = m_bmpCell.IsOk() && cellW > 0 && cellH > 0;
    wxBitmap scaled;
    // Scaled once for the whole grid, as every cell has the same size; scaling per cell would
    // repeat the work up to 25 times in one paint.
    if (picture)
        scaled = wxBitmap(m_bmpCell.ConvertToImage().Scale(cellW, cellH, wxIMAGE_QUALITY_NORMAL));
    else {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(CellColour(), wxBRUSHSTYLE_SOLID));
    }
    for (int row = 0; row < m_iRow; ++row) {
        for (int col = 0; col < m_iCol; ++col) {
            const int x = 1 + col * (cellW + 1);
            const int y = 1 + row * (cellH + 1);
            if (picture)
                dc.DrawBitmap(scaled, x, y, false);
            else
                dc.DrawRectangle(x, y, cellW, cellH);
        }
    }
}

void wxVideoPanel::PaintOnePlusFive(wxDC& dc, const wxRect& client) {
    const int c = (client.width - 4) / 3;
    const int d = (client.height - 4) / 3;
    // f and g are the large cell's sides, two small ones and the gap between them. The rectangles
    // follow the order used in OnePlusFiveResize.
    const int f = 2 * c + 1;
    const int g = 2 * d + 1;
    const wxRect cells[] = {{1, 1, f, g},     {f + 2, 1, c, d},     {f + 2, d + 2, c, d},
                            {1, g + 2, c, d}, {c + 2, g + 2, c, d}, {2 * c + 3, g + 2, c, d}};
    if (m_bmpCell.IsOk() && c > 0 && d > 0) {
        DrawScaled(dc, m_bmpCell, cells[0].x, cells[0].y, f, g);
        // The five small cells share one scaled copy; only the large cell needs its own.
        const wxBitmap small(m_bmpCell.ConvertToImage().Scale(c, d, wxIMAGE_QUALITY_NORMAL));
        for (size_t i = 1; i < 6; ++i) dc.DrawBitmap(small, cells[i].x, cells[i].y, false);
        return;
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(CellColour(), wxBRUSHSTYLE_SOLID));
    for (const wxRect& cell : cells) dc.DrawRectangle(cell);
}

// Paints a single area, the first window's; the strip has no cells of its own. Without a picture
// the fill has the gap colour, so no cell stands out.
void wxVideoPanel::PaintOnePlusN(wxDC& dc, const wxRect& client) {
    if (m_bmpCell.IsOk() && client.width > 2 && client.height > 2) {
        DrawScaled(dc, m_bmpCell, 1, 1, client.width - 2, client.height - 2);
        return;
    }
    dc.SetPen(wxPen(GapColour(), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(GapColour(), wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(1, 1, client.width - 2, client.height - 2);
}

void wxVideoPanel::OnSize(wxSizeEvent& /*event*/) {
    // The whole panel is repainted, not just the newly exposed part, because each cell's size
    // follows the panel's.
    Refresh(true);
    ApplyCurrentLayout();
}

void wxVideoPanel::OnTimer(wxTimerEvent& /*event*/) {
    for (VideoWnd* window : m_VideoWnds) {
        if (window == nullptr) continue;
        wxTitlePanel* title = window->GetTitleBar();
        // Only the title bar is repainted, not the video beside it; the repaint itself moves the
        // blink on to its next phase.
        if (title != nullptr && title->IsBlinking()) title->Refresh();
    }
}

/*
 * Draws items made of an icon and a caption and arranges them in a popup that switches between a
 * short and a long view. The 14 items are created once, hidden, and reused; a view change empties
 * the grid and puts a selection of them back. An item can appear only if the fixed table enables
 * it and it is marked available. Create() must succeed before the views are changed, as they use
 * the items, sizers and button it makes. Changed lists and counts show up at the next refill,
 * through SetMoreMode() or SetAvailableViews().
 */
#include "frame/view_sel_popup.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <climits>
#include <numeric>

#include "popups/frame_window_events.h"
#include "logic/core/conf_config.h"
#include "popups/program_folder.h"

namespace {

// One row of the fixed table. The caption is a translation key, looked up when the item is
// created; a row with enabled false, such as "25 Video", stays out of both views whatever the
// conference allows.
struct LayoutItem {
    const char* caption;
    bool enabled;
};
// By index (layout 10300 + index, icon index in the strip).
const LayoutItem kLayoutItems[wxViewSelPopup::kItemCount] = {
    {"Normal", false},  {"Lecture", true},         {"4 Video + Slide", true},
    {"Slide", true},    {"2 Video + Slide", true}, {"1 Video", true},
    {"2 Video", true},  {"4 Video", true},         {"9 Video", true},
    {"16 Video", true}, {"25 Video", false},       {"1 + 5", true},
    {"1 + N", false},   {"3 Video + Slide", true},
};
// The more view's order.
const int kMoreOrder[wxViewSelPopup::kItemCount] = {0, 1, 4, 13, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr int kGridFlags = wxALL | wxALIGN_CENTER;

// The caption font, taken from the first item painted, shared by all.
wxFont& SharedCaptionFont() {
    // Not valid until DrawContent() first draws a caption; until then sizes and wrapping are
    // measured with the item's own font.
    static wxFont font;
    return font;
}

}  // namespace

// ---- wxImgPanel -------------------------------------------------------------

wxImgPanel::wxImgPanel(wxWindow* parent, wxWindowID id, const wxBitmap& icon,
                       const wxString& caption) {
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize,
                         wxTAB_TRAVERSAL | wxBORDER_NONE, "wxImgPanel")) {
        wxFAIL_MSG_AT(
            "wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, 0x00080000|wxBORDER_NONE, "
            "L\"wxImgPanel\")",
            __FILE__, __LINE__, "wxImgPanel::wxImgPanel");
        return;
    }
    m_bmpIcon = icon;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const wxSize best = DoGetBestSize();
    m_strLabel = WrapCaption(caption, best.x);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_PAINT, &wxImgPanel::OnPaint, this);
    Bind(wxEVT_MOTION, &wxImgPanel::OnMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &wxImgPanel::OnMouse, this);
    SetClientSize(best);
    SetMinSize(best);
}

void wxImgPanel::IncreaseHitFreq() {
    if (!IsEnabled())
        wxFAIL_MSG_AT("IsEnabled()", __FILE__, __LINE__, "wxImgPanel::IncreaseHitFreq");
    if (m_nHitFreq < INT_MAX) ++m_nHitFreq;
}

// IsEnabled() decides, so Enable() must come before the counts are loaded. wx also reports an item
// as disabled while its parent is.
void wxImgPanel::SetHitFreq(int count) { m_nHitFreq = IsEnabled() ? std::max(count, 0) : 0; }

wxSize wxImgPanel::DoGetBestSize() const {
    if (!m_bmpIcon.IsOk() || m_bmpIcon.GetWidth() <= 0) return wxSize(100, 100);
    wxClientDC dc(const_cast<wxImgPanel*>(this));
    dc.SetFont(SharedCaptionFont().IsOk() ? SharedCaptionFont() : GetFont());
    const int text = dc.GetTextExtent("hfgaA").y;
    // Leaves room for two caption lines. An icon of 60 x 40 and a text height of 16 give a width
    // of max(70, 100) = 100 and a height of 40 + 32 + 15 = 87; DrawContent() starts the text at
    // 50, so two lines end at 82, 5 above the edge.
    return wxSize(std::max(m_bmpIcon.GetWidth() + 10, 100), m_bmpIcon.GetHeight() + 2 * text + 15);
}

// Works line by line, so breaks already in the caption stay. If "2 Video + Slide" is too wide but
// "2 Video +" fits, the cut is at 9 and the rest starts at 10 with "Slide". A single word wider
// than the width stays whole.
wxString wxImgPanel::WrapCaption(const wxString& caption, int width) const {
    wxClientDC dc(const_cast<wxImgPanel*>(this));
    dc.SetFont(SharedCaptionFont().IsOk() ? SharedCaptionFont() : GetFont());
    wxArrayString lines;
    wxStringTokenizer given(caption, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (given.HasMoreTokens()) {
        wxString rest = given.GetNextToken();
        // Cut at the last space while a line with spaces is too wide.
        while (rest.Find(' ') != wxNOT_FOUND && dc.GetTextExtent(rest).x > width) {
            wxString line = rest;
            size_t cut = wxString::npos;
            while (line.Find(' ') != wxNOT_FOUND && dc.GetTextExtent(line).x > width) {
                cut = static_cast<size_t>(line.Find(' ', true));
                line = line.Left(cut);
            }
            if (cut == wxString::npos) break;
            lines.Add(line);
            rest = rest.Mid(line.length() + 1);
        }
        lines.Add(rest);
    }
    // The null character turns escaping off; DrawContent() splits with the same separator and
    // escape, so the two calls must stay alike.
    return wxJoin(lines, '\n', '\0');
}

void wxImgPanel::OnPaint(wxPaintEvent& /*event*/) {
    wxAutoBufferedPaintDC dc(this);
    DrawContent(dc, GetClientRect());
}

void wxImgPanel::DrawContent(wxDC& dc, const wxRect& rect) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    const wxColour background =
        GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    dc.SetBrush(wxBrush(m_bHover ? wxColour(128, 192, 255) : background));
    dc.DrawRectangle(rect);
    int iconHeight = 0;
    if (m_bmpIcon.IsOk()) {
        dc.DrawBitmap(m_bmpIcon, std::max((rect.width - m_bmpIcon.GetWidth()) / 2, 0), 5, false);
        iconHeight = m_bmpIcon.GetHeight();
    }
    if (m_strLabel.empty()) return;
    if (!SharedCaptionFont().IsOk()) SharedCaptionFont() = GetFont();
    dc.SetFont(SharedCaptionFont());
    dc.SetTextForeground(m_bHover ? wxColour(0, 0, 200) : *wxBLACK);
    int y = iconHeight + 10;
    for (const wxString& line : wxSplit(m_strLabel, '\n', '\0')) {
        const wxSize extent = dc.GetTextExtent(line);
        dc.DrawText(line, std::max((rect.width - extent.x) / 2, 0), y);
        y += extent.y;
    }
}

// There is no enter handler: the first motion event sets the hover state.
void wxImgPanel::OnMouse(wxMouseEvent& event) {
    const bool hover = event.GetEventType() != wxEVT_LEAVE_WINDOW;
    if (hover != m_bHover) {
        m_bHover = hover;
        Refresh(false);
    }
    event.Skip();
}

// ---- wxViewSelPopup ---------------------------------------------------------

wxViewSelPopup::wxViewSelPopup(wxWindow* parent, long style) { Create(parent, style); }

// The items are child windows and outlive this body, so the handler that points at this object is
// taken off them first.
wxViewSelPopup::~wxViewSelPopup() {
    for (wxImgPanel* item : m_Items)
        item->Unbind(wxEVT_LEFT_DOWN, &wxViewSelPopup::OnItemClick, this);
}

bool wxViewSelPopup::Create(wxWindow* parent, long style) {
    m_Items.clear();
    m_CommonViews.clear();
    m_MoreViews.clear();
    m_bMoreMode = false;
    if (!wxFlyWindow::Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             style, "wxFlyWindow")) {
        wxFAIL_MSG_AT(
            "wxFlyWindow::Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, style)",
            __FILE__, __LINE__, "wxViewSelPopup::Create");
        return false;
    }
    Bind(wxEVT_BUTTON, &wxViewSelPopup::OnMoreButton, this, ID_MORE);
    Bind(wxEVT_SIZE, &wxViewSelPopup::OnSize, this);
    Bind(wxEVT_KILL_FOCUS, &wxViewSelPopup::OnKillFocus, this);
    CreateControls();
    return true;
}

void wxViewSelPopup::CreateControls() {
    wxImage strip;
    const wxString path = GetConferenceImageFolder() + "icon/viewsel.png";
    wxColour background = *wxWHITE;
    int iconWidth = 0, iconHeight = 0;
    if (wxFileExists(path) && strip.LoadFile(path, wxBITMAP_TYPE_PNG) &&
        strip.GetWidth() >= kItemCount) {
        iconWidth = strip.GetWidth() / kItemCount;
        iconHeight = strip.GetHeight();
        background = wxColour(strip.GetRed(0, 0), strip.GetGreen(0, 0), strip.GetBlue(0, 0));
    }
    // Without a usable strip the list is 1 x 1 and stays empty; CreateItems() then gives each item
    // an empty bitmap, and the item takes the size 100 x 100.
    m_Icons.Create(std::max(iconWidth, 1), std::max(iconHeight, 1), true, kItemCount);
    if (iconWidth > 0) m_Icons.Add(wxBitmap(strip));
    m_pContent = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    m_pContent->SetBackgroundColour(background);
    m_pMainSizer = new wxBoxSizer(wxVERTICAL);
    m_pGridSizer = new wxGridSizer(0, 2, 0, 0);
    CreateItems();
    m_pMainSizer->Add(m_pGridSizer, 1, wxEXPAND | wxALL, 0);
    m_pBtnMore = new wxButton(m_pContent, ID_MORE, _("More"));
    m_pBtnMore->SetName("button");
    m_pMainSizer->Add(m_pBtnMore, 0, wxEXPAND | wxALL, 0);
    m_pContent->SetSizer(m_pMainSizer);
    m_pMainSizer->Fit(m_pContent);
    ShowCommonViews();
}

void wxViewSelPopup::CreateItems() {
    m_Items.assign(kItemCount, nullptr);
    // kMoreOrder must name each index once: creation follows the more view's order, but m_Items is
    // filled by index, and an index left out would remain a null pointer that later loops
    // dereference.
    for (int index : kMoreOrder) {
        const wxBitmap icon =
            index < m_Icons.GetImageCount() ? m_Icons.GetBitmap(index) : wxBitmap();
        auto* item = new wxImgPanel(m_pContent, ID_FIRST_ITEM + index, icon,
                                    wxGetTranslation(kLayoutItems[index].caption));
        item->Enable(kLayoutItems[index].enabled);
        item->Hide();
        item->Bind(wxEVT_LEFT_DOWN, &wxViewSelPopup::OnItemClick, this);
        m_Items[static_cast<size_t>(index)] = item;
        m_MoreViews.push_back(index);
    }
    LoadViewHitFreqs();
}

void wxViewSelPopup::LoadViewHitFreqs() {
    const std::vector<int>& freqs =
        meetingdesk::ConfigHolder::Instance()->GetGeneral().GetViewHitFreq();
    // Before general.ini was read there is nothing to load.
    if (freqs.empty()) return;
    if (freqs.size() != m_Items.size())
        wxFAIL_MSG_AT("freqs.size() == m_Items.size()", __FILE__, __LINE__,
                      "wxViewSelPopup::LoadViewHitFreqs");
    // With lists of unequal length only the common part is loaded: 12 counts leave items 12 and 13
    // at 0.
    for (size_t i = 0; i < std::min(freqs.size(), m_Items.size()); ++i)
        m_Items[i]->SetHitFreq(freqs[i]);
}

// Marks the items unavailable first, so the new list replaces the former one. Out-of-range indexes
// are skipped.
void wxViewSelPopup::SetAvailableViews(const std::vector<int>& indexes) {
    for (wxImgPanel* item : m_Items) item->SetAvailable(false);
    for (int index : indexes)
        if (index >= 0 && index < kItemCount)
            GetItem(index)->SetAvailable(GetItem(index)->IsEnabled());
    if (indexes.size() > 4) {
        m_pBtnMore->Enable(true);
    } else {
        // With the button disabled there would be no way back from the more view, so that view is
        // left here.
        m_bMoreMode = false;
        m_pBtnMore->Enable(false);
    }
    // Called even when the mode is unchanged, because this refills the grid with the new
    // availability.
    SetMoreMode(m_bMoreMode);
}

// Takes layout indexes, not counts, in the order they are to be shown. {5, 20, 7} keeps 5 and 7
// and returns 2. The grid itself changes at the next refill.
int wxViewSelPopup::SetHitCounts(const std::vector<int>& indexes) {
    m_CommonViews.clear();
    for (int index : indexes)
        if (index >= 0 && index < kItemCount) m_CommonViews.push_back(index);
    return static_cast<int>(m_CommonViews.size());
}

// Same order as LoadViewHitFreqs() reads, so a stored list goes back to the same items.
std::vector<int> wxViewSelPopup::GetHitCounts() const {
    std::vector<int> counts;
    for (const wxImgPanel* item : m_Items) counts.push_back(item->GetHitFreq());
    return counts;
}

void wxViewSelPopup::SetMoreMode(bool more) {
    m_bMoreMode = more;
    if (more) {
        ShowMoreViews();
        m_pBtnMore->SetLabel(_("Common Views"));
    } else {
        ShowCommonViews();
        m_pBtnMore->SetLabel(_("More"));
    }
}

void wxViewSelPopup::ClearGrid() {
    // False keeps the windows: they belong to m_pContent and are reused. The grid must be emptied
    // before AddToGrid(), since a window may sit in a sizer only once.
    m_pGridSizer->Clear(false);
    for (wxImgPanel* item : m_Items) item->Hide();
}

void wxViewSelPopup::AddToGrid(wxImgPanel* item) {
    item->Show();
    m_pGridSizer->Add(item, 1, kGridFlags, 5);
}

void wxViewSelPopup::ShowCommonViews() {
    ClearGrid();
    if (!m_CommonViews.empty()) {
        for (int index : m_CommonViews) {
            wxImgPanel* item = GetItem(index);
            if (item->IsEnabled() && item->IsAvailable()) AddToGrid(item);
        }
    } else {
        std::vector<int> order(kItemCount);
        std::iota(order.begin(), order.end(), 0);
        // Stable, so equal counts keep index order. With a count of 3 for item 7, 1 for item 5 and
        // 0 elsewhere, the order starts 7, 5, 0, 1, 2; item 0 is disabled, so the grid gets 7, 5,
        // 1, 2 if all are available.
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
            return GetItem(a)->GetHitFreq() > GetItem(b)->GetHitFreq();
        });
        for (int index : order) {
            if (m_pGridSizer->GetItemCount() >= 4) break;
            wxImgPanel* item = GetItem(index);
            if (item->IsEnabled() && item->IsAvailable()) AddToGrid(item);
        }
    }
    SetClientSize(kWidth, kCommonHeight);
    m_pGridSizer->Layout();
    m_pMainSizer->Layout();
}

// With all layouts available the three disabled rows drop out, leaving 11 items in six rows.
void wxViewSelPopup::ShowMoreViews() {
    ClearGrid();
    for (int index : m_MoreViews) {
        wxImgPanel* item = GetItem(index);
        if (item->IsEnabled() && item->IsAvailable()) AddToGrid(item);
    }
    SetClientSize(kWidth, kMoreHeight);
    m_pMainSizer->Layout();
}

std::vector<int> wxViewSelPopup::GetAvailableItems() const {
    std::vector<int> available;
    for (int index = 0; index < static_cast<int>(m_Items.size()); ++index)
        if (GetItem(index)->IsAvailable()) available.push_back(index);
    return available;
}

std::vector<int> wxViewSelPopup::GetShownItems() const {
    std::vector<int> shown;
    for (const wxSizerItem* entry : m_pGridSizer->GetChildren())
        if (entry->GetWindow() != nullptr)
            shown.push_back(entry->GetWindow()->GetId() - ID_FIRST_ITEM);
    return shown;
}

void wxViewSelPopup::PopupAt(const wxPoint& point) {
    m_ptAnchor = point == wxDefaultPosition ? wxGetMousePosition() : point;
    const int height = m_bMoreMode ? kMoreHeight : kCommonHeight;
    // y grows downwards, so subtracting the height puts the bottom edge at the anchor: (300, 700)
    // gives a top of 450 in the common view and 70 in the more view.
    Move(m_ptAnchor.x, m_ptAnchor.y - height);
    Show(true);
}

void wxViewSelPopup::PickItem(int index) {
    if (index < 0 || index >= kItemCount) return;
    // The press goes through the item's own handler, so OnItemClick() does the same work as for a
    // real one.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetEventObject(GetItem(index));
    press.SetId(ID_FIRST_ITEM + index);
    GetItem(index)->GetEventHandler()->ProcessEvent(press);
}

void wxViewSelPopup::OnItemClick(wxMouseEvent& event) {
    auto* item = dynamic_cast<wxImgPanel*>(event.GetEventObject());
    if (item == nullptr) return;
    // Hidden before the event is sent, so handlers run with the popup closed.
    Hide();
    if (m_bMoreMode) item->IncreaseHitFreq();
    // The event's id is the layout index itself, 0 to 13, not the window id: 17957 gives 7.
    wxCommandEvent picked(wxEVT_VIEW_SELECTED, item->GetId() - ID_FIRST_ITEM);
    picked.SetEventObject(this);
    GetEventHandler()->ProcessEvent(picked);
}

void wxViewSelPopup::OnMoreButton(wxCommandEvent& /*event*/) {
    // Hidden while the items and size change, then shown again at the stored anchor. The mode must
    // be set before PopupAt(), which picks the height from it.
    Hide();
    m_bMoreMode = !m_bMoreMode;
    SetMoreMode(m_bMoreMode);
    PopupAt(m_ptAnchor);
}

void wxViewSelPopup::OnSize(wxSizeEvent& event) {
    // Resizing the content panel makes its sizer lay out the grid and the button again.
    if (m_pContent != nullptr) m_pContent->SetSize(GetClientRect());
    event.Skip();
}

void wxViewSelPopup::OnKillFocus(wxFocusEvent& event) {
    // GetWindow() is the window gaining the focus, or null if it is not known. A move to the More
    // button must not hide the popup, or the button's click would be lost.
    if (event.GetWindow() != m_pBtnMore) Hide();
    event.Skip();
}

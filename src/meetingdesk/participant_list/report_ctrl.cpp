/*
 * Draws the participant rows and turns mouse input into a selection, a focused row and events.
 * Create measures the font, loads the icon strip and builds the columns, in that order, because
 * row height and column widths come from those measurements. SetData then supplies the list, and
 * painting and hit testing both derive positions from the row height and the column table, so the
 * two must walk the columns alike. Selection and focus are plain row numbers, not participants,
 * and therefore mean something only for the current list. A paint runs from OnPaint through
 * DrawItems and DrawItemsInBox to OnCustomItemsDraw, which asks GetItemColumnImage for each icon.
 */
#include "participant_list/report_ctrl.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/debug.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <cstdint>

#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "logic/view_model.h"
#include "popups/program_folder.h"

wxDEFINE_EVENT(wxEVT_PARTICIPANT_CMD, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(velReportCtrl, wxScrolledWindow);

namespace {

// Reports through the toolkit's assertion handler and then returns, so callers still have to bail
// out themselves. The file position reported is the one in this helper; the function and condition
// strings are what identify the caller. The cast settles which overload receives the empty
// message.
void Assert(const char* function, const char* condition) {
    wxOnAssert(__FILE__, __LINE__, function, condition, static_cast<const char*>(nullptr));
}

// The pens and brushes of every list, made on the first paint and kept for
// the process.
struct Paints {
    wxBrush even{wxColour(208, 208, 208), wxBRUSHSTYLE_SOLID};
    wxBrush odd{wxColour(150, 150, 150), wxBRUSHSTYLE_SOLID};
    wxBrush selected{wxColour(51, 153, 255), wxBRUSHSTYLE_SOLID};
    wxPen focus{wxColour(16, 0, 0), 1, wxPENSTYLE_DOT};
    wxPen separator{wxColour(227, 227, 227), 1, wxPENSTYLE_SOLID};
};

// The pens and brushes are built inside the function because toolkit drawing objects should not be
// constructed before the toolkit has started, as a namespace-level object would be.
const Paints& GetPaints() {
    // Never freed: the toolkit's objects must not outlive its shutdown in a
    // static destructor.
    static const Paints* const s_paints = new Paints;
    return *s_paints;
}

wxString NameOf(const IUser& user) {
    wxString name;
    user.GetDisplayName(name);
    return name;
}

}  // namespace

wxString FitTextWithEllipsis(const wxDC& dc, const wxString& text, int available,
                             int ellipsisWidth) {
    if (dc.GetTextExtent(text).x <= available) return text;
    // Grows the prefix until it no longer fits together with the dots, then steps back one
    // character. With 7-pixel characters, 9-pixel dots and 40 pixels available, four characters
    // need 37 and five need 44, so four are kept. If even the dots are too wide, they are returned
    // alone.
    for (size_t i = 0; i <= text.length(); ++i) {
        if (dc.GetTextExtent(text.Left(i)).x + ellipsisWidth > available)
            return (i == 0 ? wxString() : text.Left(i - 1)) + wxT("...");
    }
    return text;
}

// Sets defaults only, as dynamic creation requires; there is no window until Create is called.
velReportCtrl::velReportCtrl() { Init(); }

velReportCtrl::velReportCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& sz,
                             long style, const wxString& name) {
    Init();
    if (!Create(parent, id, pos, sz, style, name))
        Assert("velReportCtrl::velReportCtrl", "Create(parent, id, pos, sz, style, name)");
}

velReportCtrl::~velReportCtrl() = default;

// Runs from the constructors and again at the start of Create, so modes, data and focus set before
// Create are reset. The selection, the columns and the icons are not touched.
void velReportCtrl::Init() {
    m_nFocused = -1;
    m_bShowBlackList = false;
    m_bShowNumbers = false;
    m_bSingleSel = false;
    m_pData = nullptr;
    m_nRowHeight = kMinRowHeight;
}

bool velReportCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& sz,
                           long style, const wxString& name) {
    Init();
    if (!wxScrolledWindow::Create(parent, id, pos, sz, style, name)) {
        Assert("velReportCtrl::Create",
               "wxScrolledWindow::Create(parent, id, pos, sz, style, name)");
        return false;
    }
    {
        // The extents must be taken with the window's own font, since painting uses that font too.
        // The block releases the device context before the window is changed further.
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        m_nEllipsisWidth = dc.GetTextExtent(wxT("...")).x;
        m_nTextHeight = dc.GetTextExtent(wxT("agfhHK")).y;
    }
    // Leaves 5 pixels above and below the text, but never goes under the minimum: a text height of
    // 16 gives rows of 26, a height of 8 gives 20.
    m_nRowHeight = std::max(m_nTextHeight + 10, kMinRowHeight);
    // One vertical scroll step is one row; the zero turns horizontal scrolling off.
    SetScrollRate(0, m_nRowHeight);

    const wxString file = GetConferenceImageFolder() + wxT("icon/plist.png");
    wxBitmap strip;
    if (wxFileName::FileExists(file)) strip.LoadFile(file, wxBITMAP_TYPE_PNG);
    // The icons are square, so the strip's height serves as both width and height. This has to
    // follow the row height calculation, which it may raise, and precede the columns, which take
    // the icon width. Without a usable strip the icon width stays as it was and the list works
    // without pictures.
    if (strip.IsOk()) SetIcons(strip, strip.GetHeight(), strip.GetHeight());

    m_ToolTips = {{kIconHost, _("Host")},
                  {kIconCoHost, _("Co-host")},
                  {kIconParticipant, _("Participant")},
                  {kIconAudioOn, _("Audio enabled")},
                  {kIconVideoOn, _("Video enabled")},
                  {kIconRequest, _("Request to speak")},
                  {kIconSpeaker, _("Speaker")},
                  {kIconSpeakDisabled, _("Speaking disabled")},
                  {kIconSpeakEnabled, _("Speaking enabled")},
                  {kIconPresenter, _("Presenter")},
                  {10, wxString()},
                  {kIconVideoDisabled, _("Video disabled")},
                  {kIconAudioDisabled, _("Audio disabled")},
                  {kIconVideoStopped, _("Video stopped")},
                  {kIconAudioMuted, _("Audio muted")},
                  {kIconPhone, _("Telephone")},
                  {kIconBoss, _("Boss")},
                  {kIconBlank, wxString()}};

    // Clearing first keeps the column numbers equal to the enum values. The name column also
    // starts at icon width here; LayoutColumns gives it its real width.
    m_Columns.clear();
    InsertColumn(kNumberColumnWidth, wxEmptyString);
    for (int col = kColRole; col < kColCount; ++col) InsertColumn(m_nIconWidth, wxEmptyString);

    Bind(wxEVT_ERASE_BACKGROUND, &velReportCtrl::OnEraseBackground, this);
    Bind(wxEVT_PAINT, &velReportCtrl::OnPaint, this);
    Bind(wxEVT_SIZE, &velReportCtrl::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &velReportCtrl::OnMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &velReportCtrl::OnMouse, this);
    Bind(wxEVT_MOTION, &velReportCtrl::OnMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &velReportCtrl::OnMouse, this);
    return true;
}

wxSize velReportCtrl::DoGetBestSize() const {
    // Room for the five icon columns, a name cut down to its dots, and two rows. With 16-pixel
    // icons, 9-pixel dots and 26-pixel rows that is 89 by 52.
    return wxSize(5 * m_nIconWidth + m_nEllipsisWidth, 2 * m_nRowHeight);
}

// Returns a signed count so that it can be compared with -1, the row number for "none". A null
// list counts as empty.
int velReportCtrl::ItemCount() const {
    return m_pData == nullptr ? 0 : static_cast<int>(m_pData->size());
}

void velReportCtrl::SetData(const std::vector<IUser*>* list) {
    m_pData = list;
    // The stored row numbers belong to the old list and could point at other people in the new
    // one. The focused row may now lie past the end; painting copes because it compares it with
    // the rows being drawn.
    if (!m_Selection.empty()) m_Selection.clear();
    // The scrollable height is derived from the row count at this moment, so a list that grows or
    // shrinks in place has to be handed in again for the scroll range to follow.
    SetVirtualSize(GetVirtualSize().x, ItemCount() * m_nRowHeight);
    Refresh();
}

void velReportCtrl::ClearSelection() { m_Selection.clear(); }

void velReportCtrl::RemoveFromSelection(int item) {
    // Removes every occurrence of the row, since the vector overload of SetSelection stores its
    // input as given, duplicates included.
    m_Selection.erase(std::remove(m_Selection.begin(), m_Selection.end(), item), m_Selection.end());
}

// Replaces the selection with one row, or with nothing for -1. It neither moves the focus nor
// sends an event, and it fails without data.
bool velReportCtrl::SetSelection(int item) {
    if (m_pData == nullptr) return false;
    const int itemCount = ItemCount();
    if (!(item >= -1 && item < itemCount)) {
        Assert("velReportCtrl::SetSelection", "item>=-1&&item<itemCount");
        return false;
    }
    ClearSelection();
    if (item != -1) m_Selection.push_back(item);
    Refresh();
    return true;
}

bool velReportCtrl::SetSelection(const std::vector<int>& sels) {
    if (m_pData == nullptr) return false;
    // Compares the number of entries with the list length; the row numbers themselves are not
    // examined. Painting ignores selected rows outside the range it draws.
    if (!(sels.size() <= m_pData->size())) {
        Assert("velReportCtrl::SetSelection", "sels.size()<=m_pData->size()");
        return false;
    }
    m_Selection = sels;
    Refresh();
    return true;
}

int velReportCtrl::GetSelections(std::vector<int>& sels) const {
    sels = m_Selection;
    return static_cast<int>(sels.size());
}

bool velReportCtrl::SetFocused(int item) {
    if (m_pData == nullptr) return false;
    const int itemCount = ItemCount();
    if (!(item >= -1 && item < itemCount)) {
        Assert("velReportCtrl::SetFocused", "item>=-1&&item<itemCount");
        return false;
    }
    if (item != m_nFocused) {
        m_nFocused = item;
        Refresh();
    }
    return true;
}

// A linear search, because the selection is kept in the order it was made rather than sorted.
bool velReportCtrl::IsSelected(int item) const {
    return std::find(m_Selection.begin(), m_Selection.end(), item) != m_Selection.end();
}

void velReportCtrl::SetSingleSelection(bool single) {
    if (single == m_bSingleSel) return;
    m_bSingleSel = single;
    // Entering single mode drops the whole selection, as it may hold several rows; leaving it
    // keeps the one that is there.
    if (single) {
        ClearSelection();
        Refresh();
    }
}

void velReportCtrl::SetShowNumbers(bool show) {
    if (show == m_bShowNumbers) return;
    m_bShowNumbers = show;
    // The next paint fits the name column to the columns shown.
    m_nLayoutWidth = -1;
    Refresh();
}

void velReportCtrl::SetShowBlackList(bool show) {
    const bool changed = show != m_bShowBlackList;
    m_bShowBlackList = show;
    // Asking to show repaints even when nothing changed; only a repeated request to hide does
    // nothing.
    if (changed || show) Refresh();
}

// Replaces all icons. Rows grow to hold a taller icon but never shrink: with 26-pixel rows a
// 32-pixel icon makes them 32, while a 16-pixel one leaves them. Column widths are not changed
// here, which is why Create adds its columns afterwards.
void velReportCtrl::SetIcons(const wxBitmap& bitmap, int width, int height) {
    if (!bitmap.IsOk() || width <= 0 || height <= 0) return;
    m_Icons.Create(width, height, true, 1);
    m_Icons.Add(bitmap);
    if (m_Icons.GetImageCount() > 0) {
        m_nIconWidth = width;
        m_nIconHeight = height;
        if (height > m_nRowHeight) {
            m_nRowHeight = height;
            SetScrollRate(0, m_nRowHeight);
        }
    } else {
        Assert("velReportCtrl::SetIcons", "m_Icons.GetImageCount() > 0");
    }
}

// Appends at the end and returns the new number of columns, not an index, so the first call
// returns 1. Negative widths become 0 because LayoutColumns and HitTest add the widths up.
int velReportCtrl::InsertColumn(int width, const wxString& title) {
    m_Columns.push_back(Column{std::max(width, 0), title});
    return static_cast<int>(m_Columns.size());
}

// Changes the table entry only; it neither refits the name column nor repaints.
void velReportCtrl::SetColumn(int col, int width, const wxString& title) {
    if (!(col < static_cast<int>(m_Columns.size())) || col < 0) {
        Assert("velReportCtrl::SetColumn", "col<(int)m_Columns.size()");
        return;
    }
    m_Columns[col].width = std::max(width, 0);
    m_Columns[col].title = title;
}

int velReportCtrl::GetColumnWidth(int col) const {
    return col >= 0 && col < static_cast<int>(m_Columns.size()) ? m_Columns[col].width : 0;
}

IUser* velReportCtrl::GetItem(int item) const {
    if (m_pData == nullptr || item < 0 || item >= ItemCount()) return nullptr;
    return (*m_pData)[item];
}

bool velReportCtrl::GetItemRect(int item, wxRect& rect) const {
    if (m_pData == nullptr || item < 0 || item >= ItemCount()) return false;
    rect = wxRect(rect.x, item * m_nRowHeight, rect.width, m_nRowHeight);
    return true;
}

// Early returns leave `col` as the caller set it, so it should be initialised to a negative value
// beforehand.
int velReportCtrl::HitTest(const wxPoint& pt, int& col) const {
    if (m_pData == nullptr) return -1;
    int x = 0;
    int y = 0;
    // Rows are laid out from the top of the whole list, so the scroll offset is added before
    // dividing. With 26-pixel rows, scrolled down by two, a click at y 10 becomes 62 and hits row
    // 2.
    CalcUnscrolledPosition(pt.x, pt.y, &x, &y);
    if (y < 0) return -1;
    const int row = y / m_nRowHeight;
    if (row >= ItemCount()) return -1;
    col = -1;
    int left = 0;
    // Starts at the same column as the drawing code. With numbers hidden, a 16-pixel role column
    // and a 100-pixel name column, x 5 is the role, x 50 the name, and x 0 or 16 is an edge and
    // gives -1. A point beyond the last column still yields the last one.
    for (int c = m_bShowNumbers ? kColNumber : kColRole; c < static_cast<int>(m_Columns.size());
         ++c) {
        if (x == left) {
            col = -1;
            break;
        }
        if (left < x) col = c;
        left += m_Columns[c].width;
    }
    return row;
}

// The order of the tests is the priority of the states, so the first match wins. The blank icon is
// a real entry of the strip, whereas -1 means that nothing is drawn.
int velReportCtrl::GetItemColumnImage(const IUser* pUser, int col) const {
    if (m_pData == nullptr || pUser == nullptr) return -1;
    const ConfStateHolder* state = ConfStateHolder::Instance();
    switch (col) {
        case kColNumber:
        case kColName:
            return -1;
        case kColRole:
            if (pUser->IsBoss()) return kIconBoss;
            if (pUser->IsHost()) return kIconHost;
            if (pUser->IsCoHost()) return kIconCoHost;
            if (pUser->IsRoleThree()) return kIconParticipant;
            return kIconBlank;
        case kColSpeaking:
            // This combination must be tested before plain speaking, which would otherwise hide
            // it.
            if (state->m_nAttentionState == 2 && pUser->IsSpeaking())
                return pUser->IsHost() || pUser->IsPresenter() ? kIconSpeakEnabled
                                                               : kIconSpeakDisabled;
            if (pUser->IsSpeaking()) return kIconSpeaker;
            if (pUser->IsRequestingToSpeak()) return kIconRequest;
            return kIconBlank;
        case kColPresenter:
            return pUser->IsPresenter() ? kIconPresenter : kIconBlank;
        case kColAudio: {
            if (!pUser->HasAudio(0)) return kIconBlank;
            // A participant who isn't speaking shows as muted whatever the two switches below say.
            if (!pUser->IsSpeaking()) return kIconAudioMuted;
            const bool sending = pUser->IsAudioOpen(0);
            const bool enabled = pUser->IsRemoteAudioOn(0);
            // Both switches on leaves the choice to the session-wide setting. Only the remote
            // switch on, or neither, shows muted; only the sending one on shows disabled.
            if (sending && enabled)
                return state->m_bSessionAudioEnabled ? kIconAudioOn : kIconAudioDisabled;
            if (enabled) return kIconAudioMuted;
            if (sending) return kIconAudioDisabled;
            return kIconAudioMuted;
        }
        case kColVideo: {
            const int mode = state->GetConfMode();
            // In these modes a viewer who is not a boss sees a non-speaker's video as stopped, or
            // blank when there is none, without looking at the switches. If the model or the own
            // user is missing, the general rules below apply.
            if (mode == 3 || mode == 0 || mode == 1) {
                IViewModel* frame = ConfUIModelMediator::Instance()->GetModel(kFrameModelId);
                if (frame != nullptr) {
                    const std::shared_ptr<IUser> self = frame->GetSelf();
                    if (self != nullptr && !self->IsBoss() && !pUser->IsSpeaking())
                        return pUser->HasVideo(0) ? kIconVideoStopped : kIconBlank;
                }
            }
            if (!pUser->HasVideo(0)) return kIconBlank;
            const bool sending = pUser->IsVideoOpen(0);
            const bool enabled = pUser->IsRemoteVideoOn(0);
            if (sending && enabled)
                return state->m_bSessionVideoEnabled ? kIconVideoOn : kIconVideoDisabled;
            if (enabled) return kIconVideoStopped;
            if (sending) return kIconVideoDisabled;
            return kIconVideoStopped;
        }
        default:
            Assert("velReportCtrl::GetItemColumnImage", "false");
            return -1;
    }
}

wxString velReportCtrl::GetIconToolTip(int icon) const {
    const auto found = m_ToolTips.find(icon);
    return found == m_ToolTips.end() ? wxString() : found->second;
}

// Returns the text for the cell every time, but hands it to the window only when the cell changes,
// so pointer movement within a cell doesn't reset the tip. A state that changes under a resting
// pointer shows once the pointer has visited another cell.
wxString velReportCtrl::UpdateToolTip(int item, int col) {
    wxString text;
    const IUser* pUser = GetItem(item);
    if (item >= 0 && col >= 0 && pUser != nullptr) {
        if (col == kColName) {
            text = NameOf(*pUser);
        } else {
            const int icon = GetItemColumnImage(pUser, col);
            text = GetIconToolTip(icon);
            // The host icon has a different title in mode 3, so the fixed icon table is overridden
            // for this one case.
            if (icon == kIconHost && ConfStateHolder::Instance()->GetConfMode() == 3)
                text = _("Secretary");
        }
    }
    if (item != m_nTipItem || col != m_nTipCol) {
        m_nTipItem = item;
        m_nTipCol = col;
        SetToolTip(text);
    }
    return text;
}

void velReportCtrl::SendItemEvent(int item) {
    wxCommandEvent event(wxEVT_PARTICIPANT_CMD, GetId());
    event.SetEventObject(this);
    event.SetInt(item);
    if (const IUser* pUser = GetItem(item)) {
        event.SetString(NameOf(*pUser));
        // The client data is the id itself stored in a pointer-sized value, not an address: a
        // receiver converts it back to an integer and must not dereference it. For row -1 neither
        // name nor id is set.
        event.SetClientData(reinterpret_cast<void*>(static_cast<intptr_t>(pUser->GetId())));
    }
    // Handlers run before this returns, and going through the event handler chain includes any
    // handlers pushed onto the window.
    GetEventHandler()->ProcessEvent(event);
}

// Left empty, without Skip, so that the background is not erased first; OnPaint covers the whole
// client area, and a separate erase would flicker.
void velReportCtrl::OnEraseBackground(wxEraseEvent& /*event*/) {}

void velReportCtrl::OnPaint(wxPaintEvent& /*event*/) {
    const wxSize client = GetClientSize();
    // A vertical scroll bar that comes or goes changes the client width
    // without a size event of its own.
    if (client.x != m_nLayoutWidth) LayoutColumns();
    // The bitmap is kept between paints and remade when either dimension is too small. The lower
    // bound of 1 is there because a bitmap cannot have zero width or height.
    if (!m_PaintBuffer.IsOk() || m_PaintBuffer.GetWidth() < client.x ||
        m_PaintBuffer.GetHeight() < client.y)
        m_PaintBuffer.Create(std::max(client.x, 1), std::max(client.y, 1));
    wxBufferedPaintDC dc(this, m_PaintBuffer);
    const wxRect rect(wxPoint(0, 0), client);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    // The white fill comes before DoPrepareDC because it is meant in window coordinates. After
    // that call the scroll offset applies, and rows can be drawn at row number times row height.
    dc.DrawRectangle(rect);
    dc.SetFont(GetFont());
    DoPrepareDC(dc);
    if (ItemCount() > 0) DrawItems(dc, rect);
}

void velReportCtrl::DrawItems(wxDC& dc, const wxRect& rect) {
    DrawItemsInBox(dc, rect, GetUpdateRegion().GetBox());
}

void velReportCtrl::DrawItemsInBox(wxDC& dc, const wxRect& rect, const wxRect& box) {
    const int count = ItemCount();
    if (count == 0) return;
    int top = 0;
    CalcUnscrolledPosition(0, box.y, nullptr, &top);
    const int first = std::max(top, 0) / m_nRowHeight;
    // The minus 1 keeps a box ending exactly on a row border from including the next row. With
    // 26-pixel rows, top 26 and height 52, the rows are 26 / 26 = 1 to 77 / 26 = 2; without it row
    // 3 would be added.
    const int last = std::min((top + box.height - 1) / m_nRowHeight, count - 1);
    if (last < first) return;

    const Paints& paints = GetPaints();
    dc.SetPen(*wxTRANSPARENT_PEN);
    // Layers go from back to front: stripes, selection, focus frame, separator, then icons and
    // text. Changing the order would let a filled rectangle cover what was drawn before it.
    for (int row = first; row <= last; ++row) {
        dc.SetBrush(row % 2 == 0 ? paints.even : paints.odd);
        dc.DrawRectangle(rect.x, row * m_nRowHeight, rect.width, m_nRowHeight);
    }
    dc.SetBrush(paints.selected);
    for (const int row : m_Selection) {
        if (row >= first && row <= last)
            dc.DrawRectangle(rect.x, row * m_nRowHeight, rect.width, m_nRowHeight);
    }
    if (m_nFocused >= first && m_nFocused <= last) {
        dc.SetPen(paints.focus);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(rect.x + 1, m_nFocused * m_nRowHeight + 1, rect.width - 1,
                         m_nRowHeight - 2);
    }
    if (m_bShowNumbers) {
        dc.SetPen(paints.separator);
        const int x = m_Columns[kColNumber].width;
        dc.DrawLine(x, 0, x, (last + 1) * m_nRowHeight - 1);
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    OnCustomItemsDraw(dc, rect, first, last);
}

void velReportCtrl::OnCustomItemsDraw(wxDC& dc, const wxRect& /*rect*/, int first, int last) {
    auto drawIcon = [&](int icon, int x, int width, int top) {
        // Drops -1 as well as any icon the loaded strip does not contain, including all of them
        // when no strip was loaded.
        if (icon < 0 || icon >= m_Icons.GetImageCount()) return;
        m_Icons.Draw(icon, dc, x + (width - m_nIconWidth) / 2, top, wxIMAGELIST_DRAW_TRANSPARENT);
    };
    for (int row = first; row <= last; ++row) {
        const IUser* pUser = GetItem(row);
        if (pUser == nullptr) {
            Assert("velReportCtrl::OnCustomItemsDraw", "pUser");
            continue;
        }
        // Centres by halving the spare height: a 16-pixel icon in row 3 of 26-pixel rows starts at
        // 78 + 5 = 83.
        const int iconTop = row * m_nRowHeight + (m_nRowHeight - m_nIconHeight) / 2;
        const int textTop = row * m_nRowHeight + (m_nRowHeight - m_nTextHeight) / 2;
        int x = 0;
        if (m_bShowNumbers) {
            const wxString number = wxString::Format(wxT("%d"), row);
            const int width = m_Columns[kColNumber].width;
            dc.DrawText(number, x + (width - dc.GetTextExtent(number).x) / 2, textTop);
            x = width;
        }
        drawIcon(GetItemColumnImage(pUser, kColRole), x, m_Columns[kColRole].width, iconTop);
        x += m_Columns[kColRole].width;

        const int nameWidth = m_Columns[kColName].width;
        const int available = nameWidth - 10;
        // Ten pixels are kept free around the name. With 9-pixel dots a column of 19 leaves 9 and
        // stays empty, while one of 20 leaves 10 and is drawn, so the dots always fit when the
        // text is cut.
        if (available > m_nEllipsisWidth) {
            const wxString shown =
                FitTextWithEllipsis(dc, NameOf(*pUser), available, m_nEllipsisWidth);
            dc.DrawText(shown, x + (nameWidth - dc.GetTextExtent(shown).x) / 2, textTop);
        }
        x += nameWidth;
        for (int col = kColSpeaking; col <= kColVideo; ++col) {
            drawIcon(GetItemColumnImage(pUser, col), x, m_Columns[col].width, iconTop);
            x += m_Columns[col].width;
        }
    }
}

// For a client width of 400, a number column of 20 and five icon columns of 16, the name gets 300,
// or 320 with numbers hidden. In a window too narrow for the other columns it gets 0. The width
// used is remembered so that OnPaint can notice a change.
void velReportCtrl::LayoutColumns() {
    int others = 0;
    for (int col = m_bShowNumbers ? kColNumber : kColRole; col < static_cast<int>(m_Columns.size());
         ++col)
        if (col != kColName) others += m_Columns[col].width;
    m_nLayoutWidth = GetClientSize().x;
    if (static_cast<int>(m_Columns.size()) > kColName)
        m_Columns[kColName].width = std::max(m_nLayoutWidth - others, 0);
}

void velReportCtrl::OnSize(wxSizeEvent& event) {
    LayoutColumns();
    Refresh();
    event.Skip();
}

void velReportCtrl::OnMouse(wxMouseEvent& event) {
    // Skipping first keeps the toolkit's default handling, such as taking the keyboard focus, on
    // every path below.
    event.Skip();
    if (!IsEnabled()) return;
    int col = -1;
    const int row = HitTest(event.GetPosition(), col);
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOTION) {
        UpdateToolTip(row, col);
        return;
    }
    if (type == wxEVT_LEFT_DCLICK) {
        // A double click ignores modifier keys and the selection mode: it leaves just the clicked
        // row selected and focused, or nothing when it falls below the rows.
        ClearSelection();
        if (row >= 0) m_Selection.push_back(row);
        m_nFocused = row;
        Refresh();
        if (wxWindow* parent = GetParent()) {
            // The parent gets a copy with this control as its source; the position in it still
            // refers to this control's client area.
            wxMouseEvent forwarded(event);
            forwarded.SetEventObject(this);
            parent->GetEventHandler()->ProcessEvent(forwarded);
        }
        return;
    }
    // Left or right button down.
    if (row < 0) {
        if (event.AltDown()) SendItemEvent(-1);
        return;
    }
    // In single mode Ctrl and Shift have no effect, and Alt reports the row without selecting it.
    if (m_bSingleSel) {
        if (event.AltDown()) {
            SendItemEvent(row);
        } else if (row != m_nFocused) {
            ClearSelection();
            m_Selection.push_back(row);
            m_nFocused = row;
            Refresh();
        }
        return;
    }
    // Ctrl is tested before Shift and Alt, so a click with several keys held acts on the first of
    // these and sends no event.
    if (event.ControlDown()) {
        m_nFocused = row;
        if (IsSelected(row))
            RemoveFromSelection(row);
        else
            m_Selection.push_back(row);
        Refresh();
    } else if (event.ShiftDown()) {
        m_nFocused = row;
        if (m_Selection.empty()) {
            m_Selection.push_back(row);
        } else {
            // The range is built from the present selection, not from a remembered starting row.
            // With rows 3 and 7 selected, a click on 5 gives 3 to 5, on 9 gives 3 to 9, and on 1
            // gives 1 to 7.
            const int lowest = *std::min_element(m_Selection.begin(), m_Selection.end());
            const int highest = *std::max_element(m_Selection.begin(), m_Selection.end());
            const int from = row >= lowest ? lowest : row;
            const int to = row >= lowest ? row : highest;
            m_Selection.clear();
            for (int r = from; r <= to; ++r) m_Selection.push_back(r);
        }
        Refresh();
    } else if (event.AltDown()) {
        // A plain click on a row already selected reaches none of these branches, so a right click
        // inside a multiple selection keeps it.
        SendItemEvent(row);
    } else if (!IsSelected(row)) {
        ClearSelection();
        m_Selection.push_back(row);
        m_nFocused = row;
        Refresh();
    }
}

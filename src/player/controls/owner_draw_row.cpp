// The rows of the owner-drawn list: their layout, the row model and the row window that
// draws one of them.
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/tokenzr.h>

#include <algorithm>

#include "controls/owner_draw_list.h"

namespace player {

namespace {

// Applied to both sides, so a 160x120 picture becomes a 128x96 thumbnail with its proportions
// kept.
constexpr double kThumbnailScale = 0.8;
constexpr int kThumbnailTop = 25;

}  // namespace

// Works out a whole row from the top down: band, thumbnail, then the description's lines. It
// touches no window, and text sizes come through the measure callback. That lets the row model and
// the row window each call it and agree on the height, as long as both pass the same width,
// picture size and text.
OwnerDrawRowLayout LayOutOwnerDrawRow(int width, const wxSize& picture, const wxString& description,
                                      const OwnerDrawMeasure& measure) {
    OwnerDrawRowLayout layout;
    if (picture.x > 0 && picture.y > 0) {
        layout.thumbnail = wxSize(static_cast<int>(picture.x * kThumbnailScale),
                                  static_cast<int>(picture.y * kThumbnailScale));
    }
    // A picture so small that its scaled side truncates to 0 counts as no thumbnail and takes no
    // extra gap in the minimum height.
    const bool thumbnail = layout.thumbnail.x > 0 && layout.thumbnail.y > 0;
    const int textTop = kOwnerDrawBandHeight + 10 + layout.thumbnail.y + 10;
    int textHeight = 0;
    if (!description.empty()) {
        int y = textTop;
        // Blank lines, trailing ones too, come back as empty tokens, so each one still gets its
        // own entry in the layout.
        wxStringTokenizer lines(description, "\n", wxTOKEN_RET_EMPTY_ALL);
        while (lines.HasMoreTokens()) {
            OwnerDrawRowLayout::Line line;
            line.text = lines.GetNextToken();
            int descent = 0;
            measure(line.text, line.width, line.height, descent);
            line.x = kOwnerDrawMargin;
            line.y = y;
            // The descent is added on top of the measured height, which spaces the lines a little
            // wider than the text alone needs.
            y += line.height + descent;
            layout.lines.push_back(line);
        }
        textHeight = y - textTop;
    }
    layout.minimum =
        wxSize(10 + 10 + layout.thumbnail.x, 10 + (thumbnail ? 10 : 0) + kOwnerDrawBandHeight + 10 +
                                                 textHeight + layout.thumbnail.y);
    // With a thumbnail and a description both sums come to the same height. With a description but
    // no thumbnail this one is 10 larger, which leaves a gap under the last line.
    layout.nHeight = description.empty()
                         ? layout.minimum.y
                         : 10 + kOwnerDrawBandHeight + 10 + layout.thumbnail.y + textHeight + 10;
    layout.nHeight = std::max(layout.nHeight, layout.minimum.y);
    // A row narrower than its minimum is laid out at the minimum, so the thumbnail never gets a
    // negative x. A 128 wide thumbnail has a minimum of 148; in a row of 200 it sits at (200 -
    // 128) / 2 = 36.
    const int rowWidth = std::max(width, layout.minimum.x);
    layout.thumbnailAt = wxPoint((rowWidth - layout.thumbnail.x) / 2, kThumbnailTop);
    return layout;
}

wxString OwnerDrawRowTitle(int index, const wxString& title, int rightTextX,
                           const std::function<int(const wxString&)>& textWidth) {
    // The index counts from 0 and the shown number from 1, so index 0 without a title reads "1.
    // Scene 1". This form is returned without being measured or shortened.
    if (title.empty()) return wxString::Format("%ld. Scene %ld", long(index) + 1, long(index) + 1);
    const wxString full = wxString::Format("%ld. ", long(index) + 1) + title;
    // The title has to end a fixed gap before the right-hand text begins.
    const int limit = rightTextX - kOwnerDrawTitleGap;
    if (kOwnerDrawMargin + textWidth(full) <= limit) return full;
    // The longest beginning that still fits with the dots, found by halving.
    size_t low = 0;
    // The search holds that every length above high is too wide and that low fits, or is still 0.
    // It relies on the width not shrinking as text is added. If not even one character fits, the
    // result is the dots alone.
    size_t high = full.length();
    while (low < high) {
        // Rounding up makes middle larger than low, so every pass narrows the span; rounding down
        // would loop forever once high is low + 1. With 12 characters of which 5 fit, it tries 6,
        // 3, 4 and 5.
        const size_t middle = (low + high + 1) / 2;
        if (kOwnerDrawMargin + textWidth(full.Left(middle) + "...") <= limit) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return full.Left(low) + "...";
}

// The row model.

VirtualItem::VirtualItem(int index, const OwnerDrawRecord& record)
    : m_nIndex(index),
      m_strRightText(record.strRightText),
      m_strDescription(record.strDescription),
      m_strTitle(record.strTitle) {}

void VirtualItem::SetLayout(int width, const wxSize& picture, const OwnerDrawMeasure& measure) {
    m_layout = LayOutOwnerDrawRow(width, picture, m_strDescription, measure);
    // Only the size is set here; the position in m_rect is left as it was. The width may exceed
    // the one asked for when the thumbnail needs more room.
    m_rect.SetSize(wxSize(std::max(width, m_layout.minimum.x), m_layout.nHeight));
}

// The row window.

wxBEGIN_EVENT_TABLE(wxOwnerDrawPanelItem, wxPanel)
    EVT_PAINT(wxOwnerDrawPanelItem::OnPaint)
    EVT_SIZE(wxOwnerDrawPanelItem::OnSize)
    EVT_ERASE_BACKGROUND(wxOwnerDrawPanelItem::OnEraseBackground)
    EVT_LEFT_DOWN(wxOwnerDrawPanelItem::OnLeftDown)
    EVT_ENTER_WINDOW(wxOwnerDrawPanelItem::OnEnter)
    EVT_LEAVE_WINDOW(wxOwnerDrawPanelItem::OnLeave)
wxEND_EVENT_TABLE()

wxIMPLEMENT_DYNAMIC_CLASS(wxOwnerDrawPanelItem, wxPanel);

// Hide has to come before Create, because a window created without it starts out shown. The parent
// must be a wxOwnerDrawPanel, as the measuring code casts to that type unchecked.
wxOwnerDrawPanelItem::wxOwnerDrawPanelItem(wxOwnerDrawPanel* parent) {
    Hide();  // made hidden; the panel shows it once it has a row
    Create(parent);
}

bool wxOwnerDrawPanelItem::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                  const wxSize& size, long style, const wxString& name) {
    if (!wxPanel::Create(parent, id, pos, size, style, name)) return false;
    // Keeps erase events coming. The row is drawn in OnEraseBackground and OnPaint draws nothing,
    // so a style that suppresses those events would leave the row blank.
    SetBackgroundStyle(wxBG_STYLE_ERASE);
    return true;
}

// Points this window at another row, so one window can serve different rows in turn. Hover belongs
// to the window and not to the row, and is left alone.
void wxOwnerDrawPanelItem::ShowRow(const VirtualItem& row, wxImageList* images) {
    m_nIndex = row.GetIndex();
    m_strRightText = row.GetRightText();
    m_strDescription = row.GetDescription();
    m_strTitle = row.GetTitle();
    m_bSelected = row.IsSelected();
    int image = -1;
    if (images && images->GetImageCount() > 0)
        image = std::min(m_nIndex, images->GetImageCount() - 1);
    // The scaled thumbnail is kept while list and image stay the same. Rows past the last image
    // share it: with 3 images, row 7 shows image 2.
    if (images != m_pImages || image != m_nImage) {
        m_pImages = images;
        m_nImage = image;
        m_thumbnail = wxBitmap();
    }
    // The row's width is already raised to its minimum, so laying out again with it gives the same
    // result.
    ApplyLayout(row.GetRect().width);
    SetSize(row.GetRect().GetSize());
    Refresh();
}

void wxOwnerDrawPanelItem::ApplyLayout(int width) {
    // Starts as 0 by 0, which the layout takes as no thumbnail when there is no image.
    wxSize picture;
    // An image list without the image leaves the size as it was.
    if (m_pImages && m_nImage >= 0) (void)m_pImages->GetSize(m_nImage, picture.x, picture.y);
    auto* panel = static_cast<wxOwnerDrawPanel*>(GetParent());
    m_layout = LayOutOwnerDrawRow(width, picture, m_strDescription,
                                  [panel](const wxString& text, int& w, int& h, int& descent) {
                                      panel->Measure(text, w, h, descent);
                                  });
    // Scaling happens only after ShowRow dropped the old bitmap, or when none could be made
    // before.
    if (!m_thumbnail.IsOk() && m_pImages && m_nImage >= 0 && m_layout.thumbnail.x > 0) {
        const wxImage picture = m_pImages->GetBitmap(m_nImage).ConvertToImage();
        if (picture.IsOk()) {
            m_thumbnail = wxBitmap(
                picture.Scale(m_layout.thumbnail.x, m_layout.thumbnail.y, wxIMAGE_QUALITY_NORMAL));
        }
    }
}

void wxOwnerDrawPanelItem::SetSelected(bool selected) {
    if (m_bSelected == selected) return;
    m_bSelected = selected;
    Refresh();
}

void wxOwnerDrawPanelItem::SetHover(bool hover) {
    if (m_bHover == hover) return;
    m_bHover = hover;
    Refresh();
}

// Neither the right-hand text nor the title takes part in the row layout. Their places are worked
// out while drawing, so a repaint is enough.
void wxOwnerDrawPanelItem::SetRightText(const wxString& text) {
    m_strRightText = text;
    Refresh();
}

void wxOwnerDrawPanelItem::SetTitle(const wxString& title) {
    m_strTitle = title;
    Refresh();
}

int wxOwnerDrawPanelItem::TextWidth(const wxString& text) const {
    int width = 0;
    int height = 0;
    int descent = 0;
    static_cast<wxOwnerDrawPanel*>(GetParent())->Measure(text, width, height, descent);
    return width;
}

int wxOwnerDrawPanelItem::GetRightTextX() const {
    return GetClientSize().x - TextWidth(m_strRightText) - kOwnerDrawMargin;
}

wxString wxOwnerDrawPanelItem::GetShownTitle() const {
    return OwnerDrawRowTitle(m_nIndex, m_strTitle, GetRightTextX(),
                             [this](const wxString& text) { return TextWidth(text); });
}

void wxOwnerDrawPanelItem::DrawRow(wxDC& dc) {
    const wxSize size = GetClientSize();
    const int width = size.x;
    const int height = size.y;
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();

    // The state's background picture, stretched to the window.
    if (m_backgroundSize != size) {
        // The scaled backgrounds fit one window size only, so all of them go when it changes. Each
        // state's picture is then scaled again on first use.
        m_backgroundSize = size;
        for (auto& bitmap : m_backgrounds) bitmap = wxBitmap();
    }
    // Selection wins over hover.
    const OwnerDrawBackground kind = m_bSelected ? OwnerDrawBackground::Selected
                                     : m_bHover  ? OwnerDrawBackground::Hover
                                                 : OwnerDrawBackground::Normal;
    wxBitmap& background = m_backgrounds[static_cast<int>(kind)];
    if (!background.IsOk() && width > 0 && height > 0) {
        background = wxBitmap(
            wxOwnerDrawPanel::Background(kind).Scale(width, height, wxIMAGE_QUALITY_NORMAL));
    }
    if (background.IsOk()) dc.DrawBitmap(background, 0, 0);

    const wxColour& band = (m_bSelected || m_bHover) ? kOwnerDrawBandSelected : kOwnerDrawBandPlain;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(band));
    dc.DrawRectangle(0, 0, width, kOwnerDrawBandHeight);

    const wxPen border(kOwnerDrawBorder);
    dc.SetPen(border);
    dc.DrawLine(0, 0, width - 1, 0);
    dc.DrawLine(width - 1, 0, width - 1, height - 1);
    dc.DrawLine(width - 1, height - 1, 0, height - 1);
    dc.DrawLine(0, height - 1, 0, 0);

    // The rounded corners: the top-left one, mirrored to the other three.
    static const wxPoint corner[13] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {2, 0},
                                       {3, 0}, {4, 0}, {1, 1}, {2, 1}, {1, 2}, {1, 3}};
    dc.SetBrush(wxBrush(band));
    // Bit 0 of mirror flips x and bit 1 flips y. At width 200, the point {4, 0} becomes x = 195
    // for the top-right corner. The border pen is still set, so it outlines each corner.
    for (int mirror = 0; mirror < 4; ++mirror) {
        wxPoint points[13];
        for (int k = 0; k < 13; ++k) {
            points[k].x = (mirror & 1) ? width - 1 - corner[k].x : corner[k].x;
            points[k].y = (mirror & 2) ? height - 1 - corner[k].y : corner[k].y;
        }
        dc.DrawPolygon(13, points);
    }

    // A memory DC does not take over the window's font, so it is set before any text is drawn.
    dc.SetFont(GetParent()->GetFont());
    dc.SetTextForeground(*wxBLACK);
    if (m_thumbnail.IsOk()) dc.DrawBitmap(m_thumbnail, m_layout.thumbnailAt);
    for (const OwnerDrawRowLayout::Line& line : m_layout.lines)
        dc.DrawText(line.text, line.x, line.y);
    dc.DrawText(m_strRightText, GetRightTextX(), 1);
    dc.DrawText(GetShownTitle(), kOwnerDrawMargin, 1);
}

void wxOwnerDrawPanelItem::OnEraseBackground(wxEraseEvent& event) {
    const wxSize size = GetClientSize();
    // A bitmap cannot be made with an empty size, and there is nothing to show then.
    if (size.x <= 0 || size.y <= 0) return;
    // Drawn off the screen first, so that a redraw never flickers.
    wxBitmap buffer(size);
    {
        // The inner scope ends the memory DC, which releases the bitmap before it is drawn
        // elsewhere.
        wxMemoryDC memory(buffer);
        DrawRow(memory);
    }
    if (wxDC* dc = event.GetDC()) {
        dc->DrawBitmap(buffer, 0, 0);
    } else {
        wxClientDC client(this);
        client.DrawBitmap(buffer, 0, 0);
    }
}

void wxOwnerDrawPanelItem::OnPaint(wxPaintEvent& event) { event.Skip(); }

void wxOwnerDrawPanelItem::OnSize(wxSizeEvent&) {
    // The row's layout is the panel's to give; the toolkit's default layout does not run.
}

void wxOwnerDrawPanelItem::OnLeftDown(wxMouseEvent&) {
    // The index is the one from the latest ShowRow. A parent of another type makes the cast null
    // and the click is ignored.
    if (auto* panel = wxDynamicCast(GetParent(), wxOwnerDrawPanel)) panel->OnRowClicked(m_nIndex);
}

void wxOwnerDrawPanelItem::OnEnter(wxMouseEvent&) { SetHover(true); }

void wxOwnerDrawPanelItem::OnLeave(wxMouseEvent&) { SetHover(false); }

}  // namespace player

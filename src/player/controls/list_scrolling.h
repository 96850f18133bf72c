// The vertical scrolling of the player's drawn lists (the scene list, the trim sections): a
// panel of rows beside a scroll bar that shows only when the rows are taller than the list,
// a thumb on a scale of 100, and the wheel. The list keeps the rows' offset itself (0 or
// negative: how far the rows have been moved up); these functions say what an offset, a
// thumb or a size becomes, and the list then moves or rebinds its rows.
#pragma once

#include <wx/gdicmn.h>

namespace player {

inline constexpr int kListScrollRange = 100;

// Whether the thumb was last moved to the bottom. Each kind of list holds one for all its
// lists: while it is set, a move of the thumb away from the bottom only clears it, so the
// first step back up from the bottom does not scroll.
class ListScrollBottomState {
public:
    bool IsSet() const { return m_bSet; }
    void Set(bool set) { m_bSet = set; }

private:
    bool m_bSet = false;
};

// Where the panel and the scroll bar go in a list of width x height.
struct ListScrollLayout {
    bool bScrollBar = false;  // shown only when the content is higher than the list
    wxRect panel;
    wxRect scrollBar;
    int nThumbSize = 0;  // on the scale of 100; the page is the same
};
ListScrollLayout LayOutScrolledList(int width, int height, int contentHeight, int scrollBarWidth);

// trunc(100 / (content / (height + 0.1) + 1)).
int ListThumbSize(int contentHeight, int viewHeight);

// The thumb's position for an offset: trunc(|offset| / (content - panel) x 100), within
// 0 to 100; 0 when the content is no higher than the panel.
int ListThumbFromOffset(int offset, int contentHeight, int panelHeight);

// The offset a move of the thumb to position asks for (with currentOffset when it only
// leaves the bottom); a thumb that reaches the end aligns the last row to the bottom.
int ListOffsetFromThumb(int position, int thumbSize, int contentHeight, int panelHeight,
                        int currentOffset, ListScrollBottomState& bottom);

// The offset after a turn of the wheel by rotation, kept within [-(content - panel), 0]:
// down stops with the last row at the bottom, up with the first row at the top. Unchanged
// when the content fits.
int ListOffsetFromWheel(int offset, int rotation, int contentHeight, int panelHeight);

// Whether a row from top to bottom (content coordinates) lies wholly in the view.
bool IsRowFullyVisible(int top, int bottom, int offset, int panelHeight);

}  // namespace player

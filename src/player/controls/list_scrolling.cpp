/*
 * Converts between the rows' offset, the thumb and the list's sizes. The layout decides whether a
 * bar is needed and sizes its thumb; thumb moves and wheel turns become offsets, and an offset
 * becomes a thumb position. The only state is the bottom flag the caller passes in.
 */
#include "controls/list_scrolling.h"

#include <algorithm>
#include <cstdlib>

namespace player {

ListScrollLayout LayOutScrolledList(int width, int height, int contentHeight, int scrollBarWidth) {
    ListScrollLayout layout;
    if (contentHeight <= height) {
        layout.panel = wxRect(0, 0, width, height);
        return layout;
    }
    layout.bScrollBar = true;
    layout.panel = wxRect(0, 0, std::max(0, width - scrollBarWidth), height);
    layout.scrollBar = wxRect(std::max(0, width - scrollBarWidth), 0, scrollBarWidth, height);
    layout.nThumbSize = ListThumbSize(contentHeight, height);
    return layout;
}

int ListThumbSize(int contentHeight, int viewHeight) {
    // The 0.1 keeps a view of height 0 from dividing by zero. Content of 1000 in a view of 400
    // gives 3.499 pages and a thumb of 28.
    const double pages = contentHeight / (viewHeight + 0.1) + 1.0;
    return static_cast<int>(kListScrollRange / pages);
}

int ListThumbFromOffset(int offset, int contentHeight, int panelHeight) {
    const int extra = contentHeight - panelHeight;
    if (extra <= 0) return 0;
    const int position =
        static_cast<int>(static_cast<double>(std::abs(offset)) / extra * kListScrollRange);
    return std::clamp(position, 0, kListScrollRange);
}

int ListOffsetFromThumb(int position, int thumbSize, int contentHeight, int panelHeight,
                        int currentOffset, ListScrollBottomState& bottom) {
    const int extra = std::max(0, contentHeight - panelHeight);
    // With a thumb of 28 and 600 pixels hidden, position 72 gives -600; 36 gives -216 once the
    // flag is clear.
    if (position + thumbSize >= kListScrollRange) {
        bottom.Set(true);
        return -extra;
    }
    if (bottom.IsSet()) {
        bottom.Set(false);
        return currentOffset;
    }
    return -(extra * position / kListScrollRange);
}

int ListOffsetFromWheel(int offset, int rotation, int contentHeight, int panelHeight) {
    const int extra = contentHeight - panelHeight;
    if (extra <= 0) return offset;
    // std::clamp needs its lower bound no greater than the upper, which the return above ensures.
    return std::clamp(offset + rotation, -extra, 0);
}

bool IsRowFullyVisible(int top, int bottom, int offset, int panelHeight) {
    const int viewTop = -offset;
    return top >= viewTop && bottom <= viewTop + panelHeight;
}

}  // namespace player

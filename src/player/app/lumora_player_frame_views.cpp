// The frame's three view modes and the rules of its two sashes.
#include "app/lumora_player_frame.h"
#include "app/small_video_panel.h"

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cstdint>

#include "util/player_ids.h"
#include "document/chapter_node.h"

namespace {

// The least position the outer sash gets when a view splits the window again: 250 becomes 304,
// while 420 stays.
constexpr int kOuterSash = 304;

}  // namespace

// Brings both splitters back to two panes, whichever view was shown before. A splitter that is
// already split keeps its sash.
void LumoraPlayerFrame::SplitBoth(int outerSash) {
    if (!m_pOuterSplitter->IsSplit())
        m_pOuterSplitter->SplitVertically(m_pLeftColumn, m_pRightPane, outerSash);
    if (!m_pInnerSplitter->IsSplit())
        m_pInnerSplitter->SplitHorizontally(m_pLeftPane, m_pChapterPanel, m_nInnerSash);
}

// Call it before the inner splitter is unsplit, as the position is lost then. m_nInnerSash is what
// the next split starts from.
void LumoraPlayerFrame::KeepInnerSash() {
    if (m_pInnerSplitter->IsSplit() && m_pInnerSplitter->GetSashPosition() > 0)
        m_nInnerSash = m_pInnerSplitter->GetSashPosition();
}

void LumoraPlayerFrame::CheckViewItem(int id) {
    for (int item : {ID_MENU_DUAL_VIDEO, ID_MENU_LEFT_VIDEO, ID_MENU_RIGHT_VIDEO})
        m_pViewMenu->Check(item, item == id);
}

// Releasing a tool leaves the other two alone; pressing one releases them.
void LumoraPlayerFrame::ToggleViewTool(int tool, bool down) {
    for (int other : {ID_TOOL_DUAL_VIDEO, ID_TOOL_LEFT_VIDEO, ID_TOOL_RIGHT_VIDEO}) {
        if (other != tool && down) m_pToolBar->ToggleTool(other, false);
    }
    m_pToolBar->ToggleTool(tool, down);
}

void LumoraPlayerFrame::OnDualVideo(wxCommandEvent&) {
    CheckViewItem(ID_MENU_DUAL_VIDEO);
    if (!m_pOuterSplitter->IsSplit()) {
        const int sash = std::max(m_pOuterSplitter->GetSashPosition(), kOuterSash);
        m_pOuterSplitter->SplitVertically(m_pLeftColumn, m_pRightPane, sash);
    }
    const player::ChapterNode* chapter = CurrentChapter();
    if (chapter && chapter->GetMediaList().GetCount() < 2) {
        // One medium plays in the right pane: the chapter panel fills the left column.
        KeepInnerSash();
        if (m_pInnerSplitter->IsSplit()) m_pInnerSplitter->Unsplit(m_pLeftPane);
        m_pRightVideo->ShowToolBar(true);
    } else {
        // Also taken when there is no current chapter, so an empty player shows both video panes.
        if (!m_pInnerSplitter->IsSplit())
            m_pInnerSplitter->SplitHorizontally(m_pLeftPane, m_pChapterPanel, m_nInnerSash);
        m_pRightVideo->ShowToolBar(false);
        m_pLeftVideo->ShowToolBar(true);
    }
    // Without an opened document the tool stays up although the menu item is checked.
    ToggleViewTool(ID_TOOL_DUAL_VIDEO, m_bDocumentOpened);
    LayoutFrame();
}

void LumoraPlayerFrame::OnLeftVideoOnly(wxCommandEvent&) {
    CheckViewItem(ID_MENU_LEFT_VIDEO);
    // Coming from the right-only view, the left column is out of the window. Both splits are
    // restored first so that the two Unsplit calls below have a pane to remove.
    SplitBoth(std::max(m_pOuterSplitter->GetSashPosition(), kOuterSash));
    KeepInnerSash();
    m_pInnerSplitter->Unsplit(m_pChapterPanel);
    m_pOuterSplitter->Unsplit(m_pRightPane);
    ToggleViewTool(ID_TOOL_LEFT_VIDEO, true);
    LayoutFrame();
}

void LumoraPlayerFrame::OnRightVideoOnly(wxCommandEvent&) {
    CheckViewItem(ID_MENU_RIGHT_VIDEO);
    SplitBoth(std::max(m_pOuterSplitter->GetSashPosition(), kOuterSash));
    // The chapter panel leaves with the column. The inner splitter stays split inside it, ready
    // for the next view.
    m_pOuterSplitter->Unsplit(m_pLeftColumn);
    m_pRightVideo->ShowToolBar(true);
    ToggleViewTool(ID_TOOL_RIGHT_VIDEO, true);
    LayoutFrame();
}

void LumoraPlayerFrame::OnViewTool(wxCommandEvent& event) {
    // Relies on the three tool ids having the same order and spacing as the three menu ids: the
    // tool two after ID_TOOL_DUAL_VIDEO maps to the item two after ID_MENU_DUAL_VIDEO.
    const int item = event.GetId() - ID_TOOL_DUAL_VIDEO + ID_MENU_DUAL_VIDEO;
    CheckViewItem(item);
    // SendMenuCommand's answer only says whether a handler ran.
    (void)SendMenuCommand(item);
}

// Moves the inner sash so that the left video keeps its aspect at the new column width. It applies
// to chapters with exactly two media.
void LumoraPlayerFrame::OnOuterSashChanged(wxSplitterEvent& event) {
    const int requested = event.GetSashPosition();
    // A sash too near the right edge is not followed: at a client width of 900, a request for 850
    // leaves 50 for the right pane.
    if (m_pOuterSplitter->GetClientSize().GetWidth() - requested < m_nMinSash) return;
    const player::ChapterNode* chapter = CurrentChapter();
    if (!chapter || chapter->GetMediaList().GetCount() != 2) return;
    const player::MediaNode& first = chapter->GetMediaList().GetMediaNode(0);
    const unsigned width = static_cast<std::uint16_t>(first.nVideoWidth);
    const unsigned height = static_cast<std::uint16_t>(first.nVideoHeight);
    // A medium without video (or without the element) has no aspect to keep.
    if (width == 0) return;
    // For a 640 by 480 video and a sash at 400 this gives 480 * 400 / 640 = 300. The 64-bit
    // product cannot overflow before the division.
    m_pInnerSplitter->SetSashPosition(int(std::int64_t(height) * requested / width), true);
}

void LumoraPlayerFrame::OnInnerSashChanged(wxSplitterEvent& event) {
    // A sash dragged above the minimum is put back to m_nMinSash, so the upper pane keeps at least
    // that height.
    m_pInnerSplitter->SetSashPosition(std::max(event.GetSashPosition(), m_nMinSash), true);
}

// Edit > Chapter as the user drives it: the frame's menu item opens the dialog (shown, not
// modal, for the test's body), the body selects chapters in its list and presses its tools.
#pragma once

#include <gtest/gtest.h>

#include <wx/aui/auibar.h>
#include <wx/listbox.h>

#include <functional>

#include "app/chapter_dialog.h"
#include "app/lumora_player_frame.h"
#include "util/player_ids.h"
#include "wx_test_app.h"

namespace chapter_dialog_driving {

// Sends Edit > Chapter to the frame and hands the dialog it opens to body; whether it opened.
inline bool EditChapters(LumoraPlayerFrame* frame,
                         const std::function<void(ChapterDialog&)>& body) {
    bool ran = false;
    ChapterDialog::SetRunner([&](ChapterDialog& dialog) {
        ran = true;
        // Mapped before the body goes on: a map notice that came after the dialog's own
        // hide would show it again.
        EXPECT_TRUE(v7test::ShowUntilMapped(dialog));
        v7test::RunEvents(100);
        body(dialog);
        return 0;
    });
    wxCommandEvent item(wxEVT_MENU, ID_MENU_EDIT_CHAPTER);
    item.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(item);
    ChapterDialog::SetRunner(nullptr);
    v7test::RunEvents(100);
    return ran;
}

// The list's item selected, as a click on it reports.
inline void Select(ChapterDialog& dialog, int item) {
    wxListBox* list = dialog.GetChapterList();
    list->SetSelection(item);
    wxCommandEvent selected(wxEVT_LISTBOX, ChapterDialog::ID_LIST);
    selected.SetInt(item);
    selected.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(selected);
}

// A tool of the dialog's toolbar pressed.
inline void Tool(ChapterDialog& dialog, int id) {
    wxCommandEvent tool(wxEVT_TOOL, id);
    tool.SetEventObject(dialog.GetToolBar());
    dialog.GetToolBar()->GetEventHandler()->ProcessEvent(tool);
    v7test::RunEvents(30);
}

}  // namespace chapter_dialog_driving

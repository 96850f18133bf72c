#include "pages/page_events.h"

#include <wx/event.h>

#include "util/player_ids.h"
#include "document/chapter_navigation.h"
#include "document/main_frame_helper.h"

namespace player {

void PostToMainFrame(int id, int value) {
    wxEvtHandler* frame = GetMainFrameHandler();
    if (!frame) return;
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetInt(value);
    wxPostEvent(frame, command);
}

void PostPlayScene(int chapterPosition, int scene) {
    if (scene < 0) return;
    if (chapterPosition == ChapterNodeManager::GetInstance()->GetCurrentChapterIndex()) {
        // Beyond the scene items lie the chapters' play-time events.
        if (scene > ID_SCENE_ITEM_LAST - ID_SCENE_ITEM_FIRST) return;
        PostToMainFrame(ID_SCENE_ITEM_FIRST + scene, 0);
        return;
    }
    const int chapterItem = ChapterItemId(chapterPosition);
    if (chapterItem >= 0) PostToMainFrame(chapterItem, scene);
}

}  // namespace player

/*
 * Passes a play-time event on to a chapter's pages, skipping those that are null, after checking
 * chapter and time.
 */
#include "app/sync_scenes_keywords_command.h"

#include "util/player_ids.h"
#include "document/chapter_navigation.h"
#include "pages/keywords_panel.h"
#include "pages/notes_panel.h"
#include "pages/title_panel.h"
#include "pages/video_scenes_panel.h"

bool SyncScenesKeywordsToVideoCommand::Execute(wxCommandEvent& event) {
    // With chapter index 2 current, only the base id plus 2 passes; other chapters' events count
    // as handled.
    if (event.GetId() - ID_CMD_CHAPTER_PLAY_TIME !=
        player::ChapterNodeManager::GetInstance()->GetCurrentChapterIndex())
        return true;
    const long seconds = event.GetExtraLong();
    // The pages take an int of milliseconds; a time beyond that is no scene's.
    if (seconds < 0 || seconds > 2000000) return true;
    // The limit above keeps the product at 2000000000 or less, within a 32-bit int.
    const int ms = static_cast<int>(seconds * 1000);
    if (m_pScenesPage) m_pScenesPage->SyncToTime(ms);
    if (m_pTitlePage) m_pTitlePage->SyncToTime(ms);
    if (m_pKeywordsPage) m_pKeywordsPage->OnPlayTime(ms);
    if (m_pNotesPage) m_pNotesPage->OnPlayTime(ms);
    return true;
}

#pragma once
// SyncScenesKeywordsToVideoCommand: keeps one chapter's scene, title, keywords and notes
// pages in step with the playing time. The chapter panel holds one per chapter panel under
// 11500 + the chapter's position; the engine's play-time events of that id (whole seconds
// in the extra value) run it, and only those of the navigator's current chapter count.

#include "util/work_item_command.h"

namespace player {
class KeywordsPanel;
class NotesPanel;
class TitlePanel;
class VideoScenesPanel;
}  // namespace player

class SyncScenesKeywordsToVideoCommand : public IWorkItemCommand {
public:
    // The pages are not owned; whoever destroys them removes the command first.
    SyncScenesKeywordsToVideoCommand(player::VideoScenesPanel* scenes, player::TitlePanel* title,
                                     player::NotesPanel* notes, player::KeywordsPanel* keywords)
        : m_pScenesPage(scenes),
          m_pTitlePage(title),
          m_pNotesPage(notes),
          m_pKeywordsPage(keywords) {}
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent& event) override;

private:
    player::VideoScenesPanel* m_pScenesPage;
    player::TitlePanel* m_pTitlePage;
    player::NotesPanel* m_pNotesPage;
    player::KeywordsPanel* m_pKeywordsPage;
};

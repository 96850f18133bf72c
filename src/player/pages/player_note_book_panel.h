// PlayerNoteBookPanel: one chapter's notebook with its four pages, "Scene", "Title",
// "Keywords" and "Note". It builds and holds the pages; each page reads the chapter from
// the navigator itself.
#pragma once

#include <wx/notebook.h>

namespace player {

class KeywordsPanel;
class NotesPanel;
class TitlePanel;
class VideoScenesPanel;

class PlayerNoteBookPanel : public wxNotebook {
public:
    PlayerNoteBookPanel() = default;
    // Made hidden, with its pages; whoever fills it shows it.
    PlayerNoteBookPanel(wxWindow* parent, int chapter, wxWindowID id = wxID_ANY,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                        long style = 0);

    // Every page loads the chapter again: scenes, titles, keywords, notes.
    void ReloadPages();

    VideoScenesPanel* GetScenesPage() const { return m_pScenesPage; }
    TitlePanel* GetTitlePage() const { return m_pTitlePage; }
    KeywordsPanel* GetKeywordsPage() const { return m_pKeywordsPage; }
    NotesPanel* GetNotesPage() const { return m_pNotesPage; }
    int GetChapterIndex() const { return m_nChapterIndex; }

private:
    void CreatePages();
    void KeepRoomForPages();
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
    void OnSize(wxSizeEvent& event) { event.Skip(); }

    VideoScenesPanel* m_pScenesPage = nullptr;
    TitlePanel* m_pTitlePage = nullptr;
    KeywordsPanel* m_pKeywordsPage = nullptr;
    NotesPanel* m_pNotesPage = nullptr;
    int m_nChapterIndex = -1;

    wxDECLARE_DYNAMIC_CLASS(PlayerNoteBookPanel);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace player

#include "pages/player_note_book_panel.h"

#include <wx/intl.h>

#include "pages/keywords_panel.h"
#include "pages/notes_panel.h"
#include "pages/page_icons.h"
#include "pages/title_panel.h"
#include "pages/video_scenes_panel.h"

namespace player {

wxBEGIN_EVENT_TABLE(PlayerNoteBookPanel, wxNotebook)
    EVT_SIZE(PlayerNoteBookPanel::OnSize)
wxEND_EVENT_TABLE()

wxIMPLEMENT_DYNAMIC_CLASS(PlayerNoteBookPanel, wxNotebook);

PlayerNoteBookPanel::PlayerNoteBookPanel(wxWindow* parent, int chapter, wxWindowID id, const wxPoint& pos,
                                         const wxSize& size, long style)
    : m_nChapterIndex(chapter) {
    (void)wxNotebook::Create(parent, id, pos, size, style, "notebook");
    Hide();
    CreatePages();
}

void PlayerNoteBookPanel::CreatePages() {
    // The notebook owns the list from here on.
    AssignImageList(MakePageImageList().release());
    const long style = wxTAB_TRAVERSAL | wxBORDER_SUNKEN;
    m_pScenesPage = new VideoScenesPanel(this, m_nChapterIndex, VideoScenesPanel::kPageId, wxDefaultPosition,
                                         wxDefaultSize, style);
    (void)AddPage(m_pScenesPage, _("Scene"), false, 0);
    m_pTitlePage = new TitlePanel(this, m_nChapterIndex, TitlePanel::kPageId, wxDefaultPosition, wxDefaultSize, style);
    (void)AddPage(m_pTitlePage, _("Title"), false, 1);
    m_pKeywordsPage =
        new KeywordsPanel(this, m_nChapterIndex, KeywordsPanel::kPageId, wxDefaultPosition, wxDefaultSize, style);
    (void)AddPage(m_pKeywordsPage, _("Keywords"), false, 2);
    m_pNotesPage = new NotesPanel(this, m_nChapterIndex, NotesPanel::kPageId, wxDefaultPosition, wxDefaultSize, style);
    (void)AddPage(m_pNotesPage, _("Note"), false, 3);
    (void)SetSelection(0);
}

void PlayerNoteBookPanel::ReloadPages() {
    if (m_pScenesPage) m_pScenesPage->Reload();
    if (m_pTitlePage) m_pTitlePage->Reload();
    if (m_pKeywordsPage) m_pKeywordsPage->Reload();
    if (m_pNotesPage) m_pNotesPage->Reload();
}

}  // namespace player

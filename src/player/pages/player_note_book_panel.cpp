#include "pages/player_note_book_panel.h"

#include <wx/intl.h>

#include <algorithm>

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
    // Each page lays its list or text out at once, at the size it is made with: at
    // the toolkit's tiny default that list would be narrower than its own scroll
    // bar, which GTK complains of when the page is first shown, before the book
    // has sized it. KeepRoomForPages corrects the size once the pages exist.
    const wxSize page = GetClientSize();
    m_pScenesPage =
        new VideoScenesPanel(this, m_nChapterIndex, VideoScenesPanel::kPageId, wxDefaultPosition, page, style);
    (void)AddPage(m_pScenesPage, _("Scene"), false, 0);
    m_pTitlePage = new TitlePanel(this, m_nChapterIndex, TitlePanel::kPageId, wxDefaultPosition, page, style);
    (void)AddPage(m_pTitlePage, _("Title"), false, 1);
    m_pKeywordsPage = new KeywordsPanel(this, m_nChapterIndex, KeywordsPanel::kPageId, wxDefaultPosition, page, style);
    (void)AddPage(m_pKeywordsPage, _("Keywords"), false, 2);
    m_pNotesPage = new NotesPanel(this, m_nChapterIndex, NotesPanel::kPageId, wxDefaultPosition, page, style);
    (void)AddPage(m_pNotesPage, _("Note"), false, 3);
    (void)SetSelection(0);
    KeepRoomForPages();
}

void PlayerNoteBookPanel::KeepRoomForPages() {
    SetMinSize(wxSize(-1, GetBestSize().y));
    SetSize(GetSize());
    // The pages were laid out at the book's first size; they get the room they
    // have now before GTK first shows them.
    const wxSize tabs = CalcSizeFromPage(wxSize(0, 0));
    const wxSize page(std::max(1, GetSize().x - tabs.x), std::max(1, GetSize().y - tabs.y));
    for (size_t i = 0; i < GetPageCount(); ++i) {
        GetPage(i)->SetSize(page);
        GetPage(i)->Layout();
    }
}

void PlayerNoteBookPanel::ReloadPages() {
    if (m_pScenesPage) m_pScenesPage->Reload();
    if (m_pTitlePage) m_pTitlePage->Reload();
    if (m_pKeywordsPage) m_pKeywordsPage->Reload();
    if (m_pNotesPage) m_pNotesPage->Reload();
}

void PlayerNoteBookPanel::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    // Never lower than the tabs and the pages' lists ask for: a list laid out in
    // less has a negative size to GTK. In a chapter panel lower than that the
    // book's foot is cut off instead.
    const int lowest = GetMinSize().y;
    if (height >= 0 && height < lowest) height = lowest;
    wxNotebook::DoSetSize(x, y, width, height, sizeFlags);
}

}  // namespace player

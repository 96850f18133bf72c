#include "pages/player_note_book_panel.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include <algorithm>

#include "pages/keywords_panel.h"
#include "pages/notes_panel.h"
#include "pages/page_icons.h"
#include "pages/title_panel.h"
#include "pages/video_scenes_panel.h"
#include "v7_common/native_min_size.h"

namespace player {

wxBEGIN_EVENT_TABLE(PlayerNoteBookPanel, wxNotebook)
    EVT_SIZE(PlayerNoteBookPanel::OnSize)
wxEND_EVENT_TABLE()

wxIMPLEMENT_DYNAMIC_CLASS(PlayerNoteBookPanel, wxNotebook);

PlayerNoteBookPanel::PlayerNoteBookPanel(wxWindow* parent, int chapter, wxWindowID id,
                                         const wxPoint& pos, const wxSize& size, long style)
    : m_nChapterIndex(chapter) {
    if (!wxNotebook::Create(parent, id, pos, size, style, "notebook"))
        wxFAIL_MSG("wxNotebook::Create(parent, id, pos, size, style, \"notebook\")");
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
    m_pScenesPage = new VideoScenesPanel(this, m_nChapterIndex, VideoScenesPanel::kPageId,
                                         wxDefaultPosition, page, style);
    // AddPage fails only for a page of another parent, and these are the book's own.
    (void)AddPage(m_pScenesPage, _("Scene"), false, 0);
    m_pTitlePage =
        new TitlePanel(this, m_nChapterIndex, TitlePanel::kPageId, wxDefaultPosition, page, style);
    // AddPage fails only for a page of another parent, and these are the book's own.
    (void)AddPage(m_pTitlePage, _("Title"), false, 1);
    m_pKeywordsPage = new KeywordsPanel(this, m_nChapterIndex, KeywordsPanel::kPageId,
                                        wxDefaultPosition, page, style);
    // AddPage fails only for a page of another parent, and these are the book's own.
    (void)AddPage(m_pKeywordsPage, _("Keywords"), false, 2);
    m_pNotesPage =
        new NotesPanel(this, m_nChapterIndex, NotesPanel::kPageId, wxDefaultPosition, page, style);
    // AddPage fails only for a page of another parent, and these are the book's own.
    (void)AddPage(m_pNotesPage, _("Note"), false, 3);
    // The old selection it answers is not needed.
    (void)SetSelection(0);
    KeepRoomForPages();
}

namespace {

// What a page's sizer needs at least: its controls' least sizes (GTK's own among
// them) with their borders, not the natural sizes a list of many rows asks for.
wxSize LeastPageSize(wxWindow& page) {
    wxSize least(0, 0);
    wxSizer* sizer = page.GetSizer();
    if (sizer == nullptr) return least;
    for (wxSizerItem* item : sizer->GetChildren()) {
        wxWindow* control = item->GetWindow();
        if (control == nullptr) continue;
        v7::common::KeepNativeMinSize(*control);
        const wxSize controlLeast = control->GetMinSize();
        const int border = item->GetBorder();
        const int flags = item->GetFlag();
        const int across = std::max(0, controlLeast.x) + ((flags & wxLEFT) ? border : 0) +
                           ((flags & wxRIGHT) ? border : 0);
        const int down = std::max(0, controlLeast.y) + ((flags & wxTOP) ? border : 0) +
                         ((flags & wxBOTTOM) ? border : 0);
        least.x = std::max(least.x, across);
        least.y += down;
    }
    const wxSize frame = page.GetSize() - page.GetClientSize();
    return least + frame;
}

}  // namespace

void PlayerNoteBookPanel::KeepRoomForPages() {
    // GTK counts the tabs of a shown book only.
    const bool shown = IsShown();
    wxNotebook::Show(true);
    SetMinSize(wxDefaultSize);
    v7::common::KeepNativeMinSize(*this);  // the row of tabs
    wxSize pages(0, 0);
    for (size_t i = 0; i < GetPageCount(); ++i) {
        const wxSize least = LeastPageSize(*GetPage(i));
        pages.x = std::max(pages.x, least.x);
        pages.y = std::max(pages.y, least.y);
    }
    const wxSize tabs = GetMinSize();
    SetMinSize(wxSize(std::max(tabs.x, pages.x), tabs.y + pages.y));
    wxNotebook::Show(shown);
    SetSize(GetSize());
    // The pages were laid out at the book's first size; they get the room they
    // have now before GTK first shows them.
    const wxSize overhead = CalcSizeFromPage(wxSize(0, 0));
    const wxSize page(std::max(1, GetSize().x - overhead.x), std::max(1, GetSize().y - overhead.y));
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
    // A list with rows may need more room than an empty one did.
    KeepRoomForPages();
}

void PlayerNoteBookPanel::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    // Never smaller than the tabs and the pages' lists ask for: a list laid out in
    // less has a negative size to GTK. In a smaller chapter panel the book's edge
    // is cut off instead.
    const wxSize least = GetMinSize();
    if (width >= 0 && width < least.x) width = least.x;
    if (height >= 0 && height < least.y) height = least.y;
    wxNotebook::DoSetSize(x, y, width, height, sizeFlags);
}

}  // namespace player

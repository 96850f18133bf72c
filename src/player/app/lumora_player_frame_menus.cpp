// The frame's menus, toolbar, status bar and panels.
#include "app/lumora_player_frame.h"
#include "app/small_video_panel.h"

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "app/chapter_fold_panel_bar.h"
#include "util/player_ids.h"
#include "app/player_images.h"
#include "util/lms_session.h"
#include "v7_common/frame_menu_bar.h"

namespace {

// A splitter draws its sash with the theme in every paint it takes part in, and it
// takes part in every paint of a control inside it (a play slider moving, say). A
// paint that does not reach the sash is left to the panes.
void PaintSashOnlyWhereAsked(wxSplitterWindow* splitter) {
    splitter->Bind(wxEVT_PAINT, [splitter](wxPaintEvent& event) {
        if (!splitter->IsSplit()) return event.Skip();
        // The sash with the border and the theme's edge lines on both sides.
        constexpr int kMargin = 4;
        const wxSize client = splitter->GetClientSize();
        const int from = splitter->GetSashPosition() - kMargin;
        const int across = splitter->GetSashSize() + 2 * kMargin;
        const wxRect sash = splitter->GetSplitMode() == wxSPLIT_VERTICAL
                                ? wxRect(from, 0, across, client.y)
                                : wxRect(0, from, client.x, across);
        if (splitter->GetUpdateRegion().Contains(sash) != wxOutRegion) event.Skip();
    });
}

}  // namespace

void LumoraPlayerFrame::BuildMenusAndToolbar() {
    // The chapter panel carries the sunken border and the main panel none, as on the
    // later desktops of the system this player first ran on.
    const long mainBorder = wxBORDER_NONE;
    const long chapterBorder = wxBORDER_SUNKEN;
    BuildMenus();
    BuildToolBar();
    m_pStatusBar = CreateStatusBar(2, wxSTB_SIZEGRIP | wxBORDER_NONE, ID_STATUSBAR, "statusBar");
    const int widths[] = {-1, 120};
    m_pStatusBar->SetStatusWidths(2, widths);
    BuildPanels(mainBorder, chapterBorder);
}

void LumoraPlayerFrame::BuildMenus() {
    auto* menuBar = new wxMenuBar;

    m_pFileMenu = new wxMenu;
    m_pFileMenu->Append(ID_MENU_OPEN, _("Open...") + "\tCtrl+O", _("Open or Merge zyph file"));
    m_pFileMenu->Append(ID_MENU_SAVE, _("Save"), _("Save"));
    m_pFileMenu->Append(ID_MENU_SAVE_AS, _("Save As...") + "\tCtrl+A",
                        _("Save current zyph file as another name"));
    m_pFileMenu->Append(ID_MENU_CLOSE, _("Close") + "\tCtrl+C", _("Close current zyph file"));
    m_pFileMenu->AppendSeparator();
    m_pFileMenu->Append(ID_MENU_EXIT, _("Exit") + "\tCtrl+E", _("Exit Fiddlenark Player"));
    menuBar->Append(m_pFileMenu, _("&File"));

    m_pEditMenu = new wxMenu;
    m_pEditMenu->Append(ID_MENU_VIDEO_TRIM, _("Video Trim...") + "\tCtrl+T", _("Video Trim"));
    m_pEditMenu->AppendSeparator();
    m_pEditMenu->Append(ID_MENU_EDIT_TITLE, _("Edit Title..."), _("Edit Title"));
    m_pEditMenu->Append(ID_MENU_EDIT_KEYWORDS, _("Edit Keywords..."), _("Edit Keywords"));
    m_pEditMenu->Append(ID_MENU_EDIT_NOTES, _("Edit Notes..."), _("Edit Notes"));
    m_pEditMenu->AppendSeparator();
    m_pEditMenu->Append(ID_MENU_EDIT_CHAPTER, _("Edit Chapter..."), _("Edit Chapter"));
    menuBar->Append(m_pEditMenu, _("&Edit"));

    m_pViewMenu = new wxMenu;
    const struct {
        int id;
        const char* label;
        const char* help;
    } views[] = {
        {ID_MENU_DUAL_VIDEO, "Dual Video", "Swtich to dual video View to play both video"},
        {ID_MENU_LEFT_VIDEO, "Left Video Only", "Switch to One video view to play left video"},
        {ID_MENU_RIGHT_VIDEO, "Right Video Only", "Switch to One video view to play right video"},
    };
    // One of three, as radio items are, but none checked until a view is chosen: the
    // toolkit keeps one item of a radio group checked at all times, so the three are
    // check items that CheckViewItem keeps to one.
    for (const auto& view : views) {
        m_pViewMenu->AppendCheckItem(view.id, wxGetTranslation(view.label),
                                     wxGetTranslation(view.help));
        m_pViewMenu->Check(view.id, false);
    }
    menuBar->Append(m_pViewMenu, _("&View"));

    m_pPlayMenu = new wxMenu;
    m_pPlayMenu->Append(ID_MENU_PLAY_PAUSE, _("Play/Pause"), _("Play/Pause"));
    m_pPlayMenu->Append(ID_MENU_STOP, _("Stop"), _("Stop"));
    m_pPlayMenu->AppendSeparator();
    // Filled with the recording's chapters and scenes by the command road.
    m_pPlayMenu->Append(ID_MENU_JUMP_CHAPTER, _("Jump To Chapter"), new wxMenu);
    m_pPlayMenu->Append(ID_MENU_JUMP_SCENE, _("Jump To Scene"), new wxMenu);
    menuBar->Append(m_pPlayMenu, _("Play"));

    m_pPublishMenu = new wxMenu;
    if (!IsLmsSession()) {
        m_pPublishMenu->Append(ID_MENU_AUTO_PUBLISH, _("Auto..."),
                               _("Auto Publish to Tumblevorn Server or to LMS"));
        if (IsNetworkPublishAvailable())
            m_pPublishMenu->Append(ID_MENU_PUBLISH_NETWORK, _("Network..."),
                                   _("Publish to Tumblevorn Server"));
        m_pPublishMenu->Append(ID_MENU_PUBLISH_LOCAL, _("Local..."), _("Publish to local"));
    }
    menuBar->Append(m_pPublishMenu, _("&Publish"));

    m_pOptionsMenu = new wxMenu;
    m_pOptionsMenu->Append(ID_MENU_SETTINGS, _("Settings..."), _("Settings"));
    menuBar->Append(m_pOptionsMenu, _("&Options"));

    m_pHelpMenu = new wxMenu;
    m_pHelpMenu->Append(ID_MENU_ABOUT, _("About..."), _("About"));
    menuBar->Append(m_pHelpMenu, _("&Help"));

    v7::common::SetFrameMenuBar(*this, menuBar);
}

void LumoraPlayerFrame::BuildToolBar() {
    m_pToolBar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT, ID_TOOLBAR, "toolbar");
    m_pToolBar->SetMargins(2, 0);
    const wxBitmap normal = ToolbarStrip(false);
    const wxBitmap disabled = ToolbarStrip(true);
    auto add = [&](int id, wxItemKind kind, const char* help, int picture) {
        m_pToolBar->AddTool(id, wxString(), ToolbarPicture(normal, picture),
                            ToolbarPicture(disabled, picture), kind, wxGetTranslation(help));
    };
    add(ID_MENU_OPEN, wxITEM_NORMAL, "Open", 0);
    add(ID_MENU_SAVE, wxITEM_NORMAL, "Save", 1);
    m_pToolBar->AddSeparator();
    add(ID_MENU_VIDEO_TRIM, wxITEM_NORMAL, "Trim Video", 2);
    add(ID_MENU_EDIT_TITLE, wxITEM_NORMAL, "Edit Title", 3);
    add(ID_MENU_EDIT_KEYWORDS, wxITEM_NORMAL, "Edit Keywords", 4);
    add(ID_MENU_EDIT_NOTES, wxITEM_NORMAL, "Edit Notes", 5);
    add(ID_MENU_EDIT_CHAPTER, wxITEM_NORMAL, "Edit Chapter", 6);
    m_pToolBar->AddSeparator();
    // One of three like the View items, and for the same reason check tools kept to one
    // (ToggleViewTool): none is down before a view is chosen.
    add(ID_TOOL_DUAL_VIDEO, wxITEM_CHECK, "Dual Video", 7);
    add(ID_TOOL_LEFT_VIDEO, wxITEM_CHECK, "Left Video Only", 8);
    add(ID_TOOL_RIGHT_VIDEO, wxITEM_CHECK, "Right Video Only", 9);
    m_pToolBar->AddSeparator();
    if (IsNetworkPublishAvailable()) {
        add(ID_MENU_PUBLISH_NETWORK, wxITEM_NORMAL, "Publish", 10);
        m_pToolBar->AddSeparator();
    }
    add(ID_MENU_SETTINGS, wxITEM_NORMAL, "Setting", 11);
    m_pToolBar->Realize();
    SetToolBar(m_pToolBar);
    ToggleViewTool(ID_TOOL_DUAL_VIDEO, false);
}

void LumoraPlayerFrame::BuildPanels(long mainBorder, long chapterBorder) {
    m_pMainPanel = new wxPanel(this, ID_MAIN_PANEL, wxDefaultPosition, wxDefaultSize,
                               mainBorder | wxTAB_TRAVERSAL, "panel");
    m_pMainSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pMainPanel->SetBackgroundStyle(wxBG_STYLE_SYSTEM);  // as the frame's
    m_pMainPanel->SetSizer(m_pMainSizer);

    m_pOuterSplitter =
        new wxSplitterWindow(m_pMainPanel, ID_OUTER_SPLITTER, wxDefaultPosition, wxDefaultSize,
                             wxSP_3DSASH | wxBORDER_THEME, "splitter");
    m_pOuterSplitter->SetMinimumPaneSize(m_nOuterMinPaneSize);
    m_pMainSizer->Add(m_pOuterSplitter, 1, wxEXPAND);

    m_pLeftColumn = new wxPanel(m_pOuterSplitter, ID_LEFT_COLUMN, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL, "panel");
    m_pLeftColumnSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pLeftColumn->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    m_pLeftColumn->SetSizer(m_pLeftColumnSizer);

    m_pInnerSplitter = new wxSplitterWindow(m_pLeftColumn, ID_INNER_SPLITTER, wxDefaultPosition,
                                            wxDefaultSize, wxSP_3DSASH | wxBORDER_NONE, "splitter");
    m_pInnerSplitter->SetMinimumPaneSize(10);
    m_pLeftColumnSizer->Add(m_pInnerSplitter, 1, wxEXPAND);

    // The video panes with their render windows and toolbars take these places.
    m_pLeftVideo = new wxSmallVideoPanel(m_pInnerSplitter, ID_LEFT_PANE, wxDefaultPosition,
                                         wxDefaultSize, wxTAB_TRAVERSAL);
    m_pLeftVideo->SetRendererOption(0);
    m_pLeftPane = m_pLeftVideo;
    m_pChapterPanel = new wxPanel(m_pInnerSplitter, ID_CHAPTER_PANEL, wxDefaultPosition,
                                  wxDefaultSize, chapterBorder | wxTAB_TRAVERSAL, "panel");
    m_pChapterSizer = new wxBoxSizer(wxVERTICAL);
    m_pChapterPanel->SetSizer(m_pChapterSizer);
    auto* foldBar = new ChapterFoldPanelBar(m_pChapterPanel, wxID_ANY, wxDefaultPosition,
                                            wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    m_pChapterSizer->Add(foldBar, 1, wxEXPAND | wxALL, 5);
    m_pChapterFoldBar = foldBar;
    m_pInnerSplitter->SplitHorizontally(m_pLeftPane, m_pChapterPanel, 300);

    m_pRightVideo = new wxSmallVideoPanel(m_pOuterSplitter, ID_RIGHT_PANE, wxDefaultPosition,
                                          wxDefaultSize, wxTAB_TRAVERSAL);
    m_pRightVideo->SetRendererOption(0);
    m_pRightPane = m_pRightVideo;
    m_pOuterSplitter->SplitVertically(m_pLeftColumn, m_pRightPane, 300);
    for (wxSplitterWindow* splitter : {m_pOuterSplitter, m_pInnerSplitter}) {
        splitter->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
        PaintSashOnlyWhereAsked(splitter);
    }
    // The sash events reach the frame by the splitters' ids (event table).
}

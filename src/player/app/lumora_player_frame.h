#pragma once
// LumoraPlayerFrame: the player's only top-level window. It holds the menus, the
// toolbar, the status bar and the client area (a main panel with the outer splitter:
// the left column, itself split into the left video pane and the chapter panel, beside
// the right video pane), decides which items are usable, switches between the three
// view modes, keeps the panes' proportions when a sash moves, and asks about unsaved
// changes when it closes.
//
// The playback engine, the document loader, the command objects, the video panes'
// insides and the chapter panel's notebook are built around this frame by the command
// road, the opening and saving of recordings and the chapter panel; until they are, the
// frame runs without an engine (the playback items decide nothing) and without a
// document, and their handlers are stubs.

#include <wx/frame.h>

#include "app/frame_seams.h"

class PlayerPrompts;
class wxBoxSizer;
class wxCloseEvent;
class wxMenu;
class wxPanel;
class wxSplitterEvent;
class wxSplitterWindow;
class wxStatusBar;
class wxToolBar;
class wxUpdateUIEvent;

class LumoraPlayerFrame : public wxFrame {
public:
    // The frame style the application gives it: the default frame style, maximised.
    static constexpr long kStyle = wxDEFAULT_FRAME_STYLE | wxMAXIMIZE;

    LumoraPlayerFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                      const wxSize& size, long style);
    ~LumoraPlayerFrame() override;

    // The first-run settings: runs the settings program headless and waits for it when
    // the profile has no general.ini (see first_run_settings.h).
    void EnsureSettings();

    void SetModified(bool modified) { m_bModified = modified; }
    bool IsModified() const { return m_bModified; }
    void SetNoServerRoom(bool noRoom) { m_bNoServerRoom = noRoom; }
    // True when info.xml is loaded and it has no server room.
    bool IsAutoPublishBlocked() const;
    // A document was opened (the main panel shows, the document items become usable)
    // or closed.
    void SetDocumentOpened(bool opened);
    bool IsDocumentOpened() const { return m_bDocumentOpened; }
    bool IsMerge() const { return m_bMerge; }
    void SetMerge(bool merge) { m_bMerge = merge; }

    // Enables or disables the three view tools; enabling also toggles Dual Video on.
    void UpdateViewTools(bool enable);

    // The product facts of the program folder's config/version.ini.
    static bool IsNetworkPublishAvailable();
    static bool IsLmsPublishAvailable();
    static bool ReadProductVersion(wxString& version, wxString& load, wxString& patch);

    // The parts built around the frame (none of them owned; each must outlive the
    // frame or be taken back with null).
    void SetChapterSource(ICurrentChapterSource* source) { m_pChapterSource = source; }
    void SetPublishing(IFramePublishing* publishing) { m_pPublishing = publishing; }
    // Null goes back to the toolkit's dialogs.
    void SetPrompts(PlayerPrompts* prompts);

    wxMenu* GetPlayMenu() const { return m_pPlayMenu; }
    wxMenu* GetViewMenu() const { return m_pViewMenu; }
    wxMenu* GetPublishMenu() const { return m_pPublishMenu; }
    wxSplitterWindow* GetOuterSplitter() const { return m_pOuterSplitter; }
    wxSplitterWindow* GetInnerSplitter() const { return m_pInnerSplitter; }
    wxPanel* GetMainPanel() const { return m_pMainPanel; }
    wxPanel* GetLeftColumn() const { return m_pLeftColumn; }
    wxPanel* GetChapterPanel() const { return m_pChapterPanel; }
    wxWindow* GetLeftPane() const { return m_pLeftPane; }
    wxWindow* GetRightPane() const { return m_pRightPane; }

    // Lets the frame's own handlers process a menu command at once (not queued), as
    // the frame does with Stop before it publishes or closes.
    bool SendMenuCommand(int id);

private:
    void BuildMenusAndToolbar();
    void BuildMenus();
    void BuildToolBar();
    void BuildPanels(long mainBorder, long chapterBorder);
    // The client area laid out again: the main panel fills what the bars leave.
    void LayoutFrame();
    const player::ChapterNode* CurrentChapter() const;
    // Checks the View item and unchecks the other two.
    void CheckViewItem(int id);
    // Puts a view tool down (the other two up) or up.
    void ToggleViewTool(int tool, bool down);
    // Puts both splitters back into their split state (outer at `outerSash` or more).
    void SplitBoth(int outerSash);
    // The changed question; false when the user cancelled.
    bool AskToSaveChanges();
    void ShowPublishFailure(const wxString& message);
    void StopForPublishing(bool busyWindow);
    PlayerPrompts& Prompts();

    void OnCloseWindow(wxCloseEvent& event);
    void OnWindowCreate(wxWindowCreateEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnCloseDocument(wxCommandEvent& event);
    void OnExitMenu(wxCommandEvent& event);
    void OnVideoTrim(wxCommandEvent& event);
    void OnEditTitle(wxCommandEvent& event);
    void OnEditKeywords(wxCommandEvent& event);
    void OnEditNotes(wxCommandEvent& event);
    void OnEditChapter(wxCommandEvent& event);
    void OnDualVideo(wxCommandEvent& event);
    void OnLeftVideoOnly(wxCommandEvent& event);
    void OnRightVideoOnly(wxCommandEvent& event);
    void OnViewTool(wxCommandEvent& event);
    void OnPlayPause(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnAutoPublish(wxCommandEvent& event);
    void OnPublishToNetwork(wxCommandEvent& event);
    void OnPublishToLocal(wxCommandEvent& event);
    void OnPublishToLms(wxCommandEvent& event);
    void OnSettings(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnWorkItemCommand(wxCommandEvent& event);
    void OnUploadProgressEvent(wxEvent& event);
    void OnUploadResultEvent(wxEvent& event);
    void OnOuterSashChanged(wxSplitterEvent& event);
    void OnInnerSashChanged(wxSplitterEvent& event);

    void OnUpdateNeedsDocument(wxUpdateUIEvent& event);
    void OnUpdateViewItem(wxUpdateUIEvent& event);
    void OnUpdateStop(wxUpdateUIEvent& event);
    void OnUpdateAutoPublish(wxUpdateUIEvent& event);
    void OnUpdatePublishToNetwork(wxUpdateUIEvent& event);
    void OnUpdatePublishToLms(wxUpdateUIEvent& event);
    void OnUpdateChapterMenu(wxUpdateUIEvent& event);
    void OnUpdateSceneMenu(wxUpdateUIEvent& event);

    wxMenu* m_pFileMenu = nullptr;
    wxMenu* m_pEditMenu = nullptr;
    wxMenu* m_pViewMenu = nullptr;
    wxMenu* m_pPlayMenu = nullptr;
    wxMenu* m_pPublishMenu = nullptr;
    wxMenu* m_pOptionsMenu = nullptr;
    wxMenu* m_pHelpMenu = nullptr;
    wxToolBar* m_pToolBar = nullptr;
    wxStatusBar* m_pStatusBar = nullptr;
    wxPanel* m_pMainPanel = nullptr;
    wxBoxSizer* m_pMainSizer = nullptr;
    wxSplitterWindow* m_pOuterSplitter = nullptr;
    wxPanel* m_pLeftColumn = nullptr;
    wxBoxSizer* m_pLeftColumnSizer = nullptr;
    wxSplitterWindow* m_pInnerSplitter = nullptr;
    wxPanel* m_pChapterPanel = nullptr;
    wxBoxSizer* m_pChapterSizer = nullptr;
    // The chapter panel's fold bar comes with the chapter panel; until then there is none.
    wxWindow* m_pChapterFoldBar = nullptr;
    // The video panes: plain panels until the panes with their render windows and
    // toolbars take their places (same ids).
    wxWindow* m_pLeftPane = nullptr;
    wxWindow* m_pRightPane = nullptr;

    bool m_bMerge = false;
    bool m_bDocumentOpened = false;
    bool m_bModified = false;
    bool m_bNoServerRoom = false;
    int m_nOuterMinPaneSize = 300;
    int m_nMinSash = 300;

    ICurrentChapterSource* m_pChapterSource = nullptr;
    IFramePublishing* m_pPublishing = nullptr;
    PlayerPrompts* m_pPrompts = nullptr;

    wxDECLARE_EVENT_TABLE();
    wxDECLARE_CLASS(LumoraPlayerFrame);
};

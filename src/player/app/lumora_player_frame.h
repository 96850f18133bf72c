#pragma once
// LumoraPlayerFrame: the player's only top-level window. It holds the menus, the
// toolbar, the status bar and the client area (a main panel with the outer splitter:
// the left column, itself split into the left video pane and the chapter panel, beside
// the right video pane), decides which items are usable, switches between the three
// view modes, keeps the panes' proportions when a sash moves, and asks about unsaved
// changes when it closes.
//
// The frame owns the playback engine and the command objects it runs by the id of an
// arriving command event (11000 to 12000): the playback commands, the render commands
// of its two video panes, the chapter and scene jumps of the Play menu and the volume.
// It opens recordings (File > Open, the command line, a drop) through its
// MainFrameHelper and saves them (Save, Save As) through its save command.

#include <wx/frame.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_seams.h"
#include "app/one_shot_timer.h"
#include "app/playback_seams.h"
#include "app/work_item_command_map.h"
#include "document/chapter_navigation.h"

namespace player {
class NetworkPublishing;
class IPublishingPrompts;
}  // namespace player

class IPlaybackEngine;
class MainFrameHelper;
class SaveFileCommand;
class VideoPanel;
class wxProgressDialog;
class wxSmallVideoPanel;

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

class LumoraPlayerFrame : public wxFrame, public IPlaybackFrame {
public:
    // Makes the frame's engine; the program's makes the real one.
    using EngineFactory = std::function<std::unique_ptr<IPlaybackEngine>()>;
    // For the frames made from now on; an empty factory goes back to the real engine.
    static void SetEngineFactory(EngineFactory factory);
    // The arguments after the program that the frames made from now on read (the
    // program gives its own; none by default).
    static void SetCommandLine(std::vector<wxString> arguments);
    // How long a scene chosen while stopped holds muted before the seek.
    static constexpr int kSceneJumpWaitMs = 3000;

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
    // The flag alone, without showing or hiding anything.
    void SetDocumentOpenFlag(bool opened) { m_bDocumentOpened = opened; }

    // Opening and saving recordings.
    MainFrameHelper* GetFrameHelper() const { return m_pFrameHelper.get(); }
    wxProgressDialog* GetOpenProgress() const { return m_pOpenProgress; }
    void SetOpenProgress(wxProgressDialog* dialog) { m_pOpenProgress = dialog; }
    player::ChapterManipulator& GetChapterCursor() { return m_chapterCursor; }
    // Writes info.xml and packs the work folder over the document's container; false
    // (after the failure box) leaves the document changed.
    bool SaveDocument();
    // The same to a file the user chooses; the document is that file from then on.
    // False when cancelled or failed.
    bool SaveDocumentAs();
    SaveFileCommand* GetSaveCommand() const { return m_pSaveCommand; }
    PlayerPrompts& GetPrompts() { return Prompts(); }

    // Enables or disables the three view tools; enabling also toggles Dual Video on.
    void UpdateViewTools(bool enable);

    // The product facts of the program folder's config/version.ini.
    static bool IsNetworkPublishAvailable();
    static bool IsLmsPublishAvailable();
    static bool ReadProductVersion(wxString& version, wxString& load, wxString& patch);

    // The parts built around the frame (none of them owned; each must outlive the
    // frame or be taken back with null).
    void SetChapterSource(ICurrentChapterSource* source) { m_pChapterSource = source; }
    // A stand-in for the frame's own publishing; null goes back to it.
    void SetPublishing(IFramePublishing* publishing) { m_pPublishing = publishing; }
    // The trim dialog Edit > Video Trim shows (not owned); none: the item does nothing.
    void SetTrimming(IFrameTrimming* trimming) { m_pTrimming = trimming; }
    // The frame's own publishing of the open recording (Publish > Auto, Network, LMS)
    // and the publisher whose upload reports the frame hands back.
    player::NetworkPublishing& GetNetworkPublishing() { return *m_pNetworkPublishing; }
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
    bool SendMenuCommand(int id) override;

    // Playback (IPlaybackFrame).
    bool OpenNextChapter() override;
    bool OpenChapter(int chapterId) override;
    bool StartPlayback() override;
    void RunEngine() override;
    void StopPlayback() override;
    void LayoutPlaybackFrame() override { LayoutFrame(); }
    void UpdateFrameUI(bool recursive) override;
    IPlaybackPane* GetLeftPlaybackPane() override;
    IPlaybackPane* GetRightPlaybackPane() override;
    // The "Jump To Chapter" submenu from the navigator's chapters, and "Jump To Scene"
    // from the scenes of the chapter at that position.
    void RebuildChapterMenu();
    void BuildSceneMenu(int chapterPosition);

    IPlaybackEngine* GetEngine() const { return m_pEngine.get(); }
    wxSmallVideoPanel* GetLeftVideoPane() const { return m_pLeftVideo; }
    wxSmallVideoPanel* GetRightVideoPane() const { return m_pRightVideo; }
    VideoPanel* GetVideoPanel() const { return m_pVideoPanel; }
    wxToolBar* GetFrameToolBar() const { return m_pToolBar; }
    WorkItemCommandMap& GetCommandMap() { return m_commands; }
    // The folder of general.ini for the player volume; empty: the profile's config folder.
    void SetSettingsFolder(const std::string& folder) { m_strSettingsFolder = folder; }
    // The chapter fold bar the chapter panel makes (not owned).
    void SetChapterFoldBar(wxWindow* foldBar) { m_pChapterFoldBar = foldBar; }
    wxWindow* GetChapterFoldBar() const { return m_pChapterFoldBar; }

    // Idle events go only to the windows of the frame that ask for them
    // (wxWS_EX_PROCESS_IDLE); every window still gets its internal idle work.
    bool SendIdleEvents(wxIdleEvent& event) override;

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
    // Notes where the inner sash stands before the inner splitter is unsplit, so that
    // splitting it again puts the left pane back at the height it had.
    void KeepInnerSash();
    // The changed question; false when the user cancelled or the save failed.
    bool AskToSaveChanges();
    // Packs the work folder to target with the frame's save command; the failure box on false.
    bool SaveTo(const wxString& target, bool directWrite);
    void ShowPublishFailure(const wxString& message);
    // Publishes through the stand-in when one is set, else through the frame's own
    // publishing; 0 failed, 1 done, 2 stopped by the user.
    int PublishAs(int kind);
    void StopForPublishing(bool busyWindow);
    PlayerPrompts& Prompts();
    void RegisterCommands();
    static std::unique_ptr<IPlaybackEngine> MakeEngine();
    // Stops and deletes the engine; the dispatcher and the playback items then do nothing.
    void ReleaseEngine();
    // The pane Play/Pause and RunEngine drive: the left one in the dual and left views.
    wxSmallVideoPanel* DrivenPane() const;
    bool OpenChapterNode(const player::ChapterNode& chapter);
    void OnChapterItem(int position);
    void OnSceneItem(int id);
    void OnVolume(int percent);
    // The player volume of general.ini, 100 without one.
    int ReadPlayerVolume();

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
    // The chapter panel's fold bar (a ChapterFoldPanelBar), a child of the chapter panel.
    wxWindow* m_pChapterFoldBar = nullptr;
    // The video panes (the same windows as typed panes).
    wxWindow* m_pLeftPane = nullptr;
    wxWindow* m_pRightPane = nullptr;
    wxSmallVideoPanel* m_pLeftVideo = nullptr;
    wxSmallVideoPanel* m_pRightVideo = nullptr;
    VideoPanel* m_pVideoPanel = nullptr;

    std::unique_ptr<MainFrameHelper> m_pFrameHelper;
    wxProgressDialog* m_pOpenProgress = nullptr;  // a child while shown
    SaveFileCommand* m_pSaveCommand = nullptr;    // owned by the command map
    std::unique_ptr<IPlaybackEngine> m_pEngine;
    WorkItemCommandMap m_commands;
    player::ChapterManipulator m_chapterCursor;
    OneShotTimer m_sceneJumpTimer;
    std::string m_strSettingsFolder;

    bool m_bMerge = false;
    bool m_bDocumentOpened = false;
    bool m_bModified = false;
    bool m_bNoServerRoom = false;
    bool m_bLastSaveOk = false;  // the result of the last File > Save
    int m_nOuterMinPaneSize = 300;
    int m_nInnerSash = 300;  // the inner sash as it stood when last split
    int m_nMinSash = 300;

    ICurrentChapterSource* m_pChapterSource = nullptr;
    IFramePublishing* m_pPublishing = nullptr;
    IFrameTrimming* m_pTrimming = nullptr;
    PlayerPrompts* m_pPrompts = nullptr;
    // The toolkit's boxes for the publishing road; the publishing is destroyed first.
    std::unique_ptr<player::IPublishingPrompts> m_pPublishingPrompts;
    std::unique_ptr<player::NetworkPublishing> m_pNetworkPublishing;

    wxDECLARE_EVENT_TABLE();
    wxDECLARE_CLASS(LumoraPlayerFrame);
};

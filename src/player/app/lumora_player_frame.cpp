#include "app/lumora_player_frame.h"

#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/laywin.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>

#include "app/file_commands.h"
#include "app/file_drop_target_imp.h"
#include "app/first_run_settings.h"
#include "app/main_frame_helper.h"
#include "app/small_video_panel.h"
#include "platform/core/log.h"
#include "playback/playback_engine.h"
#include "util/player_ids.h"
#include "app/player_images.h"
#include "app/player_prompts.h"
#include "app/product_facts.h"
#include "document/chapter_navigation.h"
#include "document/extract_files_thread.h"
#include "document/main_frame_helper.h"
#include "document/pl7_info_profile.h"
#include "publishing/doc_publisher.h"
#include "publishing/network_publishing.h"
#include "util/lms_session.h"
#include "util/player_helpers.h"
#include "util/player_log.h"

wxIMPLEMENT_CLASS(LumoraPlayerFrame, wxFrame);

wxBEGIN_EVENT_TABLE(LumoraPlayerFrame, wxFrame)
    EVT_CLOSE(LumoraPlayerFrame::OnCloseWindow)
    EVT_WINDOW_CREATE(LumoraPlayerFrame::OnWindowCreate)
    EVT_SIZE(LumoraPlayerFrame::OnSize)
    EVT_PAINT(LumoraPlayerFrame::OnPaint)
    EVT_MENU(ID_MENU_OPEN, LumoraPlayerFrame::OnOpen)
    EVT_MENU(ID_MENU_SAVE, LumoraPlayerFrame::OnSave)
    EVT_UPDATE_UI(ID_MENU_SAVE, LumoraPlayerFrame::OnUpdateNeedsDocument)
    EVT_MENU(ID_MENU_SAVE_AS, LumoraPlayerFrame::OnSaveAs)
    EVT_UPDATE_UI(ID_MENU_SAVE_AS, LumoraPlayerFrame::OnUpdateNeedsDocument)
    EVT_MENU(ID_MENU_CLOSE, LumoraPlayerFrame::OnCloseDocument)
    EVT_UPDATE_UI(ID_MENU_CLOSE, LumoraPlayerFrame::OnUpdateNeedsDocument)
    EVT_MENU(ID_MENU_EXIT, LumoraPlayerFrame::OnExitMenu)
    EVT_MENU(ID_MENU_VIDEO_TRIM, LumoraPlayerFrame::OnVideoTrim)
    EVT_UPDATE_UI(ID_MENU_VIDEO_TRIM, LumoraPlayerFrame::OnUpdateNeedsDocument)
    EVT_MENU(ID_MENU_EDIT_KEYWORDS, LumoraPlayerFrame::OnEditKeywords)
    EVT_UPDATE_UI(ID_MENU_EDIT_KEYWORDS, LumoraPlayerFrame::OnUpdateNeedsDocument)
    EVT_MENU(ID_MENU_EDIT_TITLE, LumoraPlayerFrame::OnEditTitle)
    EVT_UPDATE_UI(ID_MENU_EDIT_TITLE, LumoraPlayerFrame::OnUpdateNeedsDocument)
    EVT_MENU(ID_MENU_EDIT_NOTES, LumoraPlayerFrame::OnEditNotes)
    EVT_UPDATE_UI(ID_MENU_EDIT_NOTES, LumoraPlayerFrame::OnUpdateNeedsDocument)
    EVT_MENU(ID_MENU_EDIT_CHAPTER, LumoraPlayerFrame::OnEditChapter)
    EVT_UPDATE_UI(ID_MENU_EDIT_CHAPTER, LumoraPlayerFrame::OnUpdateNeedsDocument)
    EVT_MENU(ID_MENU_DUAL_VIDEO, LumoraPlayerFrame::OnDualVideo)
    EVT_UPDATE_UI(ID_MENU_DUAL_VIDEO, LumoraPlayerFrame::OnUpdateViewItem)
    EVT_MENU(ID_MENU_LEFT_VIDEO, LumoraPlayerFrame::OnLeftVideoOnly)
    EVT_UPDATE_UI(ID_MENU_LEFT_VIDEO, LumoraPlayerFrame::OnUpdateViewItem)
    EVT_MENU(ID_MENU_RIGHT_VIDEO, LumoraPlayerFrame::OnRightVideoOnly)
    EVT_UPDATE_UI(ID_MENU_RIGHT_VIDEO, LumoraPlayerFrame::OnUpdateViewItem)
    EVT_MENU(ID_MENU_PLAY_PAUSE, LumoraPlayerFrame::OnPlayPause)
    EVT_UPDATE_UI(ID_MENU_PLAY_PAUSE, LumoraPlayerFrame::OnUpdateNeedsDocument)
    EVT_MENU(ID_MENU_STOP, LumoraPlayerFrame::OnStop)
    EVT_UPDATE_UI(ID_MENU_STOP, LumoraPlayerFrame::OnUpdateStop)
    EVT_MENU(ID_MENU_AUTO_PUBLISH, LumoraPlayerFrame::OnAutoPublish)
    EVT_UPDATE_UI(ID_MENU_AUTO_PUBLISH, LumoraPlayerFrame::OnUpdateAutoPublish)
    EVT_MENU(ID_MENU_PUBLISH_NETWORK, LumoraPlayerFrame::OnPublishToNetwork)
    EVT_UPDATE_UI(ID_MENU_PUBLISH_NETWORK, LumoraPlayerFrame::OnUpdatePublishToNetwork)
    EVT_MENU(ID_MENU_PUBLISH_LOCAL, LumoraPlayerFrame::OnPublishToLocal)
    EVT_UPDATE_UI(ID_MENU_PUBLISH_LOCAL, LumoraPlayerFrame::OnUpdateNeedsDocument)
    EVT_MENU(ID_MENU_SETTINGS, LumoraPlayerFrame::OnSettings)
    EVT_UPDATE_UI(ID_MENU_JUMP_CHAPTER, LumoraPlayerFrame::OnUpdateChapterMenu)
    EVT_UPDATE_UI(ID_MENU_JUMP_SCENE, LumoraPlayerFrame::OnUpdateSceneMenu)
    EVT_MENU(ID_MENU_ABOUT, LumoraPlayerFrame::OnAbout)
    EVT_MENU(ID_MENU_PUBLISH_LMS, LumoraPlayerFrame::OnPublishToLms)
    EVT_UPDATE_UI(ID_MENU_PUBLISH_LMS, LumoraPlayerFrame::OnUpdatePublishToLms)
    EVT_MENU_RANGE(ID_TOOL_DUAL_VIDEO, ID_TOOL_RIGHT_VIDEO, LumoraPlayerFrame::OnViewTool)
    EVT_MENU_RANGE(ID_WORK_ITEM_FIRST, ID_WORK_ITEM_LAST, LumoraPlayerFrame::OnWorkItemCommand)
    EVT_SPLITTER_SASH_POS_CHANGED(ID_OUTER_SPLITTER, LumoraPlayerFrame::OnOuterSashChanged)
    EVT_SPLITTER_SASH_POS_CHANGED(ID_INNER_SPLITTER, LumoraPlayerFrame::OnInnerSashChanged)
wxEND_EVENT_TABLE()

namespace {
DialogPrompts g_dialogPrompts;

std::vector<wxString>& CommandLineSlot() {
    static std::vector<wxString> arguments;
    return arguments;
}

}  // namespace

void LumoraPlayerFrame::SetCommandLine(std::vector<wxString> arguments) {
    CommandLineSlot() = std::move(arguments);
}

LumoraPlayerFrame::LumoraPlayerFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxPoint& pos, const wxSize& size, long style) {
    if (!wxFrame::Create(parent, id, title, pos, size, style, "frame")) return;
    // Nothing here handles erasing: the theme draws the background, and no erase event
    // with a device context of its own goes out for every paint of a control inside.
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    // When idle, only the windows that ask for it are updated: the frame (its menus
    // and toolbar, whose states its handlers give). Asking every window of the frame
    // after every event sent a round of update events up through all their parents
    // for each picture played.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
    m_pPublishingPrompts = std::make_unique<player::DialogPublishingPrompts>();
    m_pNetworkPublishing = std::make_unique<player::NetworkPublishing>();
    m_pNetworkPublishing->SetParentWindow(this);
    m_pNetworkPublishing->SetPrompts(m_pPublishingPrompts.get());
    m_pNetworkPublishing->SetModifiedHandler([this] { SetModified(true); });
    m_pNetworkPublishing->SetStatusHandler([this](const wxString& text) {
        if (GetStatusBar()) SetStatusText(text, 0);
    });
    m_pEngine = MakeEngine();
    // The command line first: an LMS session changes the Publish menu. A recording it
    // names is opened once the event loop runs.
    m_pFrameHelper = std::make_unique<MainFrameHelper>(this);
    m_pFrameHelper->ProcessCommandLine(CommandLineSlot());
    BuildMenusAndToolbar();
    Centre(wxBOTH);
    m_pOuterSplitter->SetSashPosition(304, true);
    m_pInnerSplitter->SetSashPosition(300, true);
    SetIcon(PlayerIcon());
    SetMinSize(wxSize(600, 500));
    m_bDocumentOpened = false;
    m_bMerge = false;
    m_pMainPanel->Hide();
    Maximize(true);
    m_pVideoPanel =
        new VideoPanel(this, wxID_ANY, wxDefaultPosition, wxSize(500, 300),
                       wxBORDER_SUNKEN | wxCLIP_CHILDREN | wxTAB_TRAVERSAL, "Video Panel");
    m_pVideoPanel->Hide();
    RegisterCommands();
    SetPlaybackFrame(this);
    // The unpacking threads post their progress to the main frame.
    if (!player::GetMainFrameHandler()) player::SetMainFrameHandler(this);
    SetDropTarget(new FileDropTargetImp(m_pFrameHelper.get()));
    if (IsLmsPublishAvailable())
        m_pPublishMenu->Append(ID_MENU_PUBLISH_LMS, _("LMS..."), _("Publish to LMS"));
    UpdateViewTools(m_bDocumentOpened);
    Bind(wxEVT_THREAD, &LumoraPlayerFrame::OnUploadProgressEvent, this);
    Connect(wxID_ANY, wxEventType(ID_UPLOAD_RESULT_EVENT),
            wxEventHandler(LumoraPlayerFrame::OnUploadResultEvent));
}

LumoraPlayerFrame::~LumoraPlayerFrame() {
    if (GetPlaybackFrame() == this) SetPlaybackFrame(nullptr);
    if (m_pFrameHelper) m_pFrameHelper->Detach();
    // No unpacking posts to this frame any more.
    if (player::GetMainFrameHandler() == this) {
        player::StopAllExtractions();
        player::SetMainFrameHandler(nullptr);
    }
    ReleaseEngine();
    player::PL7InfoProfile::GetInstance()->RemoveWorkDir();
    // Stops the uploader (whose last reports die with this frame's queue) and removes
    // the uploaded packages.
    m_pNetworkPublishing.reset();
    // Pictures the play threads queued before they stopped, which no handler will take
    // now: their records (and the pictures they hold) are this frame's.
    FreeQueuedPayloads(m_pendingEvents, m_pendingEventsLock);
    m_commands.Clear();
}

// A settings program that cannot start or end leaves the defaults, which the player runs with.
void LumoraPlayerFrame::EnsureSettings() { (void)RunFirstRunSettings(FirstRunSettingsCommand()); }

bool LumoraPlayerFrame::IsAutoPublishBlocked() const {
    return player::PL7InfoProfile::GetInstance()->IsLoaded() && m_bNoServerRoom;
}

void LumoraPlayerFrame::SetDocumentOpened(bool opened) {
    m_bDocumentOpened = opened;
    m_pMainPanel->Show(opened);
    UpdateViewTools(opened);
    LayoutFrame();
}

void LumoraPlayerFrame::UpdateViewTools(bool enable) {
    for (int tool : {ID_TOOL_DUAL_VIDEO, ID_TOOL_LEFT_VIDEO, ID_TOOL_RIGHT_VIDEO})
        m_pToolBar->EnableTool(tool, enable);
    if (enable) ToggleViewTool(ID_TOOL_DUAL_VIDEO, true);
}

bool LumoraPlayerFrame::IsNetworkPublishAvailable() { return ::IsNetworkPublishAvailable(); }
bool LumoraPlayerFrame::IsLmsPublishAvailable() { return ::IsLmsPublishAvailable(); }
bool LumoraPlayerFrame::ReadProductVersion(wxString& version, wxString& load, wxString& patch) {
    return ::ReadProductVersion(version, load, patch);
}

void LumoraPlayerFrame::SetPrompts(PlayerPrompts* prompts) { m_pPrompts = prompts; }

PlayerPrompts& LumoraPlayerFrame::Prompts() { return m_pPrompts ? *m_pPrompts : g_dialogPrompts; }

bool LumoraPlayerFrame::SendMenuCommand(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(this);
    return GetEventHandler()->ProcessEvent(event);
}

const player::ChapterNode* LumoraPlayerFrame::CurrentChapter() const {
    return m_pChapterSource ? m_pChapterSource->GetCurrentChapter() : nullptr;
}

void LumoraPlayerFrame::LayoutFrame() {
    if (!m_pMainPanel) return;
    wxLayoutAlgorithm layout;
    layout.LayoutWindow(this, m_pMainPanel);
}

void LumoraPlayerFrame::OnWindowCreate(wxWindowCreateEvent&) {}

void LumoraPlayerFrame::OnSize(wxSizeEvent&) {
    if (m_pMainPanel && m_pMainPanel->IsShown()) {
        LayoutFrame();
        m_pMainPanel->Refresh();
        m_pMainPanel->Update();
    }
}

void LumoraPlayerFrame::OnPaint(wxPaintEvent& event) {
    // Nothing of the frame's own is drawn; GTK needs no paint DC to end a paint, and
    // making one looks the theme's font and colours up again for every paint of the
    // controls inside.
    event.Skip();
}

// Closing.

bool LumoraPlayerFrame::AskToSaveChanges() {
    const int answer =
        Prompts().MessageBox(this, _("This document has been changed. Do you want to save it?"),
                             _("Save"), wxYES_NO | wxCANCEL | wxCENTRE);
    if (answer == wxID_YES || answer == wxYES) {
        // Save processed at once; a save that failed keeps the window and the document
        // as they were.
        m_bLastSaveOk = false;
        // SendMenuCommand's answer only says whether a handler ran.
        (void)SendMenuCommand(ID_MENU_SAVE);
        return m_bLastSaveOk;
    }
    if (answer == wxID_NO || answer == wxNO) {
        m_bModified = false;
        return true;
    }
    return false;
}

void LumoraPlayerFrame::OnExitMenu(wxCommandEvent&) {
    // SendMenuCommand's answer only says whether a handler ran.
    (void)SendMenuCommand(ID_MENU_STOP);
    if (m_bModified && !AskToSaveChanges()) return;
    Close(true);
}

void LumoraPlayerFrame::OnCloseWindow(wxCloseEvent& event) {
    player::WriteLog("the window was asked to close");
    // SendMenuCommand's answer only says whether a handler ran.
    (void)SendMenuCommand(ID_MENU_STOP);
    if (m_bModified && !AskToSaveChanges()) {
        // The window stays, with its document and flags as they were.
        if (event.CanVeto()) event.Veto();
        return;
    }
    // Late events of an opening find no frame from here on.
    if (m_pFrameHelper) {
        m_pFrameHelper->CloseOpenProgress();
        m_pFrameHelper->Detach();
    }
    ReleaseEngine();
    event.Skip();
}

// Opening, saving and closing recordings.

void LumoraPlayerFrame::OnOpen(wxCommandEvent&) {
    // A second recording opened while one is shown is offered for merging.
    m_bMerge = m_bDocumentOpened;
    m_chapterCursor.Clear();
    OpenFileCommand open(m_pFrameHelper.get());
    if (!open.Execute()) return;
    m_bDocumentOpened = true;
    m_pFrameHelper->ShowDocumentPanels();
    UpdateViewTools(m_bDocumentOpened);
}

bool LumoraPlayerFrame::SaveTo(const wxString& target, bool directWrite) {
    player::PL7InfoProfile* info = player::PL7InfoProfile::GetInstance();
    const wxString source = info->GetWorkDir();
    if (m_pSaveCommand) {
        m_pSaveCommand->SetDirectWrite(directWrite);
        m_pSaveCommand->SetSourceFolder(source);
        m_pSaveCommand->SetTargetPath(target);
    } else {
        m_pSaveCommand = new SaveFileCommand(this, source, target, directWrite);
        m_commands.Register(ID_CMD_SAVE_PROGRESS, m_pSaveCommand);
    }
    // No path, no save: the file beside an empty target would land in the current folder.
    if (!target.empty() && m_pSaveCommand->Execute()) return true;
    // An OK box: the answer says nothing.
    (void)Prompts().MessageBox(this, _("Failed to save file, please check if your disk is full"),
                               _("Error"), wxOK | wxICON_ERROR | wxCENTRE);
    return false;
}

bool LumoraPlayerFrame::SaveDocument() {
    player::PL7InfoProfile* info = player::PL7InfoProfile::GetInstance();
    if (!info->SaveIfLoaded())
        V7_LOG_ERROR("player",
                     "the description of %s was not written: the file keeps the one before",
                     info->GetFilePath().utf8_string().c_str());
    return SaveTo(info->GetFilePath(), false);
}

bool LumoraPlayerFrame::SaveDocumentAs() {
    const wxString target =
        Prompts().ChooseFile(this, _("Save"), wxString(kZyphWildcard) + "|All files (*.*)|*.*",
                             wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (target.empty()) return false;
    player::PL7InfoProfile* info = player::PL7InfoProfile::GetInstance();
    if (!info->SaveIfLoaded())
        V7_LOG_ERROR("player",
                     "the description of %s was not written: the file keeps the one before",
                     info->GetFilePath().utf8_string().c_str());
    if (!SaveTo(target, true)) return false;
    // The next Save writes to the new file.
    info->SetFilePath(target);
    m_pFrameHelper->SetDocumentPath(target);
    m_pFrameHelper->UpdateTitle();
    m_pFrameHelper->ShowOpenedStatus(false);
    return true;
}

void LumoraPlayerFrame::OnSave(wxCommandEvent&) { m_bLastSaveOk = SaveDocument(); }

// A failed save has told the user already; a cancel needs nothing.
void LumoraPlayerFrame::OnSaveAs(wxCommandEvent&) { (void)SaveDocumentAs(); }

void LumoraPlayerFrame::OnCloseDocument(wxCommandEvent&) {
    if (m_pMainPanel && m_bDocumentOpened) {
        // SendMenuCommand's answer only says whether a handler ran.
        (void)SendMenuCommand(ID_MENU_STOP);
        (void)SendMenuCommand(ID_MENU_DUAL_VIDEO);
        if (m_bModified && !AskToSaveChanges()) return;
        m_bDocumentOpened = false;
        m_bMerge = false;
        m_pMainPanel->Hide();
        player::PL7InfoProfile::GetInstance()->Close();
        m_pFileMenu->Enable(ID_MENU_OPEN, true);
        UpdateViewTools(false);
        SetTitle(_("Fiddlenark Player"));
    }
    player::ChapterNodeManager::GetInstance()->Clear();
}

void LumoraPlayerFrame::OnUploadProgressEvent(wxEvent& event) {
    auto* progress = dynamic_cast<wxThreadEvent*>(&event);
    if (progress && m_pNetworkPublishing)
        m_pNetworkPublishing->OnUploadProgress(progress->GetInt(), progress->GetString());
    // Other handlers of thread events still see it.
    event.Skip();
}

void LumoraPlayerFrame::OnUploadResultEvent(wxEvent& event) {
    auto* report = dynamic_cast<player::UploadReportEvent*>(&event);
    if (!report) return;
    // Ours from here on; freed on leaving, whether a publisher took it or not.
    const std::shared_ptr<const player::UploadEventData> data = report->TakeData();
    player::HandUploadReport(data.get());
}

// Enabled states.

bool LumoraPlayerFrame::SendIdleEvents(wxIdleEvent& event) {
    // Nothing inside the frame handles idle events, yet every window of it was asked
    // after each event the loop handled: a search of its handler tables for each of
    // them, after every picture played. Dialogs (top-level windows of their own) keep
    // theirs in their own round, where their controls' delayed work runs.
    const wxIdleMode mode = wxIdleEvent::GetMode();
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    const bool more = wxFrame::SendIdleEvents(event);
    wxIdleEvent::SetMode(mode);
    return more;
}

void LumoraPlayerFrame::OnUpdateNeedsDocument(wxUpdateUIEvent& event) {
    event.Enable(m_bDocumentOpened);
}

void LumoraPlayerFrame::OnUpdateViewItem(wxUpdateUIEvent& event) {
    if (m_bDocumentOpened) return;
    event.Enable(false);
    const int tool = event.GetId() - ID_MENU_DUAL_VIDEO + ID_TOOL_DUAL_VIDEO;
    m_pToolBar->EnableTool(tool, false);
}

void LumoraPlayerFrame::OnUpdateAutoPublish(wxUpdateUIEvent& event) {
    const bool loaded = player::PL7InfoProfile::GetInstance()->IsLoaded();
    event.Enable(m_bDocumentOpened && loaded);
    if (m_bDocumentOpened && (::IsLmsSession() || IsAutoPublishBlocked())) event.Enable(false);
}

void LumoraPlayerFrame::OnUpdatePublishToNetwork(wxUpdateUIEvent& event) {
    const bool loaded = player::PL7InfoProfile::GetInstance()->IsLoaded();
    event.Enable(m_bDocumentOpened && loaded);
    if (m_bDocumentOpened && ::IsLmsSession()) event.Enable(false);
}

void LumoraPlayerFrame::OnUpdatePublishToLms(wxUpdateUIEvent& event) {
    event.Enable(m_bDocumentOpened && IsLmsPublishAvailable());
}

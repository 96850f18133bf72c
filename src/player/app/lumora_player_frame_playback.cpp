// The frame's command road and playback: the command objects it registers, the
// dispatcher of the command events, Play/Pause and Stop, the opening of a chapter's
// media in the engine, the chapter and scene jumps of the Play menu and the volume.
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>

#include "app/chapter_fold_panel_bar.h"
#include "app/file_commands.h"
#include "app/lumora_player_frame.h"
#include "app/main_frame_helper.h"
#include "app/playback_commands.h"
#include "util/player_ids.h"
#include "app/render_commands.h"
#include "app/small_video_panel.h"
#include "document/chapter_navigation.h"
#include "platform/core/log.h"
#include "playback/playback_engine.h"
#include "playback/video_render_engine.h"
#include "playback/video_selectors.h"
#include "publishing/publishing_helper.h"
#include "util/player_helpers.h"
#include "util/player_log.h"

namespace {

// The function-local static is built on first use, so SetEngineFactory can run before this file's
// other statics exist. It starts empty, which MakeEngine takes as a request for the built-in
// engine.
LumoraPlayerFrame::EngineFactory& EngineFactorySlot() {
    static LumoraPlayerFrame::EngineFactory factory;
    return factory;
}

// One navigator serves the whole process. The current chapter and scene read through it are shared
// state, not the frame's own.
player::ChapterNodeManager* Navigator() { return player::ChapterNodeManager::GetInstance(); }

// Empties a submenu; the temporary item leaves it in its empty state on every toolkit.
void EmptySubmenu(wxMenu* menu, int temporaryId) {
    while (menu->GetMenuItemCount() > 0) menu->Destroy(menu->FindItemByPosition(0));
    // The item is removed again at once; only its id matters.
    (void)menu->Append(temporaryId, "tmp");
    menu->Destroy(temporaryId);
}

// Answers null for a null menu, an unknown id or an item without a submenu, so one null test at
// the caller covers all three.
wxMenu* Submenu(wxMenu* menu, int id) {
    wxMenuItem* item = menu ? menu->FindItem(id) : nullptr;
    return item ? item->GetSubMenu() : nullptr;
}

}  // namespace

void LumoraPlayerFrame::SetEngineFactory(EngineFactory factory) {
    EngineFactorySlot() = std::move(factory);
}

// A factory that was set takes the place of VideoRenderEngine. The caller owns the engine either
// way.
std::unique_ptr<IPlaybackEngine> LumoraPlayerFrame::MakeEngine() {
    if (EngineFactorySlot()) return EngineFactorySlot()();
    return std::make_unique<VideoRenderEngine>();
}

// The order matters: the timer's callback seeks through the navigator, and the navigator holds a
// raw pointer to the engine. Both are cut off before the engine is destroyed. A second call finds
// no engine and returns.
void LumoraPlayerFrame::ReleaseEngine() {
    if (!m_pEngine) return;
    m_sceneJumpTimer.Stop();
    Navigator()->SetRenderEngine(nullptr);
    m_pEngine.reset();
}

// Needs the engine and both video panes to exist, since the commands are built from raw pointers
// to them. OnWorkItemCommand runs no command once m_pEngine is empty, so a released engine is not
// reached by that road.
void LumoraPlayerFrame::RegisterCommands() {
    IPlaybackEngine* engine = m_pEngine.get();
    // 11014 comes with the first save.
    m_commands.Register(
        ID_CMD_CHAPTER_CHANGED,
        new ChapterChangedEvent(dynamic_cast<ChapterFoldPanelBar*>(m_pChapterFoldBar)));
    m_commands.Register(ID_CMD_CHAPTER_EDIT, new ChapterEditCommand());
    m_commands.Register(ID_CMD_EXTRACT_PROGRESS, new ShowProgressDlgCmmd(m_pFrameHelper.get()));
    m_commands.Register(ID_CMD_AUTO_OPEN,
                        new player::AutoOpenFileCommand(wxString(), m_pFrameHelper.get()));
    m_commands.Register(ID_CMD_PLAY, new PlayCommand(this));
    m_commands.Register(ID_CMD_STOP, new StopPlayCommand(engine, this, m_pPlayMenu));
    m_commands.Register(ID_CMD_DRAG_SLIDER, new DragDropSliderCommand(engine));
    m_commands.Register(ID_CMD_PAUSE, new PauseCommand(engine, m_pPlayMenu));
    m_commands.Register(ID_CMD_REPLAY, new ReplayCommand(engine, m_pPlayMenu, this));
    m_commands.Register(ID_CMD_COMPLETE_PLAYING, new CompletePlayingEvent(engine, m_pPlayMenu));
    m_commands.Register(ID_CMD_GO_TO_CHAPTER, new GoToChapterCommand(this));
    m_commands.Register(ID_CMD_NEXT_SCENE, new GotoNextSceneCommand(engine));
    m_commands.Register(ID_CMD_PREVIOUS_SCENE, new GotoPreSceneCommand(engine));
    m_commands.Register(ID_CMD_RENDER_LEFT,
                        new RenderVideoCommand(m_pLeftVideo->GetRenderWnd(), m_pLeftVideo, engine));
    m_commands.Register(ID_CMD_RENDER_RIGHT, new RenderVideoCommand(m_pRightVideo->GetRenderWnd(),
                                                                    m_pRightVideo, engine));
}

IPlaybackPane* LumoraPlayerFrame::GetLeftPlaybackPane() { return m_pLeftVideo; }
IPlaybackPane* LumoraPlayerFrame::GetRightPlaybackPane() { return m_pRightVideo; }

void LumoraPlayerFrame::UpdateFrameUI(bool recursive) {
    UpdateWindowUI(recursive ? wxUPDATE_UI_RECURSE : 0);
}

// Picks the pane whose controls follow playback, going by the check marks of the View menu. Dual
// and left views give the left pane; anything else gives the right one, including the state before
// a view is chosen, when no item is checked.
wxSmallVideoPanel* LumoraPlayerFrame::DrivenPane() const {
    const bool left =
        m_pViewMenu->IsChecked(ID_MENU_DUAL_VIDEO) || m_pViewMenu->IsChecked(ID_MENU_LEFT_VIDEO);
    return left ? m_pLeftVideo : m_pRightVideo;
}

// The dispatcher.

void LumoraPlayerFrame::OnWorkItemCommand(wxCommandEvent& event) {
    const int id = event.GetId();
    // After the window started closing, or for an id without a command: the payload a
    // worker attached is the receiver's, so it goes here.
    if (!m_pEngine || !m_commands.Find(id)) {
        delete event.GetClientObject();
        // The same event still goes to Run below when the engine exists, so it must not carry the
        // deleted pointer along.
        event.SetClientObject(nullptr);
    }
    // This return also covers the handlers below, which use m_pEngine without a test of their own
    // at their start.
    if (!m_pEngine) return;
    // An id with no command is one this frame does not handle.
    (void)m_commands.Run(id, event);
    const int chapter = ChapterItemPosition(id);
    if (chapter >= 0) {
        OnChapterItem(chapter);
    } else if (id >= ID_SCENE_ITEM_FIRST && id <= ID_SCENE_ITEM_LAST) {
        OnSceneItem(id);
    } else if (id == ID_CMD_VOLUME) {
        OnVolume(event.GetInt());
    }
}

// Changes chapter in a fixed order: the scene menu and the navigator's index move to the new
// chapter, the old playback is stopped, and then the open event goes out. The menu works with
// positions while the open event carries the chapter's id, and the two need not be equal.
void LumoraPlayerFrame::OnChapterItem(int position) {
    player::ChapterNodeManager* navigator = Navigator();
    // Choosing the chapter that is already current leaves its playback running.
    if (position == navigator->GetCurrentChapterIndex()) return;
    BuildSceneMenu(position);
    const player::ChapterNode chapter = navigator->GetChapter(position);
    // The chapter fold bar shows the chapter here once the chapter panel has one.
    navigator->SetCurrentChapterIndex(position);
    // SendMenuCommand's answer only says whether a handler ran.
    (void)SendMenuCommand(ID_MENU_STOP);
    wxCommandEvent open(wxEVT_MENU, ID_CMD_GO_TO_CHAPTER);
    open.SetEventObject(this);
    open.SetInt(chapter.GetId());
    // Whether a handler took the event changes nothing here.
    (void)GetEventHandler()->ProcessEvent(open);
}

// Turns a scene item into a zero-based scene of the current chapter and seeks there. A playing or
// paused engine seeks at once; a stopped one is started first and seeks when the timer fires.
void LumoraPlayerFrame::OnSceneItem(int id) {
    player::ChapterNodeManager* navigator = Navigator();
    const int chapter = navigator->GetCurrentChapterIndex();
    const std::vector<player::SceneNode>* scenes = navigator->GetChapterScenes(chapter);
    // The id range is wider than most scene lists. With 3 scenes the ids from ID_SCENE_ITEM_FIRST
    // to ID_SCENE_ITEM_FIRST + 2 pass and the next one is refused.
    if (!scenes || id >= ID_SCENE_ITEM_FIRST + static_cast<int>(scenes->size())) return;
    const int scene = id - ID_SCENE_ITEM_FIRST;
    if (!m_pEngine->IsPlaying()) {
        // From stopped: playback starts muted and paused, holds, then seeks; the event
        // loop runs on during the hold.
        m_pLeftVideo->ShowPlaying();
        m_pRightVideo->ShowPlaying();
        // SendMenuCommand's answer only says whether a handler ran.
        (void)SendMenuCommand(ID_MENU_PLAY_PAUSE);
        // The menu command is handled before SendMenuCommand returns, and a handler may have let
        // the engine go.
        if (!m_pEngine) return;
        // Read after Play/Pause has run, because StartPlayback can set the engine's volume from
        // the settings. A value read earlier could bring back an outdated volume when the timer
        // fires.
        const double volume = m_pEngine->GetVolume();
        m_pEngine->SetVolume(0.0);
        m_pEngine->Pause(false);
        // The volume, chapter and scene are captured by value, since this method has returned by
        // the time the callback runs. StopPlayback and ReleaseEngine stop the timer, which drops a
        // jump that is still waiting.
        m_sceneJumpTimer.StartOnce(kSceneJumpWaitMs, [this, volume, chapter, scene] {
            if (!m_pEngine) return;
            m_pEngine->SetVolume(volume);
            // A refused seek leaves the picture where it is; the slider follows the engine.
            (void)Navigator()->GoToScene(chapter, scene);
        });
        return;
    }
    // The label names what the next click does, so it reads "Pause" as soon as the frame takes on
    // its playing look.
    if (m_pEngine->IsPaused()) {
        SetPlayPauseLabel(m_pPlayMenu, "Pause");
        m_pLeftVideo->ShowPlaying();
        m_pRightVideo->ShowPlaying();
    }
    // A refused seek leaves the picture where it is; the slider follows the engine.
    (void)navigator->GoToScene(chapter, scene);
}

// The volume is a percentage. Settings that do not open give full volume, 100.
int LumoraPlayerFrame::ReadPlayerVolume() {
    player::PublishingHelper settings(m_strSettingsFolder);
    return settings.OpenGeneralIni() ? settings.GetPlayerVolume() : 100;
}

// Needs an engine, which OnWorkItemCommand has checked. The panes take the percentage and the
// engine a fraction, so 35 becomes 0.35. The change is heard even if the settings cannot be
// written.
void LumoraPlayerFrame::OnVolume(int percent) {
    m_pEngine->SetVolume(percent / 100.0);
    m_pLeftVideo->SetVolume(percent);
    m_pRightVideo->SetVolume(percent);
    player::PublishingHelper settings(m_strSettingsFolder);
    // Saved at each change, because StartPlayback reads the volume back from here through
    // ReadPlayerVolume.
    if (settings.OpenGeneralIni()) {
        settings.SetPlayerVolume(percent);
        if (!settings.SaveGeneralIni())
            V7_LOG_WARN("player", "the volume was not kept: general.ini was not written");
    }
}

// Play/Pause and Stop.

void LumoraPlayerFrame::OnPlayPause(wxCommandEvent&) {
    if (!m_pEngine) return;
    wxSmallVideoPanel* pane = DrivenPane();
    if (m_pEngine->IsPlaying()) {
        if (m_pEngine->IsPaused()) {
            SetPlayPauseLabel(m_pPlayMenu, "Pause");
            m_pEngine->Resume();
            pane->TogglePlayImages();
        } else {
            SetPlayPauseLabel(m_pPlayMenu, "Play");
            m_pEngine->Pause(false);
            pane->ShowPaused();
        }
        return;
    }
    // A failed start leaves the label and the panes as they were.
    if (!StartPlayback()) return;
    RunEngine();
    SetPlayPauseLabel(m_pPlayMenu, _("Pause"));
    UpdateWindowUI();
}

void LumoraPlayerFrame::OnStop(wxCommandEvent&) { StopPlayback(); }

void LumoraPlayerFrame::OnUpdateStop(wxUpdateUIEvent& event) {
    // Stop stays available while paused, as a paused engine still counts as playing. Without an
    // engine the event is left unanswered.
    if (m_pEngine) event.Enable(m_pEngine->IsPlaying());
}

// Works in two ways. An engine with nothing opened is sent the current chapter through the
// go-to-chapter event, and the answer is true whatever that event led to. An opened engine is
// prepared here: frame sizes, threads, sinks, navigator and volume. Starting the engine is left to
// RunEngine.
bool LumoraPlayerFrame::StartPlayback() {
    player::ChapterNodeManager* navigator = Navigator();
    if (m_pEngine && !m_pEngine->IsOpened()) {
        const player::ChapterNode* chapter = navigator->GetCurrentChapterNode();
        if (!chapter) return false;
        wxCommandEvent open(wxEVT_MENU, ID_CMD_GO_TO_CHAPTER);
        open.SetEventObject(this);
        open.SetInt(chapter->GetId());
        // Whether a handler took the event changes nothing here.
        (void)GetEventHandler()->ProcessEvent(open);
        return true;
    }
    if (!m_pEngine || !m_pLeftVideo) return false;
    int width = 0;
    int height = 0;
    // An engine that cannot tell the size gets 320 by 240, so the pane still has a valid frame
    // size.
    if (!m_pEngine->GetPrimaryVideoSize(&width, &height)) width = 320, height = 240;
    m_pLeftVideo->SetVideoSize(width, height, PixelFormatForScreen());
    // Cleared so that the first video's size cannot pass for the second's.
    width = height = 0;
    if (!m_pEngine->GetSecondaryVideoSize(&width, &height)) width = 320, height = 240;
    m_pRightVideo->SetVideoSize(width, height, PixelFormatForScreen());
    // Comes before the sinks are added, so a failure here leaves nothing attached to the frame.
    if (!m_pEngine->BuildThreads()) {
        ShowMessage(kPlayerError, _("Cannot create thread!"));
        return false;
    }
    // The sinks post these ids to the frame, where RegisterCommands has tied each to the render
    // command of its pane. The key chooses the video stream, the id the pane that draws it.
    m_pEngine->AddEventSink(this, ID_CMD_RENDER_LEFT, player::ChapterNodeManager::kPrimaryVideoKey);
    m_pEngine->AddEventSink(this, ID_CMD_RENDER_RIGHT,
                            player::ChapterNodeManager::kSecondaryVideoKey);
    // The navigator's kept sinks go to the engine made for this frame.
    navigator->SetRenderEngine(m_pEngine.get());
    // A loaded navigator keeps its chapters and needs its sinks attached to this engine again.
    // Otherwise the chapters are read anew, and the Play menu is rebuilt from the new list.
    if (navigator->IsLoaded()) {
        navigator->ReattachVideoSinks();
    } else {
        navigator->ReloadAndNotify(-1);
        RebuildChapterMenu();
    }
    SetPlayPauseLabel(m_pPlayMenu, "Pause");
    UpdateWindowUI();
    m_pLeftVideo->ShowPlaying();
    m_pRightVideo->ShowPlaying();
    const int volume = ReadPlayerVolume();
    m_pLeftVideo->SetVolume(volume);
    m_pRightVideo->SetVolume(volume);
    m_pEngine->SetVolume(volume / 100.0);
    return true;
}

void LumoraPlayerFrame::RunEngine() {
    // Tested again because StartPlayback may have sent events whose handlers ran in between.
    if (!m_pEngine) return;
    DrivenPane()->ShowPlaying();
    m_pEngine->Play();
}

// Closes the engine but keeps the object, so a later Play can open a chapter in it again;
// ReleaseEngine is what destroys it. The panes and the label return to the stopped state even
// without an engine.
void LumoraPlayerFrame::StopPlayback() {
    if (m_pEngine) {
        // A scene jump still waiting would otherwise seek in the closed engine.
        if (m_sceneJumpTimer.IsRunning()) m_sceneJumpTimer.Stop();
        m_pEngine->Close();
    }
    if (m_pPlayMenu) {
        m_pLeftVideo->ShowStopped();
        m_pRightVideo->ShowStopped();
        SetPlayPauseLabel(m_pPlayMenu, "Play");
        UpdateWindowUI();
    }
}

// Chapters.

bool LumoraPlayerFrame::OpenChapter(int chapterId) {
    if (!m_pEngine) {
        ShowMessage(kPlayerError, _("Can not open video file!"));
        return false;
    }
    if (!m_chapterCursor.IsLoaded() && !m_chapterCursor.Load()) {
        ShowMessage(kPlayerError, _("Load chapter failure!"));
        return false;
    }
    // The cursor may stand anywhere after earlier opens, and the search would miss the chapters
    // before it.
    m_chapterCursor.Rewind();
    while (m_chapterCursor.HasNextChapter()) {
        const player::ChapterNode& chapter = m_chapterCursor.NextChapter();
        if (chapter.GetId() == chapterId) return OpenChapterNode(chapter);
    }
    return false;
}

// Continues from where OpenChapter or the previous call left the cursor. The end of the list is a
// normal outcome: it is logged, shows no box and answers false.
bool LumoraPlayerFrame::OpenNextChapter() {
    if (!m_pEngine) {
        ShowMessage(kPlayerError, _("Can not open video file!"));
        return false;
    }
    // The loader reports its own failure.
    if (!m_chapterCursor.IsLoaded() && !m_chapterCursor.Load()) return false;
    if (!m_chapterCursor.HasNextChapter()) {
        player::WriteLog("the last chapter has ended");
        return false;
    }
    return OpenChapterNode(m_chapterCursor.NextChapter());
}

// Loads the media, fits the panes and menus to their number, sets both sliders to the new
// durations and announces the chapter. It answers true even when a medium did not open.
bool LumoraPlayerFrame::OpenChapterNode(const player::ChapterNode& chapter) {
    player::WriteLog(wxString::Format("chapter %d opened", chapter.GetId()));
    // A local copy, because the two selectors below work through a pointer to it; it has to
    // outlive them.
    const player::MediaNodeList media = chapter.CopyMediaList();
    // A medium that does not open says so in its own error box.
    (void)VideoLoadSelectorImp(&media, m_pEngine.get()).LoadMedia();
    VideoLayoutSelector layout(&media);
    layout.ShowMedia(m_pRightVideo);
    // With two videos side by side the left pane drives playback (see DrivenPane), so the right
    // toolbar is hidden.
    if (media.GetCount() == 2 && m_pViewMenu->IsChecked(ID_MENU_DUAL_VIDEO))
        m_pRightVideo->ShowToolBar(false);
    // The left-only view has taken the chapter panel out of the splitter, and laying out again
    // could disturb that. In the other views the sash is noted first, so the layout starts from
    // where the user left it.
    if (!m_pViewMenu->IsChecked(ID_MENU_LEFT_VIDEO)) {
        KeepInnerSash();
        layout.Layout(m_pLeftVideo, m_pInnerSplitter, m_nInnerSash);
    }
    layout.UpdateMenu(GetMenuBar(), m_pToolBar);
    // A single medium plays in the right pane, so a view of the left one alone has nothing to
    // show.
    if (media.GetCount() == 1) m_pToolBar->EnableTool(ID_TOOL_LEFT_VIDEO, false);
    LayoutFrame();
    // The division by 1000 fits the engine's duration to the slider: 90500 gives a range up to
    // 90.5. It has to follow the loading, which is what gives the engine its durations.
    m_pLeftVideo->SetSliderRange(0.0, m_pEngine->GetPrimaryDuration() / 1000.0);
    m_pLeftVideo->SetPosition(0.0, true, false);
    m_pRightVideo->SetSliderRange(0.0, m_pEngine->GetSecondaryDuration() / 1000.0);
    m_pRightVideo->SetPosition(0.0, true, false);
    wxCommandEvent changed(wxEVT_MENU, ID_CMD_CHAPTER_CHANGED);
    changed.SetInt(chapter.GetId());
    // Posted, not processed, so the chapter change is handled from the event loop after this
    // method has returned. wxPostEvent queues a copy, so the local event may go out of scope.
    wxPostEvent(this, changed);
    return true;
}

// Refills the chapter submenu from the navigator, and the scene submenu along with it. An empty
// chapter list leaves the chapter submenu empty and the scene submenu as it was.
void LumoraPlayerFrame::RebuildChapterMenu() {
    player::ChapterNodeManager* navigator = Navigator();
    const std::vector<player::ChapterNode> chapters = navigator->GetChapterList().GetChapters();
    wxMenu* menu = Submenu(m_pPlayMenu, ID_MENU_JUMP_CHAPTER);
    if (!menu) return;
    EmptySubmenu(menu, ID_CHAPTER_ITEM_TEMP);
    for (size_t i = 0; i < chapters.size(); ++i) {
        const int position = static_cast<int>(i);
        const int current = navigator->GetCurrentChapterIndex();
        // With no current chapter the scene submenu shows the scenes of the first one.
        if (current == -1) BuildSceneMenu(0);
        if (current == position) BuildSceneMenu(position);
        const int id = ChapterItemId(position);
        // Chapters beyond the room of the id ranges are not offered.
        if (id < 0) break;
        // Append answers the new item, and fails only by assertion.
        (void)menu->AppendRadioItem(id, wxString::Format(_("Chapter %d"), position + 1), "");
    }
}

// Numbers the items from 1: the second scene gets ID_SCENE_ITEM_TEMP + 2 and reads "2 Scene 2", or
// "2 " and its title if it has one.
void LumoraPlayerFrame::BuildSceneMenu(int chapterPosition) {
    const std::vector<player::SceneNode>* scenes = Navigator()->GetChapterScenes(chapterPosition);
    wxMenu* menu = Submenu(m_pPlayMenu, ID_MENU_JUMP_SCENE);
    if (!menu) return;
    EmptySubmenu(menu, ID_SCENE_ITEM_TEMP);
    // Tested after the emptying, so a chapter without a scene list does not keep the scenes of the
    // previous one.
    if (!scenes) return;
    for (size_t i = 0; i < scenes->size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        const int id = ID_SCENE_ITEM_TEMP + k;
        // Scenes beyond the id range get no item, as their ids would belong to something else.
        if (id > ID_SCENE_ITEM_LAST) break;
        const wxString& title = (*scenes)[i].strTitle;
        const wxString label = title.empty() ? wxString::Format("%d Scene %d", k, k)
                                             : wxString::Format("%d %s", k, title);
        // Append answers the new item, and fails only by assertion.
        (void)menu->AppendRadioItem(id, label, "");
    }
}

void LumoraPlayerFrame::OnUpdateChapterMenu(wxUpdateUIEvent& event) {
    player::ChapterNodeManager* navigator = Navigator();
    if (!m_pChapterFoldBar || navigator->GetChapterList().GetCount() == 0) {
        event.Enable(false);
        return;
    }
    event.Enable(true);
    wxMenu* menu = Submenu(m_pPlayMenu, ID_MENU_JUMP_CHAPTER);
    const int id = ChapterItemId(navigator->GetCurrentChapterIndex());
    // The check mark follows the navigator, so it is right even when playback itself moved to
    // another chapter. The item is looked up first because wxMenu asserts on an unknown id.
    if (menu && id >= 0 && menu->FindItem(id)) menu->Check(id, true);
}

void LumoraPlayerFrame::OnUpdateSceneMenu(wxUpdateUIEvent& event) {
    player::ChapterNodeManager* navigator = Navigator();
    if (!m_pChapterFoldBar || navigator->GetChapterList().GetCount() == 0) {
        event.Enable(false);
        return;
    }
    event.Enable(true);
    wxMenu* menu = Submenu(m_pPlayMenu, ID_MENU_JUMP_SCENE);
    const int scene = navigator->GetCurrentSceneIndex();
    // A negative index means no current scene, and then the marks stay as they are.
    const int id = scene >= 0 ? ID_SCENE_ITEM_FIRST + scene : -1;
    if (menu && id >= 0 && menu->FindItem(id)) menu->Check(id, true);
}

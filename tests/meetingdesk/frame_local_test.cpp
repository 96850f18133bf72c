// The main frame's local media, command states, role changes, modes, local
// windows, statistics and close, in-process on the run's display over the
// engine stand-in; the local user's roles and the counts come from the test.
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/webview.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "conference_engine/engine_texts.h"
#include "conference_engine/simulated_engine.h"
#include "popups/bitmap_buttons.h"
#include "popups/chart_panel.h"
#include "popups/custom_status_bar.h"
#include "popups/hor_slider.h"
#include "logic/core/conf_config.h"
#include "frame/dev_sel_wnd.h"
#include "frame/dialogs/exit_dialog.h"
#include "frame/frame_questions.h"
#include "frame/side_panel/control_panel.h"
#include "participant_list/user_panel_ex.h"
#include "frame/data_panel/data_panel.h"
#include "frame/dialogs/web_browser_win.h"
#include "frame/app_bar.h"
#include "popups/open_record_dlg.h"
#include "frame/main_frame.h"
#include "main_frame_test_access.h"
#include "frame/view_sel_popup.h"
#include "popups/net_info_wnd.h"
#include "popup_test_env.h"
#include "popups/preview_wnd.h"
#include "popups/session_info_wnd.h"
#include "slide_bridge_test_access.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "logic/video_device_use_list.h"
#include "popups/frame_window_events.h"
#include "platform/x11/input_injection.h"
#include "popups/wait_wnd.h"
#include "window_snapshot.h"
#include <wx/checkbox.h>
#include <wx/choice.h>

namespace {

using conference_engine::SimulatedEngine;
using popup_test::RunEvents;

// The fields are filled by position in the table and in the tests, so their order is part of the
// contract: `{true, false, false, false}` is a presenter, `{false, true, false, false}` a host. A
// new field belongs at the end, or every braced list shifts.
struct Roles {
    bool presenter = false;
    bool host = false;
    bool speaking = false;
    bool sharingScreen = false;
};

// The frame with the local user, the counts, the network figures and the
// clock of the test.
class TestFrame : public CMainFrame {
public:
    // Builds a fresh user and swaps it in; nothing is told to the frame. A test that wants the
    // frame to react calls `OnGainHost`, `OnLosePresenter`, `UpdateToolState` and the like itself.
    // A pointer taken from `LocalUser()` earlier keeps the former roles, because the old object is
    // replaced and not changed.
    void SetRoles(const Roles& roles) {
        UserRecord record{};
        // The local user has id 1, so the share owner 7 used by the command table is somebody
        // else.
        record.id = 1;
        record.role = roles.host ? 1 : 0;
        record.presenter = roles.presenter ? 1 : 0;
        record.speaking = roles.speaking ? 1 : 0;
        record.sharingScreen = roles.sharingScreen ? 1 : 0;
        m_pSelf = std::make_shared<UserImp>(record);
    }
    // Answers both count queries below, so the user count and the participant list cannot disagree
    // in a test.
    unsigned nUsers = 1;
    // Copied out as a whole by `ReadNetworkInfo`. Index 5 is the download loss and index 6 the
    // upload loss, as the loss warning test shows: 45 and 12 there come out as 45% down and 12%
    // up.
    int32_t figures[7] = {0, 0, 0, 0, 0, 0, 0};
    bool engineFigures = false;  // the engine stand-in's figures instead
    // A clock in milliseconds that stands still until a test moves it, so rules about elapsed time
    // can be checked without waiting.
    long long now = 100000;

protected:
    std::shared_ptr<IUser> LocalUser() override { return m_pSelf; }
    unsigned UserCount() override { return nUsers; }
    unsigned ParticipantListCount() override { return nUsers; }
    // Two sources: by default the figures of the test, or the base class's own reading when
    // `engineFigures` is set. The second way is what lets `SetNetworkLoss` on the simulated engine
    // show up in the status bar.
    void ReadNetworkInfo(int32_t out[7]) override {
        if (engineFigures)
            CMainFrame::ReadNetworkInfo(out);
        else
            std::copy(figures, figures + 7, out);
    }
    long long NowMs() override { return now; }

private:
    // Filled from the start, so `LocalUser()` has a user without roles to give before the first
    // `SetRoles`, in particular while the frame is being created.
    std::shared_ptr<IUser> m_pSelf = std::make_shared<UserImp>();
};

// Gives each test a new frame and simulated engine. Configuration, conference state, mediator and
// user collection are process-wide singletons, so what one test writes there would reach the next
// one unless `SetUp` and `TearDown` clear it.
class FrameLocalTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        // The base fixture comes first here and last in `TearDown`, so its environment surrounds
        // the whole life of the frame.
        PopupTest::SetUp();
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        *ConfStateHolder::Instance() = ConfStateHolder();
        // These settings are written before `MakeFrame` because parts of the menus and the side
        // panel are decided when the frame is made. A test that changes such a setting afterwards
        // has to call `RemakeFrame`.
        meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
        session.SetQualityPower(2);
        session.SetVideoQuality(2);
        session.SetThirdVideo(true);  // the Share menu's "Host's 2nd Video"
        MakeFrame();
    }
    // A new frame for conference parameters changed after the first one was made.
    void RemakeFrame() {
        // The controller is stopped before its frame goes. `Destroy` on a top-level window only
        // schedules the deletion, so events must run before the next frame is made; otherwise two
        // frames would exist side by side. Pointers to the old frame, its windows or its engine
        // are stale after this.
        m_pFrame->StopConferenceController();
        m_pFrame->Destroy();
        RunEvents(100);
        MakeFrame();
    }
    // The steps depend on one another: the window is created and mapped, then the controller
    // starts, and only then is there an engine to fetch. An `ASSERT` that fails here leaves just
    // this function, while GoogleTest still runs `TearDown` after a failed `SetUp`.
    void MakeFrame() {
        m_pFrame = new TestFrame();
        ASSERT_TRUE(m_pFrame->Create(nullptr, wxID_ANY, "Dravenholtium 7.0 - Weekly",
                                     wxPoint(30, 30), wxSize(800, 600), wxDEFAULT_FRAME_STYLE));
        // With the timer stopped, statistics ticks come only from the tests' own
        // `OnStatisticsTick` calls. Countdowns, blink frames and warning times could not be
        // counted exactly if the timer added ticks while events run.
        m_pFrame->StopStatisticsTimer();
        ASSERT_TRUE(v7test::ShowUntilMapped(*m_pFrame));
        ASSERT_TRUE(m_pFrame->StartConferenceController());
        // The engine is reached through the mediator's controller, so this pointer belongs to the
        // current controller and has to be fetched again after each start.
        m_pEngine =
            conference_engine::SimulationOf(ConfUIModelMediator::Instance()->GetController());
        ASSERT_NE(m_pEngine, nullptr);
        RunEvents(100);
    }
    void TearDown() override {
        // The opener set by the closing test captures a local vector by reference. It is removed
        // before anything else so that no later close can call into a vector that is gone.
        wxExitDialog::SetOpener({});
        m_pFrame->StopConferenceController();
        m_pFrame->Destroy();
        // Lets the scheduled deletion of the frame happen while the singletons released below
        // still exist, since the frame's destructor may run only now.
        RunEvents(100);
        meetingdesk::ConfigHolder::Release();
        ConfUIModelMediator::Release();
        UserCollectionHolder::Release();
        *ConfStateHolder::Instance() = ConfStateHolder();
        PopupTest::TearDown();
    }
    // A missing item is reported with its id and reads as disabled. The expectation inside makes
    // the test fail even where "disabled" was the answer it hoped for.
    bool MenuEnabled(int id) const {
        wxMenuItem* item = m_pFrame->GetMenuBar()->FindItem(id);
        EXPECT_NE(item, nullptr) << id;
        return item != nullptr && item->IsEnabled();
    }
    void EnableMenu(int id, bool on) { m_pFrame->GetMenuBar()->Enable(id, on); }
    bool MenuChecked(int id) const { return m_pFrame->GetMenuBar()->IsChecked(id); }
    // The conference-mode and quality submenus by their entries (10110, 10120).
    bool TopEnabled(wxMenu* menu) const {
        // Two menus are told apart here: the mode menu, and whatever else is passed, which is
        // taken for the quality menu.
        return MenuEnabled(menu == m_pFrame->GetModeMenu() ? CMainFrame::ID_CONF_MODE_MENU
                                                           : CMainFrame::ID_QUALITY_MENU);
    }
    // What the start page shows, read from its page: "on" or "off" for the
    // tile of a data page (1 document ... 5 poll), or the mode's line.
    // Waits for the page's answer to be `expected` (at most a few seconds)
    // and gives the last answer.
    std::string StartPage(const wxString& script, const std::string& expected) const {
        // The page runs in a web view and answers when it has loaded, so its state is polled and
        // not read once. `expected` ends the wait early but never changes the answer: if the page
        // keeps saying "off" while "on" is awaited, "off" is returned after the limit.
        CWebBrowserWin* start = m_pFrame->GetDataArea()->GetBrowser(wxDataPanel::eStartPage);
        wxString result;
        popup_test::RunEventsUntil(
            [&] {
                // Cleared on every round, so that an answer from an earlier poll cannot be
                // mistaken for one from a round whose script did not run.
                result.clear();
                // The order matters: the script runs only once the local page is there and has
                // finished loading, and its text is compared only if the run succeeded.
                return start->ShowsLocalPage() && !start->GetWebView()->IsBusy() &&
                       start->GetWebView()->RunScript(script, &result) &&
                       result.utf8_string() == expected;
            },
            10000);
        return result.utf8_string();
    }
    // The start page loaded, its calls defined: what is sent now reaches it.
    void WaitForStartPage() const {
        EXPECT_EQ(StartPage("typeof setPanelEnable", "function"), "function");
    }
    // Data pages count from 1 and the page's elements from 0: page 3, the one checked after
    // `OnGainHost`, is the element `tile2`. `expected` steers just the wait; the value returned is
    // what the page shows.
    bool TileOn(int page, bool expected) const {
        return StartPage(
                   wxString::Format(
                       "document.getElementById('tile%d').classList.contains('off') ? 'off' : 'on'",
                       page - 1),
                   expected ? "on" : "off") == "on";
    }
    wxToolBar* SideTools() const {
        return m_pFrame->GetControlPanel()->GetUserPanel()->GetToolBar();
    }
    // A tool counts as shown when the toolbar contains it. `UpdateToolState` takes a tool out of
    // the bar, and that is different from disabling it.
    bool ToolShown(int id) const { return SideTools()->FindById(id) != nullptr; }
    // The presence check comes first because `GetToolEnabled` must be asked about a tool that
    // exists. A tool taken out of the bar therefore reads as not enabled.
    bool ToolEnabled(int id) const { return ToolShown(id) && SideTools()->GetToolEnabled(id); }
    // wxWidgets deletes the frame after `Destroy`; the fixture never does so itself.
    TestFrame* m_pFrame = nullptr;
    // Borrowed from the running controller, so it is valid from `MakeFrame` until
    // `StopConferenceController`.
    SimulatedEngine* m_pEngine = nullptr;
};

// ---- SetCommandState over index x state --------------------------------------

enum class Kind {
    Menu,
    Tool,
    // Here the id is a data page from 1 to 5. For `Menu` and `Tool` it is a command id, and the
    // kinds below ignore it, which is why the table gives them 0.
    Page,
    PreviewVideo,
    PreviewMic,
    PreviewSpeaker,
    QualityMenu,
    ModeMenu
};

// One control that a command state may touch, with the state it must have afterwards.
struct Target {
    Kind kind;
    int id;
    bool expected;
    // Both settings are needed. With true, a command that does nothing leaves the opposite state
    // behind and fails; with false, a command that touches a control it should leave alone fails.
    bool
        changes;  // set to the opposite first; otherwise set to the expected value, which must stay
};

struct CommandCase {
    // Also serves as the suffix of the generated test name, so it must be unique in the table and
    // hold nothing but letters, digits and underscores.
    const char* name;
    int index;
    // What a value means depends on `index`. State 0 enables for index 0, 2, 5 and 7, but disables
    // the menu item for index 29.
    int state;
    Roles roles;
    unsigned users;
    bool noMicrophone;
    // Fills two values of the conference state: whether a share is on, and who owns it. The value
    // 7 stands for another user, as the local one has id 1.
    int appShareUser;  // 0 no application share
    std::vector<Target> targets;
};

// `Set` and `Get` reach the same control by its kind: the first brings it to a starting state
// without `SetCommandState`, the second reads it back afterwards.
class CommandStateTest : public FrameLocalTest, public ::testing::WithParamInterface<CommandCase> {
protected:
    void Set(const Target& t, bool value) {
        wxPreviewWnd* preview = m_pFrame->GetPreviewWnd();
        switch (t.kind) {
            case Kind::Menu:
                EnableMenu(t.id, value);
                break;
            case Kind::Tool:
                m_pFrame->GetControlPanel()->EnableTool(t.id, value);
                break;
            case Kind::Page:
                // The call that changes a tile runs inside the page. Sent before the page has
                // defined its functions, it would be lost and the starting state would be wrong.
                WaitForStartPage();
                m_pFrame->GetDataArea()->EnableStartPanel(t.id, value);
                break;
            case Kind::PreviewVideo:
                preview->EnableLocalVideoButton(value);
                break;
            case Kind::PreviewMic:
                preview->EnableMicButton(value);
                break;
            case Kind::PreviewSpeaker:
                preview->EnableSpeakerButton(value);
                break;
            case Kind::QualityMenu:
            case Kind::ModeMenu: {
                wxMenuBar* bar = m_pFrame->GetMenuBar();
                wxMenu* menu = t.kind == Kind::QualityMenu ? m_pFrame->GetQualityMenu()
                                                           : m_pFrame->GetModeMenu();
                for (size_t i = 0; i < bar->GetMenuCount(); ++i)
                    if (bar->GetMenu(i) == menu) bar->EnableTop(i, value);
                break;
            }
        }
    }
    bool Get(const Target& t) {
        wxPreviewWnd* preview = m_pFrame->GetPreviewWnd();
        switch (t.kind) {
            case Kind::Menu:
                return MenuEnabled(t.id);
            case Kind::Tool:
                return ToolEnabled(t.id);
            case Kind::Page:
                // `expected` goes along only so that the wait can end once the page has caught up
                // with the command.
                return TileOn(t.id, t.expected);
            case Kind::PreviewVideo:
                return preview->GetVideoToggle()->IsEnabled();
            case Kind::PreviewMic:
                // The toggle and its slider form one control for the user, so they must be enabled
                // or disabled together. The answer then comes from the toggle alone.
                EXPECT_EQ(preview->GetMicSlider()->IsEnabled(),
                          preview->GetMicToggle()->IsEnabled());
                return preview->GetMicToggle()->IsEnabled();
            case Kind::PreviewSpeaker:
                EXPECT_EQ(preview->GetSpeakerSlider()->IsEnabled(),
                          preview->GetSpeakerToggle()->IsEnabled());
                return preview->GetSpeakerToggle()->IsEnabled();
            case Kind::QualityMenu:
                return TopEnabled(m_pFrame->GetQualityMenu());
            case Kind::ModeMenu:
                return TopEnabled(m_pFrame->GetModeMenu());
        }
        // Not reached for a value of `Kind`, since each case returns; it gives the function a
        // result on the remaining path.
        return false;
    }
};

TEST_P(CommandStateTest, SetsItsMenusToolsAndPreviewControls) {
    const CommandCase& c = GetParam();
    // Roles, counts, devices and share state are in place before the targets are set and the
    // command runs, since the rules look at them when `SetCommandState` is called.
    m_pFrame->SetRoles(c.roles);
    m_pFrame->nUsers = c.users;
    // The record is cleared first and then gets its kind and id. Its presence in the list is what
    // separates `mic_5` from `mic_5_no_microphone`: the same command opens the microphone controls
    // in one case and closes them in the other.
    DeviceInfoRecord microphone{};
    microphone.kind = kDeviceAudio;
    conference_engine::CopyToArea(microphone.id, u"mic-1");
    m_pEngine->SetDevices(kDeviceAudio, false,
                          c.noMicrophone ? std::vector<DeviceInfoRecord>{}
                                         : std::vector<DeviceInfoRecord>{microphone});
    ConfStateHolder::Instance()->SetAppShareOn(c.appShareUser != 0);
    ConfStateHolder::Instance()->SetAppShareUserId(c.appShareUser);
    // A row with `kOn, kChanges` is switched off here, so that only the command below can turn it
    // on. A row with `kOff, kStays` is switched off here and must still be off at the end.
    for (const Target& t : c.targets) Set(t, t.changes ? !t.expected : t.expected);
    m_pFrame->SetCommandState(c.index, c.state);
    // Read in a second loop, after the command has run once for the whole row, so one command is
    // checked against several controls.
    for (const Target& t : c.targets)
        EXPECT_EQ(Get(t), t.expected)
            << c.name << ": kind " << static_cast<int>(t.kind) << " id " << t.id;
}

const Roles kNobody{};
const Roles kPresenter{true, false, false, false};
const Roles kHost{false, true, false, false};
// These four names keep the rows readable: `kOn` and `kOff` fill `expected`, `kChanges` and
// `kStays` fill `changes`.
constexpr bool kOn = true;
constexpr bool kOff = false;
constexpr bool kChanges = true;
constexpr bool kStays = false;

// Rows that share an index belong together and differ in one condition. For index 27 and state 4,
// without a share the tile of page 1 goes off and 10702 stays closed; with a share of user 7 the
// tile stays on and 10702 opens. For index 9 and state 5, the host's item 10104 opens with two
// users and closes with one.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandStateTest,
    ::testing::Values(
        CommandCase{"speak_0",
                    0,
                    0,
                    kNobody,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10101, kOn, kChanges}, {Kind::Tool, 13101, kOn, kChanges}}},
        CommandCase{"speak_1",
                    0,
                    1,
                    kNobody,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10101, kOff, kChanges}, {Kind::Tool, 13101, kOff, kChanges}}},
        CommandCase{"speak_5_nothing",
                    0,
                    5,
                    kNobody,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10101, kOff, kStays}, {Kind::Tool, 13101, kOff, kStays}}},
        CommandCase{"present_5",
                    1,
                    5,
                    kNobody,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10102, kOn, kChanges}, {Kind::Tool, 13102, kOn, kChanges}}},
        CommandCase{"present_4",
                    1,
                    4,
                    kNobody,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10102, kOff, kChanges}, {Kind::Tool, 13102, kOff, kChanges}}},
        CommandCase{"video_4",
                    2,
                    4,
                    kNobody,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10401, kOff, kChanges}, {Kind::PreviewVideo, 0, kOff, kChanges}}},
        CommandCase{"video_0",
                    2,
                    0,
                    kNobody,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10401, kOn, kChanges}, {Kind::PreviewVideo, 0, kOn, kChanges}}},
        CommandCase{"mic_5",
                    3,
                    5,
                    kNobody,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10403, kOn, kChanges}, {Kind::PreviewMic, 0, kOn, kChanges}}},
        CommandCase{"mic_5_no_microphone",
                    3,
                    5,
                    kNobody,
                    1,
                    true,
                    0,
                    {{Kind::Menu, 10403, kOff, kChanges}, {Kind::PreviewMic, 0, kOff, kChanges}}},
        CommandCase{"mic_4",
                    3,
                    4,
                    kNobody,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10403, kOff, kChanges}, {Kind::PreviewMic, 0, kOff, kChanges}}},
        CommandCase{
            "speaker_4",
            4,
            4,
            kNobody,
            1,
            false,
            0,
            {{Kind::Menu, 10404, kOff, kChanges}, {Kind::PreviewSpeaker, 0, kOff, kChanges}}},
        CommandCase{"attention_0",
                    5,
                    0,
                    kNobody,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10130, kOn, kChanges}, {Kind::Tool, 13104, kOn, kChanges}}},
        CommandCase{"attention_1",
                    5,
                    1,
                    kNobody,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10130, kOff, kChanges}, {Kind::Tool, 13104, kOff, kChanges}}},
        CommandCase{"screen_0",
                    7,
                    0,
                    kNobody,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10703, kOn, kChanges},
                     {Kind::Menu, 10210, kOn, kChanges},
                     {Kind::Page, 2, kOn, kChanges}}},
        CommandCase{"screen_1",
                    7,
                    1,
                    kNobody,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10210, kOff, kChanges},
                     {Kind::Page, 2, kOff, kChanges},
                     {Kind::Menu, 10703, kOff, kStays}}},
        CommandCase{"screen_4_app_share",
                    7,
                    4,
                    kNobody,
                    1,
                    false,
                    7,
                    {{Kind::Menu, 10210, kOff, kChanges},
                     {Kind::Page, 2, kOff, kChanges},
                     {Kind::Menu, 10703, kOn, kChanges}}},
        CommandCase{
            "take_host_5", 8, 5, kNobody, 1, false, 0, {{Kind::Menu, 10103, kOn, kChanges}}},
        CommandCase{"transfer_host_one_user",
                    9,
                    5,
                    kHost,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10104, kOff, kChanges}}},
        CommandCase{"transfer_host_two_users",
                    9,
                    5,
                    kHost,
                    2,
                    false,
                    0,
                    {{Kind::Menu, 10104, kOn, kChanges}}},
        CommandCase{
            "transfer_host_4", 9, 4, kHost, 2, false, 0, {{Kind::Menu, 10104, kOff, kChanges}}},
        CommandCase{"nothing_10", 10, 5, kNobody, 1, false, 0, {{Kind::Menu, 10101, kOff, kStays}}},
        CommandCase{
            "password_5_host", 12, 5, kHost, 1, false, 0, {{Kind::Menu, 10137, kOn, kChanges}}},
        // The access code is the host's only.
        CommandCase{"password_5_not_host",
                    12,
                    5,
                    kNobody,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10137, kOff, kStays}}},
        CommandCase{
            "password_4_host", 12, 4, kHost, 1, false, 0, {{Kind::Menu, 10137, kOff, kChanges}}},
        CommandCase{"link_4", 13, 4, kNobody, 1, false, 0, {{Kind::Menu, 10135, kOff, kChanges}}},
        CommandCase{"mail_5", 14, 5, kNobody, 1, false, 0, {{Kind::Menu, 10136, kOn, kChanges}}},
        CommandCase{
            "quality_4", 15, 4, kNobody, 1, false, 0, {{Kind::QualityMenu, 0, kOff, kChanges}}},
        CommandCase{
            "mode_menu_5", 23, 5, kNobody, 1, false, 0, {{Kind::ModeMenu, 0, kOn, kChanges}}},
        CommandCase{"sharing_5_presenter",
                    24,
                    5,
                    kPresenter,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10200, kOn, kChanges},
                     {Kind::Menu, 10210, kOn, kChanges},
                     {Kind::Menu, 10222, kOn, kChanges},
                     {Kind::Menu, 10230, kOn, kChanges},
                     {Kind::Menu, 10231, kOn, kChanges},
                     {Kind::Page, 1, kOn, kChanges},
                     {Kind::Page, 2, kOn, kChanges},
                     {Kind::Page, 3, kOn, kChanges},
                     {Kind::Page, 4, kOn, kChanges},
                     {Kind::Page, 5, kOn, kChanges}}},
        CommandCase{"sharing_5_listener",
                    24,
                    5,
                    kNobody,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10200, kOff, kChanges},
                     {Kind::Menu, 10210, kOff, kChanges},
                     {Kind::Menu, 10222, kOff, kChanges},
                     {Kind::Menu, 10230, kOff, kChanges},
                     {Kind::Page, 1, kOff, kChanges},
                     {Kind::Page, 3, kOff, kChanges},
                     {Kind::Page, 5, kOff, kChanges}}},
        CommandCase{"sharing_4_presenter_keeps",
                    24,
                    4,
                    kPresenter,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10200, kOn, kStays},
                     {Kind::Menu, 10230, kOn, kStays},
                     {Kind::Page, 4, kOn, kStays}}},
        CommandCase{"ppt_5", 25, 5, kNobody, 1, false, 0, {{Kind::Menu, 10201, kOn, kChanges}}},
        CommandCase{"others_4", 26, 4, kNobody, 1, false, 0, {{Kind::Menu, 10202, kOff, kChanges}}},
        CommandCase{"document_5",
                    27,
                    5,
                    kNobody,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10200, kOn, kChanges},
                     {Kind::Page, 1, kOn, kChanges},
                     {Kind::Menu, 10702, kOn, kChanges}}},
        CommandCase{"document_4_no_share",
                    27,
                    4,
                    kNobody,
                    1,
                    false,
                    0,
                    {{Kind::Menu, 10200, kOff, kChanges},
                     {Kind::Page, 1, kOff, kChanges},
                     {Kind::Menu, 10702, kOff, kStays}}},
        CommandCase{"document_4_other_share",
                    27,
                    4,
                    kNobody,
                    1,
                    false,
                    7,
                    {{Kind::Menu, 10200, kOff, kChanges},
                     {Kind::Page, 1, kOn, kStays},
                     {Kind::Menu, 10702, kOn, kChanges}}},
        CommandCase{"files_5", 28, 5, kNobody, 1, false, 0, {{Kind::Menu, 10230, kOn, kChanges}}},
        CommandCase{"poll_0", 29, 0, kNobody, 1, false, 0, {{Kind::Menu, 10231, kOff, kChanges}}},
        CommandCase{
            "recording_5", 30, 5, kNobody, 1, false, 0, {{Kind::Menu, 10132, kOn, kChanges}}},
        CommandCase{
            "recording_4", 30, 4, kNobody, 1, false, 0, {{Kind::Menu, 10132, kOff, kChanges}}}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// ---- Tools, roles and modes ---------------------------------------------------

TEST_F(FrameLocalTest, ToolStatesInAndOutOfACustomSession) {
    // A reference into the singleton's configuration, so the change made in the loop is what the
    // next frame finds when it is built.
    meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
    for (const bool custom : {false, true}) {
        // The side panel has the mode tool only in a custom session.
        session.SetCustomSession(custom ? "ZEL  " : "");
        // The set of side tools is decided when the frame is built, so the changed session setting
        // needs a new one. `m_pFrame` points to another object in each pass.
        RemakeFrame();
        // The host presents: the present tool shows, disabled; the custom tool comes back only for
        // the host.
        m_pFrame->SetRoles({true, true, false, false});
        // The first argument picks the tool, the second is the flag that shows it. Being shown and
        // being enabled are separate results: for a host who already presents the tool is there,
        // but neither it nor its menu item can be used.
        m_pFrame->UpdateToolState(1, 1);
        EXPECT_TRUE(ToolShown(13102));
        EXPECT_FALSE(ToolEnabled(13102));
        EXPECT_FALSE(MenuEnabled(10102));
        EXPECT_EQ(ToolShown(13105), custom);
        // Without either role the same call enables the tool and its menu item. The custom tool
        // goes in both passes, since the local user is no longer host.
        m_pFrame->SetRoles({false, false, false, false});
        m_pFrame->UpdateToolState(1, 1);
        EXPECT_TRUE(ToolEnabled(13102));
        EXPECT_TRUE(MenuEnabled(10102));
        EXPECT_FALSE(ToolShown(13105)) << custom;
        // A flag of 0 takes the tool out of the bar and closes the menu item as well.
        m_pFrame->UpdateToolState(1, 0);
        EXPECT_FALSE(ToolShown(13102));
        EXPECT_FALSE(MenuEnabled(10102));

        // Attention: shown by the flag, enabled for the host; the menu by the flag.
        m_pFrame->UpdateToolState(5, 1);
        // For a user who is not the host the menu item and the tool differ on purpose: the item
        // follows the flag alone, the tool needs the host role too.
        EXPECT_TRUE(ToolShown(13104));
        EXPECT_FALSE(ToolEnabled(13104));
        EXPECT_TRUE(MenuEnabled(10130));
        m_pFrame->SetRoles({false, true, false, false});
        m_pFrame->UpdateToolState(5, 1);
        EXPECT_TRUE(ToolEnabled(13104));
        EXPECT_EQ(ToolShown(13105), custom);
        m_pFrame->UpdateToolState(5, 0);
        EXPECT_FALSE(ToolShown(13104));
        EXPECT_FALSE(MenuEnabled(10130));
    }
}

TEST_F(FrameLocalTest, RoleChangesApplyTheMenuRulesAgain) {
    ConfStateHolder::Instance()->SetConfMode(1);
    // Two participants are needed because item 10104 stays closed for a host who is alone, as the
    // table's `transfer_host_one_user` row shows.
    m_pFrame->nUsers = 2;
    // The host who presents: host menus, sharing, the Layout menu and its pane.
    m_pFrame->SetRoles({true, true, false, false});
    // The items are closed first, so each one found open below was opened by `OnGainHost`.
    for (int id : {10104, 10130, 10137, 10135, 10136, 10131, 10232, 10200, 10222})
        EnableMenu(id, false);
    m_pFrame->OnGainHost();
    for (int id : {10104, 10130, 10137, 10135, 10136, 10131, 10232, 10200, 10222})
        EXPECT_TRUE(MenuEnabled(id)) << id;
    // Item 10103 works the other way round from the list above: closed while the local user is
    // host, open again after `OnLoseHost`.
    EXPECT_FALSE(MenuEnabled(10103));
    EXPECT_TRUE(TileOn(3, true));
    // The Layout menu is put into the menu bar and taken out again, not just disabled, so it is
    // looked up by its title.
    EXPECT_NE(m_pFrame->GetMenuBar()->FindMenu("Layout"), wxNOT_FOUND);
    EXPECT_TRUE(m_pFrame->IsExtraPaneShown());
    // Mode 1 was stored at the start of the test and belongs to command 11002, so that entry of
    // the mode menu carries the check mark.
    EXPECT_TRUE(m_pFrame->GetModeMenu()->IsChecked(11002));

    // The host role goes: its menus close, the second video stops and is unchecked.
    m_pFrame->GetMenuBar()->Check(10232, true);
    // The local user's record still says host at this point. The menus close because of the call
    // itself and not because the roles are read again.
    m_pFrame->OnLoseHost();
    for (int id : {10104, 10130, 10137, 10135, 10136, 10131, 10232})
        EXPECT_FALSE(MenuEnabled(id)) << id;
    EXPECT_FALSE(MenuChecked(10232));
    EXPECT_TRUE(MenuEnabled(10103));
    EXPECT_FALSE(TopEnabled(m_pFrame->GetModeMenu()));

    // The presenter role goes: no Layout menu, no pane, the present item open again.
    m_pFrame->SetRoles({false, false, false, false});
    // Closed beforehand, so that finding it open later proves `OnLosePresenter` opened it.
    EnableMenu(10102, false);
    // The floating panel carries the side panel in this layout; it goes to the edge.
    m_pFrame->SwitchView(10304, false);
    wxFloatControlPanel* floating = m_pFrame->GetFloatControlPanel();
    ASSERT_TRUE(floating->IsShown());
    // The starting position has to be the left edge of the screen; otherwise the position checked
    // after the role is lost would say nothing about the move.
    ASSERT_EQ(floating->GetPosition().x, 0);
    m_pFrame->OnLosePresenter();
    EXPECT_EQ(m_pFrame->GetMenuBar()->FindMenu("Layout"), wxNOT_FOUND);
    EXPECT_FALSE(m_pFrame->IsExtraPaneShown());
    EXPECT_TRUE(MenuEnabled(10102));
    // The panel slides out to the left until 2 pixels remain visible. A panel 200 pixels wide
    // would end at x = -198, covering columns -198 to 1.
    EXPECT_EQ(floating->GetPosition().x, 2 - floating->GetSize().x);
}

TEST_F(FrameLocalTest, ModeCommandsStoreTheModeAndTellTheEngineAndThePages) {
    m_pFrame->SetRoles({true, true, false, false});
    // Drops what the engine recorded during start-up, so that the list of modes compared at the
    // end holds just the four commands of the loop.
    m_pEngine->Journal().Clear();
    // The order of the commands and the order of the modes are unrelated: 11004 gives mode 3,
    // 11003 gives 4, 11000 gives 0 and 11002 gives 1.
    struct Case {
        int command;
        int mode;
        bool secondVideo;  // the host's second video item open after the change
    };
    for (const Case c : {Case{11004, 3, false}, Case{11003, 4, true}, Case{11000, 0, true},
                         Case{11002, 1, true}}) {
        // Set to the opposite of the result, so both opening and closing the item must be the work
        // of the mode change.
        EnableMenu(10232, !c.secondVideo);
        m_pFrame->IssueCommand(c.command);
        EXPECT_EQ(ConfStateHolder::Instance()->GetConfMode(), c.mode) << c.command;
        // Indexed by the mode. Mode 2 does not occur in the cases above, and its empty name just
        // keeps the later entries at their places.
        static const char* const kNames[] = {"Host Control", "Interactive", "", "Boss/Secretary",
                                             "Video Conference"};
        // The full line is built first because it is needed twice: as the answer to wait for, and
        // as the answer to compare with.
        const std::string line = std::string("Mode: ") + kNames[c.mode];
        EXPECT_EQ(StartPage("document.getElementById('mode').textContent", line), line);
        EXPECT_EQ(MenuEnabled(10232), c.secondVideo) << c.command;
    }
    // One inner list per engine call, in the order of the calls. A mode sent twice or left out
    // would change the list.
    EXPECT_EQ(m_pEngine->Journal().ValuesOf("SetConfMode"),
              (std::vector<std::vector<int64_t>>{{3}, {4}, {0}, {1}}));
    const std::string log = popup_test::LogText();
    EXPECT_NE(log.find("切换到场景[3]"), std::string::npos);
    EXPECT_NE(log.find("切换到场景[4]"), std::string::npos);
}

TEST_F(FrameLocalTest, LayoutChoicesAndHostLoginsBecomeCommands) {
    std::vector<int> layouts;
    // Stands in for the frame's own layout handling. The handler was bound last and does not skip
    // the event, so the command is recorded and goes no further, and the layout stays as it is
    // during the test.
    m_pFrame->Bind(
        wxEVT_COMMAND_MENU_SELECTED,
        [&](wxCommandEvent& event) { layouts.push_back(event.GetId()); }, 10300, 10313);
    // The popup's position n is layout 10300 + n; a position beyond the last does nothing.
    for (const int position : {4, 13, 14}) {
        // Position 4 becomes command 10304 and 13 becomes 10313, the last one. Position 14 lies
        // beyond and must not produce a command.
        wxCommandEvent chosen(wxEVT_VIEW_SELECTED, position);
        m_pFrame->GetEventHandler()->ProcessEvent(chosen);
    }
    EXPECT_EQ(layouts, (std::vector<int>{10304, 10313}));
    // An engine layout number: its layout, after the presenter role was asked for; 16 has none.
    layouts.clear();
    // The log only grows, so cutting off this length later leaves exactly what was written from
    // here on.
    const std::string before = popup_test::LogText();
    // The engine's number is added to 10300 as well: 12 gives 10312. The number 16 would lie past
    // the last layout and gives no command.
    m_pFrame->SwitchLayoutByIndex(12);
    m_pFrame->SwitchLayoutByIndex(16);
    EXPECT_EQ(layouts, (std::vector<int>{10312}));
    const std::string after = popup_test::LogText().substr(before.size());
    EXPECT_NE(after.find("获取主讲人权限"), std::string::npos);
    // Only a successful host login takes the host role.
    for (const int result : {1, 2}) {
        // Two results are sent, one of which stands for success, so the log line about taking the
        // host role has to appear once.
        wxCommandEvent login(EVT_HOST_LOGIN_RESULT);
        login.SetInt(result);
        m_pFrame->GetEventHandler()->ProcessEvent(login);
    }
    // The slice starts at the same mark as above and so covers the layout part too. That does no
    // harm, as the line searched for is a different one.
    const std::string logins = popup_test::LogText().substr(before.size());
    const size_t first = logins.find("获取主席主席权限");
    ASSERT_NE(first, std::string::npos);
    // A second search just behind the first hit finds nothing when exactly one of the two logins
    // took the role.
    EXPECT_EQ(logins.find("获取主席主席权限", first + 1), std::string::npos);
}

TEST_F(FrameLocalTest, DataPageMenusFollowTheLayoutAndThePageSwitches) {
    // The help page is on by default, the custom page off: its item was never made.
    ASSERT_EQ(m_pFrame->GetMenuBar()->FindItem(10708), nullptr);
    for (const bool enable : {true, false, true}) {
        // Each pass starts from the opposite state. The three passes check opening, closing and
        // opening again, and the last one leaves the items open for the check below.
        for (int id = 10701; id <= 10707; ++id) EnableMenu(id, !enable);
        m_pFrame->EnableDataPageMenu(enable);
        for (int id = 10701; id <= 10707; ++id) EXPECT_EQ(MenuEnabled(id), enable) << id;
    }
    // A page switched off later keeps its item as it was.
    meetingdesk::ConfigHolder::Instance()->GetSession().SetShowHelpHtml(false);
    // Item 10707 was left open by the loop, and its page is switched off now, so the call passes
    // it over. Item 10706, whose page is still on, closes.
    m_pFrame->EnableDataPageMenu(false);
    EXPECT_TRUE(MenuEnabled(10707));
    EXPECT_FALSE(MenuEnabled(10706));
}

TEST_F(FrameLocalTest, TheLayoutPopupOpensOnceAtTheBottomLeftAndLeavesWithThePresenterRole) {
    // The preview is opened first so that its disappearance can be put down to the layout popup.
    m_pFrame->ShowLocalWnds(true);
    m_pFrame->ShowLayoutPopup();
    m_pFrame->ShowLayoutPopup();
    // After two calls the popup is still shown: a second call leaves it open and does not toggle
    // it.
    wxViewSelPopup* popup = m_pFrame->GetLayoutPopup();
    EXPECT_TRUE(popup->IsShown());
    EXPECT_FALSE(popup->IsMoreMode());
    EXPECT_FALSE(m_pFrame->GetPreviewWnd()->IsShown());
    // Its bottom edge at the frame's bottom left.
    const wxRect frame = m_pFrame->GetScreenRect();
    // The last pixel row of a rectangle is `y + height - 1`. For a frame at y = 30 with a height
    // of 600 that is 629, so the popup starts at 629 minus its own height.
    EXPECT_EQ(popup->GetPosition(),
              wxPoint(frame.x, frame.y + frame.height - 1 - wxViewSelPopup::kCommonHeight));
    m_pFrame->OnLosePresenter();
    EXPECT_FALSE(popup->IsShown());
}

// ---- Local windows, statistics, close -------------------------------------------

TEST_F(FrameLocalTest, LocalWindowsSitBottomRightAndHideEightTicksAfterTheFirstArming) {
    wxPreviewWnd* preview = m_pFrame->GetPreviewWnd();
    m_pFrame->ShowLocalWnds(true);
    RunEvents(100);
    ASSERT_TRUE(preview->IsShown());
    EXPECT_TRUE(MenuChecked(10400));
    // The preview is a window of its own, positioned in screen coordinates, so the client area's
    // corner is converted before the two are compared.
    const wxPoint client = m_pFrame->ClientToScreen(wxPoint(0, 0));
    const wxSize size = m_pFrame->GetClientSize();
    // The right edge keeps a gap of 2 pixels to the client area; the bottom edge has none.
    EXPECT_EQ(preview->GetPosition(), wxPoint(client.x + size.x - preview->GetSize().x - 2,
                                              client.y + size.y - preview->GetSize().y));
    EXPECT_TRUE(v7test::SaveWindowSnapshot(preview, popup_test::ScreenshotPath("frame-preview")));

    // Three ticks, a disarm and a new arming in between: hidden on the eighth tick all the same.
    for (int i = 0; i < 3; ++i) m_pFrame->OnStatisticsTick();
    // Hiding the window by hand does not reset the countdown. The three ticks above and the four
    // below make seven, and the next one is the eighth since the first arming, although the window
    // was opened anew in between.
    m_pFrame->ShowLocalWnds(false);
    EXPECT_FALSE(preview->IsShown());
    m_pFrame->ShowLocalWnds(true);
    for (int i = 0; i < 4; ++i) m_pFrame->OnStatisticsTick();
    EXPECT_TRUE(preview->IsShown());
    m_pFrame->OnStatisticsTick();
    EXPECT_FALSE(preview->IsShown());
    EXPECT_FALSE(MenuChecked(10400));
    // The countdown starts again in full: armed anew, the window stays for seven ticks and goes on
    // the eighth.
    m_pFrame->ShowLocalWnds(true);
    // Starts at 1 and therefore ticks one time less than the limit, which leaves the last tick for
    // the call after the check.
    for (int i = 1; i < CMainFrame::kLocalWindowsAutoHideTicks; ++i) m_pFrame->OnStatisticsTick();
    EXPECT_TRUE(preview->IsShown());
    m_pFrame->OnStatisticsTick();
    EXPECT_FALSE(preview->IsShown());

    // Follow value 1: the session log is the local window, the preview stays hidden.
    m_pFrame->SetLocalWndsFollow(1);
    m_pFrame->ShowLocalWindows(true);
    EXPECT_TRUE(m_pFrame->GetSessionInfoWnd()->IsShown());
    EXPECT_FALSE(preview->IsShown());
    // Item 10400 tells about the preview, so it stays unchecked while the session log takes its
    // place.
    EXPECT_FALSE(MenuChecked(10400));
}

TEST_F(FrameLocalTest, TheLossWarningComesAtMostOnceInFiveSecondsAndNotAtTheFirstReading) {
    const std::string before = popup_test::LogText();
    // Counts the hits in the part of the log written since the start of the test. Moving on by one
    // from each hit finds the next one and ends at `npos`.
    auto count = [&] {
        const std::string log = popup_test::LogText().substr(before.size());
        size_t n = 0;
        for (size_t at = log.find("丢包率[上传:"); at != std::string::npos;
             at = log.find("丢包率[上传:", at + 1))
            ++n;
        return n;
    };
    // Only the last two values matter for the warning text: 45 is the download loss and 12 the
    // upload loss.
    const int32_t figures[7] = {512, 480, 1024, 1000, 3, 45, 12};
    std::copy(figures, figures + 7, m_pFrame->figures);
    std::vector<long long> warnedAt;
    // Twenty ticks one second apart, from 100000 to 119000. A tick that raises the count is
    // recorded with its time, so both the number of warnings and their distance are checked.
    for (int tick = 0; tick < 20; ++tick) {
        m_pFrame->now = 100000 + tick * 1000LL;
        const size_t warnings = count();
        m_pFrame->OnStatisticsTick();
        if (count() != warnings) warnedAt.push_back(m_pFrame->now);
    }
    // The first reading at 100000 starts the interval without a warning. At 105000 exactly five
    // seconds have passed, and that is not enough; at 106000 it is more than five. The same
    // distance leads to 112000 and 118000, and the next one would be 124000, after the last tick.
    EXPECT_EQ(warnedAt, (std::vector<long long>{106000, 112000, 118000}));
    EXPECT_EQ(count(), 3u);
    EXPECT_NE(popup_test::LogText().find("丢包率[上传:12.000000, 下载:45.000000]"),
              std::string::npos);
    // The status bar and the network window got the figures.
    wxAudioNetStatePanel* bars = m_pFrame->GetCustomStatusBar()->GetChart()->GetNetPanel();
    EXPECT_EQ(bars->GetLevel(), 2);
    EXPECT_EQ(bars->GetToolTipText(), "Network:\r\nUpload loss: 12%\r\nDownload loss: 45%");
    // The network window keeps one value per tick, also for the ticks without a warning.
    EXPECT_EQ(m_pFrame->GetNetInfoWnd()->GetTotalDownLoss().size(), 20u);
    EXPECT_EQ(m_pFrame->GetNetInfoWnd()->GetTotalUpLoss().back(), 12);
    // A double click on the bars asks for the window.
    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    // The event is handed over directly, so the object that would have sent it is named here by
    // hand.
    click.SetEventObject(bars);
    bars->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(m_pFrame->GetNetInfoWnd()->IsShown());
    RunEvents(100);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(m_pFrame->GetNetInfoWnd(),
                                           popup_test::ScreenshotPath("frame-net-info")));
}

// The room's status bar in the frame over the engine stand-in: its style, the
// figures the engine reports as bars, the session log's latest line, the
// recording indicator's blink, and the buttons that reach the frame.
TEST_F(FrameLocalTest, TheStatusBarFollowsTheEngineAndTheSessionLog) {
    wxCustomStatusBar* bar = m_pFrame->GetCustomStatusBar();
    ASSERT_EQ(m_pFrame->GetStatusBar(), bar);
    EXPECT_EQ(bar->GetName(), "wxCustomStatusBar");
    // The value is masked before the comparison, so the bar may carry further style bits without
    // failing the test.
    EXPECT_EQ(bar->GetWindowStyleFlag() & 0x10130, 0x10130);
    EXPECT_EQ(bar->GetSize().y, 27);
    EXPECT_FALSE(bar->GetLayoutButton()->IsShown()) << "the layout button waits for the presenter";
    wxAudioNetStatePanel* bars = bar->GetChart()->GetNetPanel();

    // The engine's losses, and a stand-in that loses more: fewer bars.
    m_pFrame->engineFigures = true;
    // Goes through the base class's `ReadNetworkInfo`. The second value is the download loss and
    // the third the upload loss, as the tooltip below shows for 12 and 20.
    m_pEngine->SetNetworkLoss(2, 3, 1);
    m_pFrame->OnStatisticsTick();
    // The level falls as the losses grow: 4 here, 3 for the next figures and 1 for the worst ones.
    EXPECT_EQ(bars->GetLevel(), 4);
    m_pEngine->SetNetworkLoss(3, 12, 20);
    m_pFrame->OnStatisticsTick();
    EXPECT_EQ(bars->GetLevel(), 3);
    EXPECT_EQ(bars->GetToolTipText(), "Network:\r\nUpload loss: 20%\r\nDownload loss: 12%");
    m_pEngine->SetNetworkLoss(25, 40, 20);
    m_pFrame->OnStatisticsTick();
    EXPECT_EQ(bars->GetLevel(), 1);

    // The latest line of the session log, without its prefix.
    SessionInfoAddLine("Bandwidth is low", 2);
    // The line was added to the session log and not to the bar, and the label shows it with its
    // prefix removed.
    EXPECT_EQ(bar->GetInfoText()->GetLabelText(), "Bandwidth is low");
    EXPECT_EQ(bar->GetInfoText()->GetForegroundColour(), wxColour(128, 128, 0));

    // Recording blinks with the statistics ticks; a finished one offers itself.
    m_pEngine->SetNetworkLoss(3, 12, 20);
    // The blink phase is static and thus shared by every status bar in the process. It is fixed
    // here so that the frames below are predictable, and set to the same value at the end for the
    // tests that follow.
    wxCustomStatusBar::SetBlinkPhase(true);
    bar->SetRecordState(1, "");
    std::vector<int> frames;
    for (int i = 0; i < 3; ++i) {
        m_pFrame->OnStatisticsTick();
        frames.push_back(bar->GetRecordFrame());
    }
    // Each tick turns the phase over. Starting from true, the three ticks give frames 1, 2 and 1.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 1}));
    RunEvents(100);
    EXPECT_TRUE(
        v7test::SaveWindowSnapshot(bar, popup_test::ScreenshotPath("frame-status-bar-recording")));
    bar->SetRecordState(3, "");
    RunEvents(100);
    EXPECT_TRUE(
        v7test::SaveWindowSnapshot(bar, popup_test::ScreenshotPath("frame-status-bar-complete")));

    // The buttons reach the frame's button handler; the indicator only now.
    auto click = [](wxWindow* button) {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    };
    click(bar->GetRecordButton());
    ASSERT_NE(m_pFrame->GetRecordDlg(), nullptr);
    EXPECT_TRUE(m_pFrame->GetRecordDlg()->IsShown()) << "the finished recording is offered";
    // Hidden by hand, because the next click must be shown not to open it again.
    m_pFrame->GetRecordDlg()->Show(false);
    bar->SetRecordState(0, "");
    // With state 0 there is neither a running nor a finished recording, and the same button leaves
    // the dialog closed.
    click(bar->GetRecordButton());
    EXPECT_FALSE(m_pFrame->GetRecordDlg()->IsShown());
    // The layout button is hidden until this pane is shown, which the frame does for a presenter.
    bar->ShowExtraPane(true);
    click(bar->GetLayoutButton());
    EXPECT_TRUE(m_pFrame->GetLayoutPopup()->IsShown());
    click(bar->GetSessionButton());
    EXPECT_TRUE(m_pFrame->GetSessionInfoWnd()->IsShown());
    // The layout popup, the session log and the preview share one place: opening one hides the one
    // before. The three clicks walk through them in turn.
    EXPECT_FALSE(m_pFrame->GetLayoutPopup()->IsShown());
    click(bar->GetPreviewButton());
    EXPECT_TRUE(m_pFrame->GetPreviewWnd()->IsShown());
    EXPECT_FALSE(m_pFrame->GetSessionInfoWnd()->IsShown());
    wxCustomStatusBar::SetBlinkPhase(true);
}

TEST_F(FrameLocalTest, ClosingOffersTheHandOverToAHostWithTwoParticipantsOnly) {
    std::vector<bool> offered;
    // Replaces the exit dialog, so no window waits for an answer. The callback only records
    // whether handing over the host role was offered.
    wxExitDialog::SetOpener([&](wxWindow*, bool mayHandOver) { offered.push_back(mayHandOver); });
    struct Case {
        Roles roles;
        unsigned users;
    };
    // Each of the last two cases lacks one condition: a host who is alone, and two participants
    // without the host role. Neither may get the offer.
    for (const Case c : {Case{kHost, 2}, Case{kHost, 1}, Case{kNobody, 2}}) {
        m_pFrame->SetRoles(c.roles);
        m_pFrame->nUsers = c.users;
        // The close request ends at the recorded dialog without a decision, so the frame goes on
        // living and can be closed again in the next round.
        m_pFrame->Close();
        RunEvents(20);
        EXPECT_FALSE(m_pFrame->IsClosing()) << "the dialog decides";
    }
    EXPECT_EQ(offered, (std::vector<bool>{true, false, false}));
}

TEST_F(FrameLocalTest, TheMicrophoneMenuWithoutAMicrophoneDisablesItsControls) {
    m_pEngine->SetDevices(kDeviceAudio, false, {});
    // Starting from off, the command would normally switch the microphone on. That makes the
    // missing engine call below meaningful.
    ConfStateHolder::Instance()->SetMicOn(false);
    m_pEngine->Journal().Clear();
    m_pFrame->IssueCommand(10403);
    EXPECT_FALSE(MenuEnabled(10403));
    EXPECT_FALSE(m_pFrame->GetPreviewWnd()->GetMicToggle()->IsEnabled());
    EXPECT_FALSE(m_pFrame->GetPreviewWnd()->GetMicSlider()->IsEnabled());
    EXPECT_FALSE(ConfStateHolder::Instance()->IsMicOn());
    // The command notices the missing device by itself and never asks the engine to start the
    // audio.
    EXPECT_EQ(m_pEngine->Journal().Count("EnableLocalAudio"), 0u);
}

TEST_F(FrameLocalTest, VolumeStepsAndPreviewSlidersReachTheEngine) {
    wxPreviewWnd* preview = m_pFrame->GetPreviewWnd();
    // The engine's volumes reach the sliders, a value beyond the scale at its end.
    m_pFrame->UpdateMicVolumeEvent(95);
    // Moved to 50 first, so the value of -3 after it has to move the slider in order to end at 0.
    m_pFrame->UpdateSpeakerVolumeEvent(50);
    m_pFrame->UpdateSpeakerVolumeEvent(-3);
    EXPECT_EQ(preview->GetSpeakerSlider()->GetValue(), 0);
    // Leaves the speaker 5 above the lower end, less than one step of 10.
    m_pFrame->UpdateSpeakerVolumeEvent(5);
    // The updates above report the engine's volumes and are not what is being tested. From here
    // on, the journal holds what the frame sends.
    m_pEngine->Journal().Clear();
    // The microphone stood at 95, so 105 is cut to 100.
    m_pFrame->IssueCommand(10405);  // +10, kept at 100
    // The speaker stood at 5, so -5 is cut to 0.
    m_pFrame->IssueCommand(10408);  // -10, kept at 0
    EXPECT_EQ(preview->GetMicSlider()->GetValue(), 100);
    EXPECT_EQ(preview->GetSpeakerSlider()->GetValue(), 0);
    // The preview's sliders go through the presentation as the user moves them.
    wxCommandEvent moved(wxEVT_COMMAND_SLIDER_UPDATED, wxPreviewWnd::ID_SPEAKER_VOLUME);
    moved.SetInt(55);
    preview->GetSpeakerSlider()->GetEventHandler()->ProcessEvent(moved);
    const auto mic = m_pEngine->Journal().ValuesOf("SetMicVolume");
    const auto speaker = m_pEngine->Journal().ValuesOf("SetSpeakerVolume");
    ASSERT_FALSE(mic.empty());
    ASSERT_GE(speaker.size(), 2u);
    EXPECT_EQ(mic.back().front(), 100);
    // The first speaker value sent is the result of the menu step, the last one that of the moved
    // slider. The engine gets the limited value and not the computed -5.
    EXPECT_EQ(speaker.front().front(), 0);
    EXPECT_EQ(speaker.back().front(), 55);
}

// ---- The app bar, the data panel's events and the simulated full screen -----------

namespace {

// A slide show that keeps its size whatever area it is given (0 x 0: none runs), in
// place of the companion library.
int g_nShowWidth = 0;
// Both sizes are globals because the bridge calls plain functions, which have no object to keep
// them in.
int g_nShowHeight = 0;

// Reports the size the show takes within the given area. A show of 800 x 600 in an area of 1000 x
// 500 gives 800 x 500. In an area without width or height it gives 0 x 0 but still counts as
// running, so the result and the two sizes have to be read separately. Null pointers for the sizes
// are accepted.
bool StandInPosChange(int, int, int width, int height, int* shownWidth, int* shownHeight, bool) {
    const bool running = g_nShowWidth > 0 && g_nShowHeight > 0;
    const bool fits = running && width > 0 && height > 0;
    if (shownWidth) *shownWidth = fits ? std::min(width, g_nShowWidth) : 0;
    if (shownHeight) *shownHeight = fits ? std::min(height, g_nShowHeight) : 0;
    return running;
}

// The entries are matched by position with the members of the structure. The table is handed over
// by address, and at namespace scope it outlives every test that installs it.
const SlideBridgeFunctions kStandInShow = {[](const char16_t*, const char16_t*, int, int, int, int,
                                              unsigned long*, int*, int*) { return false; },
                                           [](IVelPPTPresentationEvent*) {}, &StandInPosChange,
                                           [] { return false; }};

void SetStandInSlideShowSize(int width, int height) {
    g_nShowWidth = width;
    g_nShowHeight = height;
    SlideBridgeTestAccess::SetStandIn(&kStandInShow);
}

}  // namespace

// Starts every test with a running slide show of 800 x 600, an application share and a known share
// rectangle, and with an empty journal.
class AppBarTest : public FrameLocalTest {
protected:
    void SetUp() override {
        FrameLocalTest::SetUp();
        SetStandInSlideShowSize(800, 600);
        ConfStateHolder::Instance()->SetAppShareOn(true);
        // The docked bar's view of one column: the share rectangle lies beside it.
        m_pFrame->GetAppBarWindow()->SwitchView(10301, true);
        // Read after the bar's view was switched, because the rectangle depends on the columns the
        // bar takes.
        m_rcShare = m_pFrame->GetShareRect(0);
        // Last in the set-up, so the calls made while preparing do not appear in `ShareCalls`.
        m_pEngine->Journal().Clear();
    }
    void TearDown() override {
        SetStandInSlideShowSize(0, 0);
        SlideBridgeTestAccess::SetStandIn(nullptr);
        FrameLocalTest::TearDown();
    }
    // Delivers a notification of the bar as the frame would get it and returns when it has been
    // handled. The extra value carries the size mode for `kAppBarSizeMode`; the other
    // notifications here leave it at 0.
    void Notify(int value, long extra = 0) {
        wxCommandEvent event(EVT_FRAME_APP_BAR);
        event.SetInt(value);
        event.SetExtraLong(extra);
        m_pFrame->GetEventHandler()->ProcessEvent(event);
    }
    wxRect m_rcShare;
    // The share-control bracket and the capture calls, in order.
    std::vector<std::string> ShareCalls() const {
        // Keeps three operations and skips the rest of the journal, so the order of the bracket
        // can be compared without listing unrelated calls.
        std::vector<std::string> calls;
        for (const std::string& op : m_pEngine->Journal().Operations())
            if (op == "StartControllerShare" || op == "StopControllerShare" ||
                op == "SetAppShareCaptureArea")
                calls.push_back(op);
        return calls;
    }
};

using Calls = std::vector<std::string>;

TEST_F(AppBarTest, TheSlideShowIsCapturedCentredInTheBarsRectangle) {
    m_pFrame->SetAppBar(1, 1);
    // The show must be smaller than the rectangle in both directions; otherwise it would be cut to
    // fit and the offsets below would not describe a centred area.
    ASSERT_GT(m_rcShare.width, 800);
    ASSERT_GT(m_rcShare.height, 600);
    Notify(CMainFrame::kAppBarMoved);
    // The space left over is halved on each side. In a rectangle 1000 wide, a show of 800 begins
    // 100 pixels from the left.
    const wxRect centred(m_rcShare.x + (m_rcShare.width - 800) / 2,
                         m_rcShare.y + (m_rcShare.height - 600) / 2, 800, 600);
    EXPECT_EQ(m_pFrame->GetAppShareRect(), centred);
    // The saved rectangle and the share window keep the full area. Only the captured part shrinks
    // to the show.
    EXPECT_EQ(m_pFrame->GetSavedAppShareRect(), m_rcShare);
    EXPECT_EQ(m_pFrame->GetShareWindowRect(), m_rcShare);
    // The capture area is changed between the start and the stop of the controller share, and both
    // ends must be there.
    EXPECT_EQ(ShareCalls(),
              (Calls{"StartControllerShare", "SetAppShareCaptureArea", "StopControllerShare"}));
    const auto area = m_pEngine->Journal().ValuesOf("SetAppShareCaptureArea");
    // The first of the values is the size mode, so the rectangle begins at the second one.
    ASSERT_EQ(area.size(), 1u);
    // top, left, width, height of the capture
    EXPECT_EQ(std::vector<int64_t>(area[0].begin() + 1, area[0].begin() + 5),
              (std::vector<int64_t>{centred.y, centred.x, 800, 600}));
}

TEST_F(AppBarTest, TheBracketClosesAlsoWhenTheSlideShowReportsNoSize) {
    SetStandInSlideShowSize(0, 0);
    // State 1 is the slide show. With a show of 0 x 0 there is no area to capture, yet the share
    // that was opened must be closed again.
    m_pFrame->SetAppBar(1, 1);
    Notify(CMainFrame::kAppBarMoved);
    EXPECT_EQ(ShareCalls(), (Calls{"StartControllerShare", "StopControllerShare"}));
    // While the layout switches, the layout's own bracket holds: none here.
    m_pEngine->Journal().Clear();
    SetStandInSlideShowSize(800, 600);
    ConfStateHolder::Instance()->m_bLayoutSwitch = true;
    Notify(CMainFrame::kAppBarMoved);
    // The capture area is still set; just the bracket around it is left to the layout switch.
    EXPECT_EQ(ShareCalls(), (Calls{"SetAppShareCaptureArea"}));
    ConfStateHolder::Instance()->m_bLayoutSwitch = false;
}

TEST_F(AppBarTest, ASizeModeChangeRecapturesOutsideTheGuardAndBracketsInState1) {
    m_pFrame->SetAppBar(2, 2);
    // The guard counts statistics ticks. It is set through the test access class to the exact
    // value that two ticks use up.
    CMainFrameTestAccess::SetAppBarGuard(*m_pFrame, 2);
    Notify(CMainFrame::kAppBarSizeMode, 1);
    EXPECT_TRUE(ShareCalls().empty()) << "ignored inside the guard";
    m_pFrame->OnStatisticsTick();
    m_pFrame->OnStatisticsTick();
    // The same notification as before the ticks, now with an effect, so the guard alone made the
    // difference.
    Notify(CMainFrame::kAppBarSizeMode, 1);
    EXPECT_EQ(ShareCalls(),
              (Calls{"StartControllerShare", "SetAppShareCaptureArea", "StopControllerShare"}));
    // The first value of the capture call is the size mode that came in as the notification's
    // extra value.
    EXPECT_EQ(m_pEngine->Journal().ValuesOf("SetAppShareCaptureArea").at(0).at(0), 1)
        << "full width";
    // The slide show: nothing recaptured, still bracketed.
    m_pEngine->Journal().Clear();
    // State 1 instead of 2: the slide show keeps its own size, so a new size mode gives nothing to
    // capture.
    m_pFrame->SetAppBar(1, 1);
    Notify(CMainFrame::kAppBarSizeMode, 0);
    EXPECT_EQ(ShareCalls(), (Calls{"StartControllerShare", "StopControllerShare"}));
    // Unknown values and the state without an app bar change nothing.
    m_pEngine->Journal().Clear();
    Notify(9);
    // Collecting the expected assertion also shows that no other one was raised.
    EXPECT_EQ(popup_test::TakeAssertions(), std::vector<std::string>{"Unknown error"});
    m_pFrame->SetAppBar(0, 1);
    Notify(CMainFrame::kAppBarMoved);
    EXPECT_TRUE(ShareCalls().empty());
}

TEST_F(AppBarTest, TheBarsOtherNotificationsSwitchAndEnd) {
    // Starts from sub state 2, the frame, so that the switch to 1, the bar, is a visible change.
    m_pFrame->SetAppBar(1, 2);
    Notify(CMainFrame::kAppBarShow);
    EXPECT_EQ(m_pFrame->GetAppBarSubState(), 1);
    m_pFrame->ShowLocalWnds(true);
    Notify(CMainFrame::kAppBarToFrame);
    EXPECT_EQ(m_pFrame->GetAppBarSubState(), 2);
    // The local window was opened on purpose before the switch: going back to the frame closes it.
    EXPECT_FALSE(m_pFrame->GetPreviewWnd()->IsShown());
    Notify(CMainFrame::kAppBarEndShare);
    EXPECT_EQ(m_pFrame->GetAppBarState(), 0);
}

TEST_F(AppBarTest, MediaPlaybackTurnsTheMicrophoneOffAndBackOnlyWhenItWasOn) {
    // Sends the state of a media page: 1 is sent when the playback starts, and 0 and 2 both end it
    // in this test.
    auto state = [&](int value) {
        wxCommandEvent event(EVT_DATA_PANEL_PAGE_STATE);
        event.SetInt(value);
        m_pFrame->GetEventHandler()->ProcessEvent(event);
    };
    DeviceInfoRecord microphone{};
    conference_engine::CopyToArea(microphone.id, u"mic-1");
    m_pEngine->SetDevices(kDeviceAudio, false, {microphone});
    ConfStateHolder::Instance()->SetMicOn(true);
    state(1);
    // The name is easily misread. The flag tells whether the microphone was already off when the
    // media began: false here, where the playback turned it off, and true in the second half,
    // where the user had done so before.
    EXPECT_FALSE(m_pFrame->WasMicOffForMedia());
    // Item 10403 is checked while the microphone is muted, so a check mark means off.
    EXPECT_TRUE(MenuChecked(10403)) << "the microphone went off";
    state(0);
    EXPECT_FALSE(MenuChecked(10403));
    // Off before the media: it stays off.
    ConfStateHolder::Instance()->SetMicOn(false);
    // Brings the menu in line with the state that was just written directly, because the state
    // holder does not update the menu here.
    m_pFrame->GetMenuBar()->Check(10403, true);
    state(1);
    EXPECT_TRUE(m_pFrame->WasMicOffForMedia());
    // The playback ends, but the microphone was off before it began, so nothing is switched back
    // on.
    state(2);
    EXPECT_TRUE(MenuChecked(10403));
}

// The window a page lends: keeps the full-screen states it was told.
class LentWindow : public wxPanel {
public:
    explicit LentWindow(wxWindow* parent) : wxPanel(parent, 14321) {
        SetBackgroundColour(wxColour(30, 90, 160));
        // The handler captures `this`, which is fine because it is bound to the very window it
        // belongs to and goes with it.
        Bind(EVT_FAKE_FULL_SCREEN_STATE, [this](wxCommandEvent& event) {
            states.push_back(event.GetInt());
            objects.push_back(event.GetEventObject());
        });
    }
    // Filled in step with `objects`: the same index gives the state and the sender of one
    // notification.
    std::vector<int> states;
    std::vector<wxObject*> objects;
};

TEST_F(AppBarTest, TheSimulatedFullScreenIsEnteredAndLeftWithEsc) {
    // A layout whose side panel rides in the floating panel.
    m_pFrame->SwitchView(10304, false);
    wxFloatControlPanel* floating = m_pFrame->GetFloatControlPanel();
    // Hidden beforehand, so that finding it shown later proves that entering the full screen
    // brought it back.
    floating->Hide();
    auto* window = new LentWindow(m_pFrame->GetVideoPanel());
    // Remembered because the window is moved to another parent for the full screen and has to
    // return to this one.
    wxWindow* parent = window->GetParent();
    wxCommandEvent request(EVT_FAKE_FULL_SCREEN_REQUEST);
    request.SetEventObject(window);
    // The value 1 asks for entering; the window to be lent is the event's object.
    request.SetInt(1);
    m_pFrame->GetEventHandler()->ProcessEvent(request);
    RunEvents(200);
    EXPECT_TRUE(m_pFrame->IsSimulatedFullScreen());
    // The frame itself disappears while the lent window is shown in its own top-level window.
    EXPECT_FALSE(m_pFrame->IsShown());
    ASSERT_NE(m_pFrame->GetFFSAttachWnd(), nullptr);
    EXPECT_EQ(m_pFrame->GetFFSAttachWnd()->GetAttached(), window);
    EXPECT_TRUE(m_pFrame->GetFFSAttachWnd()->IsShown());
    // The floating panel was told the layout again: it carries the side panel.
    EXPECT_TRUE(floating->IsShown());
    // There is one window between the side panel and the floating panel, hence two steps up.
    EXPECT_EQ(m_pFrame->GetControlPanel()->GetParent()->GetParent(), floating);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(
        m_pFrame->GetFFSAttachWnd(), popup_test::ScreenshotPath("frame-simulated-full-screen")));

    wxKeyEvent esc(wxEVT_KEY_DOWN);
    esc.m_keyCode = WXK_ESCAPE;
    // The result true means the key was used up by the frame and goes no further.
    EXPECT_TRUE(FilterKeyForFrame(m_pFrame, esc));
    RunEvents(100);
    EXPECT_FALSE(m_pFrame->IsSimulatedFullScreen());
    EXPECT_TRUE(m_pFrame->IsShown());
    EXPECT_EQ(window->GetParent(), parent);
    // The window was told exactly twice, on entering and on leaving, and the frame is the sender
    // both times.
    EXPECT_EQ(window->states, (std::vector<int>{1, 0}));
    EXPECT_EQ(window->objects, (std::vector<wxObject*>{m_pFrame, m_pFrame}));

    // A request without a window does nothing but say so.
    wxCommandEvent bare(EVT_FAKE_FULL_SCREEN_REQUEST);
    bare.SetInt(1);
    m_pFrame->GetEventHandler()->ProcessEvent(bare);
    EXPECT_EQ(popup_test::TakeAssertions(), std::vector<std::string>{"target"});
    EXPECT_FALSE(m_pFrame->IsSimulatedFullScreen());
}

TEST_F(AppBarTest, TheSecondDisplayMenuWithOneDisplayChangesNothing) {
    m_pFrame->SetDisplayCount(1);
    m_pFrame->IssueCommand(CMainFrame::ID_SECOND_DISPLAY);
    // The toggle is a command of the hot keys and the pipe, no menu item.
    EXPECT_EQ(m_pFrame->GetMenuBar()->FindItem(CMainFrame::ID_SECOND_DISPLAY), nullptr);
    EXPECT_FALSE(m_pFrame->IsOnSecondDisplay());
    // Asking for the window directly fails and says so. The one assertion collected below covers
    // the command as well as this call, so the two together raise no more than one.
    EXPECT_FALSE(m_pFrame->Show2ndDisplayAttachWnd(true));
    EXPECT_EQ(popup_test::TakeAssertions().size(), 1u);
    EXPECT_FALSE(m_pFrame->IsOnSecondDisplay());
}

TEST_F(AppBarTest, TheDataPagesReturnToTheBarForThePresentersDocument) {
    m_pFrame->SetRoles({true, false, false, false});
    m_pFrame->SetAppBar(2, 2);
    ASSERT_TRUE(m_pFrame->GetDataArea()->SelectPage(wxDataPanel::eSlidePage));
    // Set again because selecting the page may itself have led to a change of the sub state. The
    // check below needs a start from 2.
    m_pFrame->SetAppBar(2, 2);
    wxCommandEvent changed(EVT_DATA_PANEL_PAGE_CHANGED, CMainFrame::ID_DATA_PAGE_CHANGED);
    m_pFrame->GetEventHandler()->ProcessEvent(changed);
    // For a presenter, the change to the document page brings the sub state from 2, the frame,
    // back to 1, the bar.
    EXPECT_EQ(m_pFrame->GetAppBarSubState(), 1);
    // No app bar, an application share on and the document page: the pointer goes to the data area.
    auto recording = std::make_unique<v7::platform::RecordingInputInjector>(1600, 1200);
    // Taken before ownership moves to the installer, since the unique pointer is empty afterwards.
    v7::platform::RecordingInputInjector* injector = recording.get();
    std::unique_ptr<v7::platform::IInputInjector> previous =
        v7::platform::InstallInputInjector(std::move(recording));
    m_pFrame->SetAppBar(0, 1);
    m_pFrame->GetEventHandler()->ProcessEvent(changed);
    // Two calls are expected, and the pointer's target is the first entry of the second one.
    ASSERT_EQ(injector->calls.size(), 2u);
    const wxRect data = m_pFrame->GetDataPanel()->GetScreenRect();
    const v7::platform::InputEntry& centre = injector->calls[1].at(0);
    // Absolute pointer positions run from 0 to 65535 across the screen, so the last column, 1599,
    // must give 65535. The middle of a screen-wide panel, 800, gives 800 * 65535 / 1599 = 32787 in
    // integer division.
    EXPECT_EQ(centre.dx, (data.x + data.width / 2) * 65535 / 1599);
    EXPECT_EQ(centre.dy, (data.y + data.height / 2) * 65535 / 1199);
    // Puts the former injector back for later tests. The recording one is given up here, so
    // `injector` must not be used after this line.
    v7::platform::InstallInputInjector(std::move(previous));
}

// Presenting in the docked bar, the frame is hidden: the layout popup and the
// local windows open in the bar's client area, on the screen.
TEST_F(AppBarTest, WhilePresentingTheLayoutPopupAndTheLocalWindowsOpenInTheBar) {
    m_pFrame->SetRoles({true, false, false, false});
    // State 2 with sub state 1 is the case in which the bar, and not the frame, is the place for
    // popups.
    m_pFrame->SetAppBar(2, 1);
    m_pFrame->ShowAppBar(true);
    RunEvents(100);
    wxAppBar* bar = m_pFrame->GetAppBarWindow();
    ASSERT_TRUE(bar->IsShown());
    // Converted to screen coordinates, because the popups are compared through their screen
    // rectangles.
    const wxRect client(bar->ClientToScreen(wxPoint(0, 0)), bar->GetClientSize());
    const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
    // A bar lying partly outside the screen would make the containment checks below meaningless.
    ASSERT_TRUE(screen.Contains(client));
    m_pFrame->ShowLayoutPopup();
    wxViewSelPopup* popup = m_pFrame->GetLayoutPopup();
    ASSERT_TRUE(popup->IsShown());
    const wxRect placed = popup->GetScreenRect();
    EXPECT_TRUE(client.Contains(placed)) << placed.x << "," << placed.y;
    EXPECT_EQ(placed.GetLeft(), client.GetLeft());
    // One pixel of difference is accepted at the bottom, while the left edge has to match exactly.
    EXPECT_GE(placed.GetBottom(), client.GetBottom() - 1) << "at the bar's bottom";
    // Follow value 0 makes the preview the local window and 1 the session log; both have to obey
    // the same placement.
    for (int follow : {0, 1}) {
        m_pFrame->SetLocalWndsFollow(follow);
        m_pFrame->ShowLocalWindows(true);
        wxWindow* local = follow == 1 ? static_cast<wxWindow*>(m_pFrame->GetSessionInfoWnd())
                                      : m_pFrame->GetPreviewWnd();
        ASSERT_TRUE(local->IsShown()) << follow;
        const wxRect rect = local->GetScreenRect();
        EXPECT_TRUE(client.Contains(rect)) << follow << ": " << rect.x << "," << rect.y;
        EXPECT_EQ(rect.GetBottom(), client.GetBottom()) << follow;
        // Closed before the next round, so the other window is judged on its own.
        m_pFrame->ShowLocalWindows(false);
    }
    m_pFrame->ShowAppBar(false);
}

// ---- The device selection window ------------------------------------------------

class DevSelTest : public FrameLocalTest {
protected:
    // Starts from a cleared record, so fields that are not set here stay zero.
    static DeviceInfoRecord Device(DeviceKind kind, const std::u16string& id,
                                   const std::u16string& name) {
        DeviceInfoRecord record{};
        record.kind = kind;
        conference_engine::CopyToArea(record.id, id);
        conference_engine::CopyToArea(record.name, name);
        return record;
    }
    void SetUp() override {
        FrameLocalTest::SetUp();
        meetingdesk::ConfigHolder* holder = meetingdesk::ConfigHolder::Instance();
        holder->GetSession().SetQualityPower(3);
        holder->GetSession().SetVideoQuality(3);  // 1280 x 720
        // The playback device is one of the two audio devices set below. The window is expected to
        // leave it out, so just "Mic" remains to choose from.
        holder->GetGeneral().SetAudioPlaybackDevice("speaker-1", "Speakers");
        // An arbitrary value that has to turn up unchanged at the end of the record sent to the
        // engine.
        ConfStateHolder::Instance()->SetHwEncodeCaps(5);
        m_pEngine->SetDevices(kDeviceCamera, false,
                              {Device(kDeviceCamera, u"usb-cam", u"USB Camera"),
                               Device(kDeviceCamera, u"hd", u"HD")});
        // Each size is packed into one number, the width in the low 16 bits and the height in the
        // high ones: 320 x 240 becomes 240 * 65536 + 320 = 15728960.
        m_pEngine->SetCameraSizes(u"usb-cam", {320 | (240u << 16), 640 | (480u << 16)});
        m_pEngine->SetDevices(kDeviceAudio, false,
                              {Device(kDeviceAudio, u"speaker-1", u"Speakers"),
                               Device(kDeviceAudio, u"mic-2", u"Mic")});
        // The list is a singleton and may still hold a camera from an earlier test; the check
        // after OK needs it to start empty.
        VideoDeviceUseList::Instance()->Clear();
    }
    std::vector<std::string> Entries(wxChoice* choice) {
        std::vector<std::string> entries;
        for (unsigned i = 0; i < choice->GetCount(); ++i)
            entries.push_back(choice->GetString(i).utf8_string());
        return entries;
    }
};

TEST_F(DevSelTest, ACameraCappedAt640OffersThreeSizesAndOkSendsTheRecord) {
    wxDevSelWnd* window = m_pFrame->EnsureDevSelWnd();
    ASSERT_NE(window, nullptr);
    window->Show(true);
    RunEvents(100);
    EXPECT_FALSE(m_pFrame->IsEnabled()) << "the frame waits while the window is shown";
    EXPECT_EQ(Entries(window->GetVideoChoice()), (std::vector<std::string>{"USB Camera", "HD"}));
    EXPECT_EQ(Entries(window->GetAudioChoice()), std::vector<std::string>{"Mic"});
    EXPECT_FALSE(window->GetAudioChoice()->IsShown());
    // The list is not a copy of the camera's own sizes: 480x360 is offered although the camera
    // names just the sizes around it. The session would allow 1280 x 720, but nothing above the
    // camera's largest size appears.
    EXPECT_EQ(Entries(window->GetQualityChoice()),
              (std::vector<std::string>{"320x240", "480x360", "640x480"}));
    EXPECT_EQ(window->GetQualityChoice()->GetStringSelection(), "480x360");
    EXPECT_TRUE(window->GetOkButton()->IsEnabled());
    EXPECT_TRUE(v7test::SaveWindowSnapshot(window, popup_test::ScreenshotPath("device-selection")));

    // Cleared after the window was shown, so the calls found below come from pressing OK.
    m_pEngine->Journal().Clear();
    wxCommandEvent ok(wxEVT_BUTTON, wxDevSelWnd::ID_OK);
    window->GetEventHandler()->ProcessEvent(ok);
    EXPECT_EQ(window->GetResult(), wxDevSelWnd::kResultOk);
    EXPECT_FALSE(window->IsShown());
    EXPECT_TRUE(m_pFrame->IsEnabled());
    const auto calls = m_pEngine->Journal().Calls("StartSecondVideo");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].records.size(), 1u);
    const std::vector<uint8_t>& bytes = calls[0].records[0];
    ASSERT_EQ(bytes.size(), 4144u);
    // Puts two bytes together with the low one first, which is how the record stores its 16-bit
    // values.
    auto u16 = [&](size_t at) { return static_cast<int>(bytes[at] | (bytes[at + 1] << 8)); };
    // Copied byte by byte because the position inside the byte vector need not be aligned for an
    // `int32_t`.
    auto i32 = [&](size_t at) {
        int32_t value = 0;
        std::memcpy(&value, &bytes[at], 4);
        return value;
    };
    // Reads 16-bit units up to the terminating zero, so the text must be terminated within the
    // record.
    auto text = [&](size_t at) {
        std::u16string value;
        for (size_t i = at; u16(i) != 0; i += 2) value.push_back(static_cast<char16_t>(u16(i)));
        return value;
    };
    EXPECT_EQ(u16(0), 1);
    // Each device takes 2056 bytes, with the id at offset 2 and the name at 1026. The first begins
    // at 4, the second at 4 + 2056 = 2060, and the numbers follow at 2060 + 2056 = 4116. A change
    // in the size of either text area moves everything behind it.
    EXPECT_EQ(text(4 + 2), u"usb-cam");
    EXPECT_EQ(text(4 + 1026), u"USB Camera");
    EXPECT_EQ(text(2060 + 2), u"mic-2");
    EXPECT_EQ(i32(4116), 15);
    // Width and height of the entry selected in the quality list, 480x360.
    EXPECT_EQ(i32(4120), 480);
    EXPECT_EQ(i32(4124), 360);
    EXPECT_EQ(i32(4128), 256);
    EXPECT_EQ(i32(4132), 16);
    EXPECT_EQ(bytes[4136], 1);
    EXPECT_EQ(bytes[4137], 1);
    // The last field: its four bytes at 4140 end at 4144, the size checked above.
    EXPECT_EQ(i32(4140), 5);
    EXPECT_EQ(meetingdesk::ConfigHolder::Instance()->GetGeneral().GetSecondVideoCaptureDeviceId(),
              "usb-cam");
    // The camera is marked as in use by its id, not by the name shown in the list.
    EXPECT_TRUE(VideoDeviceUseList::Instance()->Contains("usb-cam"));
    EXPECT_EQ(window->GetVideoChoice()->GetCount(), 0u) << "hiding clears the choices";
}

TEST_F(DevSelTest, CancelSendsNothingAndWithoutACameraOkIsDisabled) {
    wxDevSelWnd* window = m_pFrame->EnsureDevSelWnd();
    window->Show(true);
    RunEvents(50);
    m_pEngine->Journal().Clear();
    wxCommandEvent cancel(wxEVT_BUTTON, wxDevSelWnd::ID_CANCEL);
    window->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_EQ(window->GetResult(), wxDevSelWnd::kResultCancel);
    EXPECT_FALSE(window->IsShown());
    // Cancel closes the window in the same way as OK, so the missing engine call is what tells the
    // two apart.
    EXPECT_EQ(m_pEngine->Journal().Count("StartSecondVideo"), 0u);

    // The same window is shown a second time. It reads the devices when it is shown, so the empty
    // camera list takes effect without making a new one.
    m_pEngine->SetDevices(kDeviceCamera, false, {});
    window->Show(true);
    RunEvents(50);
    EXPECT_EQ(window->GetVideoChoice()->GetCount(), 0u);
    EXPECT_FALSE(window->GetOkButton()->IsEnabled());
    // The sizes belong to a camera, so without one there are none to offer.
    EXPECT_EQ(window->GetQualityChoice()->GetCount(), 0u);
    // Hiding enables the frame again, which was disabled while the window was shown.
    window->Show(false);
}

// ---- The presenter confirmation -------------------------------------------------

// Yes posts the kept command back to the frame marked as confirmed and asks
// again next time unless the box was ticked; No and an unknown button post nothing.
TEST_F(FrameLocalTest, ThePresenterConfirmationPostsTheCommandMarkedOnYes) {
    struct Case {
        int button;
        bool dontAsk;
        bool handled;
        bool posted;
        bool askAgain;
    };
    meetingdesk::CGeneralConfig& general = meetingdesk::ConfigHolder::Instance()->GetGeneral();
    std::vector<long> posted;
    // Catches the posted command in place of the frame's own handler. The event is not skipped, so
    // no slides are actually shared, and just the mark it carries is kept.
    m_pFrame->Bind(
        wxEVT_COMMAND_MENU_SELECTED,
        [&](wxCommandEvent& event) { posted.push_back(event.GetExtraLong()); },
        CMainFrame::ID_SHARE_PPT);
    for (const Case c :
         {Case{ID_FLY_YES, false, true, true, true}, Case{ID_FLY_YES, true, true, true, false},
          Case{ID_FLY_NO, false, true, false, false}, Case{17452, false, false, false, false}}) {
        // Reset to false in every round. A later true can therefore only come from this round's
        // Yes without the tick; after No and after the unknown button the flag is unchanged.
        general.SetFMRPFlag(3, false);
        posted.clear();
        wxCommandEvent command(wxEVT_COMMAND_MENU_SELECTED, CMainFrame::ID_SHARE_PPT);
        // The number selects the flag checked below. The posted command carries the confirmation
        // mark in the same place.
        command.SetExtraLong(3);
        auto* box = new wxFMRP(m_pFrame, command, "Share the slides and become the presenter?");
        auto* dontAsk =
            dynamic_cast<wxCheckBox*>(box->FindWindow(wxFMRobPresenter::ID_DONT_SHOW_AGAIN));
        ASSERT_NE(dontAsk, nullptr);
        // Set without a click event, so the box has to look at the check mark when the button is
        // pressed.
        dontAsk->SetValue(c.dontAsk);
        EXPECT_EQ(box->BtnsOP(c.button), c.handled) << c.button;
        // The command is posted and not handled at once, so it arrives only while events run. The
        // same wait gives a command that should not exist the chance to show up.
        RunEvents(50);
        EXPECT_EQ(posted,
                  c.posted ? std::vector<long>{wxFMRP::kConfirmedMark} : std::vector<long>{})
            << c.button;
        EXPECT_EQ(general.GetFMRPFlag(3), c.askAgain) << c.button;
        if (!c.handled) {
            EXPECT_EQ(popup_test::TakeAssertions(), std::vector<std::string>{"Unknown error"});
            // An unknown button leaves the box open, so it is closed here before the next round
            // makes another one.
            box->Dismiss();
        }
        RunEvents(20);
    }
}

}  // namespace

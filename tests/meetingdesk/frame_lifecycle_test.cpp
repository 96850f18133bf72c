// The main frame's conference life over the engine stand-in: the restart and
// its wait, the settings program and the device tester as stub programs in a
// program folder of the test's own (and the built Wennicaster with its
// invitation fake), the conference link on the clipboard read back with
// xclip, the invitation and its fallbacks, the test driver, presenting with a
// slide show of the test's own, the recording menu, the ending commands and
// the final shut-down.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <atomic>
#include <thread>
#include <string>
#include <vector>

#include "account/secret/text_cipher.h"
#include "conference_engine/engine_records.h"
#include "conference_engine/simulated_engine.h"
#include "frame/conn_info_wnd.h"
#include "frame/conn_thread.h"
#include "frame/app_bar.h"
#include "frame/view_sel_popup.h"
#include "logic/core/conf_config.h"
#include "frame/dialogs/exit_dialog.h"
#include "frame/dialogs/frame_dialogs.h"
#include "frame/dialogs/mail_view.h"
#include "popups/fly_message_box.h"
#include "frame/frame_lifecycle.h"
#include "popups/custom_status_bar.h"
#include "popups/preview_wnd.h"
#include "frame/data_panel/data_panel.h"
#include "frame/main_frame.h"
#include "popups/open_record_dlg.h"
#include "platform/process/child_program.h"
#include "popup_test_env.h"
#include "popups/session_info_wnd.h"
#include "slide_bridge_test_access.h"
#include "test_paths.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "popups/log_engine.h"
#include "v7_common/program_dir.h"
#include "wait_until.h"
#include "window_snapshot.h"
#include "test_temp.h"
#include "frame_presentation_test_access.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using popup_test::RunEvents;

// A file that cannot be opened gives an empty string and no error. The stub folder's readers build
// on this to tell that a program has not run.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Empty lines in between are kept and the final line break adds none: "a\n\nb\n" gives a, an empty
// line and b. An empty program argument therefore stays visible at its place.
Lines SplitLines(const std::string& text) {
    Lines lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// A program folder of the test's own, where stub programs write their
// arguments one per line (and the secret they were handed) and exit with the
// codes asked for, one per run, the last one from then on.
class StubFolder {
public:
    // Points the process-wide program folder at a new temporary one and remembers the former. Two
    // of these objects have to end in the reverse order of their creation, or the wrong folder is
    // put back.
    StubFolder() {
        std::string pattern = v7test::RunTempPath("v7-lifecycle-XXXXXX");
        m_dir = ::mkdtemp(pattern.data());
        m_previous = v7::common::GetProgramDir();
        v7::common::SetProgramDir(m_dir.string());
    }
    // The former folder is put back before this one is deleted. The deletion reports through an
    // error code, because an exception leaving a destructor would end the test program.
    ~StubFolder() {
        v7::common::SetProgramDir(m_previous);
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    // Writes a shell script that counts its runs, notes its arguments and leaves with the code of
    // that run. With the codes 5 and 2 the first run exits with 5, the second with 2, and any
    // later one with 2 again.
    void AddStub(const std::string& name, const std::vector<int>& codes) {
        std::ofstream script(m_dir / name);
        // The run number comes from the count file, or is 0 when there is none yet. The arguments
        // file is overwritten by each run. The secret is read from descriptor 3, and just when
        // V7_ACCESS_CODE_FD is set, so a run without a secret leaves an earlier secret file as it
        // was.
        script << "#!/bin/sh\n"
                  "dir=$(dirname \"$0\")\n"
                  "n=$(cat \"$dir/"
               << name
               << ".count\" 2>/dev/null || echo 0)\n"
                  "n=$((n+1)); echo $n > \"$dir/"
               << name
               << ".count\"\n"
                  "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$dir/"
               << name
               << ".args\"\n"
                  "if [ -n \"$V7_ACCESS_CODE_FD\" ]; then cat <&3 > \"$dir/"
               << name
               << ".secret\"; fi\n"
                  "code=$(sed -n \"${n}p\" \"$dir/"
               << name
               << ".codes\")\n"
                  "[ -n \"$code\" ] || code=$(tail -n 1 \"$dir/"
               << name
               << ".codes\")\n"
                  "exit $code\n";
        // Has to happen before the stub is run: the text may still be in the buffer, and Linux
        // refuses to execute a file that is open for writing.
        script.close();
        std::ofstream list(m_dir / (name + ".codes"));
        for (int code : codes) list << code << "\n";
        // A file made through a stream has no execute permission, and without it the stub could
        // not be started.
        fs::permissions(m_dir / name, fs::perms::owner_all);
    }
    // For a test that wants a built program: the link makes it appear in this folder while the
    // program itself stays where it is.
    void Link(const std::string& name, const std::string& target) {
        fs::create_symlink(target, m_dir / name);
    }
    // The arguments of the latest run, and an empty list when the program has not run.
    Lines Args(const std::string& name) const {
        return SplitLines(ReadFile(m_dir / (name + ".args")));
    }
    // Empty both for an empty secret and for none at all. A test that has to tell them apart must
    // look whether the file exists.
    std::string Secret(const std::string& name) const {
        return ReadFile(m_dir / (name + ".secret"));
    }
    // A stub that was not started has no count file, which reads as 0 runs.
    int Runs(const std::string& name) const {
        const std::string text = ReadFile(m_dir / (name + ".count"));
        return text.empty() ? 0 : std::stoi(text);
    }
    const fs::path& Dir() const { return m_dir; }

private:
    fs::path m_dir;
    // The program folder in force before this object, put back by the destructor.
    std::string m_previous;
};

// Replaces the frame's recorder, local user, participant list and final destruction with values
// the test controls. With realRecorder set, the recorder, the local user and the candidates come
// from the frame's own code again, while the list count, the idle answer and the destruction stay
// the test's.
class LifeFrame : public CMainFrame {
public:
    // Makes a new user with id 1 which the frame gets at its next LocalUser() call. It has no
    // effect once realRecorder is set.
    void SetSelf(bool host, bool presenter = false, bool speaking = true) {
        UserRecord record{};
        record.id = 1;
        record.role = host ? 1 : 0;
        record.presenter = presenter ? 1 : 0;
        record.speaking = speaking ? 1 : 0;
        m_pSelf = std::make_shared<UserImp>(record);
    }
    // The recorder the menu drives: the steps asked for, the ones that fail.
    Lines recordSteps;
    // An action that is not in the map reads as false, which means that it succeeds.
    std::map<RecordAction, bool> failing;
    // Follows start and stop but not pause: a paused recording still counts as running.
    bool recording = false;
    bool recorderIdle = false;
    // The status notices (slot 39), "state|path|name".
    Lines notices;
    // What the frame is told about the size of the participant list, even after EnterRoom(). With
    // the default of 1 the user is alone, and a host is offered nobody to hand over to.
    unsigned listCount = 1;
    // Requests for the final destruction. They are counted and not carried out, so a test can
    // still look at the frame after its exit.
    int destroys = 0;
    // The presentation's recorder, local user and participants instead of the test's.
    bool realRecorder = false;

    void UpdateRecordState(int state, const wxString& path, const wxString& name) override {
        notices.push_back(std::to_string(state) + "|" + path.utf8_string() + "|" +
                          name.utf8_string());
    }

protected:
    // Notes the step before anything decides its outcome, so failed steps show up in recordSteps
    // too. The names are picked by the action's numeric value, so they have to stay in the order
    // of the enumeration.
    bool RecordStep(RecordAction action) override {
        static const char* const kNames[] = {"start", "pause", "resume", "stop"};
        recordSteps.push_back(kNames[static_cast<int>(action)]);
        if (realRecorder) return CMainFrame::RecordStep(action);
        if (failing[action]) return false;
        if (action == RecordAction::kStart) recording = true;
        if (action == RecordAction::kStop) recording = false;
        return true;
    }
    bool IsRecordingRunning() override {
        return realRecorder ? CMainFrame::IsRecordingRunning() : recording;
    }
    bool IsRecorderIdle() override { return recorderIdle; }
    // The host-transfer candidates: the local user and two others.
    CandidateList ExitCandidates() override {
        // The list contains the local user on purpose: taking that one out before the dialog
        // offers the rest is the frame's task.
        if (realRecorder) return CMainFrame::ExitCandidates();
        CandidateList users;
        for (int id : {GetPresentation().GetSelfId(), 2, 3}) {
            UserRecord record{};
            record.id = static_cast<uint16_t>(id);
            users.push_back(std::make_shared<UserImp>(record));
        }
        return users;
    }
    std::shared_ptr<IUser> LocalUser() override {
        return realRecorder ? CMainFrame::LocalUser() : m_pSelf;
    }
    unsigned ParticipantListCount() override { return listCount; }
    // Leaves the frame alive; the fixture's TearDown destroys it.
    void ScheduleDestroy() override { ++destroys; }

private:
    // A default user until SetSelf() replaces it.
    std::shared_ptr<IUser> m_pSelf = std::make_shared<UserImp>();
};

// The slide show of the tests: answers with the size it was told to.
struct FakeShow {
    static FakeShow& Get() {
        static FakeShow s_show;
        return s_show;
    }
    // Counts each attempt to open a show, including those that are told to fail.
    int inits = 0;
    bool fail = false;
    // The size the show claims to have, whatever size it was offered.
    wxSize shown;
    std::u16string caption;
    int area[4] = {0, 0, 0, 0};  // top, left, width, height
};

// The entries follow the order of the members of SlideBridgeFunctions. The first opens a show,
// notes what it was asked for and answers with the size the test has set; the third answers with
// exactly the size it was given.
const SlideBridgeFunctions kFakeShow = {
    [](const char16_t* caption, const char16_t*, int top, int left, int width, int height,
       unsigned long*, int* w, int* h) {
        FakeShow& show = FakeShow::Get();
        ++show.inits;
        show.caption = caption;
        show.area[0] = top;
        show.area[1] = left;
        show.area[2] = width;
        show.area[3] = height;
        *w = show.shown.x;
        *h = show.shown.y;
        // The size has been filled in by now even when the answer is a failure, so the caller has
        // to go by the returned value.
        return !show.fail;
    },
    [](IVelPPTPresentationEvent*) {},
    [](int, int, int width, int height, int* w, int* h, bool) {
        *w = width;
        *h = height;
        return true;
    },
    [] { return true; }};

// Runs the frame over the simulated engine with its message boxes, its mail and its slide show
// replaced by recorders. Menu() and Button() send the commands, m_boxes, m_mails and the frame's
// own lists show what came of them, and EnterRoom() is for the tests that need a running
// conference.
class FrameLifecycleTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        *ConfStateHolder::Instance() = ConfStateHolder();
        FakeShow::Get() = FakeShow();
        // Put in place before the frame is made, so no show can reach the actual bridge.
        SlideBridgeTestAccess::SetStandIn(&kFakeShow);
        meetingdesk::CSessionConfig& session = Session();
        session.SetQualityPower(2);
        session.SetVideoQuality(2);
        // These short values come back in the expected links and program arguments: srv is the
        // server, H the author, S the module name and C the client, and SSL decides between https
        // and http.
        session.SetServer("srv");
        session.SetHostID("H");
        session.SetSessionID("S");
        session.SetClientID("C");
        session.SetModuleType("dravenholtium-av");
        session.SetSSL(true);
        m_pFrame = new LifeFrame();
        ASSERT_TRUE(m_pFrame->Create(nullptr, wxID_ANY, "Dravenholtium 7.0 - ", wxPoint(30, 30),
                                     wxSize(900, 650), wxDEFAULT_FRAME_STYLE));
        m_pFrame->StopStatisticsTimer();
        ASSERT_TRUE(v7test::ShowUntilMapped(*m_pFrame));
        ASSERT_TRUE(m_pFrame->StartConferenceController());
        FrameLifecycleHooks hooks;
        // Boxes are noted as "caption: text" and answered at once, so no test stops at a modal
        // dialog. The answers are taken from the front of m_answers, one for each box; when they
        // run out, the answer is wxOK.
        hooks.messageBox = [this](wxWindow*, const wxString& text, const wxString& caption, long) {
            m_boxes.push_back(caption.utf8_string() + ": " + text.utf8_string());
            if (m_answers.empty()) return static_cast<int>(wxOK);
            const int answer = m_answers.front();
            m_answers.erase(m_answers.begin());
            return answer;
        };
        hooks.runInviteMail = [this](wxWindow*, const InviteMailInfo& info) {
            m_mails.push_back(info);
        };
        m_pFrame->SetLifecycleHooks(hooks);
        // general.ini of the test's profile, which the frame saves.
        ASSERT_TRUE(General().ReadConfig());
        // Drops what was noted while the frame started, so the tests count from zero.
        m_pFrame->notices.clear();
        // Log() later cuts the text at this length and so hides the start-up lines.
        m_nLogStart = popup_test::LogText().size();
        RunEvents(50);
    }
    void TearDown() override {
        // Message boxes left open by a test are destroyed first, as they are windows of their own.
        // Destroy() queues them for later, so the list of windows is not changed under the loop.
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<wxFMMsgDlg*>(window)) window->Destroy();
        // An exit has already stopped the controller, so it is stopped here just for a frame that
        // is still in use.
        if (!m_pFrame->IsClosing()) m_pFrame->StopConferenceController();
        m_pFrame->Destroy();
        RunEvents(100);
        SlideBridgeTestAccess::SetStandIn(nullptr);
        meetingdesk::ConfigHolder::Release();
        ConfUIModelMediator::Release();
        UserCollectionHolder::Release();
        *ConfStateHolder::Instance() = ConfStateHolder();
        PopupTest::TearDown();
    }
    static meetingdesk::CSessionConfig& Session() {
        return meetingdesk::ConfigHolder::Instance()->GetSession();
    }
    static meetingdesk::CGeneralConfig& General() {
        return meetingdesk::ConfigHolder::Instance()->GetGeneral();
    }
    // Handled before it returns, so a test can check the outcome on the next line.
    void Menu(int id) {
        wxCommandEvent command(wxEVT_COMMAND_MENU_SELECTED, id);
        command.SetEventObject(m_pFrame);
        m_pFrame->GetEventHandler()->ProcessEvent(command);
    }
    // The ids 18100 and 18101 are links and need the hyperlink event; a button event with these
    // ids would not be the one they send. The value is the event's integer, which some commands
    // read as a choice or as a user id.
    void Button(int id, int value = 0) {
        wxCommandEvent command(id == 18100 || id == 18101 ? wxEVT_HYPERLINK : wxEVT_BUTTON, id);
        command.SetInt(value);
        command.SetEventObject(m_pFrame);
        m_pFrame->GetEventHandler()->ProcessEvent(command);
    }
    // The texts of the fly-window boxes shown now, "caption: text".
    static Lines FlyBoxes() {
        // Boxes that are waiting for deletion remain in the toolkit's list, hence the test for it.
        // A title such as "Information(5)" is cut to "Information", and one without a bracket
        // stays whole.
        Lines shown;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* box = dynamic_cast<wxFMMsgDlg*>(window);
                box && box->IsShown() && !box->IsBeingDeleted())
                // Without the countdown the title carries.
                shown.push_back(box->GetTitle().BeforeFirst('(').utf8_string() + ": " +
                                box->GetMessageText()->GetLabel().utf8_string());
        return shown;
    }
    static void CloseFlyBoxes() {
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<wxFMMsgDlg*>(window)) window->Destroy();
        // Lets the queued deletions happen, so the next look at the boxes starts from none.
        RunEvents(20);
    }
    std::string ConnLog() const {
        return m_pFrame->GetConnInfoWnd()->GetLogControl()->GetValue().utf8_string();
    }
    std::string SessionLog() const {
        return m_pFrame->GetSessionInfoWnd()->GetEventsLog()->GetValue().utf8_string();
    }

    // The log written since the test began.
    std::string Log() const { return popup_test::LogText().substr(m_nLogStart); }

    // Asked for anew at each use, because a restart puts another engine in its place and an exit
    // leaves none, in which case the result is null.
    static conference_engine::SimulatedEngine* Engine() {
        return conference_engine::SimulationOf(ConfUIModelMediator::Instance()->GetController());
    }
    // Enters the room on the engine stand-in, as its host or not, with the
    // others given; the frame then uses the presentation's recorder, local
    // user and participants.
    void EnterRoom(bool host, const std::vector<uint16_t>& others = {}) {
        // Set before the conference starts, so the questions the frame asks during the entry
        // already go to its own code.
        m_pFrame->realRecorder = true;
        conference_engine::SimulatedEngine* engine = Engine();
        ASSERT_NE(engine, nullptr);
        auto params = std::make_unique<ConferenceStartParams>();
        // Every field that is not set below has to be zero, since the whole record is handed to
        // the engine.
        std::memset(params.get(), 0, sizeof(ConferenceStartParams));
        params->moderator = host ? 1 : 0;
        params->confMode = 1;
        ASSERT_EQ(ConfUIModelMediator::Instance()->GetController()->StartConference(params.get()),
                  0);
        // The engine works on its own, so the others join once the start has been dealt with, and
        // the joins are awaited as well. The event run then brings the results to the windows, and
        // the collection is loaded last, when all the users are there.
        ASSERT_TRUE(engine->WaitIdle());
        for (uint16_t id : others) ASSERT_TRUE(engine->Join(id, "User " + std::to_string(id)));
        ASSERT_TRUE(engine->WaitIdle());
        RunEvents(100);
        UserCollection::Instance()->Reload();
        // Entering, the video panel is asked to replace a local video window it
        // never held (its "0" check); the frame's part begins here.
        popup_test::TakeAssertions();
    }

    // The area beside the docked bar's one-column view, where shows are placed.
    wxRect PresentingArea() {
        // The layout is forced on the bar's window, so the area is the same whichever layout was
        // used before. The two limits make sure that a show of 400 by 300 leaves a margin and its
        // centring can be seen.
        m_pFrame->GetAppBarWindow()->SwitchView(10301, true);
        const wxRect area = m_pFrame->GetShareRect(0);
        EXPECT_GT(area.width, 400);
        EXPECT_GT(area.height, 300);
        return area;
    }
    LifeFrame* m_pFrame = nullptr;
    // The length of the log at the start. A test may move it forward to leave out the lines of its
    // own preparation.
    size_t m_nLogStart = 0;
    Lines m_boxes;
    // Answers for the coming boxes, used up from the front.
    std::vector<int> m_answers;
    std::vector<InviteMailInfo> m_mails;
};

// ---- Restart ----------------------------------------------------------------------

TEST_F(FrameLifecycleTest, ALargeRoomWaitsLongerAndSaysHowLong) {
    // Fifty participants are not yet a large room: the start is due after 2 seconds and no waiting
    // line is shown.
    m_pFrame->SetParticipantCount(50);
    m_pFrame->StartConference(true, 1);
    EXPECT_EQ(FramePresentationTestAccess::LastStartSeconds(m_pFrame->GetPresentation()), 2);
    EXPECT_EQ(ConnLog().find("Please wait"), std::string::npos) << ConnLog();

    // The wait may differ from one start to the next within 3 to 12 seconds, so twenty starts
    // check the range, and each time the number shown has to be the number used.
    for (int run = 0; run < 20; ++run) {
        m_pFrame->SetParticipantCount(500);
        m_pFrame->StartConference(true, 1);
        // The wait the connection window shows last.
        const std::string log = ConnLog();
        // The window's log grows with each run, so the last match is the one that belongs to this
        // start. atoi() reads the digits behind it and stops at the blank.
        const size_t shown = log.rfind("Please wait ");
        ASSERT_NE(shown, std::string::npos) << log;
        const int wait = std::atoi(log.c_str() + shown + std::strlen("Please wait "));
        EXPECT_EQ(FramePresentationTestAccess::LastStartSeconds(m_pFrame->GetPresentation()), wait);
        EXPECT_GE(wait, 3);
        EXPECT_LE(wait, 12);
        EXPECT_NE(ConnLog().find("Please wait " + std::to_string(wait) + " seconds"),
                  std::string::npos)
            << ConnLog();
    }
    // The wait line is the connection window's type 2.
    EXPECT_NE(SessionLog().find("Please wait"), std::string::npos);
}

TEST_F(FrameLifecycleTest, ARestartNoticeLeavesAndStartsAgain) {
    // The engine the conference runs on goes and a new one starts.
    int created = 0;
    int released = 0;
    // The two functions hold references to the locals above, so the watcher has to be cleared at
    // the end of the test; an engine released later would otherwise write to variables that are
    // gone.
    conference_engine::SetLifecycleWatcher(
        {[&](conference_engine::SimulatedEngine&) { ++created; },
         [&](conference_engine::SimulatedEngine&) { ++released; }});
    const fs::path general = General().GetFilePath().utf8_string();
    // With the file removed, finding it again afterwards proves that leaving has written it.
    fs::remove(general);
    wxCommandEvent notice(wxEVT_FRAME_MODEL_NOTIFY, 0);
    // The notice's integer is the outcome: 1 has the frame leave and start again, 0 carries a text
    // to show and touches no engine.
    notice.SetInt(1);
    m_pFrame->OnRestartEvent(notice);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(fs::exists(general)) << "the view settings were saved on leaving";
    EXPECT_FALSE(ConfStateHolder::Instance()->IsIgnoringNotifications());
    EXPECT_NE(ConfUIModelMediator::Instance()->GetController(), nullptr);
    // The new start is waiting and has not run yet; exactly one is due, so the notice has not
    // queued it twice.
    EXPECT_EQ(FramePresentationTestAccess::PendingStartCount(m_pFrame->GetPresentation()), 1u);

    notice.SetInt(0);
    notice.SetString("Restart refused");
    m_pFrame->OnRestartEvent(notice);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(created, 1);
    EXPECT_NE(SessionLog().find("Restart refused"), std::string::npos) << SessionLog();
    conference_engine::SetLifecycleWatcher({});
}

// ---- After the settings program ---------------------------------------------------

struct SettingsCase {
    const char* name;
    // The transports that are switched on in the file the settings program leaves behind.
    bool udp, tcp, http;
    // The transport in use, where 1 is TCP in these cases and -1 means that no connection has been
    // reported yet.
    int transport;
    // Whether an application share is running when the settings program ends.
    bool appShare;
    bool restarts;
};

// Runs one test for each row of the table below, with the name of the row as its suffix.
class SettingsDoneTest : public FrameLifecycleTest,
                         public ::testing::WithParamInterface<SettingsCase> {};

// The frame's configuration keeps the transports from the start of the conference, while a second
// object changes the file. OnSettingsDone() is left to find the difference and to decide whether a
// new engine is needed.
TEST_P(SettingsDoneTest, RestartsOnlyForATransportThatWentOrABetterOne) {
    const SettingsCase& c = GetParam();
    // general.ini as it was when the conference started: TCP only.
    meetingdesk::CGeneralConfig& general = General();
    general.SetUseUDP(false);
    general.SetUseTCP(true);
    general.SetUseHTTP(false);
    ASSERT_TRUE(general.Save());
    ASSERT_TRUE(general.ReadConfig());
    // What the settings program wrote.
    meetingdesk::CGeneralConfig written;
    // Reads the file first, so saving it again changes the three transports and keeps the other
    // values.
    ASSERT_TRUE(written.ReadConfig());
    written.SetUseUDP(c.udp);
    written.SetUseTCP(c.tcp);
    written.SetUseHTTP(c.http);
    ASSERT_TRUE(written.Save());
    ChannelConnectionPara para{};
    para.protocol = c.transport;
    if (c.transport >= 0) {
        // The record was zeroed, so this single letter is already a complete server name.
        para.server[0] = u's';
        m_pFrame->ShowConnectStatus(
            ConnectionParaAdvisor(ConnectionParaAdvisor::kConnecting, &para, 1));
    }
    ASSERT_EQ(m_pFrame->GetTransport(), c.transport);
    if (c.appShare) {
        // Puts the frame into a running share, which has to be ended before the restart; the bar's
        // state going from 2 to 0 shows it.
        ConfStateHolder::Instance()->SetAppShareOn(true);
        m_pFrame->SetAppBarState(2);
    }
    int created = 0;
    conference_engine::SetLifecycleWatcher(
        {[&](conference_engine::SimulatedEngine&) { ++created; }, nullptr});
    m_pFrame->OnSettingsDone();
    conference_engine::SetLifecycleWatcher({});
    // A restart is recognised by its new engine: one created means restarted, none means that the
    // conference went on.
    EXPECT_EQ(created == 1, c.restarts);
    if (c.appShare) {
        EXPECT_EQ(m_pFrame->GetAppBarState(), 0) << "the share is stopped first";
    }
}

// On TCP, switching UDP on restarts for something better, and switching TCP off restarts because
// the transport in use is gone. A change of HTTP does neither, as TCP remains and HTTP is no
// improvement. Without a connection there is nothing to replace, even when all three are on.
INSTANTIATE_TEST_SUITE_P(
    Transports, SettingsDoneTest,
    ::testing::Values(SettingsCase{"UdpSwitchedOn", true, true, false, 1, false, true},
                      SettingsCase{"TcpSwitchedOff", false, false, true, 1, false, true},
                      SettingsCase{"HttpChangedOnly", false, true, true, 1, false, false},
                      SettingsCase{"NoTransportYet", true, true, true, -1, false, false},
                      SettingsCase{"ShareStoppedFirst", true, true, false, 1, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Companion programs ------------------------------------------------------------

TEST_F(FrameLifecycleTest, TheSettingsProgramGetsItsThreeArgumentsAndAMissingOneIsReported) {
    {
        // The block ends the folder before the next one is made, so the second command meets a
        // folder without the program.
        StubFolder folder;
        folder.AddStub("settings", {0});
        Menu(CMainFrame::ID_SETTINGS);
        EXPECT_EQ(folder.Args("settings"), (Lines{"-c", "-pconference", "-vp"}));
    }
    {
        StubFolder empty;
        Menu(CMainFrame::ID_SETTINGS);
    }
    const std::string missing =
        "Fatal Error: Cannot find the installed software component.\n\nPlease install this program again.";
    // One box in all, so the run that found its program reported nothing.
    EXPECT_EQ(m_boxes, Lines{missing});
    EXPECT_NE(SessionLog().find("Cannot find the installed software component."),
              std::string::npos);
}

TEST_F(FrameLifecycleTest, TheDeviceTesterPausesTheRecordingAndAlwaysResumesIt) {
    ConfStateHolder* state = ConfStateHolder::Instance();
    // A recording needs a started audio device; without this flag the start below would be refused
    // with a message.
    state->SetAudioDeviceStarted(true);
    Menu(CMainFrame::ID_START_RECORDING);
    ASSERT_TRUE(m_pFrame->recording);
    {
        StubFolder folder;
        // The tester leaves with a code other than 0, and the recording still has to go on
        // afterwards.
        folder.AddStub("devprobe", {5101});
        // The engine stand-in has no audio device: it stays away after the tester.
        Menu(CMainFrame::ID_AV_SETTINGS);
        // The stand-in's local video window is not in the video panel, which says so.
        popup_test::TakeAssertions();
        EXPECT_EQ(folder.Runs("devprobe"), 1);
        EXPECT_EQ(folder.Args("devprobe"), Lines{});
    }
    // The pause comes before the tester and the resume after it. The menu's label below confirms
    // that the frame regards the recording as running again.
    EXPECT_EQ(m_pFrame->recordSteps, (Lines{"start", "pause", "resume"}));
    EXPECT_EQ(m_pFrame->GetConfMenu()->GetLabelText(CMainFrame::ID_PAUSE_RECORDING),
              "Pause Record");

    // Without the tester nothing is paused.
    m_pFrame->recordSteps.clear();
    {
        StubFolder empty;
        Menu(CMainFrame::ID_AV_SETTINGS);
    }
    // Whether the program exists is checked before the recording is touched, so a folder without
    // it leaves the recording alone and shows one box.
    EXPECT_TRUE(m_pFrame->recordSteps.empty());
    EXPECT_EQ(m_boxes.size(), 1u);
}

TEST_F(FrameLifecycleTest, TheTestDriverGetsOneArgumentAndAMissingOneSaysSo) {
    Session().SetHostStream("hs");
    Session().SetMyStream("ms");
    std::vector<Lines> started;
    // Takes the place of the real start: the command line is noted and no program runs. The answer
    // true makes the frame believe that it has started.
    m_pFrame->LifecycleHooks().startDetached = [&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    };
    {
        StubFolder folder;
        folder.AddStub("VelSimulator", {0});
        Menu(CMainFrame::ID_SIMULATOR);
        ASSERT_EQ(started.size(), 1u);
        wxString host;
        int port = 0;
        // The expected text uses the same helper as a source for the log server, so the test holds
        // whatever log server is configured.
        frame_lifecycle::LogServerOrDefault(&host, &port);
        EXPECT_EQ(started[0],
                  (Lines{(folder.Dir() / "VelSimulator").string(),
                         "Server=srv|SessionID=S|HostStream=hs|MyStream=ms|LogServer=" +
                             host.utf8_string() + "|LogServerPort=" + std::to_string(port) + "|"}));
    }
    StubFolder empty;
    const std::string expected = (empty.Dir() / "VelSimulator").string() + " 文件不存在";
    // The box holds the caller until it closes itself (17450) or is answered.
    bool seen = false;
    // Queued before the command, because the command does not return while the box is open. The
    // box's own event loop then runs this function, which checks the text and presses the button
    // that closes it.
    wxTheApp->CallAfter([&] {
        for (const std::string& box : FlyBoxes()) seen = seen || box == "Information: " + expected;
        if (!seen) ADD_FAILURE() << ::testing::PrintToString(FlyBoxes());
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* box = dynamic_cast<wxFMMsgDlg*>(window)) {
                wxCommandEvent yes(wxEVT_BUTTON, ID_FLY_YES);
                yes.SetEventObject(box->GetButton(ID_FLY_YES));
                box->GetButton(ID_FLY_YES)->GetEventHandler()->ProcessEvent(yes);
            }
    });
    Menu(CMainFrame::ID_SIMULATOR);
    EXPECT_TRUE(seen);
    // Still the one start from before: the second command ended with the message.
    EXPECT_EQ(started.size(), 1u);
}

// ---- Link and invitation ------------------------------------------------------------

// The clipboard as another program reads it; the frame answers the request
// from its event loop meanwhile.
std::string ClipboardText() {
    // On X11 the program that copied the text has to deliver it on request. Waiting for xclip on
    // this thread would block the very event loop that answers it, so a second thread runs xclip
    // while events go on here.
    std::optional<v7::platform::ProgramOutput> out;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        out = v7::platform::RunProgramForOutput({"xclip", "-selection", "clipboard", "-o"},
                                                std::chrono::seconds(20), 4096);
        done = true;
    });
    // Longer than the 20 seconds xclip is given, so the thread ends within this wait. The output
    // is read after the join, when the thread no longer writes to it.
    popup_test::RunEventsUntil([&] { return done.load(); }, 30000);
    reader.join();
    // Empty when the program gave no result, which makes the caller's comparison fail with a
    // readable difference.
    return out ? out->strOut : std::string();
}

TEST_F(FrameLifecycleTest, CopyLinkPutsTheLinkOfTheCurrentSessionOnTheClipboard) {
    Menu(CMainFrame::ID_COPY_LINK);
    EXPECT_EQ(
        ClipboardText(),
        "https://srv/morvanex-idm/v4/opr/confclient.asp?author=H&modulename=S&cat=dravenholtium-av&client=C&"
        "MiniVersion=0");
    // The link is put together when the command comes, so changes made after the first copy show
    // in the second: http instead of https, and S2 as the module name.
    Session().SetSSL(false);
    Session().SetSessionID("S2");
    Menu(CMainFrame::ID_COPY_LINK);
    EXPECT_EQ(
        ClipboardText(),
        "http://srv/morvanex-idm/v4/opr/confclient.asp?author=H&modulename=S2&cat=dravenholtium-av&client=C&"
        "MiniVersion=0");
}

// Fills the session with texts that hold blanks and quotation marks. They show whether each
// argument reaches the program in one piece.
class InvitationTest : public FrameLifecycleTest {
protected:
    void SetUp() override {
        FrameLifecycleTest::SetUp();
        meetingdesk::CSessionConfig& session = Session();
        session.SetHostName("Ann Lee");
        session.SetTitle("Plan \"B\" review");
        session.SetDescription("Two words");
        session.SetHostCompany("Acme");
    }
};

TEST_F(InvitationTest, WennicasterGetsElevenWholeArgumentsAndTheCodeOffItsCommandLine) {
    // The session stores the access code encrypted, so the test encrypts it first; the program has
    // to receive it in clear.
    CTextCipher cipher;
    Session().SetAccessCode(wxString::FromUTF8(cipher.Encrypt("4711")));
    StubFolder folder;
    // The code 2 means that the invitation was made, so neither a box nor a mail may follow.
    folder.AddStub("wennicaster", {2});
    Menu(CMainFrame::ID_INVITE_MAIL);
    // The seventh argument is empty and has to stay in the list, or the link and all that follows
    // would move up by one. The access code itself is not among the arguments, which other users
    // of the machine could list; the first one just says that there is a code.
    EXPECT_EQ(
        folder.Args("wennicaster"),
        (Lines{
            "1", "1", "Ann Lee", "Ann Lee", "Plan \"B\" review", "Two words", "",
            "https://srv/morvanex-idm/v4/opr/confclient.asp?author=H&modulename=S&cat=dravenholtium-av",
            "srv", "Web Conference", "Acme"}));
    EXPECT_EQ(folder.Secret("wennicaster"), "4711");
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(m_mails.empty());

    // Without a code: "0" first, no secret.
    Session().SetAccessCode("");
    // Switched off together with the code, so the first two arguments both turn from 1 to 0.
    Session().SetSSL(false);
    // The stub writes this file just when it is handed a secret. The one from the first run would
    // otherwise still be there and spoil the check at the end.
    fs::remove(folder.Dir() / "wennicaster.secret");
    Menu(CMainFrame::ID_INVITE_MAIL);
    const Lines args = folder.Args("wennicaster");
    // Stops the test here if the count is wrong, since the lines below reach into the list by
    // index.
    ASSERT_EQ(args.size(), 11u);
    EXPECT_EQ(args[0], "0");
    EXPECT_EQ(args[1], "0");
    EXPECT_EQ(args[6], "");
    EXPECT_FALSE(fs::exists(folder.Dir() / "wennicaster.secret"));
}

struct InviteCase {
    // Becomes the suffix of the test's name.
    const char* name;
    std::vector<int> codes;  // exit codes, one per run; empty: no program
    // What the user replies to the questions, in this order.
    std::vector<int> answers;
    // Whether the session carries the custom name ZEL, for which no mail dialog follows a refusal.
    bool zel;
    int runs;
    Lines boxes;
    // How many times the client's own mail had to step in.
    size_t mails;
};

// One test for each exit code or answer in the table below, on the session prepared above.
class InviteOutcomeTest : public InvitationTest,
                          public ::testing::WithParamInterface<InviteCase> {};

// Both texts are in the form the hook notes them, caption first, and are compared character by
// character.
const char kQuestion[] = "Question: Please start Microsft Outlook. Outlook started?";
const char kFailed[] = "Error: Failed to create an email invitation in Outlook.";

TEST_P(InviteOutcomeTest, AskRetryOrFallBack) {
    const InviteCase& c = GetParam();
    if (c.zel) Session().SetCustomSession("ZEL");
    m_answers = c.answers;
    StubFolder folder;
    // Without codes no stub is written, and the folder stays without the program.
    if (!c.codes.empty()) folder.AddStub("wennicaster", c.codes);
    Menu(CMainFrame::ID_INVITE_MAIL);
    EXPECT_EQ(folder.Runs("wennicaster"), c.runs);
    EXPECT_EQ(m_boxes, c.boxes);
    EXPECT_EQ(m_mails.size(), c.mails);
}

// Code 5 asks whether Outlook has been started. Yes runs the program again, so the codes 5 and 2
// give two runs and one question. No leads to the client's own mail, or to nothing in a ZEL
// session. Code 3 and an absent program both report the failure and then fall back to the mail.
INSTANTIATE_TEST_SUITE_P(
    ExitCodes, InviteOutcomeTest,
    ::testing::Values(InviteCase{"Done", {2}, {}, false, 1, {}, 0},
                      InviteCase{"NotRunningThenYes", {5, 2}, {wxYES}, false, 2, {kQuestion}, 0},
                      InviteCase{"NotRunningThenNo", {5}, {wxNO}, false, 1, {kQuestion}, 1},
                      InviteCase{"NotRunningThenNoInZel", {5}, {wxCANCEL}, true, 1, {kQuestion}, 0},
                      InviteCase{"WrongArguments", {3}, {}, false, 1, {kFailed}, 1},
                      InviteCase{"NoProgram", {}, {}, false, 0, {kFailed}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InvitationTest, TheFallbackMailGetsProxyValuesOnlyForASettingsProxy) {
    meetingdesk::CGeneralConfig& general = General();
    general.SetProxyServer("proxy");
    general.SetProxyPort(3128);
    general.SetProxyUserName("pu");
    // The proxy's data are set for both types, but just type 2 may pass them on. Under type 1 they
    // have to arrive empty and with port 0, although the configuration holds them.
    for (int type : {1, 2}) {
        general.SetProxyUseType(type);
        m_pFrame->InviteByServerMail();
    }
    ASSERT_EQ(m_mails.size(), 2u);
    EXPECT_EQ(m_mails[0].proxyPort, 0);
    EXPECT_EQ(m_mails[0].proxyServer, "");
    EXPECT_EQ(m_mails[1].proxyPort, 3128);
    EXPECT_EQ(m_mails[1].proxyServer, "proxy");
    EXPECT_EQ(m_mails[1].proxyUserName, "pu");
    for (const InviteMailInfo& mail : m_mails) {
        EXPECT_EQ(mail.server, "srv");
        EXPECT_EQ(mail.userId, "H");
        EXPECT_EQ(mail.moduleName, "S");
    }
}

// Without a hook the fallback is the client's mail dialog, modal over the frame.
TEST_F(InvitationTest, TheFallbackOpensTheMailDialogOverTheFrame) {
    // With the recording hook gone, the frame opens its own dialog, which is modal and holds the
    // menu command until it is closed.
    m_pFrame->LifecycleHooks().runInviteMail = nullptr;
    StubFolder folder;
    folder.AddStub("wennicaster", {3});
    bool seen = false;
    bool stop = false;
    // Looks for the modal mail dialog and puts itself back into the queue until it finds one. It
    // runs inside the event loops of the command and of the dialog, as the test itself is stuck in
    // Menu() meanwhile.
    std::function<void()> answer = [&] {
        if (stop) return;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* mail = dynamic_cast<MailView*>(window); mail && mail->IsModal()) {
                seen = mail->GetParent() == m_pFrame;
                mail->EndModal(wxID_CANCEL);
                return;
            }
        wxTheApp->CallAfter(answer);
    };
    wxTheApp->CallAfter(answer);
    Menu(CMainFrame::ID_INVITE_MAIL);
    // The function may still be queued and refers to locals of this test. The flag makes it return
    // at once, and the event run uses it up before those locals are gone.
    stop = true;
    RunEvents(50);
    EXPECT_TRUE(seen);
    EXPECT_EQ(m_boxes, Lines{kFailed});
}

// The built Wennicaster with its invitation fake: the code it was handed off
// its command line reaches the invitation.
TEST_F(InvitationTest, TheBuiltWennicasterMakesTheInvitationWithTheHandedCode) {
    CTextCipher cipher;
    Session().SetAccessCode(wxString::FromUTF8(cipher.Encrypt("4711")));
    StubFolder folder;
    // A link to the built program, so the frame finds it in the test's folder by its usual name.
    folder.Link("wennicaster", v7test::ProgramDir() + "/wennicaster");
    const fs::path script = folder.Dir() / "outlook.fake";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when the program reads it.
    std::ofstream(script)
        << "registered=1\nrunning_after=1\ncreate_item=1\nset_property=1\ndisplay=1\n";
    ::setenv("V7_INVITATION_FAKE", script.c_str(), 1);
    Menu(CMainFrame::ID_INVITE_MAIL);
    ::unsetenv("V7_INVITATION_FAKE");
    // The text behind the check is evaluated just when the check fails, that is, when there is a
    // first box to show.
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    EXPECT_TRUE(m_mails.empty());
    // The fake writes down the calls made to it next to its script. Display shows that the
    // invitation was opened, and the code in it that the secret made the whole way.
    const std::string record = ReadFile(script.string() + ".record");
    EXPECT_NE(record.find("Display"), std::string::npos) << record;
    EXPECT_NE(record.find("4711"), std::string::npos) << record;
}

// A person looks at the question asked while Outlook is not running.
TEST_F(InvitationTest, ScreenshotOfTheOutlookQuestion) {
    bool saved = false;
    // Replaces the recording hook with a real dialog. ShowModal() blocks, so the picture and the
    // closing are queued first and run inside the dialog's loop. The frame is told No, whatever
    // the dialog returned.
    m_pFrame->LifecycleHooks().messageBox = [&](wxWindow* parent, const wxString& text,
                                                const wxString& caption, long style) {
        wxGenericMessageDialog dialog(parent, text, caption, style);
        wxTheApp->CallAfter([&] {
            saved = v7test::SaveWindowSnapshot(
                &dialog, popup_test::ScreenshotPath("meetingdesk_outlook_question"));
            dialog.EndModal(wxID_NO);
        });
        dialog.ShowModal();
        return static_cast<int>(wxNO);
    };
    StubFolder folder;
    folder.AddStub("wennicaster", {5});
    Menu(CMainFrame::ID_INVITE_MAIL);
    EXPECT_TRUE(saved);
}

// ---- Presenting --------------------------------------------------------------

TEST_F(FrameLifecycleTest, ASlideShowIsCentredInTheAreaOrFillsIt) {
    General().SetTipWnd(false);
    const wxRect area = PresentingArea();
    struct Case {
        wxSize shown;
        // Both cases expect a place inside the presenting area. In an area of 900 by 700 the small
        // show would start 250 from the left and 200 from the top; the large one exceeds the area
        // and is given exactly that area.
        wxRect expected;
    } cases[] = {{wxSize(400, 300), wxRect(area.x + (area.width - 400) / 2,
                                           area.y + (area.height - 300) / 2, 400, 300)},
                 {wxSize(4000, 3000), area}};
    for (const Case& c : cases) {
        FakeShow::Get().shown = c.shown;
        EXPECT_TRUE(m_pFrame->StartSlideShow("/tmp/deck.pptx"));
        EXPECT_EQ(FakeShow::Get().caption, u"Dravenholtium 7.0 - /tmp/deck.pptx");
        EXPECT_EQ(m_pFrame->GetSlideRect(), c.expected);
    }
}

TEST_F(FrameLifecycleTest, AFailingSlideShowEndsThePresenting) {
    // Without the tip, StartSlideShow() goes straight to the show.
    General().SetTipWnd(false);
    PresentingArea();
    // Puts the frame into the presenting state first, so that the failure has something to end.
    m_pFrame->SetAppBar(1, 1);
    FakeShow::Get().fail = true;
    // Cleared after the preparation, so the counts below belong to the failed show alone.
    Engine()->Journal().Clear();
    EXPECT_FALSE(m_pFrame->StartSlideShow("/tmp/deck.pptx"));
    EXPECT_EQ(m_pFrame->GetAppBarState(), 0);
    EXPECT_FALSE(ConfStateHolder::Instance()->IsAppShareOn());
    // The share was closed at the engine; none was opened for the show.
    EXPECT_EQ(Engine()->Journal().Count("CloseAppShare"), 1u);
    EXPECT_EQ(Engine()->Journal().Count("OpenAppShare"), 0u);
}

TEST_F(FrameLifecycleTest, WithTheTipNothingStartsBeforeTheAnswer) {
    General().SetTipWnd(true);
    FakeShow::Get().shown = wxSize(400, 300);
    // The presenting layout is docked at once while the show waits for the answer, so the area can
    // be read before the show exists.
    m_pFrame->StartPresenting("/tmp/deck.pptx");
    // Beside the docked bar of the presenting layout.
    const wxRect area = m_pFrame->GetShareRect(0);
    EXPECT_EQ(m_pFrame->GetAppBarState(), 1);
    EXPECT_TRUE(m_pFrame->IsTipPending());
    // Nearly two seconds pass with events running, to show that no timer opens the show behind the
    // tip. The bar's own tip window is held back for as long as the question is open.
    RunEvents(1800);
    EXPECT_EQ(FakeShow::Get().inits, 0);
    ASSERT_NE(m_pFrame->GetAppBarTipWnd(), nullptr);
    EXPECT_FALSE(m_pFrame->GetAppBarTipWnd()->IsShowAllowed());
    // The answer: accepted, with "don't show again" ticked.
    m_pFrame->GetTipWnd()->GetCheck()->SetValue(true);
    // The accepting button starts the show within this call, so its effects can be checked right
    // away. The ticked box also switches the tip off in the settings.
    Button(wxTipWnd::ID_ACCEPT);
    EXPECT_EQ(FakeShow::Get().inits, 1);
    EXPECT_TRUE(m_pFrame->GetAppBarTipWnd()->IsShowAllowed());
    EXPECT_FALSE(General().GetTipWnd());
    EXPECT_EQ(m_pFrame->GetSlideRect(),
              wxRect(area.x + (area.width - 400) / 2, area.y + (area.height - 300) / 2, 400, 300));
}

TEST_F(FrameLifecycleTest, WithoutTheTipTheShowStartsByItsTimer) {
    General().SetTipWnd(false);
    FakeShow::Get().shown = wxSize(400, 300);
    m_pFrame->StartPresenting("/tmp/deck.pptx");
    const wxRect area = m_pFrame->GetShareRect(0);
    EXPECT_FALSE(m_pFrame->IsTipPending());
    // No button is pressed here; the show has to come from the timer that StartPresenting() sets
    // going.
    ASSERT_TRUE(popup_test::RunEventsUntil([] { return FakeShow::Get().inits == 1; }, 10000));
    EXPECT_EQ(FakeShow::Get().area[2], area.width);

    // "No" to the tip ends the presenting.
    General().SetTipWnd(true);
    m_pFrame->StartPresenting("/tmp/deck.pptx");
    Button(wxTipWnd::ID_NO);
    EXPECT_EQ(m_pFrame->GetAppBarState(), 0);
}

// ---- Recording -----------------------------------------------------------------

TEST_F(FrameLifecycleTest, TheRecordingMenuFollowsStartPauseResumeStop) {
    // Stands for the audio device the start of a recording asks for.
    ConfStateHolder::Instance()->SetAudioDeviceStarted(true);
    wxMenu* menu = m_pFrame->GetConfMenu();
    // Each row is a command and the menu it leaves behind. The pause command is used for both
    // ways, so its meaning depends on what went before. The last row comes after a stop and a new
    // start and has to pause, which shows that the paused state was cleared.
    struct Row {
        int command;
        const char* label;  // the item at position 11
        bool stopEnabled;
    } rows[] = {
        {CMainFrame::ID_START_RECORDING, "Pause Record", true},
        {CMainFrame::ID_PAUSE_RECORDING, "Resume Recording", true},
        {CMainFrame::ID_PAUSE_RECORDING, "Pause Record", true},
        {CMainFrame::ID_STOP_RECORDING, "Start Recording", false},
        {CMainFrame::ID_START_RECORDING, "Pause Record", true},
        {CMainFrame::ID_PAUSE_RECORDING, "Resume Recording", true},  // pauses, not resumes
    };
    EXPECT_EQ(menu->FindItemByPosition(11)->GetItemLabelText(), "Start Recording");
    for (const Row& row : rows) {
        Menu(row.command);
        EXPECT_EQ(menu->FindItemByPosition(11)->GetItemLabelText(), row.label) << row.command;
        EXPECT_EQ(menu->IsEnabled(CMainFrame::ID_STOP_RECORDING), row.stopEnabled) << row.command;
    }
    // The labels could be right by accident, so the steps that reached the recorder are compared
    // as well.
    EXPECT_EQ(m_pFrame->recordSteps, (Lines{"start", "pause", "resume", "stop", "start", "pause"}));
    // The next check takes the first four notices, so there have to be that many.
    ASSERT_GE(m_pFrame->notices.size(), 4u);
    // The first notice also carries the file, which the test cannot know. Its own text from the
    // third character on is put into the expected value, so just the state 1 is checked there. The
    // others are complete: 2 for paused, 1 for resumed and 3 for stopped.
    EXPECT_EQ(Lines(m_pFrame->notices.begin(), m_pFrame->notices.begin() + 4),
              (Lines{"1|" + m_pFrame->notices[0].substr(2), "2||", "1||", "3||"}));
    EXPECT_TRUE(FlyBoxes().empty());
}

TEST_F(FrameLifecycleTest, RecordingWithoutAudioOrAFailedStepChangesNothing) {
    wxMenu* menu = m_pFrame->GetConfMenu();
    // The audio flag is still off, so the command ends with the message and no step reaches the
    // recorder.
    Menu(CMainFrame::ID_START_RECORDING);
    EXPECT_EQ(
        FlyBoxes(),
        Lines{"Information: Cannot start recording, you must have an audio input device to start "
              "recording."});
    EXPECT_TRUE(m_pFrame->recordSteps.empty());
    CloseFlyBoxes();

    ConfStateHolder::Instance()->SetAudioDeviceStarted(true);
    // The rows build on each other: the failed start leaves no recording, so one is started for
    // the pause, and as the failed pause changes nothing, the stop finds that recording still
    // running.
    struct Failure {
        RecordAction action;
        int command;
        const char* box;
        const char* label;
    } failures[] = {
        {RecordAction::kStart, CMainFrame::ID_START_RECORDING, "Error: Failed to start recording",
         "Start Recording"},
        {RecordAction::kPause, CMainFrame::ID_PAUSE_RECORDING, "Error: Failed to pause recording",
         "Pause Record"},
        {RecordAction::kStop, CMainFrame::ID_STOP_RECORDING, "Error: Failed to stop recording",
         "Pause Record"},
    };
    for (const Failure& f : failures) {
        // The menu has a pause item just while a recording runs. Its absence therefore says that
        // one has to be started before a pause or a stop can be tried.
        if (f.action != RecordAction::kStart &&
            menu->FindItem(CMainFrame::ID_PAUSE_RECORDING) == nullptr)
            Menu(CMainFrame::ID_START_RECORDING);
        // Counted after the start that may have been needed, as that start sends a notice of its
        // own.
        const size_t notices = m_pFrame->notices.size();
        // Holds for this one command, so the next row's preparation works again.
        m_pFrame->failing[f.action] = true;
        Menu(f.command);
        m_pFrame->failing[f.action] = false;
        EXPECT_EQ(FlyBoxes(), Lines{f.box});
        EXPECT_EQ(menu->FindItemByPosition(11)->GetItemLabelText(), f.label);
        EXPECT_EQ(m_pFrame->notices.size(), notices);
        CloseFlyBoxes();
    }
    // The failed pause left the flag: the next pause pauses.
    Menu(CMainFrame::ID_PAUSE_RECORDING);
    EXPECT_EQ(menu->FindItemByPosition(11)->GetItemLabelText(), "Resume Recording");
}

// ---- Ending ------------------------------------------------------------------------

class EndingTest : public FrameLifecycleTest {
protected:
    // Exactly one request for destruction; a second one would count as a failure just as none
    // does.
    bool Exited() const { return m_pFrame->destroys == 1; }
};

// The exit takes two steps. The command stops the recording and merely notes that the client
// should go; the button of the saved recording's notice then ends it. Leaving earlier would end
// the client before the recording is saved.
TEST_F(EndingTest, EndingForEveryoneWhileRecordingWaitsForTheSavedRecording) {
    m_pFrame->SetSelf(true);
    m_pFrame->recording = true;
    Button(17601);
    EXPECT_FALSE(Exited());
    EXPECT_TRUE(m_pFrame->IsExitAfterRecording());
    EXPECT_EQ(m_pFrame->recordSteps, Lines{"stop"});
    EXPECT_NE(Log().find("Exit3: 录制结束后退出会议"), std::string::npos);
    EXPECT_NE(Log().find("frame_main"), std::string::npos);
    // The notice's button is sent to the frame directly, so no recording has to be saved for it.
    Button(wxOpenRecordDlg::ID_OK);
    EXPECT_TRUE(Exited());
    EXPECT_NE(Log().find("Exit7: 录制结束后退出会议"), std::string::npos);
}

// Each way out while a recording runs; a stop that fails sends no saved
// notice, so the exit cannot wait for one.
struct FailedStopCase {
    const char* name;
    int path;  // 0: 17601, 1: 17602 (-1), 2: slot 22, 3: slot 21
};

// Runs the same check for each of the four ways out.
class FailedStopTest : public EndingTest, public ::testing::WithParamInterface<FailedStopCase> {};

// The stop is asked for once and fails. Waiting for the notice would then keep the client open for
// good, so it has to exit without it.
TEST_P(FailedStopTest, ExitsAtOnce) {
    m_pFrame->SetSelf(true);
    m_pFrame->failing[RecordAction::kStop] = true;
    m_pFrame->recording = true;
    switch (GetParam().path) {
        case 0:
            Button(17601);
            break;
        case 1:
            Button(17602, -1);
            break;
        case 2:
            m_pFrame->ExitQuietly();
            break;
        default:
            m_pFrame->EndWithMessage("Conference ended");
            break;
    }
    RunEvents(20);
    EXPECT_EQ(m_pFrame->recordSteps, Lines{"stop"});
    EXPECT_EQ(m_pFrame->destroys, 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, FailedStopTest,
                         ::testing::Values(FailedStopCase{"EndForAll", 0},
                                           FailedStopCase{"Leave", 1},
                                           FailedStopCase{"QuietEnd", 2},
                                           FailedStopCase{"EndWithMessage", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a recording each way out exits at once; with one that stops, only
// the saved notice ends the client.
TEST_F(EndingTest, TheEndMessageWaitsForTheSavedRecording) {
    // The recording runs without having been started through the menu, which is all the frame asks
    // about when it ends.
    m_pFrame->recording = true;
    m_pFrame->EndWithMessage("Conference ended");
    EXPECT_EQ(m_pFrame->recordSteps, Lines{"stop"});
    // The message appears at once, whether or not the exit still has to wait.
    EXPECT_EQ(FlyBoxes(), Lines{"Information: Conference ended"});
    EXPECT_NE(SessionLog().find("Conference ended"), std::string::npos);
    EXPECT_FALSE(Exited());
    // Opening the folder closes the notice as well and ends the client just as the OK button does.
    Button(wxOpenRecordDlg::ID_OPEN_FOLDER);
    EXPECT_TRUE(Exited());
}

TEST_F(EndingTest, LeavingLogsTheUserLeftLine) {
    m_pFrame->SetSelf(true);
    // The value -1 stands for leaving without naming a successor; the line about a handed-over
    // role must then be missing from the log.
    Button(17602, -1);
    EXPECT_NE(Log().find("用户主动退会"), std::string::npos);
    EXPECT_EQ(Log().find("Exit6: "), std::string::npos);
    EXPECT_TRUE(Exited());
}

// A user id in the place of -1 names the new host. The log then has the line for the hand-over and
// not the one for plain leaving.
TEST_F(EndingTest, LeavingWithAnIdHandsTheHostRoleOverFirst) {
    m_pFrame->SetSelf(true);
    Button(17602, 7);
    EXPECT_NE(Log().find("Exit6: 转移主席退会"), std::string::npos);
    EXPECT_EQ(Log().find("用户主动退会"), std::string::npos);
    EXPECT_TRUE(Exited());
}

// The connection window's button: the sequence (1) or the user gave up; either way the client
// exits.
struct GiveUpCase {
    const char* name;
    // The value the button's event carries: 1 from the connection sequence, 0 from the user.
    int value;
    // The line the log has to contain.
    const char* line;
};

// One test for each of the two reasons in the table below.
class GiveUpTest : public EndingTest, public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(GiveUpTest, ExitsWithItsReason) {
    Button(CMainFrame::ID_CONNECTION_BUTTON, GetParam().value);
    EXPECT_NE(Log().find(GetParam().line), std::string::npos);
    EXPECT_NE(Log().find("frame_main"), std::string::npos);
    EXPECT_TRUE(Exited());
}

INSTANTIATE_TEST_SUITE_P(Reasons, GiveUpTest,
                         ::testing::Values(GiveUpCase{"BySequence", 1,
                                                      "Exit2: 程序自动取消网络连接"},
                                           GiveUpCase{"ByUser", 0, "Exit2: 用户取消网络连接"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndingTest, CommandsThatMustDoNothing) {
    // No exit is waiting for a recording, so closing its notice has to leave the client running.
    Button(wxOpenRecordDlg::ID_OK);
    Button(17650, 0);
    EXPECT_FALSE(Exited());
    EXPECT_FALSE(m_pFrame->IsClosing());
    EXPECT_TRUE(m_pFrame->IsShown());
}

// The ids a dialog's candidate list holds, in order.
template <typename Dialog>
std::vector<int> CandidateIds(const Dialog* dialog) {
    // Works for the exit dialog as well as for the transfer dialog, as it needs nothing but their
    // candidate list.
    std::vector<int> ids;
    for (const auto& user : dialog->GetCandidates()) ids.push_back(user->GetId());
    return ids;
}

// A click on one of a dialog's buttons, as the toolkit delivers it.
void Click(wxWindow* button) {
    // A failed check leaves this helper and not the test, so the callers' later checks still run.
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Being host is not enough: with one person listed there is nobody to hand over to. Someone who is
// not the host gets no candidates either, although three are listed.
TEST_F(EndingTest, TheExitDialogGetsCandidatesOnlyForAHostWithCompany) {
    struct Case {
        bool host;
        unsigned listed;
        std::vector<int> ids;
    };
    for (const Case& c : {Case{false, 3, {}}, Case{true, 3, {2, 3}}, Case{true, 1, {}}}) {
        m_pFrame->SetSelf(c.host);
        m_pFrame->listCount = c.listed;
        wxExitDialog* dialog = CreateExitDialog(m_pFrame, true);
        ASSERT_NE(dialog, nullptr);
        // The candidates are fetched when this button is pressed, not when the dialog is made.
        Click(dialog->GetButton(wxExitDialog::ID_YES));
        RunEvents(50);
        // The local user is never offered.
        EXPECT_EQ(CandidateIds(dialog), c.ids) << c.host << " " << c.listed;
        EXPECT_FALSE(Exited());
        dialog->Destroy();
        RunEvents(20);
    }
}

// The frame's close through the client's exit and transfer dialogs on the
// engine stand-in, the dialogs' buttons clicked: what each choice makes the
// frame do.
class ExitDialogWiringTest : public EndingTest {
protected:
    // Connects the client's own dialogs to the frame and has the engine's journal copied at the
    // moment of its release. After an exit this copy is the last trace of what the frame asked the
    // engine to do.
    void SetUp() override {
        EndingTest::SetUp();
        InstallExitDialog();
        m_pFrame->SetDialogs(std::make_unique<MeetingdeskFrameDialogs>());
        // The exit releases the engine, and its journal with it.
        conference_engine::LifecycleWatcher watcher;
        watcher.releasing = [this](conference_engine::SimulatedEngine& engine) {
            m_released = engine.Journal().Entries();
        };
        conference_engine::SetLifecycleWatcher(watcher);
    }
    // The watcher refers to this object, so it is cleared before the base class stops the
    // controller and releases the engine. Dialogs left open by a test go next, while their frame
    // still exists.
    void TearDown() override {
        conference_engine::SetLifecycleWatcher({});
        wxExitDialog::SetOpener({});
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* fake = dynamic_cast<wxFakeDialog*>(window)) fake->Destroy();
        RunEvents(50);
        EndingTest::TearDown();
    }
    template <typename Window>
    static Window* Find() {
        // An answered dialog stays in the toolkit's list until its deletion has run. Passing over
        // such windows makes null mean that it is closed or closing.
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<Window*>(window); found && !found->IsBeingDeleted())
                return found;
        return nullptr;
    }
    // The scalar arguments of each call of the operation, of the engine
    // running or the one the exit released.
    std::vector<std::vector<int64_t>> Calls(const std::string& operation) const {
        // After an exit there is no engine and the saved entries are searched instead, so a test
        // can ask the same way in both cases. Each call is one list of its numbers, and a call
        // without numbers still counts.
        conference_engine::SimulatedEngine* engine = Engine();
        if (engine != nullptr) return engine->Journal().ValuesOf(operation);
        std::vector<std::vector<int64_t>> calls;
        for (const conference_engine::JournalEntry& entry : m_released)
            if (entry.operation == operation) calls.push_back(entry.values);
        return calls;
    }
    // Filled when the engine is released, and empty until then.
    std::vector<conference_engine::JournalEntry> m_released;
};

struct ExitChoiceCase {
    const char* name;
    bool host;
    std::vector<int> clicks;  // the exit dialog's buttons, in order
    const char* line;         // the exit line logged, empty for none
    size_t endsForAll;        // EndConferenceForAll calls
    bool handsOver;           // SetHost with the first candidate
    bool exits;
};

// One test for each path through the dialogs in the table below.
class ExitChoiceTest : public ExitDialogWiringTest,
                       public ::testing::WithParamInterface<ExitChoiceCase> {};

TEST_P(ExitChoiceTest, ReachesTheFrame) {
    const ExitChoiceCase& c = GetParam();
    EnterRoom(c.host, {2, 3});
    // The frame still gets its participant count from the test after the entry, so it is set to
    // match the room of three.
    m_pFrame->listCount = 3;
    // The entry wrote lines of its own; the exit line has to come after this point.
    m_nLogStart = popup_test::LogText().size();

    // The close is refused at first and a dialog opens in its place. Whether the frame ends is
    // decided by the clicks that follow.
    EXPECT_FALSE(m_pFrame->Close(false));
    wxExitDialog* dialog = Find<wxExitDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->IsHostMode(), c.host);
    int chosen = -1;
    for (int id : c.clicks) {
        Click(dialog->GetButton(id));
        RunEvents(50);
        if (id == wxExitDialog::ID_YES) {
            // The frame answered with the room's others.
            EXPECT_EQ(CandidateIds(dialog), (std::vector<int>{2, 3}));
            // The first candidate is remembered here because the dialog may be gone after the next
            // click. It is the one the dialog hands over to when nothing else is picked.
            if (!dialog->GetCandidates().empty()) chosen = dialog->GetCandidates().front()->GetId();
        }
    }
    RunEvents(50);
    EXPECT_EQ(m_pFrame->destroys, c.exits ? 1 : 0);
    EXPECT_EQ(m_pFrame->IsClosing(), c.exits);
    if (*c.line != '\0') {
        EXPECT_NE(Log().find(c.line), std::string::npos) << Log();
    }
    EXPECT_EQ(Calls("EndConferenceForAll").size(), c.endsForAll);
    const auto hosts = Calls("SetHost");
    ASSERT_EQ(hosts.size(), c.handsOver ? 1u : 0u);
    if (c.handsOver) {
        // One call with one number, the id of the chosen candidate, which is 2 in this room.
        EXPECT_EQ(hosts.front(), (std::vector<int64_t>{chosen}));
    }
    // The dialog goes with its answer.
    EXPECT_EQ(Find<wxExitDialog>(), nullptr);
}

// The rows cover both roles and each button that ends or cancels. After a cancelled hand-over the
// frame stays, no line is logged and the engine gets no call.
INSTANTIATE_TEST_SUITE_P(
    Choices, ExitChoiceTest,
    ::testing::Values(
        ExitChoiceCase{"HandOverThenLeave",
                       true,
                       {wxExitDialog::ID_YES, wxExitDialog::ID_OK},
                       "Exit6: 转移主席退会",
                       0,
                       true,
                       true},
        ExitChoiceCase{
            "EndForEveryone", true, {wxExitDialog::ID_NO}, "主席结束会议", 1, false, true},
        ExitChoiceCase{"HandOverCancelled",
                       true,
                       {wxExitDialog::ID_YES, wxExitDialog::ID_CANCEL},
                       "",
                       0,
                       false,
                       false},
        ExitChoiceCase{
            "ParticipantLeaves", false, {wxExitDialog::ID_OK}, "用户主动退会", 0, false, true},
        ExitChoiceCase{"ParticipantStays", false, {wxExitDialog::ID_CANCEL}, "", 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The dialog is confirmed as it opens, so the role goes to the first candidate, the user with id
// 2. In contrast to the exit dialog, the frame stays open.
TEST_F(ExitDialogWiringTest, TheTransferDialogHandsTheHostRoleOverWithoutLeaving) {
    EnterRoom(true, {2, 3});
    Menu(CMainFrame::ID_TRANSFER_HOST);
    wxChangeHostDlg* dialog = Find<wxChangeHostDlg>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(CandidateIds(dialog), (std::vector<int>{2, 3}));
    Click(dialog->GetOk());
    RunEvents(50);
    EXPECT_EQ(Calls("SetHost"), (std::vector<std::vector<int64_t>>{{2}}));
    EXPECT_EQ(m_pFrame->destroys, 0);
    EXPECT_FALSE(m_pFrame->IsClosing());

    // Cancelled: nothing is handed over.
    Menu(CMainFrame::ID_TRANSFER_HOST);
    dialog = Find<wxChangeHostDlg>();
    ASSERT_NE(dialog, nullptr);
    Click(dialog->GetCancel());
    RunEvents(50);
    // Still the one call from the first round, as the journal adds up.
    EXPECT_EQ(Calls("SetHost").size(), 1u);
}

TEST_F(EndingTest, TheExitRunsItsStepsInOrderAndThenNothingReachesTheFrame) {
    // A connection attempt that found no server leaves its stream-server core pending.
    {
        wxConnThread attempt([](const ConnStatus&) {});
        // Makes the attempt begin at once instead of after its usual delay.
        attempt.SetStartDelay(std::chrono::milliseconds(0));
        ASSERT_TRUE(attempt.Start(ConnectionSettings(), false, false, false, nullptr));
        ASSERT_TRUE(popup_test::RunEventsUntil([] { return !PendingOprCores().empty(); }, 10000));
        // The request to end comes before the join; joining alone could wait for the whole
        // sequence of attempts.
        attempt.RequestEnd();
        attempt.Join();
    }
    ASSERT_FALSE(PendingOprCores().empty());
    // What the exit hides and stops.
    m_pFrame->ShowLocalWindows(true);
    m_pFrame->SwitchView(10304, false);
    ASSERT_TRUE(m_pFrame->GetFloatControlPanel()->IsShown());
    // Taken before the exit, to try the bar itself afterwards.
    wxCustomStatusBar* bar = m_pFrame->GetCustomStatusBar();
    m_pFrame->ExitApplication();
    // The exit dropped it and set the sequence's stop flag.
    EXPECT_TRUE(PendingOprCores().empty());
    // The connection window may be gone after the exit; if it is still there, it must have been
    // told to stop.
    if (m_pFrame->GetConnInfoWnd()) {
        EXPECT_TRUE(m_pFrame->GetConnInfoWnd()->IsStopRequested());
    }
    // The timers stopped; the status bar's panel no longer follows its size.
    EXPECT_FALSE(m_pFrame->GetDataArea()->GetToolbarTimer().IsRunning());
    // The bar is made half as wide as its panel and told about its size. A handler still attached
    // would resize the panel, so an unchanged size shows that it was taken off.
    const wxSize panel = bar->GetChildren().front()->GetSize();
    bar->SetSize(wxSize(panel.x / 2, bar->GetSize().y));
    bar->SendSizeEvent();
    RunEvents(20);
    EXPECT_EQ(bar->GetChildren().front()->GetSize(), panel);
    // Every window of the room is hidden, the views are gone.
    EXPECT_FALSE(m_pFrame->GetPreviewWnd()->IsShown());
    EXPECT_FALSE(m_pFrame->GetFloatControlPanel()->IsShown());
    EXPECT_TRUE(m_pFrame->GetViews().empty());
    EXPECT_FALSE(m_pFrame->IsShown());
    EXPECT_FALSE(m_pFrame->IsKeyHookInstalled());
    // Without a controller the engine is released too, and Engine() gives null from here on.
    EXPECT_EQ(ConfUIModelMediator::Instance()->GetController(), nullptr);
    // What the frame leaves unhandled goes on to the application.
    struct Unhandled : wxEvtHandler {
        // Notes the id of each event that gets as far as the application and lets it pass on.
        std::vector<int> ids;
        void On(wxEvent& event) {
            ids.push_back(event.GetId());
            event.Skip();
        }
    } unhandled;
    // A menu command, the driver's message, the hot key and a button: four kinds of event that
    // could still be on their way to the frame when it has already exited.
    const std::pair<wxEventType, int> sent[] = {
        {wxEVT_COMMAND_MENU_SELECTED, CMainFrame::ID_COPY_LINK},
        {wxEVT_SERVER_PIPE_EVT, 0},
        {wxEVT_COMMAND_MENU_SELECTED, CMainFrame::ID_HOT_KEY},
        {wxEVT_BUTTON, 18120}};
    for (const auto& [type, id] : sent) {
        // An event a window does not handle goes on to the application object at last, so arriving
        // here means that the frame has left it alone.
        wxTheApp->Bind(type, &Unhandled::On, &unhandled, id);
        // The queue takes over the event and deletes it, which is why it is made with new.
        auto* event = new wxCommandEvent(type, id);
        if (id == CMainFrame::ID_HOT_KEY) event->SetInt(1);
        wxQueueEvent(m_pFrame, event);
    }
    RunEvents(100);
    // The handler is a local object, so it has to be detached before the test ends.
    for (const auto& [type, id] : sent) wxTheApp->Unbind(type, &Unhandled::On, &unhandled, id);
    EXPECT_EQ(unhandled.ids,
              (std::vector<int>{CMainFrame::ID_COPY_LINK, 0, CMainFrame::ID_HOT_KEY, 18120}));
    // A second exit adds nothing.
    m_pFrame->ExitApplication();
    // The exit may be reached on more than one way, and a repeated call must not ask for the
    // destruction again.
    EXPECT_EQ(m_pFrame->destroys, 1);
}

TEST_F(EndingTest, LeavingSavesTheLayoutCountsAndAnAgcFactorOnlyInsideItsRange) {
    ASSERT_NE(m_pFrame->GetLayoutPopup(), nullptr);
    struct Case {
        float factor;
        double stored;
    } cases[] = {{2.5f, 2.5}, {0.01f, 2.5}, {50.0f, 2.5}, {49.0f, 49.0}};
    for (const Case& c : cases) {
        // The media engine's gain, as the tuning left it.
        if (ConfUIModelMediator::Instance()->GetController() == nullptr) {
            // Leaving has released the controller, so each further case needs a new one before it
            // can set a gain.
            ASSERT_TRUE(m_pFrame->StartConferenceController());
        }
        ASSERT_NE(ConfUIModelMediator::Instance()->GetMedia(), nullptr);
        ConfUIModelMediator::Instance()->GetMedia()->SetAudioTuning(c.factor, 1.0f, 0, 1.0f);
        m_pFrame->LeaveConference();
        // A new object that reads the file, so values still held in memory cannot hide a save that
        // did not happen.
        meetingdesk::CGeneralConfig saved;
        ASSERT_TRUE(saved.ReadConfig());
        // The factor goes from a float through text to a double, hence the small tolerance.
        EXPECT_NEAR(saved.GetAGCFactor(), c.stored, 1e-4) << c.factor;
        EXPECT_EQ(saved.GetViewHitFreq().size(),
                  static_cast<size_t>(meetingdesk::CGeneralConfig::kViewHitFreqCount));
    }
}

// After an entry the leave keeps the media engine's whole audio tuning for
// the next conference; before one, only its gain.
TEST_F(EndingTest, LeavingTheRoomKeepsTheMediaEnginesAudioTuning) {
    EnterRoom(false);
    // Four different values, so two of them stored in each other's place would be noticed.
    ConfUIModelMediator::Instance()->GetMedia()->SetAudioTuning(2.0f, 3.5f, 120, 0.25f);
    m_pFrame->LeaveConference();
    meetingdesk::CGeneralConfig saved;
    ASSERT_TRUE(saved.ReadConfig());
    float factor = 0, agcDefault = 0, aec = 0;
    int delay = 0;
    saved.GetAudioTuning(&factor, &agcDefault, &delay, &aec);
    EXPECT_NEAR(factor, 2.0, 1e-4);
    EXPECT_NEAR(agcDefault, 3.5, 1e-4);
    EXPECT_EQ(delay, 120);
    EXPECT_NEAR(aec, 0.25, 1e-4);
}

// The whole way on the engine stand-in: the room is entered, a recording
// starts, the user leaves while it runs; the client waits for the recording to
// be saved and exits when its notice is closed.
TEST_F(EndingTest, LeavingWhileRecordingExitsAfterTheSavedRecording) {
    EnterRoom(true);
    // Valid until the exit at the end of this test; the journal is not asked for after that.
    conference_engine::SimulatedEngine* engine = Engine();
    // Two levels above general.ini, in a folder of its own beside the one that holds the settings.
    const fs::path output =
        fs::path(General().GetFilePath().utf8_string()).parent_path().parent_path() / "recorded";
    General().SetAutoConfPath(wxString::FromUTF8(output.string()));
    // The recorder's settings, written out in full so that the recording does not depend on
    // defaults. The stream closes with the statement, before the recording starts.
    std::ofstream(meetingdesk::GetConfRecordIniPath().utf8_string(), std::ios::trunc)
        << "[Audio]\nEnableRecordAudio=1\nEncodeAudio=0\nCodecType=3\nSamplesPerSec=22050\nAudioChannels=2\n"
           "[Video]\nEnableRecordVideo=1\nEncodeVideo=1\nCodecType=5\nVideoWidth=640\nVideoHeight=480\n"
           "FrameRate=4\nKeyFrameRate=12\nBitRate=300\n[Misc]\nEnableIndex=1\n";
    ConfStateHolder::Instance()->SetAudioDeviceStarted(true);

    Menu(CMainFrame::ID_START_RECORDING);
    ASSERT_EQ(m_pFrame->GetConfMenu()->FindItemByPosition(11)->GetItemLabelText(), "Pause Record")
        << ::testing::PrintToString(FlyBoxes());
    ASSERT_EQ(engine->Journal().Count("StartRecording"), 1u);

    // Leaves without naming a new host although the user is the host. The recorder is told to stop
    // at once, and the destruction has to wait.
    Button(17602, -1);
    EXPECT_EQ(engine->Journal().Count("StopRecording"), 1u);
    EXPECT_EQ(m_pFrame->destroys, 0) << "the exit waits for the saved recording";
    // The saved recording's notice; closing it ends the client.
    ASSERT_TRUE(popup_test::RunEventsUntil(
        [&] { return m_pFrame->GetRecordDlg() != nullptr && m_pFrame->GetRecordDlg()->IsShown(); },
        15000));
    EXPECT_EQ(m_pFrame->destroys, 0);
    // Here the button of the actual dialog is used, so the way from the notice to the frame is
    // part of the test.
    wxWindow* ok = m_pFrame->GetRecordDlg()->FindWindow(wxOpenRecordDlg::ID_OK);
    ASSERT_NE(ok, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, wxOpenRecordDlg::ID_OK);
    click.SetEventObject(ok);
    ok->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(m_pFrame->destroys, 1);
    // Both lines are expected, as the user's leaving is logged as well as the exit that waited for
    // the recording.
    EXPECT_NE(Log().find("Exit7: 录制结束后退出会议"), std::string::npos);
    EXPECT_NE(Log().find("用户主动退会"), std::string::npos);
}

}  // namespace

// The frame's command socket and hot keys: the dispatch of the driver's
// commands against the windows and the engine stand-in's journal, the reply
// lines byte for byte as a connected client reads them, the socket end to end
// with its server thread, the hot keys' codes, and nothing acting after the
// exit.
#include <gtest/gtest.h>
#include <wx/menu.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child_launcher.h"
#include "command_client.h"
#include "conference_engine/engine_texts.h"
#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "frame/app_bar.h"
#include "popups/flywindow.h"
#include "frame_room.h"
#include "frame/main_frame.h"
#include "platform/x11/input_injection.h"
#include "popup_test_env.h"
#include "popups/preview_wnd.h"
#include "slide_bridge_test_access.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "test_temp.h"

using namespace popup_test;
using conference_engine::SimulatedEngine;
namespace fs = std::filesystem;

namespace {

using frame_room::kSelf;

class PipeFrame : public CMainFrame {
public:
    std::vector<HostLoginRequest> logins;
    std::vector<std::pair<unsigned long, int>> showKeys;
    // The toolkit's minimised state, which a display without a window manager never reaches.
    bool minimised = false;
    bool IsIconized() const override { return minimised; }

protected:
    bool StartHostLogin(const HostLoginRequest& request) override {
        logins.push_back(request);
        return true;
    }
    bool SendKeyToSlideShow(unsigned long window, int key) override {
        showKeys.emplace_back(window, key);
        return true;
    }
    wxSize DisplaySize() override { return wxSize(1280, 1024); }
    wxRect WorkArea() override { return wxRect(0, 0, 1280, 1000); }
    void WaitRound() override {}
    // The fixture destroys the frame after the exit.
    void ScheduleDestroy() override {}
};

// The slide-show companion's stand-in: each move as "x,y,w,h full|window";
// the show takes 800x600 wherever it goes.
std::vector<std::string>& ShowMoves() {
    static std::vector<std::string> moves;
    return moves;
}

const SlideBridgeFunctions kFakeShow = {
    [](const char16_t*, const char16_t*, int, int, int, int, unsigned long*, int*, int*) {
        return false;
    },
    [](IVelPPTPresentationEvent*) {},
    [](int top, int left, int width, int height, int* w, int* h, bool full) {
        ShowMoves().push_back(std::to_string(left) + "," + std::to_string(top) + "," +
                              std::to_string(width) + "," + std::to_string(height) +
                              (full ? " full" : " window"));
        *w = 800;
        *h = 600;
        return true;
    },
    [] { return true; }};

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using command_client::Connect;
using command_client::Pending;

size_t LayoutReplies(const std::vector<std::string>& replies) {
    return command_client::LayoutReplies(replies).size();
}

class FramePipe : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        *ConfStateHolder::Instance() = ConfStateHolder();
        m_folder = frame_room::MakeSocketFolder("v7-frame-pipe");
        ASSERT_FALSE(m_folder.empty());
        // The recorder's options, read with the configuration.
        const fs::path recordIni = meetingdesk::GetConfRecordIniPath().utf8_string();
        fs::create_directories(recordIni.parent_path());
        std::ofstream(recordIni, std::ios::trunc)
            << "[Audio]\nEnableRecordAudio=1\nEncodeAudio=0\nCodecType=3\nSamplesPerSec=22050\nAudioChannels=2\n"
               "[Video]\nEnableRecordVideo=1\nEncodeVideo=1\nCodecType=5\nVideoWidth=640\nVideoHeight=480\n"
               "FrameRate=4\nKeyFrameRate=12\nBitRate=300\n[Misc]\nEnableIndex=1\n";
        meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
        session.SetQualityPower(4);
        session.SetVideoQuality(4);
        ShowMoves().clear();
        SlideBridgeTestAccess::SetStandIn(&kFakeShow);
        m_pFrame = new PipeFrame();
        ASSERT_TRUE(m_pFrame->Create(nullptr, wxID_ANY, "Dravenholtium 7.0 - Pipe", wxPoint(20, 20),
                                     wxSize(1000, 700), wxDEFAULT_FRAME_STYLE));
        m_pFrame->StopStatisticsTimer();
        m_pFrame->Show();
        m_pEngine = frame_room::EnterRoom(*m_pFrame);
        ASSERT_NE(m_pEngine, nullptr);
        RunEvents(200);
        UserCollection::Instance()->Invalidate();
        m_pEngine->Journal().Clear();
        auto injector = std::make_unique<v7::platform::RecordingInputInjector>(1280, 1024);
        m_pInjector = injector.get();
        v7::platform::InstallInputInjector(std::move(injector));
    }
    void TearDown() override {
        for (int client : m_clients) ::close(client);
        v7::platform::InstallInputInjector(nullptr);
        m_pFrame->StopConferenceController();
        m_pFrame->Destroy();
        RunEvents(100);
        frame_room::LeaveRoom(m_folder);
        PopupTest::TearDown();
    }
    // One message as the server thread posts it, handled at once.
    void Message(const std::string& text) {
        wxCommandEvent event(wxEVT_SERVER_PIPE_EVT, wxID_ANY);
        event.SetString(wxString::FromUTF8(text));
        event.SetEventObject(m_pFrame);
        m_pFrame->GetEventHandler()->ProcessEvent(event);
    }
    void Key(int code) {
        wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, KeyboardHook::kFrameCommandId);
        event.SetInt(code);
        event.SetEventObject(m_pFrame);
        m_pFrame->GetEventHandler()->ProcessEvent(event);
    }
    std::vector<std::string> EngineCalls() {
        std::vector<std::string> out;
        for (const auto& entry : m_pEngine->Journal().Entries()) {
            std::string text = entry.operation + "(";
            for (size_t i = 0; i < entry.values.size(); ++i)
                text += (i ? "," : "") + std::to_string(entry.values[i]);
            out.push_back(text + ")");
        }
        return out;
    }
    // What the engine was told, without what it was only asked.
    std::vector<std::string> EngineCommands() {
        std::vector<std::string> out;
        for (const std::string& call : EngineCalls())
            if (call.rfind("Get", 0) != 0) out.push_back(call);
        return out;
    }
    // The engine's notifications of the last commands have reached the frame.
    void Settle() {
        ASSERT_TRUE(m_pEngine->WaitIdle());
        RunEvents(60);
        UserCollection::Instance()->Invalidate();
    }
    bool EngineSaw(const std::string& call) {
        const std::vector<std::string> calls = EngineCalls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    std::string SocketPath() const { return frame_room::SocketPath(m_folder); }
    // A client of the command socket, as the test driver connects; the
    // replies it has not read yet are dropped.
    int ConnectClient() {
        const int client = Connect(SocketPath());
        EXPECT_GE(client, 0);
        EXPECT_TRUE(RunEventsUntil([&] { return m_pFrame->HasPipeClient(); }, 10000));
        Pending(client);
        m_clients.push_back(client);
        return client;
    }
    std::vector<int> m_clients;

    std::string m_folder;
    PipeFrame* m_pFrame = nullptr;
    SimulatedEngine* m_pEngine = nullptr;
    v7::platform::RecordingInputInjector* m_pInjector = nullptr;
};

TEST_F(FramePipe, TheDispatchTable) {
    wxMenu* conf = m_pFrame->GetConfMenu();
    conf->Enable(CMainFrame::ID_ENABLE_LABEL, true);
    wxMenu* panel = m_pFrame->GetPanelMenu();
    ASSERT_NE(panel->FindItem(CMainFrame::ID_FOLD_MENU), nullptr);
    panel->Enable(CMainFrame::ID_FOLD_MENU, true);
    panel->Check(CMainFrame::ID_FOLD_MENU, false);
    wxFloatControlPanel* floating = m_pFrame->GetFloatControlPanel();
    using Check = std::function<bool()>;
    const Check none = [] { return true; };
    struct Case {
        const char* message;
        int layout;                       // the layout shown first, 0 as it is
        std::vector<std::string> engine;  // calls the engine must have seen; none at all when empty
        Check done;                       // what the windows show afterwards
    };
    const std::vector<Case> cases = {
        {"10133", 0, {}, none},
        {"10600", 0, {}, none},
        {"10220", 0, {}, none},
        // The name labels' toggle: the item checked and the colour chooser open.
        {" 10131 ",
         0,
         {},
         [&] { return conf->IsChecked(CMainFrame::ID_ENABLE_LABEL) && CloseCurrentFakeDialog(); }},
        {"10710", 0, {}, [&] { return panel->IsChecked(CMainFrame::ID_FOLD_MENU); }},
        {"10710", 0, {}, [&] { return !panel->IsChecked(CMainFrame::ID_FOLD_MENU); }},
        {"13052|||Alice", 0, {"InviteToSpeak(21,1)"}, none},
        {"16500", 10305, {}, [&] { return floating->GetState() != kAniHeld; }},
        {"16500", 10303, {}, [&] { return floating->GetState() == kAniHeld; }},
        {"16501", 10311, {}, [&] { return floating->GetState() == kAniShown; }},
        {"18504", 0, {}, none},  // no slide show
        {"19002,Nobody", 0, {}, none},
        {"19006,Nobody", 0, {}, none},
        {"19013,Nobody", 0, {}, none},
        {"19002", 0, {}, none},
        {"19002,Alice", 0, {"SetPresenter(21)"}, none},
        {"19005,Bob", 0, {}, none},  // Bob is not speaking
        {"19009,Bob", 0, {"InviteToSpeak(22,1)"}, none},
        {"19005,Bob", 0, {"SetSpeaking(22,0)"}, none},  // now he is
        {"19015,Bob,a\\,b", 0, {"SetUserName(22,3)"}, none},
        {"19016,Alice", 0, {"RequestScreenControl(21)"}, none},
        {"99999", 0, {}, none},
        {"18602000000000000000000", 0, {}, none},  // beyond an int: no command
        {"", 0, {}, none},
    };
    for (const Case& c : cases) {
        if (c.layout != 0) m_pFrame->SwitchView(c.layout, true);
        m_pEngine->Journal().Clear();
        Message(c.message);
        Settle();
        // What the windows show may follow by timer steps (the floating panel's
        // slide): a busy machine takes longer than the settling to run them.
        EXPECT_TRUE(RunEventsUntil(c.done, 5000)) << c.message;
        if (c.engine.empty()) {
            EXPECT_EQ(EngineCommands(), std::vector<std::string>{}) << c.message;
        }
        for (const std::string& call : c.engine)
            EXPECT_TRUE(EngineSaw(call))
                << c.message << ": " << ::testing::PrintToString(EngineCalls());
    }
    EXPECT_FALSE(panel->IsChecked(CMainFrame::ID_FOLD_MENU)) << "10710 flipped twice";

    // 18602: an Up key through the input layer.
    m_pInjector->calls.clear();
    Message("18602");
    ASSERT_EQ(m_pInjector->calls.size(), 1u);
    ASSERT_EQ(m_pInjector->calls[0].size(), 2u);
    EXPECT_EQ(m_pInjector->calls[0][0].virtualKey, 0x26);
    EXPECT_EQ(m_pInjector->calls[0][0].flags, 0u);
    EXPECT_EQ(m_pInjector->calls[0][1].virtualKey, 0x26);
    EXPECT_EQ(m_pInjector->calls[0][1].flags, v7::platform::InputEntry::kKeyUp);

    // 18500-18505 with a slide show: its window gets Home, End, Next, Prior, Up, Down.
    m_pFrame->SetAppBarState(1);
    m_pFrame->SetSlideShowXWindow(0x4200007);
    for (const char* command : {"18500", "18501", "18502", "18503", "18504", "18505"})
        Message(command);
    const std::vector<std::pair<unsigned long, int>> keys = {
        {0x4200007ul, 0x24}, {0x4200007ul, 0x23}, {0x4200007ul, 0x22},
        {0x4200007ul, 0x21}, {0x4200007ul, 0x26}, {0x4200007ul, 0x28}};
    EXPECT_EQ(m_pFrame->showKeys, keys);
    m_pFrame->SetAppBarState(0);
    Message("18504");
    EXPECT_EQ(m_pFrame->showKeys.size(), keys.size()) << "no slide show: no key";
}

TEST_F(FramePipe, TheHostLoginNeedsACommaAndItsPasswordIsNeverLogged) {
    Message("19000");
    EXPECT_EQ(TakeAssertions(), std::vector<std::string>{"No Data or Not a comma separated !!!"});
    EXPECT_TRUE(m_pFrame->logins.empty());
    Message("19000, s3cr3t-pw ");
    ASSERT_EQ(m_pFrame->logins.size(), 1u);
    EXPECT_EQ(m_pFrame->logins[0].password, "s3cr3t-pw");
    EXPECT_EQ(LogText().find("s3cr3t-pw"), std::string::npos);
    EXPECT_NE(LogText().find("pipe command 19000"), std::string::npos);
}

TEST_F(FramePipe, RepliesByteForByte) {
    const int client = ConnectClient();
    struct Case {
        int message;
        int id;
        int value;
        const char* line;  // "" none
    };
    const std::vector<Case> cases = {
        {14, kSelf, 1, "19501,9,Local User,1"},
        {12, kSelf, 1, "19502,9,Local User,1"},
        {15, kSelf, 0, "19503,9,Local User,0"},
        {30, kSelf, 1, "19508,9,Local User,1"},
        {31, kSelf, 1, "19509,9,Local User,1"},
        {7, kSelf, 0, "19507,9,Local User"},
        {14, 21, 1, ""},
        {7, 21, 0, ""},
        {30, 22, 1, ""},
        {26, 3, 0, "19504,3"},
        {65, 2, 0, "19511,2"},
        {66, 4, 0, "19506,4"},
        {75, 640, 480, "19505,640,480"},
        {99, kSelf, 1, ""},
    };
    // A reply is written to the socket as the frame makes it.
    for (const Case& c : cases) {
        m_pFrame->ReportPipeEvent(c.message, c.id, c.value);
        const std::vector<std::string> replies = Pending(client);
        if (*c.line == '\0')
            EXPECT_EQ(replies, std::vector<std::string>{}) << c.message << " " << c.id;
        else
            EXPECT_EQ(replies, std::vector<std::string>{c.line}) << c.message;
    }
    // The presentation's remote audio (56) is the reply of 31.
    m_pFrame->NotifyPipe(56, kSelf, 1);
    EXPECT_EQ(Pending(client), std::vector<std::string>{"19509,9,Local User,1"});
    // The room's video size comes whole: the width as the value, the height as the flag.
    m_pFrame->NotifyPipe(75, 800, 600);
    EXPECT_EQ(Pending(client), std::vector<std::string>{"19505,800,600"});
    Message("19014");
    const std::vector<std::string> summary = Pending(client);
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].rfind("19510:", 0), 0u) << summary[0];
}

TEST_F(FramePipe, TheSocketEndToEnd) {
    ASSERT_TRUE(m_pFrame->HasServerPipe());
    const int client = Connect(SocketPath());
    ASSERT_GE(client, 0);
    ASSERT_TRUE(RunEventsUntil([&] { return m_pFrame->HasPipeClient(); }, 10000));
    ASSERT_EQ(::send(client, "19014", 5, 0), 5);
    std::string summary;
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            for (const std::string& reply : Pending(client))
                if (reply.rfind("19510:", 0) == 0) summary = reply;
            return !summary.empty();
        },
        10000));

    // A presenter's layout change reaches the client; a conference order in mode 3 does not.
    m_pEngine->MakePresenter(kSelf);
    ASSERT_TRUE(m_pEngine->WaitIdle());
    RunEvents(200);
    UserCollection::Instance()->Invalidate();
    ConfStateHolder::Instance()->SetConfMode(1);
    UIFrameHelper::ShowLayoutMenu(m_pFrame->GetMenuBar(), m_pFrame->GetLayoutMenu(), 1,
                                  LocalRoles{false, true, true}, m_pFrame);
    ASSERT_NE(m_pFrame->GetMenuBar()->FindMenu("Layout"), wxNOT_FOUND);
    UIFrameHelper::ReloadConfLayoutMenu(m_pFrame->GetLayoutMenu(), nullptr);
    m_pFrame->GetLayoutMenu()->Enable(10304, true);
    m_pFrame->GetLayoutMenu()->Check(10304, false);
    Key(50);  // Alt+2
    int index = 0;
    for (int key = 1; key <= 15 && index == 0; ++key)
        if (ConfUIModelMediator::Instance()->MapLayout(key) == 10304) index = key;
    ASSERT_NE(index, 0);
    const std::string broadcast = "19506," + std::to_string(index);
    std::vector<std::string> heard;
    EXPECT_TRUE(RunEventsUntil(
        [&] {
            for (const std::string& reply : Pending(client)) heard.push_back(reply);
            return std::find(heard.begin(), heard.end(), broadcast) != heard.end();
        },
        10000))
        << ::testing::PrintToString(heard);

    // A layout the conference ordered in mode 3 (value 100) is not sent back.
    ConfStateHolder::Instance()->SetConfMode(3);
    wxCommandEvent ordered(wxEVT_COMMAND_MENU_SELECTED, 10307);
    ordered.SetInt(100);
    ordered.SetEventObject(m_pFrame);
    m_pFrame->GetLayoutMenu()->Enable(10307, true);
    m_pFrame->GetLayoutMenu()->Check(10307, false);
    Pending(client);
    m_pFrame->GetEventHandler()->ProcessEvent(ordered);
    EXPECT_EQ(m_pFrame->GetCurLayout(), 10307);
    const std::vector<std::string> after = Pending(client);
    EXPECT_EQ(LayoutReplies(after), 0u) << ::testing::PrintToString(after);

    // Ten thousand commands in order while a timer keeps ticking.
    int ticks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
    timer.Start(5);
    m_pInjector->calls.clear();
    constexpr int kCount = 10000;
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(::send(client, "18602", 5, 0), 5) << i;
    ASSERT_TRUE(RunEventsUntil(
        [&] { return m_pInjector->calls.size() >= static_cast<size_t>(kCount); }, 60000));
    timer.Stop();
    EXPECT_EQ(m_pInjector->calls.size(), static_cast<size_t>(kCount));
    EXPECT_GT(ticks, 0);

    // After the exit the thread is joined and queued messages act on nothing.
    for (int i = 0; i < 50; ++i) ::send(client, "18602", 5, 0);
    ASSERT_TRUE(m_pFrame->ExitApplication());
    m_pInjector->calls.clear();
    RunEvents(200);
    EXPECT_TRUE(m_pInjector->calls.empty());
    // The exit has ended the engine stand-in too.
    m_pEngine = nullptr;
    const bool mic = ConfStateHolder::Instance()->IsMicOn();
    const bool preview = m_pFrame->GetPreviewWnd()->IsShown();
    Key(102);
    Key(101);
    RunEvents(50);
    EXPECT_EQ(ConfStateHolder::Instance()->IsMicOn(), mic)
        << "a key after the exit acts on nothing";
    EXPECT_EQ(m_pFrame->GetPreviewWnd()->IsShown(), preview);
    EXPECT_FALSE(fs::exists(SocketPath()));
    ::close(client);
}

TEST_F(FramePipe, ASocatScriptTakesThePresenterRoleSwitchesTheLayoutSharesAndRecords) {
    const std::string socat = v7test::FindProgram("socat");
    if (socat.empty()) GTEST_SKIP() << "no socat";
    // The script's lines go through a fifo that the test writes, one command
    // once the one before it has had its effect.
    const std::string fifo = m_folder + "/script";
    const std::string output = m_folder + "/socat.out";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int script = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(script, 0);
    v7test::ChildLaunch driver;
    driver.argv = {socat, "-", "UNIX-CONNECT:" + SocketPath() + ",type=5"};
    driver.stdinPath = fifo;
    driver.stdoutPath = output;
    std::string error;
    const pid_t child = v7test::LaunchChild(driver, error);
    ASSERT_GT(child, 0) << error;
    auto say = [&](const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(script, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    };
    auto heard = [&](const std::string& reply) {
        return RunEventsUntil([&] { return FileText(output).find(reply) != std::string::npos; },
                              20000);
    };
    ASSERT_TRUE(RunEventsUntil([&] { return m_pFrame->HasPipeClient(); }, 20000));

    // Alice presents; the script takes the role over.
    ASSERT_TRUE(m_pEngine->MakePresenter(21));
    Settle();
    m_pEngine->Journal().Clear();
    say("19001");
    EXPECT_TRUE(heard("19501,9,Local User,1")) << FileText(output);
    Settle();
    EXPECT_EQ(m_pEngine->Journal().Count("RequestPresenter"), 1u);

    UIFrameHelper::ShowLayoutMenu(m_pFrame->GetMenuBar(), m_pFrame->GetLayoutMenu(), 1,
                                  LocalRoles{false, true, true}, m_pFrame);
    UIFrameHelper::ReloadConfLayoutMenu(m_pFrame->GetLayoutMenu(), nullptr);
    m_pFrame->GetLayoutMenu()->Enable(10304, true);
    m_pFrame->GetLayoutMenu()->Check(10304, false);
    say("10304");
    int index = 0;
    for (int key = 1; key <= 15 && index == 0; ++key)
        if (ConfUIModelMediator::Instance()->MapLayout(key) == 10304) index = key;
    EXPECT_TRUE(heard("19506," + std::to_string(index))) << FileText(output);
    EXPECT_EQ(m_pFrame->GetCurLayout(), 10304);

    m_pFrame->GetShareMenu()->Enable(CMainFrame::ID_SHARE_OTHERS, true);
    say("10202");
    // The presenter shares another application: the engine opens the share.
    EXPECT_TRUE(
        RunEventsUntil([&] { return m_pEngine->Journal().Count("OpenAppShare") == 1; }, 20000))
        << ::testing::PrintToString(EngineCalls());

    // Recording, into the test's folder, then stopped.
    meetingdesk::ConfigHolder::Instance()->GetGeneral().SetAutoConfPath(
        wxString::FromUTF8(m_folder + "/recorded"));
    ConfStateHolder::Instance()->SetAudioDeviceStarted(true);
    m_pFrame->GetConfMenu()->Enable(CMainFrame::ID_START_RECORDING, true);
    say("10132");
    EXPECT_TRUE(
        RunEventsUntil([&] { return m_pEngine->Journal().Count("StartRecording") == 1; }, 20000))
        << ::testing::PrintToString(EngineCalls());
    say("10134");
    EXPECT_TRUE(
        RunEventsUntil([&] { return m_pEngine->Journal().Count("StopRecording") == 1; }, 20000));

    ::close(script);  // the script ends: socat leaves, the server listens again
    v7test::EndChild(child);
    EXPECT_TRUE(RunEventsUntil([&] { return !m_pFrame->HasPipeClient(); }, 20000));
}

TEST_F(FramePipe, EachHotKeyCodeDoesItsStepOnlyWhenItsConditionHolds) {
    ConfStateHolder* state = ConfStateHolder::Instance();
    wxMenu* local = m_pFrame->GetAudioVideoMenu();
    wxMenu* panel = m_pFrame->GetPanelMenu();
    using Step = std::function<void()>;
    using Check = std::function<bool()>;
    struct Case {
        const char* name;
        int code;
        Step setUp;
        std::vector<std::string> engine;   // calls the engine must see
        std::vector<std::string> without;  // operations it must not see
        Check check;
    };
    const Step none = [] {};
    const Check any = [] { return true; };
    bool previewBefore = false;
    bool fullBefore = false;
    bool foldBefore = false;
    const std::vector<Case> cases = {
        {"Esc", 100, none, {}, {"SetScreenControl", "StopScreenShare", "EnableLocalAudio"}, any},
        {"F2",
         101,
         [&] { previewBefore = m_pFrame->GetPreviewWnd()->IsShown(); },
         {},
         {},
         [&] { return m_pFrame->GetPreviewWnd()->IsShown() != previewBefore; }},
        {"F3", 102, [&] { state->SetMicOn(true); }, {"EnableLocalAudio(0)"}, {}, any},
        {"F4 without a screen share", 103, none, {}, {"SetScreenControl", "RequestPresenter"}, any},
        {"F4 with the own screen share",
         103,
         [&] {
             state->m_nLocalScreenShareState = 2;
             ScreenShareStruct share{};
             ASSERT_EQ(m_pEngine->StartScreenShare(&share), 0);
             // Somebody else steers it: the sharer may take the control back.
             ASSERT_EQ(m_pEngine->SetScreenControl(kSelf, 0), 0);
             Settle();
         },
         {"SetScreenControl(9,1)"},
         {"RequestPresenter"},
         any},
        {"F4 with the own application share",
         103,
         [&] {
             state->m_nLocalScreenShareState = 0;
             ASSERT_TRUE(m_pEngine->MakePresenter(21));
             Settle();
             state->SetAppShareOn(true);
             state->SetAppShareUserId(kSelf);
         },
         {"RequestPresenter(1)"},
         {"SetScreenControl"},
         any},
        {"F4 with another's application share",
         103,
         [&] { state->SetAppShareUserId(21); },
         {},
         {"RequestPresenter", "SetScreenControl"},
         any},
        {"F11",
         105,
         [&] { fullBefore = m_pFrame->IsFullScreen(); },
         {},
         {},
         [&] { return m_pFrame->IsFullScreen() != fullBefore; }},
        {"F11 again",
         105,
         [&] { fullBefore = m_pFrame->IsFullScreen(); },
         {},
         {},
         [&] { return m_pFrame->IsFullScreen() != fullBefore; }},
        {"F12",
         106,
         [&] {
             panel->Enable(CMainFrame::ID_FOLD_MENU, true);
             foldBefore = panel->IsChecked(CMainFrame::ID_FOLD_MENU);
         },
         {},
         {},
         [&] { return panel->IsChecked(CMainFrame::ID_FOLD_MENU) != foldBefore; }},
        {"F12 disabled",
         106,
         [&] {
             panel->Enable(CMainFrame::ID_FOLD_MENU, false);
             foldBefore = panel->IsChecked(CMainFrame::ID_FOLD_MENU);
         },
         {},
         {},
         [&] { return panel->IsChecked(CMainFrame::ID_FOLD_MENU) == foldBefore; }},
        {"Shift+Esc sharing nothing",
         107,
         [&] { state->SetAppShareOn(false); },
         {},
         {"StopScreenShare", "CloseAppShare"},
         any},
        {"Shift+Esc with the own screen share", 107, none, {"StopScreenShare()"}, {}, any},
        {"Shift+Esc with the own application share",
         107,
         [&] {
             state->SetAppShareOn(true);
             state->SetAppShareUserId(kSelf);
             m_pFrame->SetAppBarState(2);
         },
         {},
         {},
         [&] { return m_pFrame->GetAppBarState() == 0; }},
        {"Alt+Up disabled",
         248,
         [&] { local->Enable(CMainFrame::ID_MIC_VOLUME_UP, false); },
         {},
         {"SetMicVolume"},
         any},
        {"Alt+Up",
         248,
         [&] { local->Enable(CMainFrame::ID_MIC_VOLUME_UP, true); },
         {},
         {},
         [&] { return m_pEngine->Journal().Count("SetMicVolume") == 1; }},
        {"Alt+Down",
         250,
         [&] { local->Enable(CMainFrame::ID_MIC_VOLUME_DOWN, true); },
         {},
         {},
         [&] { return m_pEngine->Journal().Count("SetMicVolume") == 1; }},
        {"Alt+Right",
         249,
         [&] { local->Enable(CMainFrame::ID_SPEAKER_VOLUME_UP, true); },
         {},
         {},
         [&] { return m_pEngine->Journal().Count("SetSpeakerVolume") == 1; }},
        {"Alt+Left disabled",
         247,
         [&] { local->Enable(CMainFrame::ID_SPEAKER_VOLUME_DOWN, false); },
         {},
         {"SetSpeakerVolume"},
         any},
        {"Alt+A", 65, none, {}, {"SetMicVolume", "EnableLocalAudio", "RequestPresenter"}, any},
    };
    for (const Case& c : cases) {
        c.setUp();
        m_pEngine->Journal().Clear();
        Key(c.code);
        Settle();
        for (const std::string& call : c.engine)
            EXPECT_TRUE(EngineSaw(call))
                << c.name << ": " << ::testing::PrintToString(EngineCalls());
        for (const std::string& operation : c.without)
            EXPECT_EQ(m_pEngine->Journal().Count(operation), 0u) << c.name << ": " << operation;
        EXPECT_TRUE(c.check()) << c.name;
    }
    state->SetAppShareOn(false);

    // F2 and F3 do nothing while the frame is minimised.
    m_pFrame->minimised = true;
    const bool preview = m_pFrame->GetPreviewWnd()->IsShown();
    m_pEngine->Journal().Clear();
    Key(101);
    Key(102);
    Settle();
    EXPECT_EQ(m_pFrame->GetPreviewWnd()->IsShown(), preview);
    EXPECT_EQ(m_pEngine->Journal().Count("EnableLocalAudio"), 0u);
    m_pFrame->minimised = false;
}

TEST_F(FramePipe, LayoutKeysNeedTheLayoutMenuAndAnUncheckedItem) {
    const int client = ConnectClient();
    // Without a "Layout" menu layout keys do nothing.
    ASSERT_EQ(m_pFrame->GetMenuBar()->FindMenu("Layout"), wxNOT_FOUND);
    // (The conference's own layout notices may write replies meanwhile: only
    // what a key adds counts.)
    const int before = m_pFrame->GetCurLayout();
    Pending(client);
    Key(53);
    EXPECT_EQ(m_pFrame->GetCurLayout(), before);
    EXPECT_EQ(LayoutReplies(Pending(client)), 0u);

    UIFrameHelper::ShowLayoutMenu(m_pFrame->GetMenuBar(), m_pFrame->GetLayoutMenu(), 1,
                                  LocalRoles{false, true, true}, m_pFrame);
    ASSERT_NE(m_pFrame->GetMenuBar()->FindMenu("Layout"), wxNOT_FOUND);
    wxMenu* layouts = m_pFrame->GetLayoutMenu();
    UIFrameHelper::ReloadConfLayoutMenu(layouts, nullptr);
    // Alt+5 with 10305 checked already: no switch, no broadcast.
    m_pFrame->SwitchView(10303, true);
    layouts->Check(10305, true);
    Pending(client);
    Key(53);
    EXPECT_EQ(m_pFrame->GetCurLayout(), 10303);
    EXPECT_EQ(LayoutReplies(Pending(client)), 0u);

    // Alt+digit, Alt+pad digit and Alt+Q, each from another layout.
    const int digitLayouts[] = {10303, 10301, 10304, 10313, 10302,
                                10305, 10306, 10307, 10308, 10309};
    struct Case {
        int code;
        int layout;
    };
    std::vector<Case> cases;
    for (int digit = 0; digit <= 9; ++digit) {
        cases.push_back({48 + digit, digitLayouts[digit]});
        cases.push_back({201 + digit, digitLayouts[digit]});
    }
    cases.push_back({81, 10311});
    for (const Case& c : cases) {
        const int from = c.layout == 10305 ? 10306 : 10305;
        if (layouts->FindItem(from) == nullptr || layouts->FindItem(c.layout) == nullptr) {
            ADD_FAILURE() << "no item for " << c.layout;
            continue;
        }
        m_pFrame->SwitchView(from, true);
        layouts->Check(from, true);
        layouts->Check(c.layout, false);
        layouts->Enable(c.layout, true);
        Key(c.code);
        EXPECT_EQ(m_pFrame->GetCurLayout(), c.layout) << c.code;
        EXPECT_TRUE(layouts->IsChecked(c.layout)) << c.code;
    }
    // A disabled item: nothing.
    m_pFrame->SwitchView(10305, true);
    layouts->Check(10305, true);
    layouts->Enable(10307, false);
    Key(55);
    EXPECT_EQ(m_pFrame->GetCurLayout(), 10305);
}

TEST_F(FramePipe, F5MovesTheOwnSlideShowToTheWholeDisplayAndBack) {
    ConfStateHolder* state = ConfStateHolder::Instance();
    m_pFrame->SetAppBarState(1);
    // The docked bar's one-column view: the presenting area lies beside it.
    m_pFrame->GetAppBarWindow()->SwitchView(10301, true);
    const wxRect area = m_pFrame->GetShareRect(0);
    ASSERT_GT(area.width, 800);
    ASSERT_GT(area.height, 600);
    ASSERT_LT(area.width, 1280);
    // Another user's application share: nothing.
    state->SetAppShareOn(true);
    state->SetAppShareUserId(21);
    Key(104);
    EXPECT_TRUE(ShowMoves().empty());
    EXPECT_FALSE(state->m_bSlideShow);

    // The own share: the whole display, full screen, the show centred in it.
    state->SetAppShareUserId(kSelf);
    Key(104);
    ASSERT_EQ(ShowMoves(), std::vector<std::string>{"0,0,1280,1024 full"});
    EXPECT_TRUE(state->m_bSlideShow);
    EXPECT_EQ(m_pFrame->GetAppShareRect(), wxRect(240, 212, 800, 600));

    // Again: back into the presenting area, centred, the capture held by the
    // engine around the move.
    m_pEngine->Journal().Clear();
    Key(104);
    ASSERT_EQ(ShowMoves().size(), 2u);
    EXPECT_EQ(ShowMoves()[1],
              wxString::Format("%d,%d,%d,%d window", area.x, area.y, area.width, area.height)
                  .utf8_string());
    EXPECT_FALSE(state->m_bSlideShow);
    EXPECT_EQ(m_pFrame->GetAppShareRect(),
              wxRect(area.x + (area.width - 800) / 2, area.y + (area.height - 600) / 2, 800, 600));
    std::vector<std::string> brackets;
    for (const std::string& op : m_pEngine->Journal().Operations())
        if (op == "StartControllerShare" || op == "StopControllerShare") brackets.push_back(op);
    ASSERT_FALSE(brackets.empty());
    EXPECT_EQ(brackets.front(), "StartControllerShare");
    EXPECT_EQ(brackets.back(), "StopControllerShare");
    EXPECT_EQ(std::count(brackets.begin(), brackets.end(), "StartControllerShare"),
              std::count(brackets.begin(), brackets.end(), "StopControllerShare"));

    // An area as wide as the display is refused with a failed check; the flag still clears.
    Key(104);
    ASSERT_TRUE(state->m_bSlideShow);
    // A bar of no width: its area is as wide as the display.
    m_pFrame->GetAppBarWindow()->SwitchView(10305, true);
    ASSERT_EQ(m_pFrame->GetShareRect(0).width, 1280);
    Key(104);
    EXPECT_EQ(ShowMoves().size(), 3u);
    EXPECT_FALSE(state->m_bSlideShow);
    EXPECT_EQ(TakeAssertions().size(), 1u);
    state->SetAppShareOn(false);
    m_pFrame->SetAppBarState(0);
}

TEST_F(FramePipe, EscLeavesFullScreenOnly) {
    EXPECT_FALSE(m_pFrame->OnEscapeKey(27));
    m_pFrame->ShowFFSAttachWnd(nullptr, true);
    EXPECT_FALSE(m_pFrame->OnEscapeKey('A'));
    EXPECT_TRUE(m_pFrame->OnEscapeKey(27));
    EXPECT_FALSE(m_pFrame->IsSimulatedFullScreen());
}

}  // namespace

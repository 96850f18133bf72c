// The room's command socket as its peer uses it: a client of the socket sends
// the test driver's commands and reads the replies, while the room runs over
// the engine stand-in on a screen of the program's own under openbox. What is
// checked is what the client then does: what it asks of the engine and what
// the room there holds, the participant list as the peer reads it back, the
// server's login requests, general.ini, the program log, and the keys that a
// slide show's window of the test's own receives.
#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "account/secret/text_scrambler.h"
#include "command_client.h"
#include "conference_engine/engine_texts.h"
#include "conference_engine/simulated_engine.h"
#include "conn_server_script.h"
#include "logic/core/conf_config.h"
#include "frame/app_bar.h"
#include "popups/frame_window_events.h"
#include "frame_room.h"
#include "frame/main_frame.h"
#include "net/http/http_curl.h"
#include "platform/x11/show_desktop.h"
#include "slide_bridge_test_access.h"
#include "test_paths.h"
#include "test_server.h"
#include "test_temp.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "popups/log_engine.h"
#include "v7_common/program_dir.h"
#include "wx_test_app.h"
#include "x_screen.h"

// Last: Xlib's macros (None, Status) would rename the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The screen first: environments end in reverse order, so the toolkit lets go
// of the display before the screen goes.
[[maybe_unused]] auto* const g_screen =
    ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment());

class PeerEnvironment : public v7test::WxTestAppEnvironment {
public:
    PeerEnvironment() : WxTestAppEnvironment({"meetingdesk_pipe_peer_tests", true}) {}

protected:
    void Started() override { v7::common::SetProgramDir(v7test::ProgramDir()); }
};
[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new PeerEnvironment);

using conference_engine::SimulatedEngine;
namespace fs = std::filesystem;

using frame_room::kAlice;
using frame_room::kBob;
using frame_room::kSelf;

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ProgramLog() {
    HxLogFlush();
    return FileText(HxLogEngine::Instance().GetFilePath());
}

// A slide show's window of the test's own: a plain X window on a connection of
// its own that keeps every key event it receives, as "Next down", "Next up".
class KeyRecordingWindow {
public:
    KeyRecordingWindow(int left, int top, int width, int height)
        : m_pDisplay(XOpenDisplay(nullptr)) {
        if (m_pDisplay == nullptr) return;
        m_window = XCreateSimpleWindow(m_pDisplay, DefaultRootWindow(m_pDisplay), left, top,
                                       static_cast<unsigned>(std::max(width, 1)),
                                       static_cast<unsigned>(std::max(height, 1)), 0, 0, 0xffffff);
        XStoreName(m_pDisplay, m_window, "Slide show");
        XSelectInput(m_pDisplay, m_window, KeyPressMask | KeyReleaseMask);
        XMapWindow(m_pDisplay, m_window);
        XSync(m_pDisplay, False);
    }
    ~KeyRecordingWindow() {
        if (m_pDisplay == nullptr) return;
        if (m_window != 0) XDestroyWindow(m_pDisplay, m_window);
        XCloseDisplay(m_pDisplay);
    }
    KeyRecordingWindow(const KeyRecordingWindow&) = delete;
    KeyRecordingWindow& operator=(const KeyRecordingWindow&) = delete;

    [[nodiscard]] unsigned long Id() const { return m_window; }
    // The keys received so far, oldest first.
    const std::vector<std::string>& Keys() {
        if (m_pDisplay == nullptr) return m_keys;
        while (XPending(m_pDisplay) > 0) {
            XEvent event{};
            XNextEvent(m_pDisplay, &event);
            if (event.type != KeyPress && event.type != KeyRelease) continue;
            const KeySym symbol = XLookupKeysym(&event.xkey, 0);
            const char* name = XKeysymToString(symbol);
            m_keys.push_back(std::string(name != nullptr ? name : "?") +
                             (event.type == KeyPress ? " down" : " up"));
        }
        return m_keys;
    }
    // The show's window goes, as when the office behind it has died.
    void Vanish() {
        if (m_pDisplay == nullptr || m_window == 0) return;
        XDestroyWindow(m_pDisplay, m_window);
        XSync(m_pDisplay, False);
        m_window = 0;
    }

private:
    Display* m_pDisplay;
    Window m_window = 0;
    std::vector<std::string> m_keys;
};

// The slide-show companion's stand-in: each show is a key-recording window in
// the rectangle the room gives it.
struct ShowStandIn {
    static ShowStandIn& Get() {
        static ShowStandIn s_show;
        return s_show;
    }
    std::unique_ptr<KeyRecordingWindow> window;
    std::vector<std::string> files;
    int releases = 0;
};

const SlideBridgeFunctions kShowStandIn = {
    [](const char16_t*, const char16_t* path, int top, int left, int width, int height,
       unsigned long* window, int* w, int* h) {
        ShowStandIn& show = ShowStandIn::Get();
        show.window = std::make_unique<KeyRecordingWindow>(left, top, width, height);
        show.files.push_back(conference_engine::ToUtf8(path));
        *window = show.window->Id();
        *w = width;
        *h = height;
        return show.window->Id() != 0;
    },
    [](IVelPPTPresentationEvent*) {},
    [](int, int, int width, int height, int* w, int* h, bool) {
        *w = width;
        *h = height;
        return true;
    },
    [] {
        ++ShowStandIn::Get().releases;
        return true;
    }};

// The file the user picks in the file dialog; every other box is answered Ok.
class FileChoice : public IFrameDialogs {
public:
    explicit FileChoice(const std::string* chosen) : m_pChosen(chosen) {}
    wxString SelectFile(wxWindow*, const wxString&, const wxString&) override {
        return wxString::FromUTF8(*m_pChosen);
    }
    int ShowMessageBox(wxWindow*, const wxString&, const wxString&, long) override { return wxOK; }

private:
    const std::string* m_pChosen;
};

// Counts the host-login results that reach the room; the room handles each
// right after, in the same dispatch.
class LoginResults : public wxEventFilter {
public:
    LoginResults() { wxEvtHandler::AddFilter(this); }
    ~LoginResults() override { wxEvtHandler::RemoveFilter(this); }
    LoginResults(const LoginResults&) = delete;
    LoginResults& operator=(const LoginResults&) = delete;
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == EVT_HOST_LOGIN_RESULT) ++count;
        return Event_Skip;
    }
    int count = 0;
};

// The root window's _NET_SHOWING_DESKTOP: 0 or 1, -1 while the window manager has not set it.
int ShowingDesktop() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return -1;
    const Atom showing = XInternAtom(display, "_NET_SHOWING_DESKTOP", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    int value = -1;
    if (XGetWindowProperty(display, DefaultRootWindow(display), showing, 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1)
        value = *reinterpret_cast<const long*>(data) != 0 ? 1 : 0;
    if (data != nullptr) XFree(data);
    XCloseDisplay(display);
    return value;
}

// One participant of the list the peer reads back (19510): the flags in the
// order the reply gives them.
struct Listed {
    std::vector<int> flags;
    bool Flag(size_t index) const { return index < flags.size() && flags[index] != 0; }
};
enum ListFlag : size_t { kPresenterFlag = 7, kHostFlag = 8, kCoHostFlag = 9 };

std::map<std::string, Listed> ParseList(const std::string& reply) {
    std::map<std::string, Listed> list;
    const std::string body = reply.substr(std::strlen("19510:"));
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find("$$", start);
        if (end == std::string::npos) end = body.size();
        std::vector<std::string> fields;
        std::stringstream entry(body.substr(start, end - start));
        for (std::string field; std::getline(entry, field, ',');) fields.push_back(field);
        if (fields.size() >= 2) {
            Listed& listed = list[fields[1]];
            for (size_t i = 2; i < fields.size(); ++i)
                listed.flags.push_back(std::atoi(fields[i].c_str()));
        }
        start = end + 2;
    }
    return list;
}

class PipePeer : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        *ConfStateHolder::Instance() = ConfStateHolder();
        ASSERT_TRUE(v7test::RunUntil([] { return ShowingDesktop() == 0; }))
            << "openbox did not come up";
        m_strFolder = frame_room::MakeSocketFolder("v7-pipe-peer");
        ASSERT_FALSE(m_strFolder.empty());
        meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
        session.SetQualityPower(4);
        session.SetVideoQuality(4);
        // As the program's start reads the profile.
        ASSERT_TRUE(meetingdesk::ConfigHolder::Instance()->GetGeneral().ReadConfig());
        ShowStandIn::Get() = ShowStandIn();
        SlideBridgeTestAccess::SetStandIn(&kShowStandIn);
        m_pFrame = new CMainFrame();
        ASSERT_TRUE(m_pFrame->Create(nullptr, wxID_ANY, "Dravenholtium 7.0 - Peer", wxPoint(20, 20),
                                     wxSize(1000, 700), wxDEFAULT_FRAME_STYLE));
        m_pFrame->SetDialogs(std::make_unique<FileChoice>(&m_strChosenFile));
        ASSERT_TRUE(v7test::ShowUntilMapped(*m_pFrame));
        m_pEngine = frame_room::EnterRoom(*m_pFrame);
        ASSERT_NE(m_pEngine, nullptr);
        m_nClient = command_client::Connect(frame_room::SocketPath(m_strFolder));
        ASSERT_GE(m_nClient, 0) << "nothing listens on the command socket";
        // The room has taken the three in.
        ASSERT_TRUE(WaitForList([](const std::map<std::string, Listed>& list) {
            return list.size() == 3;
        })) << m_strLastList;
    }
    void TearDown() override {
        if (m_nClient >= 0) ::close(m_nClient);
        if (m_pFrame != nullptr) {
            m_pFrame->StopConferenceController();
            if (m_pFrame->GetAppBarWindow() != nullptr && m_pFrame->GetAppBarWindow()->IsShown())
                m_pFrame->ShowAppBar(false);
            m_pFrame->Destroy();
        }
        v7test::RunEvents(100);
        // The next case begins on a desktop that shows its windows.
        if (ShowingDesktop() == 1) {
            EXPECT_EQ(v7::platform::ToggleShowingDesktop(
                          std::chrono::milliseconds(v7test::kWindowStateMs)),
                      v7::platform::DesktopToggle::kAnswered);
        }
        ShowStandIn::Get() = ShowStandIn();
        frame_room::LeaveRoom(m_strFolder);
    }

    // One message on the socket, as the test driver writes it.
    void Say(const std::string& message) const {
        ASSERT_EQ(::send(m_nClient, message.data(), message.size(), 0),
                  static_cast<ssize_t>(message.size()))
            << message;
    }
    // The participant list the room reports on 19014; empty when no reply came.
    // Commands are handled in order, so every one sent before has been handled
    // once it has come. The room also sends the list unasked, whenever the
    // engine tells it of a change of roles, and the two read alike: so the
    // engine's news is handled and its lists dropped before asking, and the
    // next list is the answer or one sent after the commands before it.
    std::string AskList() {
        EXPECT_TRUE(m_pEngine->WaitIdle());
        wxTheApp->ProcessPendingEvents();
        (void)command_client::Pending(m_nClient);  // the lists sent unasked so far
        Say("19014");
        std::string list;
        v7test::RunUntil([&] {
            for (const std::string& reply : command_client::Pending(m_nClient))
                if (reply.rfind("19510:", 0) == 0) list = reply;
            return !list.empty();
        });
        return m_strLastList = list;
    }
    // Asks for the list until it holds what `ready` looks for.
    bool WaitForList(const std::function<bool(const std::map<std::string, Listed>&)>& ready) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(v7test::kWindowStateMs);
        do {
            const std::string list = AskList();
            if (!list.empty() && ready(ParseList(list))) return true;
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }
    // The room's roles, set at the engine as the server would: the host, the
    // presenter, everybody else a plain participant; true once the room shows them.
    bool Roles(int host, int presenter) {
        if (!m_pEngine->User(kBob)) m_pEngine->Join(kBob, "Bob");
        for (int id : {kSelf, kAlice, kBob})
            if (id != host) m_pEngine->GiveRole(static_cast<uint16_t>(id), kRoleParticipant);
        m_pEngine->GiveRole(static_cast<uint16_t>(host), kRoleHost);
        m_pEngine->MakePresenter(static_cast<uint16_t>(presenter));
        EXPECT_TRUE(m_pEngine->WaitIdle());
        const std::map<int, std::string> names = {
            {kSelf, "Local User"}, {kAlice, "Alice"}, {kBob, "Bob"}};
        return WaitForList([&](const std::map<std::string, Listed>& list) {
            for (const auto& [id, name] : names) {
                const auto found = list.find(name);
                if (found == list.end() || found->second.Flag(kHostFlag) != (id == host) ||
                    found->second.Flag(kPresenterFlag) != (id == presenter) ||
                    found->second.Flag(kCoHostFlag))
                    return false;
            }
            return true;
        });
    }
    std::vector<std::vector<int64_t>> Calls(const std::string& operation) const {
        return m_pEngine->Journal().ValuesOf(operation);
    }
    // The id of the device record the last call of the operation carried.
    std::u16string DeviceOf(const std::string& operation) const {
        const auto calls = m_pEngine->Journal().Calls(operation);
        if (calls.empty() || calls.back().records.empty()) return u"<none>";
        DeviceInfoRecord record{};
        std::memcpy(&record, calls.back().records.front().data(),
                    std::min(sizeof record, calls.back().records.front().size()));
        return std::u16string(record.id, std::find(record.id, record.id + 512, u'\0'));
    }
    std::string GeneralIni() const {
        return FileText(
            meetingdesk::ConfigHolder::Instance()->GetGeneral().GetFilePath().utf8_string());
    }

    std::string m_strFolder;
    std::string m_strChosenFile;
    std::string m_strLastList;
    CMainFrame* m_pFrame = nullptr;
    SimulatedEngine* m_pEngine = nullptr;
    int m_nClient = -1;
};

// The host's and the presenter's commands on a participant named in the
// message, each from the roles that may give it and from one that may not.
TEST_F(PipePeer, TheHostsAndPresentersCommandsOnAParticipantReachTheEngineOnlyFromTheirRoles) {
    using RoomCheck = std::function<bool()>;
    const RoomCheck none = [] { return true; };
    auto user = [this](int id) { return m_pEngine->User(static_cast<uint16_t>(id)); };
    struct Case {
        const char* name;
        int host;
        int presenter;
        std::function<void()> before;  // what the room holds besides the roles
        const char* message;
        const char* operation;
        std::vector<int64_t> values;  // the one call the engine sees; none when empty
        RoomCheck room;               // what the room holds afterwards
    };
    const auto nothing = [] {};
    const std::vector<Case> cases = {
        {"the host hands the host role on",
         kSelf,
         kSelf,
         nothing,
         "19003,Alice",
         "SetHost",
         {kAlice},
         [&] { return user(kAlice) && user(kAlice)->role == kRoleHost; }},
        {"a presenter hands no host role on",
         kAlice,
         kSelf,
         nothing,
         "19003,Bob",
         "SetHost",
         {},
         none},
        {"the host sends a participant away",
         kSelf,
         kSelf,
         nothing,
         "19004,Bob",
         "KickOut",
         {kBob},
         [&] { return !user(kBob); }},
        {"a presenter sends nobody away", kAlice, kSelf, nothing, "19004,Bob", "KickOut", {}, none},
        {"the host lets a participant record",
         kSelf,
         kSelf,
         nothing,
         "19006,Alice",
         "EnableRecordingFor",
         {kAlice, 1},
         [&] { return user(kAlice) && user(kAlice)->recordingEnabled == 1; }},
        {"a presenter lets nobody record",
         kAlice,
         kSelf,
         nothing,
         "19006,Bob",
         "EnableRecordingFor",
         {},
         none},
        {"the host makes a co-host a plain participant",
         kSelf,
         kSelf,
         [&] { m_pEngine->GiveRole(kAlice, kRoleCoHost); },
         "19007,Alice",
         "SetParticipant",
         {kAlice},
         [&] { return user(kAlice) && user(kAlice)->role == kRoleParticipant; }},
        {"a presenter changes no role",
         kAlice,
         kSelf,
         nothing,
         "19007,Bob",
         "SetParticipant",
         {},
         none},
        {"the host makes a co-host",
         kSelf,
         kSelf,
         nothing,
         "19008,Bob",
         "SetCoHost",
         {kBob},
         [&] { return user(kBob) && user(kBob)->role == kRoleCoHost; }},
        {"a presenter makes no co-host",
         kAlice,
         kSelf,
         nothing,
         "19008,Bob",
         "SetCoHost",
         {},
         none},
        {"the host invites a participant to present",
         kSelf,
         kSelf,
         nothing,
         "19010,Bob",
         "InviteToPresent",
         {kBob, 1},
         [&] { return user(kBob) && user(kBob)->presenter == 1; }},
        {"the host does not invite the presenter",
         kSelf,
         kBob,
         nothing,
         "19010,Bob",
         "InviteToPresent",
         {},
         none},
        {"a presenter invites nobody",
         kAlice,
         kSelf,
         nothing,
         "19010,Bob",
         "InviteToPresent",
         {},
         none},
        {"a presenter locks a participant's video",
         kAlice,
         kSelf,
         nothing,
         "19011,Bob",
         "LockUserVideo",
         {kBob, 1},
         [&] { return user(kBob) && user(kBob)->videoLocked == 1; }},
        {"the host unlocks it",
         kSelf,
         kSelf,
         nothing,
         "19012,Bob",
         "LockUserVideo",
         {kBob, 0},
         [&] { return user(kBob) && user(kBob)->videoLocked == 0; }},
        {"a plain participant locks nothing",
         kAlice,
         kAlice,
         nothing,
         "19011,Bob",
         "LockUserVideo",
         {},
         none},
        {"the host makes a participant the boss",
         kSelf,
         kSelf,
         nothing,
         "19013,Alice",
         "SetBoss",
         {kAlice, 1},
         [&] { return user(kAlice) && user(kAlice)->boss == 1; }},
        {"the host does not make the presenter the boss",
         kSelf,
         kAlice,
         nothing,
         "19013,Alice",
         "SetBoss",
         {},
         none},
        {"a presenter makes nobody the boss",
         kAlice,
         kSelf,
         nothing,
         "19013,Bob",
         "SetBoss",
         {},
         none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Roles(c.host, c.presenter)) << m_strLastList;
        c.before();
        ASSERT_TRUE(m_pEngine->WaitIdle());
        // The room has heard of what was set before the command.
        ASSERT_FALSE(AskList().empty());
        m_pEngine->Journal().Clear();
        Say(c.message);
        ASSERT_FALSE(AskList().empty()) << "no reply after " << c.message;
        if (c.values.empty()) {
            EXPECT_EQ(Calls(c.operation), std::vector<std::vector<int64_t>>{}) << c.message;
            continue;
        }
        EXPECT_EQ(Calls(c.operation), std::vector<std::vector<int64_t>>{c.values}) << c.message;
        ASSERT_TRUE(m_pEngine->WaitIdle());
        EXPECT_TRUE(c.room()) << c.message;
    }
    // The list the peer reads back shows what a command did.
    ASSERT_TRUE(Roles(kSelf, kSelf));
    Say("19008,Alice");
    EXPECT_TRUE(WaitForList([](const std::map<std::string, Listed>& list) {
        const auto alice = list.find("Alice");
        return alice != list.end() && alice->second.Flag(kCoHostFlag);
    })) << m_strLastList;
}

// The next speaker, microphone and camera: each command moves to the
// machine's next device of its kind, wrapping round, keeps the choice in
// general.ini and restarts the device on it; a microphone or camera that did
// not run before and runs on the new device is turned on.
TEST_F(PipePeer, TheNextSpeakerMicrophoneAndCameraMoveToTheNextDeviceAndKeepIt) {
    meetingdesk::CGeneralConfig& general = meetingdesk::ConfigHolder::Instance()->GetGeneral();
    general.SetAudioPlaybackDevice("spk-0", "Built-in Speakers");
    general.SetAudioCaptureDevice("mic-0", "Built-in Microphone");
    general.SetVideoCaptureDevice("cam-0", "Integrated Camera");
    // The device tester has chosen the camera.
    general.SetVideoDisabled(false);
    ASSERT_TRUE(general.Save());
    struct Case {
        const char* message;
        const char* key;        // general.ini's key of the device
        const char* operation;  // the engine call that carries the device
        const char16_t* device;
    };
    const Case cases[] = {
        {"17500", "AudioPlaybackDeviceIDString=spk-1", "SetPlaybackDevice", u"spk-1"},
        {"17500", "AudioPlaybackDeviceIDString=spk-0", "SetPlaybackDevice", u"spk-0"},
        {"17501", "AudioCaptureDeviceIDString=mic-1", "SetCaptureDevice", u"mic-1"},
        {"17501", "AudioCaptureDeviceIDString=mic-0", "SetCaptureDevice", u"mic-0"},
        {"17502", "VideoCaptureDeviceIDString=cam-1", "SetDevice", u"cam-1"},
        {"17502", "VideoCaptureDeviceIDString=cam-0", "SetDevice", u"cam-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " to " + c.key);
        m_pEngine->Journal().Clear();
        Say(c.message);
        ASSERT_FALSE(AskList().empty());
        EXPECT_NE(GeneralIni().find(c.key), std::string::npos) << GeneralIni();
        EXPECT_EQ(DeviceOf(c.operation), c.device);
    }

    // The user turns the microphone off, and it does not start on the next
    // device: the next one that does start is turned on.
    m_pEngine->Journal().Clear();
    Say("10403");
    ASSERT_FALSE(AskList().empty());
    ASSERT_EQ(Calls("EnableLocalAudio"), std::vector<std::vector<int64_t>>{{0}})
        << "the microphone is off";
    m_pEngine->Faults().FailOperation("GetAudioState");
    Say("17501");
    ASSERT_FALSE(AskList().empty());
    EXPECT_NE(GeneralIni().find("AudioCaptureDeviceIDString=mic-1"), std::string::npos);
    m_pEngine->Faults().FailOperation("GetAudioState", false);
    m_pEngine->Journal().Clear();
    Say("17501");
    ASSERT_FALSE(AskList().empty());
    EXPECT_EQ(DeviceOf("SetCaptureDevice"), u"mic-0");
    ASSERT_FALSE(Calls("EnableLocalAudio").empty());
    EXPECT_EQ(Calls("EnableLocalAudio").back(), std::vector<int64_t>{1}) << "the microphone is on";

    // The same for the camera the user stopped sending.
    m_pEngine->Journal().Clear();
    Say("10401");
    ASSERT_FALSE(AskList().empty());
    ASSERT_FALSE(Calls("SetLocalVideo").empty());
    ASSERT_EQ(Calls("SetLocalVideo").back().at(1), 0) << "the camera does not send";
    m_pEngine->Faults().FailOperation("OpenChannel");
    Say("17502");
    ASSERT_FALSE(AskList().empty());
    EXPECT_NE(GeneralIni().find("VideoCaptureDeviceIDString=cam-1"), std::string::npos);
    m_pEngine->Faults().FailOperation("OpenChannel", false);
    m_pEngine->Journal().Clear();
    Say("17502");
    ASSERT_FALSE(AskList().empty());
    EXPECT_EQ(DeviceOf("SetDevice"), u"cam-0");
    ASSERT_FALSE(Calls("SetLocalVideo").empty());
    EXPECT_EQ(Calls("SetLocalVideo").back().at(1), 1) << "the camera sends";

    // A configured speaker that is not plugged in: nothing moves.
    general.SetAudioPlaybackDevice("spk-gone", "Unplugged Speakers");
    ASSERT_TRUE(general.Save());
    m_pEngine->Journal().Clear();
    Say("17500");
    ASSERT_FALSE(AskList().empty());
    EXPECT_NE(GeneralIni().find("AudioPlaybackDeviceIDString=spk-gone"), std::string::npos);
    EXPECT_EQ(m_pEngine->Journal().Count("SetPlaybackDevice"), 0u);
}

// Host login: the password after the first comma goes to the server's login;
// an accepted login takes host control at the engine, a refused one does
// nothing, and the password is in no log.
TEST_F(PipePeer, TheHostLoginAsksTheServerAndAnAcceptedOneTakesHostControl) {
    v7test::TestServer server;
    ASSERT_TRUE(server.Start()) << server.Error();
    meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
    session.SetServer(wxString::FromUTF8("127.0.0.1:" + std::to_string(server.Port())));
    session.SetSSL(false);
    session.SetHostCompany(wxT("A & B"));
    session.SetHostName(wxT("Ada"));
    meetingdesk::ConfigHolder::Instance()->GetGeneral().SetProxyUseType(0);
    ASSERT_TRUE(Roles(kAlice, kAlice));
    const std::string accepted =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VelMsg><RetCode>1</RetCode><Desc>ok</Desc><Records>"
        "<Record Index=\"0\"><SSLType>0</SSLType><NTAuth>0</NTAuth></Record>"
        "<Record Index=\"1\"><UserID>u-9</UserID><IsScheduler>1</IsScheduler></Record></Records></VelMsg>";
    const std::string refused =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VelMsg><RetCode>0</RetCode><Desc>d</Desc></VelMsg>";
    auto scrambled = [](const char* password) {
        return HttpCurl::UrlEncode(ScramblePassword(password));
    };
    auto login = [&](const std::string& body, const char* password) {
        return server.Script(std::string(R"({"path": ")") + conn_test::kManagementPath +
                             R"(", "params": {"functionid": "login", "password": )" +
                             v7test::TestServer::Quote(ScramblePassword(password)) +
                             R"(}, "status": 200, "body": )" + v7test::TestServer::Quote(body) +
                             "}");
    };
    ASSERT_TRUE(login(refused, "wrong one"));
    ASSERT_TRUE(login(accepted, "p,w 1"));
    m_pEngine->Journal().Clear();
    LoginResults results;

    Say("19000, wrong one ");
    ASSERT_TRUE(v7test::RunUntil([&] { return results.count == 1; })) << "no answer to the login";
    EXPECT_EQ(Calls("SetHost"), std::vector<std::vector<int64_t>>{})
        << "a refused login takes nothing";
    // The text after the first comma, trimmed, commas and all.
    Say("19000,  p,w 1 ");
    ASSERT_TRUE(v7test::RunUntil([&] { return results.count == 2; }))
        << "no answer to the second login";
    EXPECT_EQ(server.Count(conn_test::kManagementPath), 2);
    const std::string requests = server.Log(conn_test::kManagementPath);
    EXPECT_NE(requests.find("functionid=login&usertype=author&username=Ada&password=" +
                            scrambled("wrong one") + "&groupid=A+%26+B"),
              std::string::npos)
        << requests;
    EXPECT_NE(requests.find("password=" + scrambled("p,w 1") + "&"), std::string::npos) << requests;
    EXPECT_EQ(Calls("SetHost"), (std::vector<std::vector<int64_t>>{{kSelf}}));
    EXPECT_TRUE(WaitForList([](const std::map<std::string, Listed>& list) {
        const auto self = list.find("Local User");
        return self != list.end() && self->second.Flag(kHostFlag);
    })) << m_strLastList;
    const std::string log = ProgramLog();
    for (const char* secret : {"wrong one", "p,w 1"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    EXPECT_NE(log.find("pipe command 19000"), std::string::npos);
}

// The keys that turn a slide show's pages: the presenter's slide show,
// started with the Share menu's command, takes Home, End, Next, Prior, Up and
// Down from 18500-18505 in its own window; a show whose window has gone is
// logged, and after the show no key goes anywhere.
TEST_F(PipePeer, TheSlideShowKeysReachTheShowsWindow) {
    meetingdesk::ConfigHolder::Instance()->GetGeneral().SetTipWnd(false);
    ASSERT_TRUE(Roles(kSelf, kSelf));
    m_pEngine->Journal().Clear();
    m_strChosenFile = m_strFolder + "/deck.pptx";
    std::ofstream(m_strChosenFile) << "slides";
    Say("10201");
    // The engine opens the share and lets it start, as the room's server answers.
    ASSERT_TRUE(v7test::RunUntil([&] { return m_pEngine->Journal().Count("OpenAppShare") == 1; }));
    m_pEngine->Raise(
        kSelf, [](INotificationReceiver& receiver) { receiver.OnEnableStartingAppShare(true); });
    ShowStandIn& show = ShowStandIn::Get();
    ASSERT_TRUE(v7test::RunUntil([&] { return show.window != nullptr; })) << "no slide show";
    EXPECT_EQ(show.files, std::vector<std::string>{m_strChosenFile});
    for (const char* command : {"18500", "18501", "18502", "18503", "18504", "18505"}) Say(command);
    const std::vector<std::string> keys = {"Home down", "Home up", "End down",   "End up",
                                           "Next down", "Next up", "Prior down", "Prior up",
                                           "Up down",   "Up up",   "Down down",  "Down up"};
    EXPECT_TRUE(v7test::RunUntil([&] { return show.window->Keys().size() >= keys.size(); }));
    EXPECT_EQ(show.window->Keys(), keys);

    // The show's window gone: the key is logged as not taken, and the room goes on.
    show.window->Vanish();
    Say("18502");
    ASSERT_FALSE(AskList().empty());
    EXPECT_NE(ProgramLog().find("the slide show's window took no key"), std::string::npos);

    // The bar's dismissal ends the show; its keys go nowhere afterwards.
    Say("18506");
    ASSERT_TRUE(v7test::RunUntil([&] { return show.releases == 1; }));
    HxLogFlush();
    const size_t logged = ProgramLog().size();
    Say("18503");
    ASSERT_FALSE(AskList().empty());
    EXPECT_EQ(ProgramLog().find("the slide show's window took no key", logged), std::string::npos);
}

}  // namespace

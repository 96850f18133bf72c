// The built meetingdesk as a user starts it, on a screen of the suite's own:
// from the program folder, on a profile of its own, with the conference
// parameters a launcher writes. A second start, a crash and a start without
// parameters are watched from outside.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"
#include "program_user.h"
#include "test_server.h"
#include "x_screen.h"
#include "test_paths.h"

extern char** environ;

namespace {

v7test::XScreen* g_pScreen = nullptr;
std::string g_strScreenError;

using v7test::ProgramRun;

class MeetingdeskProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(g_pScreen, nullptr) << g_strScreenError;
        ASSERT_TRUE(m_user.Make("program", g_pScreen->Display()));
        m_strRoot = m_user.root;
        m_strHome = m_user.home;
        m_strProfile = m_user.profile;
        m_strRuntime = m_user.runtime;
        m_environment = m_user.environment;
        std::ofstream(m_strProfile + "/config/general.ini") << "[Conference]\nShowAVWizard=0\n";
    }

    std::string Parameters(const std::string& name, const std::string& displayName = "Ada") const {
        const std::string path = m_strRoot + "/" + name;
        std::ofstream(path)
            << "[Room]\nClientDisplayName=" << displayName
            << "\nTitle=Weekly\n[Properties]\nLogServer=127.0.0.1:7100\nQualityPower=2\nVideoQuality=2\n";
        return path;
    }
    std::unique_ptr<ProgramRun> Start(const std::vector<std::string>& arguments) const {
        return std::make_unique<ProgramRun>(v7test::ProgramDir() + "/meetingdesk", arguments,
                                            m_environment);
    }
    // Windows of the screen whose title contains `text`, via xdotool.
    // Only shown windows count: the toolkit keeps an unmapped window of the frame's title, which
    // the window manager never activates.
    std::string Search(const std::string& text) const {
        return g_pScreen->Run("xdotool search --onlyvisible --name " + v7test::ShellQuote(text) +
                                  " 2>/dev/null | head -1",
                              10);
    }
    bool WaitForWindow(const std::string& text, int ms, std::string* id = nullptr) const {
        std::string found;
        const bool ok = v7test::WaitFor(
            [&] {
                found = Search(text);
                while (!found.empty() && (found.back() == '\n' || found.back() == ' '))
                    found.pop_back();
                return !found.empty();
            },
            ms);
        if (id) *id = found;
        return ok;
    }
    // Answers the start-up question No as a user does, with a click on the button that
    // reads "No": typed keys depend on which button holds the focus once the box is shown,
    // and a loaded machine can show the box before it gives its first button the focus.
    void AnswerNo(const std::string& box) const {
        // Its place is read once the window manager has placed and shown it.
        ASSERT_TRUE(v7test::WaitFor([&] { return g_pScreen->IsShown(box); }, 10000))
            << "the box is not shown";
        v7test::WindowGeometry area;
        ASSERT_TRUE(g_pScreen->Geometry(box, area)) << "the box is gone";
        const auto buttons = g_pScreen->FindWords("No", area);
        ASSERT_FALSE(buttons.empty()) << "no button reads No";
        // Without --sync, which waits for ever where the pointer already is; the server
        // takes the move before the click all the same.
        g_pScreen->Run("xdotool mousemove " + std::to_string(buttons.front().first) + " " +
                       std::to_string(buttons.front().second) + " click 1");
    }
    void Screenshot(const std::string& name) const {
        const std::string dir = v7test::ScreenshotDir();
        std::system(("mkdir -p '" + dir + "'").c_str());
        g_pScreen->Screenshot(dir + "/" + name);
    }
    static std::vector<std::string> Files(const std::string& folder) {
        return program_user::ProgramUser::Files(folder);
    }
    // Crashes the program as a fault in one of its event handlers would: once
    // its GUI thread waits in the event loop (the system call the kernel shows
    // for it is poll), not inside a lock of the C library or the allocator,
    // which no crash handler can take again. A wait that never comes crashes it anyway.
    static void CrashWhileIdle(ProgramRun& run) {
        const std::string syscall = "/proc/" + std::to_string(run.Pid()) + "/syscall";
        int resting = 0;
        (void)v7test::WaitFor(
            [&] {
                std::ifstream in(syscall);
                long number = -1;
                in >> number;
                resting = number == 7 || number == 271 ? resting + 1 : 0;
                return resting >= 3;
            },
            10000);
        ::kill(run.Pid(), SIGSEGV);
    }
    std::string LogText() const { return m_user.LogText(); }

    program_user::ProgramUser m_user;
    std::string m_strRoot, m_strHome, m_strProfile, m_strRuntime;
    std::vector<std::string> m_environment;
};

constexpr char kFrameTitle[] = "Dravenholtium 7.0 - Weekly";

TEST_F(MeetingdeskProgram, StartsDeletesItsParametersLogsTheUserAndACrashLeavesAnArchive) {
    const std::string parameters = Parameters("session.ini", std::string(150, 'n'));
    auto run = Start({parameters});
    ASSERT_TRUE(WaitForWindow(kFrameTitle, 30000)) << "no main frame";
    EXPECT_NE(::access(parameters.c_str(), F_OK), 0);
    EXPECT_TRUE(
        v7test::WaitFor([&] { return LogText().find("Log Init:") != std::string::npos; }, 5000));
    const std::string log = LogText();
    EXPECT_NE(log.find("sUserName=" + std::string(100, 'n') + "["), std::string::npos) << log;
    EXPECT_EQ(log.find(std::string(101, 'n')), std::string::npos);
    Screenshot("meetingdesk_main_frame.png");

    CrashWhileIdle(*run);
    ASSERT_TRUE(run->Wait(30000).has_value());
    const std::vector<std::string> archives = Files(m_strProfile + "/Dump");
    ASSERT_EQ(archives.size(), 1u);
    EXPECT_EQ(archives[0].size(), std::string("2026-12-17-07- 5.zip").size()) << archives[0];
    const std::string archive = m_strProfile + "/Dump/" + archives[0];
    EXPECT_EQ(std::system(("unzip -tq " + v7test::ShellQuote(archive) + " > /dev/null").c_str()),
              0);
    struct stat st {};
    ASSERT_EQ(::stat(archive.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(LogText().find("Exit1: "), std::string::npos);

    // A second start with the same path finds no parameters.
    auto again = Start({parameters});
    EXPECT_TRUE(WaitForWindow("^Dravenholtium 7$", 30000)) << "no message box";
    std::string id;
    EXPECT_FALSE(WaitForWindow(kFrameTitle, 500, &id));
}

// A crash whose archive cannot be written, since a pipe nobody reads has taken
// the archive's name, still ends the program, without the archive, once the
// crash's time is up.
TEST_F(MeetingdeskProgram, ACrashWhoseArchiveCannotBeWrittenStillEnds) {
    auto run = Start({Parameters("session.ini")});
    ASSERT_TRUE(WaitForWindow(kFrameTitle, 30000)) << "no main frame";
    const std::string dump = m_strProfile + "/Dump";
    ASSERT_TRUE(::mkdir(dump.c_str(), 0700) == 0 || errno == EEXIST);
    // The names of this minute and the next: the crash comes in one of them.
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> pipes;
    for (const std::time_t at : {now, now + 60}) {
        std::tm local{};
        localtime_r(&at, &local);
        char name[64];
        std::snprintf(name, sizeof name, "%4d-%02d-%02d-%02d-%2d.zip", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
        pipes.push_back(dump + "/" + name);
        ASSERT_EQ(::mkfifo(pipes.back().c_str(), 0600), 0) << pipes.back();
    }
    const auto crashed = std::chrono::steady_clock::now();
    CrashWhileIdle(*run);
    const std::optional<int> status = run->Wait(60000);
    ASSERT_TRUE(status.has_value()) << "the crashed program hangs on its archive";
    EXPECT_EQ(*status, 1000 + SIGABRT);
    // Not before its time: the archive was given its chance (the deadline is 20 s
    // from the crash; a loaded machine only lengthens the wait, never shortens it).
    EXPECT_GE(std::chrono::steady_clock::now() - crashed, std::chrono::seconds(15));
    EXPECT_NE(LogText().find("Exit1: "), std::string::npos);
    for (const std::string& pipe : pipes) {
        struct stat st {};
        EXPECT_EQ(::lstat(pipe.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << pipe;
    }
}

TEST_F(MeetingdeskProgram, ASecondStartUnansweredForTenSecondsEndsTheFirst) {
    // A program of this user whose name contains the client's: not a copy of it.
    const std::string lookalike = m_strRoot + "/meetingdesk-helper";
    ASSERT_EQ(std::system(("cp /bin/sleep '" + lookalike + "'").c_str()), 0);
    pid_t helper = 0;
    {
        char* argv[] = {const_cast<char*>(lookalike.c_str()), const_cast<char*>("60"), nullptr};
        ASSERT_EQ(::posix_spawn(&helper, lookalike.c_str(), nullptr, nullptr, argv, environ), 0);
    }
    auto first = Start({Parameters("first.ini")});
    ASSERT_TRUE(WaitForWindow(kFrameTitle, 30000));
    // The copy that will be ended is among this user's processes of exactly that name.
    const std::string listed =
        g_pScreen->Run("pgrep -x -u " + std::to_string(::getuid()) + " meetingdesk", 10);
    EXPECT_NE(("\n" + listed).find("\n" + std::to_string(first->Pid()) + "\n"), std::string::npos)
        << listed;
    auto second = Start({Parameters("second.ini")});
    ASSERT_TRUE(WaitForWindow("Information", 30000)) << "no question";
    Screenshot("meetingdesk_second_instance_question.png");
    EXPECT_TRUE(first->Running());
    // The box answers Yes by itself after ten seconds.
    ASSERT_TRUE(first->Wait(30000).has_value()) << "the first copy still runs";
    EXPECT_TRUE(
        v7test::WaitFor([&] { return second->Running() && !Search(kFrameTitle).empty(); }, 30000));
    EXPECT_EQ(::waitpid(helper, nullptr, WNOHANG), 0) << "the look-alike was ended";
    ::kill(helper, SIGKILL);
    ::waitpid(helper, nullptr, 0);
}

TEST_F(MeetingdeskProgram, ASecondStartAnsweredNoEndsItselfAndLeavesTheFirst) {
    auto first = Start({Parameters("first.ini")});
    ASSERT_TRUE(WaitForWindow(kFrameTitle, 30000));
    auto second = Start({Parameters("second.ini")});
    std::string box;
    ASSERT_TRUE(WaitForWindow("Information", 30000, &box));
    AnswerNo(box);
    ASSERT_TRUE(second->Wait(8000).has_value()) << "the second copy goes on";
    EXPECT_TRUE(first->Running());
}

// A desktop in English: LANG=en_US.UTF-8, and neither LANGUAGE nor LC_ALL or LC_MESSAGES.
std::vector<std::string> EnglishDesktop(const std::vector<std::string>& environment) {
    std::vector<std::string> english;
    for (const std::string& entry : environment) {
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "LANG" && name != "LANGUAGE" && name != "LC_ALL" && name != "LC_MESSAGES")
            english.push_back(entry);
    }
    english.push_back("LANG=en_US.UTF-8");
    return english;
}

// The program's own start-up takes the English catalogue of the program folder on an
// English desktop: a second start asks in English, the box's title counting down in English
// (as the window manager reads it) and its question on the screen (as an OCR reads it).
TEST_F(MeetingdeskProgram, OnAnEnglishDesktopASecondStartAsksInEnglish) {
    m_environment = EnglishDesktop(m_environment);
    auto first = Start({Parameters("first.ini")});
    ASSERT_TRUE(WaitForWindow(kFrameTitle, 30000));
    auto second = Start({Parameters("second.ini")});
    std::string box;
    ASSERT_TRUE(WaitForWindow("^Information\\(", 30000, &box)) << "no question";
    std::string title = g_pScreen->Run("xdotool getwindowname " + box + " 2>/dev/null", 10);
    while (!title.empty() && title.back() == '\n') title.pop_back();
    // The box may be mapped before its text is drawn, so its picture is read again until
    // the question shows; the box is answered while its countdown leaves a margin (left
    // alone for its ten seconds, it ends the first copy by itself).
    int secondsLeft = 0;
    std::sscanf(title.c_str(), "Information(closes automatically in %d", &secondsLeft);
    const auto answerBy =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(secondsLeft - 3, 1));
    const std::string folder = v7test::ScreenshotDir();
    std::system(("mkdir -p '" + folder + "'").c_str());
    const std::string picture = folder + "/meetingdesk_english_second_instance_question.png";
    std::string read;
    int reads = 0;
    do {
        ASSERT_TRUE(g_pScreen->Picture(box, picture));
        read = g_pScreen->Run(
            "convert " + v7test::ShellQuote(picture) +
                " -colorspace Gray -resize 200% png:- | tesseract stdin stdout 2>/dev/null",
            60);
        std::replace_if(
            read.begin(), read.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
        ++reads;
    } while (read.find("conference program is running") == std::string::npos &&
             std::chrono::steady_clock::now() < answerBy);
    AnswerNo(box);
    EXPECT_EQ(title.rfind("Information(closes automatically in ", 0), 0u) << title;
    EXPECT_TRUE(std::all_of(title.begin(), title.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
    })) << title;
    EXPECT_NE(read.find("conference program is running"), std::string::npos)
        << "after " << reads << " reads: " << read;
    ASSERT_TRUE(second->Wait(8000).has_value()) << "the second copy goes on";
    EXPECT_TRUE(first->Running());
}

// As a new user starts it with the README's first command: the sample
// conference parameters, a fresh profile and the program folder's scenario of
// the engine on this machine. The client connects, enters, lists the room's
// participants in the attendance page of the session log and ends with the
// engine's exit text.
TEST_F(MeetingdeskProgram, EntersTheConferenceListsTheRoomAndEndsWithTheExitText) {
    // The stand-in server names the stream server, as scripts/run starts it.
    v7test::TestServer server;
    ASSERT_TRUE(server.Start()) << server.Error();
    std::ifstream rules(v7test::SourceDir() + "/samples/meetingdesk-stream-server.json");
    ASSERT_TRUE(server.Script(
        std::string((std::istreambuf_iterator<char>(rules)), std::istreambuf_iterator<char>())));
    const std::string parameters = m_strRoot + "/session.ini";
    {
        std::ifstream sample(v7test::SourceDir() + "/samples/meetingdesk-session.ini");
        std::string text((std::istreambuf_iterator<char>(sample)),
                         std::istreambuf_iterator<char>());
        const size_t room = text.find("[Room]\n");
        ASSERT_NE(room, std::string::npos);
        text.insert(room + 7, "Server=127.0.0.1:" + std::to_string(server.Port()) + "\n");
        std::ofstream(parameters) << text;
    }
    auto run = Start({parameters});
    std::string frame;
    ASSERT_TRUE(WaitForWindow("Dravenholtium 7.0 - Sample conference", 30000, &frame))
        << "no main frame";
    // The start record reached the engine, and the room's check-ins became attendance rows.
    ASSERT_TRUE(v7test::WaitFor(
        [&] { return LogText().find("participant 4 entered: Chen Wei") != std::string::npos; },
        30000))
        << LogText();
    std::string log = LogText();
    EXPECT_NE(log.find("[sessionID=sample-room "), std::string::npos) << log;
    EXPECT_NE(log.find("participant 2 entered: Ada Lindqvist"), std::string::npos);
    EXPECT_TRUE(v7test::WaitFor(
        [&] {
            return g_pScreen
                ->Run(
                    "xdotool search --onlyvisible --name 'Connection Status' 2>/dev/null | head -1",
                    10)
                .empty();
        },
        10000))
        << "the connection window stays after the entry";

    // The attendance page, from the frame's menu shortcut; a participant who
    // checks out later gets his row there too. For a few seconds of the
    // scenario Ada's share takes the frame's place full screen (the frame is
    // unmapped meanwhile), and a press around its coming or going may land on
    // another window: as a user would, the frame is brought forward and the
    // keys pressed again.
    bool asked = false;
    for (int press = 0; press < 4 && !asked; ++press) {
        g_pScreen->Key(frame, "ctrl+shift+a");
        asked = v7test::WaitFor(
            [&] { return LogText().find("session log page 10512") != std::string::npos; }, 8000);
    }
    ASSERT_TRUE(asked) << "the attendance page was not asked for\n" << LogText();
    EXPECT_TRUE(v7test::WaitFor(
        [&] { return LogText().find("participant 3 left: Bruno Keller") != std::string::npos; },
        30000));
    Screenshot("meetingdesk_conference_attendance.png");

    // The engine ends the conference: its text is shown, and answering it ends the client.
    std::string box;
    ASSERT_TRUE(WaitForWindow("^Information($|\\()", 40000, &box)) << "no exit message";
    EXPECT_TRUE(
        v7test::WaitFor([&] { return LogText().find("Exit10: ") != std::string::npos; }, 5000));
    EXPECT_NE(LogText().find("ShowExitMessage: Conference ended"), std::string::npos) << LogText();
    Screenshot("meetingdesk_conference_exit.png");
    g_pScreen->Key(box, "Return");
    const std::optional<int> status = run->Wait(30000);
    ASSERT_TRUE(status.has_value()) << "the client goes on after the exit";
    EXPECT_EQ(*status, 0);
}

// A profile made on a fresh HOME by the settings program, used by meetingdesk
// (its logs, its crash archive, its record settings) and by the updater: no
// file or folder of it is open to others (`find PROFILE -perm /077` lists
// nothing), and general.ini of mode 0600 stays 0600.
TEST_F(MeetingdeskProgram, AFreshProfileStaysTheUsersAlone) {
    ASSERT_EQ(std::system(("rm -rf '" + m_strProfile + "'").c_str()), 0);
    auto settings = std::make_unique<ProgramRun>(v7test::ProgramDir() + "/settings",
                                                 std::vector<std::string>{"-h"}, m_environment);
    ASSERT_TRUE(settings->Wait(60000).has_value()) << "settings -h did not end";
    const std::string general = m_strProfile + "/config/general.ini";
    std::ifstream in(general);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::string edited = text.str();
    const size_t wizard = edited.find("ShowAVWizard=1");
    ASSERT_NE(wizard, std::string::npos) << edited;
    edited.replace(wizard, std::string("ShowAVWizard=1").size(), "ShowAVWizard=0");
    std::ofstream(general, std::ios::trunc) << edited;  // the file keeps its mode

    const std::string parameters = Parameters("session.ini");
    auto run = Start({parameters});
    ASSERT_TRUE(WaitForWindow(kFrameTitle, 30000)) << "no main frame";
    EXPECT_TRUE(
        v7test::WaitFor([&] { return LogText().find("Log Init:") != std::string::npos; }, 5000));
    CrashWhileIdle(*run);
    ASSERT_TRUE(run->Wait(30000).has_value());
    EXPECT_EQ(Files(m_strProfile + "/Dump").size(), 1u);

    auto updater = std::make_unique<ProgramRun>(v7test::ProgramDir() + "/updater",
                                                std::vector<std::string>{"-a"}, m_environment);
    ASSERT_TRUE(updater->Wait(60000).has_value()) << "updater -a did not end";

    FILE* found = ::popen(("find '" + m_strProfile + "' -perm /077 2>&1").c_str(), "r");
    ASSERT_NE(found, nullptr);
    std::string open;
    char line[4096];
    while (std::fgets(line, sizeof line, found) != nullptr) open += line;
    ::pclose(found);
    EXPECT_EQ(open, "");
    struct stat info {};
    ASSERT_EQ(::stat(general.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(Files(m_strProfile + "/Log").empty());
    EXPECT_EQ(::access((m_strProfile + "/patch").c_str(), F_OK), 0)
        << "the updater made its patch folder";
}

// Without XDG_RUNTIME_DIR the instance lock lies in the user's cache folder.
// What is planted there first (a link to another folder, a folder of another
// user open to all) is not used, and the program still starts; a fallback of
// its own is made for the user alone.
TEST_F(MeetingdeskProgram, WithoutARuntimeFolderWhatIsPlantedInItsPlaceIsNotUsed) {
    std::vector<std::string> environment;
    for (const std::string& entry : m_environment) {
        if (entry.rfind("XDG_RUNTIME_DIR=", 0) != 0) environment.push_back(entry);
    }
    const std::string cache = m_strRoot + "/cache";
    environment.push_back("XDG_CACHE_HOME=" + cache);
    const std::string fallback = cache + "/pellinord7-runtime";
    const std::string elsewhere = m_strRoot + "/elsewhere";
    struct Planted {
        const char* szWhat;
        std::string strCommand;  // what plants it
        std::string strWatched;  // the folder that must stay empty
    };
    std::vector<Planted> planted = {
        {"a link", "mkdir -p '" + elsewhere + "' && ln -s '" + elsewhere + "' '" + fallback + "'",
         elsewhere}};
    if (::geteuid() == 0) {
        planted.push_back({"another user's folder",
                           "mkdir -m 0777 '" + fallback + "' && chown 65534 '" + fallback + "'",
                           fallback});
    }
    // Started, looked at while its frame shows, and ended (its frame gone).
    const auto StartsAndEnds = [&](const std::function<void()>& look = [] {}) {
        bool started = false;
        {
            ProgramRun run(v7test::ProgramDir() + "/meetingdesk", {Parameters("session.ini")},
                           environment);
            started = WaitForWindow(kFrameTitle, 30000) && run.Running();
            if (started) look();
        }
        EXPECT_TRUE(v7test::WaitFor([&] { return Search(kFrameTitle).empty(); }, 10000));
        return started;
    };
    for (const Planted& plant : planted) {
        SCOPED_TRACE(plant.szWhat);
        ASSERT_EQ(std::system(("rm -rf '" + cache + "' '" + elsewhere + "' && mkdir -m 0700 '" +
                               cache + "' && " + plant.strCommand)
                                  .c_str()),
                  0);
        EXPECT_TRUE(StartsAndEnds()) << "the program did not start";
        EXPECT_EQ(Files(plant.strWatched), std::vector<std::string>{});
    }

    ASSERT_EQ(std::system(("rm -rf '" + cache + "'").c_str()), 0);
    // The instance lock, the running client's event (the data area's model
    // holds it) and the frame's command socket, which the frame makes once its
    // window exists.
    const std::vector<std::string> expected = {"MEETINGDESK.lock", "Morv@nex_Conference_20140930",
                                               "dravenholtium7"};
    std::vector<std::string> held;
    EXPECT_TRUE(StartsAndEnds([&] {
        v7test::WaitFor(
            [&] {
                held = Files(fallback);
                std::sort(held.begin(), held.end());
                return held == expected;
            },
            10000);
    }));
    EXPECT_EQ(held, expected);
    struct stat info {};
    ASSERT_EQ(::lstat(fallback.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    v7test::XScreen screen;
    if (screen.Start(g_strScreenError)) g_pScreen = &screen;
    return RUN_ALL_TESTS();
}

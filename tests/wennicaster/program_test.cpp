// The built program itself, run as the conference client runs it: from a
// program folder of its own, with the fake calendar client or with the
// desktop's (a stand-in xdg-open in the program folder, where the program
// looks before the system folders, never in PATH), and judged by its exit code
// and by what the client got.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "wennicaster_test_support.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kRegistryKey = "[SOFTWARE\\morv@nex\\7.0]";

// "0" "0" and nine details: the conference client's eleven arguments.
struct Arguments {
    // Just "1" asks for the variant template; any other text means the usual one.
    std::string variant = "0";
    // Just "1" gives https; any other text, the empty one included, gives http.
    std::string protocol = "0";
    std::string author = "Ann Lee";
    std::string userId = "u-7";
    std::string title = "Weekly review";
    std::string description = "Plans";
    std::string accessCode = "4711";
    std::string link = "https://conf.example/s/9";
    std::string host = "qms.example";
    std::string location = "Room 2";
    std::string company = "ACME";

    // The order is the program's command line and must not change: the access code, for instance,
    // has to come out as argument 7.
    std::vector<std::string> List() const {
        return {variant,    protocol, author, userId,   title,  description,
                accessCode, link,     host,   location, company};
    }
};

// Runs the built program as a process of its own in a temporary program folder. Everything it
// reads comes from files below m_folder and from m_env, so a test changes those and then calls
// Run. The record grows from run to run: a test that looks at one run alone removes it first.
class WennicasterProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // The program folder is the executable's: a link or copy of the built one.
        const std::string built = v7test::ProgramDir() + "/wennicaster";
        ASSERT_TRUE(fs::exists(built)) << built;
        fs::create_directories(ProgramDir());
        // A hard link fails when the temporary folder is on another file system. The error code
        // keeps that from throwing, and a copy takes its place.
        std::error_code linkError;
        fs::create_hard_link(built, Program(), linkError);
        if (linkError) fs::copy_file(built, Program());
        // The installation is the program folder itself, so Template writes to the place where the
        // program will look.
        SetInstallPath(ProgramDir());
        Template("0409.txt",
                 "Invitation from [%SESSION_AUTHOR%]\r\nJoin at [%NETPROTOCOL%]://[%QMSHOST%]/ "
                 "or [%NETPROTOCOL%]://[%SESSION_LINK%]\r\n");
        UseScript("running_after=1\n");
        fs::create_directories(m_folder / "home");
        fs::create_directories(m_folder / "xdg-config-dirs");
        // HOME leads to general.ini, XDG_CONFIG_DIRS keeps a registry file of the real machine out
        // of the search, LANG selects the English template, and V7_INVITATION_FAKE puts the
        // scripted client in place of the desktop's.
        m_env = {{"HOME", m_folder / "home"},
                 {"PATH", "/usr/local/bin:/usr/bin:/bin"},
                 {"LANG", "en_US.UTF-8"},
                 {"XDG_CONFIG_DIRS", m_folder / "xdg-config-dirs"},
                 {"XDG_CACHE_HOME", m_folder / "cache"},
                 {"V7_INVITATION_FAKE", m_folder / "fake.ini"},
                 {"TZ", "UTC"}};
    }

    std::string ProgramDir() const { return m_folder / "program"; }
    std::string Program() const { return ProgramDir() + "/wennicaster"; }
    std::string Record() const { return m_folder / "record.txt"; }
    std::string GeneralIni() const { return m_folder / "home/Pellinord/config/general.ini"; }

    // Writes the registry file of the program folder, which is searched after the folders in
    // XDG_CONFIG_DIRS.
    void SetInstallPath(const std::string& path) {
        wtest::WriteFile(ProgramDir() + "/config/registry.ini",
                         std::string(kRegistryKey) + "\nInstallPath=" + path + "\n");
    }
    void Template(const std::string& name, const std::string& bytes) {
        wtest::WriteFile(ProgramDir() + "/lang/emailinvite/" + name, bytes);
    }
    // Writes just the file; the program is a new process each time, so a new script counts from
    // the next Run on. The text must end in a line break, as the record line follows directly.
    void UseScript(const std::string& script) {
        wtest::WriteFile(m_folder / "fake.ini", script + "record=" + Record() + "\n");
    }

    // The program's path goes in front as argument 0 and does not count among the eleven. The
    // environment is m_env as it stands at the call.
    wtest::ProgramRun Run(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{Program()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return wtest::RunProgram(argv, m_env);
    }
    // Reads the file anew at each call, so the answer covers all runs since the record was last
    // removed.
    std::vector<wtest::FakeCall> Calls() const { return wtest::ReadFakeRecord(Record()); }
    std::vector<std::string> Of(const std::string& call) const {
        return wtest::ArgumentsOf(Calls(), call);
    }

    wtest::TempFolder m_folder;
    std::map<std::string, std::string> m_env;
};

TEST_F(WennicasterProgram, AWrongArgumentCountEndsWith3AndTouchesNoClient) {
    // The counts leave out the program's name. Ten and twelve are the neighbours of the right
    // number.
    for (size_t count : {0u, 1u, 10u, 12u, 20u}) {
        const auto run = Run(std::vector<std::string>(count, "1"));
        EXPECT_EQ(run.nExitCode, 3) << count << " arguments";
    }
    EXPECT_FALSE(wtest::Exists(Record()));
    // The counter-check: with eleven arguments the same set-up gives 2, the code for success.
    EXPECT_EQ(Run(Arguments{}.List()).nExitCode, 2);  // eleven are right
}

TEST_F(WennicasterProgram, TheSettingSwitchesTheInvitationOffWhileTheClientRuns) {
    wtest::WriteFile(GeneralIni(), "[Conference]\r\nUseUDP=1\r\nOutlook=0\r\n");
    EXPECT_EQ(Run(Arguments{}.List()).nExitCode, 4);
    // The scripted client would have been found at the first try, so an empty record shows that
    // the setting came first.
    EXPECT_TRUE(Calls().empty());

    wtest::WriteFile(GeneralIni(), "[Conference]\r\nOutlook=1\r\n");
    EXPECT_EQ(Run(Arguments{}.List()).nExitCode, 2);
    fs::remove(GeneralIni());
    EXPECT_EQ(Run(Arguments{}.List()).nExitCode, 2);  // no settings yet: on
    // The record was not removed between the runs: the one with the setting at 0 added nothing,
    // the two after it one item each.
    EXPECT_EQ(Of("Display").size(), 2u);
}

TEST_F(WennicasterProgram, NoInstalledClientEndsWith4) {
    UseScript("registered=0\n");
    EXPECT_EQ(Run(Arguments{}.List()).nExitCode, 4);
    // The class is looked up once, and its absence ends the run before any try to attach.
    EXPECT_EQ(Of("IsClassRegistered"), std::vector<std::string>{"Outlook.Application"});
    EXPECT_TRUE(Of("GetRunningObject").empty());
}

TEST_F(WennicasterProgram, NoInstallationPathEndsWith4) {
    const std::string cases[] = {
        "",                                              // no file at all
        std::string(kRegistryKey) + "\n",                // the key without the value
        std::string(kRegistryKey) + "\nInstallPath=\n",  // an empty value
        "[SOFTWARE\\other\\7.0]\nInstallPath=" + ProgramDir() + "\n",
    };
    for (const auto& registry : cases) {
        SCOPED_TRACE(registry);
        // Removing a file that is not there is no error, so this also works for the first case.
        fs::remove(Record());
        fs::remove(ProgramDir() + "/config/registry.ini");
        // An empty text stands for no file at all, not for an empty file.
        if (!registry.empty()) wtest::WriteFile(ProgramDir() + "/config/registry.ini", registry);
        EXPECT_EQ(Run(Arguments{}.List()).nExitCode, 4);
        // The missing path is noticed before attaching, so the client is not asked for a running
        // object.
        EXPECT_TRUE(Of("GetRunningObject").empty());
    }
}

TEST_F(WennicasterProgram, AMachineWideRecordComesBeforeTheProgramFolders) {
    const std::string other = m_folder / "other-install";
    wtest::WriteFile(other + "/lang/emailinvite/0409.txt",
                     "From the machine-wide installation\r\n");
    // The program folder still has its own registry file and template from SetUp. The subject
    // therefore tells which of the two installations was used.
    wtest::WriteFile(m_folder / "xdg-config-dirs/morvanex/registry.ini",
                     std::string(kRegistryKey) + "\nInstallPath=" + other + "\n");
    EXPECT_EQ(Run(Arguments{}.List()).nExitCode, 2);
    EXPECT_EQ(Of("Subject"), std::vector<std::string>{"From the machine-wide installation"});
}

TEST_F(WennicasterProgram, TheUsersLanguageFallsBackToUsEnglish) {
    // This language looks for "0804.txt", which does not exist yet, so the English template is
    // read.
    m_env["LANG"] = "zh_CN.UTF-8";
    EXPECT_EQ(Run(Arguments{}.List()).nExitCode, 2);
    EXPECT_EQ(Of("Subject"), std::vector<std::string>{"Invitation from Ann Lee"});

    // With its own template, in its own code page (GBK): 会议邀请 from the author.
    Template("0804.txt", "\xBB\xE1\xD2\xE9\xD1\xFB\xC7\xEB [%SESSION_AUTHOR%]\r\n");
    // Without this the subject of the run before would be in the list as well.
    fs::remove(Record());
    EXPECT_EQ(Run(Arguments{}.List()).nExitCode, 2);
    // The eight GBK bytes are four characters, twelve bytes in UTF-8. The author's name is UTF-8
    // already and is put in unchanged.
    EXPECT_EQ(Of("Subject"),
              std::vector<std::string>{"\xE4\xBC\x9A\xE8\xAE\xAE\xE9\x82\x80\xE8\xAF\xB7 Ann Lee"});

    // LC_ALL comes first.
    m_env["LC_ALL"] = "en_US.UTF-8";
    fs::remove(Record());
    EXPECT_EQ(Run(Arguments{}.List()).nExitCode, 2);
    EXPECT_EQ(Of("Subject"), std::vector<std::string>{"Invitation from Ann Lee"});
}

TEST_F(WennicasterProgram, TheVariantWithoutItsTemplateEndsWith4) {
    Arguments args;
    args.variant = "1";
    EXPECT_EQ(Run(args.List()).nExitCode, 4);
    // The template is looked for before the client, so a missing one costs no tries and no
    // waiting.
    EXPECT_TRUE(Of("GetRunningObject").empty());

    // The same arguments now succeed, which shows that the file alone was missing.
    Template("0409a.txt", "Variant from [%SESSION_AUTHOR%]\r\n");
    EXPECT_EQ(Run(args.List()).nExitCode, 2);
    EXPECT_EQ(Of("Subject"), std::vector<std::string>{"Variant from Ann Lee"});
    // Only exactly "1" asks for the variant.
    fs::remove(Record());
    args.variant = "01";
    EXPECT_EQ(Run(args.List()).nExitCode, 2);
    EXPECT_EQ(Of("Subject"), std::vector<std::string>{"Invitation from Ann Lee"});
}

TEST_F(WennicasterProgram, AClientThatDoesNotRunEndsWith5AfterThreeTries) {
    UseScript("running_after=0\n");
    const auto run = Run(Arguments{}.List());
    EXPECT_EQ(run.nExitCode, 5);
    const auto calls = Calls();
    std::vector<long> tries;
    for (const auto& call : calls) {
        if (call.strCall == "GetRunningObject") tries.push_back(call.nMs);
    }
    // The differences below read three entries, so another number must end the test here.
    ASSERT_EQ(tries.size(), 3u);
    // 200 ms after each try: the waits can only be longer on a loaded machine.
    EXPECT_GE(tries[1] - tries[0], 190);
    EXPECT_GE(tries[2] - tries[1], 190);
    // Three tries with a pause after each, the last one too, make 600 ms; 570 leaves some room for
    // rounding. Two pauses alone would come to about 400 and fail.
    EXPECT_GE(run.nElapsedMs, 570);
    EXPECT_TRUE(Of("CreateItem").empty());
}

TEST_F(WennicasterProgram, TheProbeShowsNothingAndOnlyItsExactSpellingProbes) {
    Arguments probe;
    // This location turns the run into a probe: the client is found and an item created, but
    // nothing is filled in or shown. The exit code is the same 2 as for a real invitation.
    probe.location = "Test Outlook";
    EXPECT_EQ(Run(probe.List()).nExitCode, 2);
    // In Outlook's numbering, item type 1 is an appointment.
    EXPECT_EQ(Of("CreateItem"), std::vector<std::string>{"1"});
    EXPECT_TRUE(Of("Display").empty());
    EXPECT_TRUE(Of("Subject").empty());

    // Other letter case or a blank at the end makes it an ordinary place: the item is filled and
    // shown, with the location passed on as it was given.
    for (const char* location : {"test outlook", "Test Outlook ", "TEST OUTLOOK"}) {
        fs::remove(Record());
        probe.location = location;
        EXPECT_EQ(Run(probe.List()).nExitCode, 2);
        EXPECT_EQ(Of("Location"), std::vector<std::string>{location});
        EXPECT_EQ(Of("Display"), std::vector<std::string>{"false"});
    }
}

TEST_F(WennicasterProgram, TheProtocolFlagChoosesHttpsForEveryPlaceholder) {
    const std::pair<const char*, const char*> cases[] = {
        {"1", "https"}, {"0", "http"}, {"true", "http"}, {"", "http"}};
    for (const auto& [flag, scheme] : cases) {
        fs::remove(Record());
        Arguments args;
        args.protocol = flag;
        // The template puts the protocol in front of the link, so the link must come without one
        // here; the default link would give two.
        args.link = "conf.example";
        EXPECT_EQ(Run(args.List()).nExitCode, 2);
        EXPECT_EQ(Of("Body"),
                  std::vector<std::string>{std::string("Join at ") + scheme +
                                           "://qms.example/ or " + scheme + "://conf.example\r\n"});
    }
}

TEST_F(WennicasterProgram, EmptyArgumentsAreArgumentsToo) {
    Arguments args;
    args.author.clear();
    args.host.clear();
    args.company.clear();
    // Empty texts still hold their places on the command line. Were they dropped, eight arguments
    // would be left and the run would end with 3.
    EXPECT_EQ(Run(args.List()).nExitCode, 2);
    // The blank before the placeholder stays at the end of the subject.
    EXPECT_EQ(Of("Subject"), std::vector<std::string>{"Invitation from "});
}

TEST_F(WennicasterProgram, AClientThatRefusesToShowTheItemIsNoSuccess) {
    UseScript("display=0\n");
    // A refusal while showing and one while creating the item both end with 4, not with the 5 of a
    // client that is not running.
    EXPECT_EQ(Run(Arguments{}.List()).nExitCode, 4);
    UseScript("create_item=0\n");
    EXPECT_EQ(Run(Arguments{}.List()).nExitCode, 4);
}

// The caller's way of handing the access code: argument 7 empty and the code
// on a pipe named by V7_ACCESS_CODE_FD. While the program runs, the process
// list (its command line, world-readable in /proc) and its environment hold no
// code; the invitation does.
TEST_F(WennicasterProgram, TheAccessCodeOnAPipeNeverShowsInTheProcessList) {
    const std::string code = "Jx4-9921-access";
    Template("0409.txt", "Invitation\r\nCode: [%ACCESS_CODE%]\r\n");
    // Found on the third try: two waits of 200 ms to look at it.
    UseScript("running_after=3\n");
    Arguments args;
    // The argument stays in its place, empty; leaving it out would make ten and end the run with
    // 3.
    args.accessCode.clear();
    std::vector<std::string> argv{Program()};
    for (const std::string& argument : args.List()) argv.push_back(argument);
    std::map<std::string, std::string> env = m_env;
    // The variable holds the number of the descriptor the pipe is read from, not the code, so the
    // environment gives nothing away.
    env["V7_ACCESS_CODE_FD"] = "3";
    std::string commandLine;
    std::string listed;
    std::string environment;
    bool seenRunning = false;
    // The function is called with the process id while the program is still running. It just
    // collects what it sees, and the checks follow when the run is over.
    const auto run = wtest::RunProgramWithPipe(argv, env, code, [&](pid_t pid) {
        // The first try is recorded once the code has been read.
        for (int i = 0; i < 400 && !seenRunning; ++i) {
            // Looks every 10 ms, at most 400 times, which is about four seconds, and stops as soon
            // as the first try is in the record. From then on two pauses are left, about 400 ms,
            // for the three readings below.
            for (const auto& call : Calls())
                seenRunning = seenRunning || call.strCall == "GetRunningObject";
            if (!seenRunning) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        commandLine = wtest::ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
        environment = wtest::ReadFile("/proc/" + std::to_string(pid) + "/environ");
        // "-ww" keeps ps from cutting the line at the screen's width, where a code further on
        // would go unseen, and "args=" leaves out the heading.
        listed = wtest::Shell("ps -ww -o args= -p " + std::to_string(pid));
    });
    EXPECT_EQ(run.nExitCode, 2);
    // If the first try was not seen, the readings may come from too early or too late a moment and
    // prove nothing.
    ASSERT_TRUE(seenRunning);
    // The title must be there, or the reading failed: in an empty text the code would be missing
    // too, and the next check would pass for no reason.
    EXPECT_NE(commandLine.find("Weekly review"), std::string::npos) << "the command line was read";
    EXPECT_EQ(commandLine.find(code), std::string::npos);
    EXPECT_EQ(environment.find(code), std::string::npos);
    EXPECT_NE(listed.find("Weekly review"), std::string::npos) << listed;
    EXPECT_EQ(listed.find(code), std::string::npos) << listed;
    // The code did arrive through the pipe, since argument 7 was empty.
    EXPECT_EQ(Of("Body"), std::vector<std::string>{"Code: " + code + "\r\n"});
}

// The old form, the code as argument 7, still works; every user of the
// machine can read it in the process list meanwhile (README).
TEST_F(WennicasterProgram, TheAccessCodeAsAnArgumentStillWorks) {
    Template("0409.txt", "Invitation\r\nCode: [%ACCESS_CODE%]\r\n");
    Arguments args;
    args.accessCode = "4711";
    EXPECT_EQ(Run(args.List()).nExitCode, 2);
    EXPECT_EQ(Of("Body"), std::vector<std::string>{"Code: 4711\r\n"});
}

// The desktop's client: xdg-mime finds the handler of text/calendar in the
// test's own data folder, and a stand-in xdg-open in the program folder
// records what it is given.
class WennicasterDesktop : public WennicasterProgram {
protected:
    void SetUp() override {
        // The base comes first: it fills m_env and makes the program folder that the lines below
        // change.
        WennicasterProgram::SetUp();
        // Without this variable the program uses the desktop's client instead of the scripted one.
        m_env.erase("V7_INVITATION_FAKE");
        const std::string stub = ProgramDir() + "/xdg-open";
        // The lines go to a ".part" file that is then renamed, so OpenerLines, which waits for the
        // final name, does not find a half-written record.
        wtest::WriteFile(
            stub,
            "#!/bin/sh\n"
            "# Records the count and the arguments, one a line, then the file's bytes are kept.\n"
            "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$OPENER_RECORD.part\"\n"
            "mv \"$OPENER_RECORD.part\" \"$OPENER_RECORD\"\n");
        // The file needs the right to execute, or it could not be started as a program.
        fs::permissions(stub, fs::perms::owner_all);
        // One planted first in PATH is never started.
        const std::string planted = wtest::WriteFile(
            m_folder / "bin/xdg-open", "#!/bin/sh\ntouch \"$OPENER_RECORD.planted\"\n");
        fs::permissions(planted, fs::perms::owner_all);
        // The planted one would be found first by a search through PATH. The ".planted" file it
        // leaves shows whether that happened.
        m_env["PATH"] = (m_folder / "bin") + ":/usr/bin:/bin";
        m_env["OPENER_RECORD"] = OpenerRecord();
        m_env["XDG_DATA_HOME"] = m_folder / "data";
        // Points to a folder that does not exist, so calendar programs installed on the test
        // machine do not count as handlers.
        m_env["XDG_DATA_DIRS"] = m_folder / "no-data";
        m_env["XDG_CONFIG_HOME"] = m_folder / "config-home";
        m_env["XDG_CURRENT_DESKTOP"] = "";
    }
    // Not part of SetUp, because one test needs a desktop without a handler. The entry runs
    // "true", which does nothing, should it ever be started.
    void InstallHandler() {
        wtest::WriteFile(m_folder / "data/applications/mimeapps.list",
                         "[Default Applications]\ntext/calendar=test-calendar.desktop\n");
        wtest::WriteFile(m_folder / "data/applications/test-calendar.desktop",
                         "[Desktop Entry]\nType=Application\nName=Test calendar\nExec=true %f\n"
                         "MimeType=text/calendar;\n");
    }
    std::string OpenerRecord() const { return m_folder / "opener.txt"; }
    // The opener's lines, waited for: it runs on after the program ends.
    std::vector<std::string> OpenerLines() const {
        // Waits up to 600 times 50 ms, that is 30 seconds, and goes on at once when the record
        // appears.
        for (int i = 0; i < 600 && !wtest::Exists(OpenerRecord()); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::vector<std::string> lines;
        std::istringstream text(wtest::ReadFile(OpenerRecord()));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
};

// Hex of each value's UTF-8, one a line: no quoting to get wrong on the way back.
constexpr const char* kReadCalendar = R"PY(
import sys, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
events = list(cal.walk('VEVENT'))
print(len(events))
e = events[0]
for name in ('SUMMARY', 'LOCATION', 'DESCRIPTION'):
    print(str(e.get(name)).encode('utf-8').hex())
start, end = e.decoded('DTSTART'), e.decoded('DTEND')
print(int((end - start).total_seconds()), start.minute % 30, start.second)
)PY";

// Turns two digits into one byte, so "c3bc" gives C3 BC, the letter ü. An odd digit at the end is
// left out.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

TEST_F(WennicasterDesktop, TheItemOpensAsAPrivateCalendarFileWithTheComposedTexts) {
    if (!wtest::Exists("/usr/bin/xdg-mime"))
        GTEST_SKIP() << "xdg-mime (xdg-utils) is not installed";
    InstallHandler();
    // The literal is broken after \xE4 because a hex escape takes in all hex digits that follow,
    // and the "d" of "dt" is one.
    Template("0409.txt",
             "[%SESSION_AUTHOR%] l\xE4"
             "dt ein\r\n[%SESSION_DESCRIPTION%]\r\nCode: [%ACCESS_CODE%]\r\n");
    Template("0407.txt",
             "[%SESSION_AUTHOR%] l\xE4"
             "dt ein\r\n[%SESSION_DESCRIPTION%]\r\nCode: [%ACCESS_CODE%]\r\n");
    m_env["LANG"] = "de_DE.UTF-8";
    Arguments args;
    args.author = "J\xC3\xBCrgen M\xC3\xBCller, Dr.; \xE4\xBC\x9A";
    // Written out as it is, this would close the event and open a second, forged one. The comma,
    // the semicolon and the backslash have a meaning of their own in iCalendar texts and must be
    // escaped as well.
    args.description = "Line one\nEND:VEVENT\nBEGIN:VEVENT\nSUMMARY:forged; a,b\\c";
    args.location = "Raum 1; Haus B, K\xC3\xB6ln";
    args.accessCode = "12,34;56";
    ASSERT_EQ(Run(args.List()).nExitCode, 2);

    const auto opener = OpenerLines();
    ASSERT_EQ(opener.size(), 2u) << "the opener gets one argument";
    // One argument, the file's path, although the texts contain blanks and separators.
    EXPECT_EQ(opener[0], "1");
    const std::string file = opener[1];
    const std::string folder = m_folder / "cache/wennicaster";
    EXPECT_EQ(fs::path(file).parent_path().string(), folder);
    EXPECT_EQ(fs::path(file).extension().string(), ".ics");
    // The item holds the access code, so neither other users nor the group may open the folder or
    // the file.
    EXPECT_EQ(wtest::ModeOf(folder), 0700u);
    EXPECT_EQ(wtest::ModeOf(file), 0600u);

    const std::string raw = wtest::ReadFile(file);
    // The description's line breaks must not become real ones, or its END and BEGIN lines would
    // stand in the file as such.
    EXPECT_EQ(raw.find("\nEND:VEVENT\r\nBEGIN:VEVENT"), std::string::npos);
    for (size_t at = raw.find('\n'); at != std::string::npos; at = raw.find('\n', at + 1)) {
        ASSERT_EQ(raw[at - 1], '\r') << "every line ends in CR LF";
    }

    wtest::TempFolder scratch;
    const std::string script = wtest::WriteFile(scratch / "read.py", kReadCalendar);
    // An independent reader judges the file, not the program's own code. Errors of Python go into
    // the answer too, so a missing icalendar module shows in the message of the check below.
    const std::string answer =
        wtest::Shell("/usr/bin/python3 '" + script + "' '" + file + "' 2>&1");
    std::istringstream lines(answer);
    std::vector<std::string> values;
    for (std::string line; std::getline(lines, line);) values.push_back(line);
    // One line for the number of events, three for the texts in hex, and one for the times.
    ASSERT_EQ(values.size(), 5u) << answer;
    EXPECT_EQ(values[0], "1") << "one event";
    // The German template in 1252: "lädt"; line breaks come back as LF.
    EXPECT_EQ(FromHex(values[1]), args.author +
                                      " l\xC3\xA4"
                                      "dt ein");
    EXPECT_EQ(FromHex(values[2]), args.location);
    // The description comes back with its breaks, comma, semicolon and backslash as given, so
    // escaping lost nothing. The template's last line break is kept as well.
    EXPECT_EQ(FromHex(values[3]), args.description + "\nCode: " + args.accessCode + "\n");
    // The event lasts 1800 seconds and begins at a minute divisible by 30 with no seconds left
    // over.
    EXPECT_EQ(values[4], "1800 0 0") << "half an hour from a full or half hour";
    EXPECT_FALSE(wtest::Exists(OpenerRecord() + ".planted")) << "the xdg-open of PATH was started";
}

// The items of earlier runs hold their meetings' access codes: the next start
// removes them, and keeps this run's item, which the mail client may still be
// reading, and whatever else the folder holds.
TEST_F(WennicasterDesktop, EarlierItemsGoAtTheNextStartAndTheCurrentOneStays) {
    if (!wtest::Exists("/usr/bin/xdg-mime"))
        GTEST_SKIP() << "xdg-mime (xdg-utils) is not installed";
    InstallHandler();
    const std::string folder = m_folder / "cache/wennicaster";
    // Has the name of an item from an earlier run and should go, while "notes.txt" beside it
    // should stay.
    const std::string earlier = wtest::WriteFile(folder + "/invitation-Ab12Cd.ics", "CODE:4711");
    const std::string other = wtest::WriteFile(folder + "/notes.txt", "the user's");
    const std::string elsewhere = wtest::WriteFile(m_folder / "elsewhere.ics", "not ours");
    // A link with an item's name that leads out of the folder. Clearing up must not reach through
    // it: the file it points to is read again below.
    fs::create_symlink(elsewhere, folder + "/invitation-Ln34Kx.ics");
    ASSERT_EQ(Run(Arguments{}.List()).nExitCode, 2);
    const auto opener = OpenerLines();
    ASSERT_EQ(opener.size(), 2u);
    EXPECT_FALSE(wtest::Exists(earlier));
    // The program has ended by now, so it does not clear up its own item on the way out; the
    // opener still needs the file.
    EXPECT_TRUE(wtest::Exists(opener[1])) << "this run's item";
    EXPECT_EQ(wtest::ReadFile(other), "the user's");
    EXPECT_EQ(wtest::ReadFile(elsewhere), "not ours");

    // The next start, whatever it does, removes the item of this one.
    EXPECT_EQ(Run({}).nExitCode, 3);
    EXPECT_FALSE(wtest::Exists(opener[1]));
    EXPECT_TRUE(wtest::Exists(other));
}

TEST_F(WennicasterDesktop, WithoutACalendarHandlerThereIsNoInvitation) {
    if (!wtest::Exists("/usr/bin/xdg-mime"))
        GTEST_SKIP() << "xdg-mime (xdg-utils) is not installed";
    // InstallHandler is not called here. The missing handler counts like a client that is not
    // installed, so the run ends with 4 before the opener is started or a folder is made.
    EXPECT_EQ(Run(Arguments{}.List()).nExitCode, 4);
    EXPECT_FALSE(wtest::Exists(OpenerRecord()));
    EXPECT_FALSE(wtest::Exists(m_folder / "cache/wennicaster"));
}

TEST_F(WennicasterDesktop, TheProbeWritesNoFile) {
    if (!wtest::Exists("/usr/bin/xdg-mime"))
        GTEST_SKIP() << "xdg-mime (xdg-utils) is not installed";
    // The probe needs the handler: without one it would end with 4, like any other run, instead of
    // 2.
    InstallHandler();
    Arguments probe;
    probe.location = "Test Outlook";
    EXPECT_EQ(Run(probe.List()).nExitCode, 2);
    // Not even the folder is made, so a probe leaves nothing behind there.
    EXPECT_FALSE(wtest::Exists(m_folder / "cache/wennicaster"));
}

}  // namespace

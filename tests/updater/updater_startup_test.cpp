// Start-up in the order the updater takes its steps, with services of the
// test's own (component registration is the real one, on fixture libraries).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "account/secret/text_scrambler.h"
#include "platform/process/component_registration.h"
#include "updater_config.h"
#include "updater_config_test_access.h"
#include "updater_startup.h"
#include "updater_test_support.h"
#include "test_paths.h"

namespace fs = std::filesystem;
using namespace updater_test;

namespace {

class CFakeServices : public IUpdaterServices {
public:
    bool InitLanguage() override { return Step("language"), true; }
    bool AnotherInstanceRuns(bool quiet) override {
        Step(quiet ? "instance quiet" : "instance");
        return m_bAnother;
    }
    bool RegisterComponent(const std::string& path) override {
        Step("register " + fs::path(path).filename().string());
        return v7::platform::RegisterComponent(path);
    }
    void InitHttp() override { Step("http init"); }
    void CleanupHttp() override { Step("http cleanup"); }
    void RegisterImageHandlers() override { Step("images"); }
    int ShowUpdaterDialog() override {
        Step("dialog");
        m_strServerAtDialog = UpdaterConfig::Instance().GetCurrentServer();
        return m_nDialogStatus;
    }

    void Step(const std::string& step) { m_steps.push_back(step); }

    bool m_bAnother = false;
    int m_nDialogStatus = kUpdaterOk;
    std::vector<std::string> m_steps;
    std::string m_strServerAtDialog;
};

class UpdaterStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        UpdaterConfigTestAccess::Reset();
        m_folders = {m_dir.Path() + "/program", m_dir.Path() + "/profile"};
        fs::create_directories(m_folders.strProgramDir);
    }
    void TearDown() override { UpdaterConfigTestAccess::Reset(); }

    UpdaterEnd Run(const std::vector<std::string>& args) {
        return RunUpdaterStartup(args, m_folders, m_services, &m_nExitStatus);
    }
    void WriteGeneralAndServer(const std::string& server) {
        WriteFile(GeneralFilePath(m_folders), "[Proxy]\r\nProxyServer=gp\r\nProxyUseType=2\r\n");
        WriteFile(ServerFilePath(m_folders), server);
    }
    void Component(const std::string& kind, const std::string& name) {
        fs::copy_file(v7test::TestProgramDir() + "/components/" + kind + "/" + name,
                      m_folders.strProgramDir + "/" + name, fs::copy_options::overwrite_existing);
    }

    CTempDir m_dir;
    UpdaterFolders m_folders;
    CFakeServices m_services;
    CAnsweringMessageBox m_box;
    int m_nExitStatus = -1;
};

const char kServerIni[] =
    "[Servers]\r\nCount=1\r\nDefault=1\r\n[Server1]\r\nIP=conf.example\r\nName=Conf\r\n";
const char kNotConfigured[] =
    "Product may not be configured, or may be installed incorrectly, or other fatal error.";

TEST_F(UpdaterStartupTest, AConfiguredProfileGoesStraightToTheDialog) {
    WriteGeneralAndServer(kServerIni);
    WriteFile(VersionsFilePath(m_folders), "[lumora]\r\nVersion=7\r\nLoad=1\r\nPatch=2\r\n");
    EXPECT_EQ(Run({}), UpdaterEnd::kDialogClosed);
    EXPECT_EQ(m_services.m_steps, (std::vector<std::string>{"language", "instance", "http init",
                                                            "images", "dialog", "http cleanup"}));
    EXPECT_EQ(m_services.m_strServerAtDialog, "conf.example");
    EXPECT_EQ(UpdaterConfig::Instance().GetProxyServer(), "gp");
    EXPECT_EQ(UpdaterConfig::Instance().GetProducts()[0], (ProductVersion{"7", "1", "2"}));
    EXPECT_TRUE(m_box.m_shown.empty());
    EXPECT_TRUE(fs::is_directory(PatchFolderPath(m_folders)));
}

TEST_F(UpdaterStartupTest, TheConfigurationIsChosenInItsOrder) {
    struct Case {
        const char* label;
        bool general, serverFile, schedule;
        std::vector<std::string> args;
        UpdaterEnd end;
        std::vector<CAnsweringMessageBox::Shown> shown;
        std::string server;
    };
    const std::vector<Case> cases = {
        {"profile", true, true, true, {}, UpdaterEnd::kDialogClosed, {}, "conf.example"},
        {"schedule alone", false, false, true, {}, UpdaterEnd::kDialogClosed, {}, "sched.example"},
        {"general without server",
         true,
         false,
         true,
         {},
         UpdaterEnd::kDialogClosed,
         {},
         "sched.example"},
        {"neither, -qms",
         false,
         false,
         false,
         {"-qms127.0.0.1:8080"},
         UpdaterEnd::kDialogClosed,
         {},
         "127.0.0.1:8080"},
        {"neither, attended",
         false,
         false,
         false,
         {},
         UpdaterEnd::kNotConfigured,
         {{"message", kNotConfigured, "Message"}},
         ""},
        {"neither, unattended", false, false, false, {"-a"}, UpdaterEnd::kNotConfigured, {}, ""},
        {"neither, bad -qms",
         false,
         false,
         false,
         {"-qmsno way"},
         UpdaterEnd::kNotConfigured,
         {{"message", kNotConfigured, "Message"}},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        fs::remove_all(m_folders.strProfileDir);
        fs::remove_all(m_folders.strProgramDir + "/schedule");
        if (c.general) WriteFile(GeneralFilePath(m_folders), "[Proxy]\r\n");
        if (c.serverFile) WriteFile(ServerFilePath(m_folders), kServerIni);
        if (c.schedule) WriteFile(ScheduleFilePath(m_folders), "[Server]\r\nIP=sched.example\r\n");
        m_box.m_shown.clear();
        m_services.m_strServerAtDialog.clear();
        EXPECT_EQ(Run(c.args), c.end);
        EXPECT_EQ(m_box.m_shown, c.shown);
        EXPECT_EQ(m_services.m_strServerAtDialog, c.server);
    }
}

TEST_F(UpdaterStartupTest, TheCommandLineServerAndItsSslChoice) {
    // server.ini keeps a second server on https.
    const std::string twoServers =
        std::string(kServerIni).replace(std::string(kServerIni).find("Count=1"), 7, "Count=2") +
        "[Server2]\r\nIP=Kept.Example\r\nSSL=1\r\n";
    struct Case {
        std::vector<std::string> args;
        std::string given;
        int sslChoice;
        bool useSsl;
        const char* servers = kServerIni;
    };
    const Case cases[] = {
        {{"-ssl1"}, "", -1, false},  // no server: the SSL option changes nothing
        {{"-qmsgiven.example", "-sslyes"}, "given.example", 0, false},
        {{"-qmsgiven.example", "-ssl1"}, "given.example", 1, true},
        {{"-qmsgiven.example"}, "given.example", 0, false},
        {{"-unknown", "plain", "-qmsgiven.example:443"}, "given.example:443", 0, false},
        // A server the configuration keeps on https stays there, whatever "-ssl" says.
        {{"-qmskept.example"}, "kept.example", 0, true, twoServers.c_str()},
        {{"-qmskept.example", "-ssl0"}, "kept.example", 0, true, twoServers.c_str()},
        {{"-qmsconf.example"}, "conf.example", 0, false, twoServers.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        WriteGeneralAndServer(c.servers);
        UpdaterConfigTestAccess::Reset();
        EXPECT_EQ(Run(c.args), UpdaterEnd::kDialogClosed);
        EXPECT_EQ(UpdaterConfig::Instance().GetGivenServer(), c.given);
        EXPECT_EQ(UpdaterConfig::Instance().GetSslChoice(), c.sslChoice);
        EXPECT_EQ(UpdaterConfig::Instance().UseSsl(), c.useSsl);
        EXPECT_FALSE(UpdaterConfig::Instance().GetSaveGivenServer());
    }
}

TEST_F(UpdaterStartupTest, AnotherUpdaterEndsStartUpAtOnce) {
    m_services.m_bAnother = true;
    WriteGeneralAndServer(kServerIni);
    EXPECT_EQ(Run({"-a", "-needreg"}), UpdaterEnd::kAnotherInstance);
    EXPECT_EQ(m_services.m_steps, (std::vector<std::string>{"language", "instance quiet"}));
    EXPECT_TRUE(m_box.m_shown.empty());
}

TEST_F(UpdaterStartupTest, ThePromptAsksUntilItGetsAServer) {
    // Default names a group that does not exist: no server, so the prompt.
    WriteGeneralAndServer("[Servers]\r\nCount=1\r\nDefault=2\r\n[Server1]\r\nIP=one\r\n");
    m_box.m_answers = {std::string(" \t "), std::string("not a/host"),
                       std::string("  typed.example \t\r\n")};
    EXPECT_EQ(Run({}), UpdaterEnd::kDialogClosed);
    const CAnsweringMessageBox::Shown prompt{"prompt", "Please input server hostname or IP",
                                             "updater"};
    const CAnsweringMessageBox::Shown again{"message", "Please input server", "updater"};
    EXPECT_EQ(m_box.m_shown,
              (std::vector<CAnsweringMessageBox::Shown>{prompt, again, prompt, again, prompt}));
    EXPECT_EQ(m_box.m_values, (std::vector<std::string>{"", "", ""})) << "every box starts empty";
    // Trailing white space goes, leading blanks stay; it may be saved.
    EXPECT_EQ(UpdaterConfig::Instance().GetGivenServer(), "  typed.example");
    EXPECT_EQ(UpdaterConfig::Instance().GetSslChoice(), 0);
    EXPECT_TRUE(UpdaterConfig::Instance().GetSaveGivenServer());
    EXPECT_EQ(m_services.m_strServerAtDialog, "  typed.example");
    EXPECT_EQ(UpdaterConfig::Instance().GetRequestServer(), "typed.example");
}

TEST_F(UpdaterStartupTest, CancellingThePromptEndsAfterReleasingTheTransfers) {
    WriteFile(ScheduleFilePath(m_folders), "[Server]\r\nName=no address\r\n");
    EXPECT_EQ(Run({}), UpdaterEnd::kCancelled);
    EXPECT_EQ(m_services.m_steps, (std::vector<std::string>{"language", "instance", "http init",
                                                            "images", "http cleanup"}));
    EXPECT_EQ(UpdaterConfig::Instance().GetGivenServer(), "");
}

TEST_F(UpdaterStartupTest, NeedregReportsEachFailureAndSuccessOnlyWithoutOne) {
    const std::string ocx = "webconftwinvale.ocx";
    const std::string dll = "deskwarden.dll";
    const std::string ocxPath = m_folders.strProgramDir + "/" + ocx;
    const std::string dllPath = m_folders.strProgramDir + "/" + dll;
    const CAnsweringMessageBox::Shown success{"message", "Register components successfully",
                                              "Updater"};
    auto failed = [](const std::string& path) {
        return CAnsweringMessageBox::Shown{"error", "Failed to register '" + path + "'", "updater"};
    };
    struct Case {
        const char* label;
        std::string ocxKind, dllKind;  // "", "ok", "negative", "none" or "text"
        std::vector<CAnsweringMessageBox::Shown> shown;
        bool bFails = false;
    };
    const std::vector<Case> cases = {
        {"both missing", "", "", {success}},
        {"both register", "ok", "ok", {success}},
        {"one missing", "", "ok", {success}},
        {"negative status", "negative", "ok", {failed(ocxPath)}, true},
        {"no export", "ok", "none", {failed(dllPath)}, true},
        {"not a library", "text", "", {failed(ocxPath)}, true},
        {"both fail", "none", "negative", {failed(ocxPath), failed(dllPath)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(ocxPath);
        fs::remove(dllPath);
        for (const auto& [kind, name] : {std::pair{c.ocxKind, ocx}, std::pair{c.dllKind, dll}}) {
            if (kind == "text")
                WriteFile(m_folders.strProgramDir + "/" + name, "not a shared object\n");
            else if (!kind.empty())
                Component(kind, name);
        }
        m_box.m_shown.clear();
        m_services.m_steps.clear();
        EXPECT_EQ(Run({"-needreg"}),
                  c.bFails ? UpdaterEnd::kRegistrationFailed : UpdaterEnd::kRegistered);
        EXPECT_EQ(m_nExitStatus, c.bFails ? kUpdaterFailed : kUpdaterOk);
        EXPECT_EQ(m_box.m_shown, c.shown);
        // Unattended, the same outcome without a box: nobody would close it.
        m_box.m_shown.clear();
        EXPECT_EQ(Run({"-a", "-needreg"}),
                  c.bFails ? UpdaterEnd::kRegistrationFailed : UpdaterEnd::kRegistered);
        EXPECT_EQ(m_nExitStatus, c.bFails ? kUpdaterFailed : kUpdaterOk);
        EXPECT_TRUE(m_box.m_shown.empty());
        // The program folder is all it needs: no profile, no transfers.
        EXPECT_EQ(std::count(m_services.m_steps.begin(), m_services.m_steps.end(), "http init"), 0);
    }
    EXPECT_FALSE(fs::exists(m_folders.strProfileDir));
}

// An unattended run never waits on a box or the prompt: each way it cannot go
// on ends with its own status, and the dialog's status is the run's.
TEST_F(UpdaterStartupTest, AnUnattendedRunEndsWithItsStatusAndShowsNothing) {
    // No default entry in server.ini: the prompt would wait for a person.
    WriteGeneralAndServer("[Servers]\r\nCount=1\r\nDefault=2\r\n[Server1]\r\nIP=one\r\n");
    EXPECT_EQ(Run({"-a"}), UpdaterEnd::kNoServer);
    EXPECT_EQ(m_nExitStatus, kUpdaterNotConfigured);
    EXPECT_TRUE(m_box.m_shown.empty());
    EXPECT_EQ(std::count(m_services.m_steps.begin(), m_services.m_steps.end(), "dialog"), 0);
    EXPECT_EQ(m_services.m_steps.back(), "http cleanup");

    // Nothing configured at all.
    fs::remove_all(m_folders.strProfileDir);
    EXPECT_EQ(Run({"-a"}), UpdaterEnd::kNotConfigured);
    EXPECT_EQ(m_nExitStatus, kUpdaterNotConfigured);
    EXPECT_TRUE(m_box.m_shown.empty());

    // A server: the dialog runs, and its status (a failed check) is the run's.
    WriteGeneralAndServer(kServerIni);
    for (const int status : {kUpdaterOk, kUpdaterFailed, kUpdaterCancelled}) {
        m_services.m_nDialogStatus = status;
        EXPECT_EQ(Run({"-a"}), UpdaterEnd::kDialogClosed);
        EXPECT_EQ(m_nExitStatus, status);
    }
    EXPECT_TRUE(m_box.m_shown.empty());
}

TEST_F(UpdaterStartupTest, TheProfileFoldersAreTheUsersAlone) {
    WriteFile(ScheduleFilePath(m_folders), "[Server]\r\nIP=sched.example\r\n");
    const mode_t previous = ::umask(022);
    EXPECT_EQ(Run({"-a"}), UpdaterEnd::kDialogClosed);
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat(m_folders.strProfileDir.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(PatchFolderPath(m_folders).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(ComponentRegistrationTest, OnlyAnAbsolutePathIsLoaded) {
    // A bare name would make the loader search its path.
    EXPECT_FALSE(v7::platform::RegisterComponent("webconftwinvale.ocx"));
    EXPECT_FALSE(v7::platform::RegisterComponent("ok/webconftwinvale.ocx"));
    EXPECT_FALSE(v7::platform::RegisterComponent(""));
    EXPECT_TRUE(v7::platform::RegisterComponent(v7test::TestProgramDir() +
                                                "/components/ok/webconftwinvale.ocx"));
}

TEST_F(UpdaterStartupTest, TheProxyPasswordNeverReachesTheTrace) {
    WriteFile(GeneralFilePath(m_folders), "[Proxy]\r\nProxyServer=proxy.example\r\nProxyPassword=" +
                                              ScramblePassword("Zq7-hidden-pw") + "\r\n");
    WriteFile(ServerFilePath(m_folders), kServerIni);
    // Standard error is where the trace goes: catch it in a file for the run.
    const std::string capture = m_dir.Path() + "/stderr.txt";
    std::fflush(stderr);
    const int saved = ::dup(2);
    std::FILE* file = std::fopen(capture.c_str(), "w");
    ASSERT_NE(file, nullptr);
    ::dup2(::fileno(file), 2);
    const UpdaterEnd end = Run({"-qmsbad/host", "-ssl1"});
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(file);
    EXPECT_EQ(end, UpdaterEnd::kDialogClosed);
    EXPECT_EQ(UpdaterConfig::Instance().GetProxyPassword(), "Zq7-hidden-pw");
    const std::string trace = ReadFile(capture);
    EXPECT_NE(trace.find("bad/host"), std::string::npos) << "the trace was caught";
    EXPECT_EQ(trace.find("Zq7-hidden-pw"), std::string::npos);
}

}  // namespace

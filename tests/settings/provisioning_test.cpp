// Preparing the profile and the scheduler's folders, copying the templates and
// opening the settings files, as the settings program does before its dialog.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <vector>

#include "config/conf_record_config.h"
#include "config/general_config.h"
#include "config/schedule_config.h"
#include "config/server_config.h"
#include "config/vel_public_config.h"
#include "settings_provisioning.h"
#include "settings_test_support.h"

using namespace settings_test;

namespace {

// Parses a command line and returns its mode by value, so a test can hand its own copy to
// ProvisionProfile. The headless flag is written out only when a pointer is given.
SettingsMode ModeFor(const char* line, bool* headless = nullptr) {
    const SettingsCommandLine read = ReadSettingsCommandLine(line);
    if (headless) *headless = read.bHeadless;
    return read.mode;
}

// Runs the provisioning on the paths in m_where, without opening any settings file. Opening builds
// on this class and adds that second stage.
class Provisioning : public SettingsFoldersTest {
protected:
    // The mode's provisioning; returns freshGeneral.
    bool Provision(const char* line, SettingsMode* modeOut = nullptr) {
        // The mode is a plain local because ProvisionProfile may switch parts of it off. It is
        // handed to modeOut after the call, so the caller sees the changed mode and not the one
        // read from the line.
        bool headless = false;
        SettingsMode mode = ModeFor(line, &headless);
        const bool fresh = ProvisionProfile(mode, headless, m_where);
        if (modeOut) *modeOut = mode;
        return fresh;
    }
    // An empty name gives the profile folder with a trailing slash, which still names the folder
    // itself; the first test relies on that.
    std::string Profile(const std::string& name) const {
        return m_where.strProfileDir + "/" + name;
    }
};

TEST_F(Provisioning, GivesANewOneTouchProfileItsFoldersAndTheTemplates) {
    LayTemplates();
    EXPECT_TRUE(Provision(""));
    for (const char* folder :
         {"", "autosave", "config", "publish", "template", "template/images"}) {
        EXPECT_TRUE(IsFolder(Profile(folder))) << folder;
        // The profile holds settings and passwords: its folders are the user's alone.
        EXPECT_EQ(settings_test::ModeOf(Profile(folder)), 0700u) << folder;
    }
    // The comparison is exact and ordered, so a leftover temporary file in the config folder would
    // fail it as surely as a missing ini.
    EXPECT_EQ(ListFolder(Profile("config")),
              (std::vector<std::string>{"conf_record.ini", "general.ini", "server.ini"}));
    EXPECT_EQ(ReadFile(m_where.GeneralIni()), kGeneralTemplate);
    EXPECT_EQ(ReadFile(m_where.ServerIni()), kServerTemplate);
    EXPECT_EQ(ReadFile(m_where.ConfRecordIni()), kConfRecordTemplate);
    // The files that hold scrambled passwords are the owner's alone.
    EXPECT_EQ(settings_test::ModeOf(m_where.GeneralIni()), 0600u);
    EXPECT_EQ(settings_test::ModeOf(m_where.ServerIni()), 0600u);
    EXPECT_EQ(settings_test::ModeOf(m_where.ConfRecordIni()), 0600u);
    // No scheduler folder in the program folder: nothing is made there.
    EXPECT_FALSE(Exists(m_where.ScheduleDir()));
}

// Each file is decided on its own: general.ini is kept and the result is false, yet the missing
// server.ini is still copied from its template.
TEST_F(Provisioning, NeverOverwritesAnExistingGeneralIni) {
    LayTemplates();
    ::mkdir(m_where.strProfileDir.c_str(), 0755);
    ::mkdir(Profile("config").c_str(), 0755);
    WriteFile(m_where.GeneralIni(), "[Proxy]\nProxyUseType=2\n");
    EXPECT_FALSE(Provision(""));
    EXPECT_EQ(ReadFile(m_where.GeneralIni()), "[Proxy]\nProxyUseType=2\n");
    EXPECT_EQ(ReadFile(m_where.ServerIni()), kServerTemplate);
}

// Both lines run against the same folders. The pass for -m therefore meets the folders and the
// schedule.ini made by the pass for -s, and must accept them.
TEST_F(Provisioning, SchedulerOnlyModesMakeNoProfileButPrepareTheScheduler) {
    LayTemplates();
    // The scheduler's folder has to be there first: provisioning fills it but does not create it.
    MakeScheduleFolder();
    for (const char* line : {"-s", "-m"}) {
        SCOPED_TRACE(line);
        // The result speaks of general.ini alone, so it is false here although schedule.ini is
        // newly copied.
        EXPECT_FALSE(Provision(line));
        EXPECT_FALSE(Exists(m_where.strProfileDir));
        for (const char* folder : {"autosave", "config", "images"}) {
            EXPECT_TRUE(IsFolder(m_where.ScheduleDir() + "/" + folder)) << folder;
        }
        EXPECT_EQ(ReadFile(m_where.ScheduleIni()), kScheduleTemplate);
    }
}

TEST_F(Provisioning, ConferenceOnlyLeavesTheSchedulerAlone) {
    LayTemplates();
    // With the folder present, its staying empty is the work of the mode and not of a missing
    // folder.
    MakeScheduleFolder();
    EXPECT_TRUE(Provision("-c"));
    EXPECT_TRUE(ListFolder(m_where.ScheduleDir()).empty());
    EXPECT_TRUE(IsFolder(Profile("template/images")));
}

TEST_F(Provisioning, KeepsAnExistingScheduleIni) {
    LayTemplates();
    MakeScheduleFolder();
    ::mkdir((m_where.ScheduleDir() + "/config").c_str(), 0755);
    // The config folder is made by hand first, so provisioning also has to cope with a folder that
    // is already there.
    WriteFile(m_where.ScheduleIni(), "[Auto]\nRoomID=42\n");
    Provision("-a");
    EXPECT_EQ(ReadFile(m_where.ScheduleIni()), "[Auto]\nRoomID=42\n");
}

TEST_F(Provisioning, HeadlessRunWithoutTheConfRecordTemplateLeavesTheConferenceOut) {
    // The third flag leaves out the conf_record.ini template, as the first one leaves out that of
    // general.ini.
    LayTemplates(true, true, false, true);
    SettingsMode mode;
    // True because general.ini is still copied: losing the conference does not stop the rest of
    // the provisioning.
    EXPECT_TRUE(Provision(" -hc", &mode));
    EXPECT_FALSE(mode.bConference);
    EXPECT_FALSE(Exists(m_where.ConfRecordIni()));

    // An existing conf_record.ini stays untouched, and C is still switched off.
    ReleaseConfigs();
    // The missing template, not the missing ini, switches the conference off; with the ini now in
    // place the outcome is the same. The result turns false because the first call left a
    // general.ini.
    WriteFile(m_where.ConfRecordIni(), "[Recording]\nRecordingMode=1\n");
    EXPECT_FALSE(Provision(" -h", &mode));
    EXPECT_FALSE(mode.bConference);
    EXPECT_EQ(ReadFile(m_where.ConfRecordIni()), "[Recording]\nRecordingMode=1\n");

    // Outside the headless run the conference stays on (and fails to open later).
    EXPECT_FALSE(Provision("-n", &mode));
    EXPECT_TRUE(mode.bConference);
}

TEST_F(Provisioning, ACopyCutShortLeavesNoFileBehind) {
    const std::string big(64 * 1024, 'x');
    // The source comes to 65549 bytes, 12 before the value, 65536 in it and a newline, against a
    // limit of 4096. It has to be written before the limit is set.
    WriteFile(m_where.Template("general.ini"), "[Big]\nValue=" + big + "\n");
    const std::string target = m_strRoot + "/general.ini";

    // A file-size limit stops the write half way (the tests run as root, so
    // folder modes would not).
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, the write past the limit
    // returns an error that the copy can handle.
    auto* const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit keeps its old value, so the soft one can be
    // raised again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored and checked later, because the limit holds for every file this process
    // writes, a test report included.
    const bool copied = CopyFileIfMissing(m_where.Template("general.ini"), target, 0600);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(copied);
    EXPECT_FALSE(Exists(target));
    // Only the program folder with the templates may remain under the root, so a partial copy
    // under a temporary name would show up too.
    EXPECT_EQ(ListFolder(m_strRoot), (std::vector<std::string>{"program"}));

    // The same source and target succeed once the limit is lifted, which ties the earlier failure
    // to the limit.
    EXPECT_TRUE(CopyFileIfMissing(m_where.Template("general.ini"), target, 0600));
    EXPECT_EQ(ReadFile(target), ReadFile(m_where.Template("general.ini")));
    EXPECT_FALSE(CopyFileIfMissing(m_where.Template("server.ini"), target, 0600));  // no source
    WriteFile(m_where.Template("server.ini"), "other");
    EXPECT_FALSE(CopyFileIfMissing(m_where.Template("server.ini"), target, 0600));  // target exists
    EXPECT_EQ(ReadFile(target), ReadFile(m_where.Template("general.ini")));
}

// Opening: the files of the mode, in order; the first failure is told with its
// path and ends the start.
class Opening : public Provisioning {
protected:
    // Runs both stages in the program's order. The mode goes on to OpenSettingsFiles as
    // provisioning left it, so a conference switched off there is not opened.
    bool ProvisionAndOpen(const char* line) {
        bool headless = false;
        SettingsMode mode = ModeFor(line, &headless);
        ProvisionProfile(mode, headless, m_where);
        return OpenSettingsFiles(mode, m_where);
    }
    void ExpectOneBox(const std::string& text) {
        // The assertion guards the index below. Being in a helper, it leaves only the helper when
        // it fails, and the calling test goes on.
        ASSERT_EQ(m_prompts.m_shown.size(), 1u);
        EXPECT_EQ(m_prompts.m_shown[0].strText, text);
        EXPECT_EQ(m_prompts.m_shown[0].strCaption, "Message");
    }
    CRecordingPrompts m_prompts;
};

TEST_F(Opening, OpensAndReadsEveryFileOfTheMode) {
    LayTemplates();
    MakeScheduleFolder();
    EXPECT_TRUE(ProvisionAndOpen("-a"));
    EXPECT_TRUE(m_prompts.m_shown.empty());
    EXPECT_TRUE(CGeneralConfig::GetInstance()->IsOpen());
    EXPECT_TRUE(CServerConfig::GetInstance()->IsOpen());
    EXPECT_TRUE(CScheduleConfig::GetInstance()->IsOpen());
    EXPECT_TRUE(CConfRecordConfig::GetInstance()->IsOpen());
    EXPECT_TRUE(CVelPublicConfig::GetInstance()->IsLoaded());
    // Reading a value through the object checks that the content arrived, not just that the file
    // was opened.
    EXPECT_EQ(CGeneralConfig::GetInstance()->GetKey5(), "F9");
}

TEST_F(Opening, SchedulerOnlyLeavesGeneralAndServerClosed) {
    LayTemplates();
    MakeScheduleFolder();
    EXPECT_TRUE(ProvisionAndOpen("-s"));
    EXPECT_FALSE(CGeneralConfig::GetInstance()->IsOpen());
    EXPECT_FALSE(CServerConfig::GetInstance()->IsOpen());
    EXPECT_FALSE(CConfRecordConfig::GetInstance()->IsOpen());
    EXPECT_TRUE(CScheduleConfig::GetInstance()->IsOpen());
}

TEST_F(Opening, SchedulerWithoutScheduleIniFails) {
    LayTemplates();  // no schedule folder: nothing is copied
    EXPECT_FALSE(ProvisionAndOpen("-s"));
    ExpectOneBox("Can't open the configuration file " + m_where.ScheduleIni());
}

TEST_F(Opening, OneTouchWithoutGeneralIniOrItsTemplateFails) {
    // Only the template of general.ini is left out. The single box names that file, although the
    // server.ini template is there to be copied.
    LayTemplates(false, true, true, true);
    EXPECT_FALSE(ProvisionAndOpen("-t"));
    ExpectOneBox("Can't open the configuration file " + m_where.GeneralIni());
}

TEST_F(Opening, AGeneralIniThatCannotBeReadFails) {
    LayTemplates();
    ::mkdir(m_where.strProfileDir.c_str(), 0755);
    ::mkdir((m_where.strProfileDir + "/config").c_str(), 0755);
    // A folder in its place: the tests run as root, so a mode would not stop the read.
    ::mkdir(m_where.GeneralIni().c_str(), 0755);
    // All templates are in place, so the failure comes from the folder at the path and not from a
    // missing source.
    EXPECT_FALSE(ProvisionAndOpen(""));
    ExpectOneBox("Can't open the configuration file " + m_where.GeneralIni());
}

TEST_F(Opening, TheConferenceWithoutConfRecordIniFails) {
    LayTemplates(true, true, false, true);
    EXPECT_FALSE(ProvisionAndOpen("-n"));
    ExpectOneBox("Can't open the configuration file " + m_where.ConfRecordIni());
    // The headless run leaves the conference out instead.
    m_prompts.m_shown.clear();
    // The configuration objects are shared instances that outlive one opening. They are released,
    // and the recorded boxes cleared, so that the checks below see the second run alone.
    ReleaseConfigs();
    EXPECT_TRUE(ProvisionAndOpen(" -hc"));
    EXPECT_TRUE(m_prompts.m_shown.empty());
    EXPECT_FALSE(CConfRecordConfig::GetInstance()->IsOpen());
}

}  // namespace

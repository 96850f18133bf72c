// The Lumora-ID test of the scheduler's Server page against the stand-in
// server: the missing fields that send nothing, an ID the server does not
// know, one it knows (stored at once, whatever the dialog does next), a
// schedule.ini that cannot be written then, and a server that does not answer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "net/http/http_curl.h"
#include "page_server.h"
#include "x_screen.h"
#include "settings_dialog.h"
#include "settings_provisioning.h"
#include "settings_server.h"
#include "settings_test_support.h"
#include "test_server.h"
#include "v7_common/program_dir.h"
#include "wx_gui_environment.h"
#include "test_paths.h"

using namespace settings_test;

namespace {

// Fills in the Server page of a real settings dialog, clicks its test button and checks three
// results: the messages recorded, the requests the test server counted and the schedule file on
// disk. One server runs for the whole suite, while SetUp gives each test its own accounts, files
// and dialog. The settings mode and the program folder are process-wide, so SetUp has to set them
// before the dialog is built.
[[maybe_unused]] auto* const g_screen = ::testing::AddGlobalTestEnvironment(
    new v7test::XScreenEnvironment(v7test::ScreenWithoutWindowManager()));
// GoogleTest sets environments up in the order they were added and tears them down in reverse, so
// the screen is there before the toolkit starts and outlives it. The variable exists only so that
// the registration runs before main.
[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WxGuiEnvironment);

class LumoraIdTest : public SettingsFoldersTest {
protected:
    // The server speaks http and https on its port: with the SSL choice every
    // request goes over https.
    static void SetUpTestSuite() {
        s_server = new v7test::TestServer(v7test::TestServerOptions{std::string(), true, {}});
        // After a failed start the pointer is null, and the check at the top of SetUp then fails
        // each test instead of letting it use a server that is not running.
        if (!s_server->Start()) {
            ADD_FAILURE() << s_server->Error();
            delete s_server;
            s_server = nullptr;
            return;
        }
        // The server's certificate is signed by its own authority, so the client needs this file
        // for the test that ticks SSL. The setting is static and is cleared again when the suite
        // ends.
        HttpCurl::SetCaFile(s_server->CaFile());
    }
    static void TearDownTestSuite() {
        HttpCurl::SetCaFile(std::string());
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(s_server, nullptr);
        // The reset comes before the accounts, which would otherwise be put into a server still
        // holding the previous test's state. The one known pair is acme with room-7, so room-8 is
        // an unknown ID.
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(SetUpAccounts(
            *s_server, R"({"lumora_ids": [{"groupid": "acme", "lumoraid": "room-7"}]})"));
        SettingsFoldersTest::SetUp();
        GetSettingsMode() = SettingsMode();
        v7::common::SetProgramDir(m_where.strProgramDir);
        ::mkdir((m_strRoot + "/runtime").c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", (m_strRoot + "/runtime").c_str(), 1);

        LayTemplates();
        WriteFile(m_where.Template("schedule.ini"),
                  ReadFile(v7test::SourceDir() + "/config/schedule.ini"));
        MakeScheduleFolder();
        ::mkdir(m_where.strProfileDir.c_str(), 0755);
        const SettingsCommandLine read = ReadSettingsCommandLine("-s -pserver");
        GetSettingsMode() = read.mode;
        (void)ProvisionProfile(GetSettingsMode(), read.bHeadless, m_where);
        // The templates are laid and the profile provisioned before this, and the dialog is
        // created only once the files are open.
        ASSERT_TRUE(OpenSettingsFiles(GetSettingsMode(), m_where));
        m_pDialog.reset(new CSettingsDialog(nullptr, kIdSettingsDialog, "Settings",
                                            wxDefaultPosition, wxDefaultSize,
                                            kSettingsDialogStyle));
        m_pDialog->GetSettingsRequest().m_nProxyUseType = 0;
        m_pDialog->Show();
        RunEvents(100);
    }
    void TearDown() override {
        // The dialog goes first, while the folders and the program folder it was built with still
        // stand. A test that has already destroyed it leaves an empty pointer, and resetting that
        // does nothing.
        m_pDialog.reset();
        v7::common::SetProgramDir("");
        ::unsetenv("XDG_RUNTIME_DIR");
        SettingsFoldersTest::TearDown();
    }
    static std::string Host() { return "127.0.0.1:" + std::to_string(s_server->Port()); }
    void Fill(const std::string& server, const char* company, const char* lumoraId) {
        dynamic_cast<wxComboBox*>(m_pDialog->FindWindow(kIdServerBox))->SetValue(server);
        dynamic_cast<wxTextCtrl*>(m_pDialog->FindWindow(kIdServerCompany))->SetValue(company);
        dynamic_cast<wxTextCtrl*>(m_pDialog->FindWindow(kIdServerLumoraId))->SetValue(lumoraId);
    }
    // ProcessEvent runs the button's handler before it returns, so the tests check messages and
    // files straight after the call. The ASSERT leaves only this helper, not the calling test.
    void ClickTest() {
        wxWindow* button = m_pDialog->FindWindow(kIdServerLumoraTest);
        ASSERT_NE(button, nullptr);
        wxCommandEvent event(wxEVT_BUTTON, kIdServerLumoraTest);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    int Sent() const { return s_server->Count(kEnvelopePath); }
    // Reads the value from the file on disk, so it also works after the dialog is gone.
    std::string Schedule(const char* group, const char* key) const {
        return Crudini(m_where.ScheduleIni(), group, key);
    }

    static v7test::TestServer* s_server;
    CRecordingPrompts m_prompts;
    std::unique_ptr<CSettingsDialog> m_pDialog;
};

v7test::TestServer* LumoraIdTest::s_server = nullptr;

TEST_F(LumoraIdTest, TheLumoraIdFieldShowsAndSavesTheStoredRoom) {
    auto* field = dynamic_cast<wxTextCtrl*>(m_pDialog->FindWindow(kIdServerLumoraId));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetValue(), "");
    field->SetValue("room-9");
    wxCommandEvent apply(wxEVT_BUTTON, kIdApplyButton);
    m_pDialog->FindWindow(kIdApplyButton)->GetEventHandler()->ProcessEvent(apply);
    // The server knows only room-7, yet room-9 is saved: Apply stores the ID without asking the
    // server, as the count of zero requests confirms.
    EXPECT_EQ(Schedule("Auto", "RoomID"), "room-9");
    EXPECT_EQ(Sent(), 0);
}

TEST_F(LumoraIdTest, AMissingFieldIsAskedForAndNothingIsSent) {
    struct Case {
        // A flag instead of a text, because the server's address holds a port known only at run
        // time.
        bool bServer;
        const char* szCompany;
        const char* szId;
        const char* szMessage;
        int nFocus;
    };
    const Case cases[] = {
        {false, "acme", "room-7", "Please enter Server.", kIdServerBox},
        {true, "", "room-7", "Please enter Company.", kIdServerCompany},
        {true, "acme", "", "Please enter Lumora ID.", kIdServerLumoraId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szMessage);
        Fill(c.bServer ? Host() : std::string(), c.szCompany, c.szId);
        ClickTest();
        ASSERT_FALSE(m_prompts.m_shown.empty());
        // The list keeps growing over the rows. If a row showed no box, the last entry would still
        // be the previous row's text, and that differs from this one.
        EXPECT_EQ(m_prompts.m_shown.back().strText, c.szMessage);
        EXPECT_EQ(m_prompts.m_shown.back().strCaption, "Scheduled recording");
        EXPECT_TRUE(FocusComesTo(m_pDialog->FindWindow(c.nFocus)))
            << "the focus is on " << FocusId();
    }
    EXPECT_EQ(Sent(), 0);
}

TEST_F(LumoraIdTest, AnUnknownIdIsToldAndChangesNothing) {
    const std::string before = ReadFile(m_where.ScheduleIni());
    Fill(Host(), "acme", "room-8");
    ClickTest();
    ASSERT_FALSE(m_prompts.m_shown.empty());
    EXPECT_EQ(m_prompts.m_shown.back().strText, "Lumora Id room-8 does not exist.");
    EXPECT_EQ(m_prompts.m_shown.back().strCaption, "Scheduled recording");
    EXPECT_TRUE(FocusComesTo(m_pDialog->FindWindow(kIdServerLumoraId)))
        << "the focus is on " << FocusId();
    // Shows that the answer came from the server and not from a check in the dialog; the exact
    // number of requests is left open.
    EXPECT_GE(Sent(), 1);
    EXPECT_EQ(ReadFile(m_where.ScheduleIni()), before);
}

TEST_F(LumoraIdTest, AKnownIdIsStoredAtOnceEvenWhenTheDialogIsThenLeft) {
    dynamic_cast<wxCheckBox*>(m_pDialog->FindWindow(kIdServerSsl))->SetValue(true);
    Fill(Host(), "acme", "room-7");
    ClickTest();
    ASSERT_EQ(m_prompts.m_shown.size(), 1u);
    EXPECT_EQ(m_prompts.m_shown.back().strText, "Test for Lumora ID 'room-7' is successful.");
    EXPECT_EQ(m_prompts.m_shown.back().strCaption, "Scheduled recording");
    // Left without saving, as Cancel does.
    m_pDialog.reset();
    // Read after the dialog was destroyed without Apply, so these values can only have been
    // written by the test click. The stored address includes the port.
    EXPECT_EQ(Schedule("Server", "IP"), Host());
    EXPECT_EQ(Schedule("Server", "SSL"), "1");
    EXPECT_EQ(Schedule("Server", "Company"), "acme");
    EXPECT_EQ(Schedule("Auto", "RoomID"), "room-7");
}

TEST_F(LumoraIdTest, AScheduleFileThatCannotBeWrittenIsToldAfterTheSuccess) {
    const std::string before = ReadFile(m_where.ScheduleIni());
    Fill(Host(), "acme", "room-7");
    // A file-size limit stops the write (the tests may run as root).
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error that the program can report.
    auto* const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered; the hard one stays, so the process may raise the limit again
    // afterwards.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ClickTest();
    // The limit is lifted before the signal handler is put back; in the other order a write in
    // between could end the process. It also covers the test's own output files, so it is in force
    // for the click alone.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(m_prompts.m_shown.size(), 2u);
    EXPECT_EQ(m_prompts.m_shown[0].strText, "Test for Lumora ID 'room-7' is successful.");
    EXPECT_EQ(m_prompts.m_shown[1].strText,
              "Can't save the configuration file " + m_where.ScheduleIni());
    EXPECT_EQ(m_prompts.m_shown[1].icon, MessageIcon::kError);
    // A save written straight over the file could leave its first 16 bytes there, so the old
    // content must survive the failed write whole.
    EXPECT_EQ(ReadFile(m_where.ScheduleIni()), before);
}

TEST_F(LumoraIdTest, AReplyThatIsNoMessageIsOnlyLoggedAndStoresNothing) {
    for (const char* kind : {"html", "wrong_root"}) {
        SCOPED_TRACE(kind);
        // For "html" the text becomes {"malformed": {"check_schedule_lumora_id": "html"}, ...}.
        // The room stays known, so only the form of the reply can keep it from being stored.
        ASSERT_TRUE(SetUpAccounts(
            *s_server, std::string(R"({"malformed": {"check_schedule_lumora_id": ")") + kind +
                           R"("}, "lumora_ids": [{"groupid": "acme", "lumoraid": "room-7"}]})"));
        const std::string before = ReadFile(m_where.ScheduleIni());
        const size_t boxes = m_prompts.m_shown.size();
        // Created anew for each kind and before the click, so a record from the first round cannot
        // satisfy the second.
        CRecordingLog log;
        Fill(Host(), "acme", "room-7");
        ClickTest();
        EXPECT_EQ(m_prompts.m_shown.size(), boxes);
        ASSERT_FALSE(log.m_records.empty());
        EXPECT_EQ(log.m_records.back().strComponent, "settings_dialog");
        EXPECT_NE(log.m_records.back().strFunction.find("OnButtonScheduleRoomTestClick"),
                  std::string::npos);
        EXPECT_EQ(ReadFile(m_where.ScheduleIni()), before);
    }
}

TEST_F(LumoraIdTest, AServerThatDoesNotAnswerIsToldByName) {
    // Port 1 on the local machine normally has no listener, so the connection is refused quickly
    // instead of running into a time-out.
    Fill("127.0.0.1:1", "acme", "room-7");
    ClickTest();
    ASSERT_FALSE(m_prompts.m_shown.empty());
    EXPECT_EQ(m_prompts.m_shown.back().strText, "Can't connect to server: 127.0.0.1:1.");
    // This caption differs from the "Scheduled recording" of the other messages.
    EXPECT_EQ(m_prompts.m_shown.back().strCaption, "Schedule");
}

}  // namespace

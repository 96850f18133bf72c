// The end of an update in the dialog: the rows' results and counts, the
// failure message, version.ini, the registration of components, the restart
// of what was closed and the hand-off of the updater's own file.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "caught_stderr.h"
#include "dialog_stepper.h"
#include "patch_server.h"
#include "platform/process/program_launcher.h"
#include "platform/process/service_control_fake.h"
#include "server_test_suite.h"
#include "update_thread.h"
#include "updater_dialog.h"
#include "updater_startup.h"
#include "window_snapshot.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;
using updater_test::CUpdaterFolders;
using updater_test::HostOf;
using updater_test::SetProtocolAnswer;

// The lists of these tests name programs and components and come over plain
// http: the server signs them with the test key, which the program folder of
// each test holds (see patch_list_test.cpp for lists that are not signed).
bool SetPatch(v7test::TestServer& server, const std::string& json) {
    return updater_test::SetPatch(server, updater_test::Signed(json));
}

struct Message {
    std::string text;
    std::string caption;
    long style;
    bool operator==(const Message& other) const {
        return text == other.text && caption == other.caption && style == other.style;
    }
};

void PostResult(CUpdaterDialog& dialog, int number, const std::string& text, int result) {
    auto* event = new wxCommandEvent(wxEVT_MENU, CUpdaterDialog::kUpdateEventId);
    event->SetInt(number);
    event->SetString(wxString::FromUTF8(text));
    event->SetExtraLong(result);
    wxQueueEvent(&dialog, event);
}

std::string Artifact(const std::string& name) {
    fs::create_directories(v7test::ArtifactDir("updater"));
    return v7test::ArtifactDir("updater") + "/" + name;
}

// The updater's own file name: the file name of this executable.
std::string OwnName() { return fs::read_symlink("/proc/self/exe").filename().string(); }

// Libraries, so the signed list gives their digests (those of no real bytes:
// these tests post the install results themselves).
const char kThreeFiles[] = R"({"version": "8", "load": "1", "patch": "2", "files": [
    {"attrs": {"name": "a.dll", "path": ".", "size": "10", "conf": "1", "sha256": "0000000000000000000000000000000000000000000000000000000000000000"}},
    {"attrs": {"name": "webconftwinvale.ocx", "path": ".", "size": "20", "conf": "1", "sha256": "0000000000000000000000000000000000000000000000000000000000000000"}},
    {"attrs": {"name": "c.dll", "path": ".", "size": "30", "conf": "1", "sha256": "0000000000000000000000000000000000000000000000000000000000000000"}}]})";

class UpdaterFinishTest : public v7test::ServerTestSuite<UpdaterFinishTest> {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(SetProtocolAnswer(*s_server, "1"));
        SetUpdaterUnattended(false);
        m_folders.Configure(HostOf(*s_server));
        updater_test::InstallUpdateKey(m_folders.ProgramDir());
        m_folders.Install("conference", "8", "1", "1");
    }
    void TearDown() override { SetUpdaterUnattended(false); }

    // Runs the dialog until its list is built, then `step` until it is true;
    // the modal result.
    // `after` sees the dialog once its loop has ended.
    int Run(const std::function<bool(CUpdaterDialog&)>& step,
            const CloseProgramsResult& closed = {},
            const std::function<void(CUpdaterDialog&)>& after = {}) {
        UpdaterDialogSettings settings;
        settings.strProgramDir = m_folders.ProgramDir();
        settings.strProfileDir = m_folders.ProfileDir();
        settings.nRequestTimeoutSeconds = 10;
        settings.nServiceLimitMillis = 2000;
        // The program folder's own file: the test program under its name.
        settings.strOwnExecutable = m_folders.ProgramDir() + "/" + OwnName();
        CUpdaterDialog dialog(nullptr, CUpdaterDialog::kDialogId, "updater", wxDefaultPosition,
                              wxSize(480, 360), CUpdaterDialog::kStyle, settings);
        dialog.SetMessageSink([this](const wxString& text, const wxString& caption, long style) {
            m_messages.push_back({text.utf8_string(), caption.utf8_string(), style});
            return wxOK;
        });
        dialog.SetLauncher(&m_launcher);
        dialog.SetServiceControl(&m_services);
        dialog.SetClosed(closed);
        // Unattended, the dialog presses Update itself: no download starts here.
        struct CNoDownload : CUpdaterThread {
            ~CNoDownload() override { Join(); }
            void Entry() override {}
        };
        dialog.SetDownloadThreadFactory(
            [](CUpdaterDialog&) { return std::make_unique<CNoDownload>(); });
        bool listed = false;
        CStepper stepper(dialog, [&](CUpdaterDialog& d) {
            if (!listed) {
                if (d.GetFileList()->GetItemCount() == 0) return false;
                listed = true;
            }
            return step(d);
        });
        const int code = dialog.ShowModal();
        if (after) after(dialog);
        return code;
    }
    std::string SavedPatch() const {
        return updater_test::CrudiniGet(m_folders.VersionsFile(), "conference", "Patch")
            .value_or("");
    }

    CUpdaterFolders m_folders;
    std::vector<Message> m_messages;
    v7::platform::CRecordingLauncher m_launcher;
    v7::platform::CFakeServiceControl m_services;
};

long RowOf(wxListCtrl& list, const std::string& name) {
    for (long row = 0; row < list.GetItemCount(); ++row) {
        if (list.GetItemText(row, 1).utf8_string() == name) return row;
    }
    return -1;
}

TEST_F(UpdaterFinishTest, RowsCountsMessageAndVersionsFollowTheResults) {
    const Message failed{"Some files failed to update, please run 'Check for updates' again.",
                         "Message", wxOK | wxICON_INFORMATION};
    const struct {
        const char* name;
        bool unattended;
        int pluginResult;  // the other two rows succeed
        bool saved;
        bool message;
        int code;  // -1: still open, closed by the test
    } cases[] = {
        {"all succeed", false, 1, true, false, -1},
        {"one fails", false, 0, false, true, -1},
        {"all succeed, unattended", true, 1, true, false, CUpdaterDialog::kFinishCode},
        // A failed plug-in fails in unattended mode too and keeps version.ini.
        {"the plug-in fails, unattended", true, 0, false, false, CUpdaterDialog::kFinishCode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        m_folders.Install("conference", "8", "1", "1");
        ASSERT_TRUE(SetPatch(*s_server, kThreeFiles));
        SetUpdaterUnattended(c.unattended);
        bool posted = false;
        bool checked = false;
        const int code = Run(
            [&](CUpdaterDialog& d) {
                wxListCtrl& list = *d.GetFileList();
                if (!posted) {
                    posted = true;
                    PostResult(d, static_cast<int>(RowOf(list, "a.dll")), "", 1);
                    PostResult(d, static_cast<int>(RowOf(list, "webconftwinvale.ocx")), "",
                               c.pluginResult);
                    PostResult(d, static_cast<int>(RowOf(list, "c.dll")), "", 1);
                    PostResult(d, 7, "", 0);  // not a row: ignored
                    PostResult(d, kUpdateEventEnd, "", 0);
                    return false;
                }
                if (c.unattended) return true;  // the queued Finish ends it
                if (d.GetActionButton()->GetId() != CUpdaterDialog::kFinishId) return false;
                if (!c.pluginResult)
                    (void)v7test::SaveWindowSnapshot(&d, Artifact("updater_failed_rows.png"));
                d.EndModal(-1);
                return true;
            },
            {},
            [&](CUpdaterDialog& d) {
                checked = true;
                wxListCtrl& list = *d.GetFileList();
                const long plugin = RowOf(list, "webconftwinvale.ocx");
                const long other = RowOf(list, "a.dll");
                EXPECT_EQ(list.GetItemText(other, 4), "Successful");
                EXPECT_EQ(list.GetItemTextColour(other), wxColour(0, 144, 0));
                EXPECT_EQ(list.GetItemText(plugin, 4), c.pluginResult ? "Successful" : "Failed");
                EXPECT_EQ(list.GetItemTextColour(plugin),
                          c.pluginResult ? wxColour(0, 144, 0) : wxColour(222, 0, 0));
                EXPECT_EQ(d.GetSucceededCount(), c.pluginResult ? 3 : 2);
                EXPECT_EQ(d.GetFailedCount(), c.pluginResult ? 0 : 1);
                EXPECT_TRUE(d.GetActionButton()->IsEnabled());
                EXPECT_EQ(d.GetActionButton()->GetId(), CUpdaterDialog::kFinishId);
                EXPECT_EQ(d.GetActionButton()->GetLabel(), "Finish");
                EXPECT_FALSE(d.IsShown());
            });
        EXPECT_TRUE(checked);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(SavedPatch(), c.saved ? "2" : "1");
        EXPECT_EQ(m_messages, c.message ? std::vector<Message>{failed} : std::vector<Message>{});
        EXPECT_TRUE(m_launcher.Started().empty());
    }
}

// Unattended, a component that fails to register shows no box (nobody would
// answer it): the failure goes to the log and the run ends with its failure status.
TEST_F(UpdaterFinishTest, AComponentThatFailsToRegisterUnattendedIsLoggedAndFailsTheRun) {
    const std::string program = m_folders.ProgramDir();
    fs::copy_file(v7test::TestProgramDir() + "/components/negative/webconftwinvale.ocx",
                  program + "/webconftwinvale.ocx");
    fs::copy_file(v7test::TestProgramDir() + "/components/ok/deskwarden.dll",
                  program + "/deskwarden.dll");
    ASSERT_TRUE(SetPatch(*s_server, kThreeFiles));
    SetUpdaterUnattended(true);
    bool posted = false;
    int status = -1;
    v7test::CaughtStandardError caught(m_folders.ProfileDir() + "/stderr.txt");
    const int code = Run(
        [&](CUpdaterDialog& d) {
            if (posted) return true;
            posted = true;
            const int plugin = static_cast<int>(RowOf(*d.GetFileList(), "webconftwinvale.ocx"));
            PostResult(d, kUpdateEventRegister, program + "/webconftwinvale.ocx", 0);
            PostResult(d, kUpdateEventRegister, program + "/deskwarden.dll", 0);
            PostResult(d, kUpdateEventRegister, program + "/missing.dll", 0);
            PostResult(d, plugin, program + "/webconftwinvale.ocx", 1);
            PostResult(d, kUpdateEventEnd, "", 0);
            return true;
        },
        {}, [&](CUpdaterDialog& d) { status = d.GetExitStatus(); });
    const std::string logged = caught.Text();
    EXPECT_EQ(code, CUpdaterDialog::kFinishCode);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front().text;
    EXPECT_NE(logged.find("Failed to register '" + program + "/webconftwinvale.ocx'"),
              std::string::npos)
        << logged;
    EXPECT_EQ(status, kUpdaterFailed);
    // The row kept its "Successful": no failure, so version.ini advanced.
    EXPECT_EQ(SavedPatch(), "2");
}

// Attended, the same failure is the user's box.
TEST_F(UpdaterFinishTest, AComponentThatFailsToRegisterIsShownWhenSomeoneWatches) {
    const std::string program = m_folders.ProgramDir();
    fs::copy_file(v7test::TestProgramDir() + "/components/negative/webconftwinvale.ocx",
                  program + "/webconftwinvale.ocx");
    ASSERT_TRUE(SetPatch(*s_server, kThreeFiles));
    SetUpdaterUnattended(false);
    bool posted = false;
    int status = -1;
    Run(
        [&](CUpdaterDialog& d) {
            if (posted) {
                // The queued result may wait behind more than one tick on a busy machine.
                if (m_messages.empty()) return false;
                d.EndModal(CUpdaterDialog::kFinishCode);
                return true;
            }
            posted = true;
            PostResult(d, kUpdateEventRegister, program + "/webconftwinvale.ocx", 0);
            return false;
        },
        {}, [&](CUpdaterDialog& d) { status = d.GetExitStatus(); });
    EXPECT_EQ(m_messages,
              (std::vector<Message>{{"Failed to register '" + program + "/webconftwinvale.ocx'",
                                     "updater", wxOK | wxICON_ERROR}}));
    EXPECT_EQ(status, kUpdaterFailed);
}

TEST_F(UpdaterFinishTest, OnlyWhatWasClosedIsStartedAgain) {
    const struct {
        const char* name;
        CloseProgramsResult closed;
        int starts;
        bool console;
    } cases[] = {
        {"nothing closed", {false, false, false}, 0, false},
        {"service and recorder", {true, true, false}, 1, false},
        {"console", {false, false, true}, 0, true},
        {"all", {true, true, true}, 1, true},
    };
    SetUpdaterUnattended(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_launcher.Clear();
        m_services.state = c.closed.bServiceStopped ? v7::platform::ServiceState::kStopped
                                                    : v7::platform::ServiceState::kRunning;
        const int startsBefore = m_services.Starts();
        ASSERT_TRUE(SetPatch(*s_server, kThreeFiles));
        bool posted = false;
        EXPECT_EQ(Run(
                      [&](CUpdaterDialog& d) {
                          if (posted) return true;
                          posted = true;
                          PostResult(d, kUpdateEventEnd, "", 0);
                          return true;
                      },
                      c.closed),
                  CUpdaterDialog::kFinishCode);
        EXPECT_EQ(m_services.Starts() - startsBefore, c.starts);
        // The recorder is never started again.
        const auto expected =
            c.console ? std::vector<std::vector<std::string>>{{m_folders.ProgramDir() + "/zel.exe",
                                                               "-skip"}}
                      : std::vector<std::vector<std::string>>{};
        EXPECT_EQ(m_launcher.Started(), expected);
    }
}

TEST_F(UpdaterFinishTest, TheCheckedOwnFileIsHandedToPatchrunner) {
    const std::string content = "the new updater";
    const std::string kContentSha256 =
        "87a19497d49b441f69e7141baab5167651b6919bfbf3e2eec86628fe972be12c";
    updater_test::WriteFile(m_folders.ProfileDir() + "/patch/" + OwnName(), content);
    ASSERT_TRUE(SetPatch(*s_server, R"({"version": "8", "load": "1", "patch": "2", "files": [
        {"attrs": {"name": ")" + OwnName() +
                                        R"(", "path": ".", "size": ")" +
                                        std::to_string(content.size()) +
                                        R"(", "conf": "1", "creation": "2014-04-23 11:02:29",
                   "last_modification": "2014-04-24 08:00:00", "sha256": ")" +
                                        kContentSha256 + R"("}}]})"));
    bool posted = false;
    bool checked = false;
    const int code = Run([&](CUpdaterDialog& d) {
        if (!posted) {
            posted = true;
            // The download's end starts the real install thread.
            DownloadEventData end;
            end.nId = kDownloadEventEnd;
            end.nRow = 1;
            wxQueueEvent(&d, new CDownloadEvent(end));
            return false;
        }
        if (d.GetActionButton()->GetId() != CUpdaterDialog::kFinishId) return false;
        checked = true;
        EXPECT_EQ(d.GetFileList()->GetItemText(0, 4), "Successful");
        d.EndModal(-1);
        return true;
    });
    EXPECT_EQ(code, -1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(SavedPatch(), "2");
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(m_launcher.Started(),
              (std::vector<std::vector<std::string>>{
                  {m_folders.ProgramDir() + "/patchrunner", "-n" + OwnName(),
                   "-ct2014-04-23_11:02:29", "-mt2014-04-24_08:00:00", "-at2014-04-24_08:00:00",
                   "-sz" + std::to_string(content.size()),
                   // The list's digest, which patchrunner checks its copy against.
                   "-sha256" + kContentSha256, "-donotrestart", "-donotkilllumora"}}));
    // Left for patchrunner.
    EXPECT_TRUE(fs::exists(m_folders.ProfileDir() + "/patch/" + OwnName()));
}

}  // namespace

// The updater dialog on a display, against the stand-in server: the checking
// text, the failure, the list, the up-to-date state, the buttons, the
// unattended mode and the ending of its thread.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dialog_stepper.h"
#include "patch_server.h"
#include "server_test_suite.h"
#include "updater_dialog.h"
#include "updater_startup.h"
#include "window_snapshot.h"
#include "wx_test_app.h"
#include "test_paths.h"

namespace {

using updater_test::CUpdaterFolders;
using updater_test::HostOf;
using updater_test::SetProtocolAnswer;

// The lists of these tests name programs and components and come over plain
// http: the server signs them with the test key, which the program folder of
// each test holds (see patch_list_test.cpp for lists that are not signed).
bool SetPatch(v7test::TestServer& server, const std::string& json) {
    // Signs the JSON before serving it, so that the list passes the check against the key SetUp
    // installs. ARefusedListSaysWhyOnItsLastLine calls updater_test::SetPatch directly to serve
    // the same files unsigned.
    return updater_test::SetPatch(server, updater_test::Signed(json));
}

// The initializer registers the environment before main runs, and nothing reads the pointer
// afterwards. Google Test owns the object from then on, so it must not be deleted here.
const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new v7test::WxTestAppEnvironment({"updater_dialog_tests"}));

// Sends the button event straight to the dialog without asking the button, so a disabled button
// would not stop it; the steps test IsEnabled() first where that matters. wxQueueEvent takes
// ownership of the event and only queues it: the handler runs once the step has returned to the
// event loop.
void Click(CUpdaterDialog& dialog, int id) {
    auto* click = new wxCommandEvent(wxEVT_BUTTON, id);
    wxQueueEvent(&dialog, click);
}

// The status text as one line: a long one is wrapped to the window.
std::string Status(const CUpdaterDialog& dialog) {
    std::string text = dialog.GetStatusText()->GetLabel().utf8_string();
    // Turning each line break back into a space lets the tests compare whole sentences, whatever
    // width the desktop's font wrapped them to.
    for (char& c : text) {
        if (c == '\n') c = ' ';
    }
    return text;
}

// Creates the folder first, because a snapshot may be the first thing written there.
std::string Artifact(const std::string& name) {
    std::filesystem::create_directories(v7test::ArtifactDir("updater"));
    return v7test::ArtifactDir("updater") + "/" + name;
}

// The tests share the server behind s_server, while m_folders is new for each test. What a test
// scripts on the server must therefore be cleared by the next SetUp, and what it installs goes
// away with the fixture.
class UpdaterDialogTest : public v7test::ServerTestSuite<UpdaterDialogTest> {
protected:
    // Reset comes first because the protocol answer has to be given again after it. A failed
    // ASSERT here makes Google Test skip the test's body, so no dialog runs against a
    // half-prepared server.
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(SetProtocolAnswer(*s_server, "1"));
        SetUpdaterUnattended(false);
        m_folders.Configure(HostOf(*s_server));
        updater_test::InstallUpdateKey(m_folders.ProgramDir());
    }
    // The unattended mode belongs to the process and not to a dialog. TearDown also runs after a
    // test that stopped at a failed ASSERT, so the mode does not leak into the next one.
    void TearDown() override { SetUpdaterUnattended(false); }

    // Points the dialog at this test's own folders. The tests with a stalled server pass 5 or 2
    // seconds instead of 10, as the time limit is part of what they measure.
    UpdaterDialogSettings Settings(int timeoutSeconds = 10) const {
        UpdaterDialogSettings settings;
        settings.strProgramDir = m_folders.ProgramDir();
        settings.strProfileDir = m_folders.ProfileDir();
        settings.nRequestTimeoutSeconds = timeoutSeconds;
        return settings;
    }
    // Runs the dialog modally with `step`; its modal result.
    int Run(const std::function<bool(CUpdaterDialog&)>& step, int timeoutSeconds = 10,
            CUpdaterDialog::ThreadFactory download = {}) {
        // The dialog lives on the stack, so its destructor has finished when Run returns. The time
        // measured around Run in the stall tests thus includes the ending of the dialog's thread.
        CUpdaterDialog dialog(nullptr, CUpdaterDialog::kDialogId, "updater", wxDefaultPosition,
                              wxSize(480, 360), CUpdaterDialog::kStyle, Settings(timeoutSeconds));
        // An empty factory leaves the dialog with its own download thread. The replacement has to
        // be in place before ShowModal, since an unattended dialog starts the download by itself.
        if (download) dialog.SetDownloadThreadFactory(std::move(download));
        // Must exist before ShowModal, which blocks until the dialog ends. The step is called
        // again and again from the running dialog for as long as it returns false. Declared after
        // the dialog, the stepper is destroyed before the dialog it refers to.
        CStepper stepper(dialog, step);
        return dialog.ShowModal();
    }
    std::string Server() const { return HostOf(*s_server); }

    CUpdaterFolders m_folders;
};

// Five entries, of which four carry "conf" and show up in a conference installation; other.dll has
// "lumo" instead and must stay out. The order is deliberately not by size, and the sizes sit at
// the edges of the units: 1023 is still bytes, 1024 is the first KB. Only kilo.exe carries "exe".
const char kFourFiles[] = R"({"version": "8", "load": "1", "patch": "2", "files": [
    {"attrs": {"name": "huge.dat", "path": ".\\data", "size": "1073741824", "conf": "1",
               "last_modification": "2026-03-08 15:00:01"}},
    {"attrs": {"name": "small.txt", "path": ".", "size": "1023", "conf": "1"}},
    {"attrs": {"name": "mega.dll", "path": ".", "size": "1048576", "conf": "1", "dll": "",
               "sha256": "30e14955ebf1352266dc2ff8067e68104607e750abb9d3b36582b8af909fcb58"}},
    {"attrs": {"name": "kilo.exe", "path": ".", "size": "1024", "conf": "1", "exe": "",
               "sha256": "5f70bf18a086007016e948b04aed3b82103a36bea41755b6cddfaf10ace3c6ef"}},
    {"attrs": {"name": "other.dll", "path": ".", "size": "5", "lumo": "1"}}]})";

TEST_F(UpdaterDialogTest, ChecksWithDotsThenListsTheFilesBySize) {
    // Patch 1 is installed and kFourFiles announces patch 2, so there is something to update.
    m_folders.Install("conference", "8", "1", "1");
    ASSERT_TRUE(SetPatch(*s_server, kFourFiles));
    bool checked = false;
    int settled = 0;
    // The counter moves only while the button is enabled, because || skips ++settled otherwise.
    // The checks below run on the tenth such tick.
    const int code = Run([&](CUpdaterDialog& dialog) {
        // A few ticks more, so that the picture shows the enabled button.
        if (!dialog.GetActionButton()->IsEnabled() || ++settled < 10) return false;
        wxListCtrl& list = *dialog.GetFileList();
        EXPECT_EQ(dialog.GetTitle(), "updater");
        EXPECT_EQ(dialog.GetClientSize(), wxSize(480, 360));
        EXPECT_EQ(dialog.GetActionButton()->GetLabel(), "Update");
        EXPECT_EQ(dialog.GetActionButton()->GetId(), CUpdaterDialog::kUpdateId);
        // The status text gives way to the list once there are files to show.
        EXPECT_FALSE(dialog.GetStatusText()->IsShown());
        EXPECT_EQ(list.GetColumnCount(), 5);
        // Ascending by size: 1023, 1024, 1048576 and 1073741824 bytes. The server sent them as
        // huge, small, mega, kilo, so a list left in the order of arrival fails here.
        const char* const names[] = {"small.txt", "kilo.exe", "mega.dll", "huge.dat"};
        const char* const sizes[] = {"1023 B", "1.00 KB", "1.00 MB", "1.00 GB"};
        EXPECT_EQ(list.GetItemCount(), 4);
        // The second bound keeps the loop inside a list that is too short, since the EXPECT above
        // reports the wrong count but does not stop the step.
        for (int row = 0; row < 4 && row < list.GetItemCount(); ++row) {
            EXPECT_EQ(list.GetItemText(row, 1), names[row]);
            EXPECT_EQ(list.GetItemText(row, 2), sizes[row]);
            EXPECT_EQ(list.GetItemText(row, 4), "Pending");
            EXPECT_EQ(list.GetItemBackgroundColour(row),
                      row % 2 == 0 ? *wxWHITE : wxColour(220, 220, 220));
        }
        // The moment is 07:00:01 UTC on 2026-03-08, while the list says 15:00:01: times in the
        // list count as eight hours ahead of UTC. The column shows the moment in the local time of
        // the run, so the expected text is formatted here and not written out.
        const wxDateTime expected(static_cast<time_t>(1772953201));
        EXPECT_EQ(list.GetItemText(3, 3), expected.Format("%Y-%m-%d %H:%M:%S"));
        EXPECT_EQ(dialog.GetSelectedExecutables().size(), 1u);
        // Shows that the checks were reached. Without it, a step that never got this far would
        // leave its expectations unrun.
        checked = true;
        (void)v7test::SaveWindowSnapshot(&dialog, Artifact("updater_file_list.png"));
        Click(dialog, CUpdaterDialog::kCancelId);
        return true;
    });
    EXPECT_EQ(code, CUpdaterDialog::kCancelCode);
    EXPECT_TRUE(checked);
}

// Each column shows its whole heading and every text, in the font of the
// run's desktop: the time of a file, and a status that gets longer while the
// files arrive, with the column as it was when the list arrived. The list
// draws a cell's text 4 pixels in from each side of its column and cuts a
// wider one with an ellipsis.
TEST_F(UpdaterDialogTest, EveryColumnShowsItsWholeHeadingAndTexts) {
    constexpr int kInset = 4;
    m_folders.Install("conference", "8", "1", "1");
    ASSERT_TRUE(SetPatch(*s_server, kFourFiles));
    std::vector<std::string> cut;
    // Collects every text that is cut instead of failing at the first, so one run names all
    // columns that are too narrow, at both moments. Column 0 is not measured.
    const auto checkColumns = [&](wxListCtrl& list, const std::string& when) {
        for (int column = 1; column < list.GetColumnCount(); ++column) {
            wxListItem heading;
            // GetColumn fills in only the fields the mask asks for; without it the heading's text
            // could stay empty and would fit any column.
            heading.SetMask(wxLIST_MASK_TEXT);
            list.GetColumn(column, heading);
            std::vector<wxString> texts = {heading.GetText()};
            for (long row = 0; row < list.GetItemCount(); ++row)
                texts.push_back(list.GetItemText(row, column));
            const int width = list.GetColumnWidth(column);
            for (const wxString& text : texts) {
                // A text of 60 pixels needs a column of 68: the text and 4 pixels on either side.
                const int needed = list.GetTextExtent(text).x + 2 * kInset;
                if (needed > width) {
                    cut.push_back(when + ": \"" + text.utf8_string() + "\" needs " +
                                  std::to_string(needed) + " px, column " + std::to_string(column) +
                                  " has " + std::to_string(width));
                }
            }
        }
    };
    bool listed = false;
    bool arrived = false;
    const int code = Run([&](CUpdaterDialog& dialog) {
        wxListCtrl& list = *dialog.GetFileList();
        if (!dialog.GetActionButton()->IsEnabled()) return false;
        // The step has two phases. The first tick with an enabled button measures the fresh list
        // and queues the two events, then returns false so that the event loop can deliver them;
        // later ticks wait for their effect.
        if (!listed) {
            listed = true;
            checkColumns(list, "listed");
            // As the download thread reports a file half there and one that failed.
            DownloadEventData half;
            half.nId = kDownloadEventProgress;
            half.nRow = 0;
            // One part of three done gives the "33.33%" expected in row 0, a status with all its
            // decimals in use.
            half.dTotal = 3;
            half.dDone = 1;
            wxQueueEvent(&dialog, new CDownloadEvent(half));
            DownloadEventData failed;
            failed.nId = kDownloadEventFailed;
            failed.nRow = 3;
            wxQueueEvent(&dialog, new CDownloadEvent(failed));
            return false;
        }
        // Events are handled in the order they were queued, so once row 3 shows the failure the
        // progress of row 0 has been handled too.
        if (list.GetItemText(3, 4) != "Failed, retrying") return false;
        arrived = true;
        EXPECT_EQ(list.GetItemText(0, 4), "33.33%");
        checkColumns(list, "while the files arrive");
        (void)v7test::SaveWindowSnapshot(&dialog, Artifact("updater_file_list_arriving.png"));
        Click(dialog, CUpdaterDialog::kCancelId);
        return true;
    });
    EXPECT_EQ(code, CUpdaterDialog::kCancelCode);
    EXPECT_TRUE(arrived);
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
}

TEST_F(UpdaterDialogTest, TheCheckingAndBuildingTextsCarryDots) {
    m_folders.Install("conference", "8", "1", "1");
    ASSERT_TRUE(SetPatch(*s_server, kFourFiles));
    // The request for the list is scripted to stall, so the check is still under way while the
    // dots go round. The only thing that can move the dialog on is the event this test queues.
    ASSERT_TRUE(s_server->Script(std::string(R"({"path": ")") + kPatchListPath +
                                 R"(", "body": "x", "fault": {"stall": 120}})"));
    const std::string checking = "Please wait. Checking for updates " + Server();
    // A set, because the same text is seen on many ticks. It records which texts appeared, not
    // their order.
    std::set<std::string> seen;
    // True once the text was seen with each of one to five dots.
    const auto seenAll = [&](const std::string& text) {
        for (const std::string dots : {".", "..", "...", "....", "....."}) {
            if (seen.count(text + dots) == 0) return false;
        }
        return true;
    };
    bool building = false;
    const int code = Run([&](CUpdaterDialog& dialog) {
        seen.insert(Status(dialog));
        // Once the dots went round, the list "arrives" as the thread would say.
        if (!building && seenAll(checking)) {
            // Set before queueing, so that later ticks do not send the event a second time.
            building = true;
            wxQueueEvent(&dialog, new CGetPatchEvent(true, kPatchEventBuilding));
        }
        if (!seenAll("Building file list, Please wait")) return false;
        Click(dialog, CUpdaterDialog::kCancelId);
        return true;
    });
    EXPECT_EQ(code, CUpdaterDialog::kCancelCode);
    for (const std::string dots : {".", "..", "...", "....", "....."}) {
        EXPECT_EQ(seen.count(checking + dots), 1u) << dots;
        EXPECT_EQ(seen.count("Building file list, Please wait" + dots), 1u) << dots;
    }
    // After five dots the count starts over; a sixth would mean that the text keeps growing.
    EXPECT_EQ(seen.count(checking + "......"), 0u);
}

TEST_F(UpdaterDialogTest, AFailedCheckLeavesOnlyCancel) {
    ASSERT_TRUE(
        s_server->Script(std::string(R"({"path": ")") + kPatchListPath + R"(", "status": 404})"));
    // Counts ticks with the failure on view. A dialog that ended by itself would never reach the
    // twentieth, and the code at the end would not come from this Close().
    int afterFailure = 0;
    const int code = Run([&](CUpdaterDialog& dialog) {
        if (Status(dialog) != "Cannot connect to server " + Server() + ".") return false;
        EXPECT_FALSE(dialog.GetActionButton()->IsEnabled());
        EXPECT_TRUE(dialog.GetCancelButton()->IsEnabled());
        // Someone watches: the dialog stays until they close it.
        if (++afterFailure < 20) return false;
        EXPECT_TRUE(dialog.IsModal());
        dialog.Close();  // as the close box does
        return true;
    });
    EXPECT_EQ(code, CUpdaterDialog::kCancelCode);
}

// A list the updater refuses ends the check on a last line that says why; an
// unattended run, which nobody watches, ends by itself with its failure status.
TEST_F(UpdaterDialogTest, ARefusedListSaysWhyOnItsLastLine) {
    // Over plain http, so that an unsigned list may not install programs or components.
    ASSERT_TRUE(SetProtocolAnswer(*s_server, "0"));
    m_folders.Install("conference", "8", "1", "1");
    struct Case {
        const char* szLabel;
        bool bKey;  // the program folder holds the update key
        std::string strStatus;
    };
    // The texts are compared whole. The refusal names data/huge.dat, the first entry of
    // kFourFiles, with its path ".\data" written with a forward slash.
    const Case cases[] = {
        {"unsigned over http", false,
         "The update list of " + Server() +
             " was refused: the list came over http without a signature, and data/huge.dat is not one of the "
             "kinds of data; such a list installs only data. Nothing was installed."},
        {"no signature with the key", true,
         "The update list of " + Server() +
             " is not signed with this installation's key. Nothing was installed."},
        {"not a list", false, "Cannot connect to server " + Server() + "."},
    };
    for (const Case& c : cases) {
        // Both modes must end with the same last line, result and exit status; they differ only in
        // who ends the dialog.
        for (const bool unattended : {false, true}) {
            SCOPED_TRACE(std::string(c.szLabel) + (unattended ? ", unattended" : ""));
            // Every round starts without a key, whether SetUp or the round before left one.
            // Removing a file that does not exist is no error.
            std::filesystem::remove(m_folders.ProgramDir() + "/config/update_key.pem");
            if (c.bKey) updater_test::InstallUpdateKey(m_folders.ProgramDir());
            // The first two cases serve the same unsigned list and differ only in the key; the
            // third gets a 404 instead of a list.
            ASSERT_TRUE(std::string(c.szLabel) == "not a list"
                            ? s_server->Script(std::string(R"({"path": ")") + kPatchListPath +
                                               R"(", "status": 404})")
                            : updater_test::SetPatch(*s_server, kFourFiles));
            SetUpdaterUnattended(unattended);
            CUpdaterDialog dialog(nullptr, CUpdaterDialog::kDialogId, "updater", wxDefaultPosition,
                                  wxSize(480, 360), CUpdaterDialog::kStyle, Settings());
            // Unattended, nobody closes it: the stepper's own end after a
            // minute would give -1.
            CStepper stepper(dialog, [&](CUpdaterDialog& d) {
                // Unattended, the step never acts, so a kCancelCode from ShowModal can only be the
                // dialog's own doing.
                if (unattended || Status(d) != c.strStatus) return false;
                EXPECT_FALSE(d.GetActionButton()->IsEnabled());
                d.Close();
                return true;
            });
            EXPECT_EQ(dialog.ShowModal(), CUpdaterDialog::kCancelCode);
            // Read after the modal loop has ended but while the dialog object still exists, so
            // this is the last line it ever showed.
            EXPECT_EQ(Status(dialog), c.strStatus);
            EXPECT_EQ(dialog.GetExitStatus(), kUpdaterFailed);
            EXPECT_EQ(dialog.GetFileList()->GetItemCount(), 0);
            // Clears this round's list or script. The protocol answer has to be given again after
            // a Reset, or the next round would not be sure to run over http.
            ASSERT_TRUE(s_server->Reset());
            ASSERT_TRUE(SetProtocolAnswer(*s_server, "0"));
        }
    }
}

TEST_F(UpdaterDialogTest, NothingToUpdateSavesTheVersionsAndFinishes) {
    // "01" is the announced 1: up to date, and the file gets the announced text.
    m_folders.Install("conference", "8", "1", "01");
    // The manifest is given as text here: the announced versions with no file under them.
    ASSERT_TRUE(
        SetPatch(*s_server, R"({"manifest": "<filelist version=\"8\" load=\"1\" patch=\"1\"/>"})"));
    int settled = 0;
    const int code = Run([&](CUpdaterDialog& dialog) {
        if (!dialog.GetActionButton()->IsEnabled() || ++settled < 10) return false;
        EXPECT_EQ(Status(dialog), "Your version is up to date.");
        EXPECT_EQ(dialog.GetActionButton()->GetId(), CUpdaterDialog::kFinishId);
        EXPECT_EQ(dialog.GetActionButton()->GetLabel(), "Finish");
        EXPECT_EQ(dialog.GetFileList()->GetItemCount(), 0);
        (void)v7test::SaveWindowSnapshot(&dialog, Artifact("updater_up_to_date.png"));
        Click(dialog, CUpdaterDialog::kFinishId);
        return true;
    });
    EXPECT_EQ(code, CUpdaterDialog::kFinishCode);
    // The installed text was "01", so reading "1" proves that the file was written; installing "1"
    // would have hidden a missing save.
    EXPECT_EQ(updater_test::CrudiniGet(m_folders.VersionsFile(), "conference", "Patch"), "1");
}

TEST_F(UpdaterDialogTest, UnattendedFinishesAloneOrQueuesUpdate) {
    SetUpdaterUnattended(true);
    m_folders.Install("conference", "8", "1", "1");
    ASSERT_TRUE(
        SetPatch(*s_server, R"({"manifest": "<filelist version=\"8\" load=\"1\" patch=\"1\"/>"})"));
    // The step never acts, so the dialog has to finish on its own.
    EXPECT_EQ(Run([](CUpdaterDialog&) { return false; }), CUpdaterDialog::kFinishCode);

    // With files to update the dialog presses Update itself.
    ASSERT_TRUE(SetPatch(*s_server, kFourFiles));
    // Atomic because Entry counts on the download thread while the step reads on the dialog's
    // thread.
    std::atomic<int> downloads{0};
    // Stands in for the download thread: it counts its start and ends without sending any event,
    // so the dialog stays in the middle of its update until the step cancels it.
    struct CNoDownload : CUpdaterThread {
        explicit CNoDownload(std::atomic<int>& count) : m_count(count) {}
        // Joins here and not in the base class, because Entry and m_count belong to this part of
        // the object, which must outlive the running thread.
        ~CNoDownload() override { Join(); }
        void Entry() override { ++m_count; }
        std::atomic<int>& m_count;
    };
    const int code = Run(
        [&](CUpdaterDialog& dialog) {
            // No step clicks Update, so a count above zero means the dialog started the download
            // itself.
            if (dialog.GetFileList()->GetItemCount() == 0 || downloads.load() == 0) return false;
            EXPECT_FALSE(dialog.GetActionButton()->IsEnabled());
            Click(dialog, CUpdaterDialog::kCancelId);
            return true;
        },
        10, [&](CUpdaterDialog&) { return std::make_unique<CNoDownload>(downloads); });
    EXPECT_EQ(code, CUpdaterDialog::kCancelCode);
    EXPECT_EQ(downloads.load(), 1);
}

TEST_F(UpdaterDialogTest, ClosingDuringAStalledFetchReturnsSoon) {
    ASSERT_TRUE(s_server->Script(std::string(R"({"path": ")") + kPatchListPath +
                                 R"(", "body": "x", "fault": {"stall": 120}})"));
    const auto started = std::chrono::steady_clock::now();
    const int code = Run(
        [&](CUpdaterDialog& dialog) {
            // Closes only after the server has seen the request, so that the close falls into the
            // stalled fetch and not before it.
            if (s_server->Count(kPatchListPath) < 1) return false;
            dialog.Close();
            return true;
        },
        5);
    // The dialog has been destroyed here, its thread joined.
    EXPECT_EQ(code, CUpdaterDialog::kCancelCode);
    // Sixty seconds leave room for a slow machine and still tell a prompt end from waiting out the
    // stall.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

TEST_F(UpdaterDialogTest, ClosingDuringAStalledProtocolQuestionWaitsOnlyForItsTimeLimit) {
    ASSERT_TRUE(s_server->Script(
        R"({"path": "/morvanex-idm/v7/ci/default.asp", "body": "x", "fault": {"stall": 120}})"));
    const auto started = std::chrono::steady_clock::now();
    const int code = Run(
        [&](CUpdaterDialog& dialog) {
            // The server has received the question about the protocol, and the dialog now waits
            // for an answer that stalls.
            if (s_server->Count("/morvanex-idm/v7/ci/default.asp") < 1) return false;
            dialog.Close();
            return true;
        },
        2);
    EXPECT_EQ(code, CUpdaterDialog::kCancelCode);
    // The question has no stop of its own: its 2 s limit ends it, and the
    // manifest is then not asked for.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    EXPECT_EQ(s_server->Count(kPatchListPath), 0);
}

// SizeText is called without a dialog, so this needs no fixture and no server.
TEST(UpdaterDialogSizeText, UnitsChangeAtEachPowerOf1024) {
    // The unit follows from the bytes before rounding: 1048575 / 1024 is 1023.999, shown as
    // 1024.00 KB and not as 1.00 MB. GB is the largest unit, so 5 * 2^40 bytes become 5120.00 GB.
    // The uint64_t matters there, as an int cannot be shifted by 40.
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"},
        {uint64_t{5} << 40, "5120.00 GB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(CUpdaterDialog::SizeText(bytes), text) << bytes;
}

}  // namespace

namespace {

// Like the fixture above, but the server has a tree of real files to hand out, and each test
// starts with patch 1 installed.
class UpdaterDownloadDialogTest : public v7test::ServerTestSuite<UpdaterDownloadDialogTest> {
protected:
    // Writes the tree before the server starts. The name "a b.dll" has a space so that the request
    // must encode it, and the contents are what the test later expects in the program folder.
    static void SetUpTestSuite() {
        Root().Write("tree/plugins/x/a b.dll", "plug-in of x");
        Root().Write("tree/new.dll", std::string(4000, 'n'));
        Root().Write("tree/bad.dll", "checked by its digest");
        StartServer(ServedRoot());
    }
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(SetProtocolAnswer(*s_server, "1"));
        SetUpdaterUnattended(false);
        m_folders.Configure(HostOf(*s_server));
        updater_test::InstallUpdateKey(m_folders.ProgramDir());
        m_folders.Install("conference", "8", "1", "1");
    }
    CUpdaterFolders m_folders;
};

// The row of the file named `name`, -1 when none.
long RowOf(wxListCtrl& list, const std::string& name) {
    for (long row = 0; row < list.GetItemCount(); ++row) {
        if (list.GetItemText(row, 1).utf8_string() == name) return row;
    }
    return -1;
}

// Update fetches each file and checks it against the list. A file that does
// not arrive as the list describes it (here: other bytes of the same size)
// fails, and the update installs none of the files; once every file arrives
// whole, each is installed.
TEST_F(UpdaterDownloadDialogTest, UpdateDownloadsChecksAndInstallsEachFileOrNone) {
    // An older new.dll shows the difference between a file left alone and a file replaced; the
    // other two do not exist before the update.
    updater_test::WriteFile(m_folders.ProgramDir() + "/new.dll", "old");
    // What one run of the dialog showed. The two flags are gathered tick by tick, because "Failed,
    // retrying" and, after a good update, "Downloaded" are gone by the end.
    struct Outcome {
        bool sawDownloaded = false;
        bool sawRetrying = false;
        std::map<std::string, std::string> final;  // name -> status at the end
        std::vector<std::string> messages;
    };
    // Runs one whole update against the same folders. badFault is a piece of JSON added to the
    // entry of bad.dll, so it is either empty or starts with a comma. The checks inside are
    // EXPECTs because ASSERT cannot be used in a function that returns a value.
    auto update = [this](const std::string& badFault) {
        EXPECT_TRUE(SetPatch(*s_server,
                             R"({"tree": )" + v7test::TestServer::Quote(Root().Path() + "/tree") +
                                 R"(, "version": "8", "load": "1", "patch": "2", "files": [
            {"file": "plugins/x/a b.dll", "attrs": {"conf": "1"}, "sha256": true},
            {"file": "new.dll", "attrs": {"conf": "1"}, "sha256": true},
            {"file": "bad.dll", "attrs": {"conf": "1"}, "sha256": true)" +
                                 badFault + "}]}"));
        Outcome outcome;
        bool clicked = false;
        UpdaterDialogSettings settings;
        settings.strProgramDir = m_folders.ProgramDir();
        settings.strProfileDir = m_folders.ProfileDir();
        settings.nRequestTimeoutSeconds = 10;
        CUpdaterDialog dialog(nullptr, CUpdaterDialog::kDialogId, "updater", wxDefaultPosition,
                              wxSize(480, 360), CUpdaterDialog::kStyle, settings);
        // Takes the messages in place of a box on the screen and answers wxOK at once, so that
        // nobody has to press a button.
        dialog.SetMessageSink([&outcome](const wxString& text, const wxString&, long) {
            outcome.messages.push_back(text.utf8_string());
            return wxOK;
        });
        CStepper stepper(dialog, [&](CUpdaterDialog& d) {
            wxListCtrl& list = *d.GetFileList();
            // The click is only queued, and the button may still be enabled on the next tick; the
            // flag keeps Update from being pressed twice.
            if (!clicked) {
                if (!d.GetActionButton()->IsEnabled()) return false;
                clicked = true;
                Click(d, CUpdaterDialog::kUpdateId);
                return false;
            }
            const long good = RowOf(list, "a b.dll");
            const long bad = RowOf(list, "bad.dll");
            // Text and colour must match on the same tick: blue for a file that arrived, red for
            // one that is tried again.
            if (list.GetItemText(good, 4) == "Downloaded" &&
                list.GetItemTextColour(good) == wxColour(0, 0, 222)) {
                outcome.sawDownloaded = true;
            }
            if (list.GetItemText(bad, 4) == "Failed, retrying" &&
                list.GetItemTextColour(bad) == wxColour(222, 0, 0)) {
                outcome.sawRetrying = true;
            }
            // The button turning into Finish marks the end of the update, good or bad. The
            // statuses are copied now, while the rows still exist.
            if (d.GetActionButton()->GetId() != CUpdaterDialog::kFinishId) return false;
            for (long row = 0; row < list.GetItemCount(); ++row) {
                outcome.final[list.GetItemText(row, 1).utf8_string()] =
                    list.GetItemText(row, 4).utf8_string();
            }
            Click(d, CUpdaterDialog::kFinishId);
            return true;
        });
        EXPECT_EQ(dialog.ShowModal(), CUpdaterDialog::kFinishCode);
        // The run counts as failed exactly when it showed a message.
        EXPECT_EQ(dialog.GetExitStatus(), outcome.messages.empty() ? kUpdaterOk : kUpdaterFailed);
        return outcome;
    };

    const Outcome swapped = update(R"(, "fault": {"body": "swap"})");
    EXPECT_TRUE(swapped.sawDownloaded);
    EXPECT_TRUE(swapped.sawRetrying);
    // The two good files stay at "Downloaded" and never become "Successful": they arrived, but
    // nothing is installed while one file is missing.
    EXPECT_EQ(swapped.final,
              (std::map<std::string, std::string>{
                  {"a b.dll", "Downloaded"}, {"new.dll", "Downloaded"}, {"bad.dll", "Failed"}}));
    EXPECT_EQ(swapped.messages,
              std::vector<std::string>{
                  "Some files failed to update, please run 'Check for updates' again."});
    // Not even the folder for the plug-in was made, and below, the old new.dll is untouched.
    EXPECT_FALSE(std::filesystem::exists(m_folders.ProgramDir() + "/plugins"));
    EXPECT_EQ(updater_test::ReadFile(m_folders.ProgramDir() + "/new.dll"), "old");
    EXPECT_FALSE(std::filesystem::exists(m_folders.ProgramDir() + "/bad.dll"));
    // The version stays at 1, so the next check still finds patch 2 waiting. The second update
    // depends on this.
    EXPECT_EQ(updater_test::CrudiniGet(m_folders.VersionsFile(), "conference", "Patch"), "1");

    // The same list without the fault, in the folders the failed run left behind: a failed update
    // must not stand in the way of the next.
    const Outcome whole = update("");
    EXPECT_EQ(whole.final, (std::map<std::string, std::string>{{"a b.dll", "Successful"},
                                                               {"new.dll", "Successful"},
                                                               {"bad.dll", "Successful"}}));
    EXPECT_TRUE(whole.messages.empty());
    EXPECT_EQ(updater_test::ReadFile(m_folders.ProgramDir() + "/plugins/x/a b.dll"),
              "plug-in of x");
    EXPECT_EQ(updater_test::ReadFile(m_folders.ProgramDir() + "/new.dll"), std::string(4000, 'n'));
    EXPECT_EQ(updater_test::ReadFile(m_folders.ProgramDir() + "/bad.dll"), "checked by its digest");
    EXPECT_EQ(updater_test::CrudiniGet(m_folders.VersionsFile(), "conference", "Patch"), "2");
    // The request spells the space as %20 and adds .bin to the name, while the installed file
    // keeps its plain name.
    EXPECT_NE(s_server->Log().find("/morvanex-idm/patch/plugins/x/a%20b.dll.bin"),
              std::string::npos);
}

}  // namespace

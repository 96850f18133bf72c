// The settings dialog's frame with pages of the tests' own: which pages each
// mode lists, the orders of loading, checking and saving, and the buttons.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/listbook.h>

#include <sys/resource.h>

#include <array>
#include <csignal>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/general_config.h"
#include "config/schedule_config.h"
#include "config/server_config.h"
#include "config/vel_public_config.h"
#include "settings_dialog.h"
#include "settings_provisioning.h"
#include "settings_startup.h"
#include "settings_test_support.h"
#include "v7_common/profile_dir.h"
#include "v7_common/program_dir.h"
#include "window_snapshot.h"
#include "wx_gui_environment.h"
#include "test_paths.h"

using namespace settings_test;

namespace {

// Registered before main runs, so wxWidgets is up before the first test creates a window.
[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WxGuiEnvironment);

// The title doubles as the page's name in the recorded calls, so the expected lists below read
// like the dialog's own list.
std::string KindName(PageKind kind) { return GetPageInfo(kind).szTitle; }

// What the pages were asked to do, in order, and how their checks answer.
struct PageScript {
    // Each entry is a verb, a blank and the page title, such as "save Proxy", in one list for all
    // pages, so the order between pages can be checked too.
    std::vector<std::string> calls;
    std::map<int, bool> checks;  // kind -> result; missing passes
    // Runs inside a page's save, after the call was recorded; may be empty.
    std::function<void(PageKind)> onSave;
};

// Stands in for the real pages: it records each call and answers checks from the script, so the
// tests see only what the dialog itself decides. It holds references, so the dialog and the script
// must outlive it.
class CScriptedPage : public CBlankSettingsPage {
public:
    CScriptedPage(PageKind kind, CSettingsDialog& dialog, PageScript& script)
        : CBlankSettingsPage(kind), m_dialog(dialog), m_script(script) {}
    void Load() override { m_script.calls.push_back("load " + KindName(GetKind())); }
    void Save(const SettingsSaveContext&) override {
        m_script.calls.push_back("save " + KindName(GetKind()));
        if (m_script.onSave) m_script.onSave(GetKind());
    }
    bool Check() override {
        m_script.calls.push_back("check " + KindName(GetKind()));
        const auto found = m_script.checks.find(GetKind());
        if (found == m_script.checks.end() || found->second) return true;
        // A failing page brings itself to the front, as the selection expected by the validation
        // cases requires. ShowPage does nothing for a page that the mode does not list.
        m_dialog.ShowPage(GetKind());
        return false;
    }
    void AfterFirstLoad() override { m_script.calls.push_back("after " + KindName(GetKind())); }
    void AfterApplied() override { m_script.calls.push_back("applied " + KindName(GetKind())); }

private:
    CSettingsDialog& m_dialog;
    PageScript& m_script;
};

using v7test::Click;

class DialogFrame : public SettingsFoldersTest {
protected:
    void SetUp() override {
        SettingsFoldersTest::SetUp();
        GetSettingsMode() = SettingsMode();
    }
    void TearDown() override {
        // Done here and not left to the destructor: the script is declared after the dialog and
        // would be destroyed before it, while the pages still refer to it.
        m_pDialog.reset();
        v7::common::SetProgramDir("");
        SettingsFoldersTest::TearDown();
    }
    // Sets the mode without opening any settings file, which is enough for tests that only look at
    // pages, orders and checks.
    void UseMode(const char* line) { GetSettingsMode() = ReadSettingsCommandLine(line).mode; }
    // Templates laid, the profile prepared and the files of the mode opened.
    void OpenFiles(const char* line) {
        LayTemplates();
        MakeScheduleFolder();
        const SettingsCommandLine read = ReadSettingsCommandLine(line);
        GetSettingsMode() = read.mode;
        ProvisionProfile(GetSettingsMode(), read.bHeadless, m_where);
        ASSERT_TRUE(OpenSettingsFiles(GetSettingsMode(), m_where));
    }
    // Builds the dialog with scripted pages in the current mode, so the mode must be set before
    // the call. Loading happens during construction, so the script already holds the load calls
    // when this returns; tests interested in later calls clear it first.
    CSettingsDialog& Build() {
        m_pDialog.reset(new CSettingsDialog(
            nullptr, kIdSettingsDialog, "Settings", wxDefaultPosition, wxDefaultSize,
            kSettingsDialogStyle, [this](PageKind kind, CSettingsDialog& dialog) {
                return std::make_unique<CScriptedPage>(kind, dialog, m_script);
            }));
        // Counts the change signals instead of sending them to other processes. It is set after
        // construction, so only what happens from here on is counted.
        m_pDialog->SetChangeSignal([this] { ++m_nPulses; });
        return *m_pDialog;
    }
    // The titles as the list shows them, from top to bottom, with pages the mode leaves out
    // missing.
    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        wxListbook* book = m_pDialog->GetListBook();
        for (size_t i = 0; i < book->GetPageCount(); ++i)
            titles.emplace_back(book->GetPageText(i).utf8_str());
        return titles;
    }
    // Picks the calls that start with the prefix and cuts it off, keeping their order: from "load
    // Proxy" and "save Server", the prefix "save " gives just "Server". The blank belongs to the
    // prefix.
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> calls;
        for (const std::string& call : m_script.calls) {
            if (call.rfind(prefix, 0) == 0) calls.push_back(call.substr(prefix.size()));
        }
        return calls;
    }

    std::unique_ptr<CSettingsDialog> m_pDialog;
    PageScript m_script;
    CRecordingPrompts m_prompts;
    int m_nPulses = 0;
};

// A mode's command line with the titles it must list. The name also goes into the snapshot's file
// name, so it has to be unique among the rows.
struct ModeRow {
    const char* szName;
    const char* szLine;
    // Switches the conference product off after the line was read, a state that none of the lines
    // in the table produces together with the other products of " -h".
    bool bConferenceOff;
    std::vector<std::string> pages;
};

const ModeRow kModeRows[] = {
    {"none",
     "",
     false,
     {"Server", "Password", "Proxy", "Conference", "Pellinord", "One Touch", "Publish",
      "Batch Upload"}},
    {"n",
     "-n",
     false,
     {"Server", "Password", "Proxy", "Conference", "Pellinord", "One Touch", "Publish",
      "Batch Upload"}},
    {"hc",
     " -hc",
     false,
     {"Server", "Password", "Proxy", "Conference", "Pellinord", "One Touch", "Publish",
      "Batch Upload"}},
    {"t",
     "-t",
     false,
     {"Server", "Password", "Proxy", "Pellinord", "One Touch", "Publish", "Batch Upload"}},
    {"c", "-c", false, {"Server", "Password", "Proxy", "Conference", "Pellinord", "Publish"}},
    {"a",
     "-a",
     false,
     {"Server", "Proxy", "Conference", "Pellinord", "One Touch", "Scheduled recording",
      "Slide Recording", "Publish", "Batch Upload"}},
    {"s",
     "-s",
     false,
     {"Server", "Proxy", "Pellinord", "Scheduled recording", "Publish", "Batch Upload"}},
    {"m",
     "-m",
     false,
     {"Server", "Proxy", "Conference", "Pellinord", "Scheduled recording", "Publish",
      "Batch Upload"}},
    {"d",
     "-d",
     false,
     {"Server", "Password", "Proxy", "Pellinord", "Slide Recording", "Publish", "Batch Upload"}},
    {"l",
     "-l",
     false,
     {"Server", "Password", "Proxy", "Conference", "Pellinord", "Slide Recording", "Publish",
      "Batch Upload"}},
    {"h",
     " -h",
     false,
     {"Server", "Proxy", "Conference", "Pellinord", "One Touch", "Scheduled recording", "Publish",
      "Batch Upload"}},
    {"h-without-conference",
     " -h",
     true,
     {"Server", "Proxy", "Pellinord", "One Touch", "Scheduled recording", "Publish",
      "Batch Upload"}},
};

TEST_F(DialogFrame, ListsThePagesOfEachModeInOrderAndHidesTheOthers) {
    for (const ModeRow& row : kModeRows) {
        SCOPED_TRACE(row.szName);
        UseMode(row.szLine);
        // Changed between reading the line and building the dialog, since the dialog takes its
        // list of pages from the mode when it is built.
        if (row.bConferenceOff) GetSettingsMode().bConference = false;
        CSettingsDialog& dialog = Build();
        EXPECT_EQ(Titles(), row.pages);
        wxListbook* book = dialog.GetListBook();
        EXPECT_EQ(book->GetId(), kIdListBook);
        // Pages that the mode does not list are built all the same, as children of the list book;
        // they have a negative position and stay hidden.
        for (PageKind kind : PageOrder()) {
            wxWindow* panel = dialog.GetPagePanel(kind);
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->GetId(), GetPageInfo(kind).nPanelId);
            EXPECT_EQ(panel->GetParent(), book);
            const int position = dialog.GetPagePosition(kind);
            if (position < 0) {
                EXPECT_FALSE(panel->IsShown()) << KindName(kind);
            } else {
                EXPECT_EQ(book->GetPage(static_cast<size_t>(position)), panel);
                // The image number equals the page kind, not the position, so the icons in the
                // image list have to follow the numbering of the kinds.
                EXPECT_EQ(book->GetPageImage(static_cast<size_t>(position)), kind);
            }
        }
        dialog.Show();
        const std::string dir = v7test::ScreenshotDir();
        // Makes missing parent folders too, and an existing folder is no error.
        wxFileName::Mkdir(dir, 0755, wxPATH_MKDIR_FULL);
        EXPECT_TRUE(
            v7test::SaveWindowSnapshot(&dialog, dir + "/settings-mode-" + row.szName + ".png"));
        // Destroys this row's dialog before the next is built. Replacing it in Build alone would
        // have both alive for a moment, as the new one is constructed first.
        m_pDialog.reset();
    }
}

TEST_F(DialogFrame, HasItsOwnIconsAndButtons) {
    CSettingsDialog& dialog = Build();
    for (PageKind kind : PageOrder()) {
        const wxIcon icon = CSettingsDialog::GetIconResource(GetPageInfo(kind).szIcon);
        ASSERT_TRUE(icon.IsOk()) << KindName(kind);
        EXPECT_EQ(icon.GetWidth(), 80);
        EXPECT_EQ(icon.GetHeight(), 80);
    }
    // A name that is not among the built-in icons gives an invalid icon, which callers can test
    // for.
    EXPECT_FALSE(CSettingsDialog::GetIconResource("images/unknown.xpm").IsOk());
    // One image for each of the ten page kinds, whatever the mode lists.
    EXPECT_EQ(dialog.GetListBook()->GetImageList()->GetImageCount(), 10);
    EXPECT_EQ(dialog.GetIcons().GetIconCount(), 3u);
    // Without a fallback the bundle returns an icon only for an exact size, so a scaled or
    // neighbouring size cannot hide a missing one.
    for (int size : {16, 32, 48})
        EXPECT_TRUE(dialog.GetIcons().GetIcon(size, wxIconBundle::FALLBACK_NONE).IsOk());
    const std::array<std::pair<int, const char*>, 3> buttons{
        {{kIdOkButton, "OK"}, {kIdCancelButton, "Cancel"}, {kIdApplyButton, "Apply"}}};
    for (const auto& [id, label] : buttons) {
        auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(id));
        ASSERT_NE(button, nullptr) << label;
        EXPECT_EQ(button->GetLabel(), label);
    }
}

TEST_F(DialogFrame, LoadsInItsOrderThenSelectsTheStartPage) {
    // This mode does not list the Password page, yet the page is loaded with the others, so
    // loading covers all ten pages. The order of loading is also independent of the order in the
    // list.
    UseMode("-a -pslide");
    CSettingsDialog& dialog = Build();
    EXPECT_EQ(Calls("load "),
              (std::vector<std::string>{"Pellinord", "Server", "Password", "Proxy", "Conference",
                                        "Batch Upload", "Slide Recording", "One Touch",
                                        "Scheduled recording", "Publish"}));
    EXPECT_EQ(Calls("after "),
              (std::vector<std::string>{"Proxy", "Conference", "Slide Recording", "Server"}));
    // Counted from 0 in the "-a" list: Server, Proxy, Conference, Pellinord, One Touch, Scheduled
    // recording, Slide Recording, which makes 6.
    EXPECT_EQ(dialog.GetListBook()->GetSelection(), 6);
    EXPECT_EQ(dialog.GetPagePosition(kPageSlide), 6);
}

TEST_F(DialogFrame, ShowPageSelectsListedPagesOnly) {
    UseMode("-c");
    CSettingsDialog& dialog = Build();
    dialog.ShowPage(kPagePublish);
    // The "-c" list is Server, Password, Proxy, Conference, Pellinord, Publish, so Publish is at
    // 5. The same number after the next call shows that asking for an unlisted page keeps the
    // selection.
    EXPECT_EQ(dialog.GetListBook()->GetSelection(), 5);
    dialog.ShowPage(kPageOneTouch);  // not listed in "-c"
    EXPECT_EQ(dialog.GetListBook()->GetSelection(), 5);
}

// The command line and the pages whose checks fail, with what must come of it: the result, the
// checks that ran in their order, and the page then shown.
struct ValidateCase {
    const char* szName;
    const char* szLine;
    std::vector<PageKind> failing;
    bool bPasses;
    std::vector<std::string> checked;
    const char* szSelected;  // page shown afterwards; null: the start page
};

void PrintTo(const ValidateCase& c, std::ostream* out) { *out << c.szName; }

// Adds the table's parameter to the frame fixture, so each case gets fresh folders, a fresh script
// and a default mode.
class DialogValidate : public DialogFrame, public ::testing::WithParamInterface<ValidateCase> {};

TEST_P(DialogValidate, RunsTheStartPagesCheckOrEveryCheckInOrder) {
    const ValidateCase& c = GetParam();
    UseMode(c.szLine);
    // Pages not named here pass. Some cases let a page fail that must not be checked at all, so a
    // check too many shows in the result as well as in the list.
    for (PageKind kind : c.failing) m_script.checks[kind] = false;
    CSettingsDialog& dialog = Build();
    // Drops the calls made while the dialog was built, so that only those of Validate are
    // compared.
    m_script.calls.clear();
    EXPECT_EQ(dialog.Validate(), c.bPasses);
    EXPECT_EQ(Calls("check "), c.checked);
    // Null leaves the selection unchecked, as in the cases that are only about which checks run.
    if (c.szSelected) {
        wxListbook* book = dialog.GetListBook();
        EXPECT_EQ(book->GetPageText(static_cast<size_t>(book->GetSelection())), c.szSelected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialogValidate,
    ::testing::Values(
        ValidateCase{
            "NoPageSwitchChecksNothing", "", {kPageOneTouch, kPageConference}, true, {}, "Server"},
        ValidateCase{"ConferenceStartChecksOnlyConference",
                     " -pconference",
                     {kPageOneTouch},
                     true,
                     {"Conference"},
                     nullptr},
        ValidateCase{"ConferenceStartFails",
                     " -c -pconference -vp",
                     {kPageConference},
                     false,
                     {"Conference"},
                     "Conference"},
        ValidateCase{"AServerStartHasNoCheck", "-pserver", {kPageServer}, true, {}, nullptr},
        ValidateCase{"APublishStartHasNoCheck",
                     "-c -ppublish",
                     {kPagePublish, kPageConference},
                     true,
                     {},
                     nullptr},
        ValidateCase{
            "AllInOrder",
            "-a -va",
            {},
            true,
            {"One Touch", "Scheduled recording", "Pellinord", "Conference", "Slide Recording"},
            nullptr},
        ValidateCase{"AllStopsAtOneTouch",
                     "-va -pconference",
                     {kPageOneTouch, kPageConference},
                     false,
                     {"One Touch"},
                     "One Touch"},
        ValidateCase{"AllStopsAtTheGeneralPage",
                     "-a -va",
                     {kPageGeneral, kPageSlide},
                     false,
                     {"One Touch", "Scheduled recording", "Pellinord"},
                     "Pellinord"}),
    [](const ::testing::TestParamInfo<ValidateCase>& info) {
        // Becomes part of the test's name, so it must be unique and made of letters, digits and
        // underscores only.
        return std::string(info.param.szName);
    });

TEST_F(DialogFrame, ApplySavesEachTimeAndSaysSo) {
    OpenFiles("-a");
    CSettingsDialog& dialog = Build();
    m_script.calls.clear();
    Click(&dialog, kIdApplyButton);
    // The second click shows that Apply leaves the dialog usable and saves again although nothing
    // was changed in between.
    Click(&dialog, kIdApplyButton);
    // Nine of the ten pages: Password is not in the "-a" list and is not saved. The order is
    // neither that of the list nor that of loading.
    const std::vector<std::string> oneSave{"Server",          "Proxy",        "Conference",
                                           "Slide Recording", "One Touch",    "Scheduled recording",
                                           "Pellinord",       "Batch Upload", "Publish"};
    std::vector<std::string> twoSaves = oneSave;
    twoSaves.insert(twoSaves.end(), oneSave.begin(), oneSave.end());
    EXPECT_EQ(Calls("save "), twoSaves);
    // Ten pages for each of the two saves, so the Password page, which was not saved, is still
    // told that the settings were applied.
    EXPECT_EQ(Calls("applied ").size(), 20u);
    EXPECT_EQ(m_nPulses, 2);
    ASSERT_EQ(m_prompts.m_shown.size(), 2u);
    for (const auto& shown : m_prompts.m_shown) {
        EXPECT_EQ(shown.strText, "Saved successfully");
        EXPECT_EQ(shown.strCaption, "Settings");
    }
}

TEST_F(DialogFrame, ApplyWithAFailingCheckSavesNothing) {
    OpenFiles("-a -va");
    // With "-va" the checks run in order and One Touch passes first. The failure comes from the
    // second page, so one passed check must not let anything be saved.
    m_script.checks[kPageSchedule] = false;
    CSettingsDialog& dialog = Build();
    m_script.calls.clear();
    Click(&dialog, kIdApplyButton);
    EXPECT_TRUE(Calls("save ").empty());
    // No save means no change signal, and no message either: telling the user is left to the page
    // whose check failed.
    EXPECT_EQ(m_nPulses, 0);
    EXPECT_TRUE(m_prompts.m_shown.empty());
}

TEST_F(DialogFrame, AllInOneModeWritesTheGeneralValuesToTheFile) {
    OpenFiles("-a");
    // What the One Touch page keeps in general.ini, set during its save.
    m_script.onSave = [](PageKind kind) {
        // Changes the value only in memory. Finding it in the file afterwards shows that
        // general.ini is written after the pages have saved, not before.
        if (kind == kPageOneTouch) CGeneralConfig::GetInstance()->SetKey1("F2");
    };
    CSettingsDialog& dialog = Build();
    Click(&dialog, kIdApplyButton);
    EXPECT_EQ(ReadFile(m_where.GeneralIni()).find("Key1=F2") != std::string::npos, true)
        << ReadFile(m_where.GeneralIni());
    ASSERT_EQ(m_prompts.m_shown.size(), 1u);
    EXPECT_EQ(m_prompts.m_shown[0].strText, "Saved successfully");
}

TEST_F(DialogFrame, AFileTheModeNeverOpenedFailsNoSave) {
    OpenFiles("-s");
    // Makes sure of the precondition: in this mode the server settings stay closed, and a closed
    // file must not make the save count as failed.
    ASSERT_FALSE(CServerConfig::GetInstance()->IsOpen());
    CSettingsDialog& dialog = Build();
    EXPECT_TRUE(dialog.SaveSettings(false, false));
    Click(&dialog, kIdApplyButton);
    ASSERT_EQ(m_prompts.m_shown.size(), 1u);
    EXPECT_EQ(m_prompts.m_shown[0].strText, "Saved successfully");
}

TEST_F(DialogFrame, AWriteThatFailsKeepsTheDialogOpenAndSaysSo) {
    OpenFiles("");
    // A general.ini larger than the file-size limit below cannot be written
    // (the tests run as root, so modes would not stop the write).
    ASSERT_TRUE(CGeneralConfig::GetInstance()->SetAutoSavePath(std::string(16 * 1024, 'a')));
    CSettingsDialog& dialog = Build();
    dialog.Show();

    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises this signal, whose default action ends the process. Ignored, it
    // lets the write fail with an error that the program can report.
    auto* const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit drops, since a process may raise that again up to the hard limit. At 8
    // KiB it is half the length of the path set above, so the file cannot fit.
    small.rlim_cur = 8 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Click(&dialog, kIdOkButton);
    // Kept in a variable and checked later, because the limit holds for the whole process and
    // would also cut off test output that goes to a file. Nothing but the two clicks should run
    // while it is lowered.
    const bool stillShown = dialog.IsShown();
    Click(&dialog, kIdApplyButton);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(stillShown);
    // The old file stays whole; only the shared keys, written apart, reach it.
    const std::string after = ReadFile(m_where.GeneralIni());
    // The long path must not appear even in part as a cut-off file: all 16 KiB of it are searched
    // for, and the key checked next must still be there.
    EXPECT_EQ(after.find(std::string(16 * 1024, 'a')), std::string::npos);
    EXPECT_NE(after.find("Key5=F9"), std::string::npos);
    ASSERT_FALSE(m_prompts.m_shown.empty());
    EXPECT_EQ(m_prompts.m_shown.back().strText, "Save failed");
    EXPECT_EQ(m_prompts.m_shown.back().strCaption, "Settings");
    EXPECT_EQ(m_prompts.m_shown.back().icon, MessageIcon::kError);
    // Looks at every message, since a success reported before the final failure would mislead the
    // user as well.
    for (const auto& shown : m_prompts.m_shown) EXPECT_NE(shown.strText, "Saved successfully");
    // The pages hear that settings were applied only after a save that worked; here both the OK
    // and the Apply click failed.
    EXPECT_TRUE(Calls("applied ").empty());
    EXPECT_EQ(m_nPulses, 2);  // the change signal follows every save, failed or not
}

// One way to end the dialog and the value that ShowModal must then return, 5100 for OK and 5101
// for both ways of cancelling.
struct EndCase {
    const char* szName;
    std::function<void(CSettingsDialog&)> end;
    int nResult;
};

TEST_F(DialogFrame, EndsWithOkOrCancelAndTheCloseBoxIsCancel) {
    const std::vector<EndCase> cases{
        {"ok", [](CSettingsDialog& d) { Click(&d, kIdOkButton); }, 5100},
        {"cancel", [](CSettingsDialog& d) { Click(&d, kIdCancelButton); }, 5101},
        {"close box", [](CSettingsDialog& d) { d.Close(); }, 5101},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.szName);
        // The settings objects are shared by the process, so the files opened by the previous case
        // are let go before this one opens its own.
        ReleaseConfigs();
        OpenFiles("");
        CSettingsDialog& dialog = Build();
        m_script.calls.clear();
        // ShowModal blocks until the dialog ends, so the action is queued first and runs inside
        // the modal loop. The captured references stay valid because ShowModal returns within the
        // same pass.
        dialog.CallAfter([&dialog, &c] { c.end(dialog); });
        EXPECT_EQ(dialog.ShowModal(), c.nResult);
        // Both sides are booleans: the list of saves is empty exactly when the result is not that
        // of OK.
        EXPECT_EQ(Calls("save ").empty(), c.nResult != 5100);
        m_pDialog.reset();
    }
}

TEST_F(DialogFrame, HeadlessRunLoadsAgainAndSavesTheNewProfile) {
    LayTemplates();
    MakeScheduleFolder();
    const SettingsCommandLine read = ReadSettingsCommandLine(" -h");
    // The program's own pages; the headless run ends the start.
    EXPECT_FALSE(InitSettings(read, m_where));
    // Nobody could answer a message in a headless run, so each one shown counts as a failure and
    // is reported with its text.
    for (const auto& shown : m_prompts.m_shown) ADD_FAILURE() << shown.strText;
    EXPECT_TRUE(Exists(m_where.ScheduleIni()));
    EXPECT_TRUE(Exists(m_where.GeneralIni()));
    EXPECT_TRUE(IsFolder(m_where.strProfileDir + "/template/images"));
    // The dialog made for the run must be destroyed by its end, or it would still be in wxWidgets'
    // list of top-level windows.
    EXPECT_TRUE(wxTopLevelWindows.empty());
}

TEST_F(DialogFrame, DefaultFoldersFillOnlyEmptySettingsOfExistingFolders) {
    // The default folders lie in the process's own profile.
    m_where.strProfileDir = GetPellinord7ProfileDir();
    // Clears what earlier tests left there. The star stands outside the quotes so that the shell
    // expands it, which removes the contents and keeps the folder itself.
    std::system(("rm -rf '" + m_where.strProfileDir + "'/*").c_str());
    // The banner's default is looked up below the program folder, so this must point to the test's
    // folder before the defaults are filled in; TearDown takes it back.
    v7::common::SetProgramDir(m_where.strProgramDir);
    ::mkdir((m_where.strProgramDir + "/template").c_str(), 0755);
    // Not a real picture: only the path is compared below.
    WriteFile(m_where.strProgramDir + "/template/banner.jpg", "jpeg");
    OpenFiles("");
    CSettingsDialog& dialog = Build();
    FillDefaultPaths(dialog);
    // The profile has an autosave folder (provisioning made it) but no download folder.
    EXPECT_EQ(CGeneralConfig::GetInstance()->GetAutoSavePath(),
              m_where.strProfileDir + "/autosave");
    // Stays empty, as a default is filled in only when its folder exists.
    EXPECT_EQ(CGeneralConfig::GetInstance()->GetAutoRecvPath(), "");
    EXPECT_EQ(CVelPublicConfig::GetInstance()->GetBannerImagePath(),
              m_where.strProgramDir + "/template/banner.jpg");
    // The new value must have reached the file too, not just the object in memory.
    EXPECT_NE(
        ReadFile(m_where.GeneralIni()).find("AutoSavePath=" + m_where.strProfileDir + "/autosave"),
        std::string::npos);
}

}  // namespace

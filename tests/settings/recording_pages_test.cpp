// The General, One Touch and Scheduled recording pages in the real dialog, on
// a program folder and a profile of the tests' own, on an X screen of their
// own: the checks put the keyboard focus where the user has to act.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/listbook.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "config/general_config.h"
#include "page_general.h"
#include "page_onetouch.h"
#include "page_schedule.h"
#include "x_screen.h"
#include "settings_dialog.h"
#include "settings_provisioning.h"
#include "page_prompts.h"
#include "settings_test_support.h"
#include "v7_common/profile_dir.h"
#include "v7_common/program_dir.h"
#include "window_snapshot.h"
#include "wx_gui_environment.h"
#include "test_paths.h"

using namespace settings_test;

namespace {

// GoogleTest takes ownership of both environments, sets them up in the order of registration and
// tears them down in reverse. Static initialisation in one source file follows declaration order,
// so the X screen is up before the GUI environment starts and goes down after it. Swapping the two
// definitions would break that.
[[maybe_unused]] auto* const g_screen = ::testing::AddGlobalTestEnvironment(
    new v7test::XScreenEnvironment(v7test::ScreenWithoutWindowManager()));
[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WxGuiEnvironment);

// Changes an ini file from outside the program, by its own process. The arguments are wrapped in
// single quotes for the shell, so a value must not contain one. ASSERT_EQ leaves only this helper:
// a failing or timed-out call is recorded, but the calling test runs on.
void CrudiniSet(const std::string& file, const std::string& group, const std::string& key,
                const std::string& value) {
    ASSERT_EQ(std::system(("timeout 20 crudini --set '" + file + "' '" + group + "' '" + key +
                           "' '" + value + "'")
                              .c_str()),
              0);
}
void CrudiniDel(const std::string& file, const std::string& group, const std::string& key) {
    ASSERT_EQ(
        std::system(
            ("timeout 20 crudini --del '" + file + "' '" + group + "' '" + key + "'").c_str()),
        0);
}

// Each test runs through three steps: Prepare lays out the program folder and profile, Open reads
// the files, Build creates the dialog. Start does all three; tests that need other stored values
// call the steps themselves and edit the ini files between Prepare and Open. Tests that loop over
// cases go through the steps once per case.
class RecordingPages : public SettingsFoldersTest {
protected:
    void SetUp() override {
        // The base class goes first, because the lines below already use m_where and m_strRoot.
        SettingsFoldersTest::SetUp();
        // The mode outlives a single test, so it is put back to its default here; otherwise the
        // command line of the test before would still apply.
        GetSettingsMode() = SettingsMode();
        v7::common::SetProgramDir(m_where.strProgramDir);
        // The autostart entry and the change event of these tests only.
        ::setenv("XDG_CONFIG_HOME", (m_strRoot + "/xdg").c_str(), 1);
        ::mkdir((m_strRoot + "/runtime").c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", (m_strRoot + "/runtime").c_str(), 1);
    }
    void TearDown() override {
        // The dialog goes first, while the program folder, the environment variables and the
        // test's folders are still in place. The base class comes last for the same reason.
        m_pDialog.reset();
        v7::common::SetProgramDir("");
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_RUNTIME_DIR");
        SettingsFoldersTest::TearDown();
    }
    // The shipped templates beside the program and the profile prepared for
    // the mode; then the files may be changed before Open reads them.
    void Prepare(const char* line) {
        LayTemplates();
        // The three ini files are taken from the source tree, so the tests run against the shipped
        // settings. A changed default there can therefore make an expectation in these tests fail.
        for (const char* name : {"general.ini", "conf_record.ini", "schedule.ini"}) {
            WriteFile(m_where.Template(name), ReadFile(v7test::SourceDir() + "/config/" + name));
        }
        MakeScheduleFolder();
        ::mkdir(m_where.strProfileDir.c_str(), 0755);
        ::mkdir((m_where.strProfileDir + "/config").c_str(), 0755);
        // The mode has to be stored before provisioning, which is passed it, and it stays set for
        // the later Open.
        const SettingsCommandLine read = ReadSettingsCommandLine(line);
        GetSettingsMode() = read.mode;
        (void)ProvisionProfile(GetSettingsMode(), read.bHeadless, m_where);
    }
    void Open() { ASSERT_TRUE(OpenSettingsFiles(GetSettingsMode(), m_where)); }
    CSettingsDialog& Build() {
        // The new dialog is constructed before reset deletes the old one. Loops therefore empty
        // m_pDialog at the end of each round, so that two dialogs do not exist side by side.
        m_pDialog.reset(new CSettingsDialog(nullptr, kIdSettingsDialog, "Settings",
                                            wxDefaultPosition, wxDefaultSize,
                                            kSettingsDialogStyle));
        // The book belongs to the dialog just built, so this pointer has to be renewed with each
        // Build.
        m_prompts.m_book = m_pDialog->GetListBook();
        return *m_pDialog;
    }
    CSettingsDialog& Start(const char* line) {
        Prepare(line);
        Open();
        return Build();
    }
    template <typename T>
    T* Find(int id) const {
        // The cast makes an id that belongs to another kind of control fail just like an unknown
        // id. EXPECT is used because ASSERT needs a function that returns void.
        auto* window = dynamic_cast<T*>(m_pDialog->FindWindow(id));
        EXPECT_NE(window, nullptr) << id;
        return window;
    }
    wxTextCtrl* Field(int id) const { return Find<wxTextCtrl>(id); }
    wxCheckBox* Box(int id) const { return Find<wxCheckBox>(id); }
    wxChoice* Choice(int id) const { return Find<wxChoice>(id); }
    wxSpinCtrl* Spin(int id) const { return Find<wxSpinCtrl>(id); }
    std::string Value(int id) const { return Text(Field(id)->GetValue()); }
    std::string Chosen(int id) const { return Text(Choice(id)->GetStringSelection()); }
    // SetValue changes a wxCheckBox without sending an event, so the event is built by hand. The
    // box is flipped first, so that a handler sees the same state in the control and in the event.
    // Tests call SetValue directly where the page is not meant to notice the change yet.
    void ClickBox(int id) {
        wxCheckBox* box = Box(id);
        box->SetValue(!box->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        event.SetEventObject(box);
        event.SetInt(box->GetValue() ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(event);
    }
    // The event is handled before this returns, so its results, message boxes included, can be
    // checked on the next line. For the same reason, answers to a prompt must be queued before the
    // click.
    void ClickButton(int id) {
        wxWindow* button = m_pDialog->FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    // SetStringSelection sends no event either. An item that is not in the list leaves the
    // selection as it was, and the event then carries the old index.
    void Choose(int id, const char* item) {
        wxChoice* choice = Choice(id);
        choice->SetStringSelection(item);
        wxCommandEvent event(wxEVT_CHOICE, id);
        event.SetEventObject(choice);
        event.SetInt(choice->GetSelection());
        choice->GetEventHandler()->ProcessEvent(event);
    }
    // Apply, and whether it saved.
    bool Apply() {
        // m_shown grows through the whole test, so an earlier "Saved successfully" could be
        // mistaken for this one. Only a box added by this click counts, and it must be the last: a
        // warning shown before it, as when the watermark copy fails, still counts as saved.
        const size_t before = m_prompts.m_shown.size();
        ClickButton(kIdApplyButton);
        return m_prompts.m_shown.size() > before &&
               m_prompts.m_shown.back().strText == "Saved successfully";
    }
    // The last box shown, or an empty text.
    std::string LastBox() const {
        return m_prompts.m_shown.empty() ? std::string() : m_prompts.m_shown.back().strText;
    }
    // Reads the ini file on disk, not the config object or the dialog, so a match proves that the
    // value was really written.
    std::string General(const char* group, const char* key) const {
        return Crudini(m_where.GeneralIni(), group, key);
    }
    std::string Schedule(const char* group, const char* key) const {
        return Crudini(m_where.ScheduleIni(), group, key);
    }
    // The path follows XDG_CONFIG_HOME as SetUp sets it; the two must change together.
    std::string AutoStartEntry() const { return m_strRoot + "/xdg/autostart/Pellinord7.desktop"; }
    void WriteAutoStartEntry(const std::string& extra) {
        ::mkdir((m_strRoot + "/xdg").c_str(), 0755);
        ::mkdir((m_strRoot + "/xdg/autostart").c_str(), 0755);
        // The extra text follows the Exec line and so falls into the [Desktop Entry] group. It
        // needs its own line end.
        WriteFile(AutoStartEntry(), "[Desktop Entry]\nType=Application\nExec=lumoraD\n" + extra);
    }

    std::unique_ptr<CSettingsDialog> m_pDialog;
    // Holds the answers queued for prompts and a record of the boxes shown. Nothing here clears it
    // between the cases of a loop, so checks look at the last entry or compare sizes. As a later
    // member it is destroyed before m_pDialog, which is why TearDown resets the dialog explicitly.
    CPagePrompts m_prompts;
};

std::string Profile() { return GetPellinord7ProfileDir(); }

// ---- General ----

TEST_F(RecordingPages, GeneralShowsTheDefaultsWithTheWatermarkAndOcrControlsOff) {
    CSettingsDialog& dialog = Start("-a");
    EXPECT_EQ(dialog.GetListBook()->GetPageText(dialog.GetPagePosition(kPageGeneral)), "Pellinord");
    EXPECT_FALSE(Box(kIdGeneralRemoveStaticVideo)->GetValue());
    EXPECT_TRUE(Box(kIdGeneralGainLimit)->GetValue());
    EXPECT_EQ(Value(kIdGeneralIndexInterval), "5");
    EXPECT_EQ(Chosen(kIdGeneralColorSpace), "Auto");
    EXPECT_FALSE(Box(kIdGeneralUseOcr)->GetValue());
    EXPECT_FALSE(Choice(kIdGeneralOcrLanguage)->IsEnabled());
    EXPECT_FALSE(Choice(kIdGeneralOcrInterval)->IsEnabled());
    EXPECT_EQ(Chosen(kIdGeneralOcrLanguage), "English");
    // This is the text shown, not the number stored: in the table of the next test the text "1"
    // goes with a stored 2.
    EXPECT_EQ(Chosen(kIdGeneralOcrInterval), "1");
    EXPECT_FALSE(Box(kIdGeneralEnableWatermark)->GetValue());
    for (int id : {kIdGeneralWatermarkFile, kIdGeneralWatermarkBrowse, kIdGeneralWatermarkWidth,
                   kIdGeneralWatermarkOpacity, kIdGeneralAlignUpperLeft, kIdGeneralAlignMiddle}) {
        EXPECT_FALSE(dialog.FindWindow(id)->IsEnabled()) << id;
    }
    EXPECT_TRUE(Find<wxRadioButton>(kIdGeneralAlignUpperLeft)->GetValue());
    EXPECT_EQ(Value(kIdGeneralWatermarkWidth), "25");
    EXPECT_EQ(Value(kIdGeneralWatermarkOpacity), "100");
    // Hidden, and without an autostart entry not registered.
    EXPECT_FALSE(Box(kIdGeneralAutoStart)->IsShown());
    EXPECT_FALSE(Box(kIdGeneralAutoStart)->GetValue());
    EXPECT_FALSE(Box(kIdGeneralCheckNewVersion)->IsShown());

    // The two boxes switch their controls.
    ClickBox(kIdGeneralUseOcr);
    EXPECT_TRUE(Choice(kIdGeneralOcrLanguage)->IsEnabled());
    ClickBox(kIdGeneralEnableWatermark);
    EXPECT_TRUE(dialog.FindWindow(kIdGeneralWatermarkBrowse)->IsEnabled());
    EXPECT_TRUE(Field(kIdGeneralWatermarkWidth)->IsEnabled());
}

// One round trip: szStored is put under szKey before the files are read, the control must then
// show szShown, and an Apply without any edit must write szSaved.
struct SharedValueCase {
    const char* szKey;
    const char* szStored;
    int nControl;
    const char* szShown;
    const char* szSaved;
};

// Values the page does not offer fall back to a default, and the save then replaces them. A stored
// OcrInterval of 7 shows "1" and is saved as 2; language 1028 shows English and is saved as 9;
// NV12 shows Auto and is saved as an empty text. Known colour spaces match in any case and are
// saved in capitals, so yuy2 becomes YUY2.
TEST_F(RecordingPages, GeneralMapsColourSpaceLanguageAndScanInterval) {
    const SharedValueCase cases[] = {
        {"Video1ColorSpace", "yuy2", kIdGeneralColorSpace, "YUY2", "YUY2"},
        {"Video1ColorSpace", "NV12", kIdGeneralColorSpace, "Auto", ""},
        {"Video1ColorSpace", "mjpg", kIdGeneralColorSpace, "MJPG", "MJPG"},
        {"OcrLanguage", "1028", kIdGeneralOcrLanguage, "English", "9"},
        {"OcrLanguage", "2052", kIdGeneralOcrLanguage, "Simplified Chinese", "2052"},
        {"OcrInterval", "1", kIdGeneralOcrInterval, "0.5", "1"},
        {"OcrInterval", "2", kIdGeneralOcrInterval, "1", "2"},
        {"OcrInterval", "3", kIdGeneralOcrInterval, "2", "3"},
        {"OcrInterval", "4", kIdGeneralOcrInterval, "3", "4"},
        {"OcrInterval", "7", kIdGeneralOcrInterval, "1", "2"},
    };
    for (const SharedValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.szKey) + "=" + c.szStored);
        ReleaseConfigs();
        Prepare("-a");
        CrudiniSet(m_where.GeneralIni(), "Options", c.szKey, c.szStored);
        Open();
        Build();
        EXPECT_EQ(Chosen(c.nControl), c.szShown);
        ASSERT_TRUE(Apply());
        EXPECT_EQ(General("Options", c.szKey), c.szSaved);
        if (std::string(c.szKey) == "Video1ColorSpace") {
            // One control serves both keys: the second colour space is written with the same
            // value, although the test stored only the first.
            EXPECT_EQ(General("Options", "Video2ColorSpace"), c.szSaved);
        }
        // The dialog has to go before the next round calls ReleaseConfigs, so that no page is
        // alive while the configs are released.
        m_pDialog.reset();
    }
}

// The text must be a number as a whole: "5.5" is refused, not cut to 5. Leading zeros are dropped
// on saving, so "05" becomes 5. The disk space field on the One Touch page is more lenient and
// takes "12MB" as 12.
TEST_F(RecordingPages, GeneralIndexIntervalMustBeAWholeNumberOfAtLeastOne) {
    struct Case {
        const char* szText;
        const char* szSaved;  // null: the check fails
    };
    for (const Case& c : {Case{"5.5", nullptr}, Case{"0", nullptr}, Case{"-3", nullptr},
                          Case{"", nullptr}, Case{"05", "5"}, Case{"100000", "100000"}}) {
        SCOPED_TRACE(c.szText);
        ReleaseConfigs();
        // With -pgeneral the dialog starts on the General page, which makes Apply run that page's
        // check. A page that is not the start page can be saved without its check, as the last
        // schedule test shows.
        CSettingsDialog& dialog = Start("-a -pgeneral");
        // Leaves the page on purpose: the failed check must turn the book back to General before
        // the focus can land in the field.
        dialog.ShowPage(kPageOneTouch);
        Field(kIdGeneralIndexInterval)->SetValue(c.szText);
        const bool saved = Apply();
        if (c.szSaved) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(General("Options", "IndexInterval"), c.szSaved);
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(LastBox(), "Video index interval is invalid");
            EXPECT_EQ(m_prompts.m_shown.back().icon, MessageIcon::kExclamation);
            EXPECT_EQ(m_prompts.m_pages.back(), dialog.GetPagePosition(kPageGeneral));
            EXPECT_TRUE(FocusComesTo(m_pDialog->FindWindow(kIdGeneralIndexInterval)))
                << "the focus is on " << FocusId();
            // The stored 5 is still there, so a refused Apply did not write the bad text.
            EXPECT_EQ(General("Options", "IndexInterval"), "5");
        }
        m_pDialog.reset();
    }
}

TEST_F(RecordingPages, GeneralChecksTheWatermarkFileBeforeItsWidthAndOpacity) {
    const std::string image = m_strRoot + "/mark.png";
    // Three letters are enough, since the check asks whether the file exists and not whether it is
    // a picture; the last case passes with this file.
    WriteFile(image, "png");
    // szWidth and szOpacity are typed as text, so "abc" can be tried too. nFocus is the control
    // that must get the focus, for a file error the Browse button and not the path field; it is 0
    // where the case passes.
    struct Case {
        std::string strFile;
        const char* szWidth;
        const char* szOpacity;
        const char* szMessage;  // null: passes
        int nFocus;
    };
    // The second case has a missing file and a bad width and opacity at once, and the file message
    // must win. The numbers sit at the edges of the range: 0 and 101 are refused, 100 and 1 pass.
    const Case cases[] = {
        {"", "50", "50", "Please enter Watermark File", kIdGeneralWatermarkBrowse},
        {m_strRoot + "/gone.png", "0", "0", "Watermark File does not exist",
         kIdGeneralWatermarkBrowse},
        {image, "0", "50", "Width should be between 1 and 100", kIdGeneralWatermarkWidth},
        {image, "101", "50", "Width should be between 1 and 100", kIdGeneralWatermarkWidth},
        {image, "50", "0", "Opacity should be between 1 and 100", kIdGeneralWatermarkOpacity},
        {image, "50", "abc", "Opacity should be between 1 and 100", kIdGeneralWatermarkOpacity},
        {image, "100", "1", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strFile + " " + c.szWidth + " " + c.szOpacity);
        ReleaseConfigs();
        Start("-a -pgeneral");
        // A real click is needed here, because its handler enables the watermark controls, and a
        // disabled control could not take the focus checked below.
        ClickBox(kIdGeneralEnableWatermark);
        Field(kIdGeneralWatermarkFile)->SetValue(c.strFile);
        Field(kIdGeneralWatermarkWidth)->SetValue(c.szWidth);
        Field(kIdGeneralWatermarkOpacity)->SetValue(c.szOpacity);
        const bool saved = Apply();
        if (c.szMessage == nullptr) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(General("Options", "WatermarkWidth"), "100");
            EXPECT_EQ(General("Options", "EnableWatermark"), "1");
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(LastBox(), c.szMessage);
            EXPECT_TRUE(FocusComesTo(m_pDialog->FindWindow(c.nFocus)))
                << "the focus is on " << FocusId();
        }
        m_pDialog.reset();
    }
}

// On Apply the chosen picture is copied to a fixed name, "watermark" plus the extension as
// written, so logo.PNG becomes watermark.PNG. The field and the ini file then both name the copy,
// so the original may change or vanish afterwards.
TEST_F(RecordingPages, GeneralCopiesAChosenWatermarkOnceIntoTheProfile) {
    // The folder name has a dot for the last step of the test. Taking whatever follows the last
    // dot of the whole path would give "d/logo" as the extension of pics.d/logo; the right answer
    // is an empty one, and the copy is then called "watermark." with the dot kept.
    const std::string folder = m_strRoot + "/pics.d";
    ::mkdir(folder.c_str(), 0755);
    WriteFile(folder + "/logo.PNG", "first picture");
    WriteFile(folder + "/logo", "bare");
    // Removes copies left from before, so that the file compared below can only come from this
    // test's Apply.
    std::system(("rm -rf '" + Profile() + "/template/images'").c_str());
    Start("-a");

    m_prompts.m_answers.push_back(folder + "/logo.PNG");
    ClickButton(kIdGeneralWatermarkBrowse);
    EXPECT_EQ(Value(kIdGeneralWatermarkFile), folder + "/logo.PNG");
    ASSERT_TRUE(Apply());
    const std::string copy = Profile() + "/template/images/watermark.PNG";
    EXPECT_EQ(ReadFile(copy), "first picture");
    EXPECT_EQ(Value(kIdGeneralWatermarkFile), copy);
    EXPECT_EQ(General("Options", "WatermarkFilePath"), copy);

    // The field now names the copy: a second save copies nothing.
    WriteFile(folder + "/logo.PNG", "second picture");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(ReadFile(copy), "first picture");
    EXPECT_EQ(General("Options", "WatermarkFilePath"), copy);

    // A file name without an extension: the folder's dot is not one.
    m_prompts.m_answers.push_back(folder + "/logo");
    ClickButton(kIdGeneralWatermarkBrowse);
    ASSERT_TRUE(Apply());
    EXPECT_EQ(ReadFile(Profile() + "/template/images/watermark."), "bare");
    EXPECT_EQ(General("Options", "WatermarkFilePath"), Profile() + "/template/images/watermark.");
}

TEST_F(RecordingPages, GeneralKeepsTheChosenWatermarkWhenTheCopyFails) {
    // At 64 KiB the picture is twice the limit of 32 KiB set below, so the copy has to break off
    // partway.
    const std::string large = m_strRoot + "/large.png";
    WriteFile(large, std::string(64 * 1024, 'x'));
    std::system(("rm -f '" + Profile() + "/template/images/watermark.png'").c_str());
    Start("-a");
    m_prompts.m_answers.push_back(large);
    ClickButton(kIdGeneralWatermarkBrowse);

    // A file-size limit stops the copy (the tests may run as root, whom
    // folder rights do not stop); the ini files are small enough to pass.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error the
    // program can handle. It must be ignored before the limit is lowered and restored only after
    // the limit is back.
    auto* const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. With the hard limit untouched, even an ordinary user may
    // raise it again afterwards.
    small.rlim_cur = 32 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, so that the limit is lifted first. Child processes
    // inherit it, and the checks below should not run under it.
    const bool saved = Apply();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(saved);
    // No truncated copy may stay behind, and the field and the ini file must go on naming the
    // original, so the setting still points to a whole picture. The save as a whole succeeds in
    // spite of the failure.
    EXPECT_FALSE(Exists(Profile() + "/template/images/watermark.png"));
    EXPECT_EQ(Value(kIdGeneralWatermarkFile), large);
    EXPECT_EQ(General("Options", "WatermarkFilePath"), large);
    bool told = false;
    // The whole list is searched, because the message about the copy is not the last box: "Saved
    // successfully" follows it.
    for (const auto& box : m_prompts.m_shown) {
        if (box.strText == "The watermark could not be copied.") {
            told = true;
            EXPECT_EQ(box.strCaption, "Settings");
            EXPECT_EQ(box.icon, MessageIcon::kError);
        }
    }
    EXPECT_TRUE(told);
}

// A plain entry counts as registered; a missing one, or one with Hidden=true, which the desktop
// entry standard treats as deleted, does not. Apply writes the state to the ini file although the
// user cannot see the box.
TEST_F(RecordingPages, GeneralReadsTheAutostartEntryIntoItsHiddenBox) {
    struct Case {
        const char* szEntry;  // null: no entry
        bool bRegistered;
    };
    for (const Case& c : {Case{"", true}, Case{"Hidden=true\n", false}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.szEntry ? c.szEntry : "no entry");
        ReleaseConfigs();
        // Clears the entry of the round before, which the case without an entry depends on. The
        // result is ignored, as there may be nothing to remove.
        std::remove(AutoStartEntry().c_str());
        if (c.szEntry) WriteAutoStartEntry(c.szEntry);
        Start("-a");
        EXPECT_EQ(Box(kIdGeneralAutoStart)->GetValue(), c.bRegistered);
        ASSERT_TRUE(Apply());
        EXPECT_EQ(General("Auto", "AutoStart"), c.bRegistered ? "1" : "0");
        m_pDialog.reset();
    }
}

// ---- One Touch ----

TEST_F(RecordingPages, OneTouchShowsTheDefaults) {
    CSettingsDialog& dialog = Start("-a");
    for (int row : {1, 2, 3}) {
        EXPECT_EQ(Choice(HotKeyChoiceId(row))->GetSelection(), wxNOT_FOUND) << row;
    }
    EXPECT_EQ(Chosen(HotKeyChoiceId(5)), "F9");
    for (int row : {1, 2, 3, 5}) EXPECT_FALSE(Box(HotKeyCtrlId(row))->GetValue()) << row;
    for (int id : {kIdOneTouchLiveOnly, kIdOneTouchAudioIndicate, kIdOneTouchClosePpt}) {
        EXPECT_TRUE(Box(id)->GetValue()) << id;
    }
    EXPECT_FALSE(Box(kIdOneTouchAutoSave)->GetValue());
    EXPECT_FALSE(Field(kIdOneTouchAutoSavePath)->IsEnabled());
    EXPECT_FALSE(dialog.FindWindow(kIdOneTouchAutoSaveBrowse)->IsEnabled());
    EXPECT_EQ(Value(kIdOneTouchAutoSavePath), Text(CSettingsDialog::GetDefaultAutoSavePath()));
    EXPECT_EQ(Value(kIdOneTouchDiskSpace), "5000");
    // Hidden: the publish folder, the pause prompt, Shift and Alt, row 4.
    for (int id : {int{kIdOneTouchPublishPath}, int{kIdOneTouchPromptPause}, HotKeyCtrlId(1) + 1,
                   HotKeyCtrlId(1) + 2, HotKeyCtrlId(4), HotKeyChoiceId(4)}) {
        // The ids of a row lie side by side, Ctrl first, then Shift and Alt, which is why adding 1
        // and 2 reaches them. Renumbering the ids would break this.
        EXPECT_FALSE(dialog.FindWindow(id)->IsShown()) << id;
    }
    ClickBox(kIdOneTouchAutoSave);
    EXPECT_TRUE(Field(kIdOneTouchAutoSavePath)->IsEnabled());
}

TEST_F(RecordingPages, OneTouchRefusesAHotKeyInUseAndStoresAFreeOneAtOnce) {
    Prepare("-a");
    CrudiniSet(m_where.GeneralIni(), "Lumora", "Key1", "F2");
    Open();
    Build();
    EXPECT_EQ(Chosen(HotKeyChoiceId(1)), "F2");

    // F9 without Ctrl already belongs to row 5, so the choice is refused and the list goes back to
    // the stored F2.
    Choose(HotKeyChoiceId(1), "F9");
    EXPECT_EQ(LastBox(), "This hot key has been used. Please choose another one.");
    EXPECT_EQ(m_prompts.m_shown.back().strCaption, "Hot Key conflict");
    EXPECT_EQ(Chosen(HotKeyChoiceId(1)), "F2");
    EXPECT_EQ(CGeneralConfig::GetInstance()->GetKey1(), "F2");

    const size_t boxes = m_prompts.m_shown.size();
    // Ctrl+F9 differs from the plain F9 of row 5. SetValue sends no event, so the page first takes
    // the Ctrl state into account when the key is chosen. Both then reach the config object at
    // once, without an Apply.
    Box(HotKeyCtrlId(1))->SetValue(true);
    Choose(HotKeyChoiceId(1), "F9");
    EXPECT_EQ(m_prompts.m_shown.size(), boxes);
    EXPECT_EQ(CGeneralConfig::GetInstance()->GetKey1(), "F9");
    EXPECT_TRUE(CGeneralConfig::GetInstance()->GetKey1UseCtrl());

    // Without a stored key the conflicting key stays and the Ctrl check goes
    // back to the stored one; the page's check then refuses it.
    Box(HotKeyCtrlId(2))->SetValue(true);
    Choose(HotKeyChoiceId(2), "F9");
    EXPECT_EQ(LastBox(), "This hot key has been used. Please choose another one.");
    EXPECT_EQ(Chosen(HotKeyChoiceId(2)), "F9");
    EXPECT_FALSE(Box(HotKeyCtrlId(2))->GetValue());
    EXPECT_EQ(CGeneralConfig::GetInstance()->GetKey2(), "");
}

// The same key may be used twice if only one of the rows has Ctrl. Ctrl+F5 and F5 pass at first;
// clearing the box in row 1 makes both F5, which is noticed only on Apply, because no key was
// chosen.
TEST_F(RecordingPages, OneTouchCheckRefusesAConflictMadeByACtrlBox) {
    Prepare("-a -precording");
    CrudiniSet(m_where.GeneralIni(), "Lumora", "Key1", "F5");
    CrudiniSet(m_where.GeneralIni(), "Lumora", "Key1UseCtrl", "1");
    CrudiniSet(m_where.GeneralIni(), "Lumora", "Key2", "F5");
    Open();
    CSettingsDialog& dialog = Build();
    // Empty rows 3 and 5 (F9 apart) never conflict: the page passes first.
    ASSERT_TRUE(Apply());

    Box(HotKeyCtrlId(1))->SetValue(false);
    // Written to the file after the dialog has read it. If the marker and the old Key1UseCtrl are
    // both still there after the refused Apply, the file was left alone.
    CrudiniSet(m_where.GeneralIni(), "Lumora", "Marker", "kept");
    EXPECT_FALSE(Apply());
    EXPECT_EQ(LastBox(), "Hot keys conflict, please reset");
    EXPECT_EQ(m_prompts.m_shown.back().strCaption, "Hot Key");
    EXPECT_EQ(m_prompts.m_pages.back(), dialog.GetPagePosition(kPageOneTouch));
    EXPECT_EQ(General("Lumora", "Marker"), "kept");
    EXPECT_EQ(General("Lumora", "Key1UseCtrl"), "1");
}

TEST_F(RecordingPages, OneTouchDiskSpaceMustBeAboveZero) {
    struct Case {
        const char* szText;
        const char* szSaved;  // null: the check fails
    };
    // The number at the start of the text counts and the rest is dropped, so "12MB" is saved as
    // 12. Text without a number is refused just like 0.
    for (const Case& c : {Case{"0", nullptr}, Case{"-3", nullptr}, Case{"abc", nullptr},
                          Case{"", nullptr}, Case{"12MB", "12"}}) {
        SCOPED_TRACE(c.szText);
        ReleaseConfigs();
        Start("-a -precording");
        Field(kIdOneTouchDiskSpace)->SetValue(c.szText);
        const bool saved = Apply();
        if (c.szSaved) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(General("Options", "AlertDiskSpace"), c.szSaved);
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(LastBox(), "Show warning when disk space less than must be large than 0");
            EXPECT_EQ(m_prompts.m_shown.back().icon, MessageIcon::kExclamation);
            EXPECT_TRUE(FocusComesTo(m_pDialog->FindWindow(kIdOneTouchDiskSpace)))
                << "the focus is on " << FocusId();
        }
        m_pDialog.reset();
    }
}

// LiveOnly has three stored values, but its box only two states. A stored 1 shows as unchecked and
// survives a save as long as the box still matches it. Checking the box stores 2; unchecking it
// then stores 0, so the 1 does not come back.
TEST_F(RecordingPages, OneTouchKeepsWhatItsBoxesCannotShow) {
    Prepare("-a");
    CrudiniSet(m_where.GeneralIni(), "Lumora", "PromptPause", "1");
    CrudiniSet(m_where.GeneralIni(), "Options", "LiveOnly", "1");
    Open();
    Build();
    EXPECT_FALSE(Box(kIdOneTouchLiveOnly)->GetValue());
    ASSERT_TRUE(Apply());
    EXPECT_EQ(General("Lumora", "PromptPause"), "0");
    EXPECT_EQ(General("Options", "LiveOnly"), "1");
    Box(kIdOneTouchLiveOnly)->SetValue(true);
    ASSERT_TRUE(Apply());
    EXPECT_EQ(General("Options", "LiveOnly"), "2");
    Box(kIdOneTouchLiveOnly)->SetValue(false);
    ASSERT_TRUE(Apply());
    EXPECT_EQ(General("Options", "LiveOnly"), "0");
}

TEST_F(RecordingPages, SchedulerAloneKeepsItsPublishFolder) {
    Prepare("-s");
    // The two folders differ, so a mix-up between the publish and the autosave field would show.
    CrudiniSet(m_where.ScheduleIni(), "Paths", "PublishPath", "/srv/publish");
    CrudiniSet(m_where.ScheduleIni(), "Paths", "AutoSavePath", "/srv/autosave");
    Open();
    Build();
    EXPECT_EQ(Value(kIdOneTouchPublishPath), "/srv/publish");
    EXPECT_EQ(Value(kIdScheduleAutoSavePath), "/srv/autosave");
    ASSERT_TRUE(Apply());
    // The second save starts from what the first one left in the dialog and the config, so a path
    // lost or altered by saving would show up here.
    ASSERT_TRUE(Apply());
    EXPECT_EQ(Schedule("Paths", "PublishPath"), "/srv/publish");
    EXPECT_EQ(Schedule("Paths", "AutoSavePath"), "/srv/autosave");
}

// ---- Scheduled recording ----

TEST_F(RecordingPages, ScheduleShowsAnEmptyFileAndSavesMidnight) {
    Prepare("-s");
    // Emptied after Prepare, which fills in the shipped file, and before Open. What the page shows
    // now are the defaults of the program itself, not those of the template.
    WriteFile(m_where.ScheduleIni(), "");
    Open();
    CSettingsDialog& dialog = Build();
    EXPECT_TRUE(Box(kIdScheduleAutoSave)->GetValue());
    EXPECT_FALSE(Box(kIdScheduleAutoSave)->IsEnabled());
    EXPECT_EQ(Value(kIdScheduleAutoSavePath),
              Text(CSettingsDialog::GetDefaultScheduleAutoSavePath()));
    EXPECT_TRUE(Box(kIdScheduleAutoPublish)->GetValue());
    EXPECT_TRUE(Box(kIdSchedulePublishPeriod)->GetValue());
    for (int id :
         {kIdScheduleStartHour, kIdScheduleStartMinute, kIdScheduleEndHour, kIdScheduleEndMinute}) {
        // The text is compared, because a spin control's number cannot be empty. Blank fields mean
        // that no time is stored, unlike a stored midnight; saving turns them into 00:00.
        EXPECT_EQ(Text(Spin(id)->GetTextValue()), "") << id;
        EXPECT_TRUE(Spin(id)->IsEnabled()) << id;
    }
    EXPECT_TRUE(Box(kIdScheduleDeleteRecordings)->GetValue());
    EXPECT_EQ(Spin(kIdScheduleDeleteDays)->GetValue(), 7);
    EXPECT_TRUE(Spin(kIdScheduleDeleteDays)->IsEnabled());
    EXPECT_EQ(Value(kIdScheduleDiskSpace), "5000");
    EXPECT_EQ(Value(kIdScheduleIdleInterval), "60");
    EXPECT_EQ(Value(kIdScheduleBusyInterval), "60");
    EXPECT_FALSE(Box(kIdScheduleEnableLive)->IsShown());
    EXPECT_EQ(dialog.GetPagePosition(kPageSchedule) >= 0, true);

    ASSERT_TRUE(Apply());
    EXPECT_EQ(Schedule("Auto", "PublishStartTime"), "00:00");
    EXPECT_EQ(Schedule("Auto", "PublishEndTime"), "00:00");
    ClickBox(kIdSchedulePublishPeriod);
    EXPECT_FALSE(Spin(kIdScheduleStartHour)->IsEnabled());
    ClickBox(kIdScheduleDeleteRecordings);
    EXPECT_FALSE(Spin(kIdScheduleDeleteDays)->IsEnabled());
}

TEST_F(RecordingPages, ScheduleTimesShowAsStoredAndSaveWithLeadingZeros) {
    Prepare("-s");
    CrudiniSet(m_where.ScheduleIni(), "Auto", "PublishStartTime", "8:5");
    CrudiniSet(m_where.ScheduleIni(), "Auto", "PublishEndTime", "18:10");
    Open();
    Build();
    EXPECT_EQ(Text(Spin(kIdScheduleStartHour)->GetTextValue()), "8");
    EXPECT_EQ(Text(Spin(kIdScheduleStartMinute)->GetTextValue()), "5");

    // Turning the end minutes from 10 to 9 shows 09; the hours stay.
    wxSpinCtrl* minutes = Spin(kIdScheduleEndMinute);
    // SetValue sends no event, so the turn of the control is completed by hand below. The handler
    // then rewrites the text with two digits, while the hour, which got no event, keeps its text.
    // The stored 18:10 ends up as 18:09.
    minutes->SetValue(9);
    wxSpinEvent turned(wxEVT_SPINCTRL, kIdScheduleEndMinute);
    turned.SetEventObject(minutes);
    turned.SetPosition(9);
    minutes->GetEventHandler()->ProcessEvent(turned);
    EXPECT_EQ(Text(minutes->GetTextValue()), "09");
    EXPECT_EQ(Text(Spin(kIdScheduleEndHour)->GetTextValue()), "18");

    ASSERT_TRUE(Apply());
    EXPECT_EQ(Schedule("Auto", "PublishStartTime"), "08:05");
    EXPECT_EQ(Schedule("Auto", "PublishEndTime"), "18:09");
}

TEST_F(RecordingPages, ScheduleChecksTheIntervalsAndTheDiskLimit) {
    struct Case {
        const char* szIdle;
        const char* szBusy;
        const char* szDisk;
        const char* szMessage;  // null: passes
        int nFocus;
    };
    constexpr char kIdle[] =
        "Download tasks idle interval must be large than or equal to 60 seconds";
    constexpr char kBusy[] =
        "Download tasks recording interval must be large than or equal to 60 seconds";
    constexpr char kDisk[] =
        "Email to administrator when disk space less than must be large than 0";
    // Each refused case has just one bad field, so the message and the focus must both point to
    // it. For the intervals 60 itself is allowed and 59 is not; for the disk limit 1 is enough. An
    // empty field is refused like a number that is too small.
    const Case cases[] = {
        {"59", "60", "500", kIdle, kIdScheduleIdleInterval},
        {"", "60", "500", kIdle, kIdScheduleIdleInterval},
        {"60", "30", "500", kBusy, kIdScheduleBusyInterval},
        {"60", "60", "0", kDisk, kIdScheduleDiskSpace},
        {"60", "60", "", kDisk, kIdScheduleDiskSpace},
        {"60", "60", "1", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.szIdle) + "/" + c.szBusy + "/" + c.szDisk);
        ReleaseConfigs();
        CSettingsDialog& dialog = Start("-s -pschedule");
        Field(kIdScheduleIdleInterval)->SetValue(c.szIdle);
        Field(kIdScheduleBusyInterval)->SetValue(c.szBusy);
        Field(kIdScheduleDiskSpace)->SetValue(c.szDisk);
        const bool saved = Apply();
        if (c.szMessage == nullptr) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(Schedule("Options", "AlertDiskSpace"), "1");
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(LastBox(), c.szMessage);
            EXPECT_EQ(m_prompts.m_shown.back().icon, MessageIcon::kExclamation);
            EXPECT_EQ(m_prompts.m_pages.back(), dialog.GetPagePosition(kPageSchedule));
            EXPECT_TRUE(FocusComesTo(m_pDialog->FindWindow(c.nFocus)))
                << "the focus is on " << FocusId();
        }
        m_pDialog.reset();
    }
}

TEST_F(RecordingPages, ScheduleSavedUncheckedKeepsNumberlessFieldsAndTheLiveFlag) {
    // The list type is spelled out, because it cannot be deduced from string literals mixed with
    // nullptr. The null stands for a file without the key.
    for (const char* live : std::initializer_list<const char*>{"0", "1", nullptr}) {
        SCOPED_TRACE(live ? live : "missing");
        ReleaseConfigs();
        Prepare("-a");
        if (live) {
            CrudiniSet(m_where.ScheduleIni(), "Options", "EnableLive", live);
        } else {
            CrudiniDel(m_where.ScheduleIni(), "Options", "EnableLive");
        }
        // 900 differs from the 60 the page shows for an empty file, so falling back to the default
        // could not pass for keeping the stored value.
        CrudiniSet(m_where.ScheduleIni(), "Options", "IntervalOnIdle", "900");
        Open();
        Build();
        // Not the start page: saved without its check.
        Field(kIdScheduleIdleInterval)->SetValue("abc");
        ASSERT_TRUE(Apply());
        // The flag has no visible control, so a stored 0 or 1 must come through the save
        // unchanged. A missing key is written as 1.
        EXPECT_EQ(Schedule("Options", "EnableLive"), live ? live : "1");
        EXPECT_EQ(Schedule("Options", "IntervalOnIdle"), "900");
        m_pDialog.reset();
    }
}

TEST_F(RecordingPages, Screenshots) {
    CSettingsDialog& dialog = Start("-a");
    dialog.Show();
    const std::string dir = v7test::ScreenshotDir();
    // Creates missing parent folders too, and an existing folder is no error, so the test can be
    // run again.
    wxFileName::Mkdir(dir, 0755, wxPATH_MKDIR_FULL);
    // The first pair is written out to fix the element type for the two braced ones after it. The
    // test compares no pictures; it fails only if one cannot be saved.
    for (const auto& [kind, name] : {std::pair{kPageGeneral, "general"},
                                     {kPageOneTouch, "onetouch"},
                                     {kPageSchedule, "schedule"}}) {
        dialog.ShowPage(kind);
        EXPECT_TRUE(v7test::SaveWindowSnapshot(&dialog, dir + "/settings-page-" + name + ".png"))
            << name;
    }
}

}  // namespace

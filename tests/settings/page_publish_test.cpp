// The Publish page inside the program's own dialog: loading the author fields
// and the background image, the image chooser with its preview, and the
// image step of the save with its copies, its stored paths and the template.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "config/vel_public_config.h"
#include "page_publish.h"
#include "publish_template.h"
#include "settings_dialog.h"
#include "settings_provisioning.h"
#include "settings_test_support.h"
#include "v7_common/profile_dir.h"
#include "v7_common/program_dir.h"
#include "window_snapshot.h"
#include "wx_gui_environment.h"
#include "test_paths.h"

using namespace settings_test;

namespace {

// The tests drive the real settings dialog and then compare what it leaves on disk with the picked
// image and with golden files in kData. A test calls OpenFiles to fix the mode and open the
// configuration, then Build, and only then touches fields or calls Pick. A click on Apply runs the
// save, and the checks read the ini text, the copies and the template straight from disk. The
// mode, the program folder and the profile belong to the process and not to one test, so SetUp
// sets them afresh.
const std::string kData = v7test::TestDataDir() + "/publish/";

using v7test::Click;

// A file replaced by a new one normally gets another inode number, so equal numbers before and
// after a save show that the copy was left in place. A path that stat cannot read gives 0.
ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The value of a key in a file's section as the file holds it.
std::string IniValue(const std::string& path, const std::string& section, const std::string& key) {
    // Works on the raw text, so a value set in memory but not written does not count. A missing
    // section, a missing key and an empty value give three different results.
    const std::string text = ReadFile(path);
    const size_t at = text.find("[" + section + "]");
    if (at == std::string::npos) return "<no section>";
    const size_t next = text.find("\n[", at + 1);
    const std::string body =
        text.substr(at, next == std::string::npos ? std::string::npos : next - at);
    // The line break in front ties the key to the start of a line, so a longer key that ends in
    // the same letters does not match. The first key matches too, because the header line comes
    // before it in body.
    const size_t line = body.find("\n" + key + "=");
    if (line == std::string::npos) return "<no key>";
    // The 2 covers the line break and the equals sign. With Mail found at 20, the value starts at
    // 20 + 4 + 2 = 26.
    const size_t from = line + key.size() + 2;
    // Without a closing line break find_first_of gives npos; the count is then still larger than
    // what is left, and substr stops at the end of the body.
    return body.substr(from, body.find_first_of("\r\n", from) - from);
}

class PublishPage : public SettingsFoldersTest {
protected:
    void SetUp() override {
        SettingsFoldersTest::SetUp();
        // The mode is shared by the whole process; without the reset a switch such as -s from an
        // earlier test would still be in force.
        GetSettingsMode() = SettingsMode();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF)) wxImage::AddHandler(new wxGIFHandler);
        // The page copies into the process's own profile and configuration folder.
        m_where.strProfileDir = GetPellinord7ProfileDir();
        m_places = CurrentPublishTemplatePlaces();
        m_places.strProgramDir = m_where.strProgramDir;
        // The star stands outside the quotes so that the shell expands it, while the quotes keep a
        // path with blanks in one piece. Leftovers of an earlier test would otherwise break the
        // checks that a copy or a template folder does not exist.
        std::system(
            ("rm -rf '" + m_where.strProfileDir + "'/* '" + m_places.strConfigHome + "/morvanex'")
                .c_str());
        v7::common::SetProgramDir(m_where.strProgramDir);
        MakeFolders(m_places.SourceDir());
        for (const char* name : {"ImgTopTemp.htm", "FlashTopTemp.htm", "image.xml"}) {
            WriteFile(m_places.SourceDir() + "/" + name, ReadFile(kData + name));
        }
        MakeFolders(m_where.strProgramDir + "/template");
        m_strDefaultImage = m_where.strProgramDir + "/template/banner.jpg";
        WriteFile(m_strDefaultImage, ReadFile(v7test::SourceDir() + "/template/banner.jpg"));
        MakeFolders(m_strRoot + "/pictures");
        LayTemplates();
        MakeScheduleFolder();
    }
    // The dialog goes first, before the program folder is cleared and the base class runs. Members
    // are destroyed in reverse order, so without this reset m_prompts would go before the dialog.
    void TearDown() override {
        m_pDialog.reset();
        v7::common::SetProgramDir("");
        SettingsFoldersTest::TearDown();
    }
    // The profile prepared and the files of the mode opened.
    void OpenFiles(const char* line) {
        const SettingsCommandLine read = ReadSettingsCommandLine(line);
        GetSettingsMode() = read.mode;
        ProvisionProfile(GetSettingsMode(), read.bHeadless, m_where);
        ASSERT_TRUE(OpenSettingsFiles(GetSettingsMode(), m_where));
    }
    CSettingsDialog& Build() {
        m_pDialog.reset(new CSettingsDialog(nullptr, kIdSettingsDialog, "Settings",
                                            wxDefaultPosition, wxDefaultSize,
                                            kSettingsDialogStyle));
        return *m_pDialog;
    }
    CPublishSettingsPage& Page() const {
        return *dynamic_cast<CPublishSettingsPage*>(m_pDialog->GetPage(kPagePublish));
    }
    wxTextCtrl* Field(int id) const { return dynamic_cast<wxTextCtrl*>(m_pDialog->FindWindow(id)); }
    std::string Text(int id) const { return std::string(Field(id)->GetValue().utf8_str()); }
    wxStaticBitmap* Preview() const {
        return dynamic_cast<wxStaticBitmap*>(m_pDialog->FindWindow(kIdPublishPreview));
    }
    // The answer is queued before the click, because the chooser takes it while the click is being
    // handled.
    void Pick(const std::string& path) {
        m_prompts.m_answers.push_back(path);
        Click(m_pDialog.get(), kIdPublishBrowse);
    }
    std::string MakePicture(const std::string& name, int width = 120, int height = 30) {
        wxImage image(width, height);
        // Noise, so that a large picture stays large in its file.
        unsigned seed = 12345;
        unsigned char* data = image.GetData();
        for (int i = 0; i < width * height * 3; ++i) {
            // The generator starts from a fixed seed, so a given size yields the same picture in
            // each run; unsigned overflow simply wraps. The byte comes from above the lowest 16
            // bits, since the low bits of such a generator repeat after few steps.
            seed = seed * 1103515245u + 12345u;
            data[i] = static_cast<unsigned char>(seed >> 16);
        }
        const std::string path = m_strRoot + "/pictures/" + name;
        EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
        return path;
    }
    std::string MakeFile(const std::string& name, const std::string& bytes) {
        const std::string path = m_strRoot + "/pictures/" + name;
        WriteFile(path, bytes);
        return path;
    }
    std::string ProfileCopy(const std::string& ext) const {
        return m_where.strProfileDir + "/template/images/toptemp." + ext;
    }
    std::string ScheduleCopy(const std::string& ext) const {
        return m_where.strProgramDir + "/schedule/images/toptemp." + ext;
    }
    void Snapshot(const std::string& name) {
        m_pDialog->Show();
        m_pDialog->ShowPage(kPagePublish);
        const std::string dir = v7test::ScreenshotDir();
        wxFileName::Mkdir(dir, 0755, wxPATH_MKDIR_FULL);
        EXPECT_TRUE(v7test::SaveWindowSnapshot(m_pDialog.get(), dir + "/" + name));
    }
    // Compares the whole text and gives the first match. The pointer leads into m_shown, so it is
    // good only until another box is recorded or the list is cleared.
    const CRecordingPrompts::Shown* FindBox(const std::string& text) const {
        for (const auto& shown : m_prompts.m_shown) {
            if (shown.strText == text) return &shown;
        }
        return nullptr;
    }

    std::unique_ptr<CSettingsDialog> m_pDialog;
    CRecordingPrompts m_prompts;
    PublishTemplatePlaces m_places;
    std::string m_strDefaultImage;
};

TEST_F(PublishPage, AFreshProfileShowsTheShippedImageItsPreviewAndEmptyAuthorFields) {
    OpenFiles("");
    CSettingsDialog& dialog = Build();
    EXPECT_EQ(dialog.GetPagePanel(kPagePublish)->GetId(), kIdPublishPanel);
    EXPECT_EQ(Text(kIdPublishImagePath), m_strDefaultImage);
    for (int id : {kIdPublishAuthor, kIdPublishMail, kIdPublishTitle, kIdPublishCopyright}) {
        ASSERT_NE(Field(id), nullptr) << id;
        EXPECT_EQ(Text(id), "") << id;
    }
    EXPECT_FALSE(Field(kIdPublishTitle)->IsShown());
    EXPECT_TRUE(Field(kIdPublishAuthor)->IsShown());
    EXPECT_FALSE(Field(kIdPublishImagePath)->IsEditable());
    EXPECT_EQ(Field(kIdPublishImagePath)->GetBackgroundColour(), wxColour(220, 220, 220));
    ASSERT_NE(Preview(), nullptr);
    EXPECT_TRUE(Preview()->IsShown());
    const wxBitmap shown = Preview()->GetBitmap();
    ASSERT_TRUE(shown.IsOk());
    EXPECT_EQ(shown.GetWidth(), kBannerPreviewWidth);
    EXPECT_EQ(shown.GetHeight(), kBannerPreviewHeight);
    EXPECT_FALSE(Page().IsBannerImageChanged());
    Snapshot("settings-publish-preview.png");
}

TEST_F(PublishPage, PickingAnImageAndSavingCopiesItStoresTheCopyAndBuildsTheTemplate) {
    OpenFiles("");
    CSettingsDialog& dialog = Build();
    const std::string picked = MakePicture("Top.PNG");
    Pick(picked);
    EXPECT_TRUE(Page().IsBannerImageChanged());
    EXPECT_EQ(Text(kIdPublishImagePath), picked);
    ASSERT_TRUE(Preview()->GetBitmap().IsOk());
    EXPECT_EQ(Preview()->GetBitmap().GetWidth(), kBannerPreviewWidth);

    Click(&dialog, kIdApplyButton);
    const std::string copy = ProfileCopy("PNG");
    EXPECT_EQ(ReadFile(copy), ReadFile(picked));
    EXPECT_EQ(Text(kIdPublishImagePath), copy);
    EXPECT_EQ(IniValue(m_where.GeneralIni(), "Publish", "BannerImagePath"), copy);
    EXPECT_EQ(ReadFile(m_places.TopFragment()), ReadFile(kData + "toptemp_png_golden.htm"));
    EXPECT_EQ(ReadFile(m_places.Description()), ReadFile(kData + "image_png_golden.xml"));
    EXPECT_EQ(ReadFile(m_places.ImageDir() + "/toptemp.PNG"), ReadFile(picked));
    EXPECT_EQ(FindBox("The image could not be copied."), nullptr);

    // The second save of the same dialog copies nothing and builds the template again.
    const ino_t copied = InodeOf(copy);
    ::unlink(m_places.TopFragment().c_str());
    Click(&dialog, kIdApplyButton);
    EXPECT_EQ(InodeOf(copy), copied);
    EXPECT_EQ(ReadFile(m_places.TopFragment()), ReadFile(kData + "toptemp_png_golden.htm"));

    // The next start of the program, in which nothing is picked, leaves the
    // image and the template alone.
    m_pDialog.reset();
    // The dialog has to be gone and the configurations released before the files are opened again;
    // this way the values come from disk, as in a new process, and not from memory.
    ReleaseConfigs();
    ASSERT_TRUE(OpenSettingsFiles(GetSettingsMode(), m_where));
    ::unlink(m_places.TopFragment().c_str());
    CSettingsDialog& again = Build();
    EXPECT_EQ(Text(kIdPublishImagePath), copy);
    Click(&again, kIdApplyButton);
    // The fragment deleted above stays away: a dialog in which nothing was picked builds no
    // template, even with an image path stored.
    EXPECT_FALSE(Exists(m_places.TopFragment()));
    EXPECT_EQ(IniValue(m_where.GeneralIni(), "Publish", "BannerImagePath"), copy);
    EXPECT_EQ(InodeOf(copy), copied);
}

TEST_F(PublishPage, AFlashPickHidesThePreviewAndGivesTheFlashTemplate) {
    OpenFiles("");
    CSettingsDialog& dialog = Build();
    const std::string picked = MakeFile("intro.SWF", "FWS flash bytes");
    Pick(picked);
    EXPECT_FALSE(Preview()->IsShown());
    Snapshot("settings-publish-flash.png");

    Click(&dialog, kIdApplyButton);
    EXPECT_EQ(ReadFile(ProfileCopy("SWF")), "FWS flash bytes");
    EXPECT_EQ(IniValue(m_where.GeneralIni(), "Publish", "BannerImagePath"), ProfileCopy("SWF"));
    EXPECT_EQ(ReadFile(m_places.TopFragment()), ReadFile(kData + "toptemp_swf_golden.htm"));
    EXPECT_NE(ReadFile(m_places.Description()).find("TopImage=\"toptemp.SWF\"/>"),
              std::string::npos);
    EXPECT_EQ(ListFolder(m_places.ImageDir()), std::vector<std::string>{"toptemp.SWF"});
}

TEST_F(PublishPage, WithTheSchedulerThePickGoesToTheScheduleFolderAndScheduleIniOnly) {
    // A profile of the one-touch product exists beside the scheduler.
    SettingsMode oneTouch;
    ProvisionProfile(oneTouch, false, m_where);
    OpenFiles("-s");
    const std::string generalBefore = IniValue(m_where.GeneralIni(), "Publish", "BannerImagePath");
    CSettingsDialog& dialog = Build();
    const std::string picked = MakePicture("Top.PNG");
    Pick(picked);
    Click(&dialog, kIdApplyButton);

    EXPECT_EQ(ReadFile(ScheduleCopy("PNG")), ReadFile(picked));
    EXPECT_EQ(ModeOf(m_where.strProgramDir + "/schedule/images"), 0755u);
    EXPECT_EQ(Text(kIdPublishImagePath), ScheduleCopy("PNG"));
    EXPECT_EQ(IniValue(m_where.ScheduleIni(), "Publish", "BannerImagePath"), ScheduleCopy("PNG"));
    EXPECT_EQ(IniValue(m_where.GeneralIni(), "Publish", "BannerImagePath"), generalBefore);
    EXPECT_FALSE(Exists(ProfileCopy("PNG")));
    EXPECT_FALSE(Exists(m_places.TemplateDir()));
}

TEST_F(PublishPage, HeadlessWithTheSchedulerMakesBothCopiesOfTheShownImage) {
    OpenFiles(" -h");
    ASSERT_TRUE(GetSettingsMode().bScheduler);
    CSettingsDialog& dialog = Build();
    ASSERT_EQ(Text(kIdPublishImagePath), m_strDefaultImage);
    // Nothing was picked, yet this save copies the shown default image to both places; a click on
    // Apply in that state copies none, as the test of the cancelled chooser shows.
    EXPECT_TRUE(dialog.SaveSettings(true, true));

    EXPECT_EQ(ReadFile(ProfileCopy("jpg")), ReadFile(m_strDefaultImage));
    EXPECT_EQ(ReadFile(ScheduleCopy("jpg")), ReadFile(m_strDefaultImage));
    EXPECT_EQ(IniValue(m_where.GeneralIni(), "Publish", "BannerImagePath"), ProfileCopy("jpg"));
    EXPECT_EQ(IniValue(m_where.ScheduleIni(), "Publish", "BannerImagePath"), ScheduleCopy("jpg"));
    // The scheduler's copy is the last one shown.
    EXPECT_EQ(Text(kIdPublishImagePath), ScheduleCopy("jpg"));
    EXPECT_NE(ReadFile(m_places.Description()).find("TopImage=\"toptemp.jpg\"/>"),
              std::string::npos);
    EXPECT_TRUE(m_prompts.m_shown.empty());
}

TEST_F(PublishPage, AuthorFieldsRoundTripAndTheTitleIsAlwaysWrittenEmpty) {
    // Written before OpenFiles, because the new profile takes its general.ini from this template.
    // The title has a value here so that loading it and emptying it in the save can both be seen.
    WriteFile(m_where.Template("general.ini"),
              "[Publish]\nAuthor=Ann\nMail=ann@example.org\nTitle=Old title\nCopyright=(c) Ann\n"
              "BannerImagePath=\n");
    OpenFiles("");
    CSettingsDialog& dialog = Build();
    EXPECT_EQ(Text(kIdPublishAuthor), "Ann");
    EXPECT_EQ(Text(kIdPublishMail), "ann@example.org");
    EXPECT_EQ(Text(kIdPublishTitle), "Old title");
    EXPECT_EQ(Text(kIdPublishCopyright), "(c) Ann");
    Field(kIdPublishAuthor)->SetValue(wxString::FromUTF8("Björn"));
    Field(kIdPublishTitle)->SetValue("typed title");
    Click(&dialog, kIdApplyButton);
    EXPECT_EQ(IniValue(m_where.GeneralIni(), "Publish", "Author"), "Björn");
    EXPECT_EQ(IniValue(m_where.GeneralIni(), "Publish", "Mail"), "ann@example.org");
    EXPECT_EQ(IniValue(m_where.GeneralIni(), "Publish", "Title"), "");
    EXPECT_EQ(IniValue(m_where.GeneralIni(), "Publish", "Copyright"), "(c) Ann");
    // Nothing picked: the default image shown is not stored.
    EXPECT_EQ(IniValue(m_where.GeneralIni(), "Publish", "BannerImagePath"), "");
}

TEST_F(PublishPage, ACopyThatFailsKeepsThePreviousPathAndTemplateAndSaysSo) {
    OpenFiles("");
    CSettingsDialog& dialog = Build();
    Pick(MakePicture("Top.PNG"));
    Click(&dialog, kIdApplyButton);
    const std::string copy = ProfileCopy("PNG");
    const std::string copyBefore = ReadFile(copy);
    const std::string fragmentBefore = ReadFile(m_places.TopFragment());
    const std::string descriptionBefore = ReadFile(m_places.Description());
    ASSERT_FALSE(copyBefore.empty());
    // The list is emptied so that a box found later can only come from the second save.
    m_prompts.m_shown.clear();

    // A picture larger than the file-size limit below (the tests run as root,
    // so modes would not stop the write), with the same destination.
    const std::string large = MakePicture("Large.PNG", 4000, 400);
    // The limit set below is 16 KiB, so a source above 24 KiB is certain to run into it. The
    // picture holds 4000 x 400 x 3 = 4,800,000 bytes of noise, which hardly compress.
    ASSERT_GT(ReadFile(large).size(), 24u * 1024);
    Pick(large);
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write goes past the limit. Ignored, it leaves a
    // write that fails with EFBIG, which the save can report.
    auto* const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit goes down, so the old value can be set again later. It holds for each
    // file the process writes, which is why just the one click runs under it.
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Click(&dialog, kIdApplyButton);
    // The limit is lifted before the old handler comes back; the other way round, a write in
    // between could still end the process.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(ReadFile(copy), copyBefore);
    EXPECT_EQ(IniValue(m_where.GeneralIni(), "Publish", "BannerImagePath"), copy);
    EXPECT_EQ(ReadFile(m_places.TopFragment()), fragmentBefore);
    EXPECT_EQ(ReadFile(m_places.Description()), descriptionBefore);
    EXPECT_EQ(Text(kIdPublishImagePath), large);
    const CRecordingPrompts::Shown* box = FindBox("The image could not be copied.");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->strCaption, "Settings");
    EXPECT_EQ(box->icon, MessageIcon::kError);
    // The listing also shows that the failed write left no partial file beside the old copy.
    EXPECT_EQ(ListFolder(m_where.strProfileDir + "/template/images"),
              std::vector<std::string>{"toptemp.PNG"});
}

TEST_F(PublishPage, FilesThatAreNoWholePictureShowNoPreview) {
    OpenFiles("");
    Build();
    const std::string shipped = ReadFile(m_strDefaultImage);
    std::string hugePng = ReadFile(MakePicture("small.png"));
    // The same picture announcing 60000 x 60000 pixels in its header.
    hugePng.replace(16, 8, std::string("\0\0\xEA\x60\0\0\xEA\x60", 8));
    const std::vector<std::pair<std::string, std::string>> cases{
        {"cut.jpg", shipped.substr(0, shipped.size() / 2)},
        {"text.png", "this is a text file, not a picture\n"},
        {"huge.png", hugePng},
        {"empty.gif", ""},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Each case starts from a valid preview; otherwise the empty one left by the case before
        // would satisfy the check.
        Pick(m_strDefaultImage);
        ASSERT_TRUE(Preview()->GetBitmap().IsOk());
        Pick(MakeFile(name, bytes));
        EXPECT_FALSE(Preview()->GetBitmap().IsOk());
        EXPECT_EQ(Text(kIdPublishImagePath), m_strRoot + "/pictures/" + name);
    }
}

TEST_F(PublishPage, ACancelledChooserChangesNothing) {
    OpenFiles("");
    CSettingsDialog& dialog = Build();
    Pick("");  // the chooser answers nothing: cancelled
    EXPECT_FALSE(Page().IsBannerImageChanged());
    EXPECT_EQ(Text(kIdPublishImagePath), m_strDefaultImage);
    Click(&dialog, kIdApplyButton);
    EXPECT_FALSE(Exists(m_places.TemplateDir()));
    EXPECT_EQ(ListFolder(m_where.strProfileDir + "/template/images"), std::vector<std::string>{});
}

}  // namespace

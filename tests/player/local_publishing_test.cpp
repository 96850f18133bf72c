// The published folder beside expected trees (diff -r), the launcher page beside a golden
// file (cmp), the viewer copy, the template's names, the work folder's sub-folders at
// their own paths, and the publications that must fail: an unreadable file, no viewer,
// no template; links in the work folder are never followed.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "document/pl7_info_profile.h"
#include "player_test_support.h"
#include "publishing/local_folder_publisher.h"
#include "test_paths.h"
#include "v7_common/program_dir.h"

namespace {

namespace fs = std::filesystem;
using player::PublishToLocal;
using player_test::ReadFile;
using player_test::WriteFile;

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
wxString Text(const fs::path& path) { return wxString::FromUTF8(path.string()); }

// Holds no LocalPlayback element, so a later search that finds one proves that a publication wrote
// it.
const char kInfo[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Info>\n  <Course>\n    <Title>Talk</Title>\n  </Course>\n</Info>\n";

// A program folder with the viewer and the template of the source tree, a work folder
// with a recording, and the target folder F; the process-wide document on the work folder.
class LocalFolderTest : public ::testing::Test {
protected:
    // googletest skips the test body when a fatal check fails in SetUp. Where a test body calls
    // Lay again, a failed ASSERT ends only Lay, and the body runs on.
    void SetUp() override { Lay(); }
    // Lays out the three folders anew.
    void Lay() {
        // Only these three folders are renewed; anything else a test put under m_root stays. On
        // the first call they do not exist yet, which remove_all accepts.
        for (const char* folder : {"program", "work", "F"}) fs::remove_all(m_root.Path() / folder);
        m_boxes.clear();
        m_program = m_root.Path() / "program";
        m_work = m_root.Path() / "work";
        m_target = m_root.Path() / "F";
        // A small script stands in for the viewer. The executable mode set next matters because a
        // test checks that the published .exe may be executed.
        WriteFile(m_program / "cdr" / "Sorbity", "#!/bin/sh\necho viewer\n");
        ::chmod((m_program / "cdr" / "Sorbity").c_str(), 0755);
        // fs::copy makes only the last folder of its target path, so the parent has to exist
        // first.
        fs::create_directories(m_program / "template");
        fs::copy(v7test::SourceDir() + "/template/quorvane", m_program / "template" / "quorvane",
                 fs::copy_options::recursive);
        v7::common::SetProgramDir(m_program.string());

        WriteFile(m_work / "info.xml", kInfo);
        WriteFile(m_work / "infobak.xml", kInfo);
        // One recording lies directly in media and one a level deeper, so a copy that does not
        // descend shows up. Every file has its own text, so mixed-up files show up too.
        WriteFile(m_work / "media" / "a.mp4", "movie a");
        WriteFile(m_work / "media" / "chapter1" / "b.mp4", "movie b");
        WriteFile(m_work / "index" / "s1.jpg", "jpeg 1");
        WriteFile(m_work / "mp3" / "a.mp3", "sound a");
        fs::create_directories(m_target);
        m_document.SetWorkDir(Text(m_work));
        ASSERT_TRUE(m_document.Load(Text(m_work / "info.xml")));
        m_publisher.SetDocument(&m_document);
        // Records each message as "caption: text" instead of showing it, so a test can compare
        // both the wording and the number of messages.
        m_publisher.SetMessageFunction([this](const wxString& text, const wxString& caption) {
            m_boxes.push_back(Utf8(caption) + ": " + Utf8(text));
        });
    }
    // The program folder is state of the whole process, so it must not go on naming this test's
    // folder when the next test runs.
    void TearDown() override { v7::common::SetProgramDir(std::string()); }

    // Each entry is an MP3 and MP4 pair relative to the work folder. The second default entry has
    // no sound, which covers a film without an MP3.
    bool Publish(const std::string& page,
                 const player::ChapterEdit::PlaybackEntries& list = {
                     {"mp3/a.mp3", "media/a.mp4"}, {"", "media/chapter1/b.mp4"}}) {
        return m_publisher.Publish(list, Text(m_target), wxString::FromUTF8(page));
    }

    // The expected tree for base name B: what diff -r compares the published folder with.
    fs::path Expected(const std::string& base) {
        // Call this after Publish, because it takes info.xml from the work folder as the
        // publication left it. A tree from an earlier call with the same base is removed first,
        // since copy_file throws when its target exists.
        const fs::path expected = m_root.Path() / ("expected_" + base);
        fs::remove_all(expected);
        const fs::path files = expected / (base + "_files");
        fs::create_directories(files);
        fs::copy_file(m_program / "cdr" / "Sorbity", expected / (base + ".exe"));
        // Works only for a base that has a golden launcher page in the data folder; for another
        // base copy_file throws and the test fails.
        fs::copy_file(
            v7test::SourceDir() + "/tests/player/data/local_publishing/launcher_" + base + ".htm",
            expected / (base + ".htm"));
        // As files already exists, the template's contents go straight into it, not into a
        // sub-folder. CopyTemplate lowers names and leaves out files it does not know, so a
        // template file with capitals or an unknown name would make the trees differ.
        fs::copy(m_program / "template" / "quorvane", files, fs::copy_options::recursive);
        // infobak.xml is left out on purpose: if the publication copied it, diff would report it.
        for (const char* folder : {"media", "index", "mp3"})
            fs::copy(m_work / folder, files / folder, fs::copy_options::recursive);
        // info.xml as the publication wrote it, with its local-playback list.
        fs::copy_file(m_work / "info.xml", files / "info.xml");
        return expected;
    }

    player_test::TempFolder m_root;
    fs::path m_program, m_work, m_target;
    // Declared before m_publisher, which is given its address, so the document is destroyed after
    // the publisher.
    player::PL7InfoProfile m_document;
    PublishToLocal m_publisher;
    std::vector<std::string> m_boxes;
};

TEST_F(LocalFolderTest, PublishesTheFolderUnderThePageName) {
    // All three names reduce to the base "lecture", so one expected tree serves every round. The
    // target is emptied each time but the work folder is not: from the second round on, info.xml
    // already holds a playback list.
    for (const char* page : {"lecture.htm", "lecture.HTML", "lecture"}) {
        SCOPED_TRACE(page);
        fs::remove_all(m_target);
        fs::create_directories(m_target);
        m_boxes.clear();
        ASSERT_TRUE(Publish(page));
        // diff -r ends with 0 only if both trees have the same names and contents. It does not
        // compare file modes, hence the separate check that the .exe may be executed.
        const auto diff = player_test::RunCommand("diff -r '" + Expected("lecture").string() +
                                                  "' '" + m_target.string() + "'");
        EXPECT_EQ(diff.nStatus, 0) << diff.strOutput;
        EXPECT_EQ(player_test::RunCommand(
                      "cmp '" + (m_target / "lecture.htm").string() + "' '" + v7test::SourceDir() +
                      "/tests/player/data/local_publishing/launcher_lecture.htm'")
                      .nStatus,
                  0);
        EXPECT_EQ(::access((m_target / "lecture.exe").c_str(), X_OK), 0);
        EXPECT_FALSE(fs::exists(m_target / "lecture_files" / "infobak.xml"));
        EXPECT_TRUE(fs::exists(m_work / "infobak.xml"));  // the caller's backup stays where it was
        // Exactly one message is expected, and it names the images folder of the program's
        // template, not the published copy, with a slash at the end.
        EXPECT_EQ(
            m_boxes,
            std::vector<std::string>{
                "Message: " + (m_program / "template" / "quorvane" / "images").string() + "/"});
    }
    // The list stays in info.xml: the last entry first, each MP4 before its MP3.
    const std::string info = ReadFile(m_target / "lecture_files" / "info.xml");
    const size_t playback = info.find("<LocalPlayback>");
    ASSERT_NE(playback, std::string::npos) << info;
    // Both searches start at the list, so the same path earlier in info.xml cannot satisfy them.
    EXPECT_NE(info.find("<MP4>media/chapter1/b.mp4</MP4>", playback), std::string::npos);
    EXPECT_NE(info.find("<MP3>mp3/a.mp3</MP3>", playback), std::string::npos);
}

TEST_F(LocalFolderTest, TheLauncherPageNamesTheBaseOnceAndSafely) {
    // The name ends up inside a quoted script string. A plain ' would end that string, a backslash
    // would start an escape, and </SCRIPT> would close the script element, so each is
    // percent-encoded. Other characters go byte by byte in UTF-8: the a-umlaut is C3 A4 and
    // becomes %C3%A4. Letters, digits, hyphen, underscore and dot stay as they are.
    const struct Case {
        const char* base;
        const char* href;
    } cases[] = {
        {"lecture", "lecture"},
        {"talk-2_v1.0", "talk-2_v1.0"},
        {"my talk", "my%20talk"},
        {"it's", "it%27s"},
        {"a\\b", "a%5Cb"},
        {"</SCRIPT>", "%3C%2FSCRIPT%3E"},
        {"k\xc3\xa4se", "k%C3%A4se"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        const std::string page = PublishToLocal::LauncherPage(wxString::FromUTF8(c.base));
        // The page has to begin with the UTF-8 byte order mark.
        ASSERT_EQ(page.substr(0, 3), "\xEF\xBB\xBF");
        const std::string href = std::string("location.href = '") + c.href + "_files/default.htm';";
        EXPECT_NE(page.find(href), std::string::npos) << page;
        // Nothing else of the page depends on the name.
        std::string rest = page;
        // With the link cut out, the page must equal the page for "x" with its own link cut out. A
        // name that also appeared in a title, for example, would make the two differ.
        rest.replace(rest.find(href), href.size(), "");
        EXPECT_EQ(rest, [] {
            std::string other = PublishToLocal::LauncherPage("x");
            const std::string xhref = "location.href = 'x_files/default.htm';";
            return other.replace(other.find(xhref), xhref.size(), "");
        }());
    }
    // A name with a quote is still published, under its own file names.
    ASSERT_TRUE(Publish("it's.htm"));
    // Only the link is encoded. On disk the apostrophe stays, and the browser turns it%27s_files
    // back into it's_files.
    EXPECT_TRUE(fs::exists(m_target / "it's.htm"));
    EXPECT_TRUE(fs::exists(m_target / "it's_files" / "default.htm"));
}

TEST_F(LocalFolderTest, OnlyTheTemplatesOwnNamesAreCopiedInLowerCase) {
    const fs::path templ = m_program / "template" / "quorvane";
    // The template from the source tree goes first, so the listings below show only what this test
    // wrote.
    fs::remove_all(templ);
    WriteFile(templ / "DEFAULT.HTM", "page");
    WriteFile(templ / "notes.txt", "not for the page");
    WriteFile(templ / "images" / "Logo.PNG", "png");
    // Called directly, without Publish, so the files land in the target itself and not in a _files
    // folder. One page and one picture are enough for it to succeed.
    ASSERT_TRUE(m_publisher.CopyTemplate(Text(m_target)));
    EXPECT_EQ(player_test::Listing(m_target), (std::set<std::string>{"default.htm", "images"}));
    EXPECT_EQ(ReadFile(m_target / "default.htm"), "page");
    EXPECT_EQ(player_test::Listing(m_target / "images"), std::set<std::string>{"logo.png"});
}

// Each failure names its reason: what is missing or cannot be made or copied, with the
// system's word for it ({program}, {work} and {target} stand for the three folders).
TEST_F(LocalFolderTest, FailuresLeaveInfoXmlWithoutTheListAndSayWhy) {
    enum Fault {
        kNoViewer,
        kNoCdr,
        kViewerBlocked,
        kPageBlocked,
        kNoTemplate,
        kNoTemplateImages,
        kUnreadableFile,
        kUnwritableTarget
    };
    const struct Case {
        const char* name;
        Fault fault;
        // Set for the missing viewer, which must be noticed before anything is written. False
        // makes no claim: the listing is then not checked.
        bool targetEmpty;  // nothing written into F
        const char* reason;
        bool whole;  // the reason is all of the text, else how it begins
    } cases[] = {
        {"cdr without the viewer", kNoViewer, true,
         "The page viewer {program}/cdr/Sorbity is missing.", true},
        {"no cdr", kNoCdr, true, "The page viewer {program}/cdr/Sorbity is missing.", true},
        {"a folder where the viewer goes", kViewerBlocked, false,
         "The page viewer cannot be copied to {target}/lecture.exe: ", false},
        {"a folder where the page goes", kPageBlocked, false,
         "The page {target}/lecture.htm cannot be written: Is a directory.", true},
        {"no template/quorvane", kNoTemplate, false,
         "The web template {program}/template/quorvane is missing.", true},
        {"no images in the template", kNoTemplateImages, false,
         "The web template's pictures {program}/template/quorvane/images are missing.", true},
        {"an unreadable work file", kUnreadableFile, false,
         "{work}/media/a.mp4 cannot be copied to {target}/lecture_files/media/a.mp4: ", false},
        {"a target the files cannot go into", kUnwritableTarget, false,
         "The folder {target}/lecture_files/media cannot be made: Not a directory.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lay();
        switch (c.fault) {
            case kNoViewer:
                fs::remove(m_program / "cdr" / "Sorbity");
                break;
            case kNoCdr:
                fs::remove_all(m_program / "cdr");
                break;
            case kViewerBlocked:
                // The blocking folder is not empty, so a plain remove could not clear it out of
                // the way.
                fs::create_directories(m_target / "lecture.exe" / "inside");
                break;
            case kPageBlocked:
                fs::create_directories(m_target / "lecture.htm");
                break;
            case kNoTemplate:
                fs::remove_all(m_program / "template" / "quorvane");
                break;
            case kNoTemplateImages:
                // The template folder itself stays, so the reason must name the pictures and not
                // the whole template.
                fs::remove_all(m_program / "template" / "quorvane" / "images");
                break;
            case kUnreadableFile:
                ::chmod((m_work / "media" / "a.mp4").c_str(), 0);
                break;
            case kUnwritableTarget:
                // An existing lecture_files folder is no obstacle by itself; the file named media
                // inside it is, since b.mp4 needs a folder of that name.
                WriteFile(m_target / "lecture_files" / "media", "a file where a folder goes");
                break;
        }
        if (c.fault == kUnreadableFile && ::geteuid() == 0) {
            // Root reads every file; a file that is no file stands in for it.
            ::chmod((m_work / "media" / "a.mp4").c_str(), 0644);
            // mkfifo fails if the path exists, so the file has to go first.
            fs::remove(m_work / "media" / "a.mp4");
            // Opening a pipe for reading waits for a writer. The publisher has to refuse it by its
            // kind, or this test would hang.
            ASSERT_EQ(::mkfifo((m_work / "media" / "a.mp4").c_str(), 0), 0);
        }
        EXPECT_FALSE(Publish("lecture.htm"));
        if (c.targetEmpty) {
            EXPECT_TRUE(player_test::Listing(m_target).empty());
        }
        // Whatever step failed, the work folder's info.xml must end without the list. Searching
        // without brackets catches an opening, closing or empty element alike.
        EXPECT_EQ(ReadFile(m_work / "info.xml").find("LocalPlayback"), std::string::npos);
        std::string reason = c.reason;
        // Puts the real folders in place of the marks, so {work}/media/a.mp4 becomes the full path
        // under m_root. Each search starts from the beginning again, which ends only because no
        // folder path contains its own mark.
        for (const auto& [name, folder] : {std::pair<std::string, fs::path>{"{program}", m_program},
                                           {"{work}", m_work},
                                           {"{target}", m_target}})
            for (size_t at = reason.find(name); at != std::string::npos; at = reason.find(name))
                reason.replace(at, name.size(), folder.string());
        const std::string failure = Utf8(m_publisher.GetFailure());
        if (c.whole) {
            EXPECT_EQ(failure, reason);
        } else {
            // The system's word follows.
            EXPECT_EQ(failure.substr(0, reason.size()), reason) << failure;
            // Asks for at least two characters after the expected beginning: one or more for the
            // system's word, and the final dot.
            EXPECT_GT(failure.size(), reason.size() + 1) << failure;
            EXPECT_EQ(failure.back(), '.') << failure;
        }
        ::chmod((m_work / "media" / "a.mp4").c_str(), 0644);
    }
    // A publication that works forgets the reason of the one before.
    Lay();
    // Lay keeps the same publisher object, so the reason from the last failed case could still be
    // in it.
    EXPECT_TRUE(Publish("lecture.htm"));
    EXPECT_EQ(Utf8(m_publisher.GetFailure()), "");
}

TEST_F(LocalFolderTest, LinksInTheWorkFolderAreNotFollowed) {
    const fs::path outside = m_root.Path() / "outside";
    WriteFile(outside / "secret.txt", "not the recording's");
    // Covers a linked folder at the top, a linked folder inside media and a linked file.
    // Publishing must skip them and still succeed.
    fs::create_directory_symlink(outside, m_work / "linked");
    fs::create_directory_symlink(outside, m_work / "media" / "deeper");
    fs::create_symlink(outside / "secret.txt", m_work / "secret.txt");
    ASSERT_TRUE(Publish("lecture"));
    // grep ends with 0 when it finds the text, and -l names the file that holds it. It does not
    // follow links met on the way down, so the exists checks below are needed to notice a link
    // copied as a link.
    const auto grep =
        player_test::RunCommand("grep -rl 'not the recording' '" + m_target.string() + "'");
    EXPECT_NE(grep.nStatus, 0) << grep.strOutput;
    EXPECT_FALSE(fs::exists(m_target / "lecture_files" / "linked"));
    EXPECT_FALSE(fs::exists(m_target / "lecture_files" / "secret.txt"));
    EXPECT_FALSE(fs::exists(m_target / "lecture_files" / "media" / "deeper"));
    // The real sub-folder beside the skipped link must still be copied.
    EXPECT_EQ(ReadFile(m_target / "lecture_files" / "media" / "chapter1" / "b.mp4"), "movie b");
}

TEST(DirectoryWalkersTest, FilesAndFoldersOfAFolder) {
    player_test::TempFolder root;
    WriteFile(root.Path() / "a.txt", "a");
    WriteFile(root.Path() / ".hidden", "h");
    WriteFile(root.Path() / "sub" / "b.txt", "b");
    WriteFile(root.Path() / "sub" / "deep" / "c.txt", "c");
    std::vector<wxString> files, folders;
    wxDir dir(Text(root.Path()));
    player::FileTraverser fileWalker(files);
    // Both walks use the same flags, so the different results come from the walkers: files only
    // from the top folder, but folders at every depth. Without wxDIR_HIDDEN, .hidden would not be
    // reported.
    dir.Traverse(fileWalker, wxString(), wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN | wxDIR_NO_FOLLOW);
    player::DirTraverser folderWalker(folders);
    dir.Traverse(folderWalker, wxString(),
                 wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN | wxDIR_NO_FOLLOW);
    // Sets, because the order in which a folder is read is not fixed. The walkers give full paths,
    // which are made relative to the root for comparing.
    std::set<std::string> fileNames, folderNames;
    for (const wxString& f : files) fileNames.insert(fs::relative(Utf8(f), root.Path()).string());
    for (const wxString& f : folders)
        folderNames.insert(fs::relative(Utf8(f), root.Path()).string());
    EXPECT_EQ(fileNames, (std::set<std::string>{"a.txt", ".hidden"}));
    EXPECT_EQ(folderNames, (std::set<std::string>{"sub", "sub/deep"}));
}

TEST(PageNameTest, TheBaseNameLosesOnlyAnHtmlExtension) {
    // Only a final .htm or .html goes, whatever its case. In a.htm.txt the extension is .txt, and
    // x.xhtml ends in the letters html but its extension is .xhtml, so both stay whole.
    const struct {
        const char* page;
        const char* base;
    } cases[] = {{"lecture.htm", "lecture"}, {"lecture.HTML", "lecture"}, {"lecture", "lecture"},
                 {"lecture.Htm", "lecture"}, {"a.htm.txt", "a.htm.txt"},  {"x.xhtml", "x.xhtml"}};
    for (const auto& c : cases) EXPECT_EQ(Utf8(PublishToLocal::BaseName(c.page)), c.base) << c.page;
}

}  // namespace

// Chapter edits written into info.xml, compared with golden files (the random names of
// merged files read as "<15>"), and the files of the work folder kept in step: a merge
// that cannot copy every file changes nothing, a deletion saves first, and no name in
// the description reaches outside the work folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "document/chapter_edit.h"
#include "document/pl7_info_profile.h"
#include "document/remove_dir_traverser.h"
#include "document/work_dir.h"
#include "player_test_support.h"
#include "recording_fixture.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;
using namespace player;
using namespace player_test;

// The conversion buffer lives only for this statement, so its bytes are copied into the returned
// string, which callers can keep and use in paths.
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// A recording in a fresh work folder of the profile, its description loaded.
class Recording {
public:
    // The files must be on disk before the description is loaded from info.xml. A failed step is
    // recorded without stopping, because gtest's fatal ASSERT macros return from the function and
    // don't compile in a constructor.
    explicit Recording(const std::vector<FixtureChapter>& chapters) {
        EXPECT_TRUE(CreateNewWorkDir(m_folder));
        WriteRecordingFiles(Folder(), chapters);
        m_info.SetWorkDir(m_folder);
        EXPECT_TRUE(m_info.Load(m_folder + "/info.xml"));
    }
    // The object owns its folder. After a merge the merged recording's folder is already gone by
    // the time this runs, so the removal has to cope with a missing folder.
    ~Recording() { RemoveFolderTree(m_folder); }

    // The pointer refers to a member, so it is valid only while the Recording lives.
    PL7InfoProfile* Info() { return &m_info; }
    std::string Folder() const { return Utf8(m_folder); }
    // Reads the file anew on each call, so it shows what has reached the disk, not what the
    // description in memory holds. Tests that compare before and after rely on this.
    std::string Saved() const { return ReadFile(fs::path(Folder()) / "info.xml"); }

private:
    wxString m_folder;
    PL7InfoProfile m_info;
};

// Exactly 15 letters or digits after the folder are replaced: a fresh name ending in .mp4 reads
// "media/<15>.mp4", while "media/c1.mp4" is too short and stays. A longer name would keep its
// surplus characters and so differ from the golden file.
std::string Anonymised(const std::string& xml) {
    static const std::regex random("(media|index)/[A-Za-z0-9]{15}");
    return std::regex_replace(xml, random, "$1/<15>");
}

// The saved info.xml against data/chapter_edit/<name>.xml; V7_WRITE_GOLDEN=1 writes it.
void ExpectGolden(const std::string& saved, const std::string& name) {
    const fs::path golden = fs::path(v7test::TestDataDir()) / "chapter_edit" / (name + ".xml");
    // With the variable set to anything, even 0 or nothing, the file is written first and then
    // compared with itself, so such a run passes and checks nothing.
    if (std::getenv("V7_WRITE_GOLDEN")) WriteFile(golden, Anonymised(saved));
    EXPECT_EQ(Anonymised(saved), ReadFile(golden)) << "golden " << golden;
}

std::vector<FixtureChapter> ThreeChapters() {
    return {SimpleChapter(1), SimpleChapter(2), SimpleChapter(3)};
}

TEST(ChapterEdit, EditsAreSavedAsTheGoldenFilesHoldThem) {
    struct Case {
        const char* name;
        std::vector<FixtureChapter> chapters;
        std::function<bool(ChapterEdit&, PL7InfoProfile*)> edit;
        const char* golden;
        bool saveAfter;  // trims and chats leave saving to their caller
    };
    FixtureChapter oneScene = SimpleChapter(1);
    oneScene.scenes = {{0, 4999, "index/only.jpg"}};
    FixtureChapter twoScenes = SimpleChapter(1);
    twoScenes.scenes = {{0, 999, "index/a.jpg"}, {1000, 4999, "index/b.jpg"}};
    FixtureChapter cutScene = SimpleChapter(1);
    // The scenes touch without overlapping. The trim below keeps 0 to 999 and 2000 to 4999, so the
    // middle scene has no kept part while both its neighbours stay whole.
    cutScene.scenes = {
        {0, 999, "index/a.jpg"}, {1000, 1999, "index/cut.jpg"}, {2000, 4999, "index/c.jpg"}};
    FixtureChapter chats = SimpleChapter(1);
    // Against the range 2000 to 3000 used below, the chats at 1000 and 3500 lie outside, and the
    // one at 3000 sits exactly on the border, so the golden file pins how the end of a range is
    // treated.
    chats.chats = {{1000, "cut first"}, {3000, "at the end"}, {3500, "cut last"}};

    // Moving the first chapter up or the last one down succeeds and leaves the order alone, as
    // does deleting an unknown ID. Raising the second chapter and lowering the first are the same
    // swap, 1 2 3 to 2 1 3, so they share a golden file.
    const std::vector<Case> cases = {
        {"first up", ThreeChapters(),
         [](ChapterEdit& e, PL7InfoProfile* i) { return e.MoveChapter(i, "1", false); },
         "three_chapters", false},
        {"last down", ThreeChapters(),
         [](ChapterEdit& e, PL7InfoProfile* i) { return e.MoveChapter(i, "3", true); },
         "three_chapters", false},
        {"second up", ThreeChapters(),
         [](ChapterEdit& e, PL7InfoProfile* i) { return e.MoveChapterUp(i, "2"); }, "second_up",
         false},
        {"first down", ThreeChapters(),
         [](ChapterEdit& e, PL7InfoProfile* i) { return e.MoveChapterDown(i, "1"); }, "second_up",
         false},
        {"delete the only",
         {SimpleChapter(1)},
         [](ChapterEdit& e, PL7InfoProfile* i) { return e.DeleteChapter(i, "1"); },
         "deleted_only",
         false},
        {"delete unknown", ThreeChapters(),
         [](ChapterEdit& e, PL7InfoProfile* i) { return e.DeleteChapter(i, "9"); },
         "three_chapters", false},
        {"delete the middle", ThreeChapters(),
         [](ChapterEdit& e, PL7InfoProfile* i) { return e.DeleteChapter(i, "2"); },
         "deleted_middle", false},
        {"trim one scene",
         {oneScene},
         [](ChapterEdit& e, PL7InfoProfile* i) {
             // Two kept ranges fall within the one scene from 0 to 4999, so its new length has to
             // be gathered from both. The fractional end checks how fractions reach the saved
             // file.
             return e.ApplyTrim(i, {{0, 1500.7}, {3000, 4000}}, "1");
         },
         "trim_one_scene",
         true},
        {"trim two scenes",
         {twoScenes},
         [](ChapterEdit& e, PL7InfoProfile* i) {
             // One range spans the border between the scenes: it cuts the start of the first, 0 to
             // 500, and the end of the second, 3000 to 4999.
             return e.ApplyTrim(i, {{500, 3000}}, "1");
         },
         "trim_two_scenes",
         true},
        {"trim a scene away",
         {cutScene},
         [](ChapterEdit& e, PL7InfoProfile* i) {
             return e.ApplyTrim(i, {{0, 999}, {2000, 4999}}, "1");
         },
         "trim_cut_scene",
         true},
        {"chats",
         {chats},
         [](ChapterEdit& e, PL7InfoProfile* i) {
             return e.RemoveCutChats(i, {{2000, 3000}}, "1");
         },
         "chats",
         true},
        {"local playback",
         {SimpleChapter(1)},
         [](ChapterEdit& e, PL7InfoProfile* i) {
             // The three pairs cover both names given, the first empty and the second empty.
             return e.WriteLocalPlayback(i, {{"a.mp3", "a.mp4"}, {"", "b.mp4"}, {"c.mp3", ""}});
         },
         "local_playback",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own recording, so no edit builds on an earlier one and the cases can
        // be reordered freely.
        Recording recording(c.chapters);
        ChapterEdit edit;
        EXPECT_TRUE(c.edit(edit, recording.Info()));
        // Without this save the golden comparison would read the file as it was before the edit.
        if (c.saveAfter) {
            EXPECT_TRUE(recording.Info()->Save());
        }
        ExpectGolden(recording.Saved(), c.golden);
    }
}

TEST(ChapterEdit, TrimAndDeletionRemoveTheFilesOfWhatWentAndNothingElse) {
    FixtureChapter cutScene = SimpleChapter(1);
    cutScene.scenes = {{0, 999, "index/a.jpg"}, {1000, 1999, "index/cut.jpg"}};
    {
        Recording recording({cutScene});
        ChapterEdit edit;
        // No Save follows: the trim itself removes the picture of the scene it drops. The range 0
        // to 999 has nothing in common with the scene from 1000 to 1999.
        EXPECT_TRUE(edit.ApplyTrim(recording.Info(), {{0, 999}}, "1"));
        EXPECT_FALSE(fs::exists(recording.Folder() + "/index/cut.jpg"));
        EXPECT_TRUE(fs::exists(recording.Folder() + "/index/a.jpg"));
    }
    {
        Recording recording(ThreeChapters());
        ChapterEdit edit;
        EXPECT_TRUE(edit.DeleteChapter(recording.Info(), "2"));
        // Comparing the whole listing catches both a file left behind and one deleted by mistake.
        EXPECT_EQ(Listing(recording.Folder() + "/media"),
                  (std::set<std::string>{"c1.mp4", "c3.mp4"}));
        EXPECT_EQ(Listing(recording.Folder() + "/index"),
                  (std::set<std::string>{"c1_1.jpg", "c1_2.jpg", "c3_1.jpg", "c3_2.jpg"}));
    }
}

TEST(ChapterEdit, AMergeAppendsTheChaptersWithNewIdsAndTheirFilesUnderFreshNames) {
    FixtureChapter five = SimpleChapter(5);
    // The IDs 1 and 5 leave a gap, so numbering by count would continue with 3 and numbering after
    // the highest with 6; the golden file tells these apart. The merged chapters' ID 1 also
    // clashes with one here.
    Recording receiving({SimpleChapter(1), five});
    // The merge makes the pictures' folder itself.
    fs::remove_all(receiving.Folder() + "/index");
    // The receiving recording's own picture of the same name must survive the merge.
    WriteFile(fs::path(receiving.Folder()) / "media/cover.png", "the receiving cover");
    FixtureChapter first = SimpleChapter(1);
    first.media[0].strImage = "media/cover.png";
    FixtureChapter second = SimpleChapter(2);
    // A name with neither folder nor extension, to see what the merge makes of it.
    second.scenes[1].strFile = "nodot";
    Recording other({first, second});
    const std::string otherFolder = other.Folder();

    ChapterEdit edit;
    ASSERT_TRUE(edit.Merge(receiving.Info(), other.Info()));
    ExpectGolden(receiving.Saved(), "merged");
    EXPECT_FALSE(fs::exists(otherFolder));
    EXPECT_EQ(ReadFile(fs::path(receiving.Folder()) / "media/cover.png"), "the receiving cover");

    // Every name the merged chapters carry holds the bytes of the file it was copied from.
    const std::string saved = receiving.Saved();
    // The pattern requires 15 characters and an extension, so it skips the receiving recording's
    // own short names such as "media/c1.mp4". Nothing from "nodot" appears among the expected
    // contents; the golden file covers how that name is written.
    const std::regex name("<(File|Image)>((media|index)/[A-Za-z0-9]{15}\\.[a-z0-9]+)</");
    std::set<std::string> contents;
    // The iterators refer to both the text and the pattern without copying them, so both must be
    // named variables that outlive the loop.
    for (auto it = std::sregex_iterator(saved.begin(), saved.end(), name);
         it != std::sregex_iterator(); ++it)
        contents.insert(ReadFile(fs::path(receiving.Folder()) / (*it)[2].str()));
    EXPECT_EQ(contents,
              (std::set<std::string>{"bytes of media/c1.mp4", "bytes of media/cover.png",
                                     "bytes of index/c1_1.jpg", "bytes of index/c1_2.jpg",
                                     "bytes of media/c2.mp4", "bytes of index/c2_1.jpg"}));
    // The folder was deleted before the merge, so these rights are the ones the merge gave it. The
    // mask drops the file type bits, leaving access for the owner alone.
    struct stat status {};
    ASSERT_EQ(::stat((receiving.Folder() + "/index").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(ChapterEdit, AMergeWhoseSecondCopyFailsLeavesTheReceivingRecordingAsItWas) {
    Recording receiving({SimpleChapter(1)});
    const std::string before = receiving.Saved();
    // The listings are needed besides info.xml, since a copy left over from the failed merge would
    // not show in the description.
    const std::set<std::string> mediaBefore = Listing(receiving.Folder() + "/media");
    const std::set<std::string> indexBefore = Listing(receiving.Folder() + "/index");
    FixtureChapter broken = SimpleChapter(1);
    Recording other({broken});
    // The first copy (the medium) succeeds; the scene picture that follows is missing.
    fs::remove(other.Folder() + "/index/c1_1.jpg");

    ChapterEdit edit;
    EXPECT_FALSE(edit.Merge(receiving.Info(), other.Info()));
    EXPECT_EQ(receiving.Saved(), before);
    EXPECT_EQ(Listing(receiving.Folder() + "/media"), mediaBefore);
    EXPECT_EQ(Listing(receiving.Folder() + "/index"), indexBefore);
    // The other recording's folder is removed after a failed merge just as after a successful one.
    EXPECT_FALSE(fs::exists(other.Folder()));
    // Nor did the merge change the description in memory: a later save writes it as it was.
    EXPECT_TRUE(receiving.Info()->Save());
    EXPECT_EQ(receiving.Saved(), before);
}

TEST(ChapterEdit, ADeletionWhoseFileWillNotGoStillSavesTheDescriptionWithoutTheChapter) {
    Recording recording({SimpleChapter(1), SimpleChapter(2)});
    // A folder where the medium should be cannot be deleted as a file, even by root.
    fs::remove(recording.Folder() + "/media/c2.mp4");
    WriteFile(fs::path(recording.Folder()) / "media/c2.mp4/inside", "x");
    // Must exist before the deletion, or the message about the file that stays would be missed.
    CapturedLog log;
    ChapterEdit edit;
    // The deletion reports success although one file could not be removed.
    EXPECT_TRUE(edit.DeleteChapter(recording.Info(), "2"));
    const std::string saved = recording.Saved();
    EXPECT_EQ(saved.find("media/c2.mp4"), std::string::npos);
    // First and last match being equal means at most one chapter, since both searches also agree
    // when nothing is found. The total checked next rules out none.
    EXPECT_EQ(saved.find("<Chapter>"), saved.rfind("<Chapter>"));
    EXPECT_NE(saved.find("<TotalChapter>1</TotalChapter>"), std::string::npos);
    // The failure on the medium does not stop the removal of the chapter's pictures.
    EXPECT_FALSE(fs::exists(recording.Folder() + "/index/c2_1.jpg"));
    // Fatal, because the next line reads the first message and there must be one.
    ASSERT_EQ(log.m_messages.size(), 1u);
    EXPECT_NE(log.m_messages[0].find("media/c2.mp4"), std::string::npos);
}

TEST(ChapterEdit, NamesLeadingOutsideTheWorkFolderTouchNothingThere) {
    TempFolder outside;
    const std::string canary = outside / "canary";
    WriteFile(canary, "outside");
    struct Case {
        const char* name;
        std::string text;
    };
    // The link case differs from the rest: its text stays within the folder, and only following
    // the link leads out, so checking the text alone would not catch it.
    const std::vector<Case> cases = {{"climbing", "../x"},
                                     {"absolute", canary},
                                     {"backslashes", "media\\..\\..\\x"},
                                     {"link", "media/link.mp4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bad name stands both as the medium and as the second scene's picture, so both kinds
        // of file are tried. The first scene keeps a harmless name.
        const auto withName = [&](long id) {
            FixtureChapter chapter = SimpleChapter(id);
            chapter.media[0].strFile = c.text;
            chapter.scenes = {{0, 999, "index/a.jpg"}, {1000, 1999, c.text}};
            return chapter;
        };
        const auto plant = [&](Recording& recording) {
            // "../x" and "media\..\..\x" would reach the profile's player folder.
            WriteFile(fs::path(recording.Folder()).parent_path() / "x", "beside");
            fs::create_directories(recording.Folder() + "/media");
            // In the link case the fixture may already have put a file under this name, and
            // creating a link over an existing entry throws.
            fs::remove(recording.Folder() + "/media/link.mp4");
            fs::create_symlink(canary, recording.Folder() + "/media/link.mp4");
        };
        const auto untouched = [&](Recording& recording) {
            EXPECT_EQ(ReadFile(canary), "outside");
            EXPECT_EQ(ReadFile(fs::path(recording.Folder()).parent_path() / "x"), "beside");
        };
        {
            Recording recording({withName(1), SimpleChapter(2)});
            plant(recording);
            ChapterEdit edit;
            // A name that leads outside does not make the deletion fail; the chapter goes and the
            // target stays.
            EXPECT_TRUE(edit.DeleteChapter(recording.Info(), "1"));
            untouched(recording);
        }
        {
            Recording recording({withName(1)});
            plant(recording);
            ChapterEdit edit;
            // Keeping 0 to 999 drops the second scene, so the trim has to deal with the picture
            // carrying the bad name.
            EXPECT_TRUE(edit.ApplyTrim(recording.Info(), {{0, 999}}, "1"));
            untouched(recording);
        }
        {
            Recording receiving({SimpleChapter(1)});
            Recording other({withName(1)});
            plant(other);
            const std::string before = receiving.Saved();
            ChapterEdit edit;
            // Unlike deletion and trim, a merge is refused as a whole over such a name, and
            // nothing from the other recording stays in the media folder.
            EXPECT_FALSE(edit.Merge(receiving.Info(), other.Info()));
            EXPECT_EQ(receiving.Saved(), before);
            EXPECT_EQ(Listing(receiving.Folder() + "/media"), (std::set<std::string>{"c1.mp4"}));
            untouched(receiving);
        }
        // The file lies beside the work folders, so removing those leaves it behind. The error
        // code keeps a failed removal from throwing.
        std::error_code ignored;
        fs::remove(fs::path(Utf8(GetPlayerFolder())) / "x", ignored);
    }
}

// The chapter IDs of the saved info.xml, in order.
std::vector<std::string> SavedIds(const std::string& xml) {
    // Matches an ID only as the first element of its chapter, with nothing but white space before
    // it.
    static const std::regex id("<Chapter>\\s*<ID>([^<]*)</ID>");
    std::vector<std::string> ids;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), id); it != std::sregex_iterator();
         ++it)
        ids.push_back((*it)[1]);
    return ids;
}

TEST(ChapterEdit, AReorderWritesTheGivenOrderInOneSaveAndRefusesAnyOtherList) {
    // A list is accepted only when it names each chapter exactly once. The refused ones are too
    // short, too long through a repeat, of the right length with 2 repeated and 10 absent, and of
    // the right length with the unknown 7.
    const struct {
        std::vector<wxString> order;
        bool bResult;
        bool bChanged;
        std::vector<std::string> saved;
    } cases[] = {
        {{"10", "1", "2"}, true, true, {"10", "1", "2"}},
        {{"2", "10", "1"}, true, true, {"2", "10", "1"}},
        {{"1", "2", "10"}, true, false, {"1", "2", "10"}},  // the order it has: not saved
        {{"1", "2"}, false, false, {"1", "2", "10"}},
        {{"1", "2", "10", "10"}, false, false, {"1", "2", "10"}},
        {{"1", "2", "2"}, false, false, {"1", "2", "10"}},
        {{"1", "2", "7"}, false, false, {"1", "2", "10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.saved));
        Recording recording({SimpleChapter(1), SimpleChapter(2), SimpleChapter(10)});
        const std::string before = recording.Saved();
        // The time of writing reveals a needless save, which would leave the same bytes and pass
        // the text comparison.
        const auto modified = fs::last_write_time(fs::path(recording.Folder()) / "info.xml");
        ChapterEdit edit;
        // Starts as the opposite of what is expected, so the check below fails unless the call
        // sets it, on refusal too.
        bool changed = !c.bChanged;
        EXPECT_EQ(edit.ReorderChapters(recording.Info(), c.order, &changed), c.bResult);
        EXPECT_EQ(changed, c.bChanged);
        EXPECT_EQ(SavedIds(recording.Saved()), c.saved);
        if (!c.bChanged) {
            EXPECT_EQ(recording.Saved(), before);
            EXPECT_EQ(fs::last_write_time(fs::path(recording.Folder()) / "info.xml"), modified);
        } else {
            // Only the chapters moved: the totals and the chapters' own texts stay.
            EXPECT_EQ(recording.Saved().size(), before.size());
            EXPECT_NE(recording.Saved().find("<TotalChapter>3</TotalChapter>"), std::string::npos);
        }
    }
    ChapterEdit edit;
    EXPECT_FALSE(edit.ReorderChapters(nullptr, {"1"}));
}

TEST(ChapterEdit, AReorderWhoseSaveFailsLeavesTheFileAndTheDescriptionInTheirOldOrder) {
    Recording recording({SimpleChapter(1), SimpleChapter(2), SimpleChapter(10)});
    const fs::path info = fs::path(recording.Folder()) / "info.xml";
    const std::string before = recording.Saved();
    // A file without its owner's write right is never replaced.
    fs::permissions(info, fs::perms::owner_read);
    ChapterEdit edit;
    // Starts true so that the failed call has to clear it.
    bool changed = true;
    EXPECT_FALSE(edit.ReorderChapters(recording.Info(), {"10", "1", "2"}, &changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(recording.Saved(), before);
    // The write right must come back first, or the save below would be refused as well.
    fs::permissions(info, fs::perms::owner_read | fs::perms::owner_write);
    // What memory holds is what the file holds: a save now writes the old order.
    ASSERT_TRUE(recording.Info()->Save());
    EXPECT_EQ(SavedIds(recording.Saved()), (std::vector<std::string>{"1", "2", "10"}));
}

TEST(ChapterEdit, HelpersAndMissingInputs) {
    wxXmlNode element(wxXML_ELEMENT_NODE, "E");
    ChapterEdit::SetElementText(&element, "a");
    EXPECT_EQ(element.GetNodeContent(), "a");
    // The second call replaces the text; appending would give "ab".
    ChapterEdit::SetElementText(&element, "b");
    EXPECT_EQ(element.GetNodeContent(), "b");
    wxXmlNode parent(wxXML_ELEMENT_NODE, "P");
    parent.AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "child"));
    // An element whose child is another element is left as it was, with no text added beside the
    // child.
    ChapterEdit::SetElementText(&parent, "ignored");
    EXPECT_EQ(parent.GetChildren()->GetType(), wxXML_ELEMENT_NODE);
    EXPECT_EQ(parent.GetChildren()->GetNext(), nullptr);

    // The length is end minus start of the overlap, with nothing added for the last position: 999
    // - 500 = 499. For the next scene it is 3000 - 1000 = 2000.
    EXPECT_EQ(ChapterEdit::KeptLength(0, 999, {{500, 3000}}), 499);
    EXPECT_EQ(ChapterEdit::KeptLength(1000, 4999, {{500, 3000}}), 2000);
    // Fractions are dropped for each range before adding: 1000 + 500 = 1500, where truncating the
    // sum 1501.4 would give 1501.
    EXPECT_EQ(ChapterEdit::KeptLength(0, 4999, {{0, 1000.9}, {2000, 2500.5}}), 1500);
    // A range that ends before the scene begins counts as 0, not as a negative length.
    EXPECT_EQ(ChapterEdit::KeptLength(5000, 6000, {{0, 1000}}), 0);

    ChapterEdit edit;
    // With no description to work on, each edit returns false and does not touch the pointer.
    EXPECT_FALSE(edit.MoveChapter(nullptr, "1", true));
    EXPECT_FALSE(edit.DeleteChapter(nullptr, "1"));
    EXPECT_FALSE(edit.Merge(nullptr, nullptr));
    EXPECT_FALSE(edit.ApplyTrim(nullptr, {}, "1"));
    EXPECT_FALSE(edit.RemoveCutChats(nullptr, {}, "1"));
    EXPECT_FALSE(edit.WriteLocalPlayback(nullptr, {}));
    Recording recording({SimpleChapter(1)});
    const std::string before = recording.Saved();
    EXPECT_FALSE(edit.RemoveCutChats(recording.Info(), {{0, 1}}, "1"));  // no Chats element
    // An unknown chapter makes a trim or a move fail, whereas deleting one counts as success.
    EXPECT_FALSE(edit.ApplyTrim(recording.Info(), {{0, 1}}, "7"));
    EXPECT_FALSE(edit.MoveChapterUp(recording.Info(), "7"));
    // None of the refused calls wrote to the file.
    EXPECT_EQ(recording.Saved(), before);
}

}  // namespace

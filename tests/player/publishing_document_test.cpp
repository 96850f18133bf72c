// Publishing without a server: the package and its folder, course IDs, the sections of
// info.xml a publication writes and reads, the course-information writer with its notes,
// the publishing settings and the start of the settings program.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>

#include "account/secret/text_scrambler.h"
#include "child_process.h"
#include "document/info_xml.h"
#include "player_test_support.h"
#include "publishing/network_publishing.h"
#include "publishing/publish_text.h"
#include "publishing/publishing_helper.h"
#include "publishing_test_support.h"
#include "v7_common/program_dir.h"

namespace {

using namespace publishing_test;
namespace fs = std::filesystem;

// Uses lstat, so a link reports its own mode, not its target's. A path that cannot be read gives
// 0, which makes a comparison with 0700 fail instead of passing unnoticed. The 07777 mask keeps
// the setuid, setgid and sticky bits, so expecting 0700 also rules those out.
mode_t ModeOf(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

// Gives each test its own runtime folder and a box whose shown list collects the messages the code
// under test puts up. Tests compare that list to prove that an error was reported, or reported
// just once.
class PublishingDocumentTest : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so the variable is set again before each test;
    // one test removes it and the next must not inherit that. The mode is set explicitly so the
    // folder is private whatever the umask.
    void SetUp() override {
        ::setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
        ::chmod(m_runtime.Path().c_str(), 0700);
    }
    // A publishing object over the work folder's document.
    std::unique_ptr<player::NetworkPublishing> Over(WorkFolder& work) {
        // The publishing object gets the address of the work folder's document, not a copy, so the
        // WorkFolder has to outlive it. The tests declare the folder first, which makes it the
        // last to be destroyed.
        auto publishing = std::make_unique<player::NetworkPublishing>();
        publishing->SetDocument(&work.Document());
        return publishing;
    }

    // Lives in the fixture so that it outlasts the publishing objects created inside a test body,
    // which still clean up in it when they are destroyed.
    v7test::TempDir m_runtime;
    RecordingBox m_box;
};

TEST_F(PublishingDocumentTest, PackageHoldsTheWorkFolderStoredAndRelative) {
    WorkFolder work(InfoXml("C-1", {{{"1", "n"}}}));
    auto publishing = Over(work);
    publishing->GetPublishInfo().courseId = "C-1";
    // Asking for the path also creates the folder for it: the mode check below, and the link made
    // at the package path, both need that folder before anything has been packed.
    const std::string package(publishing->MakePackagePath().utf8_str());
    EXPECT_EQ(package, m_runtime.Path() + "/lumoraplayer/C-1.zyph");
    EXPECT_EQ(ModeOf(m_runtime.Path() + "/lumoraplayer"), 0700u);

    // A link planted at the package path is replaced, never written through.
    const std::string victim = m_runtime.Path() + "/victim.txt";
    player_test::WriteFile(victim, "keep me");
    ASSERT_EQ(::symlink(victim.c_str(), package.c_str()), 0);
    // A link inside the work folder is not packed: nothing outside the folder goes out.
    ASSERT_EQ(::symlink(victim.c_str(), (work.Path() / "linked.txt").c_str()), 0);
    // Both links are in place before packing starts. The one at the package path tests what is
    // written, the one in the work folder tests what is read.
    ASSERT_TRUE(publishing->PackFolder(wxString::FromUTF8(work.Path().string()),
                                       wxString::FromUTF8(package)));
    EXPECT_EQ(player_test::ReadFile(victim), "keep me");
    // lstat matters here: stat would follow a link left at the package path and report the victim
    // file as a regular file.
    struct stat status {};
    ASSERT_EQ(::lstat(package.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // Needs the zipinfo tool on the machine running the tests. The path is quoted for the shell.
    const player_test::CommandResult listing = player_test::RunCommand("zipinfo '" + package + "'");
    ASSERT_EQ(listing.nStatus, 0) << listing.strOutput;
    std::set<std::string> names;
    std::istringstream lines(listing.strOutput);
    for (std::string line; std::getline(lines, line);) {
        // zipinfo prints header and total lines around the entries. Entry lines start with a
        // permission string, '-' for a file and 'd' for a folder, so other lines are passed over.
        if (line.empty() || (line[0] != '-' && line[0] != 'd')) continue;
        // "stor" is zipinfo's mark for an entry kept without compression.
        EXPECT_NE(line.find(" stor "), std::string::npos) << line;
        // The name is the last column, so the text after the last space is enough as long as no
        // packed name contains a space.
        names.insert(line.substr(line.rfind(' ') + 1));
    }
    // Comparing the whole set catches extra entries as well as missing ones. Folders have entries
    // of their own with a trailing slash, and names start at the work folder, so info.xml stands
    // at the top of the package.
    EXPECT_EQ(names, (std::set<std::string>{"README", "index/", "index/1.jpg", "info.xml", "media/",
                                            "media/a.mp4"}));
    // Packing again replaces the old package.
    EXPECT_TRUE(publishing->PackFolder(wxString::FromUTF8(work.Path().string()),
                                       wxString::FromUTF8(package)));

    // A course ID that is no plain file name gives no package path.
    for (const char* id : {"", "../C-1", "a/b", ".hidden"}) {
        // The four IDs cover an empty name, a climb to the parent folder, a separator inside the
        // name and a leading dot. The last would otherwise make a valid but hidden file.
        publishing->GetPublishInfo().courseId = id;
        EXPECT_TRUE(publishing->MakePackagePath().empty()) << id;
    }
}

TEST_F(PublishingDocumentTest, WithoutARuntimeFolderThePackageFolderIsFreshAndPrivate) {
    ::unsetenv("XDG_RUNTIME_DIR");
    // SetUp has already run and set the variable, so the removal above takes effect for this test
    // alone; the next SetUp sets it again.
    WorkFolder work(InfoXml("C-1", {}));
    auto publishing = Over(work);
    publishing->GetPublishInfo().courseId = "C-1";
    const fs::path package(std::string(publishing->MakePackagePath().utf8_str()));
    ASSERT_FALSE(package.empty());
    // rfind with position 0 is a starts-with test. Only the prefix is fixed, since the rest of the
    // folder name differs from run to run.
    EXPECT_EQ(package.parent_path().filename().string().rfind("lumoraplayer-", 0), 0u) << package;
    EXPECT_EQ(ModeOf(package.parent_path().string()), 0700u);
    // The folder goes with the publishing object once it is empty.
    publishing.reset();
    EXPECT_FALSE(fs::exists(package.parent_path()));
}

// The ID is 32 hex digits followed by six date digits, 38 in all. The six time digits then
// overwrite the characters from position 6 + r, so the length does not depend on r.
TEST(CourseId, LayoutPutsTheTimeAtSixPlusR) {
    unsigned char bytes[16];
    // Multiples of 17 give bytes with two equal hex digits: 1 becomes 0x11 and 15 becomes 255, or
    // 0xff. Any shifted or swapped byte shows up in the expected text.
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>(i * 17);
    std::tm now{};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026, and the date
    // digits are 261217.
    now.tm_year = 126;
    now.tm_mon = 11;
    now.tm_mday = 17;
    now.tm_hour = 21;
    now.tm_min = 35;
    now.tm_sec = 7;
    const std::string hex = "00112233445566778899aabbccddeeff";
    const std::string date = "261217", time = "213507";
    // With r = 0 the time replaces hex digits 6 to 11: 6 digits, 6 of time, the remaining 20 and 6
    // of date make 38.
    EXPECT_EQ(player::NetworkPublishing::FormatUniqueId(bytes, 0, now),
              hex.substr(0, 6) + time + hex.substr(12) + date);
    // With r = 25 the time starts at 31, covering the last hex digit and the first five date
    // digits, 26121. Only the final 7 of the date is left: 31 + 6 + 1 = 38.
    EXPECT_EQ(player::NetworkPublishing::FormatUniqueId(bytes, 25, now),
              hex.substr(0, 31) + time + "7");
    EXPECT_EQ(player::NetworkPublishing::FormatUniqueId(bytes, 25, now).length(), 38u);
}

TEST_F(PublishingDocumentTest, CourseIdsAreDistinctAndWrittenIntoTheDescription) {
    WorkFolder work(InfoXml("", {}));
    auto publishing = Over(work);
    std::set<wxString> ids;
    // The loop takes little time, so the date and time digits hardly vary between IDs.
    // Distinctness has to come from the other digits.
    for (int i = 0; i < 10000; ++i) {
        const wxString id = publishing->MakeUniqueId();
        ASSERT_EQ(id.length(), 38u);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 10000u);

    // An empty Info/Course/ID is renewed, saved and kept in the record and the client.
    ASSERT_TRUE(publishing->EnsureCourseId());
    // One renewal must reach four places: the document in memory, the publishing record, the
    // client and the saved info.xml. If they disagreed, the upload and the description would name
    // different courses.
    const std::string id = ElementText(work.Document(), "Info/Course/ID");
    EXPECT_EQ(id.size(), 38u);
    EXPECT_EQ(std::string(publishing->GetPublishInfo().courseId.utf8_str()), id);
    EXPECT_EQ(publishing->GetPublisher()->GetContentId(), publishing->GetPublishInfo().courseId);
    EXPECT_NE(work.InfoText().find(id), std::string::npos);
    // A second call finds an ID and must leave it alone; renewing it each time would turn every
    // publication into a new course.
    ASSERT_TRUE(publishing->EnsureCourseId());
    EXPECT_EQ(ElementText(work.Document(), "Info/Course/ID"), id);
}

TEST_F(PublishingDocumentTest, SecurityAndPodcastSectionsAsSaved) {
    struct Case {
        const char* name;
        const char* existing;  // the Security element already there, or ""
        int type;
        const char* xml;
    };
    // The expected text fixes the element order as well as the content. Groups come out in
    // reverse, so the record's {1, A}, {2, B} is written as B and then A, with Name ahead of ID
    // and Type last. The replaced section must leave no trace of the earlier type, such as
    // AccessCode or RMSAuth.
    const Case cases[] = {
        {"groups, new", "", 2,
         "<Security><Groups><Group><Name>B</Name><ID>2</ID></Group><Group><Name>A</Name><ID>1</ID></Group></Groups>"
         "<GroupCount>2</GroupCount><Type>group</Type></Security>"},
        {"access code to groups",
         "<Security><AccessCode>abcd</AccessCode><Type>accesscode</Type></Security>", 2,
         "<Security><Groups><Group><Name>B</Name><ID>2</ID></Group><Group><Name>A</Name><ID>1</ID></Group></Groups>"
         "<GroupCount>2</GroupCount><Type>group</Type></Security>"},
        {"groups to none",
         "<Security><Groups><Group><Name>A</Name><ID>1</ID></Group></Groups><GroupCount>1</GroupCount>"
         "<Type>group</Type></Security>",
         0, "<Security><Type>none</Type></Security>"},
        {"rights management to course users",
         "<Security><RMSAuth><RoleCount>0</RoleCount></RMSAuth><Type>rmsauth</Type></Security>", 3,
         "<Security><Type>courseuseronly</Type></Security>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkFolder work(InfoXml("C-1", {}, c.existing));
        auto publishing = Over(work);
        player::PublishInfo& info = publishing->GetPublishInfo();
        info.securityType = c.type;
        // The groups are filled in for every case, including types 0 and 3, whose expected XML has
        // none. This shows that the type decides what is written, not the presence of groups.
        info.securityGroups = {{"1", "A"}, {"2", "B"}};
        wxXmlNode* course = work.Document().FindNode("Info/Course");
        // The two writers take different nodes: UpdateSecurity the existing Security element,
        // WriteSecurity the Course element that is to receive a new one.
        if (wxXmlNode* security = work.Document().FindNode("Info/Course/Security"))
            ASSERT_TRUE(publishing->UpdateSecurity(security));
        else
            ASSERT_TRUE(publishing->WriteSecurity(course));
        EXPECT_EQ(ElementXml(work.Document(), "Info/Course/Security"), c.xml);
    }

    WorkFolder work(InfoXml("C-1", {}));
    auto publishing = Over(work);
    player::PublishInfo& info = publishing->GetPublishInfo();
    // Only MP3 is switched on and no category is set, so the section holds both format flags but
    // no Category element.
    info.publishMp3 = 1;
    wxXmlNode* course = work.Document().FindNode("Info/Course");
    ASSERT_TRUE(publishing->WritePodcast(course));
    EXPECT_EQ(ElementXml(work.Document(), "Info/Course/Podcast"),
              "<Podcast><MP4>0</MP4><MP3>1</MP3></Podcast>");
    info.podcastCategoryId = 4;
    info.podcastCategory = "Talks";
    // The replacement takes the Course element, not the Podcast one, and writes the section anew
    // from the record, now with the category.
    ASSERT_TRUE(publishing->ReplacePodcast(course));
    EXPECT_EQ(
        ElementXml(work.Document(), "Info/Course/Podcast"),
        "<Podcast><Category><Name>Talks</Name><ID>4</ID></Category><MP4>0</MP4><MP3>1</MP3></Podcast>");
}

TEST_F(PublishingDocumentTest, AccessCodeIsStoredEncipheredAndReadBack) {
    WorkFolder work(InfoXml("C-1", {}));
    auto publishing = Over(work);
    publishing->GetPublishInfo().securityType = player::kSecurityAccessCode;
    // The accented letter takes two bytes in UTF-8, so the round trip also covers text outside
    // ASCII, along with a space and digits.
    publishing->GetPublishInfo().accessCode = wxString::FromUTF8("s\xC3\xA9same 42");
    ASSERT_TRUE(publishing->WriteSecurity(work.Document().FindNode("Info/Course")));
    const std::string stored = ElementText(work.Document(), "Info/Course/Security/AccessCode");
    // "same" is the plain ASCII run inside the code, so finding it would mean that the text had
    // been stored readable.
    EXPECT_EQ(stored.find("same"), std::string::npos);
    // A fresh record is loaded, so the code compared below can only have come from the document.
    player::PublishInfo read;
    publishing->LoadPublishInfo(read);
    EXPECT_EQ(read.securityType, player::kSecurityAccessCode);
    EXPECT_EQ(read.accessCode, publishing->GetPublishInfo().accessCode);
}

TEST_F(PublishingDocumentTest, AudioSourcesAreFilledFromTheMedia) {
    // Chapter 1 already has a source, chapter 2 has none but two media files with audio, and
    // chapter 3 has an empty source and media without audio. Only chapter 2 is expected to change.
    const std::string xml =
        "<Info><Course><ID>C</ID></Course><Recording><TotalChapter>3</TotalChapter>"
        "<Chapter><ID>1</ID><MP3Source>5</MP3Source><Media><MediaFile><HasAudio>1</HasAudio></MediaFile></Media></Chapter>"
        "<Chapter><ID>2</ID><Media><MediaFile><HasAudio>1</HasAudio></MediaFile><MediaFile><HasAudio>1</HasAudio>"
        "</MediaFile></Media></Chapter>"
        "<Chapter><ID>3</ID><MP3Source/><Media><MediaFile><HasAudio>0</HasAudio></MediaFile></Media></Chapter>"
        "</Recording></Info>";
    WorkFolder work(xml);
    auto publishing = Over(work);
    ASSERT_TRUE(publishing->FixAudioSources());
    wxXmlNode* first = work.Document().FindNode("Info/Recording/Chapter");
    // The search includes the node it is given, so it has to start at GetNext; starting at first
    // would find first again.
    wxXmlNode* second = player::FindSiblingElement(first->GetNext(), "Chapter");
    wxXmlNode* third = player::FindSiblingElement(second->GetNext(), "Chapter");
    // Tells a missing element, "(none)", from one that is there but empty, "". Chapter 3 relies on
    // the difference.
    const auto text = [](wxXmlNode* chapter, const char* name) {
        wxXmlNode* element = player::FindSiblingElement(chapter->GetChildren(), name);
        return element ? std::string(player::GetElementText(element).utf8_str())
                       : std::string("(none)");
    };
    EXPECT_EQ(text(first, "MP3Source"), "5");
    EXPECT_EQ(text(first, "PlaybackSource"), "(none)");
    EXPECT_EQ(text(second, "MP3Source"), "2");
    EXPECT_EQ(text(second, "PlaybackSource"), "1");
    EXPECT_EQ(text(third, "MP3Source"), "");
    EXPECT_EQ(text(third, "PlaybackSource"), "(none)");

    // Without TotalChapter the call fails and reports it. The list is compared whole, so this also
    // proves that the successful run above showed no message.
    WorkFolder bare("<Info><Course><ID>C</ID></Course><Recording/></Info>");
    EXPECT_FALSE(Over(bare)->FixAudioSources());
    EXPECT_EQ(
        m_box.shown,
        std::vector<std::string>{
            "Error: Error : XML Parsing Error: Node 'TotalChapter' was not found in info.xml file"});
}

TEST_F(PublishingDocumentTest, RecordReadBackAndChangeTest) {
    WorkFolder work(
        "<Info><Moodle><DefaultAvailable>1</DefaultAvailable></Moodle><BB><DefaultAvailable>2</DefaultAvailable></BB>"
        "<Course><ID>C</ID><Title>T</Title><Podcast><MP3>0</MP3><MP4>0</MP4><Category><ID>3</ID></Category></Podcast>"
        "<Security><Type>group</Type><Groups><Group><ID>9</ID><Name>N</Name></Group><Group/></Groups></Security>"
        "<ScheduleID>5</ScheduleID></Course><ServerSetting><QMS>q</QMS><Room>r</Room></ServerSetting></Info>");
    auto publishing = Over(work);
    player::PublishInfo read;
    // The document gives its podcast category an ID but no Name, so loading must leave a name
    // already in the record as it is.
    read.podcastCategory = "kept";
    publishing->LoadPublishInfo(read);
    EXPECT_EQ(read.lmsAvailable, 2) << "Info/BB wins";
    EXPECT_EQ(read.courseTitle, "T");
    EXPECT_EQ(read.podcastCategory, "kept");
    EXPECT_EQ(read.securityType, 2);
    // The second Group element is empty and is dropped, leaving one entry from two elements.
    ASSERT_EQ(read.securityGroups.size(), 1u);
    EXPECT_EQ(read.securityGroups[0], (player::GroupEntry{"9", "N"}));
    EXPECT_EQ(read.serverAddress, "q");
    EXPECT_EQ(read.room, "r");
    // This is a flag for the element being present, not its value: ScheduleID is 5 and the result
    // is 1.
    EXPECT_EQ(read.hasScheduleId, 1);

    struct Case {
        const char* name;
        std::function<void(player::PublishInfo&)> change;
        bool changed;
    };
    // Creation dates are compared by day only: 10:00:00 and 23:59:59 on the 17th count as equal,
    // the 18th does not. In the last case the snapshot has no LMS course ID, so adding "L" is a
    // change in itself, whatever the author.
    const Case cases[] = {
        {"nothing", [](player::PublishInfo&) {}, false},
        {"time of creation only",
         [](player::PublishInfo& i) { i.createDate = "2026-12-17 23:59:59"; }, false},
        {"day of creation", [](player::PublishInfo& i) { i.createDate = "2026-12-18 10:00:00"; },
         true},
        {"description", [](player::PublishInfo& i) { i.description = "d2"; }, true},
        {"group name", [](player::PublishInfo& i) { i.securityGroups[0].name = "M"; }, true},
        {"rights roles",
         [](player::PublishInfo& i) {
             i.rmsRoles.push_back({"1", "R"});
         },
         false},
        {"author without LMS course", [](player::PublishInfo& i) { i.authorName = "x"; }, true},
        {"author with LMS course",
         [](player::PublishInfo& i) {
             i.lmsCourseId = "L";
             i.authorName = "x";
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player::PublishInfo& info = publishing->GetPublishInfo();
        // The record is reset before each snapshot so that one case's change cannot leak into the
        // next. The change must come after TakeSnapshot, as the comparison is against the state
        // held there.
        info = player::PublishInfo();
        info.createDate = "2026-12-17 10:00:00";
        info.securityGroups = {{"9", "N"}};
        publishing->TakeSnapshot();
        c.change(info);
        EXPECT_EQ(publishing->IsPublishInfoChanged(), c.changed);
    }
    // The LMS block differs as soon as its course ID does; the author is then not compared.
    player::PublishInfo& info = publishing->GetPublishInfo();
    // The course ID is set before the snapshot, so it is equal on both sides and only the author
    // differs, which does not count in that state.
    info.lmsCourseId = "L";
    publishing->TakeSnapshot();
    info.authorName = "other";
    EXPECT_FALSE(publishing->IsPublishInfoChanged());
    // This flag alone makes the record count as changed, although no compared field differs.
    publishing->SetLmsInfoAdded(true);
    EXPECT_TRUE(publishing->IsPublishInfoChanged());
}

TEST_F(PublishingDocumentTest, CourseInfoWriterLogoAndDates) {
    const std::string logo = m_runtime.Path() + "/logo.png";
    player_test::WriteFile(logo, "png");
    struct Case {
        const char* name;
        const char* extra;
        const char* logoText;
        // Whether the record still names the logo file afterwards. When the description already
        // refers to a different picture, that one wins and the record's logoFile is cleared.
        bool logoKept;
    };
    const Case cases[] = {
        {"no logo element", "", "images/logo.png", true},
        {"IMAGES/ placeholder", "<Logo>IMAGES/</Logo>", "images/logo.png", true},
        {"empty logo", "<Logo/>", "images/logo.png", true},
        {"another picture", "<Logo>images/other.png</Logo>", "images/other.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkFolder work(InfoXml("C-1", {}, c.extra));
        auto publishing = Over(work);
        int modified = 0;
        // Counts the notifications: one call of WriteCourseInfo must report one modification,
        // although it writes several elements.
        publishing->SetModifiedHandler([&] { ++modified; });
        // Taken before the logo and title are set, so the record differs from its snapshot when
        // the writer runs.
        publishing->TakeSnapshot();
        publishing->GetPublishInfo().logoFile = wxString::FromUTF8(logo);
        publishing->GetPublishInfo().courseTitle = "Course";
        ASSERT_TRUE(publishing->WriteCourseInfo());
        EXPECT_EQ(ElementText(work.Document(), "Info/Course/Logo"), c.logoText);
        EXPECT_EQ(publishing->GetPublishInfo().logoFile.empty(), !c.logoKept);
        EXPECT_EQ(ElementText(work.Document(), "Info/Course/Title"), "Course");
        EXPECT_EQ(modified, 1);
        // Without a Date element, the creation and publishing dates are now; no expiry.
        const std::string created = ElementText(work.Document(), "Info/Course/Date/CreateDate");
        // 19 characters is the length of a full date and time such as 2026-12-17 10:00:00.
        EXPECT_EQ(created.size(), 19u);
        EXPECT_EQ(created, std::string(publishing->GetPublishInfo().createDate.utf8_str()));
        EXPECT_EQ(ElementText(work.Document(), "Info/Course/Date/PublishDate").size(), 19u);
        // Shows that the element exists but is empty, so having no expiry is written out as an
        // empty ExpireDate instead of being left out.
        EXPECT_NE(work.Document().FindNode("Info/Course/Date/ExpireDate"), nullptr);
        EXPECT_EQ(ElementText(work.Document(), "Info/Course/Date/ExpireDate"), "");
        EXPECT_NE(work.InfoText().find("<Title>Course</Title>"), std::string::npos) << "saved";
    }

    // A Date element and no creation date: the dates stay as they were.
    WorkFolder work(
        InfoXml("C-1", {}, "<Date><CreateDate>2020-01-01 00:00:00</CreateDate></Date>"));
    auto publishing = Over(work);
    ASSERT_TRUE(publishing->WriteCourseInfo());
    EXPECT_EQ(ElementXml(work.Document(), "Info/Course/Date"),
              "<Date><CreateDate>2020-01-01 00:00:00</CreateDate></Date>");
    // No course ID: nothing is written.
    WorkFolder noId("<Info><Course/><Recording><TotalChapter>0</TotalChapter></Recording></Info>");
    EXPECT_FALSE(Over(noId)->WriteCourseInfo());
}

TEST_F(PublishingDocumentTest, NotesAreHeldBackAndPutBackAfterAFailedUpload) {
    // Chapter 9 has no scenes (and so nothing held back) yet costs the others nothing;
    // chapter 1 has a scene without an ID; chapter 2 has its ID after its Scenes; chapter 3
    // has two scenes with one ID. Each scene gets its own notes back.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Info><Course><ID>C-1</ID></Course><Recording>"
        "<TotalChapter>4</TotalChapter><Chapter><ID>9</ID></Chapter>"
        "<Chapter><ID>1</ID><Scenes><Scene><ID>1</ID><Notes>one</Notes></Scene><Scene><ID>2</ID><Notes/></Scene>"
        "<Scene><Notes>loose</Notes></Scene></Scenes></Chapter>"
        "<Chapter><Scenes><Scene><ID>1</ID><Notes>two</Notes></Scene></Scenes><ID>2</ID></Chapter>"
        "<Chapter><ID>3</ID><Scenes><Scene><ID>1</ID><Notes>first</Notes></Scene>"
        "<Scene><ID>1</ID><Notes>second</Notes></Scene></Scenes></Chapter>"
        "</Recording></Info>\n";
    WorkFolder work(xml);
    auto publishing = Over(work);
    player::PublishInfo& info = publishing->GetPublishInfo();
    // With notes switched off, WriteCourseInfo takes them out of the document before saving and
    // holds them back for restoring.
    info.publishNotes = false;
    info.authorId = "7";
    info.courseId = "C-1";
    info.serverAddress = "127.0.0.1:1";  // nobody listens: the upload sequence fails
    info.proxyUseType = 0;
    ASSERT_TRUE(publishing->WriteCourseInfo());

    // Maps chapter ID to scene ID to notes text. Chapter 9 has no entry because it has no scenes,
    // which leaves three chapters out of four.
    const auto& held = publishing->GetStrippedNotes();
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(held.at("1").at("1"), "one");
    // An empty Notes element is held too, as an empty string. at() throws if the entry is missing,
    // so this cannot pass by default.
    EXPECT_EQ(held.at("1").at("2"), "");
    EXPECT_EQ(held.at("2").at("1"), "two");
    // Two scenes share this ID and the map keeps the first one's text. "second" cannot be looked
    // up by its ID pair, yet it must come back below, so restoring needs more than this map.
    EXPECT_EQ(held.at("3").at("1"), "first");
    const char* const notes[] = {"one", "loose", "two", "first", "second"};
    // The note is searched for between '>' and '<', so it matches only as the whole text of an
    // element and not as part of another word.
    for (const char* note : notes)
        EXPECT_EQ(work.InfoText().find(std::string(">") + note + "<"), std::string::npos)
            << note << " saved";

    // 0 means failure here. The failed sequence must also tell the user and put the notes back, or
    // the local course would lose them for good.
    EXPECT_EQ(publishing->RunUploadSequence(), 0);
    ASSERT_FALSE(m_box.shown.empty());
    // Checks the saved file and the document in memory separately, since restoring only one would
    // let a later save or reload lose the notes.
    for (const char* note : notes) {
        EXPECT_NE(work.InfoText().find(std::string("<Notes>") + note + "</Notes>"),
                  std::string::npos)
            << note;
        EXPECT_NE(ElementXml(work.Document(), "Info/Recording")
                      .find(std::string("<Notes>") + note + "</Notes>"),
                  std::string::npos)
            << note;
    }
}

// Adds a configuration folder for server.ini and general.ini, kept apart from the runtime folder.
class PublishingSettingsTest : public PublishingDocumentTest {
protected:
    // An empty argument leaves general.ini out altogether, which is a different state from an
    // empty file. Default=1 selects the section [Server1].
    void WriteFiles(const std::string& general) {
        m_config.Write(
            "server.ini",
            "[Servers]\r\nCount=1\r\nDefault=1\r\n[Server1]\r\nIP=srv.test:8080\r\nCompany=acme\r\n"
            "User=jo\r\nPassword=abc\r\nAutoLogin=1\r\n");
        if (!general.empty()) m_config.Write("general.ini", general);
    }
    v7test::TempDir m_config;
};

TEST_F(PublishingSettingsTest, FillsOnlyWhatTheRecordLacks) {
    // The proxy password and the access code are stored in two different encodings. Reading back
    // "pw" and "code 9" shows that each is undone with its own counterpart.
    WriteFiles(
        "[Publish]\r\nAuthor=Ann\r\nTitle=Stored title\r\nMail=a@x\r\n[Proxy]\r\nProxyServer=p.test\r\n"
        "ProxyPort=3128\r\nProxyPassword=" +
        ScramblePassword("pw") + "\r\n[Player]\r\nAuthType=1\r\nAuthValue=" +
        std::string(player::EncryptText("code 9").utf8_str()) +
        "\r\nIsPublishMP3=1\r\nPodcastCat=Talks\r\n");
    player::PublishingHelper helper(m_config.Path());
    ASSERT_TRUE(helper.OpenIniFiles());
    player::PublishInfo info;
    // Stands for a value already entered. It must survive although general.ini has Author=Ann,
    // while the empty e-mail field is filled from Mail.
    info.authorName = "Typed";
    helper.FillPublishInfo(info);
    EXPECT_EQ(info.serverAddress, "srv.test:8080");
    EXPECT_EQ(info.serverType, "Tumblevorn");
    EXPECT_EQ(info.company, "acme");
    EXPECT_EQ(info.authorName, "Typed");
    EXPECT_EQ(info.authorEmail, "a@x");
    EXPECT_EQ(info.courseTitle, "Stored title");
    EXPECT_EQ(info.securityType, 1);
    EXPECT_EQ(info.accessCode, "code 9");
    EXPECT_EQ(info.publishMp3, 1);
    EXPECT_EQ(info.podcastCategory, "Talks");
    EXPECT_EQ(info.proxyServer, "p.test");
    EXPECT_EQ(info.proxyPort, 3128);
    EXPECT_EQ(info.proxyPassword, "pw");
    EXPECT_EQ(info.proxyUseType, 0) << "the publishing default";
    EXPECT_TRUE(info.autoLogin);
    EXPECT_EQ(helper.GetBBAvailable(), 0);

    // A record with a title keeps its access fields; type 2 reads the group names.
    m_config.Write("general.ini", "[Player]\r\nAuthType=2\r\nAuthValue=A|B\r\n");
    // A new helper is made after the file is rewritten, so no setting from the earlier one can
    // carry over. It fills records without an explicit OpenIniFiles call.
    player::PublishingHelper groups(m_config.Path());
    player::PublishInfo titled;
    // The title marks the record as already filled in, so both the access code and the group list
    // are left untouched, although the file names two groups.
    titled.courseTitle = "Mine";
    titled.accessCode = "kept";
    groups.FillPublishInfo(titled);
    EXPECT_EQ(titled.accessCode, "kept");
    EXPECT_TRUE(titled.securityGroups.empty());
    player::PublishInfo fresh;
    groups.FillPublishInfo(fresh);
    // AuthValue is split at the bar: "A|B" gives two groups, A and B, in that order.
    ASSERT_EQ(fresh.securityGroups.size(), 2u);
    EXPECT_EQ(fresh.securityGroups[0].name, "A");
    EXPECT_EQ(fresh.securityGroups[1].name, "B");
}

TEST_F(PublishingSettingsTest, WritesOnlyIntoAnExistingGeneralIni) {
    WriteFiles("");
    // With no general.ini the setters have nowhere to write: saving fails, no file is created, and
    // the flag set to true here still reads as false. The values checked after that are the
    // defaults.
    player::PublishingHelper helper(m_config.Path());
    helper.SetPublishNotes(true);
    helper.SetBBCourseID("X");
    EXPECT_FALSE(helper.SaveGeneralIni());
    EXPECT_FALSE(fs::exists(m_config.Path() + "/general.ini"));
    EXPECT_FALSE(helper.IsPublishNotes());
    EXPECT_EQ(helper.GetAuthType(), 2);
    EXPECT_EQ(helper.GetPlayerVolume(), 100);

    // A nearly empty file is enough to allow writing; what counts is that it exists.
    m_config.Write("general.ini", "[Player]\r\n");
    player::PublishingHelper second(m_config.Path());
    second.SetPublishNotes(true);
    second.SetAuthValue("v");
    ASSERT_TRUE(second.SaveGeneralIni());
    // The file can hold a proxy password and an access code, so saving must leave it readable by
    // its owner only.
    EXPECT_EQ(ModeOf(m_config.Path() + "/general.ini"), 0600u);
    // Reads through a third helper, so the values must have come from the file and not from the
    // memory of the one that wrote them.
    player::PublishingHelper reread(m_config.Path());
    EXPECT_TRUE(reread.IsPublishNotes());
    EXPECT_EQ(reread.GetAuthValue(), "v");
}

TEST_F(PublishingSettingsTest, SettingsProgramGetsItsPageAsSeparateArguments) {
    // The space in the folder name is deliberate: a command joined into one string and split at
    // spaces would look for the wrong program.
    const std::string folder = m_config.Path() + "/program folder";
    fs::create_directories(folder);
    // The command functions take no folder argument and find the program through this setting,
    // which outlasts the objects of this test.
    v7::common::SetProgramDir(folder);
    // Missing: an error, and nothing to run.
    EXPECT_TRUE(player::GetServerSettingsCommand().empty());
    EXPECT_EQ(m_box.shown, std::vector<std::string>{"Error: Error : Cannot find file: " + folder +
                                                    "/settings."});

    // The script writes each argument in brackets on its own line to a file next to itself. Had
    // the two options been joined, the file would show one line, [-pserver -vp].
    player_test::WriteFile(folder + "/settings",
                           "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"$0.args\"\n");
    ::chmod((folder + "/settings").c_str(), 0755);
    const std::vector<std::string> command = player::GetServerSettingsCommand();
    EXPECT_EQ(command, (std::vector<std::string>{folder + "/settings", "-pserver", "-vp"}));
    // The argument file is read straight after this call, so it must return only once the program
    // has finished.
    ASSERT_TRUE(player::RunSettingsCommand(command));
    EXPECT_EQ(player_test::ReadFile(folder + "/settings.args"), "[-pserver]\n[-vp]\n");
    EXPECT_EQ(player::GetProxySettingsCommand()[1], "-pproxy");
    v7::common::SetProgramDir("");
}

TEST(PublishText, EncodingNamesAndReplies) {
    // A space becomes '+', and '-', '.', '_' and '~' are escaped as well, which many encoders
    // leave alone. The accented letter is escaped byte by byte as %C3%A9.
    EXPECT_EQ(player::UrlEncode("a b/c-._~\xC3\xA9"), "a+b%2Fc%2D%2E%5F%7E%C3%A9");
    // Runs past both ends of the valid range. Types 1 to 3 survive the trip to a name and back,
    // while -1, 0, 4 and 5 all come back as 0.
    for (int type = -1; type <= 5; ++type) {
        const wxString name = player::SecurityTypeName(type);
        EXPECT_EQ(player::SecurityTypeFromName(name), type >= 1 && type <= 3 ? type : 0) << type;
    }
    EXPECT_EQ(player::SecurityTypeName(7), "none");
    EXPECT_EQ(player::SecurityTypeFromName("AccessCode"), 0) << "the case counts";
    struct Case {
        const char* reply;
        int result;
    };
    // The code is compared as a number, so "02" equals 2 and gives 0. A reply without a RetCode,
    // one that is not the expected XML and an empty one all give 4, the same as code 1, so a
    // broken reply never passes for success.
    const Case cases[] = {
        {"<VelMsg><RetCode>2</RetCode></VelMsg>", 0},
        {"<VelMsg><RetCode>02</RetCode></VelMsg>", 0},
        {"<VelMsg><RetCode>3</RetCode></VelMsg>", 7},
        {"<VelMsg><RetCode>4</RetCode></VelMsg>", 8},
        {"<VelMsg><RetCode>0</RetCode></VelMsg>", 9},
        {"<VelMsg><RetCode>1</RetCode></VelMsg>", 4},
        {"<VelMsg><Desc/></VelMsg>", 4},
        {"<html><body>x</body></html>", 4},
        {"", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(player::ContentCheckResultFromReply(c.reply), c.result) << c.reply;
    // Starts with an old value to show that a good reply overwrites it. The part before the bar
    // must be 1, and the ID is what follows it.
    wxString id = "old";
    EXPECT_TRUE(player::ParseAuthorIdReply("1|A-7", id));
    EXPECT_EQ(id, "A-7");
    // Refused are an empty reply, one without a bar, one with nothing after the bar, and any
    // leading code other than 1, even when an ID follows.
    for (const char* reply : {"", "1", "1|", "0|A", "2|A"})
        EXPECT_FALSE(player::ParseAuthorIdReply(reply, id)) << reply;
}

}  // namespace

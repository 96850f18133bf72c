// The chapter, media, scene and chat nodes read from info.xml: what each missing
// element does to a load and what it reports, how numbers are read, and the visitors.
#include <gtest/gtest.h>

#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/chapter_node.h"
#include "document/info_xml.h"
#include "player_test_support.h"

namespace {

using namespace player;
using player_test::CapturedLog;

// One valid chapter is built from string pieces, and each test breaks or varies one spot with
// Replaced, wraps the result with Chapter, parses it with FirstChapter and loads it into a
// ChapterNodeList. The checks then compare the loaded values, or the messages held by a
// CapturedLog created before the load. Node pointers point into the fixture's m_document, so they
// last until the next FirstChapter call. The two media files differ in values such as FrameRate 25
// and 30, so a replacement can aim at either.
const std::string kMedia =
    "<Media>"
    "<MediaFile><File>media\\a.mp4</File><ID>1</ID><Size>1000</Size><HasAudio>1</HasAudio><HasVideo>1</HasVideo>"
    "<VideoWidth>640</VideoWidth><VideoHeight>480</VideoHeight><FrameRate>25</FrameRate><KeyFrameRate>4</KeyFrameRate>"
    "<VideoBitRate>512</VideoBitRate><AudioBitRate>64</AudioBitRate><Image>images/a.jpg</Image></MediaFile>"
    "<Note>not a media file</Note>"
    "<MediaFile><ID>2</ID><File>media/b.mp4</File><Size>2000</Size><HasAudio>1</HasAudio><HasVideo>0</HasVideo>"
    "<VideoWidth>0</VideoWidth><VideoHeight>0</VideoHeight><FrameRate>30</FrameRate><KeyFrameRate>2</KeyFrameRate>"
    "<VideoBitRate>0</VideoBitRate><AudioBitRate>32</AudioBitRate></MediaFile>"
    "</Media>";
// The second scene lists its children in reverse order and has an empty Keywords, so a reader that
// relied on position would fail on it.
const std::string kScenes =
    "<Scenes>"
    "<Scene><ID>1</ID><Title>Intro</Title><Keywords>k1</Keywords><Notes>n1</Notes><StartTime>0</StartTime>"
    "<EndTime>30000</EndTime><File>index/1.jpg</File><Size>10</Size></Scene>"
    "<Scene><Size>20</Size><File>index/2.jpg</File><EndTime>65000</EndTime><StartTime>30000</StartTime>"
    "<Notes>n2</Notes><Keywords/><Title>Body</Title><ID>2</ID></Scene>"
    "</Scenes>";
// With three chats, a load that drops one incomplete chat gives 2, which differs from both the
// full list and the empty one.
const std::string kChats =
    "<Chats>"
    "<Chat><ID>1</ID><Time>100</Time><Sender>ann</Sender><Receiver>all</Receiver><Message>hello</Message></Chat>"
    "<Chat><ID>2</ID><Time>200</Time><Sender>bob</Sender><Receiver>ann</Receiver><Message>hi</Message></Chat>"
    "<Chat><ID>3</ID><Time>300</Time><Sender>cy</Sender><Receiver>all</Receiver><Message>bye</Message></Chat>"
    "</Chats>";
// This piece has to stay in front of kChats: the third chat also contains "<ID>3</ID>", and
// Replaced changes the first match, which must be the chapter's own ID.
const std::string kHead =
    "<ID>3</ID><Duration>65000</Duration><SceneCount>2</SceneCount><FileCount>2</FileCount>"
    "<MP4Source>1</MP4Source><MP3Source>7</MP3Source>";

// Without an argument this is the complete chapter. A given body replaces all of it, so the caller
// must pass every piece it wants to keep.
std::string Chapter(const std::string& body = kHead + kMedia + kScenes + kChats) {
    return "<Chapter>" + body + "</Chapter>";
}

// Changes the first occurrence and leaves later ones. If the text is absent the test fails but
// gets its input back unchanged; EXPECT is used because gtest's ASSERT macros can't return from a
// function with a result.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string Missing(const std::string& name) {
    return "XML Parsing Error: Node '" + name + "' was not found in info.xml file";
}

class NodesTest : public ::testing::Test {
protected:
    // The first Chapter element of a description whose Recording holds chapters.
    wxXmlNode* FirstChapter(const std::string& chapters) {
        // TotalChapter stands before the chapters, so the Recording has a first child even when a
        // test supplies no Chapter.
        const std::string text =
            "<Info><Recording><TotalChapter>1</TotalChapter>" + chapters + "</Recording></Info>";
        // The stream reads straight from text's buffer, so text must stay alive and unchanged
        // until Load has finished.
        wxMemoryInputStream stream(text.data(), text.size());
        // Replacing the document destroys the previous tree, and with it every element pointer
        // obtained from an earlier call.
        m_document = std::make_unique<wxXmlDocument>();
        EXPECT_TRUE(m_document->Load(stream, "UTF-8", wxXMLDOC_NONE));
        // The result is null when the description has no Chapter, and a caller that tests this
        // case must handle that.
        return FindElementByPath(*m_document, "Info/Recording/Chapter");
    }

    std::unique_ptr<wxXmlDocument> m_document;
};

TEST_F(NodesTest, ACompleteChapterLoadsEveryValueWithChildrenInAnyOrder) {
    ChapterNodeList chapters;
    CapturedLog log;
    ASSERT_TRUE(chapters.LoadFrom(FirstChapter(Chapter())));
    EXPECT_TRUE(log.m_messages.empty());
    ASSERT_EQ(chapters.GetCount(), 1u);
    const ChapterNode& chapter = chapters.GetChapters()[0];
    EXPECT_EQ(chapter.GetId(), 3);
    EXPECT_EQ(chapter.nDuration, 65000u);
    EXPECT_EQ(chapter.GetSceneCount(), 2);
    EXPECT_EQ(chapter.nFileCount, 2);
    EXPECT_EQ(chapter.GetMp4Source(), 1);
    // The 7 comes through as written, so this value is not reduced to 0 or 1.
    EXPECT_EQ(chapter.nMP3Source, 7);
    EXPECT_EQ(chapter.GetElement()->GetName(), "Chapter");

    const MediaNodeList& media = chapter.GetMediaList();
    // The Media element has three children; the Note between the two files is skipped and not
    // counted.
    ASSERT_EQ(media.GetCount(), 2);
    const MediaNode& first = media.GetMediaNode(0);
    EXPECT_EQ(first.strFile, "media\\a.mp4");  // as written; resolving reads "\" as "/"
    EXPECT_EQ(first.strImage, "images/a.jpg");
    EXPECT_EQ(first.nSize, 1000u);
    EXPECT_EQ(first.nVideoWidth, 640);
    EXPECT_EQ(first.nFrameRate, 25);
    EXPECT_EQ(first.nKeyFrameRate, 4);
    EXPECT_EQ(first.nVideoBitRate, 512);
    // The second file has no Image element. That leaves an empty string and, as the empty log
    // above shows, no message.
    EXPECT_EQ(media.GetMediaNode(1).strImage, "");
    EXPECT_EQ(media.GetMediaNode(1).nHasVideo, 0);
    EXPECT_EQ(chapter.CopyMediaList().GetMediaFileName(1), "media/b.mp4");

    const std::vector<SceneNode>& scenes = chapter.GetScenes().GetScenes();
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1].nID, 2u);
    EXPECT_EQ(scenes[1].strTitle, "Body");
    // An element that is present but empty counts as found and reads as an empty string.
    EXPECT_EQ(scenes[1].strKeywords, "");
    EXPECT_EQ(scenes[1].nStartTime, 30000u);
    EXPECT_EQ(scenes[1].nEndTime, 65000u);
    EXPECT_EQ(scenes[1].GetElement()->GetName(), "Scene");
    ASSERT_EQ(chapter.GetChats().GetChats().size(), 3u);
    EXPECT_EQ(chapter.GetChats().GetChats()[2].strMessage, "bye");
}

// Every edge of a chapter's load: whether it succeeds and exactly what it reports,
// once, by the node that met the missing element.
TEST_F(NodesTest, EachMissingElementIsReportedOnceByTheNodeThatNeedsIt) {
    struct Case {
        const char* name;
        // Raw XML placed after TotalChapter, so a row can hold several chapters or none.
        std::string chapters;
        bool bLoads;
        std::vector<std::string> log;
        // Compared only when the load succeeds; the 0 in failing rows is a filler.
        size_t nChats;
    };
    const std::string full = Chapter();
    // Missing frame rates are reported but tolerated, a missing Image or Chats is silent, and an
    // incomplete Chat is dropped alone. The other gaps fail the whole load, even when an earlier
    // chapter was good. The messages are not uniform: an absent Media is reported as "MediaFile",
    // a Media without any MediaFile fails silently, and an absent and an empty Scenes both report
    // "Scenes".
    const Case cases[] = {
        {"no FrameRate",
         Replaced(full, "<FrameRate>25</FrameRate>", ""),
         true,
         {Missing("MediaFile/FrameRate")},
         3},
        {"no KeyFrameRate",
         Replaced(full, "<KeyFrameRate>2</KeyFrameRate>", ""),
         true,
         {Missing("MediaFile/KeyFrameRate")},
         3},
        {"no Image", Replaced(full, "<Image>images/a.jpg</Image>", ""), true, {}, 3},
        {"no Chats", Replaced(full, kChats, ""), true, {}, 0},
        {"a Chat without Sender",
         Replaced(full, "<Sender>bob</Sender>", ""),
         true,
         {Missing("Chat/Sender")},
         2},
        {"empty values", Replaced(full, "<Notes>n1</Notes>", "<Notes/>"), true, {}, 3},
        {"a Media without MediaFile",
         Replaced(full, kMedia, "<Media><Note/></Media>"),
         false,
         {},
         0},
        {"no Media", Replaced(full, kMedia, ""), false, {Missing("MediaFile")}, 0},
        {"a Scenes without Scene",
         Replaced(full, kScenes, "<Scenes/>"),
         false,
         {Missing("Scenes")},
         0},
        {"no Scenes", Replaced(full, kScenes, ""), false, {Missing("Scenes")}, 0},
        {"no Duration",
         Replaced(full, "<Duration>65000</Duration>", ""),
         false,
         {Missing("Chapter/Duration")},
         0},
        {"no MP3Source",
         Replaced(full, "<MP3Source>7</MP3Source>", ""),
         false,
         {Missing("Chapter/MP3Source")},
         0},
        {"a MediaFile without File",
         Replaced(full, "<File>media/b.mp4</File>", ""),
         false,
         {Missing("MediaFile/File")},
         0},
        {"a MediaFile without VideoBitRate",
         Replaced(full, "<VideoBitRate>512</VideoBitRate>", ""),
         false,
         {Missing("MediaFile/VideoBitRate")},
         0},
        {"a Scene without Notes",
         Replaced(full, "<Notes>n2</Notes>", ""),
         false,
         {Missing("Scene/Notes")},
         0},
        {"a Scene without Title",
         Replaced(full, "<Title>Intro</Title>", ""),
         false,
         {Missing("Scene/Title")},
         0},
        {"a chapter without ID after a good one",
         full + "<Gap/>" + Replaced(full, "<ID>3</ID>", ""),
         false,
         {Missing("Chapter/ID")},
         0},
        {"no Chapter at all", "<Other/>", false, {Missing("Chapter")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list for each row keeps the count of 1 below from depending on earlier rows.
        ChapterNodeList chapters;
        CapturedLog log;
        wxXmlNode* first = FirstChapter(c.chapters);
        // With no Chapter element the list starts from the Recording's first child.
        const bool bLoaded = chapters.LoadFrom(
            first ? first : FindElementByPath(*m_document, "Info/Recording/TotalChapter"));
        EXPECT_EQ(bLoaded, c.bLoads);
        EXPECT_EQ(log.m_messages, c.log);
        if (bLoaded) {
            // ASSERT protects the index on the next line, since an empty list would make [0]
            // undefined behaviour.
            ASSERT_EQ(chapters.GetCount(), 1u);
            EXPECT_EQ(chapters.GetChapters()[0].GetChats().GetChats().size(), c.nChats);
        }
    }
}

TEST_F(NodesTest, ChaptersAreReadAcrossOtherSiblingsAndANullElementKeepsTheList) {
    const std::string second = Replaced(Chapter(), "<ID>3</ID>", "<ID>4</ID>");
    ChapterNodeList chapters;
    ASSERT_TRUE(chapters.LoadFrom(FirstChapter(Chapter() + "<Note>between</Note>" + second)));
    ASSERT_EQ(chapters.GetCount(), 2u);
    std::vector<int> ids;
    // Next moves the cursor itself, so the loop header has no step; adding one would skip
    // chapters.
    for (chapters.Rewind(); chapters.HasNext();) ids.push_back(chapters.Next().GetId());
    EXPECT_EQ(ids, (std::vector<int>{3, 4}));
    chapters.Rewind();
    EXPECT_TRUE(chapters.HasNext());

    CapturedLog log;
    // A null start is reported like a missing Chapter, and the two chapters loaded before remain.
    EXPECT_FALSE(chapters.LoadFrom(nullptr));
    EXPECT_EQ(log.m_messages, std::vector<std::string>{Missing("Chapter")});
    EXPECT_EQ(chapters.GetCount(), 2u);

    // The copy must be taken before Clear; its second chapter still having two scenes afterwards
    // shows that nested lists were copied too.
    const ChapterNodeList copy = chapters;  // copies are deep and independent
    chapters.Clear();
    EXPECT_EQ(copy.GetChapters()[1].GetScenes().GetCount(), 2u);
    EXPECT_FALSE(chapters.HasNext());
}

TEST_F(NodesTest, NumbersReadTheirLeadingDigitsAndZeroOutsideTheirRange) {
    struct Case {
        const char* element;  // the chapter's element written with text
        const char* text;
        long long expected;
    };
    // Leading whitespace and a sign are accepted and reading stops at the first non-digit, so
    // "0x1F" gives 0. A value out of range becomes 0 instead of the nearest limit: 2147483647 is
    // kept, 2147483648 is not. The range depends on the field: VideoBitRate takes 65535, while
    // HasVideo already rejects 40000. None of these texts makes the load fail.
    const Case cases[] = {
        {"ID", "12abc", 12},
        {"ID", "abc", 0},
        {"ID", " -5", -5},
        {"ID", "99999999999", 0},
        {"ID", "", 0},
        {"ID", "+8", 8},
        {"ID", "2147483647", 2147483647},
        {"ID", "2147483648", 0},
        {"ID", "0x1F", 0},
        {"Duration", "4294967295", 4294967295LL},
        {"Duration", "-1", 0},
        {"Duration", "\n\t 90 s", 90},
        {"VideoBitRate", "65535", 65535},
        {"VideoBitRate", "65536", 0},
        {"HasVideo", "40000", 0},
    };
    for (const Case& c : cases) {
        const std::string element = c.element;
        // These strings must match the fixture text exactly. Any name not tested for falls through
        // to HasVideo, so a row for a new element needs a branch here and in the matching chain
        // that reads the value back.
        const std::string original = element == "ID"         ? "<ID>3</ID>"
                                     : element == "Duration" ? "<Duration>65000</Duration>"
                                     : element == "VideoBitRate"
                                         ? "<VideoBitRate>512</VideoBitRate>"
                                         : "<HasVideo>1</HasVideo>";
        // The text goes in unescaped, so a row containing "<" or "&" would break the XML itself.
        const std::string written = "<" + element + ">" + c.text + "</" + element + ">";
        ChapterNodeList chapters;
        ASSERT_TRUE(chapters.LoadFrom(
            FirstChapter(Chapter(Replaced(kHead + kMedia + kScenes, original, written)))))
            << c.text;
        const ChapterNode& chapter = chapters.GetChapters()[0];
        // Index 0 is the file that holds the replaced VideoBitRate or HasVideo.
        const MediaNode& media = chapter.GetMediaList().GetMediaNode(0);
        const long long read = element == "ID"         ? static_cast<long long>(chapter.GetId())
                               : element == "Duration" ? static_cast<long long>(chapter.nDuration)
                               : element == "VideoBitRate"
                                   ? static_cast<long long>(media.nVideoBitRate)
                                   : static_cast<long long>(media.nHasVideo);
        EXPECT_EQ(read, c.expected) << element << " \"" << c.text << '"';
    }
}

TEST_F(NodesTest, MediaIndexesPastTheEndGiveNoNameOrTheRangeError) {
    ChapterNodeList chapters;
    ASSERT_TRUE(chapters.LoadFrom(FirstChapter(Chapter())));
    const MediaNodeList& list = chapters.GetChapters()[0].GetMediaList();
    // Looking up a name tolerates a bad index, negative or too large, and returns an empty string,
    // whereas GetMediaNode throws.
    EXPECT_EQ(list.GetMediaFileName(5), "");
    EXPECT_EQ(list.GetMediaFileName(-1), "");
    // A try block is used because the message is checked as well as the type.
    try {
        (void)list.GetMediaNode(5);
        ADD_FAILURE() << "no error for index 5 of 2";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "Attempt to access an out of range array index");
    }
    // With two files, 2 is the first invalid index and 1 the last valid one.
    EXPECT_THROW((void)list.GetMediaNode(2), std::out_of_range);
    EXPECT_NO_THROW((void)list.GetMediaNode(1));

    // A media list loaded twice holds both loads.
    MediaNodeList twice;
    wxXmlNode* element =
        FindSiblingElement(chapters.GetChapters()[0].GetElement()->GetChildren(), "Media");
    ASSERT_TRUE(twice.LoadFrom(element));
    // LoadFrom appends without clearing, so two loads of two files give 4.
    ASSERT_TRUE(twice.LoadFrom(element));
    EXPECT_EQ(twice.GetCount(), 4);
}

class RecordingScenes : public ScenesListNodeVisitor {
public:
    explicit RecordingScenes(bool bReady) : m_bReady(bReady) {}
    // Records the announced count before answering, so a refusal can still be seen to have
    // received it.
    bool BeginScenes(size_t count) override {
        m_nBegun = count;
        return m_bReady;
    }
    void AddScene(const SceneNode& scene) override {
        m_titles.push_back(std::string(scene.strTitle.utf8_str()));
    }

    bool m_bReady;
    size_t m_nBegun = 0;
    std::vector<std::string> m_titles;
};

// Implements the general visitor interface but is not a ScenesListNodeVisitor. Its Visit returns
// true, so a false from Accept must come from the node turning the visitor away.
class OtherVisitor : public IASInfoVisitor {
public:
    bool Visit(ScenesListNode&) override { return true; }
};

TEST_F(NodesTest, ScenesAreHandedOnlyToAScenesListVisitorThatIsReady) {
    ChapterNodeList chapters;
    ASSERT_TRUE(chapters.LoadFrom(FirstChapter(Chapter())));
    // A copy is needed because the visitor takes a non-const reference and the chapter is read
    // through a const list.
    ScenesListNode scenes = chapters.GetChapters()[0].GetScenes();

    RecordingScenes ready(true);
    EXPECT_TRUE(ready.Visit(scenes));
    EXPECT_EQ(ready.m_nBegun, 2u);
    EXPECT_EQ(ready.m_titles, (std::vector<std::string>{"Intro", "Body"}));

    RecordingScenes refusing(false);
    // Here the visit starts from the node, above from the visitor. The refusing visitor is told
    // there are 2 scenes, declines, and receives no titles.
    EXPECT_FALSE(scenes.Accept(refusing));
    EXPECT_EQ(refusing.m_nBegun, 2u);
    EXPECT_TRUE(refusing.m_titles.empty());

    OtherVisitor other;
    CapturedLog log;
    EXPECT_FALSE(scenes.Accept(other));
    EXPECT_EQ(log.m_messages, std::vector<std::string>{"Failed to load scenes image list!"});
    // Other nodes show a visitor nothing.
    SceneNode scene = scenes.GetScenes()[0];
    // Unlike the scenes list, a single scene refuses without logging, so the message count stays
    // at 1.
    EXPECT_FALSE(other.VisitNode(scene));
    EXPECT_EQ(log.m_messages.size(), 1u);
}

}  // namespace

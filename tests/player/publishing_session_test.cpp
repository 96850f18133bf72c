// The session file a learning-management system hands the player: its values, its
// course areas and default area, a second load, and what a missing or foreign file gives.

#include <gtest/gtest.h>
#include <wx/log.h>

#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "publishing/bb_session_xml.h"

namespace {

using player::BBSessionXml;
using Areas = std::vector<std::pair<wxString, wxString>>;

// Keeps the texts the toolkit's error log got.
class KeptLog : public wxLog {
public:
    // SetActiveTarget returns the target it replaces, and the destructor puts that one back. Two
    // of these must therefore end in the reverse order of their making, which block scope ensures.
    KeptLog() : m_old(wxLog::SetActiveTarget(this)) {}
    ~KeptLog() override { wxLog::SetActiveTarget(m_old); }
    std::vector<std::string> texts;

protected:
    // wxLog may put a prefix such as a time or the level ahead of the message, so tests search
    // these texts for a part instead of comparing them whole.
    void DoLogTextAtLevel(wxLogLevel, const wxString& text) override {
        texts.push_back(std::string(text.utf8_str()));
    }

private:
    wxLog* m_old;
};

// The values go in as they are, so they must already be well-formed XML. Another root gives a file
// that parses but is not laid out as a session.
std::string Session(const std::string& values, const std::string& root = "Morvanex") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + "><Zepryl>" + values +
           "</Zepryl></" + root + ">";
}

// Nothing is escaped: a quote, an ampersand or a less-than sign in the value would break the XML.
// Bars and tildes need no care.
std::string Value(const std::string& name, const std::string& value) {
    return "<" + name + " value=\"" + value + "\"/>";
}

TEST(BBSessionXmlTest, ValuesAreasAndDefaultArea) {
    struct Case {
        const char* name;
        std::string courseArea;   // empty: no CourseArea element
        std::string defaultArea;  // empty: no DefaultArea element
        Areas areas;
        // Counted from 0. It is also 0 when no default is given or none matches, so only the rows
        // with 1 or 2 prove that a match was found. With a|A~~b|B~~b|B2 and default b, keys 1 and
        // 2 both match and the last one counts.
        int index;
    } cases[] = {
        {"three areas, the default the second",
         "a|A~~b|B~~c|C",
         "b",
         {{"a", "A"}, {"b", "B"}, {"c", "C"}},
         1},
        {"one item without separator", "a|A", "a", {{"a", "A"}}, 0},
        {"an item without a bar is key and label", "plain", "", {{"plain", "plain"}}, 0},
        {"the default is a key, compared with its case",
         "a|A~~b|B",
         "B",
         {{"a", "A"}, {"b", "B"}},
         0},
        {"a default that matches nothing", "a|A~~b|B", "z", {{"a", "A"}, {"b", "B"}}, 0},
        {"a later equal key wins", "a|A~~b|B~~b|B2", "b", {{"a", "A"}, {"b", "B"}, {"b", "B2"}}, 2},
        {"a single tilde stays in its label", "a|x~y~~b|B", "b", {{"a", "x~y"}, {"b", "B"}}, 1},
        {"a label with a bar keeps it", "a|x|y", "", {{"a", "x|y"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v7test::TempDir folder;
        std::string values = Value("Courseid", "C-9") + Value("CourseName", "Physics") +
                             Value("Authorid", "u1") + Value("AuthorName", "jo") +
                             Value("AuthorDisplayName", "Jo Doe") + Value("UserEmail", "jo@x.org") +
                             Value("BB_QMS", "qms.test:81");
        // The default stands ahead of the list in the file, as in the other tests here, so the
        // expected indexes are shown for that order of elements.
        if (!c.defaultArea.empty()) values += Value("DefaultArea", c.defaultArea);
        if (!c.courseArea.empty()) values += Value("CourseArea", c.courseArea);
        BBSessionXml session;
        ASSERT_TRUE(session.Load(wxString::FromUTF8(folder.Write("s.xml", Session(values)))));
        EXPECT_TRUE(session.IsLoaded());
        EXPECT_EQ(session.areas, c.areas);
        EXPECT_EQ(session.defaultAreaIndex, c.index);
        EXPECT_EQ(session.courseArea, wxString::FromUTF8(c.courseArea));
        EXPECT_EQ(session.courseId, "C-9");
        EXPECT_EQ(session.courseName, "Physics");
        EXPECT_EQ(session.authorId, "u1");
        EXPECT_EQ(session.authorName, "jo");
        EXPECT_EQ(session.authorDisplayName, "Jo Doe");
        EXPECT_EQ(session.userEmail, "jo@x.org");
        EXPECT_EQ(session.server, "qms.test:81");
        EXPECT_EQ(session.lmsKind, "Blackboard");
        // The flag tells whether the element was in the file, not whether its key was found: the
        // row with default z has the flag set and index 0.
        EXPECT_EQ(session.flags[BBSessionXml::kDefaultAreaFlag], !c.defaultArea.empty());
        // No element of the file names the LMS; the kind and its flag come from Load itself.
        EXPECT_TRUE(session.flags[BBSessionXml::kLmsKindFlag]);
    }
}

// One session object takes both files. The areas add up over the loads, while a text is replaced
// only when the new file gives a value for it.
TEST(BBSessionXmlTest, ASecondLoadAppendsAndAnElementWithoutValueKeepsTheText) {
    v7test::TempDir folder;
    BBSessionXml session;
    ASSERT_TRUE(session.Load(wxString::FromUTF8(folder.Write(
        "one.xml", Session(Value("AuthorName", "jo") + Value("CourseArea", "a|A~~b|B"))))));
    ASSERT_TRUE(session.Load(wxString::FromUTF8(
        folder.Write("two.xml", Session("<AuthorName>text only</AuthorName>" +
                                        Value("DefaultArea", "c") + Value("CourseArea", "c|C"))))));
    EXPECT_EQ(session.areas, (Areas{{"a", "A"}, {"b", "B"}, {"c", "C"}}));
    // The default is looked up in the joined list: c is the only area of the second file, yet its
    // index is 2, behind a and b of the first.
    EXPECT_EQ(session.defaultAreaIndex, 2);
    // Present without its attribute: flagged, the text as the first file left it.
    EXPECT_TRUE(session.flags[BBSessionXml::kAuthorNameFlag]);
    EXPECT_EQ(session.authorName, "jo");
    EXPECT_FALSE(session.flags[BBSessionXml::kCourseIdFlag]);
}

// A foreign root still counts as a successful load that finds no values, whereas a missing or
// broken file makes Load return false.
TEST(BBSessionXmlTest, AnotherRootAMissingFileAndBrokenXml) {
    v7test::TempDir folder;
    BBSessionXml session;
    ASSERT_TRUE(session.Load(wxString::FromUTF8(folder.Write(
        "other.xml", Session(Value("Courseid", "C-1") + Value("BB_QMS", "q"), "Other")))));
    // Runs over the flags numbered below kLmsKindFlag, so a new element flag is covered here only
    // if it gets a lower number.
    for (int flag = 0; flag < BBSessionXml::kLmsKindFlag; ++flag)
        EXPECT_FALSE(session.flags[flag]) << flag;
    EXPECT_TRUE(session.flags[BBSessionXml::kLmsKindFlag]);
    EXPECT_EQ(session.lmsKind, "Blackboard");
    EXPECT_TRUE(session.courseId.empty());

    const std::string missing = folder.Path() + "/missing.xml";
    BBSessionXml fresh;
    {
        KeptLog log;
        EXPECT_FALSE(fresh.Load(wxString::FromUTF8(missing)));
        // Flushed while this log is still the active target, so that messages wxLog holds back,
        // such as a count of repeats, would be in the number checked next.
        wxLog::FlushActive();
        ASSERT_EQ(log.texts.size(), 1u);
        EXPECT_NE(log.texts[0].find("The file '" + missing + "' does not exist."),
                  std::string::npos)
            << log.texts[0];
    }
    EXPECT_FALSE(fresh.IsLoaded());

    // A broken file after a good one: false, and the earlier document is gone.
    {
        // The parser reports broken XML through wxLog; this silences it until the block ends.
        wxLogNull quiet;
        ASSERT_TRUE(fresh.Load(wxString::FromUTF8(folder.Write(
            "good.xml", Session(Value("DefaultArea", "b") + Value("CourseArea", "a|A~~b|B"))))));
        EXPECT_EQ(fresh.defaultAreaIndex, 1);
        EXPECT_FALSE(fresh.Load(wxString::FromUTF8(folder.Write("bad.xml", "<Morvanex><Zepryl>"))));
    }
    // The index was 1 after good.xml, so 0 shows that the failed load reset it and did not just
    // leave the session alone.
    EXPECT_EQ(fresh.defaultAreaIndex, 0);
    EXPECT_EQ(fresh.FindNode("Morvanex/Zepryl/DefaultArea"), nullptr);
}

TEST(BBSessionXmlTest, AreasAreCapped) {
    std::string text;
    // The separator goes before every item but the first, giving 0|L~~1|L and so on, with no empty
    // item at the end. The ten items above the limit are dropped and the rest still come back.
    for (size_t i = 0; i < BBSessionXml::kMaxAreas + 10; ++i)
        text += (i ? "~~" : "") + std::to_string(i) + "|L";
    EXPECT_EQ(BBSessionXml::SplitCourseAreas(wxString::FromUTF8(text)).size(),
              BBSessionXml::kMaxAreas);
}

}  // namespace

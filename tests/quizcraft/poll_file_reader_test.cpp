#include <gtest/gtest.h>

#include "poll_file.h"
#include "poll_file_test_util.h"

#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace quizcraft_test;

// What was in memory before a read that must fail.
PollQuestions Earlier() {
    PollQuestion q;
    q.question = "earlier";
    q.answers = {"x", "y"};
    return {q};
}

class PollFileReader : public ::testing::Test {
protected:
    TempFolder m_folder;
    wxLogNull m_quiet;  // the XML library's own error reports
};

TEST_F(PollFileReader, ReadsTheGoldenFiles) {
    PollQuestions poll = Earlier();
    ASSERT_TRUE(LoadPollFile(DataFile("no-questions.pol").string(), poll));
    EXPECT_TRUE(poll.empty());

    ASSERT_TRUE(LoadPollFile(DataFile("one-question.pol").string(), poll));
    ASSERT_EQ(poll.size(), 1u);
    EXPECT_EQ(poll[0].question, "Which room suits the next meeting?");
    EXPECT_EQ(poll[0].VoteMode, 0);
    EXPECT_EQ(poll[0].AnswerMode, 1);
    EXPECT_EQ(poll[0].answers, (std::vector<wxString>{"Room A", "Room B"}));

    ASSERT_TRUE(LoadPollFile(DataFile("entities.pol").string(), poll));
    ASSERT_EQ(poll.size(), 2u);
    EXPECT_EQ(poll[0].question, wxString::FromUTF8("First line\n\"quoted\" & <tag>\ttab\r"));
    EXPECT_EQ(poll[0].VoteMode, 1);
    EXPECT_EQ(poll[0].AnswerMode, 0);
    EXPECT_TRUE(poll[0].answers.empty());
    EXPECT_EQ(poll[1].question, wxString::FromUTF8("Gr\xC3\xB6\xC3\x9F"
                                                   "e \xE2\x82\xAC"));
    EXPECT_EQ(poll[1].answers, (std::vector<wxString>{"a&b", "<c>"}));
}

TEST_F(PollFileReader, ReadsWhatItUnderstandsUnderAnyRoot) {
    PollQuestions poll;
    ASSERT_TRUE(LoadPollFile(DataFile("other-root.pol").string(), poll));
    ASSERT_EQ(poll.size(), 4u);

    // Literal line breaks and tabs in an attribute read as blanks; "yes" is not 1;
    // a choice without a description is skipped, an empty one kept; a second
    // choice list appends.
    EXPECT_EQ(poll[0].question, "Line one continued here");
    EXPECT_EQ(poll[0].VoteMode, 0);
    EXPECT_EQ(poll[0].AnswerMode, 1);
    EXPECT_EQ(poll[0].answers, (std::vector<wxString>{"first", "", "appended"}));

    // An item that leaves values out gets the defaults of a new question, not
    // the previous item's values; "true" is not 1; an empty list has no answers.
    EXPECT_EQ(poll[1].question, "");
    EXPECT_EQ(poll[1].VoteMode, 0);
    EXPECT_EQ(poll[1].AnswerMode, 1);
    EXPECT_TRUE(poll[1].answers.empty());

    // "01" is not 1, and a later element overwrites an earlier one.
    EXPECT_EQ(poll[2].question, "third");
    EXPECT_EQ(poll[2].VoteMode, 1);
    EXPECT_EQ(poll[2].AnswerMode, 0);
    EXPECT_TRUE(poll[2].answers.empty());

    // Elements without a value attribute change nothing.
    EXPECT_EQ(poll[3], PollQuestion());
}

TEST_F(PollFileReader, VoteModeIsOneOnlyForExactlyOne) {
    const struct {
        const char* value;
        int expected;
    } cases[] = {{"1", 1}, {"0", 0}, {"yes", 0}, {"true", 0}, {"01", 0}, {" 1", 0}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto path = m_folder / "mode.pol";
        WriteBytes(path, std::string("<MorvanexVote><VoteItem><VoteMode value=\"") + c.value +
                             "\"/><AnswerMode value=\"" + c.value +
                             "\"/></VoteItem></MorvanexVote>");
        PollQuestions poll;
        ASSERT_TRUE(LoadPollFile(path.string(), poll));
        ASSERT_EQ(poll.size(), 1u);
        EXPECT_EQ(poll[0].VoteMode, c.expected);
        EXPECT_EQ(poll[0].AnswerMode, c.expected);
    }
}

TEST_F(PollFileReader, KeepsMoreThanTenAnswers) {
    PollQuestion q;
    q.question = "many";
    for (int n = 0; n < 14; ++n) q.answers.push_back(wxString::Format("answer %d", n));
    const auto path = m_folder / "many.pol";
    ASSERT_TRUE(SavePollFile({q}, path.string()));
    PollQuestions poll;
    ASSERT_TRUE(LoadPollFile(path.string(), poll));
    ASSERT_EQ(poll.size(), 1u);
    EXPECT_EQ(poll[0].answers.size(), 14u);
}

TEST_F(PollFileReader, FailuresLeaveTheListUntouched) {
    const std::string whole = ReadBytes(DataFile("one-question.pol"));
    const auto cut = m_folder / "cut.pol";
    WriteBytes(cut, whole.substr(0, whole.size() / 2));
    const auto empty = m_folder / "empty.pol";
    WriteBytes(empty, "");
    const auto noRoot = m_folder / "no-root.pol";
    WriteBytes(noRoot, "<?xml version=\"1.0\"?>\n<!-- nothing -->\n");

    const std::string cases[] = {cut.string(),
                                 empty.string(),
                                 noRoot.string(),
                                 DataFile("not-xml.pol").string(),
                                 (m_folder / "missing.pol").string(),
                                 m_folder.Path().string()};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        PollQuestions poll = Earlier();
        EXPECT_FALSE(LoadPollFile(path, poll));
        EXPECT_EQ(poll, Earlier());
    }
}

// A question or answer text up to the limit opens; one character more refuses
// the whole file (never a text cut to fit), the list and the file as they were.
TEST_F(PollFileReader, RefusesATextLongerThanAPollHolds) {
    const std::string word(kMaxPollTextLength, 'x');
    const std::string wide = [] {
        std::string text;
        for (size_t n = 0; n < kMaxPollTextLength; ++n) text += "\xC3\xA9";  // two bytes each
        return text;
    }();
    const auto poll = [](const std::string& question, const std::string& answer) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MorvanexVote>\n"
               "  <VoteItem><Question value=\"short\"/><ChoiceList><Choice Description=\"a\"/></ChoiceList>"
               "</VoteItem>\n  <VoteItem><Question value=\"" +
               question +
               "\"/><ChoiceList><Choice id=\"1\" Description=\"b\"/><Choice id=\"2\" Description=\"" +
               answer + "\"/></ChoiceList></VoteItem>\n</MorvanexVote>\n";
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
    } cases[] = {
        {"a question at the limit", poll(word, "c"), true},
        {"an answer at the limit", poll("q", word), true},
        {"two-byte characters at the limit", poll(wide, wide), true},
        {"a line break written as a reference counts once", poll(word.substr(1) + "&#xA;", "c"),
         true},
        {"a question one over", poll(word + "x", "c"), false},
        {"an answer one over", poll("q", word + "x"), false},
        {"a question of 100 KiB", poll(std::string(100 << 10, 'x'), "c"), false},
        {"an answer of 1 MiB", poll("q", std::string(1 << 20, 'x')), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = m_folder / "long.pol";
        WriteBytes(path, c.bytes);
        PollQuestions read = Earlier();
        EXPECT_EQ(LoadPollFile(path.string(), read), c.read);
        EXPECT_EQ(ReadBytes(path), c.bytes);
        if (!c.read) {
            EXPECT_EQ(read, Earlier());
            continue;
        }
        ASSERT_EQ(read.size(), 2u);
        ASSERT_EQ(read[1].answers.size(), 2u);
        EXPECT_EQ(std::max(read[1].question.length(), read[1].answers[1].length()),
                  kMaxPollTextLength);
    }
}

TEST_F(PollFileReader, RefusesAnEntityBombQuickly) {
    PollQuestions poll = Earlier();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(LoadPollFile(DataFile("entity-bomb.pol").string(), poll));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(poll, Earlier());
}

TEST_F(PollFileReader, LoadsNoExternalEntity) {
    // The entity names a local file; its content must not reach the poll, and
    // reading must not depend on it.
    PollQuestions poll;
    const bool read = LoadPollFile(DataFile("external-entity.pol").string(), poll);
    if (read) {
        ASSERT_EQ(poll.size(), 1u);
        EXPECT_EQ(poll[0].question, "before");
    }
}

TEST_F(PollFileReader, HonoursTheDeclaredEncoding) {
    const auto path = m_folder / "latin1.pol";
    WriteBytes(path,
               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
               "<MorvanexVote><VoteItem><Question value=\"Gr\xF6\xDF"
               "e\"/></VoteItem></MorvanexVote>");
    PollQuestions poll;
    ASSERT_TRUE(LoadPollFile(path.string(), poll));
    ASSERT_EQ(poll.size(), 1u);
    EXPECT_EQ(poll[0].question, wxString::FromUTF8("Gr\xC3\xB6\xC3\x9F"
                                                   "e"));
}

}  // namespace

namespace {

std::string Nested(int depth) {
    std::string text = "<MorvanexVote>";
    for (int i = 1; i < depth; ++i) text += "<a>";
    for (int i = 1; i < depth; ++i) text += "</a>";
    return text + "</MorvanexVote>";
}

// Every record the toolkit's log gets while it lives: what would become the
// toolkit's own error box beside the program's.
class CCountingLog : public wxLog {
public:
    CCountingLog() { m_pPrevious = wxLog::SetActiveTarget(this); }
    ~CCountingLog() override { wxLog::SetActiveTarget(m_pPrevious); }
    std::vector<wxString> m_records;

protected:
    void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) override {
        m_records.push_back(text);
    }

private:
    wxLog* m_pPrevious = nullptr;
};

// A file that cannot be read is the caller's to tell (its own box): the
// toolkit's log gets nothing, so no second box of the toolkit's follows.
TEST(PollFileReaderLog, AFailedLoadLeavesTheToolkitsLogEmpty) {
    TempFolder folder;
    WriteBytes(folder / "huge.pol", std::string(kMaxPollFileSize + 1, ' '));
    for (const std::string& path :
         {DataFile("not-xml.pol").string(), DataFile("entity-bomb.pol").string(),
          (folder / "missing.pol").string(), (folder / "huge.pol").string(),
          folder.Path().string()}) {
        SCOPED_TRACE(path);
        CCountingLog log;
        PollQuestions poll;
        EXPECT_FALSE(LoadPollFile(path, poll));
        EXPECT_TRUE(log.m_records.empty()) << log.m_records.front();
    }
}

}  // namespace

// The toolkit frees its element tree recursively: a file nested hundreds of
// thousands of levels deep would overflow the stack, so deep nesting is refused
// before a tree is built. Nesting up to the limit still reads.
TEST_F(PollFileReader, RefusesNestingDeeperThanTheLimit) {
    struct Case {
        int depth;
        bool read;
    } cases[] = {{kMaxPollFileDepth, true}, {kMaxPollFileDepth + 1, false}, {200000, false}};
    for (const Case& c : cases) {
        const auto path = m_folder / "deep.pol";
        WriteBytes(path, Nested(c.depth));
        PollQuestions poll = Earlier();
        EXPECT_EQ(LoadPollFile(path.string(), poll), c.read) << c.depth;
        EXPECT_EQ(poll.empty(), c.read) << c.depth;
    }
    // Comments and CDATA do not count as elements.
    PollQuestions poll;
    EXPECT_TRUE(ParsePollFile("<r><!-- <y><y> --><![CDATA[<z><z>]]></r>", poll));
}

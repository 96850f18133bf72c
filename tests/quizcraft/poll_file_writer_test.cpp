/*
 * Checks how polls are written to disk, by comparing three views of the same poll: the bytes
 * FormatPollFile makes in memory, the file SavePollFile leaves behind, and what LoadPollFile reads
 * back. Tests of failing saves put a good file in place first, keep its bytes, and compare them
 * after the refused or broken write. Where the folder is expected to hold one entry, counting its
 * entries also shows whether a save left an extra file there.
 */
#include <gtest/gtest.h>

#include "poll_file.h"
#include "poll_file_test_util.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include "test_paths.h"

namespace {

using namespace quizcraft_test;

// The modes are plain ints, so a test can pass values such as 7 or -1, which the writer turns into
// "0".
PollQuestion Question(const wxString& text, int voteMode, int answerMode,
                      std::vector<wxString> answers) {
    PollQuestion q;
    q.question = text;
    q.VoteMode = voteMode;
    q.AnswerMode = answerMode;
    q.answers = std::move(answers);
    return q;
}

// The name serves twice: for the golden file in the data folder and for the copy saved in the
// temporary folder.
struct GoldenCase {
    const char* file;
    PollQuestions questions;
};

class PollFileWriter : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no test sees files saved by another.
    TempFolder m_folder;
};

TEST_F(PollFileWriter, WritesTheGoldenFilesByteForByte) {
    const GoldenCase cases[] = {
        {"no-questions.pol", {}},
        {"one-question.pol",
         {Question("Which room suits the next meeting?", 0, 1, {"Room A", "Room B"})}},
        // Values other than 1 are written as "0"; every character that XML would
        // read differently is written as an entity.
        {"entities.pol",
         {Question(wxString::FromUTF8("First line\n\"quoted\" & <tag>\ttab\r"), 1, 7, {}),
          Question(wxString::FromUTF8("Gr\xC3\xB6\xC3\x9F"
                                      "e \xE2\x82\xAC"),
                   -1, 0, {"a&b", "<c>"})}},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string golden = ReadBytes(DataFile(c.file));
        // Comparing the formatted text before saving tells a formatting error from one made while
        // writing the file.
        EXPECT_EQ(FormatPollFile(c.questions), golden);
        const auto path = m_folder / c.file;
        ASSERT_TRUE(SavePollFile(c.questions, path.string()));
        EXPECT_EQ(ReadBytes(path), golden);
        EXPECT_TRUE(XmllintAccepts(path));
    }
}

TEST_F(PollFileWriter, OneQuestionIsThirteenLinesEndingInALineFeed) {
    const std::string bytes = FormatPollFile({Question("q", 0, 1, {"a", "b"})});
    // With 13 line feeds and the last byte being one of them, no line is left unfinished.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 13);
    EXPECT_EQ(bytes.back(), '\n');
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    EXPECT_EQ(bytes.compare(0, 3, "<?x"), 0);  // no byte-order mark
}

TEST_F(PollFileWriter, TitlesFollowTheListOrder) {
    PollQuestions poll = {Question("one", 0, 1, {"a", "b"}), Question("two", 0, 1, {"a", "b"})};
    // Titles are numbered by position when the poll is formatted. After the swap "two" must stand
    // between Q1 and Q2, and "one" after Q2.
    std::swap(poll[0], poll[1]);
    const std::string bytes = FormatPollFile(poll);
    const size_t q1 = bytes.find("<Title value=\"Q1\"/>");
    const size_t q2 = bytes.find("<Title value=\"Q2\"/>");
    ASSERT_NE(q1, std::string::npos);
    ASSERT_NE(q2, std::string::npos);
    EXPECT_LT(q1, bytes.find("\"two\""));
    EXPECT_LT(bytes.find("\"two\""), q2);
    EXPECT_LT(q2, bytes.find("\"one\""));
}

TEST_F(PollFileWriter, RoundTripsAThousandQuestions) {
    PollQuestions poll;
    for (int i = 0; i < 1000; ++i) {
        std::vector<wxString> answers;
        // Gives 1 to 12 answers: i = 11 makes 12, i = 12 starts again at 1.
        for (int n = 0; n < (i % 12) + 1; ++n)
            answers.push_back(wxString::Format("answer %d of %d & <%d>", n, i, i));
        // The two modes run through all four pairs every four questions: i = 0 to 3 gives (0,0),
        // (1,0), (0,1), (1,1).
        poll.push_back(Question(
            wxString::Format("Question %d\n\"line\" two\t", i) + wxString::FromUTF8("\xE2\x82\xAC"),
            i % 2, (i / 2) % 2, answers));
    }
    const auto path = m_folder / "thousand.pol";
    ASSERT_TRUE(SavePollFile(poll, path.string()));
    EXPECT_TRUE(XmllintAccepts(path));
    PollQuestions read;
    ASSERT_TRUE(LoadPollFile(path.string(), read));
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(read.size(), poll.size());
    for (size_t i = 0; i < poll.size(); ++i) EXPECT_EQ(read[i], poll[i]) << "question " << i;
}

TEST_F(PollFileWriter, LeavesOutCharactersThatXmlCannotCarry) {
    const auto path = m_folder / "control.pol";
    ASSERT_TRUE(SavePollFile(
        {Question(wxString("a") + wxUniChar(0x01) + "b" + wxUniChar(0xFFFF), 0, 1, {"x", "y"})},
        path.string()));
    EXPECT_TRUE(XmllintAccepts(path));
    PollQuestions read;
    ASSERT_TRUE(LoadPollFile(path.string(), read));
    // U+0001 and U+FFFF are not allowed in XML 1.0 even as entities, so they are dropped and their
    // neighbours join up.
    EXPECT_EQ(read.at(0).question, "ab");
}

TEST_F(PollFileWriter, AFailedWriteLeavesTheOldFileWhole) {
    const auto path = m_folder / "poll.pol";
    ASSERT_TRUE(SavePollFile({Question("kept", 0, 1, {"a", "b"})}, path.string()));
    const std::string before = ReadBytes(path);

    // The poll has to format to more than 4096 bytes, or the limit set below would never be
    // reached.
    PollQuestions big;
    for (int i = 0; i < 200; ++i)
        big.push_back(Question(wxString::Format("question %d", i), 0, 1, {"a", "b"}));
    // A file size limit makes the write fail part way, as a full disk would.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error instead, so
    // this has to come before the limit is set.
    auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later because the limit holds for the whole process,
    // including any file the test runner writes.
    const bool saved_ok = SavePollFile(big, path.string());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(ReadBytes(path), before);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()), {}), 1);
}

// The writer never makes a file the reader refuses: a question or answer text one
// character over the bound, in any question, leaves the old file whole; at the
// bound (in characters, not bytes) the poll is written and reads back the same.
TEST_F(PollFileWriter, RefusesATextLongerThanThePollReaderTakes) {
    // This character takes three bytes in UTF-8, so a bound counted in bytes would wrongly refuse
    // the text.
    const wxString atBound(wxUniChar(0x4E2D), kMaxPollTextLength);
    const wxString over = atBound + "w";
    const PollQuestion fine = Question("fine", 0, 1, {"a", "b"});
    struct Case {
        const char* name;
        PollQuestions poll;
        // Index, from 0, of the first question with a text over the bound, or -1 when there is
        // none. In "a question over" the fine question is 0, so the result is 1.
        long tooLong;
    } cases[] = {
        {"every text at the bound", {fine, Question(atBound, 0, 1, {atBound, "b"})}, -1},
        {"a question over", {fine, Question(over, 0, 1, {"a", "b"})}, 1},
        {"an answer over", {Question("q", 0, 1, {"a", over}), fine}, 0},
        {"an eleventh answer over",
         {Question("q", 0, 1, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", over})},
         0},
    };
    const auto path = m_folder / "poll.pol";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts again from the same small poll, since the case at the bound replaces
        // the file.
        ASSERT_TRUE(SavePollFile({fine}, path.string()));
        const std::string before = ReadBytes(path);
        EXPECT_EQ(FirstQuestionTooLong(c.poll), c.tooLong);
        EXPECT_EQ(SavePollFile(c.poll, path.string()), c.tooLong < 0);
        PollQuestions read;
        // The load must succeed in both outcomes: it reads the new poll after a good save and the
        // old one after a refusal.
        ASSERT_TRUE(LoadPollFile(path.string(), read));
        if (c.tooLong < 0) {
            EXPECT_EQ(read, c.poll);
        } else {
            EXPECT_EQ(ReadBytes(path), before);
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()), {}), 1);
    }
}

TEST_F(PollFileWriter, AMissingFolderOrAnEmptyPathFailsTheSave) {
    EXPECT_FALSE(
        SavePollFile({Question("q", 0, 1, {"a", "b"})}, (m_folder / "missing/poll.pol").string()));
    // A poll without questions can be saved, as the golden case shows, so here it is the empty
    // path that makes the save fail.
    EXPECT_FALSE(SavePollFile({}, wxString()));
}

TEST_F(PollFileWriter, ReplacingAFileKeepsItsPermissions) {
    const auto path = m_folder / "shared.pol";
    WriteBytes(path, "old");
    ::chmod(path.c_str(), 0644);
    ASSERT_TRUE(SavePollFile({}, path.string()));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions alone.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(ReadBytes(path), ReadBytes(DataFile("no-questions.pol")));
}

}  // namespace

namespace {

TEST(SamplePoll, IsWhatTheEditorWouldWrite) {
    // The project's sample reads as a poll and is byte for byte what saving it writes.
    const std::string sample = v7test::SourceDir() + "/samples/sample.pol";
    PollQuestions poll;
    ASSERT_TRUE(LoadPollFile(sample, poll));
    EXPECT_EQ(poll.size(), 3u);
    // Loading and formatting must give back the exact bytes, so a change to the sample has to keep
    // the writer's own layout, not just be valid XML.
    EXPECT_EQ(FormatPollFile(poll), quizcraft_test::ReadBytes(sample));
}

}  // namespace

// A save through a symbolic link writes the file it names; the link stays.
TEST_F(PollFileWriter, SavesThroughASymbolicLink) {
    PollQuestion q;
    q.question = "linked";
    const auto target = m_folder / "real.pol";
    const auto link = m_folder / "link.pol";
    const auto dangling = m_folder / "dangling.pol";
    WriteBytes(target, "old");
    // Relative link targets are resolved from the folder of the link, not the working directory,
    // so both stay inside the temporary folder.
    std::filesystem::create_symlink("real.pol", link);
    std::filesystem::create_symlink("new.pol", dangling);

    ASSERT_TRUE(SavePollFile({q}, link.string()));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), FormatPollFile({q}));

    // The link's target does not exist yet. The save must create new.pol rather than put a regular
    // file in place of the link.
    ASSERT_TRUE(SavePollFile({q}, dangling.string()));
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(ReadBytes(m_folder / "new.pol"), FormatPollFile({q}));
}

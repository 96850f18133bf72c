// The session log window: coloured, stamped lines with their prefixes, the
// listener's line event, the log-file echo, the room rows and the attendance
// export read back by a CSV reader.
#include <gtest/gtest.h>
#include <wx/datetime.h>
#include <wx/filename.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "popup_test_env.h"
#include "popups/session_info_wnd.h"
#include "popups/log_engine.h"
#include "window_snapshot.h"
#include "test_temp.h"

using namespace popup_test;
namespace fs = std::filesystem;

namespace {

// Keeps the text, type and id of each line event in three vectors filled in step, so index n in
// all of them belongs to the same event. Tests compare whole vectors, which also catches an event
// too many or out of order.
class LineListener : public wxEvtHandler {
public:
    LineListener() {
        Bind(wxEVT_SESSION_INFO_LINE, [this](wxCommandEvent& event) {
            texts.push_back(event.GetString());
            types.push_back(event.GetInt());
            ids.push_back(event.GetId());
        });
    }
    std::vector<wxString> texts;
    std::vector<int> types;
    std::vector<int> ids;
};

class SessionLog : public PopupTest {
protected:
    // The free functions such as SessionInfoAddLine take no window, so the test first makes sure
    // that GetSessionInfoWnd() yields the one just built; otherwise the lines would not land where
    // Log() reads.
    void SetUp() override {
        PopupTest::SetUp();
        m_pWindow = new wxSessionInfoWnd(nullptr, &m_listener);
        ASSERT_EQ(GetSessionInfoWnd(), m_pWindow);
        // mkdtemp overwrites the X's in place and returns that same buffer, so the pattern has to
        // be a writable string, and m_folder takes its copy before the local goes away.
        std::string pattern = v7test::RunTempPath("v7-session-log-XXXXXX");
        m_folder = ::mkdtemp(pattern.data());
    }
    // The base teardown has to run first: the window must be gone before the null check, and only
    // then is the folder removed.
    void TearDown() override {
        PopupTest::TearDown();
        EXPECT_EQ(GetSessionInfoWnd(), nullptr);
        fs::remove_all(m_folder);
    }
    wxString Log() const { return m_pWindow->GetEventsLog()->GetValue(); }
    // Gives wxNullColour where the style sets no text colour, so callers can compare "no colour"
    // like any other value.
    wxColour ColourAt(long position) const {
        wxRichTextAttr attr;
        m_pWindow->GetEventsLog()->GetStyle(position, attr);
        return attr.HasTextColour() ? attr.GetTextColour() : wxNullColour;
    }
    wxSessionInfoWnd* m_pWindow = nullptr;
    LineListener m_listener;
    std::string m_folder;
};

struct LineCase {
    const char* name;
    int type;
    const char* prefix;
    wxColour colour;  // of prefix and text; invalid: the control's default
};

class SessionLogLine : public SessionLog, public ::testing::WithParamInterface<LineCase> {};

TEST_P(SessionLogLine, BlueStampThenPrefixAndTextInTheColourOfTheType) {
    const LineCase& c = GetParam();
    ASSERT_TRUE(SessionInfoAddLine("camera lost", c.type));
    const wxString log = Log();
    // BeforeFirst drops the bracket it stops at, so it is put back with the space. The stamp's
    // length is then the index of the first character after it: the prefix, or the text when the
    // prefix is empty.
    const wxString stamp = log.BeforeFirst(']') + "] ";
    EXPECT_TRUE(stamp.StartsWith("[")) << log;
    EXPECT_EQ(log, stamp + c.prefix + "camera lost\n");
    // Position 0 is the opening bracket, 1 the first character inside it.
    EXPECT_EQ(ColourAt(1), *wxBLUE);
    const long body = static_cast<long>(stamp.length());
    const wxRichTextAttr basic = m_pWindow->GetEventsLog()->GetBasicStyle();
    // For a type without its own colour, the expected value is the control's basic colour, or
    // wxNullColour if that has none either, which is what ColourAt returns in that case.
    const wxColour expected = c.colour.IsOk()         ? c.colour
                              : basic.HasTextColour() ? basic.GetTextColour()
                                                      : wxNullColour;
    EXPECT_EQ(ColourAt(body), expected);
    // The log ends in "lost\n", so length - 1 is the line break and length - 3 the "s": the colour
    // must reach the end of the text, not just the prefix.
    EXPECT_EQ(ColourAt(static_cast<long>(log.length()) - 3), expected);
    // Matters for the types without a colour, where the stamp's blue could run on into the text.
    EXPECT_NE(ColourAt(body), *wxBLUE);
    // The listener gets the bare text, without stamp or prefix.
    EXPECT_EQ(m_listener.texts, std::vector<wxString>{"camera lost"});
    EXPECT_EQ(m_listener.types, std::vector<int>{c.type});
    EXPECT_EQ(m_listener.ids, std::vector<int>{0});
}

// Types 3 and 4 look alike in the window and differ only in the log file. An unknown type, here 9,
// is shown like type 0. The names become test name suffixes, so they must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Types, SessionLogLine,
    ::testing::Values(LineCase{"Note", 1, "", wxColour(0, 128, 0)},
                      LineCase{"Warning", 2, "Warning: ", wxColour(128, 128, 0)},
                      LineCase{"Error", 3, "Error: ", wxColour(255, 0, 0)},
                      LineCase{"LoggedError", 4, "Error: ", wxColour(255, 0, 0)},
                      LineCase{"Plain", 0, "", wxNullColour},
                      LineCase{"Unknown", 9, "", wxNullColour}),
    [](const auto& info) { return std::string(info.param.name); });

// Type 1 has no prefix, so nothing is left to show, while type 3 still has "Error: ". The call
// succeeds and the listener is told in both cases.
TEST_F(SessionLog, AnEmptyTextAddsNoLineButAnEmptyErrorStillShowsItsPrefix) {
    EXPECT_TRUE(SessionInfoAddLine("", 1));
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(m_listener.texts, std::vector<wxString>{""});
    EXPECT_TRUE(SessionInfoAddLine("", 3));
    EXPECT_TRUE(Log().EndsWith("] Error: \n")) << Log();
    EXPECT_EQ(m_listener.types, (std::vector<int>{1, 3}));
}

TEST_F(SessionLog, LinesFollowOneAnotherInOrder) {
    SessionInfoAddLine("one", 1);
    SessionInfoWarn("two %d", 2);
    SessionInfoError("%s", "three");
    wxArrayString lines = wxSplit(Log(), '\n');
    // Three lines, each ended by a line break, split into four parts, the last one empty.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[0].EndsWith("] one"));
    EXPECT_TRUE(lines[1].EndsWith("] Warning: two 2"));
    EXPECT_TRUE(lines[2].EndsWith("] Error: three"));
}

TEST_F(SessionLog, WarnAndErrorTakeOutsideTextAsAnArgumentAndReturnItsLength) {
    // The "%s" inside the name must come through untouched, as it is an argument and not a format.
    // Lengths count characters, not bytes: the three escaped bytes are one character, so the name
    // is 6 + 1 + 4 = 11, and the warning 5 + 11 + 8 = 24.
    const char* name = "100%s \xE5\xBC\xA0.pdf";  // a file name from another participant
    EXPECT_EQ(SessionInfoWarn("File %s refused", name), 24);
    EXPECT_EQ(SessionInfoError("%s", name), 11);
    EXPECT_EQ(m_listener.texts,
              (std::vector<wxString>{wxString::FromUTF8("File 100%s \xE5\xBC\xA0.pdf refused"),
                                     wxString::FromUTF8(name)}));
    EXPECT_EQ(m_listener.types, (std::vector<int>{2, 3}));
}

TEST_F(SessionLog, OnlyTypeFourIsEchoedToTheLogFile) {
    // Process id and milliseconds make the texts unique to this run, so lines already in the log
    // file cannot match.
    const std::string stamp =
        std::to_string(::getpid()) + "-" + std::to_string(wxGetUTCTimeMillis().GetValue());
    SessionInfoAddLine("logged " + stamp, 4);
    SessionInfoAddLine("shown only " + stamp, 3);
    // The switch belongs to the class, not to this window, so it is set back to true below; left
    // off, it would silence the echo for later tests in the same process.
    wxSessionInfoWnd::EchoToLogFile() = false;
    SessionInfoAddLine("already logged " + stamp, 4);
    wxSessionInfoWnd::EchoToLogFile() = true;
    HxLogFlush();
    std::ifstream in(HxLogEngine::Instance().GetFilePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("flywindow(451)"), std::string::npos);
    EXPECT_NE(text.str().find("]:Error: logged " + stamp + "\r\n"), std::string::npos);
    EXPECT_EQ(text.str().find("shown only " + stamp), std::string::npos);
    EXPECT_EQ(text.str().find("already logged " + stamp), std::string::npos);
}

TEST_F(SessionLog, WithoutTheWindowLinesAreDropped) {
    // wxWidgets deletes a top-level window later, from the event loop, so events must run before
    // the window counts as gone. m_pWindow dangles from here on.
    m_pWindow->Destroy();
    RunEvents(20);
    EXPECT_FALSE(SessionInfoAddLine("late", 1));
    // The return value is the length of the formatted text, even when no window takes the line.
    EXPECT_EQ(SessionInfoWarn("%s", "late"), 4);
}

TEST_F(SessionLog, PagesAndCloseButton) {
    m_pWindow->Show(true);
    m_pWindow->ShowRoomPage();
    EXPECT_EQ(m_pWindow->GetNotebook()->GetSelection(), 2);
    m_pWindow->ShowAttendancePage();
    EXPECT_EQ(m_pWindow->GetNotebook()->GetSelection(), 1);
    // The events page comes last, so index 0 is reached by a switch from another page and not
    // merely by being the initial one.
    m_pWindow->ShowEventsPage();
    EXPECT_EQ(m_pWindow->GetNotebook()->GetSelection(), 0);
    wxWindow* close = m_pWindow->FindWindow(ID_SESSION_CLOSE);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetSize(), wxSize(16, 16)) << "a quarter of the close strip";
    // The click goes straight to the button's handler and is handled before ProcessEvent returns.
    // Closing only hides the window, which is why it can still be asked whether it is shown.
    wxCommandEvent click(wxEVT_BUTTON, ID_SESSION_CLOSE);
    close->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(m_pWindow->IsShown());
}

TEST_F(SessionLog, SetRoomValueFindsTheFieldIgnoringCase) {
    m_pWindow->AddRoomRow("Title", "Weekly");
    m_pWindow->AddRoomRow("Host", "Ann");
    m_pWindow->SetRoomValue("HOST", "Lee");
    // A field that is not in the list is ignored: the count below stays at 2.
    m_pWindow->SetRoomValue("Unknown", "x");
    wxListCtrl* room = m_pWindow->GetRoomList();
    ASSERT_EQ(room->GetItemCount(), 2);
    EXPECT_EQ(room->GetItemText(0, 2), "Weekly");
    EXPECT_EQ(room->GetItemText(1, 2), "Lee");
}

// Checks only that the picture could be saved; its content is not compared.
TEST_F(SessionLog, ScreenshotWithLinesOfEveryType) {
    for (int type : {0, 1, 2, 3, 4})
        SessionInfoAddLine(wxString::Format("A line of type %d", type), type);
    m_pWindow->AddAttendance("Ann", "Enter");
    m_pWindow->Show(true);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(m_pWindow, ScreenshotPath("session_log")));
}

// ---------------------------------------------------------------------------
// The attendance export, read back as a spreadsheet reads it.

// The rows that Python's csv module reads from the file, fields joined by "|"
// with CR and LF written as \r and \n.
std::vector<std::string> ReadCsv(const std::string& path) {
    // strict=True makes malformed quoting raise an error, and newline='' hands CR and LF to the
    // reader unchanged. Line breaks within a field are printed as escapes, so one row is one
    // output line, as the read loop expects.
    const std::string script =
        "import csv,sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    for row in csv.reader(f, strict=True):\n"
        "        print('|'.join(x.replace('\\r','\\\\r').replace('\\n','\\\\n') for x in row))\n";
    const std::string scriptPath = path + ".py";
    std::ofstream(scriptPath) << script;
    std::vector<std::string> rows;
    FILE* pipe = ::popen(("timeout 30 python3 '" + scriptPath + "' '" + path + "'").c_str(), "r");
    if (!pipe) return rows;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        rows.push_back(line);
    }
    // pclose waits for the script and returns its status, so a Python error or the 30 second
    // timeout shows up here as non-zero.
    EXPECT_EQ(::pclose(pipe), 0) << "the CSV reader refused the file";
    return rows;
}

TEST_F(SessionLog, ExportQuotesLikeRfc4180AndDisarmsFormulas) {
    // Each pair is the name put in and the field ReadCsv should return. A leading =, +, -, @ or
    // tab gets an apostrophe; "a=b" stays as it is, since only the first character counts.
    const std::vector<std::pair<std::string, std::string>> users = {
        {"Ann", "Ann"},
        {"Lee, Smith", "Lee, Smith"},
        {"Say \"hi\"", "Say \"hi\""},
        {"two\r\nlines", "two\\r\\nlines"},
        {"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"},
        {"+1", "'+1"},
        {"-2", "'-2"},
        {"@sum", "'@sum"},
        {"\tTab", "'\tTab"},
        {"a=b", "a=b"},
        {"\xE5\xBC\xA0\xE4\xB8\x89", "\xE5\xBC\xA0\xE4\xB8\x89"},
    };
    for (const auto& user : users)
        m_pWindow->AddAttendance(wxString::FromUTF8(user.first), "Enter");
    // Neither "new" nor "sub" exists yet, so the export has to create both.
    const std::string path = m_folder + "/new/sub/attendance.csv";
    ASSERT_TRUE(m_pWindow->ExportSignInTable(path));

    std::ifstream in(path, std::ios::binary);
    std::string header;
    std::getline(in, header);
    // getline removes the LF only, so the CR left over proves the CRLF ending.
    EXPECT_EQ(header, "User,Event,Time\r");

    const std::vector<std::string> rows = ReadCsv(path);
    // One more than the users for the header, hence rows[n + 1] belongs to users[n].
    ASSERT_EQ(rows.size(), users.size() + 1);
    EXPECT_EQ(rows[0], "User|Event|Time");
    for (size_t n = 0; n < users.size(); ++n) {
        // The time is set when the row is added, so the expected value is taken from the list's
        // own column.
        const std::string time(
            m_pWindow->GetAttendanceList()->GetItemText(static_cast<long>(n), 3).utf8_str());
        EXPECT_EQ(rows[n + 1], users[n].second + "|Enter|" + time) << users[n].first;
    }
}

TEST_F(SessionLog, ExportOfAnEmptyListWritesTheHeaderOnly) {
    const std::string path = m_folder + "/empty.csv";
    ASSERT_TRUE(m_pWindow->ExportSignInTable(path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "User,Event,Time\r\n");
}

TEST_F(SessionLog, ExportToAFileThatCannotBeOpenedFailsWithAnErrorLine) {
    fs::create_directories(m_folder + "/taken.csv");  // a folder where the file should go
    EXPECT_FALSE(m_pWindow->ExportSignInTable(m_folder + "/taken.csv"));
    ASSERT_EQ(m_listener.types, std::vector<int>{3});
    EXPECT_NE(m_listener.texts[0].find("taken.csv"), wxString::npos);
}

TEST_F(SessionLog, ExportWhereNoFolderCanBeMadeFails) {
    // A plain file stands where a folder is needed, so "file/sub" cannot be made. That failure and
    // the empty path each raise their own assertion; TakeAssertions also clears what it returns,
    // so the second check sees only the second one.
    std::ofstream(m_folder + "/file") << "x";
    EXPECT_FALSE(m_pWindow->ExportSignInTable(m_folder + "/file/sub/a.csv"));
    EXPECT_EQ(TakeAssertions(), std::vector<std::string>{"bRet"});
    EXPECT_FALSE(m_pWindow->ExportSignInTable(""));
    EXPECT_EQ(TakeAssertions(), std::vector<std::string>{"!file.IsEmpty()"});
}

}  // namespace

// The page calls' string encoder, the names offered files are received under,
// and the offer windows on the run's display: their places in a work area of
// the test's own, the gauge, the answers relayed to a real page window, the
// names and the folder opened by a stub file manager.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/button.h>
#include <wx/frame.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/data_panel/file_offer.h"
#include "pages/offered_file_name.h"
#include "pages/js_string.h"
#include "frame/dialogs/web_browser_win.h"
#include "page_snapshot.h"
#include "platform/process/program_launcher.h"
#include "popup_test_env.h"
#include "v7_common/program_dir.h"
#include "window_snapshot.h"
#include "test_temp.h"

namespace {

using popup_test::RunEvents;
using popup_test::RunEventsUntil;

// Turns wxString into UTF-8 bytes, so results can be compared with plain literals and printed by
// gtest.
std::string U8(const wxString& text) { return text.utf8_string(); }

// ---- The encoder ------------------------------------------------------------------------------

TEST(JsString, EscapesWhatCouldEndTheLiteralOrTheScriptAndNothingElse) {
    struct Case {
        std::u32string in;
        std::string out;
    };
    const Case cases[] = {
        {U"Ada Lovelace", "Ada Lovelace"},
        {U"12345", "12345"},
        {U"a\\b", "a\\\\b"},
        {U"say \"hi\"", "say \\\"hi\\\""},
        {U"O'Brien", "O\\'Brien"},
        {U"line\nnext\r\t", "line\\nnext\\r\\t"},
        {U"bell\x07", "bell\\u0007"},
        {U"del\x7F", "del\\u007F"},
        {U"sep\u2028par\u2029", "sep\\u2028par\\u2029"},
        {U"</script><b>", "<\\/script><b>"},
        {U"a/b <x/>", "a/b <x/>"},
        {U"\u674e\u56db", "\xE6\x9D\x8E\xE5\x9B\x9B"},
        {U"", ""},
    };
    for (const Case& c : cases) {
        wxString in;
        // Each element of a U"" literal is one whole code point, so appending them one at a time
        // avoids any dependence on the locale or on the width of wchar_t.
        for (char32_t ch : c.in) in += wxUniChar(static_cast<wxUint32>(ch));
        EXPECT_EQ(U8(meetingdesk::JsStringBody(in)), c.out) << c.out;
    }
    // JsCall puts every argument in double quotes, numbers too, and separates them with commas
    // without spaces.
    EXPECT_EQ(U8(meetingdesk::JsCall("AddParticipant", {"5", "Ada", "guest", "guest"})),
              "AddParticipant(\"5\",\"Ada\",\"guest\",\"guest\")");
    EXPECT_EQ(U8(meetingdesk::JsCall("SetKey", {"294"})), "SetKey(\"294\")");
    // The argument's quote becomes \" and so does not close the literal; the rest, including the
    // slashes, stays text inside it.
    EXPECT_EQ(U8(meetingdesk::JsCall("X", {"\");alert(1);//"})), "X(\"\\\");alert(1);//\")");
}

// ---- Offered names ----------------------------------------------------------------------------

TEST(OfferedFileName, KeepsTheLastComponentAndRefusesWhatIsNoName) {
    struct Case {
        std::string offered;
        const char* kept;  // null: refused
    };
    const Case cases[] = {
        {"report.pdf", "report.pdf"},
        {"../x", "x"},
        {"/etc/passwd", "passwd"},
        {"a\\b.txt", "b.txt"},
        {"..\\..\\y.doc", "y.doc"},
        {"C:\\Users\\z.bin", "z.bin"},
        {"", nullptr},
        {".", nullptr},
        {"..", nullptr},
        {"a/..", nullptr},
        {"dir/", nullptr},
        {std::string("n\x01.txt"), nullptr},
        {std::string("tab\there"), nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> kept = meetingdesk::OfferedBaseName(c.offered);
        if (c.kept == nullptr) {
            EXPECT_FALSE(kept.has_value()) << c.offered;
        } else {
            // The assertion has to come before the dereference, which is undefined on an empty
            // optional.
            ASSERT_TRUE(kept.has_value()) << c.offered;
            EXPECT_EQ(*kept, c.kept);
        }
    }
}

class ReceiveFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() replaces the six X in the string's own buffer, so afterwards the pattern holds
        // the name of the folder created.
        std::string pattern = v7test::RunTempPath("v7-md-offer-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_strRoot = pattern;
        // The inbox lies one level below the root, which leaves room for a sibling path that does
        // not exist.
        m_strFolder = m_strRoot + "/inbox";
        std::filesystem::create_directories(m_strFolder);
    }
    void TearDown() override {
        // With an error code remove_all() reports failure instead of throwing. It removes a
        // symbolic link itself and does not follow it, so the target of a link made by a case
        // stays untouched.
        std::error_code ignored;
        std::filesystem::remove_all(m_strRoot, ignored);
    }
    // The stream is a temporary, closed at the end of the statement, so the file is complete when
    // the call returns.
    void Touch(const std::string& name) { std::ofstream(m_strFolder + "/" + name) << "old"; }
    std::string m_strRoot;
    std::string m_strFolder;
};

// The number goes before the extension and counts up from 1 to the first free one. A name without
// a dot gets it at the end, and so does ".profile", whose leading dot does not start an extension.
TEST_F(ReceiveFolderTest, ATakenNameGetsTheNextFreeNumber) {
    // value_or("-") turns a missing result into a plain mismatch instead of an exception.
    EXPECT_EQ(meetingdesk::FreeReceiveName(m_strFolder, "x.txt").value_or("-"), "x.txt");
    Touch("x.txt");
    EXPECT_EQ(meetingdesk::FreeReceiveName(m_strFolder, "x.txt").value_or("-"), "x (1).txt");
    Touch("x (1).txt");
    EXPECT_EQ(meetingdesk::FreeReceiveName(m_strFolder, "x.txt").value_or("-"), "x (2).txt");
    Touch("README");
    EXPECT_EQ(meetingdesk::FreeReceiveName(m_strFolder, "README").value_or("-"), "README (1)");
    Touch(".profile");
    EXPECT_EQ(meetingdesk::FreeReceiveName(m_strFolder, ".profile").value_or("-"), ".profile (1)");
    // A link in the folder is a taken name, whatever it points at.
    std::filesystem::create_symlink("/etc/passwd", m_strFolder + "/passwd");
    EXPECT_EQ(meetingdesk::FreeReceiveName(m_strFolder, "passwd").value_or("-"), "passwd (1)");
    // A name that is no file name and a folder that does not exist both give no result, rather
    // than a name that could not be used.
    EXPECT_FALSE(meetingdesk::FreeReceiveName(m_strFolder, "..").has_value());
    EXPECT_FALSE(meetingdesk::FreeReceiveName(m_strRoot + "/missing", "a.txt").has_value());
}

// ---- The offer windows ------------------------------------------------------------------------

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A frame holding a page window (whose page events the frame notes), the
// manager over both, a work area of the case's own, a receive folder inside
// a folder of the case's own and a program folder with a stub file manager.
class FileOfferTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        std::string pattern = v7test::RunTempPath("v7-md-offers-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_strRoot = pattern;
        m_strFolder = m_strRoot + "/inbox";
        std::filesystem::create_directories(m_strFolder);
        std::filesystem::create_directories(m_strRoot + "/program");
        // The program folder is process-wide state, so the old one is kept for TearDown to put
        // back.
        m_strSavedProgramDir = v7::common::GetProgramDir();
        v7::common::SetProgramDir(m_strRoot + "/program");
        const std::string stub = m_strRoot + "/program/xdg-open";
        // The stub writes its arguments, one per line, to a temporary name and then renames that
        // file. A test that waits for ".args" to exist therefore finds it complete.
        std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                            << stub << ".args.tmp\"\nmv \"" << stub << ".args.tmp\" \"" << stub
                            << ".args\"\n";
        ::chmod(stub.c_str(), 0755);

        m_pFrame = MakeParent();
        m_pBrowser = new CWebBrowserWin(m_pFrame, 14500, wxEmptyString);
        // Offered files come from the conference server only.
        m_pBrowser->SetServer("server");
        // Each page event is noted as "int number0 number1": "16 1 5" is the event for a cancelled
        // download of file 1 from user 5.
        m_pFrame->Bind(wxEVT_WEBBROWSERWIN, [this](wxWebBrowserWinEvent& e) {
            m_events.push_back(std::to_string(e.GetInt()) + " " + std::to_string(e.GetNumber(0)) +
                               " " + std::to_string(e.GetNumber(1)));
        });
        m_pManager = std::make_unique<CFileWndMgr>(m_pFrame, m_pBrowser);
        // A fixed area makes the expected window positions independent of the display's size.
        m_pManager->SetWorkArea(wxRect(100, 40, 1280, 1000));
    }
    void TearDown() override {
        // The manager was built over the frame and the page window, so it goes before the base
        // class tears down the windows.
        m_pManager.reset();
        // The chooser is static and would outlive the case, along with its references to the
        // case's local variables.
        CFTS::SetSaveAsChooser(nullptr);
        RunEvents(30);
        PopupTest::TearDown();
        v7::common::SetProgramDir(m_strSavedProgramDir);
        std::error_code ignored;
        std::filesystem::remove_all(m_strRoot, ignored);
    }
    // An offer with usable defaults; a case varies the ids that identify it, its size and its
    // name.
    FileOffer Offer(int userId, int fileId, int64_t size,
                    const std::string& name = "notes.txt") const {
        FileOffer offer;
        offer.userId = userId;
        offer.fileId = fileId;
        offer.size = size;
        offer.fileName = wxString::FromUTF8(name);
        offer.receiveFolder = wxString::FromUTF8(m_strFolder);
        offer.sender = "Ada";
        offer.extra = "http://server/files/7";
        return offer;
    }
    // Gives the offer's window, or null when the name was refused: ShowOffer() returns true then
    // too, so the window has to be looked up.
    CFTS* Show(const FileOffer& offer) {
        EXPECT_TRUE(m_pManager->ShowOffer(offer));
        return m_pManager->Find(offer.userId, offer.fileId);
    }
    // Sends the command into the dialog directly. A click that ends the offer also ends its
    // window, so the pointer must not be used after it; ask Find() instead.
    static void Click(CFTS* dialog, int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog->GetButton(id));
        dialog->GetEventHandler()->ProcessEvent(click);
    }
    // Joins the visible buttons' labels in a fixed order of ids. The ids keep their place while
    // their meaning changes: ID_ACCEPT becomes "Hide", ID_SAVE_AS "Open Folder" and ID_CANCEL
    // "Close".
    static std::string Shown(CFTS* dialog) {
        std::string out;
        for (int id : {CFTS::ID_ACCEPT, CFTS::ID_SAVE_AS, CFTS::ID_DECLINE, CFTS::ID_CANCEL}) {
            wxButton* button = dialog->GetButton(id);
            if (button->IsShown()) out += (out.empty() ? "" : "|") + U8(button->GetLabel());
        }
        return out;
    }
    // The page events posted so far, once `expected` of them have come.
    std::vector<std::string> TakeEvents(size_t expected = 0) {
        // With nothing expected this ends at once, and the short run below is what gives an
        // unwanted event the chance to show up.
        RunEventsUntil([&] { return m_events.size() >= expected; }, 10000);
        RunEvents(30);
        std::vector<std::string> events;
        // The swap empties the member, so the next call returns only what came after this one.
        events.swap(m_events);
        return events;
    }
    // A directory is listed in no particular order, hence the sort before names are compared.
    std::vector<std::string> Entries(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_strRoot;
    std::string m_strFolder;
    std::string m_strSavedProgramDir;
    wxFrame* m_pFrame = nullptr;
    CWebBrowserWin* m_pBrowser = nullptr;
    std::unique_ptr<CFileWndMgr> m_pManager;
    // The page events as text, filled by the handler bound in SetUp and emptied by TakeEvents().
    std::vector<std::string> m_events;
};

TEST_F(FileOfferTest, WindowsStackUpwardInColumnsInsideTheWorkArea) {
    struct Case {
        size_t n;
        wxPoint at;
    };
    // Windows take 296 x 183 each: 1000 / 183 gives 5 rows and 1280 / 296 gives 4 columns. Number
    // 19 is column 3, row 4: x = 100 + 3 x 296 = 988, y = 856 - 4 x 183 = 124. From number 20 on
    // the grid is full and each window goes to the bottom right corner.
    const wxRect area(100, 40, 1280, 1000);  // 5 rows, 4 columns
    const Case cases[] = {
        {0, {100, 856}},  {1, {100, 673}},   {4, {100, 124}},   {5, {396, 856}},
        {19, {988, 124}}, {20, {1083, 856}}, {40, {1083, 856}},
    };
    for (const Case& c : cases) EXPECT_EQ(CFileWndMgr::PlaceFor(area, c.n), c.at) << c.n;
    // A work area too small for one row: every window goes to its corner.
    EXPECT_EQ(CFileWndMgr::PlaceFor(wxRect(0, 0, 800, 100), 0), wxPoint(503, -84));

    CFTS* first = Show(Offer(5, 1, 1000));
    CFTS* second = Show(Offer(5, 2, 1000));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetPosition(), wxPoint(100, 856));
    EXPECT_EQ(second->GetPosition(), wxPoint(100, 856 - 183));
    EXPECT_EQ(U8(first->GetName()), "CFTS");
    EXPECT_EQ(m_pManager->GetCount(), 2u);
    // The same sender and file again: nothing new.
    EXPECT_EQ(Show(Offer(5, 2, 1000)), second);
    EXPECT_EQ(m_pManager->GetCount(), 2u);
}

TEST_F(FileOfferTest, TheGaugeShowsTheShareReceivedAndTheEndOffersTheFolder) {
    struct Case {
        int64_t size;
        int64_t received;
        int gauge;
        const char* buttons;
    };
    // 3 GiB is more than a signed 32-bit integer can hold, so these rows fail if a size or a
    // product is narrowed on the way to the percentage.
    constexpr int64_t kGiB = 1024LL * 1024 * 1024;
    // The share is rounded down: 999 of 1000 is 99.9 % and shows 99, and so does 3 GiB less one
    // byte. The buttons change only when the last byte is in.
    const Case cases[] = {
        {1000, 0, 0, "Hide|Cancel"},
        {1000, 999, 99, "Hide|Cancel"},
        {1000, 1000, 100, "Open Folder|Close"},
        {3 * kGiB, 3 * kGiB / 2, 50, "Hide|Cancel"},
        {3 * kGiB, 3 * kGiB - 1, 99, "Hide|Cancel"},
        {3 * kGiB, 3 * kGiB, 100, "Open Folder|Close"},
    };
    int fileId = 0;
    for (const Case& c : cases) {
        // Each row needs a new file id, or Show() would return the window of the row before.
        CFTS* dialog = Show(Offer(7, ++fileId, c.size));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Shown(dialog), "Accept|Save As|Decline|Cancel");
        Click(dialog, CFTS::ID_ACCEPT);
        m_pManager->UpdateProgress(7, fileId, c.received);
        EXPECT_EQ(dialog->GetGaugeValue(), c.gauge) << c.size << " " << c.received;
        EXPECT_EQ(Shown(dialog), c.buttons) << c.size << " " << c.received;
    }
    // An empty file is whole at once: 100 %, the folder and Close, the file made.
    CFTS* empty = Show(Offer(7, 99, 0, "empty.dat"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetGaugeValue(), 100);
    EXPECT_EQ(Shown(empty), "Open Folder|Close");
    EXPECT_TRUE(std::filesystem::exists(m_strFolder + "/empty.dat"));
    EXPECT_EQ(std::filesystem::file_size(m_strFolder + "/empty.dat"), 0u);
}

TEST_F(FileOfferTest, AnswersReachThePageWindow) {
    // Decline: the download is cancelled with (file id, user id).
    CFTS* declined = Show(Offer(5, 1, 1000));
    Click(declined, CFTS::ID_DECLINE);
    EXPECT_EQ(m_pManager->Find(5, 1), nullptr);
    // The page window takes (file id, user id), while the manager's Find() and UpdateProgress()
    // take (user id, file id). Both are ints, so the compiler does not notice a swap.
    EXPECT_TRUE(m_pBrowser->IsDownloadCancelled(1, 5));
    EXPECT_EQ(TakeEvents(1), std::vector<std::string>{"16 1 5"});

    // Accepted and cancelled before the end: cancelled.
    CFTS* cancelled = Show(Offer(5, 2, 1000));
    Click(cancelled, CFTS::ID_ACCEPT);
    // Only Accept adds a download record: the declined offer before this one left none.
    ASSERT_EQ(m_pBrowser->GetDownloads().size(), 1u);
    EXPECT_EQ(m_pBrowser->GetDownloads()[0].fileId, 2);
    EXPECT_EQ(m_pBrowser->GetDownloads()[0].extra, "http://server/files/7");
    m_pManager->UpdateProgress(5, 2, 500);
    Click(cancelled, CFTS::ID_CANCEL);
    EXPECT_TRUE(m_pBrowser->IsDownloadCancelled(2, 5));
    EXPECT_EQ(TakeEvents(1), std::vector<std::string>{"16 2 5"});

    // Closed after 100 %: nothing cancelled.
    CFTS* finished = Show(Offer(5, 3, 1000));
    Click(finished, CFTS::ID_ACCEPT);
    m_pManager->UpdateProgress(5, 3, 1000);
    // The same button that cancelled a running download only closes the window once the file is
    // complete.
    Click(finished, CFTS::ID_CANCEL);
    EXPECT_EQ(m_pManager->Find(5, 3), nullptr);
    EXPECT_FALSE(m_pBrowser->IsDownloadCancelled(3, 5));
    EXPECT_TRUE(TakeEvents().empty());

    // Hidden after Accept, then complete: deleted without being shown again.
    CFTS* hidden = Show(Offer(5, 4, 1000));
    Click(hidden, CFTS::ID_ACCEPT);
    EXPECT_EQ(U8(hidden->GetButton(CFTS::ID_ACCEPT)->GetLabel()), "Hide");
    // The second click on ID_ACCEPT means "Hide", as the label just checked says. The download
    // goes on and the manager keeps the window.
    Click(hidden, CFTS::ID_ACCEPT);
    EXPECT_FALSE(hidden->IsShown());
    m_pManager->UpdateProgress(5, 4, 400);
    EXPECT_FALSE(hidden->IsShown());
    m_pManager->UpdateProgress(5, 4, 1000);
    // A hidden window has nobody to offer the folder to, so completion removes it, and without a
    // cancel event.
    EXPECT_EQ(m_pManager->Find(5, 4), nullptr);
    EXPECT_FALSE(m_pBrowser->IsDownloadCancelled(4, 5));
    // Progress of an offer that is gone, or never was, changes nothing.
    m_pManager->UpdateProgress(5, 4, 1000);
    m_pManager->UpdateProgress(9, 9, 10);
    // All four offers have ended in their own way, and the late progress calls have not brought
    // any back.
    EXPECT_EQ(m_pManager->GetCount(), 0u);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(FileOfferTest, OfferedNamesStayInsideTheReceiveFolder) {
    // Takes the name "x.txt", so the last accepted offer, cut down from "sub/x.txt", must become
    // "x (1).txt".
    std::ofstream(m_strFolder + "/x.txt") << "mine";
    const struct {
        const char* offered;
        const char* local;
    } accepted[] = {{"../x", "x"},
                    {"/etc/passwd", "passwd"},
                    {"a\\b.txt", "b.txt"},
                    {"sub/x.txt", "x (1).txt"}};
    int fileId = 0;
    for (const auto& c : accepted) {
        CFTS* dialog = Show(Offer(5, ++fileId, 10, c.offered));
        ASSERT_NE(dialog, nullptr) << c.offered;
        Click(dialog, CFTS::ID_ACCEPT);
        const DownloadFileRecord& record = m_pBrowser->GetDownloads().back();
        EXPECT_EQ(U8(record.localName), c.local);
        // After a plain Accept the save path is the folder alone, with the name kept apart in
        // localName.
        EXPECT_EQ(U8(record.savePath), m_strFolder);
    }
    EXPECT_TRUE(TakeEvents().empty());
    // Refused: no window, the download cancelled, a log line.
    for (const std::string& name :
         {std::string(""), std::string(".."), std::string("bad\x01name")}) {
        ++fileId;
        // A refused name still counts as a handled offer, so the result is true; the refusal shows
        // in the missing window and the cancelled download.
        EXPECT_TRUE(m_pManager->ShowOffer(Offer(6, fileId, 10, name)));
        EXPECT_EQ(m_pManager->Find(6, fileId), nullptr) << name;
        EXPECT_TRUE(m_pBrowser->IsDownloadCancelled(fileId, 6)) << name;
    }
    // One cancel event for each of the three refused names.
    EXPECT_EQ(TakeEvents(3).size(), 3u);
    EXPECT_NE(popup_test::LogText().find("no usable file name"), std::string::npos);
    // Nothing was written outside the folder, nor anything but the file that was there.
    EXPECT_EQ(Entries(m_strRoot), (std::vector<std::string>{"inbox", "program"}));
    // Accepting only records a download, so the four accepted names have left no files here. The
    // root's listing above would show a name that had climbed out of the inbox.
    EXPECT_EQ(Entries(m_strFolder), std::vector<std::string>{"x.txt"});
}

TEST_F(FileOfferTest, OpenFolderStartsTheFileManagerOnTheFolderNotTheFile) {
    const std::string args = m_strRoot + "/program/xdg-open.args";
    CFTS* dialog = Show(Offer(5, 1, 10, "report.pdf"));
    Click(dialog, CFTS::ID_ACCEPT);
    m_pManager->UpdateProgress(5, 1, 10);
    // On a complete file this id is the "Open Folder" button.
    Click(dialog, CFTS::ID_SAVE_AS);
    ASSERT_TRUE(RunEventsUntil([&] { return std::filesystem::exists(args); }, 10000));
    EXPECT_EQ(Lines(args), std::vector<std::string>{m_strFolder});
    // The old file has to go, or the second wait below would end at once on the first run's
    // arguments.
    std::filesystem::remove(args);
    // Opening the folder also closes the offer.
    EXPECT_EQ(m_pManager->Find(5, 1), nullptr);

    // Saved elsewhere: the chosen file's folder.
    const std::string elsewhere = m_strRoot + "/my files";
    std::filesystem::create_directories(elsewhere);
    // Stands in for the file dialog: it is given the offered name, fills in the chosen path and
    // returns true for a choice made.
    CFTS::SetSaveAsChooser([&](const wxString& offered, wxString& chosen) {
        EXPECT_EQ(U8(offered), "slides.odp");
        chosen = wxString::FromUTF8(elsewhere + "/kept.odp");
        return true;
    });
    CFTS* saved = Show(Offer(5, 2, 10, "slides.odp"));
    // Save As accepts the offer as well, so the window goes straight to the buttons of a running
    // download.
    Click(saved, CFTS::ID_SAVE_AS);
    EXPECT_EQ(Shown(saved), "Hide|Cancel");
    ASSERT_EQ(m_pBrowser->GetDownloads().size(), 2u);
    EXPECT_EQ(U8(m_pBrowser->GetDownloads()[1].localName), "kept.odp");
    // Unlike after Accept, the save path is here the full path of the chosen file, and localName
    // is that path's last part.
    EXPECT_EQ(U8(m_pBrowser->GetDownloads()[1].savePath), elsewhere + "/kept.odp");
    m_pManager->UpdateProgress(5, 2, 10);
    Click(saved, CFTS::ID_SAVE_AS);
    ASSERT_TRUE(RunEventsUntil([&] { return std::filesystem::exists(args); }, 10000));
    EXPECT_EQ(Lines(args), std::vector<std::string>{elsewhere});

    // The file dialog cancelled: nothing changes.
    CFTS::SetSaveAsChooser([](const wxString&, wxString&) { return false; });
    CFTS* kept = Show(Offer(5, 3, 10, "a.txt"));
    Click(kept, CFTS::ID_SAVE_AS);
    // The offer stays open and can still be answered, and no third download is recorded.
    EXPECT_EQ(Shown(kept), "Accept|Save As|Decline|Cancel");
    EXPECT_EQ(m_pBrowser->GetDownloads().size(), 2u);
}

TEST_F(FileOfferTest, ScreenshotsOfAnOfferAndOfItsEnd) {
    CFTS* offered = Show(Offer(5, 1, 2048, "quarterly report.pdf"));
    CFTS* complete = Show(Offer(5, 2, 2048, "minutes.odt"));
    Click(complete, CFTS::ID_ACCEPT);
    m_pManager->UpdateProgress(5, 2, 2048);
    // Lets both windows be laid out and painted before their pictures are taken.
    RunEvents(200);
    EXPECT_TRUE(
        v7test::SaveWindowSnapshot(offered, popup_test::ScreenshotPath("file-offer-offered")));
    EXPECT_TRUE(
        v7test::SaveWindowSnapshot(complete, popup_test::ScreenshotPath("file-offer-complete")));
}

}  // namespace

// Opening a recording given at start or dropped, over a recording frame and helper:
// the refusals with their messages, info.xml at once and the rest on the unpacking
// thread with its 11001 events, the named event pulsed for a watcher, and a close in
// the middle of a large container that stops and joins the thread.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <wx/clntdata.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "config/message_box.h"
#include "document/auto_open_file_command.h"
#include "document/extract_files_thread.h"
#include "document/main_frame_helper.h"
#include "document/pl7_info_profile.h"
#include "document/remove_dir_traverser.h"
#include "document/work_dir.h"
#include "platform/process/named_pulse_event.h"
#include "player_test_support.h"
#include "wait_until.h"
#include "zip_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace player;
using player_test::ReadFile;
using player_test::TempFolder;
using player_test::WriteFile;
using v7::platform::CNamedPulseEvent;
using v7test::WaitUntil;
using v7test::WriteZipFixture;

// Copies the UTF-8 bytes into a string of its own, so the result does not depend on the wxString
// living on.
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// One log of what the frame, its helper and the message boxes were asked, in order.
struct Log {
    // Guards lines, both when Add appends and when Lines copies.
    std::mutex lock;
    std::vector<std::string> lines;
    void Add(const std::string& line) {
        std::lock_guard<std::mutex> hold(lock);
        lines.push_back(line);
    }
    // Returns a copy made under the lock, so a caller can walk through the lines while others are
    // still being added.
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> hold(lock);
        return lines;
    }
};

// The main frame: menu commands processed at once, the unpacker's events noted as they
// are posted (from the thread).
class RecordingFrame : public wxEvtHandler {
public:
    // One posted event: nValue is the event's int, strText its string and strFolder the text of
    // its client object. The tests below see 100 as the last value of a completed unpacking and -1
    // when an entry is refused.
    struct Progress {
        int nValue;
        std::string strText;
        std::string strFolder;
    };
    // Registers the frame as the handler the document code posts to, and the destructor takes it
    // back. The frame must therefore outlive any unpacking thread that may still post, which is
    // why the tests wait for or stop the threads before it goes.
    explicit RecordingFrame(Log& log) : m_log(log) {
        Bind(wxEVT_MENU,
             [this](wxCommandEvent& event) { m_log.Add("menu " + std::to_string(event.GetId())); });
        SetMainFrameHandler(this);
    }
    ~RecordingFrame() override { SetMainFrameHandler(nullptr); }
    // Takes ownership as wxEvtHandler's own QueueEvent does, but notes the event at once on the
    // posting thread, so no event loop is needed. Events sent for immediate processing do not come
    // through here; they reach the menu binding.
    void QueueEvent(wxEvent* event) override {
        std::unique_ptr<wxCommandEvent> command(static_cast<wxCommandEvent*>(event));
        // A wxCommandEvent does not delete its client object, so it gets an owner of its own here.
        // It is declared after the event and therefore destroyed before it.
        std::unique_ptr<wxClientData> data(command->GetClientObject());
        auto* folder = dynamic_cast<wxStringClientData*>(data.get());
        std::lock_guard<std::mutex> hold(m_lock);
        EXPECT_EQ(command->GetId(), 11001);
        // Without a string client object the folder is noted as empty, which then fails a
        // comparison with the work folder instead of crashing.
        m_progress.push_back(
            {command->GetInt(), Utf8(command->GetString()), folder ? Utf8(folder->GetData()) : ""});
    }
    std::vector<Progress> Posted() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_progress;
    }

private:
    Log& m_log;
    std::mutex m_lock;
    std::vector<Progress> m_progress;
};

// Writes each request to the shared log, where its place among the menu commands and message boxes
// can be compared.
class RecordingHelper : public IMainFrameHelper {
public:
    explicit RecordingHelper(Log& log) : m_log(log) {}
    void SetDocumentPath(const wxString& path) override { m_log.Add("path " + Utf8(path)); }
    // The request is logged whatever the answer, so "show progress" alone does not say that a
    // dialog was there.
    bool ShowOpenProgress() override {
        m_log.Add("show progress");
        return m_bProgress;
    }
    void CloseOpenProgress() override { m_log.Add("close progress"); }
    void SetDocumentOpened(bool started) override { m_log.Add(started ? "opened" : "not opened"); }
    // Set to false, it plays a helper that could not create its progress dialog.
    bool m_bProgress = true;

private:
    Log& m_log;
};

// Stands in for the message box while it lives, so an error becomes a "box ..." line and no window
// waits for a click. The second argument of ShowMessage is not logged.
class Boxes : public IMessageBox {
public:
    explicit Boxes(Log& log) : m_log(log) { SetMessageBox(this); }
    ~Boxes() override { SetMessageBox(nullptr); }
    void ShowMessage(const std::string& text, const std::string&) override {
        m_log.Add("box " + text);
    }

private:
    Log& m_log;
};

class OpeningTest : public ::testing::Test {
protected:
    // The folder is a static local, so it outlives the suite and the environment variable names an
    // existing folder for all of its tests.
    static void SetUpTestSuite() {
        // Events of this run only: a runtime folder of its own.
        static TempFolder runtime;
        ::chmod(runtime.Path().c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    }
    // The threads are stopped before the folders are removed, since one still running could write
    // into a folder being deleted. This also cleans up after a test that left early on a failed
    // assertion.
    void TearDown() override {
        StopAllExtractions();
        for (const fs::path& folder : fs::directory_iterator(Utf8(GetPlayerFolder())))
            RemoveFolderTree(wxString::FromUTF8(folder.string()));
    }
    // Uses EXPECT because ASSERT needs a function returning void; the path is returned even if
    // writing failed.
    std::string Container(const std::string& name,
                          const std::vector<v7test::ZipFixtureEntry>& entries) {
        const std::string path = m_dir / name;
        EXPECT_TRUE(WriteZipFixture(path, entries));
        return path;
    }
    // A failed ASSERT here returns from this function only, so the test is marked as failed but
    // the caller goes on.
    static void WaitForTheThreads() {
        ASSERT_TRUE(WaitUntil([] { return RunningExtractions() == 0; }, 60000));
    }

    TempFolder m_dir;
    Log m_log;
};

std::vector<v7test::ZipFixtureEntry> SmallRecording() {
    return {{"info.xml", "<Info><Recording/></Info>"},
            {"media/a.mp4", "aaaa"},
            {"index/1.jpg", "1111"},
            {"index/2.jpg", "2222", true},
            {"media/b.mp4", "bbbb"}};
}

// The counterpart of the refusals test, which opens the event itself before it runs the command.
// Here nobody does, and after a complete opening the name must still lead to no event.
TEST_F(OpeningTest, WithoutAWatcherTheOpeningCreatesNoNamedEvent) {
    const std::string good = Container("good.zyph", SmallRecording());
    RecordingFrame frame(m_log);
    RecordingHelper helper(m_log);
    Boxes boxes(m_log);
    AutoOpenFileCommand command(wxString::FromUTF8(good), &helper);
    EXPECT_TRUE(command.Execute());
    WaitForTheThreads();
    EXPECT_EQ(CNamedPulseEvent::OpenExisting(AutoOpenFileCommand::kStartedEventName), nullptr);
}

TEST_F(OpeningTest, EveryRefusalShowsItsMessageAfterTheFrameWasStopped) {
    const std::string text = m_dir / "text.zyph";
    WriteFile(text, "just some text, no zip archive");
    const std::string deleted = m_dir / "deleted.zyph";
    WriteFile(deleted, "x");
    fs::remove(deleted);
    const std::string good = Container("good.zyph", SmallRecording());
    const std::string folder = m_dir.Path().string();

    // One row of the table. threadFails makes the creation of the thread report no resources,
    // result is what Execute must return, and pulsed tells whether the watcher must see the
    // started event.
    struct Case {
        const char* name;
        std::string path;
        bool helper;
        bool threadFails;
        bool result;
        std::vector<std::string> after;  // what follows the two menu commands
        bool pulsed;
    };
    // The rows go from the earliest refusal to success. The text file gets as far as "path" and
    // "show progress", so its dialog must be closed before the box appears. Without a thread "not
    // opened" follows as well, and the event is pulsed although Execute returns false.
    const std::vector<Case> cases = {
        {"empty path",
         "",
         true,
         false,
         false,
         {"box Error : The file can not be opened maybe it is being removed!"},
         false},
        {"a folder",
         folder,
         true,
         false,
         false,
         {"box Error : The " + folder + " file is not existent"},
         false},
        {"a deleted file",
         deleted,
         true,
         false,
         false,
         {"box Error : The " + deleted + " file is not existent"},
         false},
        {"no helper",
         good,
         false,
         false,
         false,
         {"box Error : Can not open " + good + " file!"},
         false},
        {"a text file",
         text,
         true,
         false,
         false,
         {"path " + text, "show progress", "close progress",
          "box Error : Extract info.xml failure!"},
         false},
        {"no thread",
         good,
         true,
         true,
         false,
         {"path " + good, "show progress", "close progress", "box Error : Can not create thread!",
          "not opened"},
         true},
        {"a recording", good, true, false, true, {"path " + good, "show progress", "opened"}, true},
    };
    // Opened before the first case because the command does not create the event; a pulse sent
    // with no event there would go unseen.
    auto watcher = CNamedPulseEvent::Open(AutoOpenFileCommand::kStartedEventName);
    ASSERT_NE(watcher, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A log for each case, so the lines compared below come from this row only.
        Log log;
        RecordingFrame frame(log);
        RecordingHelper helper(log);
        Boxes boxes(log);
        AutoOpenFileCommand command(wxString::FromUTF8(c.path), c.helper ? &helper : nullptr);
        if (c.threadFails)
            command.SetThreadCreator([](ExtractFilesThread&) { return wxTHREAD_NO_RESOURCE; });
        EXPECT_EQ(command.Execute(), c.result);
        WaitForTheThreads();
        // These two commands are expected in every row, even for the empty path, so they must be
        // sent before anything is checked.
        std::vector<std::string> expected = {"menu 10023", "menu 10019"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(log.Lines(), expected);
        EXPECT_EQ(watcher->Wait(0), c.pulsed ? v7::platform::PulseWait::kSignalled
                                             : v7::platform::PulseWait::kTimeout);
        // The second look must time out: it shows that the first one used up the pulse, that there
        // was only one, and that nothing is carried over to the next case.
        EXPECT_EQ(watcher->Wait(0), v7::platform::PulseWait::kTimeout);
        // Only a started opening keeps its work folder.
        const wxString work = command.GetWorkDir();
        // Both an empty path, when no work folder was made, and a folder already removed count as
        // not kept.
        EXPECT_EQ(!work.empty() && fs::exists(Utf8(work)), c.result);
    }
}

TEST_F(OpeningTest, TheEventRowsWorkThroughTheCommandEventToo) {
    const std::string good = Container("good.zyph", SmallRecording());
    RecordingFrame frame(m_log);
    RecordingHelper helper(m_log);
    Boxes boxes(m_log);
    // Starts without a path, so the opening can succeed only if Execute takes it from the event's
    // string.
    AutoOpenFileCommand command(wxString(), &helper);
    wxCommandEvent event(wxEVT_MENU, 11007);
    event.SetString(wxString::FromUTF8(good));
    EXPECT_TRUE(command.Execute(event));
    EXPECT_EQ(Utf8(command.GetDocumentPath()), good);
    WaitForTheThreads();
    // The helper may be missing its dialog: the opening goes on.
    helper.m_bProgress = false;
    // Runs on the path kept from the event, this time without a dialog.
    EXPECT_TRUE(command.Execute());
    WaitForTheThreads();
    const std::vector<std::string> lines = m_log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "box Error : Create progress dialog failure!"),
              1);
    // One "opened" from each run: the missing dialog costs one box but does not stop the second
    // opening.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "opened"), 2);
}

TEST_F(OpeningTest, TheRestIsUnpackedInTheBackgroundAroundAnInfoXmlEditedBeforehand) {
    // info.xml is neither first nor at the top here, and the entry for the index folder comes
    // after a file inside it, so the unpacking cannot rely on the order of entries.
    const std::string path = Container("nested.zyph", {{"media/a.mp4", "aaaa"},
                                                       {"docs/info.xml", "<Info>original</Info>"},
                                                       {"index/1.jpg", "1111", true},
                                                       {"index/", ""},
                                                       {"media/b.mp4", "bbbb"}});
    RecordingFrame frame(m_log);
    RecordingHelper helper(m_log);
    Boxes boxes(m_log);
    AutoOpenFileCommand command(wxString::FromUTF8(path), &helper);
    // The creator runs after info.xml was extracted and before the thread starts, which makes it
    // the place to edit the file without a race. It returns the result of Create, so the opening
    // goes on as usual.
    command.SetThreadCreator([&command](ExtractFilesThread& thread) {
        // info.xml is already at the top of the work folder; an edit made now is kept.
        WriteFile(fs::path(Utf8(command.GetWorkDir())) / "info.xml", "<Info>edited</Info>");
        return thread.Create();
    });
    ASSERT_TRUE(command.Execute());
    WaitForTheThreads();
    const std::string work = Utf8(command.GetWorkDir());
    EXPECT_EQ(ReadFile(fs::path(work) / "info.xml"), "<Info>edited</Info>");
    // info.xml is the only entry under docs, and it was put at the top, so the thread has no
    // reason to make that folder.
    EXPECT_FALSE(fs::exists(fs::path(work) / "docs"));
    EXPECT_EQ(ReadFile(fs::path(work) / "media/b.mp4"), "bbbb");
    EXPECT_EQ(ReadFile(fs::path(work) / "index/1.jpg"), "1111");

    const std::vector<RecordingFrame::Progress> posted = frame.Posted();
    ASSERT_FALSE(posted.empty());
    std::vector<int> values;
    for (const RecordingFrame::Progress& progress : posted) {
        values.push_back(progress.nValue);
        EXPECT_EQ(progress.strFolder, work);
    }
    // Equal neighbours are allowed; the progress just may not go back.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(values.back(), 100);
}

TEST_F(OpeningTest, AnEntryClimbingOutWritesNothingOutside) {
    // Where "../canary" would land from a work folder lying directly in the player folder.
    const std::string canary = Utf8(GetPlayerFolder()) + "/canary";
    const std::string path =
        Container("slip.zyph",
                  {{"info.xml", "<Info/>"}, {"../canary", "overwritten"}, {"media/a.mp4", "aaaa"}});
    RecordingFrame frame(m_log);
    RecordingHelper helper(m_log);
    Boxes boxes(m_log);
    AutoOpenFileCommand command(wxString::FromUTF8(path), &helper);
    // The profile's player folder exists once the work folder is made.
    command.SetThreadCreator([&canary](ExtractFilesThread& thread) {
        WriteFile(canary, "canary");
        return thread.Create();
    });
    ASSERT_TRUE(command.Execute());
    WaitForTheThreads();
    EXPECT_EQ(ReadFile(canary), "canary");
    const std::vector<RecordingFrame::Progress> posted = frame.Posted();
    ASSERT_FALSE(posted.empty());
    // The refused entry ends the unpacking: media/a.mp4 comes after it in the container, yet no
    // later progress follows the -1.
    EXPECT_EQ(posted.back().nValue, -1);
    EXPECT_EQ(posted.back().strText, "Can not extract file : canary");
    // A plain file, removed here because TearDown treats what it finds in the player folder as
    // folder trees.
    fs::remove(canary);
}

TEST_F(OpeningTest, ClosingDuringALargeUnpackingStopsAndJoinsItAndTheWorkFolderGoes) {
    // 100 MiB for each of three entries, so that plenty is left to unpack when the first file
    // appears and the close falls in the middle.
    const std::string big(100 * 1024 * 1024, 'z');
    const std::string path = Container("big.zyph", {{"info.xml", "<Info/>"},
                                                    {"media/1.mp4", big},
                                                    {"media/2.mp4", big},
                                                    {"media/3.mp4", big}});
    Log log;
    // Held by pointer so that it can be destroyed before the command, the helper and the boxes.
    auto frame = std::make_unique<RecordingFrame>(log);
    RecordingHelper helper(log);
    Boxes boxes(log);
    AutoOpenFileCommand command(wxString::FromUTF8(path), &helper);
    ASSERT_TRUE(command.Execute());
    const fs::path work = Utf8(command.GetWorkDir());
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(work / "media/1.mp4"); }, 60000));

    PL7InfoProfile::GetInstance()->Close();
    // Checked at once, without waiting: Close itself must have joined the thread before it
    // returned.
    EXPECT_EQ(RunningExtractions(), 0u);
    EXPECT_FALSE(fs::exists(work));
    // Stopped, not waited for: whatever was posted came before the close, and the
    // unpacking never finished (a close that joined without stopping would see 100).
    for (const RecordingFrame::Progress& progress : frame->Posted())
        EXPECT_LT(progress.nValue, 100);
    // The frame may go now: no thread is left to post to it.
    frame.reset();
}

TEST_F(OpeningTest, RemovingAWorkFolderStopsTheUnpackingIntoItFirst) {
    const std::string big(100 * 1024 * 1024, 'y');
    const std::string path = Container(
        "big.zyph", {{"info.xml", "<Info/>"}, {"media/1.mp4", big}, {"media/2.mp4", big}});
    RecordingFrame frame(m_log);
    RecordingHelper helper(m_log);
    Boxes boxes(m_log);
    AutoOpenFileCommand command(wxString::FromUTF8(path), &helper);
    ASSERT_TRUE(command.Execute());
    const fs::path work = Utf8(command.GetWorkDir());
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(work / "media/1.mp4"); }, 60000));
    // A profile of its own, not the shared instance, so the thread has to be found by the work
    // folder it is given.
    PL7InfoProfile profile;
    profile.SetWorkDir(command.GetWorkDir());
    profile.RemoveWorkDir();
    // The thread must have ended before the folder was deleted; one still writing could bring
    // files back after the removal.
    EXPECT_EQ(RunningExtractions(), 0u);
    EXPECT_FALSE(fs::exists(work));
}

}  // namespace

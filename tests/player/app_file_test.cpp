// Opening and saving recordings through the main frame, with a fake engine, on a screen of
// its own: the command line and the sample recording, File > Open with its progress and
// its refusals, the merge and save questions of a second opening, Save and Save As with
// their round trip and failures, drops, and File > Close; and, with the real engine, a
// short sample played through both chapters to the end.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/bmpbuttn.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/file_commands.h"
#include "app/lumora_player_frame.h"
#include "app/main_frame_helper.h"
#include "util/player_ids.h"
#include "app/player_prompts.h"
#include "app/small_video_panel.h"
#include "config/message_box.h"
#include "controls/player_tool_bar.h"
#include "document/chapter_navigation.h"
#include "document/extract_files_thread.h"
#include "document/pl7_info_profile.h"
#include "document/unzip_archive_wrap.h"
#include "document/work_dir.h"
#include "fake_playback_engine.h"
#include "player_test_support.h"
#include "test_paths.h"
#include "window_snapshot.h"
#include "wx_test_app.h"
#include "x_screen.h"
#include "zip_fixture.h"

namespace {

const auto* const g_screen = ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment());
const auto* const g_app = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"player_file_tests", true}));

namespace fs = std::filesystem;
using namespace player;
using player_test::ReadFile;
using player_test::RunCommand;
using player_test::TempFolder;
using player_test::WriteFile;
using Lines = std::vector<std::string>;
using v7test::WriteZipFixture;
using v7test::ZipFixtureEntry;

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

const std::string kSample = V7_SAMPLE_RECORDING;
// The same script's recording of chapters of 4 and 3 s.
const std::string kShortSample = V7_SHORT_SAMPLE_RECORDING;

const std::string kInfo = R"(<?xml version="1.0" encoding="UTF-8"?>
<Info><Recording><TotalChapter>1</TotalChapter><Chapter><ID>1</ID><Duration>1000</Duration><SceneCount>1</SceneCount>
<FileCount>1</FileCount><MP4Source>1</MP4Source><MP3Source>0</MP3Source><Media><MediaFile><ID>1</ID><File>media/a.mp4</File>
<Size>3</Size><HasAudio>0</HasAudio><HasVideo>1</HasVideo><VideoWidth>64</VideoWidth><VideoHeight>48</VideoHeight>
<VideoBitRate>1</VideoBitRate><AudioBitRate>0</AudioBitRate></MediaFile></Media><Scenes><Scene><ID>1</ID><Title>t</Title>
<Keywords>k</Keywords><Notes>n</Notes><StartTime>0</StartTime><EndTime>999</EndTime><File>index/a.jpg</File><Size>3</Size>
</Scene></Scenes></Chapter></Recording></Info>
)";

// Answers the frame's questions and file dialogs from a script and notes what was asked.
class ScriptedPrompts : public PlayerPrompts {
public:
    int MessageBox(wxWindow*, const wxString& text, const wxString& caption, long) override {
        m_asked.push_back(Utf8(caption) + ": " + Utf8(text));
        if (m_answers.empty()) return wxID_CANCEL;
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    void AboutBox(const wxAboutDialogInfo&) override {}
    wxString ChooseFile(wxWindow*, const wxString& message, const wxString&, long) override {
        m_asked.push_back("file: " + Utf8(message));
        if (m_files.empty()) return wxString();
        const std::string path = m_files.front();
        m_files.pop_front();
        return wxString::FromUTF8(path);
    }
    std::deque<int> m_answers;
    std::deque<std::string> m_files;
    Lines m_asked;
};

class Boxes : public IMessageBox {
public:
    Boxes() { SetMessageBox(this); }
    ~Boxes() override { SetMessageBox(nullptr); }
    void ShowMessage(const std::string& text, const std::string&) override {
        m_texts.push_back(text);
    }
    Lines m_texts;
};

// Every command event the application handles, by id, with its int.
class CommandFilter : public wxEventFilter {
public:
    CommandFilter() { wxEvtHandler::AddFilter(this); }
    ~CommandFilter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        // The toolkit filters each event once, before its first handler.
        if (event.GetEventType() == wxEVT_MENU && event.GetId() >= ID_WORK_ITEM_FIRST &&
            event.GetId() <= ID_WORK_ITEM_LAST)
            m_values[event.GetId()].push_back(static_cast<wxCommandEvent&>(event).GetInt());
        return Event_Skip;
    }
    std::vector<int> Values(int id) { return m_values[id]; }
    void Clear() { m_values.clear(); }

private:
    std::map<int, std::vector<int>> m_values;
};

// A state the test asserts, looked for before every event the application handles and not
// only between passes of the event loop: a pass runs until no event is pending, and when the
// frame handles the play threads' pictures slower than they come (ThreadSanitizer on a
// loaded machine), one pass lasts a whole chapter, after which the chapter is over. `note`
// takes what the test checks, at the first moment `ready` holds.
class Moment : public wxEventFilter {
public:
    Moment(std::function<bool()> ready, std::function<void()> note)
        : m_ready(std::move(ready)), m_note(std::move(note)) {
        wxEvtHandler::AddFilter(this);
    }
    ~Moment() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent&) override {
        (void)Seen();
        return Event_Skip;
    }
    // Whether the moment has come, looking once more.
    bool Seen() {
        if (!m_bSeen && m_ready()) {
            m_bSeen = true;
            m_note();
        }
        return m_bSeen;
    }

private:
    std::function<bool()> m_ready;
    std::function<void()> m_note;
    bool m_bSeen = false;
};

// The names below a folder, relative, "/" after folders; links are not followed.
std::set<std::string> Tree(const fs::path& root) {
    std::set<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        names.insert(fs::relative(it->path(), root).string() +
                     (it->is_directory() && !it->is_symlink() ? "/" : ""));
    }
    return names;
}

std::set<std::string> WorkFolders() {
    const fs::path folder = Utf8(GetPlayerFolder());
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

std::string Md5(const fs::path& path) {
    const auto result = RunCommand("md5sum '" + path.string() + "'");
    return result.strOutput.substr(0, 32);
}

class FileFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Left from an earlier case: none.
        PL7InfoProfile::GetInstance()->Close();
        ChapterNodeManager::GetInstance()->Clear();
        m_before = WorkFolders();
    }
    void TearDown() override {
        if (m_frame) {
            m_frame->SetModified(false);
            m_frame->Destroy();
        }
        v7test::RunUntil([this] { return !m_frame; });
        StopAllExtractions();
        PL7InfoProfile::GetInstance()->Close();
        LumoraPlayerFrame::SetEngineFactory(nullptr);
        LumoraPlayerFrame::SetCommandLine({});
        UnzipArchiveWrap::SetDefaultFreeSpaceProbe(nullptr);
    }
    LumoraPlayerFrame* MakeFrame(bool realEngine = false) {
        if (!realEngine) {
            LumoraPlayerFrame::SetEngineFactory([]() -> std::unique_ptr<IPlaybackEngine> {
                return std::make_unique<player_test::FakePlaybackEngine>();
            });
        }
        m_frame =
            new LumoraPlayerFrame(nullptr, ID_LUMORAPLAYERFRAME, "Fiddlenark Player",
                                  wxDefaultPosition, wxSize(900, 700), LumoraPlayerFrame::kStyle);
        m_frame->SetPrompts(&m_prompts);
        m_frame->Show();
        return m_frame;
    }
    void Send(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(event);
    }
    std::string Status() const { return Utf8(m_frame->GetStatusBar()->GetStatusText(0)); }
    // File > Open of path, waiting until the opening finished (or failed).
    bool OpenThroughMenu(const std::string& path, const std::string& status) {
        // A status left from an earlier opening of the same file would end the wait early.
        m_frame->SetStatusText(wxEmptyString);
        m_prompts.m_files.push_back(path);
        // The same status left by an earlier opening must not count: the unpacking may
        // be over before its last progress event is handled.
        m_frame->SetStatusText(wxString());
        Send(ID_MENU_OPEN);
        return v7test::RunUntil([&] { return Status() == status && RunningExtractions() == 0; });
    }
    // The work folders made since the case began.
    std::set<std::string> NewWorkFolders() const {
        std::set<std::string> now = WorkFolders();
        for (const auto& name : m_before) now.erase(name);
        return now;
    }

    ScriptedPrompts m_prompts;
    Boxes m_boxes;
    wxWeakRef<LumoraPlayerFrame> m_frame;
    std::set<std::string> m_before;
    TempFolder m_temp;
};

TEST(CommandLine, TheArgumentsAfterTheProgram) {
    const struct {
        std::vector<wxString> arguments;
        bool session;
        std::string sessionPath;
        std::string document;
    } cases[] = {
        {{}, false, "", ""},
        {{"-b/tmp/s.ini"}, true, "/tmp/s.ini", ""},
        {{"/r/a.zyph"}, false, "", "/r/a.zyph"},
        {{"-b/s", "/r/a.zyph"}, true, "/s", "/r/a.zyph"},
        {{"/r/a.zyph", "-b/s"}, true, "/s", "/r/a.zyph"},
        {{"/r/a.zyph", "/r/b.zyph"}, false, "", "/r/a.zyph"},
        {{"/r/a.zyph", "-b/s", "/r/c.zyph"}, false, "", ""},
        // Case-sensitive: "-B" is a path.
        {{"-Bx"}, false, "", "-Bx"},
    };
    for (const auto& c : cases) {
        const PlayerCommandLine read = ReadPlayerCommandLine(c.arguments);
        EXPECT_EQ(read.bLmsSession, c.session) << c.arguments.size();
        EXPECT_EQ(Utf8(read.strSessionPath), c.sessionPath);
        EXPECT_EQ(Utf8(read.strDocument), c.document);
    }
}

// The sample recording named at start: title, status, both panes, and play started.
TEST_F(FileFrameTest, TheSampleNamedAtStartOpens) {
    ASSERT_TRUE(fs::exists(kSample)) << kSample;
    CommandFilter commands;
    LumoraPlayerFrame::SetCommandLine({wxString::FromUTF8(kSample)});
    MakeFrame();
    ASSERT_TRUE(v7test::RunUntil([&] { return Status() == "Opened file: " + kSample; }))
        << Status();
    EXPECT_EQ(Utf8(m_frame->GetTitle()), "Fiddlenark Player - " + kSample);
    EXPECT_TRUE(m_frame->IsDocumentOpened());
    EXPECT_TRUE(m_frame->GetMainPanel()->IsShown());
    EXPECT_TRUE(m_frame->GetLeftPane()->IsShown());
    EXPECT_TRUE(m_frame->GetRightPane()->IsShown());
    EXPECT_TRUE(v7test::RunUntil([&] { return !commands.Values(ID_CMD_PLAY).empty(); }));
    EXPECT_EQ(ChapterNodeManager::GetInstance()->GetChapterList().GetCount(), 2u);
    const fs::path work = Utf8(PL7InfoProfile::GetInstance()->GetWorkDir());
    for (const char* name :
         {"info.xml", "media/c1_left.mp4", "media/c1_right.mp4", "media/c2_1.mp4", "index/c1_1.jpg",
          "index/c1_2.jpg", "index/c2_1.jpg"})
        EXPECT_TRUE(fs::exists(work / name)) << name;
    v7test::RunEvents(300);
    const std::string artifacts = v7test::ArtifactDir("player_file");
    fs::create_directories(artifacts);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(m_frame, artifacts + "/sample_opened.png"));
    EXPECT_TRUE(m_boxes.m_texts.empty()) << m_boxes.m_texts.front();
}

// info.xml and 4 files at positions 1-4: 20, 40, 60, 80, 100, then Play; folder entries
// count without posting, and info.xml inside a folder is found and written at the top.
TEST_F(FileFrameTest, OpeningReportsOnePercentagePerFile) {
    MakeFrame();
    CommandFilter commands;
    const std::string flat = m_temp / "flat.zyph";
    ASSERT_TRUE(WriteZipFixture(flat, {{"info.xml", kInfo},
                                       {"media/a.mp4", "abc"},
                                       {"index/a.jpg", "def"},
                                       {"x1", "1"},
                                       {"x2", "2"}}));
    ASSERT_TRUE(OpenThroughMenu(flat, "Opened file: " + flat)) << Status();
    EXPECT_EQ(commands.Values(ID_CMD_EXTRACT_PROGRESS), (std::vector<int>{20, 40, 60, 80, 100}));
    EXPECT_TRUE(v7test::RunUntil([&] { return commands.Values(ID_CMD_PLAY).size() == 1; }));

    m_frame->SetMerge(false);
    commands.Clear();
    const std::string nested = m_temp / "nested.zyph";
    ASSERT_TRUE(WriteZipFixture(nested, {{"media/", ""},
                                         {"doc/info.xml", kInfo},
                                         {"media/a.mp4", "abc"},
                                         {"index/", ""},
                                         {"index/a.jpg", "def"}}));
    ASSERT_TRUE(OpenThroughMenu(nested, "Opened file: " + nested)) << Status();
    // Positions 2 and 4 of 5 post; the folders and the skipped description do not.
    EXPECT_EQ(commands.Values(ID_CMD_EXTRACT_PROGRESS), (std::vector<int>{40, 80, 100}));
    const fs::path work = Utf8(PL7InfoProfile::GetInstance()->GetWorkDir());
    EXPECT_EQ(Tree(work), (std::set<std::string>{"info.xml", "media/", "media/a.mp4", "index/",
                                                 "index/a.jpg"}));
}

// Bad containers through File > Open: the message, no work folder left, nothing written
// outside it; a wrong CRC opens.
TEST_F(FileFrameTest, BadContainersAreRefusedCleanly) {
    MakeFrame();
    const fs::path sentinel = m_temp.Path() / "sentinel";
    fs::create_directories(sentinel / "inner");
    WriteFile(sentinel / "inner" / "keep", "keep");

    const std::string big = std::string(4096, 'b');
    enum Free { kDisk, kBelow, kFourGiB, kUnknown };
    const struct {
        const char* name;
        std::vector<ZipFixtureEntry> entries;
        Free free;
        std::uint32_t declared;  // set on "big" when not 0
        bool flipCrc;
        std::string message;  // empty: it opens
    } cases[] = {
        {"not a zip", {}, kDisk, 0, false, "Error : Extract info.xml failure!"},
        {"no info.xml",
         {{"other.xml", kInfo}},
         kDisk,
         0,
         false,
         "Error : Extract info.xml failure!"},
        // Its work folder is made before the entry is refused.
        {"info.xml a link",
         {{"info.xml", "/etc/passwd", false, true}},
         kDisk,
         0,
         false,
         "Error : Extract info.xml failure!"},
        {"space below the total",
         {{"info.xml", kInfo}, {"big", big}},
         kBelow,
         0,
         false,
         "Error : Not enough free disk space to open the file!"},
        {"above 4 GiB declared",
         {{"info.xml", kInfo}, {"big", big}, {"big2", big}},
         kFourGiB,
         0xF0000000u,
         false,
         "Error : Not enough free disk space to open the file!"},
        {"space unknown",
         {{"info.xml", kInfo}, {"big", big}},
         kUnknown,
         0,
         false,
         "Error : Not enough free disk space to open the file!"},
        {"climbing entry",
         {{"info.xml", kInfo}, {"../x", "escaped"}},
         kDisk,
         0,
         false,
         "Error : Can not extract file : x"},
        {"link entry",
         {{"info.xml", kInfo}, {"x", "/tmp", false, true}},
         kDisk,
         0,
         false,
         "Error : Can not extract file : x"},
        {"wrong CRC stored", {{"info.xml", kInfo}, {"big", big}}, kDisk, 0, true, ""},
        {"wrong CRC deflated", {{"info.xml", kInfo}, {"big", big, true}}, kDisk, 0, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_temp / (std::string("case ") + c.name + ".zyph");
        if (c.entries.empty()) {
            WriteFile(path, "this is no zip archive");
        } else {
            ASSERT_TRUE(WriteZipFixture(path, c.entries));
        }
        if (c.declared) {
            ASSERT_TRUE(v7test::PatchZipEntry(path, "big", v7test::ZipFixturePatch::DeclaredSize,
                                              c.declared));
            ASSERT_TRUE(v7test::PatchZipEntry(path, "big2", v7test::ZipFixturePatch::DeclaredSize,
                                              c.declared));
        }
        if (c.flipCrc) {
            ASSERT_TRUE(v7test::PatchZipEntry(path, "big", v7test::ZipFixturePatch::FlipCrc));
        }
        const std::uint64_t total = kInfo.size() + big.size();
        UnzipArchiveWrap::SetDefaultFreeSpaceProbe([&c, total](const wxString&) -> std::uint64_t {
            switch (c.free) {
                case kBelow:
                    return total - 1;
                case kFourGiB:
                    return (std::uint64_t{1} << 32) + 4096;  // a 32-bit sum would fit
                case kUnknown:
                    return 0;
                default:
                    return std::uint64_t{1} << 40;
            }
        });
        m_boxes.m_texts.clear();
        m_frame->SetMerge(false);
        m_prompts.m_files.push_back(path);
        Send(ID_MENU_OPEN);
        if (c.message.empty()) {
            ASSERT_TRUE(v7test::RunUntil([&] { return Status() == "Opened file: " + path; }))
                << Status();
            EXPECT_TRUE(m_boxes.m_texts.empty());
            EXPECT_EQ(ReadFile(fs::path(Utf8(PL7InfoProfile::GetInstance()->GetWorkDir())) / "big"),
                      big);
            continue;
        }
        ASSERT_TRUE(v7test::RunUntil(
            [&] { return !m_boxes.m_texts.empty() && RunningExtractions() == 0; }));
        v7test::RunEvents(50);
        EXPECT_EQ(m_boxes.m_texts, Lines{c.message});
        EXPECT_FALSE(m_frame->GetOpenProgress());
        // Only the folder of the document opened last (a wrong-CRC case) remains.
        std::set<std::string> left = NewWorkFolders();
        left.erase(fs::path(Utf8(PL7InfoProfile::GetInstance()->GetWorkDir())).filename().string());
        EXPECT_TRUE(left.empty()) << *left.begin();
        EXPECT_FALSE(fs::exists(fs::path(Utf8(GetPlayerFolder())).parent_path() / "x"));
        EXPECT_FALSE(fs::exists(m_temp.Path() / "x"));
    }
    EXPECT_EQ(ReadFile(sentinel / "inner" / "keep"), "keep");
    EXPECT_TRUE(Tree(sentinel) == (std::set<std::string>{"inner/", "inner/keep"}));
}

// A second opening: merged with Yes; with No a changed document is offered for saving,
// and Save As cancelled there keeps the first document whole.
TEST_F(FileFrameTest, ASecondOpeningMergesOrReplaces) {
    MakeFrame();
    CommandFilter commands;
    ASSERT_TRUE(OpenThroughMenu(kSample, "Opened file: " + kSample));
    const fs::path first = Utf8(PL7InfoProfile::GetInstance()->GetWorkDir());
    const std::set<std::string> firstTree = Tree(first);

    const std::string other = m_temp / "other.zyph";
    ASSERT_TRUE(WriteZipFixture(
        other, {{"info.xml", kInfo}, {"media/a.mp4", "abc"}, {"index/a.jpg", "def"}}));
    m_prompts.m_answers = {wxID_YES};
    ASSERT_TRUE(OpenThroughMenu(other, "Merged file: " + other)) << Status();
    EXPECT_EQ(m_prompts.m_asked.back(),
              "Merge: Do you want to merge the selected file into the current file ?");
    EXPECT_EQ(ChapterNodeManager::GetInstance()->GetChapterList().GetCount(), 3u);
    const auto chapters = ChapterNodeManager::GetInstance()->GetChapterList().GetChapters();
    EXPECT_EQ(chapters.back().GetId(), 3);
    EXPECT_TRUE(v7test::RunUntil([&] { return !commands.Values(ChapterItemId(2)).empty(); }));
    EXPECT_TRUE(v7test::RunUntil([&] { return m_frame->IsModified(); }));
    EXPECT_EQ(Utf8(PL7InfoProfile::GetInstance()->GetFilePath()), kSample);
    // The merged recording's folder went; the document's kept its files and gained the new ones.
    EXPECT_EQ(NewWorkFolders(), (std::set<std::string>{first.filename().string()}));

    // No to merging, Yes to saving, Save As cancelled: the first document stays.
    const std::set<std::string> mergedTree = Tree(first);
    m_prompts.m_answers = {wxID_NO, wxID_YES};
    m_prompts.m_asked.clear();
    m_prompts.m_files = {other};  // the file to open; Save As then finds no answer
    Send(ID_MENU_OPEN);
    ASSERT_TRUE(v7test::RunUntil(
        [&] { return m_prompts.m_asked.size() >= 4 && RunningExtractions() == 0; }));
    v7test::RunEvents(50);
    EXPECT_EQ(m_prompts.m_asked[2],
              "Save: This document has been changed. Do you want to save it?");
    EXPECT_EQ(m_prompts.m_asked[3], "file: Save");
    EXPECT_EQ(Tree(first), mergedTree);
    EXPECT_EQ(NewWorkFolders(), (std::set<std::string>{first.filename().string()}));
    EXPECT_EQ(Utf8(PL7InfoProfile::GetInstance()->GetFilePath()), kSample);
    EXPECT_TRUE(m_frame->IsModified());
    EXPECT_EQ(Utf8(m_frame->GetTitle()), "Fiddlenark Player - " + kSample);
    (void)firstTree;
}

// The window closed while the end of its opening is still queued: the end's command runs on
// the closing window and the window goes only after it (under the sanitizers a command that
// let the window go under it fails here).
TEST_F(FileFrameTest, AWindowClosedWhileItsOpeningEndsGoesAfterTheCommand) {
    MakeFrame();
    m_prompts.m_files.push_back(kSample);
    Send(ID_MENU_OPEN);
    // The unpacking ends without the window's events being handled: its reports stay queued.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (RunningExtractions() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(RunningExtractions(), 0);
    m_frame->SetModified(false);
    m_frame->Destroy();
    EXPECT_TRUE(v7test::RunUntil([this] { return !m_frame; }));
}

// Save, then reopen: info.xml as saved with an edited title, every file md5-equal, the
// container stored with relative names, the progress 0 ... 100 and the flag cleared.
TEST_F(FileFrameTest, SaveRoundTrip) {
    MakeFrame();
    const std::string copy = m_temp / "copy.zyph";
    fs::copy_file(kSample, copy);
    ASSERT_TRUE(OpenThroughMenu(copy, "Opened file: " + copy));
    PL7InfoProfile* info = PL7InfoProfile::GetInstance();
    wxXmlNode* title = info->FindNode("Info/Recording/Chapter/Scenes/Scene/Title");
    ASSERT_TRUE(title && title->GetChildren());
    title->GetChildren()->SetContent("Edited title");
    m_frame->SetModified(true);
    const fs::path work = Utf8(info->GetWorkDir());

    CommandFilter commands;
    Send(ID_MENU_SAVE);
    EXPECT_FALSE(m_frame->IsModified());  // at once, before the progress reaches 100
    ASSERT_TRUE(v7test::RunUntil([&] { return !m_frame->GetSaveCommand()->HasProgress(); }));
    const std::vector<int> progress = commands.Values(ID_CMD_SAVE_PROGRESS);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(fs::directory_iterator(m_temp.Path())->path().filename(),
              "copy.zyph");  // nothing beside

    std::map<std::string, std::string> sums;
    for (const auto& name : Tree(work))
        if (name.back() != '/') sums[name] = Md5(work / name);
    const std::string savedInfo = ReadFile(work / "info.xml");
    EXPECT_NE(savedInfo.find("Edited title"), std::string::npos);

    EXPECT_EQ(RunCommand("unzip -tq '" + copy + "'").nStatus, 0);
    const std::string listing = RunCommand("zipinfo '" + copy + "'").strOutput;
    for (const auto& [name, sum] : sums) {
        EXPECT_NE(listing.find(" stor "), std::string::npos);
        EXPECT_NE(listing.find(" " + name + "\n"), std::string::npos) << name;
    }
    EXPECT_EQ(listing.find(" defN "), std::string::npos);
    EXPECT_EQ(listing.find(Utf8(GetPlayerFolder())), std::string::npos);

    // Reopened: the same description and files.
    m_frame->SetMerge(false);
    ASSERT_TRUE(OpenThroughMenu(copy, "Opened file: " + copy));
    // The status says so since the first opening: the new work folder comes with the
    // unpacking's last report, which may still be queued when the thread has ended.
    ASSERT_TRUE(v7test::RunUntil([&] { return fs::path(Utf8(info->GetWorkDir())) != work; }));
    const fs::path again = Utf8(info->GetWorkDir());
    ASSERT_NE(again, work);
    EXPECT_EQ(ReadFile(again / "info.xml"), savedInfo);
    for (const auto& [name, sum] : sums) EXPECT_EQ(Md5(again / name), sum) << name;
}

// A save that fails: the message, the old container unchanged with nothing beside it,
// the document still changed; Exit answered Yes then keeps the window.
TEST_F(FileFrameTest, AFailedSaveKeepsTheOldContainerAndTheWindow) {
    MakeFrame();
    const fs::path folder = m_temp.Path() / "docs";
    fs::create_directories(folder);
    const std::string copy = (folder / "copy.zyph").string();
    fs::copy_file(kSample, copy);
    ASSERT_TRUE(OpenThroughMenu(copy, "Opened file: " + copy));
    const std::string before = Md5(copy);

    // A file-size limit below the container's size: the write stops half-way.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    limited.rlim_cur = 500 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    m_frame->SetModified(true);
    m_prompts.m_asked.clear();
    m_prompts.m_answers = {wxID_OK};
    Send(ID_MENU_SAVE);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(m_prompts.m_asked,
              Lines{"Error: Failed to save file, please check if your disk is full"});
    EXPECT_EQ(Md5(copy), before);
    EXPECT_EQ(Tree(folder), std::set<std::string>{"copy.zyph"});
    EXPECT_TRUE(m_frame->IsModified());
    EXPECT_FALSE(m_frame->GetSaveCommand()->HasProgress());

    // Read-only folder (root writes anyway, so only for others).
    if (::geteuid() != 0) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        m_prompts.m_answers = {wxID_OK};
        Send(ID_MENU_SAVE);
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_EQ(Md5(copy), before);
        EXPECT_TRUE(m_frame->IsModified());
    }

    // Yes to the changed question, the save fails again (the container's folder is
    // gone): Exit, the close box and File > Close each keep the window and the document.
    fs::rename(folder, m_temp.Path() / "moved");
    const fs::path work = Utf8(PL7InfoProfile::GetInstance()->GetWorkDir());
    for (const char* way : {"exit", "close box", "file close"}) {
        SCOPED_TRACE(way);
        m_prompts.m_asked.clear();
        m_prompts.m_answers = {wxID_YES, wxID_OK};
        if (std::string(way) == "exit") Send(ID_MENU_EXIT);
        if (std::string(way) == "close box") (void)m_frame->Close(false);
        if (std::string(way) == "file close") Send(ID_MENU_CLOSE);
        v7test::RunEvents(100);
        ASSERT_TRUE(m_frame);
        EXPECT_TRUE(m_frame->IsShown());
        EXPECT_TRUE(m_frame->IsModified());
        EXPECT_TRUE(m_frame->IsDocumentOpened());
        EXPECT_TRUE(fs::exists(work / "info.xml"));
        EXPECT_EQ(m_prompts.m_asked,
                  (Lines{"Save: This document has been changed. Do you want to save it?",
                         "Error: Failed to save file, please check if your disk is full"}));
    }
}

// Save As: the document follows the new file; the next Save writes there; Exit then asks
// nothing.
TEST_F(FileFrameTest, SaveAsMovesTheDocument) {
    MakeFrame();
    ASSERT_TRUE(OpenThroughMenu(kSample, "Opened file: " + kSample));
    const std::string before = Md5(kSample);
    const std::string target = m_temp / "new.zyph";
    m_frame->SetModified(true);
    m_prompts.m_files = {target};
    Send(ID_MENU_SAVE_AS);
    EXPECT_FALSE(m_frame->IsModified());
    EXPECT_EQ(Utf8(PL7InfoProfile::GetInstance()->GetFilePath()), target);
    EXPECT_EQ(Utf8(m_frame->GetTitle()), "Fiddlenark Player - " + target);
    EXPECT_EQ(Status(), "Opened file: " + target);
    const auto firstWrite = fs::last_write_time(target);
    v7test::RunUntil([&] { return !m_frame->GetSaveCommand()->HasProgress(); });
    Send(ID_MENU_SAVE);
    EXPECT_NE(fs::last_write_time(target), firstWrite);
    EXPECT_EQ(Md5(kSample), before);
    EXPECT_EQ(RunCommand("unzip -tq '" + target + "'").nStatus, 0);
    m_prompts.m_asked.clear();
    v7test::RunUntil([&] { return !m_frame->GetSaveCommand()->HasProgress(); });
    Send(ID_MENU_EXIT);
    EXPECT_TRUE(v7test::RunUntil([this] { return !m_frame; }));
    EXPECT_TRUE(m_prompts.m_asked.empty());
}

TEST_F(FileFrameTest, DropsOpenTheFirstRecordingOnly) {
    MakeFrame();
    wxDropTarget* drop = m_frame->GetDropTarget();
    ASSERT_TRUE(drop);
    auto* files = dynamic_cast<wxFileDropTarget*>(drop);
    ASSERT_TRUE(files);
    wxArrayString none;
    EXPECT_TRUE(files->OnDropFiles(0, 0, none));
    EXPECT_FALSE(m_frame->IsDocumentOpened());

    const std::string upper = m_temp / "x.ZYPH";
    fs::copy_file(kSample, upper);
    wxArrayString capitals;
    capitals.Add(wxString::FromUTF8(upper));
    EXPECT_FALSE(files->OnDropFiles(0, 0, capitals));
    EXPECT_TRUE(NewWorkFolders().empty());

    wxArrayString three;
    three.Add(wxString::FromUTF8(kSample));
    three.Add(wxString::FromUTF8(upper));
    three.Add("/nowhere.zyph");
    EXPECT_TRUE(files->OnDropFiles(0, 0, three));
    ASSERT_TRUE(v7test::RunUntil([&] { return Status() == "Opened file: " + kSample; }))
        << Status();
    EXPECT_EQ(NewWorkFolders().size(), 1u);
    EXPECT_TRUE(m_boxes.m_texts.empty());
}

// Close: Cancel keeps the document (stopped, Dual Video); Close removes the work folder,
// and a link in it to an outside folder leaves that folder whole.
TEST_F(FileFrameTest, CloseKeepsOrRemovesTheDocument) {
    MakeFrame();
    ASSERT_TRUE(OpenThroughMenu(kSample, "Opened file: " + kSample));
    const fs::path work = Utf8(PL7InfoProfile::GetInstance()->GetWorkDir());
    const fs::path outside = m_temp.Path() / "outside";
    fs::create_directories(outside);
    WriteFile(outside / "precious", "keep");
    fs::create_directory_symlink(outside, work / "link");

    Send(ID_MENU_RIGHT_VIDEO);
    m_frame->SetModified(true);
    m_prompts.m_answers = {wxID_CANCEL};
    Send(ID_MENU_CLOSE);
    EXPECT_TRUE(m_frame->IsDocumentOpened());
    EXPECT_TRUE(fs::exists(work / "info.xml"));
    EXPECT_TRUE(m_frame->GetViewMenu()->IsChecked(ID_MENU_DUAL_VIDEO));
    EXPECT_FALSE(m_frame->GetEngine()->IsPlaying());

    m_prompts.m_answers = {wxID_NO};
    Send(ID_MENU_CLOSE);
    EXPECT_FALSE(m_frame->IsDocumentOpened());
    EXPECT_FALSE(m_frame->IsModified());
    EXPECT_FALSE(fs::exists(work));
    EXPECT_EQ(ReadFile(outside / "precious"), "keep");
    EXPECT_EQ(Utf8(m_frame->GetTitle()), "Fiddlenark Player");
    EXPECT_EQ(ChapterNodeManager::GetInstance()->GetChapterList().GetCount(), 0u);
}

// The short sample with the real engine: chapter 1 plays in both panes; its end, told once
// by the two toolbars, stops the engine and opens chapter 2, whose one medium plays in the
// right pane alone; after its end the frame stops and stays stopped: the engine closed,
// "Play" on the menu, both toolbars stopped, the title and the status the recording's.
TEST_F(FileFrameTest, TheShortSamplePlaysBothChaptersToTheEndAndStops) {
    ASSERT_TRUE(fs::exists(kShortSample)) << kShortSample;
    CommandFilter commands;
    LumoraPlayerFrame::SetCommandLine({wxString::FromUTF8(kShortSample)});
    MakeFrame(true);
    IPlaybackEngine* engine = m_frame->GetEngine();
    PlayerToolBar* left = m_frame->GetLeftVideoPane()->GetToolBar();
    PlayerToolBar* right = m_frame->GetRightVideoPane()->GetToolBar();
    // A backstop against a hang: each chapter plays in a few seconds, the 4 s one in 15 s
    // under ThreadSanitizer on two shared cores.
    constexpr int kPlayMs = 60000;

    // What is checked of the frame at a moment of the playback.
    struct Playing {
        std::vector<int> chapters;
        size_t completes = 0;
        bool split = false;
        bool leftShown = false;
        bool rightShown = false;
        double high = 0.0;  // of the playing pane's bar
        bool barPlaying = false;
        std::string playLabel;
    };
    const auto note = [&](PlayerToolBar* bar) {
        Playing now;
        now.chapters = commands.Values(ID_CMD_CHAPTER_CHANGED);
        now.completes = commands.Values(ID_CMD_COMPLETE_PLAYING).size();
        now.split = m_frame->GetInnerSplitter()->IsSplit();
        now.leftShown = left->IsShown();
        now.rightShown = right->IsShown();
        now.high = bar->GetSliderHigh();
        now.barPlaying = bar->IsPlaying();
        now.playLabel = Utf8(m_frame->GetPlayMenu()->GetLabel(ID_MENU_PLAY_PAUSE));
        return now;
    };
    // Watched from the start: the whole playback may pass in the event loop's first pass.
    Playing first, opened, second;
    Moment firstPlays([&] { return engine->IsPlaying() && left->GetSliderPosition() > 0.5; },
                      [&] { first = note(left); });
    Moment secondOpens([&] { return commands.Values(ID_CMD_CHAPTER_CHANGED).size() == 2; },
                       [&] { opened = note(right); });
    Moment secondPlays(
        [&] {
            return secondOpens.Seen() && engine->IsPlaying() && right->GetSliderPosition() > 0.5;
        },
        [&] { second = note(right); });
    ASSERT_TRUE(v7test::RunUntil([&] { return Status() == "Opened file: " + kShortSample; }))
        << Status();

    // Chapter 1: two media, the left pane's bar over the primary's 4 s, the right pane's
    // bar hidden in the dual view.
    ASSERT_TRUE(v7test::RunUntil([&] { return firstPlays.Seen(); }, kPlayMs));
    EXPECT_EQ(first.chapters, std::vector<int>({1}));
    EXPECT_TRUE(first.split);
    EXPECT_TRUE(first.leftShown);
    EXPECT_FALSE(first.rightShown);
    EXPECT_NEAR(first.high, 4.0, 0.1);
    EXPECT_TRUE(first.barPlaying);

    // Its end: the engine stopped once and chapter 2 opened and played in the right pane.
    ASSERT_TRUE(v7test::RunUntil([&] { return secondOpens.Seen(); }, kPlayMs));
    EXPECT_EQ(opened.chapters, std::vector<int>({1, 2}));
    EXPECT_EQ(opened.completes, 1u);
    ASSERT_TRUE(v7test::RunUntil([&] { return secondPlays.Seen(); }, kPlayMs));
    EXPECT_FALSE(second.split);
    EXPECT_TRUE(second.rightShown);
    EXPECT_NEAR(second.high, 3.0, 0.1);
    EXPECT_TRUE(second.barPlaying);
    EXPECT_EQ(second.playLabel, "Pause");

    // Its end: no chapter is left, so the frame stops.
    ASSERT_TRUE(v7test::RunUntil(
        [&] { return commands.Values(ID_CMD_PLAY).size() == 3 && !engine->IsOpened(); }, kPlayMs));
    v7test::RunEvents(1500);                             // and nothing starts again
    EXPECT_EQ(commands.Values(ID_CMD_PLAY).size(), 3u);  // the first playback and one per end
    EXPECT_EQ(commands.Values(ID_CMD_COMPLETE_PLAYING).size(), 2u);
    EXPECT_EQ(commands.Values(ID_CMD_CHAPTER_CHANGED), std::vector<int>({1, 2}));
    EXPECT_FALSE(engine->IsOpened());
    EXPECT_FALSE(engine->IsPlaying());
    EXPECT_FALSE(m_frame->GetChapterCursor().HasNextChapter());
    EXPECT_EQ(Utf8(m_frame->GetPlayMenu()->GetLabel(ID_MENU_PLAY_PAUSE)), "Play");
    for (PlayerToolBar* bar : {left, right}) {
        EXPECT_FALSE(bar->IsPlaying());
        EXPECT_FALSE(bar->GetStopButton()->IsEnabled());
        EXPECT_EQ(bar->GetSliderPosition(), 0.0);
        EXPECT_EQ(Utf8(bar->GetTimeText()), "00:00:00/00:00:00");
    }
    EXPECT_EQ(Utf8(m_frame->GetTitle()), "Fiddlenark Player - " + kShortSample);
    EXPECT_EQ(Status(), "Opened file: " + kShortSample);
    EXPECT_TRUE(m_boxes.m_texts.empty()) << m_boxes.m_texts.front();
}

}  // namespace

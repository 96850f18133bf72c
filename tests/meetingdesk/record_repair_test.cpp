// The repair of interrupted recordings over conf_temp fixtures: the walk, the
// status codes that arrive through the receiver, the failed list, what the
// recorder is handed, and that nothing outside conf_temp is read or deleted;
// the clearing of a working folder; the worker stopped and joined when the
// frame model goes or the controller stops.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "child_launcher.h"
#include "test_paths.h"
#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "logic/core/conf_record_config.h"
#include "logic_test_env.h"
#include "media/mp4/mp4_boxes.h"
#include "media_tools.h"
#include "platform/core/text_encoding.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/frame_model.h"
#include "logic/record_repairer.h"
#include "logic/user_collection.h"
#include "test_temp.h"

namespace {

namespace fs = std::filesystem;

// Repairs every folder whose name does not contain "bad"; notes each one.
class FakeRecorder : public IConferenceRecorder {
public:
    int32_t StartRecording(const RecorderStartParams*) override { return 0; }
    int32_t PauseRecording(int32_t) override { return 0; }
    int32_t StopRecording() override { return 0; }
    int32_t QueryState() override { return 0; }
    // Called on the repairer's worker thread. It notes the last part of the folder path and the
    // full output path, runs the hook and then decides the result from the folder's path alone,
    // without touching any file.
    bool RepairRecording(const RecorderRepairParams* params) override {
        // Text that cannot be converted counts as empty, so it would show up as an empty name in
        // the lists instead of ending the test.
        const std::string folder =
            v7::platform::Utf16ToUtf8(std::u16string(params->mp4Folder)).value_or(std::string());
        const std::string output =
            v7::platform::Utf16ToUtf8(std::u16string(params->outputPath)).value_or(std::string());
        std::lock_guard<std::mutex> lock(m_mutex);
        m_repaired.push_back(fs::path(folder).filename().string());
        m_outputs.push_back(output);
        // Runs while m_mutex is held, so the hook must not call Repaired or Outputs: the mutex is
        // not recursive and the worker would block itself. The name is already in the list when
        // the hook starts.
        if (m_onRepair) m_onRepair();
        return folder.find("bad") == std::string::npos;
    }
    // Returns a sorted copy, because a directory walk promises no order. Callers can compare it
    // with a fixed list while the worker may still be adding to the original.
    std::vector<std::string> Repaired() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> out = m_repaired;
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> Outputs() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_outputs;
    }
    std::function<void()> m_onRepair;  // set before the worker starts

private:
    std::mutex m_mutex;
    std::vector<std::string> m_repaired;
    std::vector<std::string> m_outputs;
};

// A file that is missing or cannot be opened reads as an empty string. The kill test relies on
// this while it polls for a report the child may not have created yet.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class RecordRepairTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("record_repair_XXXXXX");
        // mkdtemp replaces the six X in place, so pattern holds the real path afterwards. Every
        // test thus gets a base folder of its own.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_base = pattern;
        m_root = m_base / "conf_temp";
        m_output = m_base / "out";
        m_outside = m_base / "outside";
        fs::create_directories(m_output);
        fs::create_directories(m_outside);
        // The witness for everything outside conf_temp: tests read it back at the end to see that
        // no walk or clearing reached it. The conf_temp folder itself is not created here, since
        // one test needs it to be absent.
        WriteText(m_outside / "keep.txt", "keep");
        m_receiver = std::make_unique<NotificationReceiverImp>(&m_sink);
    }
    void TearDown() override {
        m_receiver.reset();
        std::error_code error;
        // One walk case takes all rights from this folder, and remove_all could not enter it
        // without them. In the other tests the folder does not exist; the error code variable
        // keeps that from throwing.
        fs::permissions(m_root / "locked", fs::perms::owner_all, error);
        fs::remove_all(m_base, error);
    }

    // A working folder with a trace whose recording folder is itself (or
    // what mp4 says) and whose output lies in the output folder.
    fs::path AddRecording(const std::string& name, const std::string& mp4 = std::string()) {
        const fs::path folder = m_root / name;
        fs::create_directories(folder);
        meetingdesk::RecordTraceOption option;
        option.MP4Folder = v7::platform::Utf8ToUtf16(mp4.empty() ? folder.string() : mp4);
        // The output is named after the folder, so a recording "good1" is to end up as good1.zyph
        // in the output folder. The kill test finds the repaired files by this rule.
        option.SaveDestFolder = v7::platform::Utf8ToUtf16((m_output / (name + ".zyph")).string());
        option.VideoWidth = 864;
        EXPECT_TRUE(meetingdesk::RecordTraceCfg().Save(
            wxString::FromUTF8((folder / "tmp.ini").string()), option));
        return folder;
    }

    // Uses the fake recorder unless a test brings its own. The repairer gets raw pointers to
    // receiver and recorder, so both must outlive it; the status is shared. The pause of 1 ms
    // between folders keeps the walks short, and a test that wants to stop inside a pause sets a
    // longer one.
    std::unique_ptr<RecordRepairer> MakeRepairer(IConferenceRecorder* recorder = nullptr) {
        auto repairer =
            RecordRepairer::Create(m_status, m_receiver.get(), recorder ? recorder : &m_recorder);
        repairer->SetOutputFolder(wxString::FromUTF8(m_output.string()));
        repairer->SetPauseMs(1);
        return repairer;
    }

    // The codes of the saving-status reports that arrived, in order.
    std::vector<int> Codes() {
        std::vector<int> codes;
        // Drain empties the sink, so a second call reports only codes that came after the first.
        // Records of other kinds are dropped along the way.
        for (const auto& record : m_sink.Drain()) {
            if (record->GetId() != kMsgRecorderSavingStatus) continue;
            codes.push_back(std::get<0>(logic_test::As<TAbsMesssageArg<IntArgs>>(record).Get()));
        }
        return codes;
    }

    // Cuts each failed path down to its last part and sorts the names, so the walk cases can list
    // plain folder names whatever order the walk took.
    std::vector<std::string> FailedNames() const {
        std::vector<std::string> names;
        for (const wxString& folder : m_status->GetFailed())
            names.push_back(fs::path(folder.utf8_string()).filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_base, m_root, m_output, m_outside;
    logic_test::TestSink m_sink;
    std::unique_ptr<NotificationReceiverImp> m_receiver;
    FakeRecorder m_recorder;
    // Shared with the repairer, so a test can still read the outcome after the repairer has been
    // destroyed.
    std::shared_ptr<RecordRepairStatus> m_status = std::make_shared<RecordRepairStatus>();
};

// Idle means finished and not pending, the state a new object starts in. Failures gather in the
// order they were added. ClearResult empties the list and takes back the pending mark in one step.
TEST_F(RecordRepairTest, StatusStartsIdleAndKeepsItsFailures) {
    EXPECT_TRUE(m_status->IsFinished());
    EXPECT_FALSE(m_status->IsPending());
    m_status->ClearFinished();
    m_status->SetPending();
    m_status->AddFailed("/a");
    m_status->AddFailed("/b");
    EXPECT_FALSE(m_status->IsFinished());
    EXPECT_EQ(m_status->GetFailed(), (std::vector<wxString>{"/a", "/b"}));
    m_status->ClearResult();
    EXPECT_TRUE(m_status->GetFailed().empty());
    EXPECT_FALSE(m_status->IsPending());
}

// conf_temp missing or a file: no walk, no worker, nothing reported.
TEST_F(RecordRepairTest, NoFolderToWalkStartsNothing) {
    auto repairer = MakeRepairer();
    EXPECT_FALSE(repairer->CollectFolders(wxString::FromUTF8(m_root.string())));
    // The second case: the same path now exists but is a plain file. It must be turned down just
    // like the missing folder.
    WriteText(m_root, "not a folder");
    EXPECT_FALSE(repairer->CollectFolders(wxString::FromUTF8(m_root.string())));
    EXPECT_FALSE(repairer->IsRunning());
    EXPECT_TRUE(Codes().empty());
}

struct WalkCase {
    const char* name;
    // Takes the base fixture because the derived one is declared further down; the cases cast it
    // back to reach the public helpers.
    std::function<void(RecordRepairTest&)> build;  // the fixture below conf_temp
    // As the cases show, 0 comes first once there is a recording to work on. The list ends with 2
    // if at least one repair succeeded and with 3 if none did. A walk that finds nothing to repair
    // reports 3 alone.
    std::vector<int> codes;
    std::vector<std::string> repaired;  // folders the recorder saw
    std::vector<std::string> failed;    // folders in the failed list
    // Runs between the collection and the start of the worker, so a case can change the disk after
    // the folders have been chosen. Null means no change.
    std::function<void(RecordRepairTest&)> beforeStart;
};

void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }

// Opens to the public what the case lambdas need, as they are not members and cannot reach
// protected parts. Their downcasts hold because only the test of this class hands itself to them.
class RecordRepairWalk : public RecordRepairTest, public ::testing::WithParamInterface<WalkCase> {
public:
    using RecordRepairTest::AddRecording;
    fs::path Root() const { return m_root; }
    fs::path Outside() const { return m_outside; }
    fs::path Output() const { return m_output; }
};

TEST_P(RecordRepairWalk, ReportsRepairsAndTouchesNothingOutside) {
    const WalkCase& c = GetParam();
    fs::create_directories(m_root);
    c.build(*this);
    auto repairer = MakeRepairer();
    // Must be true even for an empty conf_temp: the folder can be walked, and the worker then
    // reports that there was nothing to repair.
    ASSERT_TRUE(repairer->CollectFolders(wxString::FromUTF8(m_root.string())));
    if (c.beforeStart) c.beforeStart(*this);
    repairer->Start();
    // Nothing holds the worker back here, so it may already have ended. The pending mark therefore
    // has to outlast the worker, not only its run.
    EXPECT_TRUE(m_status->IsPending());
    // Everything below reads results of the worker. Joining first makes the codes, the names and
    // the failed list complete.
    repairer->Join();
    EXPECT_TRUE(m_status->IsFinished());
    EXPECT_EQ(Codes(), c.codes);
    EXPECT_EQ(m_recorder.Repaired(), c.repaired);
    EXPECT_EQ(FailedNames(), c.failed);
    EXPECT_EQ(ReadAll(m_outside / "keep.txt"), "keep");
    // rfind with position 0 can match only at the start, so a result of 0 means the output path
    // begins with the output folder.
    for (const std::string& output : m_recorder.Outputs())
        EXPECT_EQ(output.rfind(m_output.string(), 0), 0u) << output;
}

// One entry per state of conf_temp. After the name and the builder come the codes, the folders the
// recorder saw, the failed ones and the step before the start. A folder can be missing from both
// lists: it was then turned down before the recorder was asked, which does not count as a failed
// repair.
const WalkCase kWalkCases[] = {
    {"Empty", [](RecordRepairTest&) {}, {3}, {}, {}, nullptr},
    {"FolderWithoutTraceDoesNotStopTheWalk",
     [](RecordRepairTest& t) {
         auto& w = static_cast<RecordRepairWalk&>(t);
         fs::create_directories(w.Root() / "a_no_trace");
         w.AddRecording("b_good");
     },
     {0, 2},
     {"b_good"},
     {},
     nullptr},
    {"MixedResults",
     [](RecordRepairTest& t) {
         auto& w = static_cast<RecordRepairWalk&>(t);
         w.AddRecording("good1");
         // The recorder refuses this one, so it appears in both lists, yet the run still ends with
         // 2 because the two good ones were repaired.
         w.AddRecording("bad2");
         w.AddRecording("good3");
     },
     {0, 2},
     {"bad2", "good1", "good3"},
     {"bad2"},
     nullptr},
    {"EveryRepairFailsStillListsThem",
     [](RecordRepairTest& t) {
         auto& w = static_cast<RecordRepairWalk&>(t);
         w.AddRecording("bad1");
         w.AddRecording("bad2");
     },
     {0, 3},
     {"bad1", "bad2"},
     {"bad1", "bad2"},
     nullptr},
    {"TruncatedAndMalformedTraces",
     [](RecordRepairTest& t) {
         auto& w = static_cast<RecordRepairWalk&>(t);
         fs::create_directories(w.Root() / "truncated");
         // The file breaks off inside the folder's path: only the first four characters of it are
         // there, and the output entry is missing altogether.
         WriteText(w.Root() / "truncated" / "tmp.ini",
                   "[Option]\nMP4Folder=" + w.Root().string().substr(0, 4));
         fs::create_directories(w.Root() / "malformed");
         // The explicit length is needed because of the zero byte in the middle: built from the
         // pointer alone, the string would end after "[Opt".
         WriteText(w.Root() / "malformed" / "tmp.ini",
                   std::string("\xff\xfe[Opt\0ion]\n=\n[[", 15));
         w.AddRecording("good");
     },
     {0, 2},
     {"good"},
     {},
     nullptr},
    {"TraceNamingFoldersOutside",
     [](RecordRepairTest& t) {
         auto& w = static_cast<RecordRepairWalk&>(t);
         w.AddRecording("escape", w.Outside().string());
         // The path starts with the text of conf_temp and still leads out of it. Comparing
         // beginnings would let it pass; the dots have to be resolved first. Code 0 is reported
         // for these traces, but the recorder is never called, so the run ends with 3.
         w.AddRecording("climb", (w.Root() / ".." / "outside").string());
     },
     {0, 3},
     {},
     {},
     nullptr},
    {"SymbolicLinks",
     [](RecordRepairTest& t) {
         auto& w = static_cast<RecordRepairWalk&>(t);
         // A linked folder outside with a trace of its own, and a trace that is a link.
         fs::create_directories(w.Outside() / "rec");
         meetingdesk::RecordTraceOption option;
         // The trace outside is complete and names its own folder, and its output lies in the
         // permitted place. The links alone are thus what keeps it from being used: one case links
         // the whole folder, the other only the trace.
         option.MP4Folder = v7::platform::Utf8ToUtf16((w.Outside() / "rec").string());
         option.SaveDestFolder = v7::platform::Utf8ToUtf16((w.Output() / "x.zyph").string());
         meetingdesk::RecordTraceCfg().Save(
             wxString::FromUTF8((w.Outside() / "rec" / "tmp.ini").string()), option);
         fs::create_directory_symlink(w.Outside() / "rec", w.Root() / "linked");
         fs::create_directories(w.Root() / "traced_by_link");
         fs::create_symlink(w.Outside() / "rec" / "tmp.ini",
                            w.Root() / "traced_by_link" / "tmp.ini");
     },
     {3},
     {},
     {},
     nullptr},
    {"FolderRemovedDuringTheWalk",
     [](RecordRepairTest& t) {
         auto& w = static_cast<RecordRepairWalk&>(t);
         w.AddRecording("gone");
         w.AddRecording("stays");
     },
     {0, 2},
     {"stays"},
     {},
     [](RecordRepairTest& t) {
         // The folder has been collected and vanishes before the worker gets to it. It is passed
         // over without being listed as failed, and the other recording is still repaired.
         fs::remove_all(static_cast<RecordRepairWalk&>(t).Root() / "gone");
     }},
    {"UnreadableFolder",
     [](RecordRepairTest& t) {
         auto& w = static_cast<RecordRepairWalk&>(t);
         w.AddRecording("good");
         fs::create_directories(w.Root() / "locked");
         // The walk has to step over a folder it may not open. An account that ignores these
         // rights gets the same result, as the folder holds no trace.
         fs::permissions(w.Root() / "locked", fs::perms::none);
     },
     {0, 2},
     {"good"},
     {},
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, RecordRepairWalk, ::testing::ValuesIn(kWalkCases),
                         [](const ::testing::TestParamInfo<WalkCase>& info) {
                             // The library allows only letters, digits and underscores in these
                             // suffixes and wants each one to be unique, so the names in the table
                             // must keep to that.
                             return std::string(info.param.name);
                         });

TEST_F(RecordRepairTest, StopDuringAPauseEndsWithoutAReport) {
    fs::create_directories(m_root);
    AddRecording("first");
    AddRecording("second");
    auto repairer = MakeRepairer();
    // Ten minutes, far longer than the test may take. The worker is sure to be inside the pause
    // after the first recording when it is told to stop.
    repairer->SetPauseMs(600000);
    std::mutex mutex;
    std::condition_variable repaired;
    bool one = false;
    // Called on the worker thread. It sets the flag under the test's own mutex, so the waiting
    // thread cannot miss it.
    m_recorder.m_onRepair = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        one = true;
        repaired.notify_all();
    };
    ASSERT_TRUE(repairer->CollectFolders(wxString::FromUTF8(m_root.string())));
    repairer->Start();
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers the case that the repair happened before this wait began. The limit
        // of 30 seconds only keeps a hanging worker from blocking the test run.
        ASSERT_TRUE(repaired.wait_for(lock, std::chrono::seconds(30), [&] { return one; }));
    }
    repairer.reset();  // wakes the ten-minute pause and joins
    EXPECT_EQ(m_recorder.Repaired().size(), 1u);
    // Only the opening code arrived: a stopped run gives no verdict, neither 2 nor 3. The status
    // is finished all the same, so nobody waits for it in vain.
    EXPECT_EQ(Codes(), std::vector<int>{0});
    EXPECT_TRUE(m_status->IsFinished());
}

// ---- Clearing a working folder ---------------------------------------------------

TEST_F(RecordRepairTest, ClearingDeletesOnlyInsideConfTempAndFollowsNoLink) {
    const fs::path work = m_root / "work";
    fs::create_directories(work / "sub");
    WriteText(work / "sub" / "a.mp4", "x");
    // A link below the folder to be cleared. The link itself must go, while the folder it points
    // to keeps its contents.
    fs::create_directory_symlink(m_outside, work / "link");
    const wxString confTemp = wxString::FromUTF8(m_root.string());

    // Five refusals in a row: the root of the file system, a folder outside, conf_temp itself, a
    // way out through dots, and a link in conf_temp that leads outside. Each returns false, and
    // the check of a.mp4 afterwards shows that the working folder is untouched.
    EXPECT_FALSE(ClearConfTempFolder("/", confTemp));
    EXPECT_FALSE(ClearConfTempFolder(wxString::FromUTF8(m_outside.string()), confTemp));
    EXPECT_FALSE(ClearConfTempFolder(confTemp, confTemp));
    EXPECT_FALSE(
        ClearConfTempFolder(wxString::FromUTF8((m_root / ".." / "outside").string()), confTemp));
    fs::create_directory_symlink(m_outside, m_root / "alias");
    EXPECT_FALSE(ClearConfTempFolder(wxString::FromUTF8((m_root / "alias").string()), confTemp));
    EXPECT_TRUE(fs::exists(work / "sub" / "a.mp4"));

    EXPECT_TRUE(ClearConfTempFolder(wxString::FromUTF8(work.string()), confTemp));
    // Clearing empties the folder but keeps it, so it can be used again at once.
    EXPECT_TRUE(fs::is_directory(work));
    EXPECT_TRUE(fs::is_empty(work));
    EXPECT_EQ(ReadAll(m_outside / "keep.txt"), "keep");
}

TEST(CanonicalInsideFolders, AcceptsOnlyPathsBelowTheFolders) {
    // The temporary folder may itself be reached through a link; resolving it first makes the
    // expected strings comparable with resolved results.
    const std::string tmp = fs::canonical(fs::temp_directory_path()).string();
    // Neither x nor y.zyph has to exist: the dots are resolved by the text where the disk has
    // nothing to offer. A path that is turned down gives an empty string, as in the lines below.
    EXPECT_EQ(CanonicalInsideFolders(tmp + "/x/../y.zyph", {tmp}), tmp + "/y.zyph");
    EXPECT_EQ(CanonicalInsideFolders(tmp + "/../etc", {tmp}), "");
    EXPECT_EQ(CanonicalInsideFolders("relative/path", {tmp}), "");
    EXPECT_EQ(CanonicalInsideFolders(tmp + "/a", {"", "/no/such/folder"}), "");
}

// ---- Recordings cut off by a kill, over the engine stand-in -------------------

uint32_t BigEndian32(const std::string& bytes, size_t at) {
    // Reading past the end gives 0 instead of failing. For an index copy that is missing or too
    // short, the box length is 0, no box is found, the length stays 0 seconds and the kill test
    // stops at its own check.
    if (at + 4 > bytes.size()) return 0;
    // The step through unsigned char matters: where char is signed, a byte such as 0x80 would
    // widen with its sign and spoil the higher bytes.
    const auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// What an index copy holds: each track's sample count (in track order) and the movie's length.
struct IndexFacts {
    std::string packets;  // as ffprobe prints them: one count a line
    double seconds = 0;
};

IndexFacts ReadIndexFacts(const std::string& moov) {
    IndexFacts facts;
    const auto* bytes = reinterpret_cast<const uint8_t*>(moov.data());
    const auto boxes = v7::media::WalkMp4Boxes(bytes, moov.size());
    for (const v7::media::Mp4Box& box : boxes) {
        // The payload offset lies behind the version and flags. The first four bytes there are the
        // common sample size, the next four the number of samples, hence the + 4.
        if (box.strPath == "moov/trak/mdia/minf/stbl/stsz")
            facts.packets += std::to_string(BigEndian32(moov, size_t(box.nPayload) + 4)) + "\n";
    }
    if (const v7::media::Mp4Box* mvhd = v7::media::FindMp4Box(boxes, "moov/mvhd")) {
        const size_t at = size_t(mvhd->nPayload);
        // The version byte sits four bytes before the payload offset. With version 0, two 4-byte
        // times put the scale at 8 and the length at 12. With version 1, two 8-byte times move
        // them to 16 and 20, and the length takes eight bytes, read as two halves.
        const bool wide = at >= 4 && moov[at - 4] == 1;  // version 1: 8-byte times
        const uint32_t scale = BigEndian32(moov, at + (wide ? 16 : 8));
        const uint64_t duration =
            wide ? uint64_t(BigEndian32(moov, at + 20)) << 32 | BigEndian32(moov, at + 24)
                 : BigEndian32(moov, at + 12);
        // For example, a scale of 1000 and a duration of 30000 give 30 seconds. A scale of 0 would
        // mean a division by zero and counts as no length.
        facts.seconds = scale > 0 ? double(duration) / scale : 0;
    }
    return facts;
}

// 30 s of testsrc2 in H.264 and a tone in AAC at 16000 Hz, as the recorder tests' clip.
const std::string& RecorderClip() {
    // Made once per process and kept for later calls. If ffmpeg fails, the empty path is kept too,
    // and the caller has to check for it.
    static const std::string path = [] {
        const std::string clip = v7test::TempPath("repair_clip30.mp4");
        return v7test::RunTool(
                   {"ffmpeg",  "-v",        "error",    "-y",
                    "-f",      "lavfi",     "-i",       "testsrc2=size=320x240:rate=15",
                    "-f",      "lavfi",     "-i",       "sine=frequency=440:sample_rate=16000",
                    "-t",      "30",        "-c:v",     "libx264",
                    "-preset", "ultrafast", "-g",       "15",
                    "-bf",     "0",         "-pix_fmt", "yuv420p",
                    "-c:a",    "aac",       "-ar",      "16000",
                    "-ac",     "1",         clip})
                   ? clip
                   : std::string();
    }();
    return path;
}

// A recorder (a child process) killed with SIGKILL at ten moments, each after one more
// 30-s round of the clip reached an index copy, while it writes the next round. The
// repair road over the engine stand-in gives every recording back and reports the repair
// finished; ffprobe reads each one from its start to its last index (every sample that
// index holds, its length) and ffmpeg decodes it without an error.
TEST_F(RecordRepairTest, KilledRecordingsAreGivenBackToTheirLastIndex) {
    const std::string& clip = RecorderClip();
    ASSERT_FALSE(clip.empty());
    fs::create_directories(m_root);
    std::vector<std::pair<std::string, IndexFacts>> recordings;
    for (int moment = 1; moment <= 10; ++moment) {
        const std::string name = "rec-" + std::to_string(moment);
        SCOPED_TRACE(name);
        // The trace is written before the child starts, so the folder can be found by the walk
        // however abruptly the recording ends.
        const fs::path folder = AddRecording(name);
        const std::string report = (m_base / (name + ".txt")).string();
        v7test::ChildLaunch launch;
        launch.argv = {v7test::TestProgramDir() + "/recorder_child", "marked", clip,
                       (folder / "rec.mp4").string(), "20"};
        launch.stdoutPath = report;
        launch.stderrPath = report + ".stderr";
        std::string error;
        const pid_t pid = v7test::LaunchChild(launch, error);
        ASSERT_GT(pid, 0) << error;
        const std::string marker = "indexed " + std::to_string(moment) + "\n";
        // Looks every 10 ms, at most 12000 times, which is two minutes of sleeping. The loop ends
        // without a verdict; the marker is checked after the kill.
        for (int i = 0; i < 12000 && ReadAll(report).find(marker) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::kill(pid, SIGKILL);
        v7test::EndChild(pid, 1000);
        // Asserted only now, so that a child which never got this far has been killed before the
        // test returns.
        ASSERT_NE(ReadAll(report).find(marker), std::string::npos)
            << ReadAll(report) << ReadAll(report + ".stderr");
        // The small file rec.rev names the index copy. Only the last part of that name is used,
        // and the copy is read from the recording's own folder. This has to happen after the kill,
        // when nothing writes any more, and before the repair, which removes the folder.
        const std::string copy = ReadAll(folder / fs::path(ReadAll(folder / "rec.rev")).filename());
        // The first four bytes of the copy are the length of its leading box; the cut leaves just
        // that box and drops what follows.
        const IndexFacts facts = ReadIndexFacts(copy.substr(0, BigEndian32(copy, 0)));
        // Each round adds 30 s, with one second of tolerance: after the third marker the index
        // must reach beyond 89 s.
        ASSERT_GT(facts.seconds, 30.0 * moment - 1);
        recordings.emplace_back(name, facts);
    }

    // Takes the place of the fake recorder here, so real files are repaired. It is declared before
    // the repairer, which uses it until the join.
    conference_engine::SimulatedEngine engine;
    auto repairer = MakeRepairer(&engine);
    ASSERT_TRUE(repairer->CollectFolders(wxString::FromUTF8(m_root.string())));
    repairer->Start();
    repairer->Join();
    EXPECT_EQ(Codes(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(m_status->GetFailed().empty());
    for (const auto& [name, facts] : recordings) {
        SCOPED_TRACE(name);
        const std::string output = (m_output / (name + ".zyph")).string();
        std::string packets;
        ASSERT_TRUE(v7test::RunTool({"ffprobe", "-v", "error", "-count_packets", "-show_entries",
                                     "stream=nb_read_packets", "-of", "csv=p=0", output},
                                    &packets));
        // ffprobe prints one count per stream and line, the very form ReadIndexFacts builds, so
        // samples lost in either track make the texts differ.
        EXPECT_EQ(packets, facts.packets);
        const auto probed = v7test::Probe(output, "format=duration");
        // The tolerance is a little more than one picture of the clip: at 15 pictures a second,
        // one lasts about 0.067 s.
        EXPECT_NEAR(std::atof(probed.at("format.duration").c_str()), facts.seconds, 0.07);
        std::string errors;
        // ffmpeg can meet damaged data and still end with success. Its messages are therefore led
        // into the captured output, and that text has to be empty as well.
        EXPECT_TRUE(v7test::RunTool(
            {"sh", "-c", "ffmpeg -nostdin -v error -i '" + output + "' -f null - 2>&1"}, &errors));
        EXPECT_EQ(errors, "");
        EXPECT_FALSE(fs::exists(m_root / name)) << "the repaired folder is used up";
    }
}

// ---- The frame model's repairer ----------------------------------------------

class FrameModelRepairTest : public RecordRepairTest {
protected:
    void TearDown() override {
        // The model goes first, because its end joins the worker, which may still be using the
        // engine, the configuration and the folders. The shared holders follow, and the base class
        // removes the folders last.
        m_pModel.reset();
        ConfUIModelMediator::Instance()->UnregisterModel(kMiscPanelModelId, &m_misc);
        ConfUIModelMediator::Release();
        UserCollectionHolder::Release();
        meetingdesk::ConfigHolder::Release();
        *ConfStateHolder::Instance() = ConfStateHolder();
        RecordRepairTest::TearDown();
    }
    // The stand-in entered, a frame model whose repair walks m_root with a
    // long pause, started by the entry.
    conference_engine::SimulatedEngine& StartRepairing() {
        conference_engine::SimulatedEngine& engine = logic_test::EnterAsLocalHost(&m_misc);
        fs::create_directories(m_root);
        for (const char* name : {"r1", "r2", "r3"}) AddRecording(name);
        meetingdesk::ConfigHolder::Instance()->GetGeneral().SetAutoConfPath(
            wxString::FromUTF8(m_output.string()));
        m_pModel = std::make_unique<FrameModel>();
        m_pModel->SetRepairRoot(wxString::FromUTF8(m_root.string()));
        // With three recordings and ten minutes between them, the worker repairs one and then
        // rests. This gives the tests a repair that is surely under way.
        m_pModel->SetRepairPauseMs(600000);
        // Cleared just before the entry, so the counts below contain only calls made by this
        // repair.
        engine.Journal().Clear();
        m_pModel->EnterConferenceNtf(nullptr);
        EXPECT_NE(m_pModel->GetRecordRepairer(), nullptr);
        // Waits up to 30 seconds for the first repair call; the check after the loop also shows
        // that the pause has held back the second.
        for (int i = 0; i < 3000 && engine.Journal().Count("RepairRecording") == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(engine.Journal().Count("RepairRecording"), 1u);
        return engine;
    }
    logic_test::SilentModel m_misc;
    std::unique_ptr<FrameModel> m_pModel;
};

TEST_F(FrameModelRepairTest, DestroyingTheModelJoinsTheRepair) {
    conference_engine::SimulatedEngine& engine = StartRepairing();
    // Taken before the model is destroyed, as it can no longer be asked for it afterwards. The
    // shared pointer keeps the status alive.
    std::shared_ptr<RecordRepairStatus> status = m_pModel->GetRepairStatus();
    m_pModel.reset();
    EXPECT_EQ(engine.Journal().Count("RepairRecording"), 1u) << "no repair after the model went";
    EXPECT_TRUE(status->IsFinished());
}

TEST_F(FrameModelRepairTest, StoppingTheControllerJoinsTheRepairFirst) {
    StartRepairing();
    ConfUIModelMediator::Instance()->StopController();
    // The repairer object stays with the model after the stop; only its worker has ended. Having a
    // repairer therefore does not mean that a repair is running.
    ASSERT_NE(m_pModel->GetRecordRepairer(), nullptr);
    EXPECT_FALSE(m_pModel->GetRecordRepairer()->IsRunning());
    EXPECT_TRUE(m_pModel->GetRepairStatus()->IsFinished());
}

TEST_F(FrameModelRepairTest, AFinishedRepairDoesNotBlockTheNextEntry) {
    conference_engine::SimulatedEngine& engine = StartRepairing();
    // Ends the first worker inside its long pause, after one repair. The second entry must then
    // start a new run instead of taking the old repairer for a busy one.
    m_pModel->StopRecordRepair();
    m_pModel->SetRepairPauseMs(1);
    m_pModel->EnterConferenceNtf(nullptr);
    ASSERT_NE(m_pModel->GetRecordRepairer(), nullptr);
    for (int i = 0; i < 3000 && !m_pModel->GetRepairStatus()->IsFinished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(m_pModel->GetRepairStatus()->IsFinished());
    // One call from the stopped run and three from the second, which walks all the folders again,
    // including the one already tried.
    EXPECT_EQ(engine.Journal().Count("RepairRecording"), 4u);
}

}  // namespace

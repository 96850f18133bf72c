// The download thread against the stand-in server's patch service: where each
// file is asked for and lands, the check against the manifest, the bounded
// retries of every kind of fault, and a stop in the middle.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "caught_stderr.h"
#include "download_thread.h"
#include "net/http/http_curl.h"
#include "patch_server.h"
#include "server_test_suite.h"
#include "updater_state.h"

namespace {

using updater_test::CTempDir;
using updater_test::HostOf;
using updater_test::ReadFile;
using updater_test::SetPatch;
using updater_test::WriteFile;

const std::string kSwapText = "swap me please";
const char kSwapSha256[] = "3be6920d0921b2c293179a4f63d1a773cd509282c6798c7c431175747a66f5b5";
const std::string kBigText(3 << 20, 'b');

PatchFile File(const std::string& name, std::vector<std::string> folders, size_t size,
               std::string sha = {}) {
    PatchFile file;
    file.strName = name;
    file.folders = std::move(folders);
    file.nSize = size;
    file.strSha256 = std::move(sha);
    return file;
}

// The events of one run, in the order they were queued.
class CRecorder {
public:
    void Add(const DownloadEventData& event) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
    }
    std::vector<DownloadEventData> Events() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    void Clear() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }
    int Count(int id, int row) {
        int count = 0;
        for (const DownloadEventData& event : Events())
            count += event.nId == id && event.nRow == row;
        return count;
    }

private:
    std::mutex m_mutex;
    std::vector<DownloadEventData> m_events;
};

class DownloadThreadTest : public v7test::ServerTestSuite<DownloadThreadTest> {
protected:
    static void SetUpTestSuite() {
        Root().Write("tree/plugins/x/a b.dll", "dll of x");
        Root().Write("tree/top.dll", "top");
        Root().Write("tree/A.txt", "named by an escape");
        Root().Write("tree/swap.bin", kSwapText);
        Root().Write("tree/big.dat", kBigText);
        StartServer(ServedRoot());
    }

    // The service with the tree and the faults of `files` (JSON list items).
    void Serve(const std::string& files = "") {
        ASSERT_TRUE(SetPatch(*s_server, R"({"tree": )" +
                                            v7test::TestServer::Quote(Root().Path() + "/tree") +
                                            R"(, "files": [)" + files + "]}"));
    }
    DownloadThreadSettings Settings() const {
        DownloadThreadSettings settings;
        settings.strPatchDir = m_patch.Path() + "/patch";
        settings.strServer = HostOf(*s_server);
        settings.proxy.nUseType = 0;
        settings.nStallSeconds = 1;
        return settings;
    }
    // Runs the thread to its end.
    void Run(const std::vector<PatchFile>& files, DownloadThreadSettings settings) {
        CDownloadThread thread(m_state, files, std::move(settings),
                               [this](const DownloadEventData& event) { m_events.Add(event); });
        ASSERT_TRUE(thread.Start());
        thread.Join();
    }
    std::string Patch(const std::string& relative) const {
        return m_patch.Path() + "/patch/" + relative;
    }

    CTempDir m_patch;
    CUpdaterState m_state{nullptr};
    CRecorder m_events;
};

TEST(DownloadUrlTest, PathsAreEncodedAndEscapesKept) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"plugins/x/a b.dll", "plugins/x/a%20b.dll"},
        {"%41.txt", "%41.txt"},
        {"%4g%", "%254g%25"},
        {"\xC3\xA4#?.dll", "%C3%A4%23%3F.dll"},
        {"a-._~!$&'()*+,;=:@b", "a-._~!$&'()*+,;=:@b"},
    };
    for (const auto& c : cases) EXPECT_EQ(EncodeUriPath(c.text), c.encoded) << c.text;

    DownloadThreadSettings settings;
    settings.strServer = "host:81";
    EXPECT_EQ(PatchDownloadUrl(settings, File("n.exe", {}, 1)),
              "http://host:81/morvanex-idm/patch/n.exe.bin");
    settings.bHttps = true;
    EXPECT_EQ(PatchDownloadUrl(settings, File("a b.dll", {"plugins", "x"}, 1)),
              "https://host:81/morvanex-idm/patch/plugins/x/a%20b.dll.bin");
    PatchFile refused = File("x.dll", {}, 1);
    refused.strRefusal = "climbs out";
    EXPECT_EQ(PatchDownloadUrl(settings, refused), "");
}

TEST_F(DownloadThreadTest, FilesLandInTheirFoldersAfterTheStaleCopyIsGone) {
    // The big file pauses after its first MiB, so that its progress is seen.
    Serve(R"({"file": "big.dat", "fault": {"stall": 0.5, "after": 1048576, "times": 1}})");
    WriteFile(Patch("top.dll"), "a stale copy that is longer");
    const std::vector<PatchFile> files = {
        File("a b.dll", {"plugins", "x"}, 8),
        File("top.dll", {}, 3),
        File("%41.txt", {}, 18),
        File("big.dat", {}, kBigText.size()),
    };
    DownloadThreadSettings settings = Settings();
    settings.nStallSeconds = 5;
    Run(files, settings);

    EXPECT_EQ(ReadFile(Patch("plugins/x/a b.dll")), "dll of x");
    EXPECT_EQ(ReadFile(Patch("top.dll")), "top");
    EXPECT_EQ(ReadFile(Patch("%41.txt")), "named by an escape");
    EXPECT_EQ(ReadFile(Patch("big.dat")), kBigText);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(m_events.Count(kDownloadEventArrived, row), 1) << row;
        EXPECT_EQ(m_events.Count(kDownloadEventFailed, row), 0) << row;
    }
    const std::vector<DownloadEventData> events = m_events.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().nId, kDownloadEventEnd);
    EXPECT_EQ(events.back().nRow, 4);
    // The big file reports progress against its manifest size before it arrives.
    bool progressed = false;
    for (const DownloadEventData& event : events) {
        if (event.nRow != 3) continue;
        if (event.nId == kDownloadEventArrived) break;
        if (event.nId == kDownloadEventProgress) {
            progressed = true;
            EXPECT_EQ(event.dTotal, static_cast<double>(kBigText.size()));
            EXPECT_LE(event.dDone, event.dTotal);
        }
    }
    EXPECT_TRUE(progressed);

    const std::string log = s_server->Log();
    EXPECT_NE(log.find("/morvanex-idm/patch/plugins/x/a%20b.dll.bin"), std::string::npos) << log;
    EXPECT_NE(log.find("/morvanex-idm/patch/top.dll.bin"), std::string::npos) << log;
    EXPECT_NE(log.find("/morvanex-idm/patch/%41.txt.bin"), std::string::npos) << log;
}

TEST_F(DownloadThreadTest, EveryFaultIsTriedFiveTimesThenFailsAndTheRunEnds) {
    const struct {
        const char* fault;
        const char* sha;  // the manifest's digest, or empty
    } cases[] = {
        {R"({"status": 404})", ""},  {R"({"status": 500})", ""},
        {R"({"cut": 5})", ""},       {R"({"body": "short"})", ""},
        {R"({"body": "long"})", ""}, {R"({"body": "swap"})", kSwapSha256},
        {R"({"stall": 4})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(s_server->Reset());
        m_events.Clear();
        Serve(std::string(R"({"file": "swap.bin", "fault": )") + c.fault + "}");
        Run({File("swap.bin", {}, kSwapText.size(), c.sha)}, Settings());

        EXPECT_EQ(m_events.Count(kDownloadEventArrived, 0), 0);
        std::vector<bool> finals;
        for (const DownloadEventData& event : m_events.Events()) {
            if (event.nId == kDownloadEventFailed) finals.push_back(event.bFinal);
        }
        EXPECT_EQ(finals, (std::vector<bool>{false, false, false, false, true}));
        const std::vector<DownloadEventData> events = m_events.Events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().nId, kDownloadEventEnd);
        EXPECT_EQ(events.back().nRow, 1);
        // Nothing that failed the check is left for the installation.
        EXPECT_FALSE(std::ifstream(Patch("swap.bin")).good());
    }
}

// Many files that all fail. The files of a list are installed together or not at all: where
// a run ends at the first file lost (the unattended one), nothing is asked for after it, every
// other file is reported failed and the trace says why; the dialog a person watches asks for
// every file.
TEST_F(DownloadThreadTest, AnUnattendedRunAsksForNothingAfterTheFirstFileLost) {
    // Files the server's tree does not hold: each request is answered 404.
    constexpr int kFiles = 200;
    std::vector<PatchFile> files;
    for (int n = 0; n < kFiles; ++n)
        files.push_back(File("gone" + std::to_string(n) + ".txt", {}, 18));
    for (const bool endAtFirstLoss : {true, false}) {
        SCOPED_TRACE(endAtFirstLoss ? "ends at the first loss" : "fetches every file");
        ASSERT_TRUE(s_server->Reset());
        m_events.Clear();
        Serve();
        // One attempt each: the first failure is the first loss.
        DownloadThreadSettings settings = Settings();
        settings.nMaxAttempts = 1;
        settings.bEndAtFirstLoss = endAtFirstLoss;
        v7test::CaughtStandardError trace(m_patch.Path() + "/stderr.txt");
        Run(files, settings);
        const std::string traced = trace.Text();

        int asked = 0;  // files the server was asked for
        for (int n = 0; n < kFiles; ++n) {
            asked +=
                s_server->Count("/morvanex-idm/patch/gone" + std::to_string(n) + ".txt.bin") > 0;
        }
        const std::vector<DownloadEventData> events = m_events.Events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().nId, kDownloadEventEnd);
        int finals = 0;
        for (const DownloadEventData& event : events)
            finals += event.nId == kDownloadEventFailed && event.bFinal;
        EXPECT_EQ(finals, kFiles) << "every row is reported failed once";
        const bool told = traced.find("installed together or not at all") != std::string::npos;
        if (endAtFirstLoss) {
            // What was under way beside the first (ten at a time), and no more.
            EXPECT_LE(asked, 3 * 10);
            EXPECT_TRUE(told) << traced;
        } else {
            EXPECT_EQ(asked, kFiles);
            EXPECT_FALSE(told) << traced;
        }
    }
}

TEST_F(DownloadThreadTest, AReplyLargerThanTheManifestIsCutOffWhileItRuns) {
    // Megabytes more than announced, then silence longer than the test's
    // time limit: only ending the transfer at the size lets the run end.
    Serve(
        R"({"file": "swap.bin", "fault": {"body": "long", "extra": 4194304, "stall": 600, "after": 2097152}})");
    DownloadThreadSettings settings = Settings();
    settings.nStallSeconds = 600;
    Run({File("swap.bin", {}, kSwapText.size())}, settings);
    EXPECT_EQ(m_events.Count(kDownloadEventArrived, 0), 0);
    EXPECT_EQ(m_events.Count(kDownloadEventFailed, 0), kMaxDownloadAttempts);
    EXPECT_EQ(m_events.Events().back().nId, kDownloadEventEnd);
    EXPECT_FALSE(std::ifstream(Patch("swap.bin")).good());
}

TEST_F(DownloadThreadTest, AFileThatFailsTwiceArrivesOnTheThirdAttempt) {
    Serve(R"({"file": "swap.bin", "fault": {"body": "swap", "times": 2}})");
    Run({File("swap.bin", {}, kSwapText.size(), kSwapSha256)}, Settings());
    EXPECT_EQ(m_events.Count(kDownloadEventFailed, 0), 2);
    EXPECT_EQ(m_events.Count(kDownloadEventArrived, 0), 1);
    EXPECT_EQ(ReadFile(Patch("swap.bin")), kSwapText);
}

TEST_F(DownloadThreadTest, AStopCancelsTheDownloadAndSendsNoEnd) {
    Serve(R"({"file": "swap.bin", "fault": {"stall": 60}})");
    DownloadThreadSettings settings = Settings();
    settings.nStallSeconds = 60;
    CDownloadThread thread(m_state, {File("swap.bin", {}, kSwapText.size())}, settings,
                           [this](const DownloadEventData& event) { m_events.Add(event); });
    ASSERT_TRUE(thread.Start());
    // Waits until the transfer itself has begun (the probe comes first).
    for (int i = 0; i < 200 && s_server->Count("/morvanex-idm/patch/swap.bin.bin") < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_state.Stop();
    thread.Join();
    for (const DownloadEventData& event : m_events.Events()) {
        EXPECT_NE(event.nId, kDownloadEventEnd);
        EXPECT_NE(event.nId, kDownloadEventArrived);
    }
}

// Over https: a file whose answer sends it to http (a 302 to the http form) fails, and the
// server never sees it asked for over plain http; the file beside it arrives.
class DownloadThreadHttpsTest : public v7test::ServerTestSuite<DownloadThreadHttpsTest> {
protected:
    static void SetUpTestSuite() {
        Root().Write("tree/top.dll", "top");
        Root().Write("tree/A.txt", "named by an escape");
        StartServer({Root().Path(), true, {}});
        HttpCurl::SetCaFile(s_server->CaFile());
    }
    static void TearDownTestSuite() {
        HttpCurl::SetCaFile("");
        v7test::ServerTestSuite<DownloadThreadHttpsTest>::TearDownTestSuite();
    }
    CTempDir m_patch;
    CUpdaterState m_state{nullptr};
    CRecorder m_events;
};

TEST_F(DownloadThreadHttpsTest, AFileSentFromHttpsToHttpFails) {
    ASSERT_TRUE(SetPatch(
        *s_server, R"({"tree": )" + v7test::TestServer::Quote(Root().Path() + "/tree") + "}"));
    const std::string moved = "/morvanex-idm/patch/top.dll.bin";
    ASSERT_TRUE(s_server->Script(R"({"path": ")" + moved +
                                 R"(", "tls": true, "redirect": "http://)" + HostOf(*s_server) +
                                 moved + R"("})"));
    DownloadThreadSettings settings;
    settings.strPatchDir = m_patch.Path() + "/patch";
    settings.strServer = HostOf(*s_server);
    settings.bHttps = true;
    settings.proxy.nUseType = 0;
    settings.nStallSeconds = 5;
    settings.nMaxAttempts = 2;
    {
        CDownloadThread thread(m_state, {File("top.dll", {}, 3), File("A.txt", {}, 18)}, settings,
                               [this](const DownloadEventData& event) { m_events.Add(event); });
        ASSERT_TRUE(thread.Start());
        thread.Join();
    }
    EXPECT_EQ(m_events.Count(kDownloadEventArrived, 0), 0);
    EXPECT_EQ(m_events.Count(kDownloadEventFailed, 0), 2);
    EXPECT_EQ(m_events.Count(kDownloadEventArrived, 1), 1);
    const std::string log = s_server->Log(moved);
    EXPECT_NE(log.find("\"tls\": true"), std::string::npos) << log;
    EXPECT_EQ(log.find("\"tls\": false"), std::string::npos) << "fetched over plain http: " << log;
    EXPECT_FALSE(std::ifstream(m_patch.Path() + "/patch/top.dll").good());
}

}  // namespace

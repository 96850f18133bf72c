// A large segmented download whose process is killed (SIGKILL) several times
// and started again: the file must end up whole and correct, and each kill
// may cost only the bytes that arrived after the last state save. That cost
// is counted, not timed: what the downloading process wrote in each run (the
// system's count for the process) against what the state file left by the
// kill says is done, so a busy machine that saves late or runs slowly changes
// both sides alike. The server's count of what it sent is not the measure:
// it holds too what was on its way when the downloader died or ended a
// connection, and what a proxy read from it and never passed on, the more of
// it the busier the machine.

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "download_test_util.h"
#include "server_test_suite.h"
#include "test_nginx.h"
#include "test_proxies.h"
#include "test_server.h"
#include "test_paths.h"

namespace {

const uint64_t MiB = 1048576;
const uint64_t kSize = 256 * MiB;
// Per connection; ten segments share the server's bandwidth this way.
const double kRatePerConnection = 1500000;
const double kSaveInterval = 0.25;  // the longest time between state saves of the downloader
// Bytes the last run may write per connection besides those its state lacks:
// a piece of libcurl's buffer (1 MiB at most) that a split of the segment
// coming while the piece was being written lets two segments store, and the
// state saves and output lines (a few hundred bytes each).
const uint64_t kWrittenBesidesPerConnection = MiB;
const int kConnections = 10;

size_t Collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Body bytes the server has sent for /seg/<name>.
long long BytesServed(const v7test::TestServer& server, const std::string& name) {
    std::string body;
    CURL* curl = curl_easy_init();
    const std::string url = server.Url("/seg-stats/" + name);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    long long bytes = -1;
    const size_t pos = body.find("\"body_bytes\": ");
    if (code != CURLE_OK || pos == std::string::npos) return -1;
    std::sscanf(body.c_str() + pos + 14, "%lld", &bytes);
    return bytes;
}

using dltest::StateBytesDone;

class KilledDownload : public v7test::ServerTestSuite<KilledDownload> {
protected:
    static void SetUpTestSuite() {
        // Every MiB differs (its index in front), so a block at a wrong offset
        // or a hole of zeros changes the digest; written in large pieces.
        const std::string block = dltest::Pattern(MiB, 11);
        {
            std::ofstream out(Root().Path() + "/huge.bin", std::ios::binary);
            std::string piece = block;
            for (uint64_t i = 0; i < kSize / MiB; ++i) {
                std::snprintf(&piece[0], 32, "block %llu", static_cast<unsigned long long>(i));
                out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            }
        }
        s_md5 = dltest::FileMd5(Root().Path() + "/huge.bin");
        StartServer(ServedRoot());
    }

    void RunWithKills(const std::string& proxy) {
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(s_server->Script(R"({"path": "seg:rate", "rate": )" +
                                     std::to_string(static_cast<long long>(kRatePerConnection)) +
                                     "}"));
        const std::string target = m_dir.Path() + "/huge.bin";
        std::vector<std::string> argv = {v7test::TestProgramDir() + "/download_driver",
                                         "--segments", "10"};
        if (!proxy.empty()) {
            argv.push_back("--proxy");
            argv.push_back(proxy);
        }
        argv.insert(argv.end(), {"--file", s_server->Url("/seg/huge.bin"), target});
        const long long servedBefore = std::max(0LL, BytesServed(*s_server, "huge.bin"));

        const unsigned seed = static_cast<unsigned>(std::random_device()());
        std::mt19937 random(seed);
        // Each run is killed at a random moment after it has saved progress of its own: a
        // loaded machine may take long to start the driver, and a kill before its first save
        // would test nothing.
        std::uniform_real_distribution<double> killAfter(kSaveInterval, kSaveInterval + 2.5);
        long long written = 0;  // by the driver, over the runs so far
        uint64_t doneAtKill = 0;
        const int kills = 3;
        for (int kill = 0; kill < kills; ++kill) {
            const double seconds = killAfter(random);
            v7test::ChildProcess driver;
            std::string error;
            ASSERT_TRUE(driver.Start(argv, {}, "", error)) << error;
            ASSERT_TRUE(dltest::WaitForProgress(target, doneAtKill + 1, 60))
                << "run " << kill << " saved nothing";
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            ::kill(driver.Pid(), SIGKILL);
            const long long runWritten = dltest::BytesWrittenByEndedChild(driver.Pid(), 10);
            ASSERT_GE(runWritten, 0)
                << "kill " << kill << ": what the driver wrote cannot be counted";
            written += runWritten;
            driver.Stop();
            ASSERT_TRUE(dltest::Exists(target + ".cfg"))
                << "kill " << kill << " " << seconds << " s after its first save";
            doneAtKill = StateBytesDone(target + ".cfg");
            std::printf(
                "kill %d %.2f s after its first save (seed %u): %.1f MiB written, %.1f MiB done in the state\n",
                kill, seconds, seed, written / double(MiB), doneAtKill / double(MiB));
        }
        // Everything written before the last kill that the state does not hold
        // is fetched again, and little more besides.
        const double allowed = static_cast<double>(written) - static_cast<double>(doneAtKill) +
                               static_cast<double>(kConnections * kWrittenBesidesPerConnection);

        // The last run goes at full speed: only the kills needed the rate, and the
        // server's count of what it sent outlives the rule.
        ASSERT_TRUE(s_server->Reset());
        long long lastWritten = -1;
        EXPECT_EQ(dltest::ResultLine(dltest::RunDriver(argv, 90, &lastWritten)),
                  "RESULT 1 0 " + std::to_string(kSize) + " " + target);
        EXPECT_EQ(dltest::FileMd5(target), s_md5);
        EXPECT_FALSE(dltest::Exists(target + ".cfg"));
        EXPECT_FALSE(dltest::Exists(target + ".dwn"));
        ASSERT_GE(lastWritten, 0) << "what the last run wrote cannot be counted";
        written += lastWritten;

        // Every byte of the file was written once at least: the count is real.
        EXPECT_GE(written, static_cast<long long>(kSize));
        const long long fetchedAgain = written - static_cast<long long>(kSize);
        // The server's own count, for the reader: what was on its way when a run died or
        // ended a connection, and what a proxy read and dropped when its client went, come on top.
        const long long sentAgain =
            BytesServed(*s_server, "huge.bin") - servedBefore - static_cast<long long>(kSize);
        std::printf(
            "fetched again: %.1f MiB, allowed %.1f MiB; the server sent %.1f MiB more than the file\n",
            fetchedAgain / double(MiB), allowed / MiB, sentAgain / double(MiB));
        EXPECT_LE(fetchedAgain, static_cast<long long>(allowed)) << "seed " << seed;
    }

    static std::string s_md5;
    v7test::TempDir m_dir;
};
std::string KilledDownload::s_md5;

TEST_F(KilledDownload, ResumesToTheRightFileDirectly) { RunWithKills(""); }

TEST_F(KilledDownload, ResumesToTheRightFileThroughAProxy) {
    v7test::TinyProxy proxy;
    ASSERT_TRUE(proxy.Start()) << proxy.Error();
    RunWithKills(proxy.Address());
    EXPECT_GT(proxy.RequestCount(), 10);
}

// nginx serving a 512 MiB file, the downloading process killed at random
// early moments of each run: what the downloader writes to its data file over
// all the runs, against the file's size, is what the kills cost (each byte
// written again was fetched again). Counted by the system for the downloading
// process, not from nginx's log: nginx counts too the bytes that were on their
// way at each kill, in the sockets' buffers, which the downloader never had,
// and which are the more the less processor time the downloader got before it.
class KilledEarly : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_root = new v7test::TempDir();
        const std::string block = dltest::Pattern(MiB, 13);
        std::ofstream out(s_root->Path() + "/big.bin", std::ios::binary);
        std::string piece = block;
        for (uint64_t i = 0; i < kEarlySize / MiB; ++i) {
            std::snprintf(&piece[0], 32, "block %llu", static_cast<unsigned long long>(i));
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        }
        out.close();
        s_md5 = dltest::FileMd5(s_root->Path() + "/big.bin");
    }
    static void TearDownTestSuite() {
        delete s_root;
        s_root = nullptr;
    }

    struct Case {
        std::string limitRate;  // per connection; empty for none
        double firstKill;       // seconds into a run
        double lastKill;
        double allowedRatio;  // what the downloader may write over all the runs, in file sizes
        bool throughProxy;
    };

    void Run(const Case& c) {
        v7test::NginxServer nginx;
        ASSERT_TRUE(nginx.Start(s_root->Path(), c.limitRate)) << nginx.Error();
        v7test::TinyProxy proxy;
        if (c.throughProxy) {
            ASSERT_TRUE(proxy.Start()) << proxy.Error();
        }
        const std::string target = m_dir.Path() + "/big.bin";
        std::vector<std::string> argv = {v7test::TestProgramDir() + "/download_driver",
                                         "--segments", "10"};
        if (c.throughProxy) {
            argv.push_back("--proxy");
            argv.push_back(proxy.Address());
        }
        argv.insert(argv.end(), {"--file", nginx.Url("/big.bin"), target});

        const unsigned seed = static_cast<unsigned>(std::random_device()());
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> killAfter(c.firstKill, c.lastKill);
        long long written = 0;
        for (int kill = 0; kill < kEarlyKills; ++kill) {
            v7test::ChildProcess driver;
            std::string error;
            ASSERT_TRUE(driver.Start(argv, {}, "", error)) << error;
            std::this_thread::sleep_for(std::chrono::duration<double>(killAfter(random)));
            ::kill(driver.Pid(), SIGKILL);
            const long long runWritten = dltest::BytesWrittenByEndedChild(driver.Pid(), 10);
            ASSERT_GE(runWritten, 0)
                << "kill " << kill << ": what the driver wrote cannot be counted";
            written += runWritten;
            driver.Stop();
        }
        long long lastWritten = -1;
        EXPECT_EQ(dltest::ResultLine(dltest::RunDriver(argv, 120, &lastWritten)),
                  "RESULT 1 0 " + std::to_string(kEarlySize) + " " + target);
        EXPECT_EQ(dltest::FileMd5(target), s_md5);
        ASSERT_GE(lastWritten, 0) << "what the last run wrote cannot be counted";
        written += lastWritten;

        // Every byte of the file was written once at least: the count is real.
        EXPECT_GE(written, static_cast<long long>(kEarlySize));
        const double ratio = static_cast<double>(written) / static_cast<double>(kEarlySize);
        // nginx's own count, for the reader: the bytes in flight at the kills come on top.
        const double sent =
            static_cast<double>(nginx.BytesSent("/big.bin")) / static_cast<double>(kEarlySize);
        std::printf(
            "%d kills %.2f to %.2f s into each run%s%s: the downloader wrote %.2f times the file, "
            "nginx sent %.2f times it (seed %u)\n",
            kEarlyKills, c.firstKill, c.lastKill, c.limitRate.empty() ? "" : ", limit_rate ",
            c.limitRate.c_str(), ratio, sent, seed);
        EXPECT_LE(ratio, c.allowedRatio) << "seed " << seed;
    }

    static constexpr uint64_t kEarlySize = 512 * MiB;
    static constexpr int kEarlyKills = 20;
    static inline v7test::TempDir* s_root = nullptr;
    static inline std::string s_md5;
    v7test::TempDir m_dir;
};

TEST_F(KilledEarly, CostsLittleOnLoopback) { Run({"", 0.05, 0.7, 2.0, false}); }

TEST_F(KilledEarly, CostsLittleAtALimitedRate) { Run({"20m", 0.3, 2.3, 1.3, false}); }

// What the proxy held at each kill (read from nginx and not yet passed on,
// the more the busier the machine) never reached the downloader and is not
// counted: the downloader's cost is what it is without the proxy.
TEST_F(KilledEarly, CostsLittleThroughAProxy) { Run({"20m", 0.3, 2.3, 1.3, true}); }

}  // namespace

// upload_bench [--rounds N] [size in MiB, default 1024] [work folder, default /tmp]
//   (3 rounds unless --rounds says, at most 50)
//
// Makes a file of the given size, starts the stand-in server (python3, from
// tests/server) on a loopback port, and prints, side by side:
//   - the file's digest by CFileMD5 and by md5sum, with their times;
//   - an upload to the server by CHttpUpload: its digest pass (negotiation
//     and its own whole-file digest, up to the first body byte), its transfer
//     (the data requests up to the server's answer, which stores the file and
//     checks its digest) and the whole of it;
//   - the same file sent by curl as one data request of the same protocol to
//     the same endpoint, which stores and checks it alike (curl is handed the
//     digest; it cannot make one), its answer verified;
//   - the CPU time of each (ours: the process over the upload; curl: the waited-for
//     children over its run) and the closing ratios ours / curl.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "net/upload/file_md5.h"
#include "net/upload/http_upload.h"
#include "net/upload/upload_protocol.h"
#include "platform/core/text_encoding.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The stand-in server as a child process; ended by its pid.
class StandInServer {
public:
    bool Start(const std::string& root) {
        int out[2];
        if (::pipe(out) != 0) {
            return false;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::setenv("PYTHONPATH", V7_TEST_SERVER_DIR, 1);
            ::execlp("python3", "python3", "-m", "v7server", "--root", root.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        FILE* stream = ::fdopen(out[0], "r");
        char line[64] = {};
        const bool ok = m_pid > 0 && stream != nullptr &&
                        std::fgets(line, sizeof line, stream) != nullptr &&
                        std::sscanf(line, "PORT %d", &m_nPort) == 1;
        if (stream != nullptr) {
            std::fclose(stream);
        }
        return ok;
    }
    ~StandInServer() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_nPort); }

private:
    pid_t m_pid = -1;
    int m_nPort = 0;
};

bool MakeFile(const std::string& path, std::uint64_t size) {
    std::mt19937_64 random(7);
    std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
    std::ofstream out(path, std::ios::binary);
    for (std::uint64_t written = 0; written < size && out;) {
        for (auto& word : block) {
            word = random();
        }
        const auto n =
            static_cast<std::streamsize>(std::min<std::uint64_t>(size - written, block.size() * 8));
        out.write(reinterpret_cast<const char*>(block.data()), n);
        written += static_cast<std::uint64_t>(n);
    }
    return static_cast<bool>(out);
}

// Runs a shell command; its first output line, or empty.
std::string FirstLine(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[512] = {};
        if (std::fgets(line, sizeof line, pipe) != nullptr) {
            text = line;
        }
        ::pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// md5sum's hexadecimal digest in the digest text, for comparison.
std::string HexToDigestText(const std::string& hex) {
    if (hex.size() < 32) {
        return "(no digest)";
    }
    std::array<unsigned char, 16> digest{};
    for (std::size_t i = 0; i < 16; ++i) {
        digest[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    }
    return DigestToText(digest);
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

constexpr int kDefaultRounds = 3;

void PrintRow(const char* what, double seconds, std::uint64_t bytes, const std::string& note) {
    const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
    std::printf("  %-34s %8.2f s  %9.1f MiB/s  %s\n", what, seconds,
                seconds > 0 ? mib / seconds : 0.0, note.c_str());
}

// Notes when the first and the last piece of body data left.
class TimedUpload : public CHttpUpload {
public:
    Clock::time_point m_first{};
    Clock::time_point m_last{};

protected:
    void BeforeBodyPiece(std::uint64_t) override {
        m_last = Clock::now();
        if (m_first == Clock::time_point{}) {
            m_first = m_last;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = v7bench::TakeRounds(argc, argv, kDefaultRounds);
    const std::uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
    const std::string base = argc > 2 ? argv[2] : "/tmp";
    const std::uint64_t size = mib * 1024 * 1024;
    char pattern[4096];
    std::snprintf(pattern, sizeof pattern, "%s/v7_upload_bench_XXXXXX", base.c_str());
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string work = pattern;
    const std::string root = work + "/root";
    fs::create_directories(root);
    const std::string file = work + "/source.bin";
    std::printf("upload_bench: %llu MiB in %s\n", static_cast<unsigned long long>(mib),
                work.c_str());
    if (!MakeFile(file, size)) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }
    int status = 0;
    {
        StandInServer server;
        if (!server.Start(root)) {
            std::fprintf(stderr, "the stand-in server did not start (python3 and %s needed)\n",
                         V7_TEST_SERVER_DIR);
            fs::remove_all(work);
            return 1;
        }

        std::printf("digest\n");
        auto start = Clock::now();
        CFileMD5 md5;
        const std::string ours =
            md5.GetDigest(CFileMD5::WholeFile, 0, v7::platform::Utf8ToUtf16(file), nullptr);
        PrintRow("CFileMD5", SecondsSince(start), size, ours);
        start = Clock::now();
        const std::string theirs = HexToDigestText(FirstLine("md5sum '" + file + "'"));
        PrintRow("md5sum", SecondsSince(start), size, theirs);
        if (ours != theirs) {
            std::printf("  DIGESTS DIFFER\n");
            status = 1;
        }

        std::printf("upload to %s, %d rounds, ours and curl in turns (medians)\n",
                    server.BaseUrl().c_str(), rounds);
        // Each run starts from an empty store, with the disk's earlier writes
        // flushed, so that neither pays for what the other left behind.
        auto freshStore = [&] {
            fs::remove_all(root + "/upload_store");
            ::sync();
        };
        auto childrenCpu = [] {
            rusage usage{};
            getrusage(RUSAGE_CHILDREN, &usage);
            return v7bench::Seconds(usage.ru_utime) + v7bench::Seconds(usage.ru_stime);
        };
        auto runOurs = [&](double& digestPass, double& transfer, double& whole, double& cpu) {
            freshStore();
            std::mutex mutex;
            std::condition_variable done;
            bool finished = false;
            UploadResult outcome;
            TimedUpload upload;
            if (!upload.Init(
                    [&](const UploadResult& result, void*) {
                        std::lock_guard<std::mutex> lock(mutex);
                        outcome = result;
                        finished = true;
                        done.notify_all();
                    },
                    "bench", "", server.BaseUrl(), false, nullptr)) {
                return false;
            }
            ProxySettings direct;
            direct.nUseType = 0;
            upload.SetProxy(direct);
            const auto begin = Clock::now();
            const double cpuBefore = v7bench::ProcessCpuSeconds();
            (void)upload.AddFile(1, v7::platform::Utf8ToUtf16(file));
            upload.Start();
            {
                std::unique_lock<std::mutex> lock(mutex);
                done.wait(lock, [&] { return finished; });
            }
            const auto end = Clock::now();
            cpu = v7bench::ProcessCpuSeconds() - cpuBefore;
            upload.UnInitUpLoad();
            digestPass = std::chrono::duration<double>(upload.m_first - begin).count();
            transfer = std::chrono::duration<double>(end - upload.m_first).count();
            whole = std::chrono::duration<double>(end - begin).count();
            if (outcome.nCode != 0) std::printf("  ours: result %d\n", outcome.nCode);
            return outcome.nCode == 0;
        };
        // curl sends the whole file as one data request from offset 0 and
        // gets the same answer as ours when the server has stored and checked it.
        auto runCurl = [&](double& seconds, double& cpu) {
            freshStore();
            const double cpuBefore = childrenCpu();
            const auto begin = Clock::now();
            const std::string answer = FirstLine(
                "curl -s --noproxy '*' -X POST -T '" + file +
                "' -H 'Expect:' -H 'MORVANEX_UPLOAD: CONTINUE_UPLOAD@0'" +
                " -H 'MORVANEX_MD5: " + ours + "' -H 'MORVANEX_FILE_LEN: " + std::to_string(size) +
                "' " + server.BaseUrl() + kDefaultUploadPath);
            seconds = SecondsSince(begin);
            cpu = childrenCpu() - cpuBefore;
            const bool ok = answer.rfind("FINISH_UPLOAD_OK/uploads/" + ours, 0) == 0;
            if (!ok) std::printf("  curl: %s\n", answer.c_str());
            return ok;
        };
        std::vector<double> digestPasses, transfers, wholes, curls, oursCpu, curlCpu;
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                if ((round + turn) % 2 == 0) {
                    double d = 0, t = 0, w = 0, c = 0;
                    if (!runOurs(d, t, w, c)) {
                        status = 1;
                        continue;
                    }
                    digestPasses.push_back(d);
                    transfers.push_back(t);
                    wholes.push_back(w);
                    oursCpu.push_back(c);
                } else {
                    double c = 0, cpu = 0;
                    if (!runCurl(c, cpu)) {
                        status = 1;
                        continue;
                    }
                    curls.push_back(c);
                    curlCpu.push_back(cpu);
                }
            }
        }
        const double digestPass = Median(digestPasses), transfer = Median(transfers),
                     whole = Median(wholes);
        const double curlSeconds = Median(curls);
        PrintRow("CHttpUpload, digest pass", digestPass, size,
                 "negotiation and whole-file digest, to the first body byte");
        PrintRow("CHttpUpload, transfer", transfer, size,
                 "first body byte to the server's stored, checked answer");
        PrintRow("CHttpUpload, all of it", whole, size,
                 std::to_string(wholes.size()) + " good runs");
        PrintRow("curl, one data request", curlSeconds, size,
                 std::to_string(curls.size()) + " good runs");
        if (transfer > 0 && whole > 0 && curlSeconds > 0) {
            std::printf(
                "ours / curl (speed): transfer %.2f x, whole upload with its digest %.2f x\n",
                curlSeconds / transfer, curlSeconds / whole);
        }
        const double cpuOurs = oursCpu.empty() ? -1 : Median(oursCpu);
        const double cpuCurl = curlCpu.empty() ? -1 : Median(curlCpu);
        std::printf("CPU: ours %.2f s, curl %.2f s\n", cpuOurs, cpuCurl);
        std::printf(
            "spread of the rounds (s, smallest-largest): digest pass %s, transfer %s, all of it %s, curl %s;"
            " CPU ours %s, curl %s\n",
            v7bench::Spread(digestPasses).c_str(), v7bench::Spread(transfers).c_str(),
            v7bench::Spread(wholes).c_str(), v7bench::Spread(curls).c_str(),
            v7bench::Spread(oursCpu).c_str(), v7bench::Spread(curlCpu).c_str());
        v7bench::PrintRatio("upload-transfer-wall", transfers.empty() ? -1 : transfer,
                            curls.empty() ? -1 : curlSeconds,
                            "s, CHttpUpload's transfer / curl's one data request");
        v7bench::PrintRatio("upload-whole-wall", wholes.empty() ? -1 : whole,
                            curls.empty() ? -1 : curlSeconds,
                            "s, CHttpUpload with its digest pass / curl's one data request");
        v7bench::PrintRatio("upload-whole-cpu", cpuOurs, cpuCurl,
                            "CPU s, CHttpUpload with its digest / curl");
    }
    fs::remove_all(work);
    return status;
}

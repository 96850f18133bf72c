// Downloads one large file (1 GiB by default) over loopback from two servers,
// the stand-in server and nginx, three ways: the downloader with 10 segments,
// aria2c -x10 -s10 and curl. Every client runs as a process of its own and is
// measured from its start to its exit (wall time, CPU time of user and system,
// peak memory); the order of the clients turns by one each round, so none is
// always first on a cold or warm cache; every result's MD5 is checked. Prints
// the medians of the rounds and our figures against curl's and aria2c's, and ends
// with the ratio lines of both servers.
//
//   download_bench [--size MiB] [--rounds N] [--dir FOLDER]
//   download_bench --client URL PATH     (one download, as the measured child)

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "child_process.h"
#include "md5_hex.h"
#include "net/download/http_download.h"
#include "test_nginx.h"
#include "test_server.h"

namespace {

// A run counts as failed until ok is set; note then says why and is printed beside the client and
// round.
struct Run {
    bool ok = false;
    double wall = 0;
    double cpu = 0;
    double peakMiB = 0;
    std::string note;
};

// runs stays empty when the tool is not found in PATH, and the table reads that as "not
// installed".
struct Client {
    std::string name;
    std::vector<Run> runs;
};

using v7test::FileMd5;

// One MiB of pseudo-random bytes is made once and written mib times, each copy numbered at its
// start. No two blocks are alike, so a segment stored at the wrong offset changes the MD5. The
// fixed seed gives the same file for the same size.
void MakeSource(const std::string& path, uint64_t mib) {
    std::string block(1 << 20, '\0');
    uint32_t x = 12345;
    for (char& c : block) {
        x = x * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a few steps (the lowest byte after 256),
        // so the byte is taken from bits 16 to 23.
        c = static_cast<char>(x >> 16);
    }
    std::ofstream out(path, std::ios::binary);
    for (uint64_t i = 0; i < mib; ++i) {
        // The longest text is 6 characters, 20 digits and the closing zero, 27 bytes, so it fits
        // the 32 allowed; the bytes after it keep their random values.
        std::snprintf(&block[0], 32, "block %llu", static_cast<unsigned long long>(i));
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
}

// Runs a program to its exit and measures it as a whole.
Run RunProgram(const std::vector<std::string>& argv) {
    Run run;
    const v7bench::ProgramRun program = v7bench::RunProgram(argv);
    if (!program.started) {
        run.note = "fork failed";
        return run;
    }
    run.wall = program.wall;
    run.cpu = program.cpu;
    run.peakMiB = program.peakMiB;
    run.ok = program.ok;
    if (!run.ok) run.note = "exit status " + std::to_string(program.exitStatus);
    return run;
}

// The measured child of our own client: one file, ten segments, direct.
std::mutex g_lock;
// g_lock guards g_reported and g_status, which carry the result from the callback to the waiting
// RunClient.
std::condition_variable g_done;
bool g_reported = false;
int g_status = -1;

void OnResult(DownloadResult* result, void*) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_status = result->nStatus;
    g_reported = true;
    g_done.notify_all();
}

// The return value becomes the child's exit status: 0 for a finished download, 1 for one that
// ended otherwise, 2 when it could not be set up. The parent prints it in the note of a failed
// run.
int RunClient(const std::string& url, const std::string& target) {
    CHttpDownload download;
    if (!download.Init(&OnResult, nullptr)) return 2;
    ProxySettings direct;
    direct.nUseType = 0;
    download.SetProxy(direct);
    // As many segments as aria2c gets with -x10 -s10, so the two compare like with like.
    download.SetMaxSegments(10);
    if (!download.AddFile(1, url, target)) return 2;
    download.Start();
    {
        std::unique_lock<std::mutex> lock(g_lock);
        // The predicate returns at once if the result came before the wait began, and it ignores
        // spurious wake-ups.
        g_done.wait(lock, [] { return g_reported; });
    }
    // Shutting down happens before the process exits, so its cost is part of the measured run.
    download.Abort();
    download.Stop();
    return g_status == kDownloadDone ? 0 : 1;
}

// Sorts its own copy, so the caller's order stays. An even count takes the mean of the middle two:
// 1, 2, 4, 9 gives (2 + 4) / 2 = 3. No values give 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Medians {
    double wall = 0, cpu = 0, peak = 0;
    int good = 0;
};

// Failed runs are left out, since a download that broke off early would look fast. Each figure has
// its own median, so wall and CPU may come from different rounds. Without a good run all stay 0,
// and good tells that apart from a measurement.
Medians MediansOf(const Client& client) {
    std::vector<double> wall, cpu, peak;
    Medians m;
    for (const Run& run : client.runs) {
        if (!run.ok) continue;
        ++m.good;
        wall.push_back(run.wall);
        cpu.push_back(run.cpu);
        peak.push_back(run.peakMiB);
    }
    m.wall = Median(wall);
    m.cpu = Median(cpu);
    m.peak = Median(peak);
    return m;
}

// The closing ratio lines, gathered server by server.
struct Ratio {
    std::string work;
    double ours;
    double theirs;
    std::string what;
};
// Filled by BenchServer and printed by main after both servers' tables.
std::vector<Ratio> g_ratios;

// All rounds against one server; false when a result was wrong.
bool BenchServer(const std::string& serverName, const std::string& url, const std::string& self,
                 const std::string& out, const std::string& md5, uint64_t mib, int rounds) {
    // The positions matter: 0, 1 and 2 choose the command below, and the ratio lines take ours
    // from 0 and the tool's name from 1 or 2.
    std::vector<Client> clients = {
        {"ours, 10 segments", {}}, {"aria2c -x10 -s10", {}}, {"curl", {}}};
    const bool haveAria = !v7test::FindProgram("aria2c").empty();
    const bool haveCurl = !v7test::FindProgram("curl").empty();
    bool allGood = true;
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < clients.size(); ++k) {
            // Round 0 runs 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2, 0, 1.
            const size_t which = (k + static_cast<size_t>(round)) % clients.size();
            // All clients write to this one path, so it is removed before and after each run; a
            // leftover could otherwise pass the MD5 check for a client that wrote nothing.
            const std::string target = out + "/result.bin";
            ::unlink(target.c_str());
            Run run;
            if (which == 0) {
                run = RunProgram({self, "--client", url, target});
            } else if (which == 1) {
                // A missing tool is skipped without counting as a failure.
                if (!haveAria) continue;
                // The overwrite and renaming options keep the result under the name that is
                // checked below, and --no-conf keeps a user's settings out of the comparison.
                run = RunProgram({"aria2c", "-q", "-x10", "-s10", "--allow-overwrite=true",
                                  "--auto-file-renaming=false", "--no-conf", "--all-proxy=", "-d",
                                  out, "-o", "result.bin", url});
            } else {
                if (!haveCurl) continue;
                // With -f an HTTP error gives a failing exit status instead of a saved error page.
                run = RunProgram({"curl", "-s", "-f", "--noproxy", "*", "-o", target, url});
            }
            // Checked after the child has exited, so hashing is not in its times. A wrong sum
            // turns the run into a failed one and takes it out of the medians.
            if (run.ok && FileMd5(target) != md5) {
                run.ok = false;
                run.note = "WRONG MD5";
            }
            if (!run.ok) {
                allGood = false;
                std::printf("  %s, round %d: %s\n", clients[which].name.c_str(), round + 1,
                            run.note.c_str());
            }
            ::unlink(target.c_str());
            // Failed runs are kept too, so the last column can show 4/5.
            clients[which].runs.push_back(run);
        }
    }

    const double bytes = static_cast<double>(mib) * 1048576.0;
    std::printf("\n%s, %llu MiB, medians of %d rounds\n", serverName.c_str(),
                static_cast<unsigned long long>(mib), rounds);
    std::printf("%-22s %8s %10s %8s %10s %6s\n", "client", "wall s", "MiB/s", "CPU s", "peak MiB",
                "MD5 ok");
    for (const Client& client : clients) {
        if (client.runs.empty()) {
            std::printf("%-22s not installed\n", client.name.c_str());
            continue;
        }
        const Medians m = MediansOf(client);
        // The rate is the size over the median wall time: 1024 MiB in 2 s prints 512.0.
        std::printf("%-22s %8.2f %10.1f %8.2f %10.1f %3d/%zu\n", client.name.c_str(), m.wall,
                    m.wall > 0 ? bytes / 1048576.0 / m.wall : 0.0, m.cpu, m.peak, m.good,
                    client.runs.size());
    }
    const Medians ours = MediansOf(clients[0]);
    for (size_t other = 1; other < clients.size(); ++other) {
        const Medians theirs = MediansOf(clients[other]);
        // Without a good run on both sides the medians are 0 and a ratio would mean nothing.
        if (theirs.good == 0 || ours.good == 0) continue;
        std::printf("ours / %-15s wall %.2f x, CPU %.2f x, peak memory %.2f x\n",
                    clients[other].name.c_str(), ours.wall / theirs.wall, ours.cpu / theirs.cpu,
                    ours.peak / theirs.peak);
        const std::string server = serverName == "nginx" ? "nginx" : "stand-in";
        const std::string tool = other == 1 ? "aria2c" : "curl";
        const std::string work = "download-" + std::to_string(mib) + "mib-" + server;
        g_ratios.push_back({work + "-wall-vs-" + tool, ours.wall, theirs.wall,
                            "wall s, ours / " + clients[other].name});
        g_ratios.push_back({work + "-cpu-vs-" + tool, ours.cpu, theirs.cpu,
                            "CPU s, ours / " + clients[other].name});
    }
    return allGood;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the option loop, which would answer --client with the usage text.
    if (argc == 4 && std::strcmp(argv[1], "--client") == 0) return RunClient(argv[2], argv[3]);

    uint64_t mib = 1024;
    int rounds = 5;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        // An option given last, without its value, falls through to the usage text.
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            mib = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
            dir = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: download_bench [--size MiB] [--rounds N] [--dir FOLDER]\n");
            return 2;
        }
    }
    char self[4096] = {0};
    // readlink adds no closing zero; the zeroed buffer, with one byte held back, supplies it.
    // BenchServer starts this path again as the measured child.
    const ssize_t selfLength = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (selfLength <= 0) return 2;

    v7test::TempDir temp;
    if (dir.empty()) dir = temp.Path();
    const std::string served = dir + "/served";
    ::mkdir(served.c_str(), 0755);
    const std::string source = served + "/big.bin";
    std::printf("making a %llu MiB file...\n", static_cast<unsigned long long>(mib));
    MakeSource(source, mib);
    const std::string md5 = FileMd5(source);
    const std::string out = dir + "/out";
    ::mkdir(out.c_str(), 0755);

    bool allGood = true;
    {
        // The scope ends this server's life before nginx is started.
        v7test::TestServer server({served, false, {}});
        if (!server.Start()) {
            std::fprintf(stderr, "the stand-in server did not start: %s\n", server.Error().c_str());
            return 1;
        }
        // BenchServer stands left of the && so that it runs whatever allGood already holds.
        allGood = BenchServer("stand-in server", server.Url("/seg/big.bin"), self, out, md5, mib,
                              rounds) &&
                  allGood;
    }
    {
        v7test::NginxServer nginx;
        if (nginx.Start(served)) {
            allGood =
                BenchServer("nginx", nginx.Url("/big.bin"), self, out, md5, mib, rounds) && allGood;
        } else {
            std::printf("\nnginx: %s\n", nginx.Error().c_str());
        }
    }
    std::printf("\nsource MD5 %s\n", md5.c_str());
    for (const Ratio& r : g_ratios) v7bench::PrintRatio(r.work, r.ours, r.theirs, r.what);
    return allGood ? 0 : 1;
}

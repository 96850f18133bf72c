// Fetches the files of an update (50 files from 1 KiB to 64 MiB, sizes
// growing geometrically) from the stand-in server's patch service on loopback
// three ways: CDownloadThread (10 at a time, in this process), aria2c -j10 and
// curl --parallel --parallel-max 10 (child processes), in rounds whose order
// turns by one each time. Prints the medians of wall and CPU time, the
// connections each client opened for its requests (the stand-in server logs the
// client port of every request), checks the MD5 of every file each one fetched,
// and ends with the ratios ours / curl and ours / aria2c.
//
//   update_download_bench [--files N] [--max MiB] [--rounds N] [--plain] [--dir FOLDER]
//
// The files answer a range request with that range, as a static-file server does;
// --plain has them answer every request with the whole file (the stand-in's
// default), which leaves an information request nothing but to drop its
// connection once it is more than its 64 KiB.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "child_process.h"
#include "md5_hex.h"
#include "download_thread.h"
#include "test_server.h"
#include "updater_state.h"

namespace {

struct Measure {
    std::string name;
    bool ran = false;
    double wall = 0;
    double cpu = 0;
    int good = 0;  // files whose MD5 matches
    int connections = 0;
    int requests = 0;
    std::string note;
};

// Requests of the server's log since its last reset, and the client ports they came from.
void CountConnections(v7test::TestServer& server, Measure& m) {
    const std::string log = server.Log();
    std::set<std::string> peers;
    const std::regex peer(R"re("peer": *([0-9]+))re");
    m.requests = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), peer); it != std::sregex_iterator();
         ++it) {
        peers.insert((*it)[1].str());
        ++m.requests;
    }
    m.connections = int(peers.size());
}

using v7test::FileMd5;

void MakeFile(const std::string& path, uint64_t size, uint32_t seed) {
    std::vector<char> block(1 << 20);
    std::ofstream out(path, std::ios::binary);
    uint32_t x = seed;
    for (uint64_t done = 0; done < size;) {
        for (char& c : block) {
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 16);
        }
        const uint64_t part = std::min<uint64_t>(block.size(), size - done);
        out.write(block.data(), static_cast<std::streamsize>(part));
        done += part;
    }
}

bool RunProgram(const std::vector<std::string>& argv, Measure& m) {
    if (v7test::FindProgram(argv[0]).empty()) {
        m.note = argv[0] + " is not installed";
        return false;
    }
    const v7bench::ProgramRun run = v7bench::RunProgram(argv);
    if (!run.started) return false;
    m.wall = run.wall;
    m.cpu = run.cpu;
    m.ran = true;
    if (!run.ok) m.note = "exit status " + std::to_string(run.exitStatus);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 50;
    uint64_t maxMib = 64;
    int rounds = 5;
    bool plain = false;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--files") == 0 && i + 1 < argc) {
            count = std::max(2, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--max") == 0 && i + 1 < argc) {
            maxMib = std::max<uint64_t>(1, std::strtoull(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--plain") == 0) {
            plain = true;
        } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
            dir = argv[++i];
        } else {
            std::fprintf(
                stderr,
                "usage: update_download_bench [--files N] [--max MiB] [--rounds N] [--plain] [--dir FOLDER]\n");
            return 2;
        }
    }
    v7test::TempDir temp;
    if (dir.empty()) dir = temp.Path();
    const std::string tree = dir + "/tree";
    ::mkdir(tree.c_str(), 0755);

    std::vector<PatchFile> files;
    std::vector<std::string> md5s;
    double total = 0;
    const double ratio = std::pow(static_cast<double>(maxMib) * 1024.0, 1.0 / (count - 1));
    std::printf("making %d files...\n", count);
    for (int i = 0; i < count; ++i) {
        PatchFile file;
        file.strName = "f" + std::to_string(i) + ".dll";
        file.nSize = static_cast<uint64_t>(std::llround(1024.0 * std::pow(ratio, i)));
        MakeFile(tree + "/" + file.strName, file.nSize, 1000u + static_cast<uint32_t>(i));
        md5s.push_back(FileMd5(tree + "/" + file.strName));
        total += static_cast<double>(file.nSize);
        files.push_back(file);
    }

    v7test::TestServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "the stand-in server did not start: %s\n", server.Error().c_str());
        return 1;
    }
    // The patch service with the tree; no manifest is needed for the files. Its
    // files answer ranges as a static-file server does, unless --plain asks for
    // the whole file to every request.
    {
        const std::string setup = "{\"tree\": " + v7test::TestServer::Quote(tree) +
                                  ", \"ranges\": " + (plain ? "false" : "true") + "}";
        const std::string setupFile = dir + "/setup.json";
        std::ofstream(setupFile) << setup;
        Measure ignored;
        RunProgram({"curl", "-s", "-f", "--noproxy", "*", "-X", "POST", "--data-binary",
                    "@" + setupFile, server.Url("/__patch/setup")},
                   ignored);
        if (!ignored.note.empty()) {
            std::fprintf(stderr, "the patch service cannot be set up: %s\n", ignored.note.c_str());
            return 1;
        }
    }
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    auto url = [&](const PatchFile& file) {
        return "http://" + host + "/morvanex-idm/patch/" + file.strName + ".bin";
    };
    auto check = [&](const std::string& folder, Measure& m) {
        for (int i = 0; i < count; ++i) {
            const std::string path = folder + "/" + files[i].strName;
            m.good += FileMd5(path) == md5s[i];
            ::unlink(path.c_str());
        }
    };

    auto runOurs = [&](Measure& m) {
        m.name = "CDownloadThread (10 at once)";
        const std::string out = dir + "/v7";
        CUpdaterState state(nullptr);
        DownloadThreadSettings settings;
        settings.strPatchDir = out;
        settings.strServer = host;
        settings.proxy.nUseType = 0;
        std::mutex lock;
        int arrived = 0;
        const double cpu = v7bench::ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        {
            CDownloadThread thread(state, files, settings, [&](const DownloadEventData& event) {
                const std::lock_guard<std::mutex> guard(lock);
                arrived += event.nId == kDownloadEventArrived;
            });
            if (thread.Start()) thread.Join();
        }
        m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m.cpu = v7bench::ProcessCpuSeconds() - cpu;
        m.ran = true;
        if (arrived != count) m.note = std::to_string(arrived) + " arrived";
        check(out, m);
    };
    auto runAria = [&](Measure& m) {
        m.name = "aria2c -j10";
        const std::string out = dir + "/aria2";
        const std::string list = dir + "/aria2.txt";
        std::ofstream input(list);
        for (const PatchFile& file : files)
            input << url(file) << "\n  out=" << file.strName << "\n";
        input.close();
        RunProgram(
            {"aria2c", "-q", "-j10", "-x1", "--allow-overwrite=true", "--auto-file-renaming=false",
             "--no-conf", "--all-proxy=", "-d", out, "-i", list},
            m);
        check(out, m);
    };
    auto runCurl = [&](Measure& m) {
        m.name = "curl --parallel-max 10";
        const std::string out = dir + "/curl";
        ::mkdir(out.c_str(), 0755);
        const std::string config = dir + "/curl.txt";
        std::ofstream input(config);
        for (const PatchFile& file : files) {
            input << "url = \"" << url(file) << "\"\noutput = \"" << out << "/" << file.strName
                  << "\"\n";
        }
        input.close();
        RunProgram({"curl", "-s", "-f", "--noproxy", "*", "--parallel", "--parallel-max", "10",
                    "-K", config},
                   m);
        check(out, m);
    };

    // Rounds in turned order; the files are checked (and removed) after each run,
    // outside its times.
    const std::vector<std::function<void(Measure&)>> clients = {runOurs, runAria, runCurl};
    std::vector<std::vector<Measure>> all(clients.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < clients.size(); ++k) {
            const size_t which = (k + size_t(round)) % clients.size();
            Measure m;
            (void)server.Reset();
            clients[which](m);
            CountConnections(server, m);
            all[which].push_back(m);
        }
    }
    std::vector<Measure> results;
    for (const std::vector<Measure>& runs : all) {
        Measure median = runs.front();
        std::vector<double> walls, cpus;
        for (const Measure& m : runs) {
            walls.push_back(m.wall);
            cpus.push_back(m.cpu);
            median.ran = median.ran && m.ran;
            median.good = std::min(median.good, m.good);
            median.connections = std::max(median.connections, m.connections);
            median.requests = std::max(median.requests, m.requests);
            if (median.note.empty()) median.note = m.note;
        }
        median.wall = v7bench::Median(walls);
        median.cpu = v7bench::Median(cpus);
        results.push_back(median);
    }

    std::printf("\n%d rounds, medians\n%-30s %8s %8s %10s %14s  %s\n", rounds, "client", "wall s",
                "CPU s", "MiB/s", "connections", "files with the right MD5");
    bool allGood = true;
    for (const Measure& m : results) {
        if (!m.ran) {
            std::printf("%-30s %8s %8s %10s %14s  %s\n", m.name.c_str(), "-", "-", "-", "-",
                        m.note.c_str());
            continue;
        }
        allGood = allGood && m.good == count;
        const std::string connections =
            std::to_string(m.connections) + " / " + std::to_string(m.requests);
        std::printf("%-30s %8.2f %8.2f %10.1f %14s  %d of %d%s%s\n", m.name.c_str(), m.wall, m.cpu,
                    total / 1048576.0 / m.wall, connections.c_str(), m.good, count,
                    m.note.empty() ? "" : ", ", m.note.c_str());
    }
    std::printf(
        "\n%d files, %.1f MiB in all; connections / requests as the server saw them (most of a round)\n",
        count, total / 1048576.0);
    const Measure& ours = results[0];
    const std::string work = "update-" + std::to_string(count) + "-files";
    auto side = [&](const Measure& m, bool wall) { return m.ran ? (wall ? m.wall : m.cpu) : -1.0; };
    v7bench::PrintRatio(work + "-wall-vs-curl", side(ours, true), side(results[2], true),
                        "wall s, curl --parallel");
    v7bench::PrintRatio(work + "-cpu-vs-curl", side(ours, false), side(results[2], false),
                        "CPU s, curl --parallel");
    v7bench::PrintRatio(work + "-wall-vs-aria2c", side(ours, true), side(results[1], true),
                        "wall s, aria2c -j10");
    v7bench::PrintRatio(work + "-cpu-vs-aria2c", side(ours, false), side(results[1], false),
                        "CPU s, aria2c -j10");
    return allGood ? 0 : 1;
}

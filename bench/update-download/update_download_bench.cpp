// Fetches the files of an update (50 files from 1 KiB to 64 MiB, sizes
// growing geometrically) from the stand-in server's patch service on loopback
// three ways: CDownloadThread (10 at a time, in this process), aria2c -j10 and
// curl --parallel --parallel-max 10 (child processes). Prints wall time and
// throughput of each and checks the MD5 of every file each one fetched.
//
//   update_download_bench [--files N] [--max MiB] [--dir FOLDER]

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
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
#include "download_thread.h"
#include "test_server.h"
#include "updater_state.h"

namespace {

struct Measure {
    std::string name;
    bool ran = false;
    double wall = 0;
    int good = 0;  // files whose MD5 matches
    std::string note;
};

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
    m.ran = true;
    if (!run.ok) m.note = "exit status " + std::to_string(run.exitStatus);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 50;
    uint64_t maxMib = 64;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--files") == 0 && i + 1 < argc) {
            count = std::max(2, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--max") == 0 && i + 1 < argc) {
            maxMib = std::max<uint64_t>(1, std::strtoull(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
            dir = argv[++i];
        } else {
            std::fprintf(stderr, "usage: update_download_bench [--files N] [--max MiB] [--dir FOLDER]\n");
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
    // The patch service with the tree; no manifest is needed for the files.
    {
        const std::string setup = "{\"tree\": " + v7test::TestServer::Quote(tree) + "}";
        const std::string setupFile = dir + "/setup.json";
        std::ofstream(setupFile) << setup;
        Measure ignored;
        RunProgram({"curl", "-s", "-f", "--noproxy", "*", "-X", "POST", "--data-binary", "@" + setupFile,
                    server.Url("/__patch/setup")},
                   ignored);
        if (!ignored.note.empty()) {
            std::fprintf(stderr, "the patch service cannot be set up: %s\n", ignored.note.c_str());
            return 1;
        }
    }
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    auto url = [&](const PatchFile& file) { return "http://" + host + "/morvanex-idm/patch/" + file.strName + ".bin"; };
    auto check = [&](const std::string& folder, Measure& m) {
        for (int i = 0; i < count; ++i) {
            const std::string path = folder + "/" + files[i].strName;
            m.good += FileMd5(path) == md5s[i];
            ::unlink(path.c_str());
        }
    };

    std::vector<Measure> results(3);
    results[0].name = "CDownloadThread (10 at once)";
    {
        const std::string out = dir + "/v7";
        CUpdaterState state(nullptr);
        DownloadThreadSettings settings;
        settings.strPatchDir = out;
        settings.strServer = host;
        settings.proxy.nUseType = 0;
        std::mutex lock;
        int arrived = 0;
        const auto start = std::chrono::steady_clock::now();
        {
            CDownloadThread thread(state, files, settings, [&](const DownloadEventData& event) {
                const std::lock_guard<std::mutex> guard(lock);
                arrived += event.nId == kDownloadEventArrived;
            });
            if (thread.Start()) thread.Join();
        }
        results[0].wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        results[0].ran = true;
        if (arrived != count) results[0].note = std::to_string(arrived) + " arrived";
        check(out, results[0]);
    }

    results[1].name = "aria2c -j10";
    {
        const std::string out = dir + "/aria2";
        const std::string list = dir + "/aria2.txt";
        std::ofstream input(list);
        for (const PatchFile& file : files) input << url(file) << "\n  out=" << file.strName << "\n";
        input.close();
        RunProgram({"aria2c", "-q", "-j10", "-x1", "--allow-overwrite=true", "--auto-file-renaming=false", "--no-conf",
                    "--all-proxy=", "-d", out, "-i", list},
                   results[1]);
        check(out, results[1]);
    }

    results[2].name = "curl --parallel-max 10";
    {
        const std::string out = dir + "/curl";
        ::mkdir(out.c_str(), 0755);
        const std::string config = dir + "/curl.txt";
        std::ofstream input(config);
        for (const PatchFile& file : files) {
            input << "url = \"" << url(file) << "\"\noutput = \"" << out << "/" << file.strName << "\"\n";
        }
        input.close();
        RunProgram({"curl", "-s", "-f", "--noproxy", "*", "--parallel", "--parallel-max", "10", "-K", config},
                   results[2]);
        check(out, results[2]);
    }

    std::printf("\n%-30s %10s %12s  %s\n", "client", "wall s", "MiB/s", "files with the right MD5");
    bool allGood = true;
    for (const Measure& m : results) {
        if (!m.ran) {
            std::printf("%-30s %10s %12s  %s\n", m.name.c_str(), "-", "-", m.note.c_str());
            continue;
        }
        allGood = allGood && m.good == count;
        std::printf("%-30s %10.2f %12.1f  %d of %d%s%s\n", m.name.c_str(), m.wall, total / 1048576.0 / m.wall, m.good,
                    count, m.note.empty() ? "" : ", ", m.note.c_str());
    }
    std::printf("\n%d files, %.1f MiB in all\n", count, total / 1048576.0);
    return allGood ? 0 : 1;
}

// Downloads one large file (1 GiB by default) from the stand-in server on
// loopback three ways: CHttpDownload with 10 segments (in this process),
// aria2c -x10 -s10 and curl (child processes). Prints wall time, throughput
// and CPU time (user + system) of each, and checks every result's MD5.
//
//   download_bench [--size MiB] [--dir FOLDER]

#include <openssl/evp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "child_process.h"
#include "net/download/http_download.h"
#include "test_server.h"

namespace {

struct Measure {
    std::string name;
    bool ran = false;
    bool ok = false;
    double wall = 0;
    double cpu = 0;
    std::string md5;
    std::string note;
};

double Seconds(const timeval& tv)
{
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

std::string FileMd5(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return std::string();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    std::vector<char> buffer(1 << 20);
    size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) EVP_DigestUpdate(ctx, buffer.data(), got);
    std::fclose(f);
    unsigned char digest[16];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    char text[33];
    for (unsigned i = 0; i < length; ++i) std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
    return std::string(text, 32);
}

void MakeSource(const std::string& path, uint64_t mib)
{
    std::string block(1 << 20, '\0');
    uint32_t x = 12345;
    for (char& c : block) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    std::ofstream out(path, std::ios::binary);
    for (uint64_t i = 0; i < mib; ++i) {
        std::snprintf(&block[0], 32, "block %llu", static_cast<unsigned long long>(i));
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
}

// Runs a program and measures it; false when it cannot be started.
bool RunProgram(const std::vector<std::string>& argv, Measure& m)
{
    if (v7test::FindProgram(argv[0]).empty()) {
        m.note = argv[0] + " is not installed";
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    m.ran = true;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!m.ok) m.note = "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return true;
}

std::mutex g_lock;
std::condition_variable g_done;
bool g_reported = false;
int g_status = -1;

void OnResult(DownloadResult* result, void*)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_status = result->nStatus;
    g_reported = true;
    g_done.notify_all();
}

void RunDownloader(const std::string& url, const std::string& target, Measure& m)
{
    CHttpDownload download;
    if (!download.Init(&OnResult, nullptr)) return;
    ProxySettings direct;
    direct.nUseType = 0;
    download.SetProxy(direct);
    download.SetMaxSegments(10);
    struct rusage before {}, after {};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    if (!download.AddFile(1, url, target)) return;
    download.Start();
    {
        std::unique_lock<std::mutex> lock(g_lock);
        g_done.wait(lock, [] { return g_reported; });
    }
    m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    getrusage(RUSAGE_SELF, &after);
    download.Abort();
    download.Stop();
    m.cpu = Seconds(after.ru_utime) - Seconds(before.ru_utime) + Seconds(after.ru_stime) - Seconds(before.ru_stime);
    m.ran = true;
    m.ok = g_status == kDownloadDone;
    if (!m.ok) m.note = "status " + std::to_string(g_status);
}

}  // namespace

int main(int argc, char** argv)
{
    uint64_t mib = 1024;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            mib = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
            dir = argv[++i];
        } else {
            std::fprintf(stderr, "usage: download_bench [--size MiB] [--dir FOLDER]\n");
            return 2;
        }
    }
    v7test::TempDir temp;
    if (dir.empty()) dir = temp.Path();
    const std::string served = dir + "/served";
    ::mkdir(served.c_str(), 0755);
    const std::string source = served + "/big.bin";
    std::printf("making a %llu MiB file...\n", static_cast<unsigned long long>(mib));
    MakeSource(source, mib);
    const std::string md5 = FileMd5(source);

    v7test::TestServer server({served, false, {}});
    if (!server.Start()) {
        std::fprintf(stderr, "the stand-in server did not start: %s\n", server.Error().c_str());
        return 1;
    }
    const std::string url = server.Url("/seg/big.bin");
    const std::string out = dir + "/out";
    ::mkdir(out.c_str(), 0755);

    std::vector<Measure> results(3);
    results[0].name = "CHttpDownload, 10 segments";
    RunDownloader(url, out + "/v7.bin", results[0]);
    results[0].md5 = FileMd5(out + "/v7.bin");
    ::unlink((out + "/v7.bin").c_str());

    results[1].name = "aria2c -x10 -s10";
    RunProgram({"aria2c", "-q", "-x10", "-s10", "--allow-overwrite=true", "--auto-file-renaming=false",
                "--no-conf", "--all-proxy=", "-d", out, "-o", "aria2.bin", url},
               results[1]);
    results[1].md5 = FileMd5(out + "/aria2.bin");
    ::unlink((out + "/aria2.bin").c_str());

    results[2].name = "curl";
    RunProgram({"curl", "-s", "-f", "--noproxy", "*", "-o", out + "/curl.bin", url}, results[2]);
    results[2].md5 = FileMd5(out + "/curl.bin");
    ::unlink((out + "/curl.bin").c_str());

    const double bytes = static_cast<double>(mib) * 1048576.0;
    std::printf("\n%-28s %10s %12s %10s  %s\n", "client", "wall s", "MiB/s", "CPU s", "MD5");
    bool allGood = true;
    for (const Measure& m : results) {
        if (!m.ran) {
            std::printf("%-28s %10s %12s %10s  %s\n", m.name.c_str(), "-", "-", "-", m.note.c_str());
            continue;
        }
        const bool digestOk = m.md5 == md5;
        allGood = allGood && m.ok && digestOk;
        std::printf("%-28s %10.2f %12.1f %10.2f  %s%s%s\n", m.name.c_str(), m.wall, bytes / 1048576.0 / m.wall,
                    m.cpu, digestOk ? "ok" : "WRONG", m.ok ? "" : ", ", m.note.c_str());
    }
    std::printf("\nsource MD5 %s, %llu MiB\n", md5.c_str(), static_cast<unsigned long long>(mib));
    return allGood ? 0 : 1;
}

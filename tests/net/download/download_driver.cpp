// A small program around the downloader for the tests that need a process of
// its own: one that is killed in the middle of a download, or one that runs
// with a file-size limit.
//
//   download_driver [--segments N] [--fsize BYTES] [--replace] [--proxy HOST:PORT]
//                   --file URL PATH [--file URL PATH ...]
//
// Prints "RESULT <id> <status> <value> <text>" per file (ids from 1) and
// "END"; exits with 0 when every file is done, 1 otherwise, 2 on bad usage.

#include <signal.h>
#include <sys/resource.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "net/download/http_download.h"

namespace {

std::mutex g_lock;
std::condition_variable g_changed;
size_t g_reported = 0;
bool g_allDone = true;

void OnResult(DownloadResult* result, void* /*userData*/) {
    std::lock_guard<std::mutex> guard(g_lock);
    std::printf("RESULT %d %d %llu %s\n", result->nFileId, result->nStatus,
                static_cast<unsigned long long>(result->nValue), result->strText.c_str());
    std::fflush(stdout);
    if (result->nStatus != kDownloadDone) g_allDone = false;
    ++g_reported;
    g_changed.notify_all();
}

}  // namespace

int main(int argc, char** argv) {
    int segments = 10;
    long long fileSizeLimit = -1;
    bool replace = false;
    std::string proxy;
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--segments" && i + 1 < argc) {
            segments = std::atoi(argv[++i]);
        } else if (arg == "--fsize" && i + 1 < argc) {
            fileSizeLimit = std::atoll(argv[++i]);
        } else if (arg == "--replace") {
            replace = true;
        } else if (arg == "--proxy" && i + 1 < argc) {
            proxy = argv[++i];
        } else if (arg == "--file" && i + 2 < argc) {
            files.emplace_back(argv[i + 1], argv[i + 2]);
            i += 2;
        } else {
            std::fprintf(stderr, "download_driver: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (files.empty()) return 2;
    if (fileSizeLimit >= 0) {
        // Writes past the limit fail (EFBIG) instead of ending the process.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(fileSizeLimit);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    }

    CHttpDownload download;
    if (!download.Init(&OnResult, nullptr)) return 2;
    ProxySettings settings;
    settings.nUseType = proxy.empty() ? 0 : 2;
    settings.strServer = proxy;
    download.SetProxy(settings);
    download.SetMaxSegments(segments);
    download.SetMaxDownloads(static_cast<int>(files.size()));
    download.SetReplaceExisting(replace);
    for (size_t i = 0; i < files.size(); ++i) {
        if (!download.AddFile(static_cast<int>(i + 1), files[i].first, files[i].second)) {
            std::printf("RESULT %zu -1 0 refused\n", i + 1);
            return 1;
        }
    }
    download.Start();
    {
        std::unique_lock<std::mutex> lock(g_lock);
        g_changed.wait(lock, [&] { return g_reported >= files.size(); });
    }
    download.Abort();
    download.Stop();
    std::printf("END\n");
    std::fflush(stdout);
    return g_allDone ? 0 : 1;
}

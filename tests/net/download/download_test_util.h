#pragma once
// Small helpers of the download tests: reproducible file contents, digests,
// and the downloader's reports.

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "md5_hex.h"
#include "net/download/http_download.h"

namespace dltest {

// Bytes that differ at every offset, so that a byte at a wrong place shows.
inline std::string Pattern(size_t size, unsigned seed = 1) {
    std::string data(size, '\0');
    uint32_t x = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = static_cast<char>((x >> 16) & 0xff);
    }
    return data;
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

inline void WriteAll(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// Hex MD5 of a file ("" when it cannot be read) and of a text.
using v7test::FileMd5;
inline std::string FileMd5FromText(const std::string& data) { return v7test::TextMd5(data); }

// The bytes done that a state file records (its third line); 0 when it
// cannot be read.
inline uint64_t StateBytesDone(const std::string& path) {
    std::ifstream in(path);
    std::string url, size, done;
    if (!std::getline(in, url) || !std::getline(in, size) || !std::getline(in, done)) return 0;
    return std::strtoull(done.c_str(), nullptr, 10);
}

// Waits until the state file beside `target` records at least `bytes`.
inline bool WaitForProgress(const std::string& target, uint64_t bytes, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (StateBytesDone(target + ".cfg") >= bytes) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The downloader's reports, collected from its threads.
class Collector {
public:
    struct Entry {
        DownloadResult result;
        std::thread::id thread;
    };

    static void OnResult(DownloadResult* result, void* self) {
        auto* collector = static_cast<Collector*>(self);
        std::lock_guard<std::mutex> guard(collector->m_lock);
        collector->m_entries.push_back({*result, std::this_thread::get_id()});
        collector->m_changed.notify_all();
    }

    static void OnProgress(int /*id*/, double total, double done, double /*speed*/, void* self) {
        auto* collector = static_cast<Collector*>(self);
        std::lock_guard<std::mutex> guard(collector->m_lock);
        ++collector->m_nProgress;
        collector->m_lastTotal = total;
        collector->m_lastDone = done;
    }

    // Waits until `count` reports are in; false after `seconds`.
    bool WaitFor(size_t count, int seconds) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(seconds),
                                  [&] { return m_entries.size() >= count; });
    }

    std::vector<Entry> Entries() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_entries;
    }

    std::vector<int> Statuses() {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<int> statuses;
        for (const Entry& e : m_entries) statuses.push_back(e.result.nStatus);
        return statuses;
    }

    int ProgressCount() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_nProgress;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
    int m_nProgress = 0;
    double m_lastTotal = 0;
    double m_lastDone = 0;
};

// Readies `download` with its reports going to `results` and direct
// connections (no proxy of the machine that runs the tests).
[[nodiscard]] inline bool InitDirect(CHttpDownload& download, Collector& results) {
    if (!download.Init(&Collector::OnResult, &results)) return false;
    ProxySettings direct;
    direct.nUseType = 0;
    download.SetProxy(direct);
    return true;
}

// The bytes that a child process handed to write calls in its whole life (wchar of
// /proc/PID/io), read once it has ended and before it is reaped, when the count is final
// whatever ended it; -1 when it does not end within `seconds` or the count cannot be read.
// For the download driver these are the bytes it stored in the data file, besides a few
// hundred of each state save and output line.
inline long long BytesWrittenByEndedChild(pid_t pid, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        siginfo_t info{};
        // WNOWAIT leaves the ended child a zombie, whose /proc entry keeps its counts.
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
            return -1;
        if (info.si_pid == pid) break;
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value) {
        if (name == "wchar:") return value;
    }
    return -1;
}

// Runs the download driver (`argv[0]`) until it prints END, within `seconds`,
// and returns every line it printed; a start that fails or a driver that does
// not finish fails the test. With `written`, the bytes the driver wrote in all
// (BytesWrittenByEndedChild; -1 when they cannot be counted).
inline std::vector<std::string> RunDriver(const std::vector<std::string>& argv, int seconds,
                                          long long* written = nullptr) {
    v7test::ChildProcess driver;
    std::string error;
    std::vector<std::string> lines;
    if (!driver.Start(argv, {}, "", error)) {
        ADD_FAILURE() << error;
        return lines;
    }
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!driver.ReadLine(line, 1000)) continue;
        lines.push_back(line);
        if (line == "END") break;
    }
    if (lines.empty() || lines.back() != "END") ADD_FAILURE() << "the driver did not finish";
    if (written != nullptr) *written = BytesWrittenByEndedChild(driver.Pid(), 10);
    return lines;
}

// The last "RESULT" line of a driver's output, or empty.
inline std::string ResultLine(const std::vector<std::string>& lines) {
    std::string result;
    for (const std::string& line : lines)
        if (line.rfind("RESULT", 0) == 0) result = line;
    return result;
}

}  // namespace dltest

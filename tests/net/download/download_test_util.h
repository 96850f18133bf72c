#pragma once
// Small helpers of the download tests: reproducible file contents, digests,
// and the downloader's reports.

#include <openssl/evp.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/download/http_download.h"

namespace dltest {

// Bytes that differ at every offset, so that a byte at a wrong place shows.
inline std::string Pattern(size_t size, unsigned seed = 1)
{
    std::string data(size, '\0');
    uint32_t x = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = static_cast<char>((x >> 16) & 0xff);
    }
    return data;
}

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

inline void WriteAll(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// Hex MD5 of a file ("" when it cannot be read).
inline std::string FileMd5(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return std::string();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    static char buffer[1 << 20];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), f)) > 0) EVP_DigestUpdate(ctx, buffer, got);
    std::fclose(f);
    unsigned char digest[16];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

// Hex MD5 of a text.
inline std::string FileMd5FromText(const std::string& data)
{
    unsigned char digest[16];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

// The downloader's reports, collected from its threads.
class Collector {
public:
    struct Entry {
        DownloadResult result;
        std::thread::id thread;
    };

    static void OnResult(DownloadResult* result, void* self)
    {
        auto* collector = static_cast<Collector*>(self);
        std::lock_guard<std::mutex> guard(collector->m_lock);
        collector->m_entries.push_back({*result, std::this_thread::get_id()});
        collector->m_changed.notify_all();
    }

    static void OnProgress(int /*id*/, double total, double done, double /*speed*/, void* self)
    {
        auto* collector = static_cast<Collector*>(self);
        std::lock_guard<std::mutex> guard(collector->m_lock);
        ++collector->m_nProgress;
        collector->m_lastTotal = total;
        collector->m_lastDone = done;
    }

    // Waits until `count` reports are in; false after `seconds`.
    bool WaitFor(size_t count, int seconds)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(seconds), [&] { return m_entries.size() >= count; });
    }

    std::vector<Entry> Entries()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_entries;
    }

    std::vector<int> Statuses()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<int> statuses;
        for (const Entry& e : m_entries) statuses.push_back(e.result.nStatus);
        return statuses;
    }

    int ProgressCount()
    {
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
[[nodiscard]] inline bool InitDirect(CHttpDownload& download, Collector& results)
{
    if (!download.Init(&Collector::OnResult, &results)) return false;
    ProxySettings direct;
    direct.nUseType = 0;
    download.SetProxy(direct);
    return true;
}

}  // namespace dltest

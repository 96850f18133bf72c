#pragma once
// What the uploader tests share: reproducible file contents, the digest text
// of the upload protocol, and the results and progress reports as the
// uploader's callbacks deliver them.
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <openssl/md5.h>

#include "net/upload/file_md5.h"
#include "net/upload/http_upload.h"
#include "platform/core/text_encoding.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

using namespace std::chrono_literals;

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string data(size, '\0');
    for (char& c : data) {
        c = static_cast<char>(random());
    }
    return data;
}

inline std::string DigestOf(const std::string& data) {
    std::array<unsigned char, 16> digest{};
    MD5(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data());
    return DigestToText(digest);
}

std::u16string U16(const std::string& text) { return v7::platform::Utf8ToUtf16(text); }

// Results and progress reports as the callbacks deliver them.
class Reports {
public:
    void OnResult(const UploadResult& result) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_results.push_back(result);
        m_cv.notify_all();
    }
    void OnProgress(int fileId, double total, double sent, std::thread::id thread) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_progress.push_back({fileId, total, sent, thread});
        m_cv.notify_all();
    }
    // Waits until `count` results have come; false after `timeout`.
    // The default wait is long: it only runs out when something is wrong, and a
    // machine under heavy load may take many seconds for a few requests.
    bool WaitResults(std::size_t count, std::chrono::milliseconds timeout = 60s) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [&] { return m_results.size() >= count; });
    }
    bool WaitProgress(std::size_t count, std::chrono::milliseconds timeout = 60s) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [&] { return m_progress.size() >= count; });
    }
    std::vector<UploadResult> Results() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_results;
    }
    std::vector<int> Codes() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> codes;
        for (const UploadResult& r : m_results) {
            codes.push_back(r.nCode);
        }
        return codes;
    }
    struct Progress {
        int nFileId;
        double dTotal;
        double dSent;
        std::thread::id thread;
    };
    std::vector<Progress> ProgressReports() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_progress;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<UploadResult> m_results;
    std::vector<Progress> m_progress;
};

}  // namespace

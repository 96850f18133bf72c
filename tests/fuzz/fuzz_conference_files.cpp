// The conference client's files from outside: any bytes as the launcher's
// conference parameters read without a toolkit assertion or a crash into
// values within their ranges, and any bytes as a recording folder's tmp.ini
// read into options that, written again, read back the same.

#include <unistd.h>
#include <wx/debug.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/conf_config.h"
#include "fuzz_support.h"
#include "util/log_engine.h"

namespace {

void AbortOnAssertion(const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
    std::fprintf(stderr, "toolkit assertion at %s:%d: %s %s\n", file.utf8_string().c_str(), line,
                 cond.utf8_string().c_str(), msg.utf8_string().c_str());
    std::abort();
}

// A folder of this process's own for the input's file and the rewritten one,
// removed at the end.
struct TempFolder {
    TempFolder() {
        char pattern[] = "/tmp/v7-fuzz-conf-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) v7fuzz::Fail("no temporary folder");
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const std::string& Folder() {
    static const TempFolder folder;
    return folder.path;
}

wxString WriteInput(const uint8_t* data, size_t size) {
    const std::string path = Folder() + "/input.ini";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) v7fuzz::Fail("input file not written");
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
    return wxString::FromUTF8(path);
}

bool SameOptions(const meetingdesk::RecordTraceOption& a, const meetingdesk::RecordTraceOption& b) {
    RecordTraceParams x;
    RecordTraceParams y;
    a.ExportFlat(&x);
    b.ExportFlat(&y);
    return std::memcmp(&x, &y, offsetof(RecordTraceParams, MP4Folder)) == 0 && a.MP4Folder == b.MP4Folder &&
           a.SaveDestFolder == b.SaveDestFolder && a.BannerImagePathName == b.BannerImagePathName;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = (wxSetAssertHandler(&AbortOnAssertion), true);
    (void)installed;
    const wxString path = WriteInput(data, size);

    meetingdesk::CSessionConfig session;
    if (session.Open(path) && session.Read()) {
        V7_FUZZ_CHECK(session.GetVideoQuality() >= 0 && session.GetVideoQuality() <= 4);
        const int bps = session.GetVideoMaxBps();
        V7_FUZZ_CHECK(bps == 384 || bps == 512 || bps == 768 || bps == 1024 || bps == 2048);
        V7_FUZZ_CHECK(session.GetAutoClearTOC());
        wxString url;
        V7_FUZZ_CHECK(!session.GetShow3rdTable() || session.ReadString(wxT("/Properties/URL"), &url));
        V7_FUZZ_CHECK(HxLogGetServerPort() >= 0 && HxLogGetServerPort() <= 65535);
    }

    meetingdesk::RecordTraceCfg first;
    V7_FUZZ_CHECK(first.Load(path));
    const std::string again = Folder() + "/again.ini";
    ::unlink(again.c_str());
    V7_FUZZ_CHECK(meetingdesk::RecordTraceCfg().Save(wxString::FromUTF8(again), first.GetOption()));
    meetingdesk::RecordTraceCfg second;
    V7_FUZZ_CHECK(second.Load(wxString::FromUTF8(again)));
    V7_FUZZ_CHECK(SameOptions(first.GetOption(), second.GetOption()));
    return 0;
}

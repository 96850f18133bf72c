// The conference client's files from outside: any bytes as the launcher's
// conference parameters read without a toolkit assertion or a crash into
// values within their ranges, and any bytes as a recording folder's tmp.ini
// read into options that, written again, read back the same.

#include <unistd.h>
#include <wx/debug.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "logic/core/conf_config.h"
#include "fuzz_wx_support.h"
#include "popups/log_engine.h"

namespace {

wxString WriteInput(const uint8_t* data, size_t size) {
    return wxString::FromUTF8(v7fuzz::WriteInputFile("input.ini", data, size));
}

bool SameOptions(const meetingdesk::RecordTraceOption& a, const meetingdesk::RecordTraceOption& b) {
    RecordTraceParams x;
    RecordTraceParams y;
    a.ExportFlat(&x);
    b.ExportFlat(&y);
    return std::memcmp(&x, &y, offsetof(RecordTraceParams, MP4Folder)) == 0 &&
           a.MP4Folder == b.MP4Folder && a.SaveDestFolder == b.SaveDestFolder &&
           a.BannerImagePathName == b.BannerImagePathName;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = (wxSetAssertHandler(&v7fuzz::AbortOnAssertion), true);
    (void)installed;
    const wxString path = WriteInput(data, size);

    meetingdesk::CSessionConfig session;
    if (session.Open(path) && session.Read()) {
        V7_FUZZ_CHECK(session.GetVideoQuality() >= 0 && session.GetVideoQuality() <= 4);
        const int bps = session.GetVideoMaxBps();
        V7_FUZZ_CHECK(bps == 384 || bps == 512 || bps == 768 || bps == 1024 || bps == 2048);
        V7_FUZZ_CHECK(session.GetAutoClearTOC());
        wxString url;
        V7_FUZZ_CHECK(!session.GetShow3rdTable() ||
                      session.ReadString(wxT("/Properties/URL"), &url));
        V7_FUZZ_CHECK(HxLogGetServerPort() >= 0 && HxLogGetServerPort() <= 65535);
    }

    meetingdesk::RecordTraceCfg first;
    V7_FUZZ_CHECK(first.Load(path));
    const std::string again = v7fuzz::TempFolder() + "/again.ini";
    ::unlink(again.c_str());
    V7_FUZZ_CHECK(meetingdesk::RecordTraceCfg().Save(wxString::FromUTF8(again), first.GetOption()));
    meetingdesk::RecordTraceCfg second;
    V7_FUZZ_CHECK(second.Load(wxString::FromUTF8(again)));
    V7_FUZZ_CHECK(SameOptions(first.GetOption(), second.GetOption()));
    return 0;
}

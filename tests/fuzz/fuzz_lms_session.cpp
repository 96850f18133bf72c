// The LMS session file: any bytes load or are refused; a loaded session keeps its areas
// within their cap, split at every "~~", and its default area index inside them (or 0).

#include <unistd.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "publishing/bb_session_xml.h"

namespace {

const std::string& SessionPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/v7-fuzz-session-XXXXXX";
        if (!::mkdtemp(pattern)) v7fuzz::Fail("no temporary folder");
        static const std::string folder = pattern;
        std::atexit([] { std::filesystem::remove_all(folder); });
        return folder + "/session.xml";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static wxLogNull quiet;  // the parser's reports of broken input
    const std::string& path = SessionPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    V7_FUZZ_CHECK(file && std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0);

    player::BBSessionXml session;
    if (!session.Load(wxString::FromUTF8(path))) {
        V7_FUZZ_CHECK(!session.IsLoaded() && session.defaultAreaIndex == 0);
        return 0;
    }
    V7_FUZZ_CHECK(session.lmsKind == "Blackboard");
    V7_FUZZ_CHECK(session.areas.size() <= player::BBSessionXml::kMaxAreas);
    V7_FUZZ_CHECK(session.defaultAreaIndex == 0 ||
                  static_cast<size_t>(session.defaultAreaIndex) < session.areas.size());
    // Split at every "~~": no key or label holds one.
    for (const auto& area : session.areas)
        V7_FUZZ_CHECK(!area.first.Contains("~~") && !area.second.Contains("~~"));
    return 0;
}

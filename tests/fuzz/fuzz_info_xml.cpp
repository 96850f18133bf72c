// info.xml from a container: any bytes load or are refused with a message (what loads
// passed the check an opening makes first); a loaded description is the tree the toolkit's
// own load makes of the same bytes, reads its chapters and saves, and what it saved loads
// again with as many chapters.

#include <unistd.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "document/chapter_node.h"
#include "document/pl7_info_profile.h"
#include "fuzz_support.h"

namespace {

const std::string& InfoPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/v7-fuzz-info-XXXXXX";
        if (!::mkdtemp(pattern)) v7fuzz::Fail("no temporary folder");
        static const std::string folder = pattern;
        std::atexit([] { std::filesystem::remove_all(folder); });
        return folder + "/info.xml";
    }();
    return path;
}

size_t ChapterCount(const player::PL7InfoProfile& profile) {
    player::ChapterNodeList chapters;
    chapters.LoadFrom(profile.FindNode("Info/Recording/Chapter"));
    return chapters.GetCount();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static wxLogNull quiet;  // the parser's and the nodes' reports of broken input
    const std::string& path = InfoPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    V7_FUZZ_CHECK(file && std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0);

    // What loads passed the check an opening makes first.
    const bool taken = player::PL7InfoProfile::CheckDescription(wxString::FromUTF8(path), nullptr);
    player::PL7InfoProfile profile;
    if (!profile.Load(wxString::FromUTF8(path))) {
        V7_FUZZ_CHECK(!profile.IsLoaded());
        V7_FUZZ_CHECK(profile.SaveIfLoaded());
        return 0;
    }
    V7_FUZZ_CHECK(taken);
    {
        // The reader builds its tree in its own walk over the bytes: the toolkit's own.
        wxXmlDocument theirs;
        wxMemoryInputStream bytes(data, size);
        V7_FUZZ_CHECK(theirs.Load(bytes, "UTF-8", wxXMLDOC_NONE));
        wxMemoryOutputStream text;
        std::string expected;
        if (theirs.Save(text, wxXML_NO_INDENTATION)) {
            expected.resize(text.GetLength());
            text.CopyTo(expected.data(), expected.size());
        }
        V7_FUZZ_CHECK(profile.Snapshot() == expected);
    }
    const size_t chapters = ChapterCount(profile);
    V7_FUZZ_CHECK(profile.Save());
    player::PL7InfoProfile again;
    V7_FUZZ_CHECK(again.Load(wxString::FromUTF8(path)));
    V7_FUZZ_CHECK(ChapterCount(again) == chapters);
    return 0;
}

// A .zyph container from outside: any bytes open or are refused; whatever is unpacked
// lies inside its work folder, as regular files and folders only, and nothing else
// appears in the player's folder.

#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "document/remove_dir_traverser.h"
#include "document/unzip_archive_wrap.h"
#include "document/work_dir.h"
#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;

// What one input may unpack at most.
constexpr std::uint64_t kFreeSpace = 64ull << 20;

// A home folder of the target's own, so that the profile and the player's folder are.
const std::string& Home() {
    static const std::string home = [] {
        char pattern[] = "/tmp/v7-fuzz-zyph-XXXXXX";
        if (!::mkdtemp(pattern)) v7fuzz::Fail("no temporary folder");
        static const std::string folder = pattern;
        ::setenv("HOME", folder.c_str(), 1);
        ::unsetenv("XDG_DOCUMENTS_DIR");
        ::unsetenv("XDG_CONFIG_HOME");
        if (!wxInitialize()) v7fuzz::Fail("the toolkit's base does not start");
        std::atexit([] { fs::remove_all(folder); });
        return folder;
    }();
    return home;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static wxLogNull quiet;
    const std::string path = Home() + "/in.zyph";
    FILE* file = std::fopen(path.c_str(), "wb");
    V7_FUZZ_CHECK(file && std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0);

    wxString work;
    {
        // The work folder is kept also when info.xml fails half-way, as the player does.
        player::UnzipArchiveWrap info(wxString::FromUTF8(path));
        (void)info.ExtractNamedFile("info.xml");
        work = info.GetWorkDir();
    }
    player::UnzipArchiveWrap all(wxString::FromUTF8(path));
    all.SetWorkDir(work);
    all.SetFreeSpaceProbe([](const wxString&) { return kFreeSpace; });
    all.ExtractAllFiles("info.xml");
    work = all.GetWorkDir();

    const fs::path player(std::string(player::GetPlayerFolder().utf8_str()));
    if (!work.empty()) {
        const fs::path root(std::string(work.utf8_str()));
        V7_FUZZ_CHECK(root.parent_path() == player);
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const fs::file_status status = entry.symlink_status();
            V7_FUZZ_CHECK(fs::is_regular_file(status) || fs::is_directory(status));
        }
    }
    std::error_code error;
    size_t folders = 0;
    for (const auto& entry : fs::directory_iterator(player, error)) {
        V7_FUZZ_CHECK(!work.empty() && entry.path() == fs::path(std::string(work.utf8_str())));
        ++folders;
    }
    V7_FUZZ_CHECK(folders <= 1);
    for (const auto& entry : fs::directory_iterator(Home())) {
        const std::string name = entry.path().filename().string();
        V7_FUZZ_CHECK(name == "in.zyph" ||
                      player.string().rfind(entry.path().string() + "/", 0) == 0);
    }
    if (!work.empty()) player::RemoveFolderTree(work);
    return 0;
}

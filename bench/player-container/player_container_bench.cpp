// Opening and saving a recording container of 1 GB, stored: the player's packing
// (SaveZyphContainer: written beside the target, then renamed over it) beside `zip -0 -r`
// of the same work folder, and the player's unpacking (info.xml first, then the rest,
// as an opening does) beside `unzip` of the same container, in one run, the tools taking
// turns over several rounds; medians and the ratios ours / theirs.
//
// Usage: bench_player_container [--megabytes N] [--rounds N] [--folder PATH]
//   (default 1024, 3 and a folder under /tmp; the folder needs about 5 times N of space)

#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/unzip_archive_wrap.h"
#include "document/zyph_packer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The requested size is split evenly over these files.
constexpr int kMediaFiles = 8;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes a copy, so the caller's order is kept. An even count gives the upper of the two middle
// values, and no values give 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Wraps a path for the shell. A quote inside closes the string, adds an escaped quote and opens it
// again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// True when the shell ran the command and it ended with exit code 0.
bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Bytes no compressor would shrink, quickly: a xorshift stream.
void WriteNoise(const fs::path& path, std::uint64_t bytes, std::uint64_t seed) {
    std::ofstream out(path, std::ios::binary);
    // 65536 words of 8 bytes, so files are written in pieces of 512 KB.
    std::vector<std::uint64_t> block(1 << 16);
    // A xorshift stream that starts at 0 stays at 0; the + 1 keeps seed 0 usable. Different seeds
    // give files that don't repeat one another.
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (std::uint64_t written = 0; written < bytes;) {
        for (auto& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        // The last piece is cut to what is left: a picture of 20000 bytes takes one write of
        // 20000, though a whole block was generated.
        const std::uint64_t size =
            std::min<std::uint64_t>(bytes - written, block.size() * sizeof(block[0]));
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(size));
        written += size;
    }
}

// The work folder of a recording: info.xml, pictures and kMediaFiles media files.
void MakeWorkFolder(const fs::path& folder, std::uint64_t megabytes) {
    fs::create_directories(folder / "media");
    fs::create_directories(folder / "index");
    std::ofstream(folder / "info.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Info><Recording/></Info>\n";
    for (int i = 0; i < 20; ++i)
        WriteNoise(folder / "index" / ("s" + std::to_string(i) + ".jpg"), 20000, 100 + i);
    // The default 1024 MB gives 134217728 bytes per file. A megabyte divides by 8, so no remainder
    // is lost.
    const std::uint64_t each = megabytes * 1024 * 1024 / kMediaFiles;
    for (int i = 0; i < kMediaFiles; ++i)
        WriteNoise(folder / "media" / ("c" + std::to_string(i) + ".mp4"), each, i + 1);
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t megabytes = 1024;
    int rounds = 3;
    std::string base;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--megabytes"))
            megabytes = std::strtoull(argv[i + 1], nullptr, 10);
        if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--folder")) base = argv[i + 1];
    }
    // Without --folder a new folder is made under /tmp; a given one is used as it stands.
    if (base.empty()) {
        char pattern[] = "/tmp/bench-player-container-XXXXXX";
        if (!::mkdtemp(pattern)) return 1;
        base = pattern;
    }
    wxInitializer toolkit;
    if (!toolkit.IsOk()) return 1;
    // Silences the toolkit's log messages while this object lives, to the end of main.
    wxLogNull quiet;
    const fs::path root = base;
    const fs::path work = root / "work";
    std::printf("making a work folder of %llu MB in %s\n",
                static_cast<unsigned long long>(megabytes), base.c_str());
    MakeWorkFolder(work, megabytes);

    const fs::path ours = root / "ours.zyph";
    const fs::path theirs = root / "theirs.zyph";
    std::vector<double> packOurs, packZip, openOurs, openUnzip;
    for (int round = 0; round < rounds; ++round) {
        // Removed outside the timing, so each round writes a new container.
        fs::remove(ours);
        auto start = Clock::now();
        if (!player::SaveZyphContainer(wxString::FromUTF8(work.string()),
                                       wxString::FromUTF8(ours.string()), nullptr)) {
            std::fprintf(stderr, "the player's packing failed\n");
            return 1;
        }
        packOurs.push_back(Since(start));

        // zip updates an archive that already exists, which is different work from making one, so
        // the old file has to go first.
        fs::remove(theirs);
        start = Clock::now();
        // Changing into the work folder makes the entry names relative to it; -0 stores without
        // compressing.
        if (!Run("cd " + Quote(work.string()) + " && zip -0 -r -q " + Quote(theirs.string()) +
                 " ."))
            return 1;
        packZip.push_back(Since(start));

        const fs::path unpacked = root / "unpacked";
        fs::remove_all(unpacked);
        start = Clock::now();
        {
            // The inner block closes both archives before the clock is read, so closing them
            // counts as part of opening a recording.
            player::UnzipArchiveWrap first(wxString::FromUTF8(ours.string()));
            first.SetWorkDir(wxString::FromUTF8(unpacked.string()));
            player::UnzipArchiveWrap rest(wxString::FromUTF8(ours.string()));
            rest.SetWorkDir(wxString::FromUTF8(unpacked.string()));
            // The order is that of a real opening, info.xml ahead of the rest; if it fails, the
            // second extraction isn't tried.
            if (!first.ExtractNamedFile("info.xml") || !rest.ExtractAllFiles("info.xml")) {
                std::fprintf(stderr, "the player's unpacking failed\n");
                return 1;
            }
        }
        openOurs.push_back(Since(start));

        const fs::path tool = root / "unzipped";
        fs::remove_all(tool);
        start = Clock::now();
        // unzip reads the player's own container, not zip's, so both sides unpack the same bytes.
        if (!Run("unzip -q -o " + Quote(ours.string()) + " -d " + Quote(tool.string()))) return 1;
        openUnzip.push_back(Since(start));
        // At this point the work folder, two containers and two unpacked copies exist, about five
        // times the data. Dropping the copies keeps the next round within that.
        fs::remove_all(unpacked);
        fs::remove_all(tool);
    }
    const double mb = static_cast<double>(megabytes);
    std::printf("%-28s %10s %10s %8s\n", "", "ours s", "tool s", "ratio");
    // A ratio above 1 means the player took longer than the tool. The rate is the size over the
    // median: 1024 MB in 2 s prints 512 MB/s.
    std::printf("%-28s %10.2f %10.2f %8.2f   (%.0f MB/s beside %.0f MB/s)\n",
                "save (beside zip -0 -r)", Median(packOurs), Median(packZip),
                Median(packOurs) / Median(packZip), mb / Median(packOurs), mb / Median(packZip));
    std::printf("%-28s %10.2f %10.2f %8.2f   (%.0f MB/s beside %.0f MB/s)\n", "open (beside unzip)",
                Median(openOurs), Median(openUnzip), Median(openOurs) / Median(openUnzip),
                mb / Median(openOurs), mb / Median(openUnzip));
    std::error_code ignored;
    // Removes the base folder itself, also one given with --folder. The error code form doesn't
    // throw, so a failed removal leaves the exit code at 0.
    fs::remove_all(root, ignored);
    return 0;
}

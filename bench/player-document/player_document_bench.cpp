// Loading a recording's description with 10,000 scenes: the player's reader (the
// document, PL7InfoProfile::Load, and its chapter nodes, ChapterNodeList::LoadFrom)
// beside a bare wxXmlDocument::Load of the same file in the same process, the floor
// that building the toolkit's XML tree sets for any reader on those classes; and
// `xmllint --noout` of the file, which parses only, as a second measure. The clients
// take turns over several rounds; medians. xmllint is timed as a whole process, its
// start (measured alone on an empty file) left out.
//
// Usage: bench_player_document [--scenes N] [--rounds N]   (default 10000 and 7)

#include <sys/wait.h>
#include <unistd.h>

#include <wx/init.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/chapter_node.h"
#include "document/pl7_info_profile.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kChapters = 4;

// Milliseconds since start, from a steady clock that changes of the system time don't move.
double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Works on a copy, so the vectors keep their round order. The default seven rounds give the fourth
// smallest value.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A description of kChapters chapters sharing the scenes, each with two media files
// and a chat line per ten scenes.
std::string Description(int scenes) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Info>\n  <Course><ID>bench</ID><Title>Bench</Title></Course>\n"
        "  <Recording>\n    <TotalChapter>" +
        std::to_string(kChapters) + "</TotalChapter>\n";
    // Runs on across chapters, while i in the scene loop starts again in each one.
    int scene = 0;
    for (int chapter = 1; chapter <= kChapters; ++chapter) {
        // The first chapters take the remainder: 10 scenes over 4 chapters give 3, 3, 2 and 2.
        const int count = scenes / kChapters + (chapter <= scenes % kChapters ? 1 : 0);
        // The duration equals the end time of the chapter's last scene: 2500 scenes of 5000 ms
        // make 12500000.
        text +=
            "    <Chapter>\n      <ID>" + std::to_string(chapter) + "</ID><Duration>" +
            std::to_string(count * 5000) + "</Duration><SceneCount>" + std::to_string(count) +
            "</SceneCount><FileCount>2</FileCount><MP4Source>1</MP4Source><MP3Source>1</MP3Source>\n      <Media>\n";
        for (int media = 1; media <= 2; ++media) {
            text +=
                "        <MediaFile><ID>" + std::to_string(media) + "</ID><File>media/c" +
                std::to_string(chapter) + "_" + std::to_string(media) +
                ".mp4</File><Size>104857600</Size><HasAudio>1</HasAudio><HasVideo>1</HasVideo><VideoWidth>1280</VideoWidth>"
                "<VideoHeight>720</VideoHeight><FrameRate>25</FrameRate><KeyFrameRate>4</KeyFrameRate><VideoBitRate>1024</VideoBitRate>"
                "<AudioBitRate>64</AudioBitRate></MediaFile>\n";
        }
        text += "      </Media>\n      <Scenes>\n";
        for (int i = 0; i < count; ++i, ++scene) {
            // The id and the times count within the chapter, the title and picture across the
            // recording: with 10000 scenes, chapter 2 opens with id 1, "Scene 2500" and start time
            // 0. The &amp; gives the readers an entity to resolve in each note.
            text += "        <Scene><ID>" + std::to_string(i + 1) + "</ID><Title>Scene " +
                    std::to_string(scene) + "</Title><Keywords>keyword " +
                    std::to_string(scene % 37) +
                    "</Keywords><Notes>A note on the scene &amp; its slide</Notes>"
                    "<StartTime>" +
                    std::to_string(i * 5000) + "</StartTime><EndTime>" +
                    std::to_string(i * 5000 + 5000) + "</EndTime><File>index/" +
                    std::to_string(scene) + ".jpg</File><Size>24576</Size></Scene>\n";
        }
        text += "      </Scenes>\n      <Chats>\n";
        // Whole tens only: 2500 scenes give 250 lines, fewer than ten give none. The times step by
        // 50000 ms, the length of ten scenes.
        for (int i = 0; i < count / 10; ++i) {
            text += "        <Chat><ID>" + std::to_string(i + 1) + "</ID><Time>" +
                    std::to_string(i * 50000) +
                    "</Time><Sender>ann</Sender><Receiver>all</Receiver><Message>line " +
                    std::to_string(i) + "</Message></Chat>\n";
        }
        text += "      </Chats>\n    </Chapter>\n";
    }
    return text + "  </Recording>\n</Info>\n";
}

// One run of xmllint --noout over the file, its wall time in milliseconds; negative when it failed.
double RunXmllint(const std::string& path) {
    // The clock starts before the fork, so making the process is included; main measures that
    // share on the empty file and subtracts it.
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    // If exec fails the child leaves through _exit, which doesn't flush output buffers copied from
    // the parent, and its code 127 counts as a failed run below.
    if (pid == 0) {
        ::execlp("xmllint", "xmllint", "--noout", path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // The failed fork is tested first, because waitpid with -1 would wait for any child. The exit
    // code is read only after WIFEXITED says there is one; a run ended by a signal also fails.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return Since(start);
}

}  // namespace

int main(int argc, char** argv) {
    int scenes = 10000;
    int rounds = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        // The lower bound equals the number of chapters, so no chapter is left without a scene.
        if (std::strcmp(argv[i], "--scenes") == 0)
            scenes = std::clamp(std::atoi(argv[i + 1]), kChapters, 1000000);
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::clamp(std::atoi(argv[i + 1]), 1, 100);
    }
    if (!wxInitialize()) return 1;
    char pattern[] = "/tmp/v7-bench-info-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const std::string folder = pattern;
    const std::string path = folder + "/info.xml";
    const std::string empty = folder + "/empty.xml";
    std::ofstream(path) << Description(scenes);
    // A lone root element is well-formed, so xmllint succeeds on it and its time is almost wholly
    // process start.
    std::ofstream(empty) << "<Info/>\n";

    std::vector<double> documents, nodes, toolkits, lints, starts;
    size_t loadedScenes = 0;
    for (int round = 0; round < rounds; ++round) {
        // A new profile per round, so no round finds a document already loaded. It lives to the
        // end of the round, and with it the tree that the chapter nodes are read from below.
        player::PL7InfoProfile profile;
        Clock::time_point start = Clock::now();
        if (!profile.Load(path)) {
            std::fprintf(stderr, "bench_player_document: the description did not load\n");
            return 1;
        }
        documents.push_back(Since(start));
        // The clock restarts here, so parsing and building the chapter nodes are timed apart.
        start = Clock::now();
        player::ChapterNodeList chapters;
        if (!chapters.LoadFrom(profile.FindNode("Info/Recording/Chapter"))) {
            std::fprintf(stderr, "bench_player_document: the chapters did not load\n");
            return 1;
        }
        nodes.push_back(Since(start));
        // Reset per round, so the printed count is one round's and not a sum. The counting comes
        // after the time is stored.
        loadedScenes = 0;
        for (const player::ChapterNode& chapter : chapters.GetChapters())
            loadedScenes += chapter.GetScenes().GetCount();
        {
            // The block frees this tree before xmllint runs. The time is stored inside it, so
            // freeing isn't measured.
            wxXmlDocument bare;
            start = Clock::now();
            // With wxXMLDOC_NONE, text nodes of nothing but white space are left out of the tree.
            // A load that yields no root counts as failed too.
            if (!bare.Load(path, "UTF-8", wxXMLDOC_NONE) || !bare.GetRoot()) {
                std::fprintf(stderr,
                             "bench_player_document: the toolkit did not load the description\n");
                return 1;
            }
            toolkits.push_back(Since(start));
        }
        lints.push_back(RunXmllint(path));
        starts.push_back(RunXmllint(empty));
        // A -1 among the times would pull the medians down, so one failed run ends the benchmark.
        if (lints.back() < 0 || starts.back() < 0) {
            std::fprintf(stderr,
                         "bench_player_document: xmllint failed (is libxml2-utils installed?)\n");
            return 1;
        }
    }
    std::filesystem::remove_all(folder);

    // Adds two medians, which need not come from the same round.
    const double ours = Median(documents) + Median(nodes);
    // The floor of 0.001 ms keeps the ratio below finite and positive if noise makes the empty run
    // as slow as the real one.
    const double lint = std::max(0.001, Median(lints) - Median(starts));
    // Largest less smallest over the rounds, a hint of how far the median can be relied on.
    auto spread = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values.back() - values.front();
    };
    // The scene count is what the chapter nodes really held after loading. The byte size comes
    // from building the text again, as the file has been removed by now.
    std::printf(
        "info.xml of %zu scenes in %d chapters (%ju bytes), median of %d rounds (spread max - min):\n",
        loadedScenes, kChapters, static_cast<uintmax_t>(Description(scenes).size()), rounds);
    std::printf("  player document (parse)      %8.2f ms  (%.2f)\n", Median(documents),
                spread(documents));
    std::printf("  player chapter nodes         %8.2f ms  (%.2f)\n", Median(nodes), spread(nodes));
    std::printf("  player, both                 %8.2f ms\n", ours);
    std::printf("  wxXmlDocument::Load          %8.2f ms  (%.2f)\n", Median(toolkits),
                spread(toolkits));
    std::printf("  xmllint --noout (process)    %8.2f ms  (%.2f; its start alone: %.2f ms)\n",
                Median(lints), spread(lints), Median(starts));
    // The cost over a bare parse into the same kind of tree: 30 ms beside 20 ms prints 1.50.
    std::printf("ratio load-description-toolkit %.2f\n", ours / std::max(0.001, Median(toolkits)));
    // xmllint builds no chapter nodes, so this ratio sets the player's full load beside parsing
    // alone.
    std::printf("ratio load-description-xmllint %.2f\n", ours / lint);
    return 0;
}

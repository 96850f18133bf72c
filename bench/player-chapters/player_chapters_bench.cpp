// Opening a recording in the player's chapter pane: info.xml of N chapters (three scenes
// each, one picture shared) loaded as the open document, the navigator's chapters read
// from it and the pane rebuilt, until the first chapter's notebook shows on the screen.
// 20, 500 and 2,000 chapters take turns over several rounds, on an Xvfb of the
// benchmark's own (started when DISPLAY is not set); medians, and how many notebooks
// stand in the pane's window tree after the opening. The reference is the
// 20-chapter recording: a pane that makes only what it shows opens 2,000 as fast.
//
// Usage: bench_player_chapters [--rounds N]   (default 5)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/notebook.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/chapter_fold_panel_bar.h"
#include "bench_tools.h"
#include "document/chapter_navigation.h"
#include "document/pl7_info_profile.h"

namespace {

using Clock = std::chrono::steady_clock;

// Builds the XML as text, with chapter ids from 1 and the same media entry in each chapter, so the
// size of the document grows evenly with the chapter count.
std::string Description(int chapters) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Info>\n  <Title>Bench</Title>\n  <Recording>\n"
        "    <TotalChapter>" +
        std::to_string(chapters) + "</TotalChapter>\n";
    for (int chapter = 1; chapter <= chapters; ++chapter) {
        text +=
            "    <Chapter><ID>" + std::to_string(chapter) +
            "</ID><Duration>15000</Duration><SceneCount>3</SceneCount><FileCount>1</FileCount>"
            "<MP4Source>1</MP4Source><MP3Source>0</MP3Source>\n      <Media><MediaFile><ID>1</ID><HasVideo>1</HasVideo>"
            "<HasAudio>1</HasAudio><VideoWidth>640</VideoWidth><VideoHeight>480</VideoHeight><AudioBitRate>64</AudioBitRate>"
            "<VideoBitRate>512</VideoBitRate><FrameRate>25</FrameRate><KeyFrameRate>2</KeyFrameRate>"
            "<File>media/a.mp4</File><Size>1</Size></MediaFile></Media>\n      <Scenes>\n";
        // Three scenes of 5000 ms fill the chapter's 15000: 0 to 4999, 5000 to 9999 and 10000 to
        // 14999. They name the same picture file, so one image on disk serves the whole recording.
        for (int scene = 0; scene < 3; ++scene) {
            text += "        <Scene><ID>" + std::to_string(scene + 1) + "</ID><Title>Scene " +
                    std::to_string(scene + 1) +
                    "</Title><File>index/s.png</File><Size>1</Size><StartTime>" +
                    std::to_string(scene * 5000) + "</StartTime><EndTime>" +
                    std::to_string(scene * 5000 + 4999) + "</EndTime><Keywords>k" +
                    std::to_string(chapter) + "</Keywords><Notes>n" + std::to_string(chapter) +
                    "</Notes></Scene>\n";
        }
        text += "      </Scenes>\n    </Chapter>\n";
    }
    return text + "  </Recording>\n</Info>\n";
}

// One turn of the event loop by hand: pending events first, then idle handlers, where the toolkit
// does deferred work such as deleting closed frames. Passing true makes a nested yield return
// quietly.
void RunEvents() {
    (void)wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
}

// Walks the window tree depth first and counts the given window too. Hidden notebooks count as
// well, since the figure is about what was created, not what is visible.
int CountNotebooks(wxWindow* window) {
    int count = dynamic_cast<wxNotebook*>(window) ? 1 : 0;
    for (wxWindow* child : window->GetChildren()) count += CountNotebooks(child);
    return count;
}

struct Opening {
    // Stays at -1 when the description fails to load, which main takes as the sign to stop.
    double fMilliseconds = -1;
    int nNotebooks = 0;
};

// One opening of the description in a fresh frame and pane.
Opening Open(const std::string& folder, int chapters) {
    const std::string path = folder + "/" + std::to_string(chapters) + "/info.xml";
    // The frame owns the bar as its child window, so destroying the frame below also destroys the
    // bar.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "chapters", wxPoint(0, 0), wxSize(340, 720));
    auto* bar = new ChapterFoldPanelBar(frame, wxID_ANY);
    frame->Show();
    // Lets the empty frame be shown and laid out before the clock starts, so that its own cost
    // stays out of the figure.
    for (int i = 0; i < 50; ++i) RunEvents();
    Opening opening;
    const Clock::time_point start = Clock::now();
    player::PL7InfoProfile* info = player::PL7InfoProfile::GetInstance();
    if (info->Load(wxString::FromUTF8(path))) {
        // Nothing is handed to the bar here; the loop below turns events and watches the bar's
        // children until the chapters have arrived there.
        player::ChapterNodeManager::GetInstance()->ReloadAndNotify(-1);
        // The limit on turns keeps a pane that doesn't fill from hanging the benchmark.
        for (int i = 0; i < 100000; ++i) {
            RunEvents();
            bool first = false;
            // Looks at direct children of the bar. IsShownOnScreen also requires the parents to be
            // shown, so a notebook made inside a hidden window doesn't end the wait.
            for (wxWindow* child : bar->GetChildren()) {
                auto* book = dynamic_cast<wxNotebook*>(child);
                if (book && book->IsShownOnScreen() && book->GetPageCount() > 0) first = true;
            }
            // Both conditions have to hold: a visible notebook with a page, and a selector that
            // lists the full number of chapters. Without the second, a pane still filling its
            // selector would look finished.
            if (first && bar->GetSelector()->GetCount() == static_cast<unsigned>(chapters)) break;
        }
        // The time is taken before the notebooks are counted, so walking a large tree doesn't add
        // to it.
        opening.fMilliseconds =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        opening.nNotebooks = CountNotebooks(bar);
    }
    // The toolkit puts off deleting a top-level window until idle time. The turns after this let
    // that happen while the chapter data still exists; the data is cleared afterwards.
    frame->Destroy();
    for (int i = 0; i < 20; ++i) RunEvents();
    // Both objects are shared by the openings of the process, so they are emptied here to give the
    // next opening the same starting point.
    player::ChapterNodeManager::GetInstance()->Clear();
    info->Unload();
    return opening;
}

// An X server of the benchmark's own when there is none; its process id, or 0.
pid_t StartXvfb() {
    // With a display already set no server is started, and the 0 tells main there is no process to
    // stop.
    if (std::getenv("DISPLAY")) return 0;
    int fds[2];
    if (::pipe(fds) != 0) return 0;
    const pid_t pid = ::fork();
    // The child inherits the pipe's write end across exec, and -displayfd makes Xvfb pick a free
    // display and write its number there. If exec fails the child exits at once, which closes that
    // end.
    if (pid == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                 "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    char number[16] = {};
    // Blocks until the server reports its number. The parent has closed its own write end by now;
    // otherwise a server that failed to start would leave this read waiting forever.
    const ssize_t got = ::read(fds[0], number, sizeof number - 1);
    ::close(fds[0]);
    // The process id is returned even without a number, so main still reaps the child.
    if (got <= 0) return pid;
    std::string display = ":" + std::string(number, static_cast<size_t>(got));
    // Drops the line end that follows the number: ":99" and a newline become ":99".
    display.erase(display.find_last_not_of("\n") + 1);
    ::setenv("DISPLAY", display.c_str(), 1);
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    // Options are read in pairs, so a last one without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::clamp(std::atoi(argv[i + 1]), 1, 50);
    }
    // Comes before the toolkit starts, which reads DISPLAY when it connects.
    const pid_t xvfb = StartXvfb();
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    // Stays 1 until the test folders are written, so a toolkit or folder that fails to start gives
    // a failing exit code.
    int code = 1;
    wxApp::SetInstance(new wxApp());
    int toolkitArgc = 1;  // the benchmark's own options are not the toolkit's
    if (wxEntryStart(toolkitArgc, argv) && wxTheApp->CallOnInit()) {
        wxInitAllImageHandlers();
        // The loop that the toolkit's yields and queued events need; the benchmark turns it.
        auto loop = std::make_unique<wxGUIEventLoop>();
        wxEventLoopBase::SetActive(loop.get());
        char pattern[] = "/tmp/v7-bench-chapters-XXXXXX";
        if (::mkdtemp(pattern)) {
            const std::string folder = pattern;
            const std::vector<int> sizes = {20, 500, 2000};
            // The input for each size is written once, ahead of the rounds, in a folder named
            // after its chapter count; Open builds the same path.
            for (int chapters : sizes) {
                const std::string dir = folder + "/" + std::to_string(chapters);
                std::filesystem::create_directories(dir + "/index");
                std::ofstream(dir + "/info.xml") << Description(chapters);
                wxImage picture(160, 120);
                picture.SetRGB(wxRect(0, 0, 160, 120), 40, 60, 200);
                (void)picture.SaveFile(wxString::FromUTF8(dir + "/index/s.png"), wxBITMAP_TYPE_PNG);
            }
            std::map<int, std::vector<double>> times;
            std::map<int, int> notebooks;
            code = 0;
            for (int round = 0; round < rounds && code == 0; ++round) {
                // Sizes alternate within a round, so a slow spell of the machine touches them
                // alike. The break below leaves this loop; the outer one ends on its test of code.
                for (int chapters : sizes) {
                    // The scenes name their picture relative to the recording's folder, so the
                    // folder is set before the description is loaded.
                    player::PL7InfoProfile::GetInstance()->SetWorkDir(
                        wxString::FromUTF8(folder + "/" + std::to_string(chapters)));
                    const Opening opening = Open(folder, chapters);
                    if (opening.fMilliseconds < 0) {
                        std::fprintf(stderr, "bench_player_chapters: %d chapters did not open\n",
                                     chapters);
                        code = 1;
                        break;
                    }
                    times[chapters].push_back(opening.fMilliseconds);
                    // Overwritten in each round; the count printed is from the last one.
                    notebooks[chapters] = opening.nNotebooks;
                }
            }
            std::filesystem::remove_all(folder);
            if (code == 0) {
                std::printf(
                    "opening until the first chapter shows, median of %d rounds (spread max - min):\n",
                    rounds);
                for (int chapters : sizes) {
                    // A sorted copy, so that the spread is its last value less its first.
                    std::vector<double> values = times[chapters];
                    std::sort(values.begin(), values.end());
                    std::printf(
                        "  %5d chapters  %9.1f ms  (%.1f)  notebooks after the opening: %d\n",
                        chapters, v7bench::Median(values), values.back() - values.front(),
                        notebooks[chapters]);
                }
                const double reference = std::max(0.001, v7bench::Median(times[20]));
                std::printf("ratio open-500-chapters %.2f\n",
                            v7bench::Median(times[500]) / reference);
                std::printf("ratio open-2000-chapters %.2f\n",
                            v7bench::Median(times[2000]) / reference);
            }
        }
        // The loop is taken out of use before it is destroyed; the toolkit's cleanup would
        // otherwise find a dangling pointer.
        wxEventLoopBase::SetActive(nullptr);
        loop.reset();
        wxEntryCleanup();
    }
    // Skips 0, when a display was there already, and -1 from a failed fork, which kill would take
    // as a signal to many processes. The server is stopped after the toolkit has closed its
    // connection.
    if (xvfb > 0) {
        ::kill(xvfb, SIGTERM);
        (void)::waitpid(xvfb, nullptr, 0);
    }
    return code;
}

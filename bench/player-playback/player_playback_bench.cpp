// The player playing the sample recording (its first chapter: 640 × 480 and
// 1024 × 768 H.264 at 25 frames a second, with sound) beside two `mpv --vo=x11`
// windows showing the same two files at the sizes the player's panes draw them.
// Each side gets an X server of its own (Xvfb, 1280 × 1024), so that the drawing
// work the server does for it is counted too; the player has a window manager
// (openbox) to lay its frame out, mpv places its windows itself. In rounds whose
// order turns, the processor time of the players and of their X servers is read
// from /proc over the same seconds of playback, and the players' peak resident
// memory (VmHWM, both mpv processes together) at its end; medians, then the ratios.
//
//   bench_player_playback [--rounds N] [--seconds S] [--left WxH] [--right WxH] [--player PATH]
//
// --player measures another build of the player (an older one, say) on the same sample.
//
// The pane sizes are those of the player's frame on that screen (the video
// rectangles inside the panes); mpv decodes with one thread, as the player does,
// and its sound goes to the null output.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_tools.h"

namespace {

// A program started in the background, ended (SIGTERM, then SIGKILL) with the object.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    // `displayFd`: the write end of a pipe left open as descriptor 3 (Xvfb -displayfd 3).
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               int displayFd = -1) {
        m_pid = fork();
        if (m_pid < 0) return false;
        if (m_pid == 0) {
            const int quiet = open("/dev/null", O_RDWR);
            dup2(quiet, 1);
            dup2(quiet, 2);
            if (displayFd >= 0) dup2(displayFd, 3);
            for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        return true;
    }
    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    pid_t Pid() const { return m_pid; }
    bool Running() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t m_pid = -1;
};

// The user and system time of a process so far, seconds; -1 when it is gone.
double ProcessCpu(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::atof(field.c_str());
        if (i == 15) system = std::atof(field.c_str());
    }
    return (user + system) / double(sysconf(_SC_CLK_TCK));
}

// An X server of its own; its display name once it is up.
class XServer {
public:
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        const bool started = m_server.Start({"Xvfb", "-displayfd", "3", "-screen", "0",
                                             "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                                            {}, fds[1]);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (started && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        m_display = ":" + number;
        return true;
    }
    const std::string& Display() const { return m_display; }
    pid_t Pid() const { return m_server.Pid(); }

private:
    Child m_server;
    std::string m_display;
};

struct Sample {
    double client = -1;   // the player's processes, CPU seconds a second
    double server = -1;   // their X server's
    double peakMiB = -1;  // the players' peak resident memory, together
};

// A process's peak resident set so far, MiB; -1 when it is gone.
double PeakMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return -1;
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// CPU seconds a second of `clients` and of the server over `seconds`, after `settle`.
Sample Measure(const std::vector<const Child*>& clients, const XServer& x, double settle,
               double seconds) {
    Sleep(settle);
    auto total = [&] {
        double sum = 0;
        for (const Child* c : clients) {
            const double cpu = ProcessCpu(c->Pid());
            if (cpu < 0) return -1.0;
            sum += cpu;
        }
        return sum;
    };
    const double clientStart = total(), serverStart = ProcessCpu(x.Pid());
    Sleep(seconds);
    const double clientEnd = total(), serverEnd = ProcessCpu(x.Pid());
    Sample sample;
    if (clientStart >= 0 && clientEnd >= 0) sample.client = (clientEnd - clientStart) / seconds;
    sample.peakMiB = 0;
    for (const Child* c : clients) {
        const double peak = PeakMiB(c->Pid());
        sample.peakMiB = peak < 0 || sample.peakMiB < 0 ? -1 : sample.peakMiB + peak;
    }
    if (serverStart >= 0 && serverEnd >= 0) sample.server = (serverEnd - serverStart) / seconds;
    return sample;
}

Sample RunPlayer(const std::string& program, const std::string& folder, double seconds) {
    XServer x;
    if (!x.Start()) return {};
    const std::string display = "DISPLAY=" + x.Display();
    Child manager;
    manager.Start({"openbox"}, {display});
    Sleep(0.5);
    // A profile of its own, with settings, so that the player starts straight into the recording.
    const std::string home = folder + "/home";
    const std::string config = home + "/Documents/Pellinord/config";
    std::system(("mkdir -p '" + home + "/.config' '" + config + "'").c_str());
    std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
    std::ofstream(config + "/general.ini") << "[General]\n";
    Child player;
    if (!player.Start({program, V7_SAMPLE_RECORDING},
                      {display, "HOME=" + home, "NO_AT_BRIDGE=1", "GSETTINGS_BACKEND=memory"}))
        return {};
    // The frame opens and unpacks the recording, then plays from its start.
    const Sample sample = Measure({&player}, x, 2.5, seconds);
    if (!player.Running()) return {};
    std::system(
        ("DISPLAY=" + x.Display() + " import -window root '" + folder + "/player.png' 2>/dev/null")
            .c_str());
    return sample;
}

Sample RunMpv(const std::string& folder, const std::string& left, const std::string& right,
              double seconds) {
    XServer x;
    if (!x.Start()) return {};
    const std::string display = "DISPLAY=" + x.Display();
    auto mpv = [&](Child& child, const std::string& file, const std::string& geometry) {
        return child.Start(
            {"mpv", "--no-config", "--vo=x11", "--ao=null", "--hwdec=no", "--vd-lavc-threads=1",
             "--loop-file=inf", "--no-osc", "--osd-level=0", "--no-input-default-bindings",
             "--really-quiet", "--geometry=" + geometry,
             "--autofit=" + geometry.substr(0, geometry.find('+')), file},
            {display});
    };
    Child first, second;
    if (!mpv(first, folder + "/media/c1_left.mp4", left + "+0+80") ||
        !mpv(second, folder + "/media/c1_right.mp4", right + "+310+80"))
        return {};
    const Sample sample = Measure({&first, &second}, x, 2.5, seconds);
    if (!first.Running() || !second.Running()) return {};
    std::system(
        ("DISPLAY=" + x.Display() + " import -window root '" + folder + "/mpv.png' 2>/dev/null")
            .c_str());
    return sample;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    double seconds = 5;
    std::string left = "300x225", right = "964x723";
    std::string program = V7_PLAYER_PROGRAM;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::clamp(std::atof(argv[++i]), 1.0, 7.0);
        } else if (arg == "--left" && i + 1 < argc) {
            left = argv[++i];
        } else if (arg == "--right" && i + 1 < argc) {
            right = argv[++i];
        } else if (arg == "--player" && i + 1 < argc) {
            program = argv[++i];
        } else {
            std::fprintf(
                stderr,
                "usage: bench_player_playback [--rounds N] [--seconds S] [--left WxH] [--right WxH] [--player PATH]\n");
            return 2;
        }
    }
    char pattern[] = "/tmp/v7-playback-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string folder = pattern;
    if (std::system(
            ("cd '" + folder + "' && unzip -q -o '" V7_SAMPLE_RECORDING "' 'media/*'").c_str()) !=
        0) {
        std::fprintf(stderr, "the sample recording %s cannot be unpacked\n", V7_SAMPLE_RECORDING);
        return 1;
    }
    std::printf(
        "the sample's first chapter: %s and mpv (--vo=x11, panes %s and %s), %d rounds of %.0f s\n",
        program.c_str(), left.c_str(), right.c_str(), rounds, seconds);
    std::vector<double> ours, oursX, theirs, theirsX, oursPeak, theirsPeak;
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            const bool playerTurn = (k + round) % 2 == 0;
            const Sample s = playerTurn ? RunPlayer(program, folder, seconds)
                                        : RunMpv(folder, left, right, seconds);
            std::printf("round %d %-6s  client %.3f  X server %.3f CPU s/s  peak %.1f MiB\n",
                        round + 1, playerTurn ? "player" : "mpv", s.client, s.server, s.peakMiB);
            std::fflush(stdout);
            if (s.client < 0 || s.server < 0) continue;
            (playerTurn ? ours : theirs).push_back(s.client);
            (playerTurn ? oursX : theirsX).push_back(s.client + s.server);
            if (s.peakMiB > 0) (playerTurn ? oursPeak : theirsPeak).push_back(s.peakMiB);
        }
    }
    const double o = ours.empty() ? -1 : v7bench::Median(ours),
                 t = theirs.empty() ? -1 : v7bench::Median(theirs);
    const double ox = oursX.empty() ? -1 : v7bench::Median(oursX),
                 tx = theirsX.empty() ? -1 : v7bench::Median(theirsX);
    std::printf(
        "\nmedians, CPU seconds a second of playback: player %.3f (with its X server %.3f), "
        "mpv %.3f (%.3f); screens in %s\n",
        o, ox, t, tx, folder.c_str());
    v7bench::PrintRatio("playback-two-panes-cpu", o, t, "CPU s/s, player / two mpv --vo=x11");
    v7bench::PrintRatio("playback-two-panes-cpu-with-x-server", ox, tx,
                        "CPU s/s with the X server's, player / two mpv --vo=x11");
    const double op = oursPeak.empty() ? -1 : v7bench::Median(oursPeak);
    const double tp = theirsPeak.empty() ? -1 : v7bench::Median(theirsPeak);
    v7bench::PrintRatio("playback-two-panes-peak-memory", op, tp,
                        "MiB peak resident, player / two mpv --vo=x11 together");
    return ours.empty() || theirs.empty() ? 1 : 0;
}

/*
 * Records what an audio device delivers and plays, and runs a private PulseAudio server to test
 * against. FrameRecorder's callbacks append frames and their times under one mutex, and its
 * getters take the same mutex and hand back copies, so a test can read while the device runs.
 * PulseTestServer writes a startup script, launches the server and sets PULSE_SERVER for the whole
 * process. MonitorRecording then needs that server alive, since its recorder process is started
 * without a server argument.
 */
#include "device_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "child_launcher.h"
#include "media/device/pulse_connection.h"
#include "media_tools.h"

namespace v7test {

void FrameRecorder::OnCaptureFrame(uint8_t* frame, int bytes) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_captured.emplace_back(frame, frame + bytes);
    m_capturedAt.push_back(std::chrono::steady_clock::now());
}

// Fills the whole frame even when the samples run out: with 500 to play and 640-byte frames, the
// second call writes the last 180 samples and 140 zeros. The cursor keeps counting through the
// silence.
int FrameRecorder::OnPlaybackFrame(uint8_t* frame, int bytes) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_playedAt.push_back(std::chrono::steady_clock::now());
    m_frameSamples = size_t(bytes / 2);
    auto* samples = reinterpret_cast<int16_t*>(frame);
    for (int i = 0; i < bytes / 2; ++i) {
        samples[i] = m_nPlayCursor < m_toPlay.size() ? m_toPlay[m_nPlayCursor] : 0;
        ++m_nPlayCursor;
    }
    m_played.insert(m_played.end(), frame, frame + bytes);
    return bytes;
}

size_t FrameRecorder::CapturedFrames() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_captured.size();
}

// Counts 16-bit samples handed out, trailing silence included, not callbacks: two 640-byte frames
// give 640.
size_t FrameRecorder::PlayedFrames() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nPlayCursor;
}

std::vector<Bytes> FrameRecorder::Captured() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_captured;
}

// Takes no lock itself, because Captured() does and std::mutex must not be locked twice by one
// thread.
Samples FrameRecorder::CapturedSamples() const {
    Samples all;
    for (const Bytes& frame : Captured()) {
        const Samples part = ToSamples(frame);
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes FrameRecorder::Played() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_played;
}

// Finds the frame by adding up frame lengths, so it relies on frames of one size. With 320 samples
// each, index 700 lies in the third frame, which starts at 640.
std::chrono::steady_clock::time_point FrameRecorder::PlayedAt(size_t index) const {
    std::lock_guard<std::mutex> lock(m_lock);
    size_t start = 0;  // the first sample of each frame played
    for (size_t frame = 0; frame < m_playedAt.size(); ++frame) {
        start += frame == 0 ? 0 : m_frameSamples;
        if (index < start + m_frameSamples) return m_playedAt[frame];
    }
    return {};
}

std::chrono::steady_clock::time_point FrameRecorder::FirstCapturedAbove(double dbfs) const {
    std::lock_guard<std::mutex> lock(m_lock);
    for (size_t i = 0; i < m_captured.size(); ++i) {
        const Samples part = ToSamples(m_captured[i]);
        if (!part.empty() && LevelDbfs(part, 0, part.size()) > dbfs) return m_capturedAt[i];
    }
    return {};
}

PulseTestServer::PulseTestServer() {
    m_dir = TempPath("pulse");
    mkdir(m_dir.c_str(), 0700);
    // mkdir's mode is cut by the umask and ignored if the folder exists; chmod sets it exactly.
    chmod(m_dir.c_str(), 0700);
    m_socket = m_dir + "/native";
    const std::string script = m_dir + "/default.pa";
    {
        std::ofstream pa(script);
        // The socket lies in a folder only this user can open, so it takes anyone who reaches it.
        pa << "load-module module-native-protocol-unix socket=" << m_socket << " auth-anonymous=1\n"
           << "load-module module-null-sink sink_name=v7null sink_properties=device.description=V7-Null-Sink\n"
           << "set-default-sink v7null\n"
           << "set-default-source v7null.monitor\n";
    }
    ChildLaunch launch;
    launch.argv = {"pulseaudio",
                   "-n",
                   "-F",
                   script,
                   "--daemonize=no",
                   "--exit-idle-time=-1",
                   "--disable-shm=yes",
                   "--use-pid-file=no",
                   "--log-target=stderr",
                   "--log-level=debug"};
    launch.environment = {"XDG_RUNTIME_DIR=" + m_dir, "HOME=" + m_dir,
                          "XDG_CONFIG_HOME=" + m_dir + "/config"};
    launch.unset = {"PULSE_SERVER", "DBUS_SESSION_BUS_ADDRESS"};
    // At the debug level the log names each stream's underrun (see Underruns).
    launch.stderrPath = m_dir + "/server.log";
    m_pid = LaunchChild(launch, m_error);
    if (m_pid <= 0) return;
    // Must come before the wait below, as the PulseAudio client library takes its server address
    // from this variable.
    setenv("PULSE_SERVER", ("unix:" + m_socket).c_str(), 1);
    m_bReady = WaitUntil([] { return CPulseConnection::Connect() != nullptr; }, 15000);
    if (!m_bReady) m_error = "the PulseAudio server did not answer";
}

PulseTestServer::~PulseTestServer() {
    unsetenv("PULSE_SERVER");
    if (m_pid > 0) EndChild(m_pid);
}

bool PulseTestServer::Pactl(const std::vector<std::string>& args, std::string* out) const {
    std::vector<std::string> argv = {"pactl", "--server=unix:" + m_socket};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv, out);
}

// Reads the log from its start each time, so the count is cumulative; for one stretch of a test,
// subtract an earlier count.
int PulseTestServer::Underruns() const {
    // "Implicit underrun of 'name'" when the sink found a stream's queue dry, "Actual
    // underrun of" when the sink played past its data; a drain ("drain of") and the end
    // of an underrun are logged in other words.
    std::ifstream log(m_dir + "/server.log");
    int count = 0;
    for (std::string line; std::getline(log, line);) {
        if (line.find(" underrun of '") != std::string::npos) ++count;
    }
    return count;
}

MonitorRecording::MonitorRecording(int rate, int channels) : m_nRate(rate), m_nChannels(channels) {
    // The counter keeps two recordings of the same rate and channel count in separate files.
    m_path = TempPath("monitor_" + std::to_string(rate) + "_" + std::to_string(channels) + "_" +
                      std::to_string(++s_count) + ".raw");
    ChildLaunch launch;
    launch.argv = {"parecord",
                   "--device=v7null.monitor",
                   "--raw",
                   "--format=s16le",
                   "--rate=" + std::to_string(rate),
                   "--channels=" + std::to_string(channels),
                   "--latency-msec=20",
                   m_path};
    launch.stderrPath = m_path + ".log";
    m_pid = LaunchChild(launch, m_error);
}

// Two bytes per sample and channel: 6400 bytes in stereo are 1600 frames. A file that does not
// exist yet counts as 0.
long MonitorRecording::Frames() const {
    struct stat info {};
    const long size = stat(m_path.c_str(), &info) == 0 ? long(info.st_size) : 0;
    return size / (2 * m_nChannels);
}

bool MonitorRecording::WaitFrames(long frames) const {
    // The target is fixed once, before waiting, so it is relative to the call.
    const long until = Frames() + frames;
    return WaitUntil([&] { return Frames() >= until; }, 60000);
}

std::vector<int16_t> MonitorRecording::Finish() {
    if (m_pid > 0) EndChild(m_pid);
    // Lets the destructor call this again without ending the process twice.
    m_pid = -1;
    const std::vector<int16_t> all = ToSamples(ReadBytes(m_path));
    std::vector<int16_t> first;
    // An incomplete last frame is dropped: five stereo samples yield those at 0 and 2.
    for (size_t i = 0; i + size_t(m_nChannels) <= all.size(); i += size_t(m_nChannels))
        first.push_back(all[i]);
    return first;
}

}  // namespace v7test

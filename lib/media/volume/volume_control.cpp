/*
 * Hands out the volume control and starts the sound panel. CreateAudioVolumeControl asks the
 * installed maker first and falls back to the PulseAudio control; SetAudioVolumeControlMaker swaps
 * that maker under the same lock. The panel has its own path: the short OpenSystemVolumePanel
 * looks the program up in PATH and passes it, with a local launcher, to the longer overload, which
 * picks the tab.
 */
#include "media/volume/volume_control.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <utility>

#include "media/volume/pulse_volume_control.h"
#include "platform/core/log.h"
#include "platform/process/program_launcher.h"

namespace {

std::mutex& MakerLock() {
    static std::mutex lock;
    return lock;
}

// Built on first use, so a maker can be installed even while other files' globals are still being
// constructed. Touch it only with MakerLock held.
AudioVolumeControlMaker& Maker() {
    static AudioVolumeControlMaker maker;
    return maker;
}

// pavucontrol's tabs: 3 playback streams' devices, 4 input devices.
constexpr const char* kCaptureTab = "--tab=4";
constexpr const char* kPlaybackTab = "--tab=3";

}  // namespace

IVelAudioVolumeControl* CreateAudioVolumeControl(bool newerSystem, const char* captureName) {
    AudioVolumeControlMaker maker;
    {
        // The maker is copied under the lock but called after its release, so one that itself
        // installs another maker does not deadlock.
        std::lock_guard<std::mutex> lock(MakerLock());
        maker = Maker();
    }
    if (maker) return maker(newerSystem, captureName);
    // Only the endpoint-volume kind exists here, whatever the system's age.
    return new (std::nothrow) CVistaOrLaterVolumeControl(captureName);
}

void SetAudioVolumeControlMaker(AudioVolumeControlMaker maker) {
    std::lock_guard<std::mutex> lock(MakerLock());
    Maker() = std::move(maker);
}

std::string FindProgramInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry, as in "/bin::/usr/bin", would mean the current folder and make the
        // result depend on where the process runs.
        if (folder.empty() || folder[0] != '/') continue;  // only absolute folders
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

void OpenSystemVolumePanel(const AudioDeviceInfo* record, bool capture,
                           v7::platform::IProgramLauncher& launcher, const std::string& program) {
    (void)record;  // the panel shows every device of the direction
    if (program.empty()) {
        V7_LOG_WARN("audio session", "no sound settings panel (pavucontrol) for %s",
                    capture ? "capture" : "playback");
        return;
    }
    if (!launcher.Start({program, capture ? kCaptureTab : kPlaybackTab})) {
        V7_LOG_ERROR("audio session", "%s did not start", program.c_str());
    }
}

void OpenSystemVolumePanel(const AudioDeviceInfo* record, bool capture) {
    v7::platform::CProgramLauncher launcher;
    OpenSystemVolumePanel(record, capture, launcher, FindProgramInPath("pavucontrol"));
}

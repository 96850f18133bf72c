#include "media/volume/volume_control.h"

#include <mutex>
#include <string>
#include <utility>

#include "platform/debug_trace.h"

namespace {

std::mutex& MakerLock() {
    static std::mutex lock;
    return lock;
}

AudioVolumeControlMaker& Maker() {
    static AudioVolumeControlMaker maker;
    return maker;
}

}  // namespace

IVelAudioVolumeControl* CreateAudioVolumeControl(bool newerSystem, const char* captureName) {
    AudioVolumeControlMaker maker;
    {
        std::lock_guard<std::mutex> lock(MakerLock());
        maker = Maker();
    }
    return maker ? maker(newerSystem, captureName) : nullptr;
}

void SetAudioVolumeControlMaker(AudioVolumeControlMaker maker) {
    std::lock_guard<std::mutex> lock(MakerLock());
    Maker() = std::move(maker);
}

void OpenSystemVolumePanel(const AudioDeviceInfo* /*record*/, bool capture) {
    v7::platform::DebugTrace(std::string("audio session: no sound settings panel on this system (") +
                             (capture ? "capture" : "playback") + ")");
}

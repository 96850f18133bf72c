#include "media/device/audio_backend.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "media/device/audio_backend_alsa.h"
#include "media/device/audio_backend_file.h"
#include "media/device/audio_backend_pulse.h"
#include "platform/core/log.h"

namespace {

std::mutex& BackendLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<IAudioBackend>& Installed() {
    static std::shared_ptr<IAudioBackend> backend;
    return backend;
}

std::shared_ptr<IAudioBackend>& SystemBackend() {
    static std::shared_ptr<IAudioBackend> backend;
    return backend;
}

std::shared_ptr<IAudioBackend> MakeSystemBackend() {
    const char* chosen = std::getenv("V7_AUDIO_BACKEND");
    if (chosen && std::strcmp(chosen, "file") == 0) return MakeFileAudioBackendFromEnvironment();
    if (auto pulse = MakePulseAudioBackend()) return pulse;
    V7_LOG_WARN("audio device", "no sound server answers; using ALSA");
    return std::make_shared<CAlsaAudioBackend>();
}

}  // namespace

std::shared_ptr<IAudioBackend> CurrentAudioBackend() {
    std::lock_guard<std::mutex> lock(BackendLock());
    if (Installed()) return Installed();
    if (!SystemBackend()) SystemBackend() = MakeSystemBackend();
    return SystemBackend();
}

void SetAudioBackend(std::shared_ptr<IAudioBackend> backend) {
    std::lock_guard<std::mutex> lock(BackendLock());
    Installed() = std::move(backend);
}

#pragma once
// A session made as the device tester makes it, over the fake device layer, and
// the receivers its tests listen with.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "fake_audio_device.h"
#include "media/audio/audio_session.h"
#include "media/audio/vel_audio_session.h"

namespace v7test {

struct SessionDeleter {
    void operator()(IVelAudioSession* session) const { DestroyWinAudioSession(session); }
};
using SessionPtr = std::unique_ptr<IVelAudioSession, SessionDeleter>;

// Init's values as the device tester passes them, with the rate and codec apart.
struct SessionSetup {
    int codecId = 17;
    int rate = 16000;
    int frameMs = 20;
    int chunkMs = 40;
};

// A session after Init (the test checks Init's result with `initialised`).
SessionPtr MakeSession(const SessionSetup& setup = {}, bool* initialised = nullptr);

inline CVelWinAudioSession& Win(const SessionPtr& session) {
    return static_cast<CVelWinAudioSession&>(*session);
}

// Every OnMixerChange the volume poll raised, in order.
class MixerChanges : public IVelAudioMixerEvent {
public:
    struct Change {
        int captureMute, playbackMute, captureVolume, playbackVolume;
        bool operator==(const Change& o) const {
            return captureMute == o.captureMute && playbackMute == o.playbackMute &&
                   captureVolume == o.captureVolume && playbackVolume == o.playbackVolume;
        }
    };
    void OnMixerChange(int captureMute, int playbackMute, int captureVolume,
                       int playbackVolume) override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_changes.push_back({captureMute, playbackMute, captureVolume, playbackVolume});
    }
    std::vector<Change> Changes() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_changes;
    }

private:
    mutable std::mutex m_lock;
    std::vector<Change> m_changes;
};

class LevelEvents : public IVelAudioSessionVolumeEvent {
public:
    struct Level {
        int streamId;
        int level;
        bool captureSide;
    };
    void OnLevel(int streamId, int level, bool captureSide) override;
    std::vector<Level> Levels() const;

private:
    mutable std::mutex m_lock;
    std::vector<Level> m_levels;
};

class TestSoundEnds : public IVelAudioSessionOutputTestEvent {
public:
    void OnTestSoundEnd(bool ended) override {
        ++count;
        if (!ended) ++notEnded;
    }
    std::atomic<int> count{0};
    std::atomic<int> notEnded{0};
};

class RawFrames : public RawAudioListener {
public:
    struct Frame {
        Bytes bytes;
        int direction;
    };
    void OnRawAudio(const uint8_t* data, int length, uint32_t tickCount, int direction) override;
    std::vector<Frame> Frames() const;

private:
    mutable std::mutex m_lock;
    std::vector<Frame> m_frames;
};

}  // namespace v7test

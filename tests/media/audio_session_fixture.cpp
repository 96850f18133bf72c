#include "audio_session_fixture.h"

namespace v7test {

SessionPtr MakeSession(const SessionSetup& setup, bool* initialised) {
    SessionPtr session(CreateWinAudioSession());
    const bool ok = session && session->Init(true, true, true, setup.codecId, setup.frameMs,
                                             setup.chunkMs, setup.rate, 2, 1, 2, 1);
    if (initialised) *initialised = ok;
    return session;
}

void LevelEvents::OnLevel(int streamId, int level, bool captureSide) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_levels.push_back({streamId, level, captureSide});
}

std::vector<LevelEvents::Level> LevelEvents::Levels() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_levels;
}

void RawFrames::OnRawAudio(const uint8_t* data, int length, uint32_t /*tickCount*/, int direction) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_frames.push_back({Bytes(data, data + length), direction});
}

std::vector<RawFrames::Frame> RawFrames::Frames() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_frames;
}

}  // namespace v7test

// The playback fill: what each playback frame of the device holds.

#include <cstring>

#include "media/audio/session_clock.h"
#include "media/audio/vel_audio_session.h"
#include "media/audio/voice_detector.h"

int FillPlaybackFrame(CVelAudioSession* session, uint8_t* frame, int bytes) {
    if (!session || !frame || bytes <= 0) return 0;
    if (session->m_bTestMode) {
        int level = -1;
        const int filled = session->FillTestFrame(frame, bytes, &level);
        IVelAudioSessionVolumeEvent* event = session->m_pVolumeEvent.load();
        if (level >= 0 && event) event->OnLevel(0, level, false);
        return filled;
    }
    // The queues are read even while muted, so that they drain.
    const int mixed = session->m_mixer.MixStreams(frame, bytes);
    const uint32_t now = v7::media::SessionTime();
    const bool silent = session->m_bPlaybackMuted || mixed <= 0;
    if (silent) {
        std::memset(frame, 0, size_t(bytes));
    } else if (mixed < bytes) {
        std::memset(frame + mixed, 0, size_t(bytes - mixed));
    }
    // The echo analysers hear what the loudspeaker plays, silence as level 0.
    if (session->m_bEchoSuppression) {
        const int level =
            silent ? 0 : AverageMagnitude(reinterpret_cast<const int16_t*>(frame), bytes / 2);
        session->m_echoEstimator.OnPlayback(level, now);
        session->m_pEchoSuppressor->AddPlayback(level, now);
    }
    session->DeliverPlayedFrame(frame, bytes, silent);
    return bytes;
}

// A silent frame goes to the listener as low noise in the substitute buffer, the
// one the capture chain hands over in place of captured frames: a substitute
// frame carries zeros or the last noise written here.
void CVelAudioSession::DeliverPlayedFrame(const uint8_t* frame, int bytes, bool silent) {
    std::lock_guard<std::mutex> lock(m_lockD);
    if (!m_bRawAudioEnabled || !m_bRawAudioRunning || !m_pRawListener) return;
    if (silent) {
        FillNoise(bytes);
        frame = m_substitute.data();
    }
    m_pRawListener->OnRawAudio(frame, bytes, v7::media::SessionTickCount(), 1);
}

void CVelAudioSession::FillNoise(int bytes) {
    if (m_substitute.size() < size_t(bytes)) m_substitute.resize(size_t(bytes));
    std::uniform_int_distribution<int> noise(1, 5);
    for (int i = 0; i + 1 < bytes; i += 2) {
        const auto sample = int16_t(noise(m_noise));
        std::memcpy(m_substitute.data() + i, &sample, 2);
    }
}

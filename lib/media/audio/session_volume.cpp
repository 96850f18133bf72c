// The system volumes of the session's devices and their 200 ms poll.
//
// Every slot takes lock E, and the poll takes it for its reads and writes, so a
// slot on the caller's thread and the poll on its timer thread never meet inside
// the control. The poll raises the mixer event after letting go of the lock,
// which leaves the receiver free to call the volume slots.

#include <algorithm>
#include <chrono>
#include <vector>

#include "media/audio/vel_audio_session.h"

namespace {

constexpr std::chrono::milliseconds kPollPeriod{200};

// Takes an int so that an out-of-range request is limited before it is narrowed: 130 becomes 100
// and -5 becomes 0.
short ClampVolume(int volume) { return short(std::clamp(volume, 0, 100)); }

// The arguments of one OnMixerChange call, copied under lock E so that the event can be raised
// after the lock is released. A volume of -1 marks the one that the change does not concern.
struct MixerChange {
    int captureMute;
    int playbackMute;
    int captureVolume;
    int playbackVolume;
};

}  // namespace

// Succeeds when at least one of the capture and playback lines is usable; the wave line never
// decides the result. The previous control is closed first, so a failed call leaves no control
// open, not the old one.
bool CVelAudioSession::OpenVolumeControl(const char* captureName, const char* playbackName,
                                         int /*ignored*/) {
    CloseVolumeControl();
    {
        // The scope ends before the poll is started, because the failure path there calls
        // CloseVolumeControl, which takes this non-recursive mutex itself.
        std::lock_guard<std::mutex> lock(m_lockE);
        // All three start as available, and the steps below only clear them.
        m_bPlaybackVolumeAvailable = m_bCaptureVolumeAvailable = m_bWaveLineAvailable = true;
        m_pVolumeControl.reset(CreateAudioVolumeControl(m_bNewerSystem, captureName));
        if (!m_pVolumeControl) {
            // The Locked variant is needed here, as lock E is already held.
            CloseVolumeControlLocked();
            return false;
        }
        m_pVolumeControl->SetKind(m_bNewerSystem ? 0 : 1);
        // Nothing below sets the flag again, so without a capture name the capture slots stay
        // inactive even if the capture line opens.
        if (!captureName || !*captureName) m_bCaptureVolumeAvailable = false;
        m_pVolumeControl->SetCaptureName(captureName ? captureName : "");
        m_pVolumeControl->SetPlaybackName(playbackName ? playbackName : "");
        if (!m_pVolumeControl->Open(IVelAudioVolumeControl::kCaptureLine))
            m_bCaptureVolumeAvailable = false;
        if (!m_pVolumeControl->Open(IVelAudioVolumeControl::kPlaybackLine)) {
            m_bPlaybackVolumeAvailable = false;
            // Losing playback alone is accepted. With an empty capture name and a playback line
            // that fails to open, both flags are false and the open fails.
            if (!m_bCaptureVolumeAvailable) {
                CloseVolumeControlLocked();
                return false;
            }
        }
        if (!m_pVolumeControl->Open(IVelAudioVolumeControl::kWaveLine))
            m_bWaveLineAvailable = false;
        m_bVolumeControlClosed = false;
    }
    if (!m_volumePoll.IsRunning() && !m_volumePoll.Start(kPollPeriod, [this] { PollVolume(); })) {
        CloseVolumeControl();
        return false;
    }
    return true;
}

// The poll is ended (and joined) before the lock is taken: it takes the lock itself.
void CVelAudioSession::CloseVolumeControl() {
    m_volumePoll.Stop();
    std::lock_guard<std::mutex> lock(m_lockE);
    CloseVolumeControlLocked();
}

// Also when closed already: an open that fails half way closes what it made.
void CVelAudioSession::CloseVolumeControlLocked() {
    // The last-seen volumes and mutes are not reset. If playback was last seen at 40 and the
    // system has 55 after a reopen, the first poll reports the change.
    m_pVolumeControl.reset();
    m_bVolumeControlClosed = true;
    m_bPlaybackVolumeAvailable = m_bCaptureVolumeAvailable = m_bWaveLineAvailable = false;
}

bool CVelAudioSession::HasPlaybackVolume() {
    std::lock_guard<std::mutex> lock(m_lockE);
    return m_bPlaybackVolumeAvailable;
}

bool CVelAudioSession::HasCaptureVolume() {
    std::lock_guard<std::mutex> lock(m_lockE);
    return m_bCaptureVolumeAvailable;
}

// Sets the wave line to the same value as the playback line when it is available. Without a
// control or a playback line, nothing is written or remembered.
void CVelAudioSession::SetPlaybackVolumeLocked(int volume) {
    if (!m_pVolumeControl || !m_bPlaybackVolumeAvailable) return;
    const short clamped = ClampVolume(volume);
    m_pVolumeControl->SetVolume(clamped, IVelAudioVolumeControl::kPlaybackLine);
    if (m_bWaveLineAvailable)
        m_pVolumeControl->SetVolume(clamped, IVelAudioVolumeControl::kWaveLine);
    // Remembering the clamped value keeps the poll from reporting the session's own change: after
    // a request for 130, a poll that reads back 100 finds no difference.
    m_nPlaybackVolume = clamped;
}

void CVelAudioSession::SetPlaybackMuteLocked(char mute) {
    if (!m_pVolumeControl || !m_bPlaybackVolumeAvailable) return;
    m_pVolumeControl->SetMute(mute, IVelAudioVolumeControl::kPlaybackLine);
    if (m_bWaveLineAvailable) m_pVolumeControl->SetMute(mute, IVelAudioVolumeControl::kWaveLine);
    m_nPlaybackMute = mute;
}

void CVelAudioSession::SetCaptureVolumeLocked(int volume) {
    if (!m_pVolumeControl || !m_bCaptureVolumeAvailable) return;
    const short clamped = ClampVolume(volume);
    m_pVolumeControl->SetVolume(clamped, IVelAudioVolumeControl::kCaptureLine);
    m_nCaptureVolume = clamped;
}

// Leaves `*volume` untouched when there is no control or the line is unavailable, so callers
// should initialise it beforehand, as PollVolume does with 0.
void CVelAudioSession::GetVolumeLocked(short* volume, int line, bool available) {
    if (!volume || !m_pVolumeControl || !available) return;
    m_pVolumeControl->GetVolume(volume, line);
    *volume = ClampVolume(*volume);
}

void CVelAudioSession::GetMuteLocked(char* mute, int line, bool available) {
    if (mute && m_pVolumeControl && available) m_pVolumeControl->GetMute(mute, line);
}

void CVelAudioSession::SetPlaybackVolume(int volume) {
    std::lock_guard<std::mutex> lock(m_lockE);
    SetPlaybackVolumeLocked(volume);
}

void CVelAudioSession::GetPlaybackVolume(short* volume) {
    std::lock_guard<std::mutex> lock(m_lockE);
    GetVolumeLocked(volume, IVelAudioVolumeControl::kPlaybackLine, m_bPlaybackVolumeAvailable);
}

void CVelAudioSession::SetPlaybackMute(char mute) {
    std::lock_guard<std::mutex> lock(m_lockE);
    SetPlaybackMuteLocked(mute);
}

void CVelAudioSession::GetPlaybackMute(char* mute) {
    std::lock_guard<std::mutex> lock(m_lockE);
    GetMuteLocked(mute, IVelAudioVolumeControl::kPlaybackLine, m_bPlaybackVolumeAvailable);
}

void CVelAudioSession::SetCaptureVolume(int volume) {
    std::lock_guard<std::mutex> lock(m_lockE);
    SetCaptureVolumeLocked(volume);
}

void CVelAudioSession::GetCaptureVolume(short* volume) {
    std::lock_guard<std::mutex> lock(m_lockE);
    GetVolumeLocked(volume, IVelAudioVolumeControl::kCaptureLine, m_bCaptureVolumeAvailable);
}

void CVelAudioSession::SetCaptureMute(char mute) {
    std::lock_guard<std::mutex> lock(m_lockE);
    if (!m_pVolumeControl || !m_bCaptureVolumeAvailable) return;
    m_pVolumeControl->SetMute(mute, IVelAudioVolumeControl::kCaptureLine);
    // The poll passes this stored value on in its events, since it does not read the line's own
    // mute.
    m_nCaptureMute = mute;
}

void CVelAudioSession::GetCaptureMute(char* mute) {
    std::lock_guard<std::mutex> lock(m_lockE);
    GetMuteLocked(mute, IVelAudioVolumeControl::kCaptureLine, m_bCaptureVolumeAvailable);
}

// The capture mute is not polled: only the playback mute and both volumes.
void CVelAudioSession::PollVolume() {
    std::vector<MixerChange> changes;
    {
        std::lock_guard<std::mutex> lock(m_lockE);
        // PollVolume is public and can be called with no control open; it then neither reads nor
        // reports.
        if (!m_pVolumeControl || m_bVolumeControlClosed) return;
        char playbackMute = 0;
        short playbackVolume = 0;
        short captureVolume = 0;
        GetMuteLocked(&playbackMute, IVelAudioVolumeControl::kPlaybackLine,
                      m_bPlaybackVolumeAvailable);
        GetVolumeLocked(&playbackVolume, IVelAudioVolumeControl::kPlaybackLine,
                        m_bPlaybackVolumeAvailable);
        GetVolumeLocked(&captureVolume, IVelAudioVolumeControl::kCaptureLine,
                        m_bCaptureVolumeAvailable);
        if (playbackMute != m_nPlaybackMute) {
            // Going through the shared helper also brings the wave line into step and updates the
            // last-seen mute, so the next poll does not report the same change again.
            SetPlaybackMuteLocked(playbackMute);
            // The volumes here are still the ones seen before this poll. If the mute goes from 0
            // to 1 while playback goes from 40 to 60, with capture steady at 50 and unmuted, the
            // records are {0, 1, 50, 40} and then {0, 1, -1, 60}.
            changes.push_back(
                {m_nCaptureMute, m_nPlaybackMute, m_nCaptureVolume, m_nPlaybackVolume});
        }
        if (playbackVolume != m_nPlaybackVolume) {
            SetPlaybackVolumeLocked(playbackVolume);
            changes.push_back({m_nCaptureMute, m_nPlaybackMute, -1, m_nPlaybackVolume});
        }
        if (captureVolume != m_nCaptureVolume) {
            SetCaptureVolumeLocked(captureVolume);
            changes.push_back({m_nCaptureMute, m_nPlaybackMute, m_nCaptureVolume, -1});
        }
    }
    // Loaded once, so the null check and every call use the same receiver. With no receiver the
    // changes are already applied and remembered, and are not reported later.
    IVelAudioMixerEvent* event = m_pMixerEvent.load();
    if (!event) return;
    for (const MixerChange& change : changes) {
        event->OnMixerChange(change.captureMute, change.playbackMute, change.captureVolume,
                             change.playbackVolume);
    }
}

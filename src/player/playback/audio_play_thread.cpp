#include "playback/audio_play_thread.h"

#include <wx/debug.h>

#include <algorithm>
#include <vector>

#include "media/audio/sample_gain.h"
#include "playback/render_command_data.h"

AudioPlayThread::AudioPlayThread(AVThreadMap* threads, MP4FileContext* file, AVPacketQueue* queue,
                                 bool audioOut, PlaybackClock* clock, OutputFactory makeOutput)
    : AbsAVThread(clock),
      m_pThreads(threads),
      m_pFile(file),
      m_pQueue(queue),
      m_makeOutput(makeOutput ? std::move(makeOutput) : OutputFactory(&CreateAudioPlay)),
      m_bAudioOut(audioOut) {
    SetReportToSinks(false);
    std::vector<uint8_t> config;
    if (m_pFile) {
        m_fSoundDuration = static_cast<double>(m_pFile->GetAudioDuration());
        m_fSoundTimeScale = static_cast<double>(m_pFile->GetAudioTimeScale());
    }
    if (!m_pFile || !m_pFile->GetAudioConfig(&config) || config.empty()) {
        wxFAIL_MSG("0");
    } else if (!m_decoder.Init(config.data(), static_cast<int>(config.size()))) {
        // The thread still runs: every packet then costs a period and a time report.
        wxFAIL_MSG("0");
    }
    // Without an output the thread plays silently, and MakeOutput has logged why.
    if (m_bAudioOut) (void)MakeOutput();
}

AudioPlayThread::~AudioPlayThread() {
    ReleaseOutput();
    m_decoder.Close();
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    m_sinks.clear();
}

bool AudioPlayThread::MakeOutput() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pOutput) return true;
    m_pOutput = m_makeOutput();
    if (!m_pOutput) return false;
    // An output that cannot be set up (no decoder) stays silent: its Start fails.
    (void)m_pOutput->Init(m_decoder.GetSampleRate(), m_decoder.GetChannels(),
                          m_decoder.FramePeriod(), CVelAudioPlay::kSigned16, true, 1024);
    return true;
}

void AudioPlayThread::ReleaseOutput() {
    IVelAudioPlayInterface* output = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        output = m_pOutput;
        m_pOutput = nullptr;
    }
    if (!output) return;
    // A device that does not stop is closed below all the same.
    (void)output->Stop();
    output->Uninit();
    ReleaseAudioPlay(output);
}

void AudioPlayThread::AddSink(wxEvtHandler* window, int eventId) {
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    if (eventId == kLeftPaneEventId || eventId == kRightPaneEventId) {
        m_pEndEventWindow = window;
        m_nEndEventId = eventId;
    }
    m_sinks.emplace(eventId, window);
}

// Once this returns the loop posts nothing more to the window, which may go.
void AudioPlayThread::RemoveSink(wxEvtHandler* window, int eventId) {
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    auto found = m_sinks.find(eventId);
    if (found != m_sinks.end() && found->second == window) m_sinks.erase(found);
    if (window == m_pEndEventWindow && eventId == m_nEndEventId) {
        m_pEndEventWindow = nullptr;
        m_nEndEventId = 0;
    }
}

void AudioPlayThread::Pause() {
    std::lock_guard<std::mutex> lock(m_mutex);
    AbsAVThread::Pause();
    // A device that does not pause runs on; the thread stops feeding it.
    if (m_pOutput) (void)m_pOutput->Pause();
}

void AudioPlayThread::Resume() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bPaused = false;
    SetWaiting(false);
}

void AudioPlayThread::RequestStop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopRequest = true;
    }
    RaiseStopSignal();
}

bool AudioPlayThread::StopRequested() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bStopRequest;
}

void AudioPlayThread::OnExit() {
    ReleaseOutput();
    m_bFinished = true;
    if (m_pThreads) m_pThreads->RemoveThread(this);
}

bool AudioPlayThread::PassSeek(double packetTime) {
    double target = -1.0;
    bool pending = false;
    GetSeekTime(&target, &pending);
    if (!pending || target == -1.0 || packetTime <= 0) return true;
    if (target > packetTime) return false;  // before the target: dropped without sound
    // At the target: a video play thread may still be decoding toward it.
    IAVSynch* synch = m_pSynch;
    while (synch && synch->IsBusy()) {
        if (TestDestroy() || StopRequested()) break;
        SleepUnlessStopped(1.0);
    }
    SetSeekTime(-1.0);
    ClearSeekPending();
    return !(synch && synch->IsBusy());
}

wxThread::ExitCode AudioPlayThread::Entry() {
    // Without an output the thread plays silently, and MakeOutput has logged why.
    if (m_bAudioOut) (void)MakeOutput();
    IVelAudioPlayInterface* output = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        output = m_pOutput;
    }
    if (!output) {
        // A muted secondary sound track: nothing to do.
        SetWaiting(true);
        return 0;
    }
    SleepUnlessStopped(kStartDelayMs);
    m_fReportStart = Clock().NowMs();
    // A device that does not start plays nothing, which the pending time below shows.
    if (m_bAudioOut) (void)output->Start();
    const int period = m_decoder.FramePeriod();
    double endTime = 0.0;
    if (m_fSoundTimeScale > 0.0001) endTime = m_fSoundDuration / m_fSoundTimeScale;

    AVSamplePacket held;
    AVSamplePacket last;  // the times of the latest packet, for the closing report
    uint8_t* pcm = nullptr;
    int decoded = 0;
    bool retry = false;
    while (!TestDestroy()) {
        if (StopRequested()) break;
        if (IsPaused()) {
            if (!IsWaiting()) SetWaiting(true);
            SleepUnlessStopped(1.0);
            continue;
        }
        if (!HasSynch()) SetPlayOption(0);
        if (m_pQueue->Size() == 0) {
            SleepUnlessStopped(5.0);
            continue;
        }
        if (!retry) {
            held = m_pQueue->PopFront();
            last = held;
            last.m_pBuffer = nullptr;
            last.m_bHasData = false;
        }
        AVSamplePacket packet = held;
        double packetTime = 0.0;
        int reportTime = 0;
        if (packet.m_nTimeScale > 0) {
            packetTime = static_cast<double>(std::max<int64_t>(0, packet.PresentationTime())) /
                         packet.m_nTimeScale;
            reportTime = static_cast<int>(packetTime * 1000) - static_cast<int>(packet.m_nDuration);
        }
        if (!packet.m_bHasData) {
            const bool end = packet.m_bEndOfStream;
            packet.FreeData();
            held = AVSamplePacket();
            retry = false;
            SleepUnlessStopped(period);
            Report(packet, packetTime, reportTime);
            if (end) PostEndEvent();
            continue;
        }
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_bPaused) {
                lock.unlock();
                // A refused write stays held for its retry after the pause.
                if (!retry) {
                    packet.FreeData();
                    held = AVSamplePacket();
                }
                continue;
            }
            if (!retry)
                decoded =
                    m_decoder.Decode(packet.m_pBuffer, static_cast<int>(packet.m_nSize), &pcm);
        }
        if (!retry && decoded > 0 && pcm != nullptr) {
            const int unheard = UnheardBytes(packet, decoded);
            if (unheard >= decoded) {
                // Priming samples: the decoder needed them, nobody hears them.
                packet.FreeData();
                held = AVSamplePacket();
                continue;
            }
            pcm += unheard;
            decoded -= unheard;
        }
        if (decoded <= 0 || pcm == nullptr) {
            retry = false;
            if (packet.m_nSampleId != 0) {
                SleepUnlessStopped(period);
                Report(packet, packetTime, reportTime);
            }
            packet.FreeData();
            held = AVSamplePacket();
            continue;
        }
        if (!PassSeek(packetTime)) {
            retry = false;
            packet.FreeData();
            held = AVSamplePacket();
            continue;
        }
        if (m_nPacketCount < kPacketCountLimit) ++m_nPacketCount;
        bool unheard = false;
        if (m_bAudioOut && !IsPaused()) {
            if (!retry)
                ApplyGain(decoded, reinterpret_cast<int16_t*>(pcm),
                          static_cast<float>(GetVolume()));
            if (output->WriteIfRoom(pcm, decoded)) {
                retry = false;
            } else if (output->IsActive()) {
                retry = true;
                SleepUnlessStopped(kRetryMs);
                continue;
            } else {
                retry = false;  // no stream to wait for: the sound is lost
                unheard = true;
            }
        }
        // A device that does not resume plays nothing, which the pending time shows.
        if (!IsPaused() && output->IsPaused()) (void)output->Resume();
        // A device takes the sound at its own pace, which the refused writes above wait
        // for; sound that no device takes lasts as long as it would have sounded, or the
        // time it reports (and every picture that follows it) would run ahead.
        if (!IsPaused()) SleepUnlessStopped(unheard ? SoundMs(decoded) : period / 2);
        Report(packet, packetTime, reportTime);
        packet.FreeData();
        held = AVSamplePacket();
    }
    if (GetReportToSinks() && !IsPaused()) NotifySinks(last, endTime, false);
    held.FreeData();
    ReleaseOutput();
    return 0;
}

int AudioPlayThread::UnheardBytes(const AVSamplePacket& packet, int decoded) const {
    const int64_t shown = packet.PresentationTime();
    const int rate = m_decoder.GetSampleRate();
    if (shown >= 0 || packet.m_nTimeScale == 0 || rate <= 0) return 0;
    // The edit list starts the track inside or after this packet: its first frames go.
    const int frameBytes = 2 * std::max(m_decoder.GetChannels(), 1);
    const int64_t frames =
        static_cast<int64_t>(static_cast<__int128>(-shown) * rate / packet.m_nTimeScale);
    return static_cast<int>(std::min<int64_t>(decoded, frames * frameBytes));
}

double AudioPlayThread::SoundMs(int bytes) const {
    const int frameBytes = 2 * std::max(m_decoder.GetChannels(), 1);
    const int rate = m_decoder.GetSampleRate();
    return rate > 0 ? 1000.0 * (bytes / frameBytes) / rate : 0.0;
}

void AudioPlayThread::Report(const AVSamplePacket& packet, double packetTime, int reportTime) {
    const double elapsed = Clock().NowMs() - m_fReportStart;
    const bool lastInQueue = m_pQueue->Size() == 1;
    if ((GetReportToSinks() && elapsed >= kReportIntervalMs) || m_nPacketCount == 1 ||
        lastInQueue) {
        if (!IsPaused()) NotifySinks(packet, packetTime, lastInQueue);
        m_fReportStart = Clock().NowMs();
    } else {
        PostTimeEvent();
    }
    IAVSynch* synch = m_pSynch;
    if (synch && reportTime >= 1) {
        // The report time assumes about two packets between the write and the ear; what the
        // output holds beyond that (its ring and the device's own buffers) is not heard yet.
        const int duration = static_cast<int>(packet.m_nDuration);
        int beyond = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_pOutput) beyond = m_pOutput->GetPendingMs() - 2 * duration;
        }
        synch->SetTime(beyond > 0 && reportTime > beyond ? reportTime - beyond : reportTime);
    }
}

void AudioPlayThread::NotifySinks(const AVSamplePacket& packet, double seconds, bool lastInQueue) {
    if (!GetReportToSinks()) return;
    const long wholeSeconds = static_cast<long>(seconds);
    // Posting only queues the event: the lock is held through it, so that a
    // window removed from the map hears nothing after RemoveSink.
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    for (const auto& [id, window] : m_sinks) {
        if (GetPlayOption() != 0) break;
        if (!window) continue;
        wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
        if (id == kTimeDisplayEventId) {
            event.SetString(wxString::Format("%f", seconds));
            event.SetInt(static_cast<int>(seconds));
            event.SetExtraLong(static_cast<long>(packet.m_nDuration));
        } else if (id == kLeftPaneEventId || id == kRightPaneEventId) {
            event.SetInt(0);
            event.SetClientData(nullptr);
            auto* data = new RenderCommandData();
            data->SetData(m_nPacketCount == 1 ? "1" : "2");
            data->SetSampleTime(static_cast<double>(packet.m_nDuration));
            data->SetPlayingTime(seconds);
            data->SetFrameInfo(lastInQueue ? 1 : 0);
            event.SetClientObject(data);
            event.SetExtraLong(wholeSeconds);
        } else {
            event.SetInt(0);
            event.SetClientData(nullptr);
            event.SetExtraLong(wholeSeconds);
        }
        wxPostEvent(window, event);
    }
}

void AudioPlayThread::PostTimeEvent() {
    IAVSynch* synch = m_pSynch;
    const long seconds = synch ? synch->GetCurrentTime() / 1000 : 0;
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    if (!m_pEndEventWindow || m_nEndEventId <= 0) return;
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, m_nEndEventId);
    event.SetInt(0);
    event.SetExtraLong(seconds);
    wxPostEvent(m_pEndEventWindow, event);
}

void AudioPlayThread::PostEndEvent() {
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    if (!m_pEndEventWindow || m_nEndEventId <= 0 || m_fSoundTimeScale == 0.0) return;
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, m_nEndEventId);
    event.SetInt(0);
    event.SetExtraLong(static_cast<long>(m_fSoundDuration / m_fSoundTimeScale));
    wxPostEvent(m_pEndEventWindow, event);
}

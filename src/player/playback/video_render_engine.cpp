/*
 * Plays one or two media side by side: for each open track it builds an extraction thread that
 * fills a packet queue and a play thread that empties it, and ties the play threads to one master
 * synchroniser. The media are opened first, then BuildThreads makes the threads, sinks are added
 * to them, and Play starts them along with a worker that carries out posted commands in order.
 * Seeks and changes to the set of threads shut each other out through two flags under
 * m_stateMutex, while the command list has its own mutex. A seek pauses the threads, finds the
 * samples in both media, refills the queues and hands the play threads their target.
 */
#include "playback/video_render_engine.h"

#include <wx/debug.h>

#include <algorithm>

#include "platform/core/log.h"
#include "playback/av_thread_builders.h"

VideoRenderEngine::VideoRenderEngine(PlaybackClock* clock,
                                     AudioPlayThread::OutputFactory makeOutput)
    : m_pClock(clock), m_makeOutput(std::move(makeOutput)), m_threads(clock) {}

VideoRenderEngine::~VideoRenderEngine() {
    // The worker first: it may be inside a seek that uses the threads and the media.
    {
        std::lock_guard<std::mutex> lock(m_commandMutex);
        // Set under the command mutex, so the worker sees either the flag or the notification. It
        // looks at the flag before the list, so commands still pending are dropped and the join
        // waits for at most the one under way.
        m_bWorkerStop = true;
    }
    m_commandChanged.notify_all();
    if (m_worker.joinable()) m_worker.join();
    ClearCommands();
    BeginThreadChange();
    EndThreads();
    // Deleted only after EndThreads, because the play threads hold plain pointers to the master.
    delete m_pMaster;
    m_pMaster = nullptr;
    EndThreadChange();
}

// Claims the thread objects by a flag and not by holding the mutex, which stays free during the
// long work that follows. The claim is not recursive: a second BeginThreadChange or a BeginSeek on
// the same thread before EndThreadChange waits forever.
void VideoRenderEngine::BeginThreadChange() {
    std::unique_lock<std::mutex> lock(m_stateMutex);
    m_stateChanged.wait(lock, [this] { return !m_bSeekRunning && !m_bThreadsChanging; });
    m_bThreadsChanging = true;
}

void VideoRenderEngine::EndThreadChange() {
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_bThreadsChanging = false;
    }
    // Wakes all waiters, since seeks and thread changes wait on the same condition; each tests
    // both flags again and one of them goes on.
    m_stateChanged.notify_all();
}

// Waits on the same two flags as BeginThreadChange, so two seeks never overlap either, whether
// they come from the worker or from a direct call of SeekTo.
void VideoRenderEngine::BeginSeek() {
    std::unique_lock<std::mutex> lock(m_stateMutex);
    m_stateChanged.wait(lock, [this] { return !m_bSeekRunning && !m_bThreadsChanging; });
    m_bSeekRunning = true;
}

void VideoRenderEngine::EndSeek() {
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_bSeekRunning = false;
    }
    m_stateChanged.notify_all();
}

bool VideoRenderEngine::Open(Medium medium, const wxString& path) {
    MP4FileContext& context = m_context[medium];
    if (!context.Open(std::string(path.utf8_str()))) {
        // The box the caller shows names the file; the reason goes to the log.
        V7_LOG_ERROR("player", "cannot open %s", context.GetLastError().c_str());
        return false;
    }
    int64_t duration = 0;
    uint32_t scale = 0;
    // The video track sets the length when there is one, even if the sound runs longer;
    // GetMediumDuration takes the longer of the two instead.
    if (context.HasVideo()) {
        duration = context.GetVideoDuration();
        scale = context.GetVideoTimeScale();
    } else {
        duration = context.GetAudioDuration();
        scale = context.GetAudioTimeScale();
    }
    // Ticks to milliseconds: 900000 ticks at 90000 per second give 10000. The conversion to double
    // comes before the multiplication, so a long track neither overflows nor loses its fraction,
    // and a time scale of 0 gives length 0.
    m_fLength[medium] = scale > 0 ? double(duration) * 1000.0 / scale : 0.0;
    return true;
}

bool VideoRenderEngine::OpenPrimary(const wxString& path) { return Open(kPrimary, path); }
bool VideoRenderEngine::OpenSecondary(const wxString& path) { return Open(kSecondary, path); }

bool VideoRenderEngine::GetVideoSize(Medium medium, int* width, int* height) {
    *width = m_context[medium].GetVideoWidth();
    *height = m_context[medium].GetVideoHeight();
    // Both outputs are written in either case; the result is false only when width and height are
    // both 0.
    return *width != 0 || *height != 0;
}

bool VideoRenderEngine::GetPrimaryVideoSize(int* width, int* height) {
    return GetVideoSize(kPrimary, width, height);
}
bool VideoRenderEngine::GetSecondaryVideoSize(int* width, int* height) {
    return GetVideoSize(kSecondary, width, height);
}
bool VideoRenderEngine::PrimaryHasAudio() { return m_context[kPrimary].HasAudio(); }
bool VideoRenderEngine::SecondaryHasAudio() { return m_context[kSecondary].HasAudio(); }
bool VideoRenderEngine::PrimaryHasVideo() { return m_context[kPrimary].HasVideo(); }
bool VideoRenderEngine::SecondaryHasVideo() { return m_context[kSecondary].HasVideo(); }

// Leaves *ms untouched when it returns false, which happens for a missing track or a time scale of
// 0.
bool VideoRenderEngine::GetTrackDuration(Medium medium, bool video, double* ms) {
    MP4FileContext& context = m_context[medium];
    if (video ? !context.HasVideo() : !context.HasAudio()) return false;
    const int64_t duration = video ? context.GetVideoDuration() : context.GetAudioDuration();
    const uint32_t scale = video ? context.GetVideoTimeScale() : context.GetAudioTimeScale();
    if (scale == 0) return false;
    *ms = double(duration) * 1000.0 / scale;
    return true;
}

bool VideoRenderEngine::GetPrimaryAudioDuration(double* ms) {
    return GetTrackDuration(kPrimary, false, ms);
}
bool VideoRenderEngine::GetPrimaryVideoDuration(double* ms) {
    return GetTrackDuration(kPrimary, true, ms);
}
bool VideoRenderEngine::GetSecondaryAudioDuration(double* ms) {
    return GetTrackDuration(kSecondary, false, ms);
}
bool VideoRenderEngine::GetSecondaryVideoDuration(double* ms) {
    return GetTrackDuration(kSecondary, true, ms);
}

double VideoRenderEngine::GetMediumDuration(Medium medium) {
    double audio = 0.0, video = 0.0;
    if (!GetTrackDuration(medium, false, &audio)) audio = 0.0;
    if (!GetTrackDuration(medium, true, &video)) video = 0.0;
    return std::max(audio, video);
}

double VideoRenderEngine::GetPrimaryDuration() { return GetMediumDuration(kPrimary); }
double VideoRenderEngine::GetSecondaryDuration() { return GetMediumDuration(kSecondary); }
// The media run side by side, so the longer one counts and not the sum: 60000 ms and 75000 ms give
// 75000.
double VideoRenderEngine::GetTotalDuration() {
    return std::max(GetPrimaryDuration(), GetSecondaryDuration());
}

// Follows the same rule as BuildAudio, where a primary medium with sound silences the secondary.
// The choice goes by the tracks and not by the threads: if the primary has sound but its thread is
// not built, the result is null and the secondary is not tried.
AudioPlayThread* VideoRenderEngine::HeardAudio() {
    if (PrimaryHasAudio()) return m_pAudioPlay[kPrimary];
    if (SecondaryHasAudio()) return m_pAudioPlay[kSecondary];
    return nullptr;
}

void VideoRenderEngine::SetVolume(double volume) {
    if (AudioPlayThread* thread = HeardAudio()) thread->SetVolume(volume);
}

double VideoRenderEngine::GetVolume() {
    AudioPlayThread* thread = HeardAudio();
    return thread ? thread->GetVolume() : 0.0;
}

void VideoRenderEngine::ClearQueues() {
    for (auto& queue : m_videoQueue) queue.Clear();
    for (auto& queue : m_audioQueue) queue.Clear();
}

// Called with the thread change claimed, so no seek is using the objects. StopAll comes before the
// release because a running thread still uses its own object.
void VideoRenderEngine::EndThreads() {
    m_threads.StopAll();
    // Every thread has ended (or never ran): release the objects, so that no later build
    // finds one of them.
    auto release = [](auto& threads) {
        for (auto*& thread : threads) {
            ReleaseAVThread(thread);
            // Seeks, sinks and volume test these pointers for null to learn whether a thread
            // exists.
            thread = nullptr;
        }
    };
    release(m_pVideoExtract);
    release(m_pVideoPlay);
    release(m_pAudioExtract);
    release(m_pAudioPlay);
}

AbsAVThread* VideoRenderEngine::GetBuiltThread(int key) {
    switch (key) {
        case kPrimaryVideoExtractKey:
            return m_pVideoExtract[kPrimary];
        case kPrimaryVideoPlayKey:
            return m_pVideoPlay[kPrimary];
        case kPrimaryAudioExtractKey:
            return m_pAudioExtract[kPrimary];
        case kPrimaryAudioPlayKey:
            return m_pAudioPlay[kPrimary];
        case kSecondaryVideoExtractKey:
            return m_pVideoExtract[kSecondary];
        case kSecondaryVideoPlayKey:
            return m_pVideoPlay[kSecondary];
        case kSecondaryAudioExtractKey:
            return m_pAudioExtract[kSecondary];
        case kSecondaryAudioPlayKey:
            return m_pAudioPlay[kSecondary];
        default:
            return nullptr;
    }
}

// A medium that is closed or has no video counts as success, since there is nothing to build. The
// extraction thread comes first; if the play thread then cannot be built, it is stopped again, as
// nothing would empty its queue.
bool VideoRenderEngine::BuildVideo(Medium medium) {
    MP4FileContext& context = m_context[medium];
    if (!context.IsOpen() || !context.HasVideo()) return true;
    const int extractKey = medium == kPrimary ? kPrimaryVideoExtractKey : kSecondaryVideoExtractKey;
    const int playKey = medium == kPrimary ? kPrimaryVideoPlayKey : kSecondaryVideoPlayKey;
    ReleaseAVThread(m_pVideoExtract[medium]);
    m_pVideoExtract[medium] = nullptr;
    VideoExtractThreadBuilder extract(&m_videoQueue[medium], &context, m_pClock);
    if (!extract.Build(&m_threads)) return false;
    m_pVideoExtract[medium] = static_cast<AVSampleExtractThread*>(extract.GetThread());
    extract.Register(&m_threads, extractKey);

    const int width = context.GetVideoWidth();
    const int height = context.GetVideoHeight();
    ReleaseAVThread(m_pVideoPlay[medium]);
    m_pVideoPlay[medium] = nullptr;
    VidoePlayThreadBuilder play(&context, &m_videoQueue[medium], width, height, m_pClock);
    if (!play.Build(&m_threads)) {
        m_threads.StopThread(extractKey);
        return false;
    }
    m_pVideoPlay[medium] = static_cast<VideoPlayThread*>(play.GetThread());
    play.Register(&m_threads, playKey);
    m_pVideoPlay[medium]->SetHideStartFrame(m_bHideStartFrame);
    if (medium == kSecondary) m_pVideoPlay[medium]->SetSecondaryPlayOption(m_bSecondaryPlayOption);
    return true;
}

bool VideoRenderEngine::BuildAudio(Medium medium) {
    MP4FileContext& context = m_context[medium];
    if (!context.IsOpen() || !context.HasAudio()) return true;
    const int extractKey = medium == kPrimary ? kPrimaryAudioExtractKey : kSecondaryAudioExtractKey;
    const int playKey = medium == kPrimary ? kPrimaryAudioPlayKey : kSecondaryAudioPlayKey;
    const bool primarySound = m_context[kPrimary].IsOpen() && m_context[kPrimary].HasAudio();
    // Only one medium is heard. If both have sound, the secondary gets false here; if the primary
    // is closed or silent, it gets true.
    const bool audioOut = medium == kPrimary ? true : !primarySound;
    ReleaseAVThread(m_pAudioExtract[medium]);
    m_pAudioExtract[medium] = nullptr;
    AudioExtractThreadBuilder extract(&m_audioQueue[medium], &context, m_pClock);
    if (!extract.Build(&m_threads)) return false;
    m_pAudioExtract[medium] = static_cast<AVSampleExtractThread*>(extract.GetThread());
    extract.Register(&m_threads, extractKey);

    ReleaseAVThread(m_pAudioPlay[medium]);
    m_pAudioPlay[medium] = nullptr;
    AudioPlayThreadbuilder play(&context, &m_audioQueue[medium], audioOut, m_pClock, m_makeOutput);
    if (!play.Build(&m_threads)) {
        m_threads.StopThread(extractKey);
        return false;
    }
    m_pAudioPlay[medium] = static_cast<AudioPlayThread*>(play.GetThread());
    if (medium == kSecondary && primarySound) m_pAudioPlay[medium]->SetAudioOut(false);
    play.Register(&m_threads, playKey);
    return true;
}

// Must run after the media are opened, as the tracks found there decide which threads are made.
// Queues are emptied first so that the new play threads do not start with packets of an earlier
// playback.
bool VideoRenderEngine::BuildThreads() {
    BeginThreadChange();
    ClearQueues();
    // The caller stopped the previous playback; whatever is left of it ends here, so
    // that no thread object of it is built upon.
    EndThreads();
    bool built = BuildVideo(kPrimary);
    // The build call stands left of &&, so it runs even after an earlier failure; the result is
    // true only if all four succeed.
    built = BuildAudio(kPrimary) && built;
    built = BuildVideo(kSecondary) && built;
    built = BuildAudio(kSecondary) && built;
    if (built) CreateMasterSyncObj();
    EndThreadChange();
    if (!built) return false;
    for (Medium medium : {kPrimary, kSecondary}) {
        MP4FileContext& context = m_context[medium];
        // A medium with sound but no video has no video thread to post events to the windows, so
        // its audio thread is told to report to them.
        if (context.IsOpen() && context.HasAudio() && !context.HasVideo() && m_pAudioPlay[medium])
            m_pAudioPlay[medium]->SetReportToSinks(true);
    }
    return true;
}

// Picks the thread that leads: primary sound, else secondary sound, else secondary video. The
// others become observers of it. If the primary has picture and sound and the secondary only
// picture, the primary sound leads and both video threads observe. A primary video alone gets no
// master at all.
void VideoRenderEngine::CreateMasterSyncObj() {
    delete m_pMaster;
    m_pMaster = nullptr;
    if (PrimaryHasAudio()) {
        wxASSERT_MSG(m_pAudioPlay[kPrimary], "pThread");
        if (m_pAudioPlay[kPrimary]) {
            m_pMaster = new AVSynchrSbuject(m_pClock);
            m_pAudioPlay[kPrimary]->SetSynch(m_pMaster);
        }
    }
    if (!m_pMaster && SecondaryHasAudio()) {
        wxASSERT_MSG(m_pAudioPlay[kSecondary], "pThread");
        if (m_pAudioPlay[kSecondary]) {
            m_pMaster = new AVSynchrSbuject(m_pClock);
            m_pAudioPlay[kSecondary]->SetSynch(m_pMaster);
        }
    }
    if (!m_pMaster && SecondaryHasVideo()) {
        wxASSERT_MSG(m_pVideoPlay[kSecondary], "pThread");
        if (m_pVideoPlay[kSecondary]) {
            m_pMaster = new AVSynchrSbuject(m_pClock);
            m_pVideoPlay[kSecondary]->SetSynch(m_pMaster);
        }
    }
    if (!m_pMaster) return;  // the video threads pace by their frame durations alone
    auto observe = [this](auto* thread, int key) {
        // The thread that already carries the master is skipped here, otherwise the observer would
        // take its place.
        if (!thread || thread->HasSynch()) return;
        auto* observer = new AbsSychObserver();
        if (!m_pMaster->AddObserver(observer, key)) {
            // A refused observer belongs to nobody and is deleted here; its thread then stays
            // without a synchroniser.
            delete observer;
            return;
        }
        thread->SetSynch(observer);
    };
    observe(m_pAudioPlay[kSecondary], kSecondaryAudioPlayKey);
    observe(m_pVideoPlay[kSecondary], kSecondaryVideoPlayKey);
    observe(m_pAudioPlay[kPrimary], kPrimaryAudioPlayKey);
    observe(m_pVideoPlay[kPrimary], kPrimaryVideoPlayKey);
}

// The engine keeps no list of windows: the sink goes straight to the threads that exist now. A
// call before BuildThreads therefore has no effect, and after a rebuild the windows must be added
// again. A video key also reaches the audio thread of the same medium.
void VideoRenderEngine::AddEventSink(wxEvtHandler* window, int eventId, int key) {
    switch (key) {
        case kPrimaryVideoPlayKey:
        case kSecondaryVideoPlayKey: {
            const Medium medium = key == kPrimaryVideoPlayKey ? kPrimary : kSecondary;
            if (m_pVideoPlay[medium]) m_pVideoPlay[medium]->AddSink(window, eventId);
            if (m_pAudioPlay[medium]) m_pAudioPlay[medium]->AddSink(window, eventId);
            break;
        }
        case kPrimaryAudioPlayKey:
        case kSecondaryAudioPlayKey: {
            const Medium medium = key == kPrimaryAudioPlayKey ? kPrimary : kSecondary;
            if (m_pAudioPlay[medium]) m_pAudioPlay[medium]->AddSink(window, eventId);
            break;
        }
        default:
            break;
    }
}

void VideoRenderEngine::RemoveEventSink(wxEvtHandler* window, int eventId, int key) {
    switch (key) {
        case kPrimaryVideoPlayKey:
        case kSecondaryVideoPlayKey: {
            const Medium medium = key == kPrimaryVideoPlayKey ? kPrimary : kSecondary;
            if (m_pVideoPlay[medium]) {
                m_pVideoPlay[medium]->RemoveSink(window, eventId);
            } else if (m_pAudioPlay[medium]) {
                m_pAudioPlay[medium]->RemoveSink(window, eventId);
            }
            break;
        }
        case kPrimaryAudioPlayKey:
        case kSecondaryAudioPlayKey: {
            const Medium medium = key == kPrimaryAudioPlayKey ? kPrimary : kSecondary;
            if (m_pAudioPlay[medium]) m_pAudioPlay[medium]->RemoveSink(window, eventId);
            break;
        }
        default:
            break;
    }
}

void VideoRenderEngine::Play() {
    m_threads.RunAll();
    m_bPlaying = true;
    m_bPaused = false;
    {
        std::lock_guard<std::mutex> lock(m_commandMutex);
        // The worker is made at the first Play and lives until the destructor, through any Stop
        // between. It needs this mutex to read the list, so it cannot pick up an old command
        // before the list is cleared below.
        if (!m_worker.joinable()) m_worker = std::thread(&VideoRenderEngine::CommandWorker, this);
        m_commands.clear();
    }
}

void VideoRenderEngine::Pause(bool wait) {
    m_bPaused = true;
    m_threads.PauseAll(wait);
}

void VideoRenderEngine::Resume() {
    m_bPaused = false;
    m_threads.ResumeAll();
}

void VideoRenderEngine::Stop() {
    BeginThreadChange();
    // No accepted position is negative when it comes through the worker, so -1 matches none.
    // Without this, a seek to 12.5 in the next medium would pass for a repeat of the last seek to
    // 12.5 and move nothing.
    m_fLastSeek = -1.0;
    // The threads go first, because they read from the contexts and point to the master that are
    // closed and deleted next.
    EndThreads();
    for (auto& context : m_context) context.Close();
    delete m_pMaster;
    m_pMaster = nullptr;
    EndThreadChange();
    m_bOpened = m_bPlaying = m_bSeeking = false;
    ClearCommands();
}

void VideoRenderEngine::Close() {
    Stop();
    // Emptied after Stop, when no extraction thread is left to put packets back.
    ClearQueues();
    for (auto& context : m_context) context.Close();
    m_threads.RequestStopAll();
    m_bPlaying = m_bPaused = false;
}

void VideoRenderEngine::ClearCommands() {
    std::lock_guard<std::mutex> lock(m_commandMutex);
    m_commands.clear();
}

// A command being carried out is not counted, since the worker takes it off the list before it
// starts.
size_t VideoRenderEngine::PendingCommands() {
    std::lock_guard<std::mutex> lock(m_commandMutex);
    return m_commands.size();
}

// Returns at once; true means queued, not done. With stayPaused at 0 playback resumes after the
// seek, with another value it stays paused at the new place.
bool VideoRenderEngine::PostPlayFrom(double seconds, int stayPaused, bool firstSample) {
    {
        std::lock_guard<std::mutex> lock(m_commandMutex);
        m_commands.push_back(Command{0, seconds, stayPaused, firstSample});
    }
    m_commandChanged.notify_all();
    return true;
}

// Kind 1 only seeks: the threads are left paused afterwards, unlike PostPlayFrom with stayPaused
// at 0.
bool VideoRenderEngine::PostSeek(double seconds) {
    {
        std::lock_guard<std::mutex> lock(m_commandMutex);
        m_commands.push_back(Command{1, seconds, 0, false});
    }
    m_commandChanged.notify_all();
    return true;
}

void VideoRenderEngine::CommandWorker() {
    while (true) {
        Command command;
        {
            std::unique_lock<std::mutex> lock(m_commandMutex);
            if (m_bWorkerStop) return;
            if (m_commands.empty()) {
                // A look every 50 ms; a new command or the stop wakes it earlier.
                m_commandChanged.wait_for(lock, std::chrono::milliseconds(int(kCommandPollMs)));
                continue;
            }
            command = m_commands.front();
            // Copied and removed under the lock, which ends with this block, so posting a command
            // never waits for a seek to finish.
            m_commands.pop_front();
        }
        if (command.fTime < 0) continue;
        if (command.nKind == 1) {
            // A refused seek is the user's next seek's to correct; the worker goes on.
            (void)SeekTo(command.fTime, false);
        } else {
            m_bSeeking = true;
            // A refused seek is the user's next seek's to correct; the worker goes on.
            (void)SeekTo(command.fTime, command.bFirstSample);
            // Resumes after a refused seek too, because SeekTo has paused the threads in either
            // case.
            if (command.nStayPaused == 0) {
                Resume();
                m_bSeeking = false;
            }
        }
    }
}

// Turns a position in seconds into sample numbers and their times in ticks, each track by its own
// scale: 2.5 s is tick 225000 at 90000 per second. Sample number 0 means not found and refuses the
// seek. *out is written only on success for an open medium; a closed one returns true and leaves
// it as it was.
bool VideoRenderEngine::FindSeekSamples(double seconds, Medium medium, bool sync,
                                        SeekSamples* out) {
    MP4FileContext& context = m_context[medium];
    if (!context.IsOpen()) return true;
    SeekSamples found;
    const bool video = context.HasVideo();
    const bool sound = context.HasAudio();
    const double soundScale = context.GetAudioTimeScale();
    if (video) {
        const double videoScale = context.GetVideoTimeScale();
        found.nVideoSample = context.GetVideoSampleIdFromTime(int64_t(seconds * videoScale), sync);
        if (found.nVideoSample == 0) return false;
        found.nVideoTime = int64_t(context.GetVideoSampleTime(found.nVideoSample));
        if (sound) {
            found.nSoundSample = context.GetAudioSampleIdFromTime(int64_t(seconds * soundScale));
            if (found.nSoundSample == 0) return false;
            found.nSoundTime = int64_t(context.GetAudioSampleTime(found.nSoundSample));
        }
    } else if (sound) {
        found.nSoundSample = context.GetAudioSampleIdFromTime(int64_t(seconds * soundScale));
        if (found.nSoundSample == 0) return false;
        found.nSoundTime = int64_t(context.GetAudioSampleTime(found.nSoundSample));
    }
    *out = found;
    return true;
}

bool VideoRenderEngine::FindSyncSeekSamples(double seconds, Medium medium, SeekSamples* out) {
    MP4FileContext& context = m_context[medium];
    if (!context.IsOpen()) return true;
    SeekSamples exact;
    if (!FindSeekSamples(seconds, medium, false, &exact)) return false;
    const bool video = context.HasVideo();
    const bool sound = context.HasAudio();
    if (video) {
        uint32_t id = exact.nVideoSample;
        // Decoding can start only at a sync sample, so this steps back to the nearest one at or
        // before the target: from 130 with sync samples 101 and 151 it ends at 101. If even sample
        // 1 is no sync sample, the seek is refused.
        while (!context.IsVideoSampleSync(id)) {
            if (id <= 1) return false;
            --id;
        }
        SeekSamples found;
        found.nVideoSample = id;
        found.nVideoTime = int64_t(context.GetVideoSampleTime(id));
        if (sound) {
            const uint32_t videoScale = context.GetVideoTimeScale();
            // The integer division drops the fraction of the key frame's second: tick 414000 at
            // 90000 is 4.6 s and gives 4, so sound at 48000 is looked up at tick 192000.
            const int64_t wholeSeconds = videoScale > 0 ? found.nVideoTime / videoScale : 0;
            found.nSoundSample = context.GetAudioSampleIdFromTime(
                int64_t(context.GetAudioTimeScale()) * wholeSeconds);
            if (found.nSoundSample == 0) return false;
            found.nSoundTime = int64_t(context.GetAudioSampleTime(found.nSoundSample));
        } else {
            found.nSoundSample = 0;
            found.nSoundTime = -1;
        }
        *out = found;
        return true;
    }
    // Without video there is no key frame to go back to, so the exact sound sample stands; 0 and
    // -1 mark the missing video.
    if (sound) {
        exact.nVideoSample = 0;
        exact.nVideoTime = -1;
        *out = exact;
        return true;
    }
    return false;
}

namespace {

// A track that cannot be sought still loses its old position: through its extraction
// thread where it has one, so that a read under way has queued its packet first.
void EmptyTrackQueue(AVSampleExtractThread* extract, AVPacketQueue* queue) {
    if (extract) {
        extract->ClearQueue(queue);
    } else {
        queue->Clear();
    }
}

}  // namespace

// Sound starts at the exact sample, as it needs no run-up from a key frame. A medium without sound
// is a success; a track whose threads are missing loses its queued packets and reports failure.
bool VideoRenderEngine::SeekAudio(Medium medium, double seconds, const SeekSamples& exact) {
    MP4FileContext& context = m_context[medium];
    if (!context.IsOpen() || !context.HasAudio()) return true;
    AVSampleExtractThread* extract = m_pAudioExtract[medium];
    AudioPlayThread* play = m_pAudioPlay[medium];
    if (!extract || !play) {
        EmptyTrackQueue(extract, &m_audioQueue[medium]);
        return false;
    }
    if (!extract->Reposition(&m_audioQueue[medium], false, exact.nSoundSample, 10)) return false;
    play->SetSeekTime(seconds);
    const uint32_t scale = context.GetAudioTimeScale();
    // The synchroniser works in milliseconds: tick 480000 at 48000 gives 10000. Master and
    // observers are both reached this way, each through its own play thread.
    if (IAVSynch* synch = play->GetSynch(); synch && scale > 0)
        synch->ResetTimes(int(exact.nSoundTime * 1000 / scale));
    return true;
}

namespace {

// H.264 puts at most 16 pictures out of their decoding order.
constexpr uint32_t kMostPicturesHeldBack = 16;

}  // namespace

bool VideoRenderEngine::SeekVideo(Medium medium, double seconds, const SeekSamples& sync,
                                  const SeekSamples& exact, bool firstSample) {
    MP4FileContext& context = m_context[medium];
    if (!context.IsOpen() || !context.HasVideo()) return true;
    AVSampleExtractThread* extract = m_pVideoExtract[medium];
    VideoPlayThread* play = m_pVideoPlay[medium];
    if (!extract || !play) {
        EmptyTrackQueue(extract, &m_videoQueue[medium]);
        return false;
    }
    // Pictures shown out of their decoding order come out of the decoder some packets
    // after their own: the queue takes enough of those for the target's picture to come.
    const uint32_t reordered = context.HasVideoCompositionOffsets() ? kMostPicturesHeldBack : 0;
    // From the sync sample to the target and a little beyond: 101 to 130 gives 34 packets, or 50
    // with reordered pictures. The unsigned subtraction cannot wrap, because the sync sample was
    // found by stepping back from this same exact sample.
    const uint32_t count = exact.nVideoSample - sync.nVideoSample + 5 + reordered;
    if (!extract->Reposition(&m_videoQueue[medium], firstSample, sync.nVideoSample, count))
        return false;
    play->DiscardHeldPictures();
    // Given only after the queue has been refilled from the key frame and the decoder cleared,
    // since the play thread decodes from the queue's start up to this target.
    play->SetSeekTime(seconds);
    if (IAVSynch* synch = play->GetSynch()) {
        synch->SetBusy(true);
        const uint32_t scale = context.GetVideoTimeScale();
        if (scale > 0) synch->ResetTimes(int(exact.nVideoTime * 1000 / scale));
    }
    return true;
}

// Blocks the caller until any other seek or thread change has ended. SeekLocked has several exits;
// the claim is taken and given back here, so each of them frees it.
bool VideoRenderEngine::SeekTo(double seconds, bool firstSample) {
    BeginSeek();
    const bool result = SeekLocked(seconds, firstSample);
    EndSeek();
    return result;
}

bool VideoRenderEngine::SeekLocked(double seconds, bool firstSample) {
    if (seconds == m_fLastSeek) {
        Pause(false);
        return true;
    }
    m_fLastSeek = seconds;
    // Read before the mute, and put back on both ways out below. The thread being heard cannot
    // change meanwhile, as thread changes are shut out during a seek.
    const double volume = GetVolume();
    SetVolume(0.0);
    // Waits for the threads to be paused, because the queues and the decoder are changed under
    // them next.
    Pause(true);
    SeekSamples sync[2], exact[2];
    // All lookups come before any queue is touched: if one medium has no sample for the position,
    // neither is moved, though the threads stay paused.
    if (!FindSyncSeekSamples(seconds, kSecondary, &sync[kSecondary]) ||
        !FindSyncSeekSamples(seconds, kPrimary, &sync[kPrimary]) ||
        !FindSeekSamples(seconds, kSecondary, false, &exact[kSecondary]) ||
        !FindSeekSamples(seconds, kPrimary, false, &exact[kPrimary])) {
        SetVolume(volume);
        return false;
    }
    bool result = true;
    // As in BuildThreads, the call stands first, so a failing track does not keep the remaining
    // ones from being moved.
    result = SeekAudio(kSecondary, seconds, exact[kSecondary]) && result;
    result = SeekAudio(kPrimary, seconds, exact[kPrimary]) && result;
    result =
        SeekVideo(kSecondary, seconds, sync[kSecondary], exact[kSecondary], firstSample) && result;
    result = SeekVideo(kPrimary, seconds, sync[kPrimary], exact[kPrimary], firstSample) && result;
    SetVolume(volume);
    return result;
}

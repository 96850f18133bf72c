#include "playback/av_sample_extract_thread.h"

#include <cassert>

AVSampleExtractThread::AVSampleExtractThread(AVThreadMap* threads, MP4FileIterator* iterator,
                                             PlaybackClock* clock)
    : AbsAVThread(clock), m_pThreads(threads), m_pIterator(iterator) {
    if (m_pIterator) m_pIterator->SetStopSignal(&GetStopSignal());
}

AVSampleExtractThread::~AVSampleExtractThread() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pIterator.reset();
}

void AVSampleExtractThread::Pause() {
    std::lock_guard<std::mutex> lock(m_mutex);
    AbsAVThread::Pause();
}

void AVSampleExtractThread::Resume() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bPaused = false;
    SetWaiting(false);
}

void AVSampleExtractThread::RequestStop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopRequest = true;
        SetWaiting(false);
    }
    RaiseStopSignal();
}

bool AVSampleExtractThread::Seek(uint32_t sampleId, uint32_t count) {
    std::lock_guard<std::mutex> use(m_useMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pIterator ? m_pIterator->Seek(sampleId, count) : false;
}

void AVSampleExtractThread::ClearQueue(AVPacketQueue* queue) {
    std::lock_guard<std::mutex> use(m_useMutex);
    if (queue) queue->Clear();
}

bool AVSampleExtractThread::Reposition(AVPacketQueue* queue, bool firstVideoSample,
                                       uint32_t sampleId, uint32_t count) {
    std::lock_guard<std::mutex> use(m_useMutex);
    if (queue) queue->Clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pIterator) return false;
    if (firstVideoSample) m_pIterator->AddFirstVideoSample();
    return m_pIterator->Seek(sampleId, count);
}

void AVSampleExtractThread::AddFirstVideoSample() {
    std::lock_guard<std::mutex> use(m_useMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pIterator) m_pIterator->AddFirstVideoSample();
}

bool AVSampleExtractThread::StopRequested() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bStopRequest;
}

wxThread::ExitCode AVSampleExtractThread::Entry() {
    MP4FileIterator* iterator = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        iterator = m_pIterator.get();
    }
    assert(iterator != nullptr && "an extraction thread needs an iterator");
    if (iterator == nullptr) return 0;
    while (!TestDestroy() && !StopRequested()) {
        if (IsPaused()) {
            if (!IsWaiting()) SetWaiting(true);
            SleepUnlessStopped(kPausePollMs);
            continue;
        }
        // Outside the life lock: the iterator throttles itself, and queues gap and end
        // packets on its own. It lives until OnExit, which runs on this thread.
        bool more = false;
        {
            // A seek waits for the sample being read (at most one throttling sleep), also
            // when this thread was too slow to acknowledge the pause.
            std::lock_guard<std::mutex> use(m_useMutex);
            more = iterator->HasMore();
            // A sample that cannot be read is queued as a gap packet, which the player skips.
            if (more) (void)iterator->GetNextSample();
        }
        if (!more) {
            SleepUnlessStopped(kEndPollMs);
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStopRequest = true;
    return 0;
}

void AVSampleExtractThread::OnExit() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pIterator.reset();
        m_bFinished = true;
    }
    if (m_pThreads) m_pThreads->RemoveThread(this);
}

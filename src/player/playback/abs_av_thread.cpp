#include "playback/abs_av_thread.h"

AbsAVThread::AbsAVThread(PlaybackClock* clock)
    : wxThread(wxTHREAD_JOINABLE), m_pClock(clock != nullptr ? clock : &SystemPlaybackClock()) {}

AbsAVThread::~AbsAVThread() = default;

bool AbsAVThread::TestDestroy() { return wxThread::TestDestroy(); }

wxThreadError AbsAVThread::Create(unsigned int stackSize) {
    const wxThreadError result = wxThread::Create(stackSize);
    if (result == wxTHREAD_NO_ERROR) m_bCreated = true;
    return result;
}

wxThreadError AbsAVThread::Run() {
    const wxThreadError result = wxThread::Run();
    if (result == wxTHREAD_NO_ERROR) m_bCreated = m_bStarted = true;
    return result;
}

void AbsAVThread::Pause() {
    m_bPaused = true;
    std::lock_guard<std::mutex> lock(m_pauseMutex);
    m_fPauseStart = m_pClock->NowMs();
}

void AbsAVThread::Resume() { m_bWaiting = false; }

void AbsAVThread::SetPlayOption(int option) { m_nPlayOption = option; }

void AbsAVThread::SetSeekTime(double seconds) {
    std::lock_guard<std::mutex> lock(m_seekMutex);
    m_fSeekTime = seconds;
    m_bSeekPending = true;
}

void AbsAVThread::GetSeekTime(double* seconds, bool* pending) {
    std::lock_guard<std::mutex> lock(m_seekMutex);
    *seconds = m_fSeekTime;
    *pending = m_bSeekPending;
}

void AbsAVThread::ClearSeekPending() {
    std::lock_guard<std::mutex> lock(m_seekMutex);
    m_bSeekPending = false;
}

bool AbsAVThread::TakeSeekPending(double* seconds) {
    std::lock_guard<std::mutex> lock(m_seekMutex);
    if (!m_bSeekPending || m_fSeekTime < 0.0) return false;
    m_bSeekPending = false;
    *seconds = m_fSeekTime;
    return true;
}

double AbsAVThread::GetPausedDuration() {
    std::lock_guard<std::mutex> lock(m_pauseMutex);
    m_fPausedDuration = m_pClock->NowMs() - m_fPauseStart;
    return m_fPausedDuration;
}

void AbsAVThread::SetWaiting(bool waiting) {
    m_bWaiting = waiting;
    if (!waiting) {
        std::lock_guard<std::mutex> lock(m_pauseMutex);
        m_fPausedDuration = 0.0;
        m_fPauseStart = 0.0;
    }
}

bool AbsAVThread::IsWaiting() { return m_bWaiting; }
bool AbsAVThread::IsPaused() { return m_bPaused; }
void AbsAVThread::SetReportToSinks(bool report) { m_bReportToSinks = report; }
void AbsAVThread::RequestStop() {}
bool AbsAVThread::IsFinished() { return m_bFinished; }

bool AbsAVThread::SleepUnlessStopped(double ms) { return m_pClock->SleepMs(ms, &m_stopSignal); }

void ReleaseAVThread(AbsAVThread* thread) {
    if (thread == nullptr) return;
    // Created, never run: wxThread::Delete would end it without joining, and delete the
    // object on its own thread. Run it with the stop already requested instead: its loop
    // ends before the first pass, and it is joined and deleted here like every other.
    thread->RequestStop();
    // A thread that does not run never posts; its owner waits for nothing from it.
    if (thread->WasCreated() && !thread->HasStarted()) (void)thread->Run();
    if (thread->HasStarted()) thread->Wait();
    delete thread;
}

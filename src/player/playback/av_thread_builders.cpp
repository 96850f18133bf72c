#include "playback/av_thread_builders.h"

#include <wx/debug.h>

void AbsAVThreadBuilder::Register(AVThreadMap* threads, int key) {
    // The key is new to this map: the thread is taken.
    if (m_pThread) (void)threads->AddThread(key, m_pThread);
}

bool AbsAVThreadBuilder::CreateMade(AbsAVThread* thread) {
    wxASSERT_MSG(thread, "m_pThread");
    if (!thread) return false;
    if (thread->Create() != wxTHREAD_NO_ERROR) {
        delete thread;
        return false;
    }
    m_pThread = thread;
    return true;
}

bool VideoExtractThreadBuilder::Build(AVThreadMap* threads) {
    return CreateMade(new AVSampleExtractThread(
        threads, new VideoIterator(m_pContext, m_pQueue, m_pClock), m_pClock));
}

bool AudioExtractThreadBuilder::Build(AVThreadMap* threads) {
    return CreateMade(new AVSampleExtractThread(
        threads, new AudioIterator(m_pContext, m_pQueue, m_pClock), m_pClock));
}

bool VidoePlayThreadBuilder::Build(AVThreadMap* threads) {
    auto* thread = new VideoPlayThread(threads, m_pContext, m_pQueue, 6, m_pClock);
    if (!CreateMade(thread)) return false;
    // A decoder that cannot be opened leaves a thread that posts pictureless events, so
    // that the time display keeps moving.
    // A decoder that cannot open makes the thread post pictureless events, as it should.
    (void)thread->SetPictureSize(m_nWidth, m_nHeight);
    return true;
}

bool AudioPlayThreadbuilder::Build(AVThreadMap* threads) {
    return CreateMade(
        new AudioPlayThread(threads, m_pContext, m_pQueue, m_bAudioOut, m_pClock, m_makeOutput));
}

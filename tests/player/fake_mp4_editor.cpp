/*
 * Plays a scripted MP4 edit on two threads and records in a shared journal what it was asked to
 * do. SetParams stores the paths, then Start launches Work, which reports the fractions, writes
 * the target and sends the result, while Progress repeats the latest fraction. Both deliver
 * through Send, under the mutex that also guards the sink. The journal's own mutex and condition
 * variable let a test hold the worker and release it. Stop and the destructor cancel, wake a held
 * worker and join both threads.
 */
#include "fake_mp4_editor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace player_trim_test {

namespace fs = std::filesystem;

// The flag stays set, so a hold reached after this call passes straight through.
void EditorJournal::Release() {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
    changed.notify_all();
}

bool EditorJournal::IsHolding() {
    std::lock_guard<std::mutex> lock(mutex);
    return holding;
}

FakeMP4Editor::FakeMP4Editor(std::shared_ptr<EditorJournal> journal, EditorScript script)
    : m_journal(std::move(journal)), m_script(std::move(script)) {}

FakeMP4Editor::~FakeMP4Editor() {
    {
        // Setting the flag under the journal's mutex keeps it from falling between the worker's
        // check of its wait condition and its sleep, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock(m_journal->mutex);
        m_bCancel = true;
    }
    m_journal->changed.notify_all();
    Join();
}

void FakeMP4Editor::Join() {
    if (m_worker.joinable()) m_worker.join();
    if (m_progress.joinable()) m_progress.join();
}

bool FakeMP4Editor::SetStatusEvent(IVelMP4EditorStatusEvent* sink) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pSink = sink;
    return true;
}

bool FakeMP4Editor::SetParams(const MP4EditorParams* params) {
    if (!params || m_bRunning) return false;
    {
        std::lock_guard<std::mutex> lock(m_journal->mutex);
        // Recorded before the scripted refusal, so refused parameters show in the journal too.
        m_journal->params.push_back(*params);
    }
    if (m_script.refuseParams) return false;
    m_source = params->strSourcePath;
    m_target = params->strTargetPath;
    std::error_code ignored;
    fs::remove(m_target, ignored);
    return true;
}

bool FakeMP4Editor::Start(const std::vector<VelMP4EditorDataParam*>& segments) {
    if (m_bRunning || segments.empty()) return false;
    {
        std::lock_guard<std::mutex> lock(m_journal->mutex);
        std::vector<VelMP4EditorDataParam> copy;
        // Copies the segments themselves, so the journal doesn't depend on the caller's pointers
        // after Start returns.
        for (const VelMP4EditorDataParam* segment : segments) copy.push_back(*segment);
        m_journal->segments.push_back(copy);
        m_journal->sources.push_back(m_source);
        m_journal->targets.push_back(m_target);
    }
    if (m_script.refuseStart) return false;
    // A worker that ended by itself is still joinable, and assigning a new thread over a joinable
    // one would terminate the program.
    Join();
    m_bCancel = false;
    // Must be set before the threads start: Progress leaves its loop when it is false, and Work
    // would drop its result.
    m_bRunning = true;
    m_worker = std::thread([this] { Work(); });
    if (m_script.progressPeriodMs > 0) m_progress = std::thread([this] { Progress(); });
    return true;
}

void FakeMP4Editor::Send(int32_t kind, const void* data, uint32_t size) {
    // Held during OnStatus, so once SetStatusEvent returns, the previous sink gets no more calls.
    // The mutex isn't recursive: a sink must not call SetStatusEvent from OnStatus.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pSink) return;
    VelMP4EditorStatus status;
    status.nKind = kind;
    status.pData = data;
    status.nSize = size;
    m_pSink->OnStatus(status);
    ++m_journal->statuses;
}

void FakeMP4Editor::Progress() {
    while (m_bRunning && !m_bCancel) {
        const float latest = m_fLatest;
        if (latest > 0) Send(kEditorProgress, &latest, sizeof latest);
        std::this_thread::sleep_for(std::chrono::milliseconds(m_script.progressPeriodMs));
    }
}

// The source with a "free" box behind it: still a file the engine opens, yet not the
// source's bytes, so that a replaced medium can be told from the old one.
void FakeMP4Editor::WriteTarget() {
    std::error_code ignored;
    fs::copy_file(m_source, m_target, fs::copy_options::overwrite_existing, ignored);
    std::ofstream out(m_target, std::ios::binary | std::ios::app);
    static const char box[16] = {0,   0,   0,   16,  'f', 'r', 'e', 'e',
                                 't', 'r', 'i', 'm', 'm', 'e', 'd', '!'};
    out.write(box, sizeof box);
}

void FakeMP4Editor::Work() {
    for (size_t i = 0; i < m_script.fractions.size() && !m_bCancel; ++i) {
        const float fraction = m_script.fractions[i];
        m_fLatest = fraction;
        Send(kEditorProgress, &fraction, sizeof fraction);
        // With holdAfter 1 and the default fractions, 0.25 and 0.5 go out, then the worker waits
        // while Progress repeats 0.5.
        if (static_cast<int>(i) == m_script.holdAfter) {
            std::unique_lock<std::mutex> lock(m_journal->mutex);
            m_journal->holding = true;
            m_journal->changed.notify_all();
            m_journal->changed.wait(lock, [this] { return m_journal->released || m_bCancel; });
            m_journal->holding = false;
        }
    }
    if (m_bCancel) return;
    std::error_code ignored;
    if (m_script.targetIsFolder)
        fs::create_directories(m_target, ignored);
    else if (!m_script.fail)
        WriteTarget();
    if (m_bCancel) return;
    // The result goes out first, as the real editor's does, then it no longer runs.
    bool expected = true;
    // Work and Stop both try to flip this flag and one succeeds, so a run reports either its
    // result or a stop, not both.
    if (!m_bRunning.compare_exchange_strong(expected, false)) return;  // stopped meanwhile
    if (m_script.fail) {
        VelMP4EditorFailed failed;
        failed.szReason = m_script.failureReason.c_str();
        failed.nFailure = m_script.failure;
        if (m_script.failure < 0)
            Send(kEditorFailed, nullptr, 0);
        else
            Send(kEditorFailed, &failed, sizeof failed);
        ++m_journal->finished;
        return;
    }
    VelMP4EditorFinished finished;
    finished.nFileSize = m_script.size;
    finished.nDurationMs = m_script.duration;
    if (m_script.nullDonePayload)
        Send(kEditorFinished, nullptr, 0);
    else
        Send(kEditorFinished, &finished, sizeof finished);
    ++m_journal->finished;
}

bool FakeMP4Editor::Stop() {
    bool expected = true;
    if (!m_bRunning.compare_exchange_strong(expected, false)) return false;
    {
        std::lock_guard<std::mutex> lock(m_journal->mutex);
        m_bCancel = true;
    }
    m_journal->changed.notify_all();
    // Joined before the target is removed, as a worker still writing could create it again, and
    // outside the journal's lock, which a held worker needs to wake.
    Join();
    std::error_code ignored;
    fs::remove_all(m_target, ignored);
    ++m_journal->stops;
    VelMP4EditorStopped stopped;
    Send(kEditorStopped, &stopped, sizeof stopped);
    return true;
}

IVelMP4EditorInterface* MakeFakeEditor(const std::shared_ptr<EditorJournal>& journal) {
    EditorScript script;
    {
        std::lock_guard<std::mutex> lock(journal->mutex);
        // With two scripts, the editors take 0, 1, 1 and so on; with none, the default script
        // applies.
        if (!journal->scripts.empty())
            script = journal->scripts[std::min<size_t>(journal->made, journal->scripts.size() - 1)];
        ++journal->made;
    }
    return new FakeMP4Editor(journal, script);
}

}  // namespace player_trim_test

#pragma once
// An MP4 editor of the test's own, with the real one's interface, for the trim job's state
// machine: it reports scripted statuses from two threads of its own (a worker that walks
// the script and a progress thread that repeats the latest fraction), can hold at a
// fraction until the test lets it go, fails or finishes as told, writes its target (a copy
// of the source, or a folder in its place) and counts Stop. Every status is delivered under
// the editor's lock, which SetStatusEvent takes too, as the real editor does.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "recorder/vel_mp4_editor.h"

namespace player_trim_test {

struct EditorScript {
    std::vector<float> fractions{0.25f, 0.5f, 0.75f};
    // Holds once this fraction is reported (index into fractions; -1 never) until Release.
    int holdAfter = -1;
    bool fail = false;  // status 4 at the end instead of 2
    // The failure's record (a VelMP4EditorFailure and the reason), none when negative.
    int failure = -1;
    std::string failureReason;
    bool refuseParams = false;    // SetParams says no
    bool refuseStart = false;     // Start says no
    bool targetIsFolder = false;  // a folder where the target file should be
    bool nullDonePayload = false;
    uint64_t size = 123456789012ULL;  // above 32 bits
    uint32_t duration = 30000;
    int progressPeriodMs = 3;  // the progress thread's pace; 0 none
};

// What every editor of one test shares with the test: they outlive the editors.
struct EditorJournal {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<EditorScript> scripts;  // by editor number, the last one repeats
    int made = 0;
    std::atomic<int> stops{0};
    std::atomic<int> statuses{0};
    std::atomic<int> finished{0};  // editors that reported done or failed
    std::vector<std::string> sources, targets;
    std::vector<std::vector<VelMP4EditorDataParam>> segments;
    std::vector<MP4EditorParams> params;
    bool holding = false;
    bool released = false;

    // Lets every holding editor go on.
    void Release();
    bool IsHolding();
};

class FakeMP4Editor : public IVelMP4EditorInterface {
public:
    FakeMP4Editor(std::shared_ptr<EditorJournal> journal, EditorScript script);
    ~FakeMP4Editor() override;

    bool SetParams(const MP4EditorParams* params) override;
    bool Start(const std::vector<VelMP4EditorDataParam*>& segments) override;
    bool Stop() override;
    bool SetStatusEvent(IVelMP4EditorStatusEvent* sink) override;

private:
    void Work();
    void WriteTarget();
    void Progress();
    void Send(int32_t kind, const void* data, uint32_t size);
    void Join();

    std::shared_ptr<EditorJournal> m_journal;
    EditorScript m_script;
    std::string m_source, m_target;
    std::mutex m_mutex;  // status delivery and the sink
    IVelMP4EditorStatusEvent* m_pSink = nullptr;
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bCancel{false};
    std::atomic<float> m_fLatest{0.0f};
    std::thread m_worker, m_progress;
};

// A factory for VideoTrimDialog::SetEditorFactory over one journal.
IVelMP4EditorInterface* MakeFakeEditor(const std::shared_ptr<EditorJournal>& journal);

}  // namespace player_trim_test

#pragma once
// The timers around sharing: the 25 ms flush of the remote input the viewer
// sends, and one-shot timers that run one action after a delay. A one-shot
// timer is made with new, owns itself and goes after its action; whoever
// starts one that refers to a model keeps it in a PendingTimers of its own,
// which stops and deletes the timers still waiting when it goes, so that none
// fires into a model that is gone. GUI thread only.

#include <wx/timer.h>

#include <memory>
#include <set>

#include "conference_engine/engine_records.h"

class FrameModel;
class MiscPanelModel;

// The queues of remote mouse and key input that the viewer sends to the
// sharer in batches.
class IMKEventSender {
public:
    virtual ~IMKEventSender() = default;
    // Sends what is queued.
    virtual void Flush() = 0;
    // Drops what is queued.
    virtual void Clear() = 0;
};

class ScreenSharingWatchTimer : public wxTimer {
public:
    static constexpr int kPeriodMs = 25;
    // Takes ownership of the sender (which may be null).
    explicit ScreenSharingWatchTimer(IMKEventSender* sender) : m_pSender(sender) {}
    ~ScreenSharingWatchTimer() override;
    ScreenSharingWatchTimer(const ScreenSharingWatchTimer&) = delete;
    ScreenSharingWatchTimer& operator=(const ScreenSharingWatchTimer&) = delete;

    // Both empty the sender's queues: input from before a start or after a
    // stop is never sent.
    bool Start(int milliseconds = kPeriodMs, bool oneShot = wxTIMER_CONTINUOUS) override;
    void Stop() override;
    void Notify() override;

    IMKEventSender* GetSender() const { return m_pSender.get(); }

private:
    std::unique_ptr<IMKEventSender> m_pSender;
};

class PendingTimers;

// A timer that runs Fire once after its delay and then deletes itself.
class OneShotTimer : public wxTimer {
public:
    ~OneShotTimer() override;
    OneShotTimer(const OneShotTimer&) = delete;
    OneShotTimer& operator=(const OneShotTimer&) = delete;

    bool StartOnce(int milliseconds);
    void Notify() override;

protected:
    // pending: where the starter keeps it (may be null for a timer that
    // refers to nothing that can go).
    explicit OneShotTimer(PendingTimers* pending);
    virtual void Fire() = 0;

private:
    friend class PendingTimers;
    PendingTimers* m_pPending;
};

// The one-shot timers an owner started and that have not fired yet.
class PendingTimers {
public:
    PendingTimers() = default;
    // Stops and deletes every timer still waiting.
    ~PendingTimers();
    PendingTimers(const PendingTimers&) = delete;
    PendingTimers& operator=(const PendingTimers&) = delete;

    size_t Count() const { return m_timers.size(); }
    void CancelAll();

private:
    friend class OneShotTimer;
    std::set<OneShotTimer*> m_timers;
};

// Shows a remote share full screen: MiscPanelModel::StartShareFor with the
// description and the sharer, 500 ms after the share started.
class FullScreenViewTimer : public OneShotTimer {
public:
    static constexpr int kDelayMs = 500;
    FullScreenViewTimer(MiscPanelModel* model, const ScreenShareStruct& description, int sharerId,
                        PendingTimers* pending);

protected:
    void Fire() override;

private:
    MiscPanelModel* m_pModel;
    ScreenShareStruct m_description;
    int m_nSharerId;
};

// After an application share ended: kind 0 ends the local application share
// in the engine, kind 1 sets the users' video parameters for the view value
// again. Refers to no model; two of them both act.
class ExitAppShareTimer : public OneShotTimer {
public:
    static constexpr int kDelayMs = 1500;
    ExitAppShareTimer(int kind, int value)
        : OneShotTimer(nullptr), m_nKind(kind), m_nValue(value) {}

protected:
    void Fire() override;

private:
    int m_nKind;
    int m_nValue;
};

// After a key-hook layout switch during an application share: the own share's
// encoding follows the current view and the capture resumes; the layout
// switch ends.
class AppShareResumeCaptureTimer : public OneShotTimer {
public:
    static constexpr int kDelayMs = 1500;
    AppShareResumeCaptureTimer(FrameModel* model, bool flag, PendingTimers* pending)
        : OneShotTimer(pending), m_pModel(model), m_bFlag(flag) {}

protected:
    void Fire() override;

private:
    FrameModel* m_pModel;
    bool m_bFlag;
};

#pragma once
// CVideoRenderManagerImp: the process-wide owner of every video renderer. It
// keeps a small pool of renderers ready (window made, drawing thread running;
// OpenGL where a graphics card draws it, cairo otherwise), hands one out with the
// back end asked for, and resets and re-files those that
// come back on its recycle thread. Its windows (a hidden parking frame and every
// renderer's own window) live on the GUI thread, which does the work that the
// manager's window thread would do elsewhere; calls from other threads queue it
// there and wait at most 5 s.
//
// References: GetVideoRenderManager and Start add one each, Release drops one;
// at zero everything stops and the caller deletes the manager.

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

class CVideoRenderImp;
class IVideoRenderBase;
class wxFrame;

class CVideoRenderManagerImp {
public:
    enum State : int { kCreated = 0, kStarting = 1, kReady = 2, kStopping = 3, kStopped = 4 };

    CVideoRenderManagerImp();
    virtual ~CVideoRenderManagerImp();
    CVideoRenderManagerImp(const CVideoRenderManagerImp&) = delete;
    CVideoRenderManagerImp& operator=(const CVideoRenderManagerImp&) = delete;

    // Adds a reference; the first start makes the parking frame and fills the
    // pool (`poolSize` renderers, 2 by default); a later start with a larger
    // size fills up to it. False when the GUI thread did not answer in 5 s.
    bool Start(int poolSize = 2);
    // A free renderer with back end `type` (1, 2, 4, 5), waiting up to 2 s for
    // one to come back; null when none comes or the back end cannot be had.
    IVideoRenderBase* GetRender(int type);
    void ReturnRender(IVideoRenderBase* renderer);
    // Drops a reference and returns what is left; at 0 everything is stopped.
    int Release();

    int State() const { return m_nState; }
    int ReferenceCount() const { return m_nReferences; }
    int PoolSize() const { return m_nPoolSize; }
    // Renderers free, in use and waiting to be recycled.
    int FreeCount();
    int InUseCount();

    // The process-wide manager, or null; adds no reference.
    static CVideoRenderManagerImp* Current();

private:
    friend CVideoRenderManagerImp* GetVideoRenderManager();

    void FillPool();
    void AddRenders(int count);
    IVideoRenderBase* TakeFreeRender();
    void RecycleThread();
    void StopAllRenders();
    void DestroyAllRenders();

    std::mutex m_lock;
    // Guarded by m_lock.
    std::list<CVideoRenderImp*> m_free;
    std::list<CVideoRenderImp*> m_inUse;
    std::list<CVideoRenderImp*> m_returned;
    // Wakes the recycle thread: a renderer returned, or the stop (m_lock).
    std::condition_variable m_returnedOrStop;

    std::thread m_recycleThread;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bStarted{false};
    std::atomic<int> m_nState{kCreated};
    wxFrame* m_parking = nullptr;  // GUI thread
    std::atomic<int> m_nPoolSize{2};
    std::atomic<int> m_nReferences{1};
};

// The process-wide manager with one more reference, made (with one) on first use.
CVideoRenderManagerImp* GetVideoRenderManager();

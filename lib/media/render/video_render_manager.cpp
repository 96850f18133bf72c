#include "media/render/video_render_manager.h"

#include <wx/frame.h>

#include <chrono>

#include "media/render/render_environment.h"
#include "media/render/render_gl.h"
#include "media/render/video_render_imp.h"

using namespace v7::media;

namespace {

constexpr int kGuiWaitMs = 5000;
constexpr int kRecycleWakeMs = 200;

std::atomic<CVideoRenderManagerImp*> g_manager{nullptr};

}  // namespace

CVideoRenderManagerImp* GetVideoRenderManager() {
    CVideoRenderManagerImp* manager = g_manager;
    if (manager) {
        ++manager->m_nReferences;
        return manager;
    }
    manager = new (std::nothrow) CVideoRenderManagerImp();
    g_manager = manager;
    return manager;
}

CVideoRenderManagerImp* CVideoRenderManagerImp::Current() { return g_manager; }

CVideoRenderManagerImp::CVideoRenderManagerImp() = default;

CVideoRenderManagerImp::~CVideoRenderManagerImp() {
    if (m_nState != kStopped && m_bStarted) {
        m_nReferences = 1;
        Release();
    }
    ClearHostRegistry();
    if (g_manager == this) g_manager = nullptr;
}

bool CVideoRenderManagerImp::Start(int poolSize) {
    ++m_nReferences;
    if (m_bStarted) {
        if (m_nPoolSize >= poolSize) return true;
        m_nPoolSize = poolSize;
        return RunOnGuiThread([this] { FillPool(); }, kGuiWaitMs);
    }
    SetGdiPlusRunning(true);
    m_nPoolSize = poolSize;
    m_bStop = false;
    m_nState = kStarting;
    m_bStarted = true;
    m_recycleThread = std::thread(&CVideoRenderManagerImp::RecycleThread, this);
    const bool made = RunOnGuiThread(
        [this] {
            m_parking =
                new wxFrame(nullptr, wxID_ANY, "Morv@nex Video Render Message", wxPoint(0, 0),
                            wxSize(4, 4), wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW | wxBORDER_NONE);
            FillPool();
        },
        kGuiWaitMs);
    return made;
}

void CVideoRenderManagerImp::FillPool() {
    for (int i = 0; i < m_nPoolSize; ++i) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (int(m_free.size() + m_returned.size() + m_inUse.size()) >= m_nPoolSize) break;
        }
        AddRenders(1);
    }
    m_nState = kReady;
}

void CVideoRenderManagerImp::AddRenders(int count) {
    for (int i = 0; i < count; ++i) {
        auto* renderer = new (std::nothrow) CVideoRenderImp();
        if (!renderer) return;
        if (!renderer->CreateRenderWindow(m_parking)) {
            delete renderer;
            return;
        }
        // OpenGL only where a graphics card draws it: a renderer asked for it by its
        // number takes it then, and the pool does not load a software rasteriser that
        // no one may use.
        if (!OpenGlAccelerated() || !renderer->SetRenderType(kRenderGL))
            (void)renderer->SetRenderType(kRenderGdi);  // the cairo type is always there
        std::lock_guard<std::mutex> guard(m_lock);
        m_returned.push_back(renderer);
    }
}

IVideoRenderBase* CVideoRenderManagerImp::TakeFreeRender() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_free.empty()) return nullptr;
    CVideoRenderImp* renderer = m_free.front();
    m_free.pop_front();
    m_inUse.push_back(renderer);
    return renderer;
}

IVideoRenderBase* CVideoRenderManagerImp::GetRender(int type) {
    if (!m_bStarted || m_nState != kReady) return nullptr;
    IVideoRenderBase* renderer = TakeFreeRender();
    for (int tries = 0; !renderer && tries < 100 && !m_bStop; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        renderer = TakeFreeRender();
    }
    if (!renderer) return nullptr;
    auto* imp = static_cast<CVideoRenderImp*>(renderer);
    if (type == 0 || !imp->SetRenderType(type)) {
        ReturnRender(renderer);
        return nullptr;
    }
    return renderer;
}

void CVideoRenderManagerImp::ReturnRender(IVideoRenderBase* renderer) {
    auto* imp = static_cast<CVideoRenderImp*>(renderer);
    std::lock_guard<std::mutex> guard(m_lock);
    m_inUse.remove(imp);
    for (auto* list : {&m_free, &m_returned}) {
        for (CVideoRenderImp* held : *list) {
            if (held == imp) return;
        }
    }
    imp->SetStretch(0);
    m_returned.push_back(imp);
    m_returnedOrStop.notify_one();
}

void CVideoRenderManagerImp::RecycleThread() {
    while (!m_bStop) {
        CVideoRenderImp* renderer = nullptr;
        {
            // Asleep until a renderer comes back or the manager stops: a look every
            // millisecond would wake the processor a thousand times a second for
            // the whole run. The timeout only bounds a missed wake.
            std::unique_lock<std::mutex> guard(m_lock);
            m_returnedOrStop.wait_for(guard, std::chrono::milliseconds(kRecycleWakeMs),
                                      [this] { return m_bStop || !m_returned.empty(); });
            if (m_bStop || m_returned.empty()) continue;
            renderer = m_returned.front();
            m_returned.pop_front();
        }
        (void)renderer->Reset(0, 0, 0);  // letting its window go always succeeds
        for (int i = 0; i < 10 && !m_bStop && renderer->GetHostWindow(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard<std::mutex> guard(m_lock);
        m_free.push_back(renderer);
    }
}

int CVideoRenderManagerImp::FreeCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return int(m_free.size());
}

int CVideoRenderManagerImp::InUseCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return int(m_inUse.size());
}

int CVideoRenderManagerImp::Release() {
    const int left = --m_nReferences;
    if (left != 0) return left;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStop = true;
    }
    m_returnedOrStop.notify_all();
    m_nState = kStopping;
    StopAllRenders();
    if (m_recycleThread.joinable()) m_recycleThread.join();
    // The renderers' windows belong to the GUI thread; when it does not answer,
    // they are left to the toolkit's end rather than freed under its feet.
    if (!RunOnGuiThread([this] { DestroyAllRenders(); }, kGuiWaitMs)) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_free.clear();
    }
    m_bStop = false;
    m_bStarted = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_free.clear();
        m_inUse.clear();
        m_returned.clear();
    }
    m_nState = kStopped;
    SetGdiPlusRunning(false);
    return 0;
}

void CVideoRenderManagerImp::StopAllRenders() {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto* list : {&m_inUse, &m_returned}) {
        for (CVideoRenderImp* renderer : *list) {
            (void)renderer->SetHostWindow(nullptr);  // letting a window go always succeeds
            m_free.push_back(renderer);
        }
        list->clear();
    }
    for (CVideoRenderImp* renderer : m_free) {
        (void)renderer->SetHostWindow(nullptr);  // as above
        renderer->StopDrawThread();
    }
}

void CVideoRenderManagerImp::DestroyAllRenders() {
    std::list<CVideoRenderImp*> renderers;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        renderers.swap(m_free);
    }
    // This runs on the GUI thread, which does the detaching itself: a renderer
    // still holding its host is let go at once, so none can hold up the end.
    for (CVideoRenderImp* renderer : renderers) {
        renderer->DestroyRenderWindow();
        renderer->ResetBackend();
        delete renderer;
    }
    if (m_parking) m_parking->Destroy();
    m_parking = nullptr;
}

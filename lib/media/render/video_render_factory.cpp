#include "media/render/video_render_factory.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "media/render/render_gl.h"
#include "media/render/video_render_imp.h"
#include "media/render/video_render_manager.h"
#include "platform/core/debug_trace.h"

namespace {

constexpr int kStartWaitMs = 5000;
constexpr int kStartPollMs = 10;

// Drops the call's own reference, deleting the manager at zero.
void Drop(CVideoRenderManagerImp* manager) {
    if (manager->Release() == 0) delete manager;
}

}  // namespace

IVideoRenderBase* CreateVideoRender(int type) {
    CVideoRenderManagerImp* manager = GetVideoRenderManager();
    if (!manager) return nullptr;
    if (manager->State() == CVideoRenderManagerImp::kCreated && !manager->Start()) {
        // The GUI thread did not make the manager's windows in time.
        Drop(manager);
        return nullptr;
    }
    for (int waited = 0; manager->State() < CVideoRenderManagerImp::kReady;
         waited += kStartPollMs) {
        if (waited >= kStartWaitMs || manager->State() > CVideoRenderManagerImp::kReady) {
            Drop(manager);
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kStartPollMs));
    }
    IVideoRenderBase* renderer = nullptr;
    if (type < kRenderGdi || type > kRenderAuto) {
        v7::platform::DebugTrace("!!!!!!!!render type is unknown\r\n");
    } else if (type != kRenderAuto) {
        renderer = manager->GetRender(type == kRenderD3D ? kRenderGL : type);
    }
    // The fall-back takes OpenGL only where a graphics card draws it: on a
    // software rasteriser cairo shows the same pictures for a fraction of the
    // processor time. Asked for by its number, OpenGL is given in any case.
    if (!renderer && v7::media::OpenGlAccelerated()) renderer = manager->GetRender(kRenderGL);
    if (!renderer) renderer = manager->GetRender(kRenderGdi);
    Drop(manager);
    return renderer;
}

void DestroyVideoRender(IVideoRenderBase* renderer) {
    CVideoRenderManagerImp* manager = GetVideoRenderManager();
    if (!manager) return;
    if (renderer && manager->State() == CVideoRenderManagerImp::kReady)
        manager->ReturnRender(renderer);
    Drop(manager);
}

bool StartVideoRenderManager(int level) {
    CVideoRenderManagerImp* manager = GetVideoRenderManager();
    if (!manager) return false;
    // Start adds the reference the caller keeps; the one taken above is this call's.
    const bool started = manager->Start(level);
    Drop(manager);
    return started;
}

void ReleaseVideoRenderManager() {
    if (CVideoRenderManagerImp* manager = CVideoRenderManagerImp::Current()) Drop(manager);
}

namespace {
std::atomic<int> g_registryReleases{0};
}  // namespace

int RenderRegistryReleases() { return g_registryReleases; }

void ReleaseRenderRegistry() {
    ++g_registryReleases;
    // The registry of worker entries stays empty in this engine: no operation
    // adds one, so there is nothing to stop or give back.
}

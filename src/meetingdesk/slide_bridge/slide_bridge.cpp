#include "slide_bridge.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "platform/core/debug_trace.h"
#include "v7_common/program_dir.h"

namespace {

std::mutex g_mutex;
std::string g_strTried;          // the library looked for last
SlideBridgeFunctions g_library;  // its functions; all null when it is missing
const SlideBridgeFunctions* g_pStandIn = nullptr;

// The library of the program folder, looked for once per folder. A library
// once loaded stays: the office runtime it brings keeps threads of its own.
void LoadLibraryOnce() {
    const std::string path = v7::common::GetProgramDir() + "/" + kSlideBridgeLibrary;
    if (g_library.init != nullptr || path == g_strTried) return;
    g_strTried = path;
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = ::dlerror();
        v7::platform::DebugTrace("slidebridge could not be loaded: " +
                                 std::string(why ? why : path));
        return;
    }
    SlideBridgeFunctions found;
    found.init = reinterpret_cast<PPTP_InitFunction>(::dlsym(library, kSlideBridgeInit));
    found.setNotifyEvent =
        reinterpret_cast<PPTP_SetNotifyEventFunction>(::dlsym(library, kSlideBridgeSetNotifyEvent));
    found.posChange =
        reinterpret_cast<PPTP_PosChangeFunction>(::dlsym(library, kSlideBridgePosChange));
    found.release = reinterpret_cast<PPTP_ReleaseFunction>(::dlsym(library, kSlideBridgeRelease));
    if (!found.init || !found.setNotifyEvent || !found.posChange || !found.release) {
        v7::platform::DebugTrace("slidebridge lacks one of its functions: " + path);
        ::dlclose(library);
        return;
    }
    g_library = found;
}

// The functions to call: the stand-in's, else the library's once loaded (and
// loaded now when `load`); null when there are none.
const SlideBridgeFunctions* Functions(bool load) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_pStandIn != nullptr) return g_pStandIn;
    if (load) LoadLibraryOnce();
    return g_library.init != nullptr ? &g_library : nullptr;
}

}  // namespace

bool PPTP_Init(const char16_t* caption, const char16_t* path, int top, int left, int width,
               int height, unsigned long* window, int* shownWidth, int* shownHeight) {
    const SlideBridgeFunctions* functions = Functions(true);
    return functions != nullptr && functions->init(caption, path, top, left, width, height, window,
                                                   shownWidth, shownHeight);
}

void PPTP_SetNotifyEvent(IVelPPTPresentationEvent* target) {
    // Nothing was started without the library: there is nothing to tell it.
    if (const SlideBridgeFunctions* functions = Functions(false)) functions->setNotifyEvent(target);
}

bool PPTP_PosChange(int top, int left, int width, int height, int* shownWidth, int* shownHeight,
                    bool fullScreen) {
    const SlideBridgeFunctions* functions = Functions(false);
    return functions != nullptr &&
           functions->posChange(top, left, width, height, shownWidth, shownHeight, fullScreen);
}

bool PPTP_Release() {
    const SlideBridgeFunctions* functions = Functions(false);
    return functions != nullptr && functions->release();
}

void SlideBridge::SetStandIn(const SlideBridgeFunctions* functions) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pStandIn = functions;
}

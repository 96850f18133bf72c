#include "platform/process/component_registration.h"

#include <dlfcn.h>

#include <cstdint>

#include "platform/core/debug_trace.h"

namespace v7::platform {

bool RegisterComponent(const std::string& path) {
    if (path.empty() || path.front() != '/') {
        DebugTrace("RegisterComponent: not an absolute path: " + path);
        return false;
    }
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = ::dlerror();
        DebugTrace("RegisterComponent: cannot load " + path + ": " + (why != nullptr ? why : "?"));
        return false;
    }
    using RegisterFunction = std::int32_t (*)();
    auto* entry = reinterpret_cast<RegisterFunction>(::dlsym(library, "DllRegisterServer"));
    bool registered = false;
    if (entry == nullptr) {
        DebugTrace("RegisterComponent: no DllRegisterServer in " + path);
    } else {
        const std::int32_t status = entry();
        registered = status >= 0;
        if (!registered)
            DebugTrace("RegisterComponent: " + path + " returned " + std::to_string(status));
    }
    ::dlclose(library);
    return registered;
}

}  // namespace v7::platform

#pragma once
// Self-registration of a component library: the library is loaded, its
// exported "DllRegisterServer" (no arguments, a signed 32-bit status) is called
// and the library is unloaded again.

#include <string>

namespace v7::platform {

// True only when the library at `path` loaded, exports the function and the
// call returned a status of zero or more. The path must be absolute: a bare
// name would let the loader search its library path and run whatever it finds.
[[nodiscard]] bool RegisterComponent(const std::string& path);

}  // namespace v7::platform

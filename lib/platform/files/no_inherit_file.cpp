#include "platform/files/no_inherit_file.h"

#include <string>

namespace v7::platform {

std::FILE* OpenFileNoInherit(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    // glibc's "e" flag opens with O_CLOEXEC, so no other thread's fork can
    // inherit the descriptor between open and fcntl.
    std::string withCloexec(mode);
    withCloexec += 'e';
    return std::fopen(path, withCloexec.c_str());
}

}  // namespace v7::platform

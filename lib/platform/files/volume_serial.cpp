#include "platform/files/volume_serial.h"

#include <sys/statvfs.h>

namespace v7::platform {

std::optional<std::uint32_t> ReadSystemVolumeSerial() {
    struct statvfs info {};
    if (::statvfs("/", &info) != 0) {
        return std::nullopt;
    }
    const auto fsid = static_cast<std::uint64_t>(info.f_fsid);
    // Both halves carry bits of the id on file systems that derive it from a
    // 128-bit UUID, so fold them rather than drop one.
    const auto serial = static_cast<std::uint32_t>(fsid ^ (fsid >> 32));
    if (serial == 0) {
        return std::nullopt;
    }
    return serial;
}

}  // namespace v7::platform

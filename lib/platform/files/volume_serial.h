#pragma once
// A stable number that names the machine's system volume: the uploader puts it
// in front of the file names it sends, so that the server can tell files of the
// same name on different machines apart.

#include <cstdint>
#include <optional>

namespace v7::platform {

// The file-system id of the root file system, folded to 32 bits. std::nullopt
// when it cannot be read or the file system has none (an id of 0).
std::optional<std::uint32_t> ReadSystemVolumeSerial();

}  // namespace v7::platform

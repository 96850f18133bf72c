#pragma once
// A small file read whole, as a settings or key file is: through one
// descriptor, a regular file only, and its size checked against a limit
// before anything is allocated.

#include <cstddef>
#include <optional>
#include <string>

namespace v7::platform {

struct SmallFileRules {
    std::size_t nMaxBytes = 0;  // a larger file is not read at all
    bool bNoLink = false;       // the path itself may not be a symbolic link
    bool bOwnOnly = false;      // the file must be this user's
};

// The file's bytes; std::nullopt when it cannot be opened, is no regular
// file, breaks a rule or cannot be read.
[[nodiscard]] std::optional<std::string> ReadSmallFile(const std::string& path,
                                                       const SmallFileRules& rules);

}  // namespace v7::platform

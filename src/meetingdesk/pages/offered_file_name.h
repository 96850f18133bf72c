#pragma once
// The name under which an offered file is received. The sender chooses the
// offered name, so only its last path component is kept ("/" and "\" both
// separate); an empty name, "." or "..", or one with control characters is
// refused. The file then goes into the receive folder under that name, or
// under "name (1).ext", "name (2).ext"... when the name is taken: a received
// file never replaces one that is there. UTF-8 texts.

#include <optional>
#include <string>

namespace meetingdesk {

// The offered name's last component, or nothing when it is refused.
std::optional<std::string> OfferedBaseName(const std::string& offered);

// The first name of name, "name (1).ext", ... that no entry of folder holds
// and whose canonical path lies inside the canonical folder; nothing when
// the folder is missing or no free name is found.
std::optional<std::string> FreeReceiveName(const std::string& folder, const std::string& name);

}  // namespace meetingdesk

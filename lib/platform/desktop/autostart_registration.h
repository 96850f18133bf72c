#pragma once
// Whether the user's session starts a program at log-on. The desktop's
// autostart folder holds one entry per program, "<name>.desktop" under
// $XDG_CONFIG_HOME/autostart ($HOME/.config/autostart without it); an entry
// that says Hidden=true is one the user switched off.

#include <string>

namespace v7::platform {

// The entry's path for `name` ("Pellinord7"); empty when neither
// XDG_CONFIG_HOME nor HOME is set.
[[nodiscard]] std::string AutoStartEntryPath(const std::string& name);

// Whether the text of a desktop entry switches it off: Hidden=true in its
// [Desktop Entry] group (blanks around the key and value allowed).
[[nodiscard]] bool DesktopEntryIsHidden(const std::string& text);

// True when the entry of `name` is a file and is not switched off.
[[nodiscard]] bool IsAutoStartEntryRegistered(const std::string& name);

}  // namespace v7::platform

// The settings program's question: is "Pellinord7" started at log-on.
[[nodiscard]] bool IsAutoStartRegistered();

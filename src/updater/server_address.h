#pragma once
// Whether a text names a server the updater may ask: a host with an optional
// port, nothing else.

#include <string>

// The text without the blanks (spaces, tabs, line ends) around it.
[[nodiscard]] std::string TrimBlanks(const std::string& text);
// The text without trailing white space; leading blanks stay.
[[nodiscard]] std::string TrimTrailingWhiteSpace(const std::string& text);

// True when `text`, less surrounding blanks, is a DNS name, an IPv4 address or
// a bracketed IPv6 address, optionally followed by ":" and a port 1 to 65535.
// Anything with a scheme, a path, a user, a query or inner blanks is refused.
[[nodiscard]] bool IsServerAddress(const std::string& text);

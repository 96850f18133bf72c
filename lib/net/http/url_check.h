#pragma once
// Checks and normal forms of the URLs that callers hand to the transfer library.

#include <string>

// Normalises the URL in place (blanks trimmed, a missing "http://" put in front,
// backslashes made slashes) and tells whether its scheme is one the library serves:
// http, https or file, in any letter case. An empty URL gives false.
bool CheckUrl(std::string& url);

// The lower-case scheme followed by "://", or an empty text when the URL has none.
std::string GetUrlScheme(const std::string& url);

// Removes blanks (the space character only) at both ends.
void TrimBlanks(std::string& text);

#include "net/http/url_check.h"

#include <algorithm>
#include <cctype>

namespace {

std::string AsciiLower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

void TrimBlanks(std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    const auto last = text.find_last_not_of(' ');
    text = text.substr(first, last - first + 1);
}

bool CheckUrl(std::string& url) {
    if (url.empty()) return false;
    TrimBlanks(url);

    if (url.find(':') == std::string::npos) {
        // Slashes already at the front are kept so that exactly two follow "http:".
        if (url.rfind("//", 0) == 0) {
            url.insert(0, "http:");
        } else if (!url.empty() && url[0] == '/') {
            url.insert(0, "http:/");
        } else {
            url.insert(0, "http://");
        }
    }
    std::replace(url.begin(), url.end(), '\\', '/');

    // Each word is compared over its own length, so "https" passes as "http" too.
    const std::string lower = AsciiLower(url);
    for (const char* word : {"http", "https", "file"}) {
        if (lower.rfind(word, 0) == 0) return true;
    }
    return false;
}

std::string GetUrlScheme(const std::string& url) {
    if (url.empty()) return {};
    std::string text = url;
    TrimBlanks(text);
    text = AsciiLower(text);
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    return text.substr(0, colon) + "://";
}

// An error text of several attempts as a person reads it.

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "net/http/http_curl.h"

std::string HttpCurl::EachFailureOnce(const std::string& error) {
    // How the messages this library appends begin.
    static constexpr const char* kStarts[] = {
        "Request failed:",           "Download is failed:",      "Get download file info failed:",
        "Redirect refused",          "Content-type is not text", kStoppedText,
        "Get proxy PAC File failed", "JS Runtime create failed", "JS Contest create failed",
        "Evaluate JS script error",
    };
    std::vector<size_t> starts = {0, error.size()};
    for (const std::string_view start : kStarts) {
        for (size_t at = error.find(start); at != std::string::npos;
             at = error.find(start, at + start.size())) {
            starts.push_back(at);
        }
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());

    const std::string_view text(error);
    std::unordered_set<std::string_view> seen;
    std::string once;
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        const std::string_view message = text.substr(starts[i], starts[i + 1] - starts[i]);
        if (!seen.insert(message).second) continue;
        if (!once.empty()) once += "; ";
        once += message;
    }
    return once;
}

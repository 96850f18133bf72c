#include "account/session/log_redaction.h"

#include <cctype>

namespace {

bool EndsAddress(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '"' || c == '\'' || c == '<' || c == '>' ||
           c == '\0';
}

bool EndsValue(char c) { return EndsAddress(c) || c == '&' || c == ';' || c == ','; }

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The text before `at` ends with `suffix`, in any case.
bool EndsWithAnyCase(std::string_view text, size_t at, std::string_view suffix) {
    if (at < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        if (Lower(text[at - suffix.size() + i]) != suffix[i]) return false;
    }
    return true;
}

std::string WithoutQueries(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t scheme = text.find("://", i);
        if (scheme == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        size_t end = scheme + 3;
        while (end < text.size() && !EndsAddress(text[end])) ++end;
        const std::string_view address = text.substr(scheme, end - scheme);
        const size_t query = address.find('?');
        out.append(text.substr(i, scheme - i));
        if (query == std::string_view::npos) {
            out.append(address);
        } else {
            out.append(address.substr(0, query));
            out.append("?...");
        }
        i = end;
    }
    return out;
}

std::string WithoutPasswordValues(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t equals = text.find('=', i);
        if (equals == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        out.append(text, i, equals + 1 - i);
        size_t end = equals + 1;
        if (EndsWithAnyCase(text, equals, "password") || EndsWithAnyCase(text, equals, "pwd")) {
            while (end < text.size() && !EndsValue(text[end])) ++end;
            if (end > equals + 1) out.append("***");
        }
        i = end;
    }
    return out;
}

}  // namespace

std::string WithoutSecrets(std::string_view text) { return WithoutPasswordValues(WithoutQueries(text)); }

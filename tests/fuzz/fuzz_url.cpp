// URL check and encoding: any text is checked or refused; the encoding of a
// value holds only letters, digits, "+" and "%XX".

#include <cctype>

#include "fuzz_support.h"
#include "net/http/http_curl.h"
#include "net/http/url_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(v7fuzz::Text(data, size));
    std::string url = text;
    if (CheckUrl(url)) {
        std::string again = url;
        (void)CheckUrl(again);
    }
    (void)GetUrlScheme(text);
    std::string trimmed = text;
    TrimBlanks(trimmed);
    const std::string encoded = HttpCurl::UrlEncode(text);
    for (size_t i = 0; i < encoded.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(encoded[i]);
        if (c == '%') {
            V7_FUZZ_CHECK(i + 2 < encoded.size());
            for (size_t k = i + 1; k <= i + 2; ++k) {
                V7_FUZZ_CHECK(std::isdigit(static_cast<unsigned char>(encoded[k])) ||
                              (encoded[k] >= 'A' && encoded[k] <= 'F'));
            }
            i += 2;
        } else {
            V7_FUZZ_CHECK(std::isalnum(c) || c == '+');
        }
    }
    return 0;
}

#pragma once
// The libcurl request wrapper of the transfer library.

#include <string>

class HttpCurl {
public:
    // Encodes a value for a query string: ASCII letters and digits stay, a blank
    // becomes "+", every other byte "%XX" with upper-case hex digits. The whole
    // input is encoded, however long.
    static std::string UrlEncode(const std::string& text);
};

#pragma once
// What the request-object tests share: the outcome of one request, a count
// of a text in another, and a skip for builds whose script engine cannot run
// proxy auto-configuration scripts.

#include <gtest/gtest.h>

#include <string>

#include "net/http/http_curl.h"
#include "net/pac/pac_evaluate.h"

namespace httptest {

struct Outcome {
    bool ok = false;
    std::string response;
    int status = -77;  // "not written"
    std::string error;
};

// One request by `http`; `earlierResponse` is in the response text before
// it, for the cases that show what a request does with text already there.
inline Outcome Get(HttpCurl& http, const std::string& url,
                   const std::string& earlierResponse = std::string()) {
    Outcome o;
    o.response = earlierResponse;
    o.ok = http.Request(url, o.response, o.status, o.error);
    return o;
}

inline int Occurrences(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

inline bool ScriptEngineWorks() {
    std::string result;
    std::string error;
    return EvaluatePacScript("http://a.example/",
                             "function FindProxyForURL(u, h) { return 'DIRECT'; }", result,
                             error) &&
           result == "DIRECT";
}

}  // namespace httptest

#define REQUIRE_SCRIPT_ENGINE()                                          \
    if (!httptest::ScriptEngineWorks())                                  \
    GTEST_SKIP() << "the proxy auto-configuration evaluator cannot run " \
                    "scripts in this build yet (EvaluatePacScript fails)"

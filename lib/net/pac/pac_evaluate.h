#pragma once
// Runs a proxy auto-configuration script and asks its FindProxyForURL which
// proxies to use for one URL. Every evaluation runs on a global object of its
// own, within the time and memory bounds of pac_limits.h; any thread may
// evaluate at any time.

#include <string>

// Returns true when the script ran; then `result` holds its answer, for example
// "PROXY a:8080; DIRECT". On failure `error` says why (it is left alone when the
// URL or the script is empty).
bool EvaluatePacScript(std::string url, std::string script, std::string& result,
                       std::string& error);

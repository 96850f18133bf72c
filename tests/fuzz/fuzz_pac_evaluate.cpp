// A proxy auto-configuration script evaluated with a short time bound: the
// URL on the first line, the script after it. Any script ends in time with a
// result or an error.

#include <chrono>

#include "fuzz_support.h"
#include "net/pac/pac_evaluate.h"
#include "net/pac/pac_host_lookup.h"
#include "net/pac/pac_limits.h"

namespace {

// No look-up leaves the process: names under .test resolve, others do not.
void Prepare() {
    static const bool prepared = [] {
        SetPacTimeLimit(std::chrono::milliseconds(200));
        SetPacResolver([](const std::string& host) -> std::optional<std::string> {
            if (host.size() > 5 && host.compare(host.size() - 5, 5, ".test") == 0)
                return "10.0.0.1";
            return std::nullopt;
        });
        // The engine sets itself up once per process on the first evaluation;
        // doing that here keeps it out of libFuzzer's per-input leak check.
        std::string result;
        std::string error;
        (void)EvaluatePacScript(
            "http://a.test/", "function FindProxyForURL(u, h) { return 'DIRECT'; }", result, error);
        return true;
    }();
    (void)prepared;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Prepare();
    const std::string text(v7fuzz::Text(data, size));
    const size_t line = text.find('\n');
    std::string url = line == std::string::npos ? "http://example.test/" : text.substr(0, line);
    std::string script = line == std::string::npos ? text : text.substr(line + 1);
    std::string result;
    std::string error;
    (void)EvaluatePacScript(url, script, result, error);
    return 0;
}

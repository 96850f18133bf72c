#include "net/pac_evaluate.h"

// Placeholder until the script engine is wired in: no script can be run yet.
bool EvaluatePacScript(std::string url, std::string script, std::string& result, std::string& error) {
    (void)result;
    if (url.empty() || script.empty()) return false;
    error = "JS Runtime create failed";
    return false;
}

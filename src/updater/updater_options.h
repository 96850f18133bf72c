#pragma once
// The updater's command line. Each argument is tested against every option by
// whether it begins with the option's text; arguments that meet none are ignored.

#include <string>
#include <vector>

struct UpdaterOptions {
    bool bUnattended = false;  // "-a"
    bool bRegister = false;    // "-needreg"
    std::string strServer;     // the rest of "-qms<host>"; empty when none or not a host
    bool bSslGiven = false;    // "-ssl<value>" was given
    bool bSsl = false;         // its value was exactly "1"
};

// `args` are the arguments after the program name, as UTF-8.
[[nodiscard]] UpdaterOptions ParseUpdaterOptions(const std::vector<std::string>& args);

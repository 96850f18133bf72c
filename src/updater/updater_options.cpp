#include "updater_options.h"

#include "platform/core/log.h"
#include "server_address.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

UpdaterOptions ParseUpdaterOptions(const std::vector<std::string>& args) {
    UpdaterOptions options;
    for (const auto& arg : args) {
        if (StartsWith(arg, "-a")) options.bUnattended = true;
        if (StartsWith(arg, "-needreg")) options.bRegister = true;
        if (StartsWith(arg, "-qms")) {
            const std::string server = arg.substr(4);
            if (IsServerAddress(server)) {
                options.strServer = server;
            } else {
                // Requests are built from this text: anything but a host and
                // port could point them elsewhere. It counts as no server.
                options.strServer.clear();
                V7_LOG_WARN("updater", "ignoring -qms, not a host: %s", server.c_str());
            }
        }
        if (StartsWith(arg, "-ssl")) {
            options.bSslGiven = true;
            options.bSsl = arg.substr(4) == "1";
        }
    }
    return options;
}

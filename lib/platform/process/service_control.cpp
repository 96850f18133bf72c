/*
 * Maps service names to systemd units and turns each request into a systemctl call with an
 * argument vector. Query reads two properties of the unit and folds them into a ServiceState; Stop
 * asks Query first, while Start sends its request directly. A failed run, a non-zero exit code and
 * an unlisted name all end as kServiceUnavailable.
 */
#include "platform/process/service_control.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/process/child_program.h"

namespace v7::platform {

namespace {

constexpr std::size_t kMaxOutput = 4096;

std::string FirstLine(const std::string& text) {
    const size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

namespace {

std::optional<ProgramOutput> RunSystemctl(const SystemctlSettings& settings,
                                          std::vector<std::string> args) {
    // The order matters: program, then the optional --user, then the verb with its arguments.
    // callLimit applies to each run separately, so a Stop, which makes two, may take twice as
    // long.
    std::vector<std::string> argv{settings.strSystemctl};
    if (settings.bUserManager) argv.push_back("--user");
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgramForOutput(argv, settings.callLimit, kMaxOutput);
}

// The unit's load and active states; false when systemctl cannot tell.
bool UnitStates(const SystemctlSettings& settings, const std::string& unit, std::string& load,
                std::string& active) {
    // The "--" ends the options, so a unit name that starts with a dash is still read as a unit.
    const auto output = RunSystemctl(
        settings, {"show", "--property=LoadState", "--property=ActiveState", "--", unit});
    if (!output || output->nExitCode != 0) return false;
    load.clear();
    active.clear();
    std::string rest = output->strOut;
    while (!rest.empty()) {
        const std::string line = FirstLine(rest);
        // Drops the line and its line break: "LoadState=loaded" has 16 characters, so 17 go. The
        // min covers a last line without a break. The properties are matched by prefix, so their
        // order does not matter.
        rest.erase(0, std::min(rest.size(), line.size() + 1));
        if (line.rfind("LoadState=", 0) == 0) load = line.substr(10);
        if (line.rfind("ActiveState=", 0) == 0) active = line.substr(12);
    }
    return !load.empty() && !active.empty();
}

}  // namespace

int CSystemctlServices::Query(const std::string& name, ServiceState& state) {
    const auto unit = m_settings.units.find(name);
    if (unit == m_settings.units.end()) return kServiceUnavailable;
    std::string load;
    std::string active;
    // systemctl show can succeed for a unit that does not exist, so the load state has to be
    // checked as well as the exit code. `state` is left untouched on this path.
    if (!UnitStates(m_settings, unit->second, load, active) || load == "not-found")
        return kServiceUnavailable;
    if (active == "active" || active == "reloading") {
        state = ServiceState::kRunning;
    } else if (active == "activating") {
        state = ServiceState::kStarting;
    } else if (active == "deactivating") {
        state = ServiceState::kStopping;
    } else {
        // Takes in "inactive", "failed" and any other state not named above.
        state = ServiceState::kStopped;
    }
    return 0;
}

int CSystemctlServices::Stop(const std::string& name) {
    ServiceState state = ServiceState::kStopped;
    const int error = Query(name, state);
    if (error != 0) return error;
    // Starting and stopping units pass this check and are sent the stop request too.
    if (state == ServiceState::kStopped) return kServiceNotActive;
    const auto output =
        RunSystemctl(m_settings, {"stop", "--no-block", "--", m_settings.units.at(name)});
    // With --no-block, 0 means that the request was accepted, not that the unit has stopped;
    // callers learn that through Query.
    return output && output->nExitCode == 0 ? 0 : kServiceUnavailable;
}

int CSystemctlServices::Start(const std::string& name) {
    const auto unit = m_settings.units.find(name);
    if (unit == m_settings.units.end()) return kServiceUnavailable;
    const auto output = RunSystemctl(m_settings, {"start", "--no-block", "--", unit->second});
    return output && output->nExitCode == 0 ? 0 : kServiceUnavailable;
}

}  // namespace v7::platform

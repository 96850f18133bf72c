#pragma once
// Querying, stopping and starting a background service by name. The names
// are the ones the programs know their services by; the Linux back end maps
// each to a systemd unit and runs systemctl with an argument vector (no
// shell), on the system manager or the user's (--user).

#include <chrono>
#include <map>
#include <string>

namespace v7::platform {

enum class ServiceState { kStopped, kStarting, kStopping, kRunning };

// The error of a stop or query of a service that is not running.
inline constexpr int kServiceNotActive = 1062;
// The service is unknown, or the manager cannot be reached.
inline constexpr int kServiceUnavailable = 1060;

class IServiceControl {
public:
    virtual ~IServiceControl() = default;
    // 0 with the state, or an error above.
    virtual int Query(const std::string& name, ServiceState& state) = 0;
    // Sends the stop request without waiting: 0, kServiceNotActive when the
    // service is not running, or another error.
    virtual int Stop(const std::string& name) = 0;
    // Sends the start request without waiting: 0 or an error.
    virtual int Start(const std::string& name) = 0;
};

struct SystemctlSettings {
    // Service name -> unit; a name not listed is unknown.
    std::map<std::string, std::string> units{
        {"Schedule Recording Service", "schedule-recording.service"}};
    bool bUserManager = false;  // systemctl --user
    std::string strSystemctl = "systemctl";
    std::chrono::milliseconds callLimit{10000};  // each systemctl call
};

class CSystemctlServices : public IServiceControl {
public:
    explicit CSystemctlServices(SystemctlSettings settings = SystemctlSettings())
        : m_settings(std::move(settings)) {}
    int Query(const std::string& name, ServiceState& state) override;
    int Stop(const std::string& name) override;
    int Start(const std::string& name) override;

private:
    const SystemctlSettings m_settings;
};

}  // namespace v7::platform

#pragma once
// A service for tests, driven in memory: its stop and start succeed, lag
// (the state changes after a number of queries), are refused, or never
// finish. Every call is counted.

#include <mutex>
#include <string>

#include "platform/process/service_control.h"

namespace v7::platform {

class CFakeServiceControl : public IServiceControl {
public:
    enum class Behaviour { kImmediate, kLag, kRefuse, kNever };

    std::string strName = "Schedule Recording Service";
    ServiceState state = ServiceState::kRunning;
    Behaviour stopBehaviour = Behaviour::kImmediate;
    Behaviour startBehaviour = Behaviour::kImmediate;
    int nLagQueries = 3;  // queries until a lagging request takes effect

    int Query(const std::string& name, ServiceState& out) override;
    int Stop(const std::string& name) override;
    int Start(const std::string& name) override;

    int Queries() const;
    int Stops() const;
    int Starts() const;

private:
    mutable std::mutex m_mutex;
    ServiceState m_target = ServiceState::kRunning;
    int m_nPendingQueries = -1;  // queries left until m_target; -1 none
    int m_nQueries = 0;
    int m_nStops = 0;
    int m_nStarts = 0;
};

}  // namespace v7::platform

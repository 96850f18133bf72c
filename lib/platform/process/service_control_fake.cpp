/*
 * Plays a service in memory, where time passes by queries rather than by the clock. Stop and Start
 * either set the state at once or leave a target and a countdown, which Query works off. One mutex
 * guards the methods, but the public fields are open to direct access, so set them up before other
 * threads call in.
 */
#include "platform/process/service_control_fake.h"

namespace v7::platform {

int CFakeServiceControl::Query(const std::string& name, ServiceState& out) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Counted before the name is checked, so calls for an unknown service show up in the totals;
    // Stop and Start do the same.
    ++m_nQueries;
    if (name != strName) return kServiceUnavailable;
    // With nLagQueries = 3 the first two queries take the count to 2 and 1 and report the old
    // state; the third reaches 0, applies m_target and already reports it.
    if (m_nPendingQueries > 0 && --m_nPendingQueries == 0) {
        state = m_target;
        m_nPendingQueries = -1;
    }
    out = state;
    return 0;
}

int CFakeServiceControl::Stop(const std::string& name) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_nStops;
    if (name != strName) return kServiceUnavailable;
    if (state == ServiceState::kStopped) return kServiceNotActive;
    switch (stopBehaviour) {
        case Behaviour::kImmediate:
            state = ServiceState::kStopped;
            return 0;
        case Behaviour::kLag:
            state = ServiceState::kStopping;
            m_target = ServiceState::kStopped;
            // A countdown under way is not restarted: a lagging Start after a lagging Stop changes
            // the target but keeps the queries left.
            if (m_nPendingQueries < 0) m_nPendingQueries = nLagQueries;
            return 0;
        case Behaviour::kRefuse:
            return kServiceUnavailable;
        case Behaviour::kNever:
            // Sets no target or countdown of its own, so later queries keep saying kStopping
            // unless an earlier lagging request is still pending.
            state = ServiceState::kStopping;
            return 0;
    }
    return 0;
}

int CFakeServiceControl::Start(const std::string& name) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_nStarts;
    if (name != strName) return kServiceUnavailable;
    switch (startBehaviour) {
        case Behaviour::kImmediate:
            state = ServiceState::kRunning;
            return 0;
        case Behaviour::kLag:
            state = ServiceState::kStarting;
            m_target = ServiceState::kRunning;
            if (m_nPendingQueries < 0) m_nPendingQueries = nLagQueries;
            return 0;
        case Behaviour::kRefuse:
            return kServiceUnavailable;
        case Behaviour::kNever:
            state = ServiceState::kStarting;
            return 0;
    }
    return 0;
}

int CFakeServiceControl::Queries() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_nQueries;
}
int CFakeServiceControl::Stops() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_nStops;
}
int CFakeServiceControl::Starts() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_nStarts;
}

}  // namespace v7::platform

/*
 * Keeps the names of the failing operations in a set under a mutex, while the other switches are
 * atomics that need no lock.
 */
#include "conference_engine/engine_faults.h"

namespace conference_engine {

void EngineFaults::FailOperation(const std::string& operation, bool fail) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (fail)
        m_failing.insert(operation);
    else
        m_failing.erase(operation);
}

bool EngineFaults::Fails(const std::string& operation) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failing.count(operation) != 0;
}

void EngineFaults::Reset() {
    failStart = false;
    listGrowsBetweenCalls = false;
    listOverstatesFill = false;
    textFault = TextFault::kNone;
    countFault = CountFault::kNone;
    cellFault = CellFault::kNone;
    customKindBelow1000 = false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failing.clear();
}

// A function-local static is built once, on the first call, even when threads race, so all callers
// flip the same switches.
CreationFaults& GlobalCreationFaults() {
    static CreationFaults faults;
    return faults;
}

}  // namespace conference_engine

#pragma once
// Switches by which a test makes the engine misbehave, the way an engine or a
// server can: calls that fail, lists that change between their two calls,
// texts without terminator, absurd counts, rotation cells out of range,
// custom messages of foreign kinds, bursts of notifications.

#include <atomic>
#include <mutex>
#include <set>
#include <string>

namespace conference_engine {

enum class TextFault { kNone, kNull, kUnterminated };
enum class CountFault { kNone, kZero, kNegative, kHuge };
enum class CellFault { kNone, kZero, kBeyond };

// The huge counts a count fault claims, with a real array of that many entries.
constexpr int kHugeListCount = 65535;
constexpr int kHugeInputCount = 100000;

class EngineFaults {
public:
    std::atomic<bool> failStart{false};
    // The user list gains a participant between the count call and the fill call.
    std::atomic<bool> listGrowsBetweenCalls{false};
    // The fill call of the user list writes a count above the room it was given.
    std::atomic<bool> listOverstatesFill{false};
    std::atomic<TextFault> textFault{TextFault::kNone};
    std::atomic<CountFault> countFault{CountFault::kNone};
    std::atomic<CellFault> cellFault{CellFault::kNone};
    // Custom messages reach the client with kind 999 instead of 1000 + type.
    std::atomic<bool> customKindBelow1000{false};

    // Operations (by name, e.g. "SetPresenter") that fail: -1 or false.
    void FailOperation(const std::string& operation, bool fail = true);
    bool Fails(const std::string& operation) const;
    void Reset();

private:
    mutable std::mutex m_mutex;
    std::set<std::string> m_failing;  // guarded by m_mutex
};

// Switches that act before any controller exists.
struct CreationFaults {
    std::atomic<bool> failCreate{false};
};
CreationFaults& GlobalCreationFaults();

}  // namespace conference_engine

#pragma once
// The boss's black list in a boss-and-secretary conference: a set of
// participant ids that travels from one boss's client to the next. A list that
// arrives replaces the set, has the participant list refresh its marks and,
// half a second later, the video panel choose its videos again; when this
// client hands the boss role on, it sends the set and empties it. Nothing
// filters participants by the set. One object per process, GUI thread only.

#include <wx/timer.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

class BlackList : public wxTimer {
public:
    // The delay between a list that arrived and the video panel's new choice.
    static constexpr int kRefreshDelayMs = 500;

    // The one object, made on first use; it lives until the process ends.
    static BlackList* Instance();

    // Replaces the set with the first count ids (repetitions collapse); a
    // count of 0 or less only empties it. Then the refresh, with the timer.
    void SetIds(const uint16_t* ids, int count);
    // Appends the ids in ascending order; returns the list's length.
    int GetIds(std::vector<uint16_t>& out) const;
    size_t GetCount() const { return m_ids.size(); }
    void Clear() { m_ids.clear(); }

    // The participant list refreshes its marks; with startTimer, the one-shot
    // timer (re)starts.
    void NotifyListChanged(bool startTimer);

    // Set while this client is the boss whose list it is.
    bool IsBossFlagSet() const { return m_bBossFlag; }
    void SetBossFlag(bool on) { m_bBossFlag = on; }

    // The timer fired: the video panel chooses its videos again.
    void Notify() override;

private:
    BlackList() = default;

    bool m_bBossFlag = false;
    std::set<uint16_t> m_ids;
};

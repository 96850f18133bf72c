#pragma once
// LevelPeakList: a series of frame levels with their times, in which the peaks
// (a rise followed by a level that no longer rises) and the valleys (a level
// below both neighbours) are marked, and each peak is measured against the
// valley before it. The microphone test counts the peaks of the levels it kept;
// the echo delay estimator matches the peaks of what was played with those of
// what was captured. Every operation takes the list's lock.

#include <mutex>
#include <vector>

struct LevelPeak {
    bool peak = false;
    bool valley = false;
    int level = 0;
    int time = 0;  // ms
    int rise = 0;  // ms from the valley before a measured peak
    // At Add, the change from the previous level relative to the larger of the two
    // (negative for a fall); MeasurePeaks makes it a peak's level over its valley's.
    // A peak rising from a valley of level 0 gets infinity: it is larger than any
    // ratio it is compared with.
    float ratio = 0;
    int previous = -1;  // index of the node before, set by MarkPeaks (-1: none)
};

class LevelPeakList {
public:
    void Add(int level, int time);
    // Nodes whose level is not 0.
    int CountNonZero() const;
    int Count() const;
    void Clear();
    // Links each node to the one before it and marks the peaks: a node that rose
    // (ratio above 0) followed by one that does not (ratio 0 or below). The last
    // node is never a peak.
    void MarkPeaks();
    // A node between two others with a level below both is a valley.
    void MarkValleys();
    // Each peak whose level is more than `threshold` above the nearest valley
    // before it (or the first node) gets ratio = its level / the valley's and rise =
    // its time - the valley's; other peaks keep their ratio.
    void MeasurePeaks(int threshold);
    // Copies of the peaks with a level above `minLevel` and a time of at least
    // `minTime`, in order; empty when there are none.
    std::vector<LevelPeak> CollectPeaks(int minLevel, int minTime) const;
    // A copy of every node, for whoever wants to look.
    std::vector<LevelPeak> Nodes() const;

private:
    mutable std::mutex m_lock;       // guards m_nodes
    std::vector<LevelPeak> m_nodes;  // oldest first
};

/*
 * Builds a level series in which Add stores each relative change, MarkPeaks and MarkValleys set
 * flags from it, and MeasurePeaks then needs both flags and the links. Each method locks a
 * non-recursive mutex, so none may call another. The lock covers one call only; a caller that
 * shares a list between threads must hold its own lock across the whole sequence, as
 * EchoDelayEstimator does.
 */
#include "media/audio/level_peak_list.h"

#include <limits>

void LevelPeakList::Add(int level, int time) {
    std::lock_guard<std::mutex> lock(m_lock);
    LevelPeak node;
    node.level = level;
    node.time = time;
    if (!m_nodes.empty()) {
        // From 400 to 1,000 the ratio is 0.6, and back again -0.6. The first node and an unchanged
        // level keep 0, so the first is never a peak. For levels of 0 and up no rise exceeds 1.
        const int last = m_nodes.back().level;
        if (level < last) {
            node.ratio = -float(last - level) / float(last);
        } else if (level > 0) {
            node.ratio = float(level - last) / float(level);
        }
    }
    m_nodes.push_back(node);
}

int LevelPeakList::CountNonZero() const {
    std::lock_guard<std::mutex> lock(m_lock);
    int count = 0;
    for (const LevelPeak& node : m_nodes) count += node.level != 0 ? 1 : 0;
    return count;
}

int LevelPeakList::Count() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return int(m_nodes.size());
}

void LevelPeakList::Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_nodes.clear();
}

void LevelPeakList::MarkPeaks() {
    std::lock_guard<std::mutex> lock(m_lock);
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        m_nodes[i].previous = int(i) - 1;
        // On a plateau the first node is the peak: in 500, 900, 900, 700 it is the first 900.
        m_nodes[i].peak =
            i + 1 < m_nodes.size() && m_nodes[i].ratio > 0 && m_nodes[i + 1].ratio <= 0;
    }
}

void LevelPeakList::MarkValleys() {
    std::lock_guard<std::mutex> lock(m_lock);
    // A flat bottom such as 900, 300, 300, 800 has no valley, since both sides must be higher.
    for (size_t i = 1; i + 1 < m_nodes.size(); ++i) {
        m_nodes[i].valley =
            m_nodes[i].level < m_nodes[i - 1].level && m_nodes[i].level < m_nodes[i + 1].level;
    }
}

void LevelPeakList::MeasurePeaks(int threshold) {
    std::lock_guard<std::mutex> lock(m_lock);
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        LevelPeak& peak = m_nodes[i];
        if (!peak.peak) continue;
        // Back along the links to the nearest valley, or to the first node.
        int at = peak.previous;
        while (at > 0 && !m_nodes[size_t(at)].valley) at = m_nodes[size_t(at)].previous;
        if (at < 0) continue;
        const LevelPeak& valley = m_nodes[size_t(at)];
        // With a threshold of 1,200, a peak of 2,000 over a valley of 400 gets ratio 5. A peak of
        // 1,500 keeps its ratio from Add, at most 1, and so fails Match's test for played peaks.
        if (peak.level - valley.level <= threshold) continue;
        peak.ratio = valley.level != 0 ? float(peak.level) / float(valley.level)
                                       : std::numeric_limits<float>::infinity();
        peak.rise = peak.time - valley.time;
    }
}

std::vector<LevelPeak> LevelPeakList::CollectPeaks(int minLevel, int minTime) const {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<LevelPeak> peaks;
    for (const LevelPeak& node : m_nodes) {
        if (node.peak && node.level > minLevel && node.time >= minTime) peaks.push_back(node);
    }
    return peaks;
}

std::vector<LevelPeak> LevelPeakList::Nodes() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nodes;
}

/*
 * Keeps the client's calls and the engine's own events in two separate lists under one mutex.
 * Readers get copies, filtered by exact operation name where one is given, so a result stays valid
 * and unchanged while other threads go on appending. An unknown name yields an empty list or a
 * count of zero.
 */
#include "conference_engine/engine_journal.h"

#include <algorithm>

namespace conference_engine {

void EngineJournal::Append(JournalEntry entry) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The entry came in by value, so moving it keeps its texts and record bytes from being copied
    // while the lock is held.
    m_entries.push_back(std::move(entry));
}

std::vector<JournalEntry> EngineJournal::Entries() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
}

std::vector<JournalEntry> EngineJournal::Calls(const std::string& operation) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<JournalEntry> calls;
    for (const auto& entry : m_entries)
        if (entry.operation == operation) calls.push_back(entry);
    return calls;
}

std::vector<std::string> EngineJournal::Operations() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> names;
    for (const auto& entry : m_entries) names.push_back(entry.operation);
    return names;
}

std::vector<std::vector<int64_t>> EngineJournal::ValuesOf(const std::string& operation) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::vector<int64_t>> values;
    for (const auto& entry : m_entries)
        if (entry.operation == operation) values.push_back(entry.values);
    return values;
}

size_t EngineJournal::Count(const std::string& operation) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<size_t>(
        std::count_if(m_entries.begin(), m_entries.end(),
                      [&](const JournalEntry& e) { return e.operation == operation; }));
}

size_t EngineJournal::Size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

// Empties both lists under one lock, so no reader gets in between with the calls gone and the
// events still there.
void EngineJournal::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
    m_events.clear();
}

// Events do not show up in Entries, Operations or Size.
void EngineJournal::AppendEvent(JournalEntry entry) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(std::move(entry));
}

std::vector<JournalEntry> EngineJournal::Events(const std::string& operation) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<JournalEntry> events;
    for (const auto& entry : m_events)
        if (entry.operation == operation) events.push_back(entry);
    return events;
}

}  // namespace conference_engine

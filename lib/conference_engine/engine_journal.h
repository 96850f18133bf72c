#pragma once
// A record of every call the client made into the engine: which interface,
// slot and operation, its scalar arguments, its texts and copies of the
// records it passed; and, apart from them, what the engine itself met while
// it carried them out (a window handed over that it could not draw into).
// Tests read it; the engine only appends.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace conference_engine {

struct JournalEntry {
    std::string interfaceName;  // "controller", "command", "media", "recorder", ...
    int slot = -1;
    std::string operation;  // e.g. "SetPresenter"
    std::vector<int64_t> values;
    std::vector<std::u16string> texts;
    std::vector<std::vector<uint8_t>> records;
    int32_t result = 0;
};

class EngineJournal {
public:
    void Append(JournalEntry entry);
    std::vector<JournalEntry> Entries() const;
    // Entries of one operation, in call order.
    std::vector<JournalEntry> Calls(const std::string& operation) const;
    size_t Count(const std::string& operation) const;
    // The operations' names, in call order.
    std::vector<std::string> Operations() const;
    // The scalar arguments of each call of one operation, in call order.
    std::vector<std::vector<int64_t>> ValuesOf(const std::string& operation) const;
    size_t Size() const;
    void Clear();

    // What the engine met on its own, by name, apart from the client's calls.
    void AppendEvent(JournalEntry entry);
    std::vector<JournalEntry> Events(const std::string& operation) const;

private:
    mutable std::mutex m_mutex;
    std::vector<JournalEntry> m_entries;  // guarded by m_mutex
    std::vector<JournalEntry> m_events;   // guarded by m_mutex
};

// Copies one record's bytes for the journal.
template <typename Record>
std::vector<uint8_t> RecordBytes(const Record* record) {
    if (record == nullptr) return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    return std::vector<uint8_t>(bytes, bytes + sizeof(Record));
}

}  // namespace conference_engine

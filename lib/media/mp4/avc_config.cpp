/*
 * Converts between the bytes of an H.264 configuration record and its lists of parameter sets.
 * Parsing goes through a bounds-checked reader and clears the result on any failure, so a caller
 * never sees half a record. Building writes the same layout: six header bytes, the sequence sets,
 * a count byte and the picture sets, each set behind a 16-bit length.
 */
#include "media/mp4/avc_config.h"

namespace v7::media {

namespace {

// A reader over the record that refuses to step past its end.
class RecordReader {
public:
    RecordReader(const uint8_t* bytes, size_t size) : m_pBytes(bytes), m_nSize(size) {}

    bool Byte(uint8_t* value) {
        if (m_nAt + 1 > m_nSize) return false;
        *value = m_pBytes[m_nAt++];
        return true;
    }

    // A parameter set behind its 16-bit big-endian length.
    bool Set(std::vector<uint8_t>* set) {
        // The position never exceeds the size, so the subtraction in the length check below cannot
        // wrap. An empty set is refused like one that is cut short.
        if (m_nAt + 2 > m_nSize) return false;
        const size_t length = (size_t(m_pBytes[m_nAt]) << 8) | m_pBytes[m_nAt + 1];
        m_nAt += 2;
        if (length == 0 || length > m_nSize - m_nAt) return false;
        set->assign(m_pBytes + m_nAt, m_pBytes + m_nAt + length);
        m_nAt += length;
        return true;
    }

    // Stops at the end of the record when asked to go further, which keeps the position within the
    // size.
    void Skip(size_t count) { m_nAt = count > m_nSize - m_nAt ? m_nSize : m_nAt + count; }

private:
    const uint8_t* m_pBytes;
    size_t m_nSize;
    size_t m_nAt = 0;
};

}  // namespace

bool ParseAvcConfig(const uint8_t* bytes, size_t size, AvcConfig* config, std::string* error) {
    *config = AvcConfig();
    auto fail = [&](const char* why) {
        *config = AvcConfig();
        if (error) *error = why;
        return false;
    };
    // Seven bytes are the smallest record: the six header bytes with no sequence sets, plus the
    // count of picture sets.
    if (bytes == nullptr || size < 7)
        return fail("the H.264 configuration is shorter than its header");
    RecordReader reader(bytes, size);
    uint8_t version = 0;
    uint8_t lengthByte = 0;
    uint8_t count = 0;
    // The six header bytes read here are there (the size is checked above).
    (void)reader.Byte(&version);
    if (version != 1) return fail("the H.264 configuration is not of version 1");
    reader.Skip(3);  // profile, compatibility, level
    (void)reader.Byte(&lengthByte);
    // The low two bits hold the length size minus one: 0xFF gives 3 + 1 = 4. The value 2 would
    // mean 3 bytes, which is refused.
    config->nLengthSize = (lengthByte & 0x03) + 1;
    if (config->nLengthSize == 3)
        return fail("the H.264 configuration names a 3-byte length field");
    (void)reader.Byte(&count);
    // Only the low five bits are the count, so 0xE1 means one sequence set. The picture set count
    // further down uses its whole byte.
    for (int i = 0; i < (count & 0x1F); ++i) {
        std::vector<uint8_t> set;
        if (!reader.Set(&set))
            return fail("a sequence parameter set runs past the H.264 configuration");
        config->sequenceSets.push_back(std::move(set));
    }
    if (!reader.Byte(&count))
        return fail("the H.264 configuration ends before its picture parameter sets");
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> set;
        if (!reader.Set(&set))
            return fail("a picture parameter set runs past the H.264 configuration");
        config->pictureSets.push_back(std::move(set));
    }
    // Bytes left after the last picture set are ignored, so a record with trailing extension
    // fields still parses.
    return true;
}

std::vector<uint8_t> BuildAvcConfig(const std::vector<std::vector<uint8_t>>& sequenceSets,
                                    const std::vector<std::vector<uint8_t>>& pictureSets) {
    // The limits follow the count fields: five bits for sequence sets and eight for picture sets.
    // An empty list of picture sets is accepted and written as a count of 0.
    if (sequenceSets.empty() || sequenceSets.size() > 31 || pictureSets.size() > 255 ||
        sequenceSets.front().size() < 4)
        return {};
    const std::vector<uint8_t>& first = sequenceSets.front();
    // The reserved bits are written as ones: 0xFC | 3 stands for 4-byte lengths, and one sequence
    // set gives 0xE1.
    std::vector<uint8_t> record = {1,        first[1],
                                   first[2], first[3],
                                   0xFC | 3, static_cast<uint8_t>(0xE0 | sequenceSets.size())};
    auto append = [&](const std::vector<uint8_t>& set) {
        if (set.empty() || set.size() > 0xFFFF) return false;
        // The length goes out high byte first, so a set of 300 bytes starts with 0x01 0x2C.
        record.push_back(static_cast<uint8_t>(set.size() >> 8));
        record.push_back(static_cast<uint8_t>(set.size()));
        record.insert(record.end(), set.begin(), set.end());
        return true;
    };
    for (const auto& set : sequenceSets) {
        if (!append(set)) return {};
    }
    record.push_back(static_cast<uint8_t>(pictureSets.size()));
    for (const auto& set : pictureSets) {
        if (!append(set)) return {};
    }
    return record;
}

}  // namespace v7::media

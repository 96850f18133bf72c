#pragma once
// The H.264 decoder configuration record of an MP4 video track (the avcC box): the
// size of the length field in front of each NAL unit of a sample, and the sequence
// and picture parameter sets that a decoder needs before the first picture.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace v7::media {

struct AvcConfig {
    int nLengthSize = 0;  // 1, 2 or 4 bytes
    std::vector<std::vector<uint8_t>> sequenceSets;
    std::vector<std::vector<uint8_t>> pictureSets;
};

// Reads a configuration record. False (with the reason in `error`) when the record is
// not version 1, is cut short, or claims more bytes for a parameter set than it holds;
// `config` is then left empty.
[[nodiscard]] bool ParseAvcConfig(const uint8_t* bytes, size_t size, AvcConfig* config,
                                  std::string* error);

// A configuration record (version 1, 4-byte lengths) of the parameter sets: the profile,
// its compatibility flags and the level are bytes 1, 2 and 3 of the first sequence set,
// which therefore holds at least 4 bytes. Empty when it does not, or when a set is empty
// or longer than 65535 bytes.
std::vector<uint8_t> BuildAvcConfig(const std::vector<std::vector<uint8_t>>& sequenceSets,
                                    const std::vector<std::vector<uint8_t>>& pictureSets);

}  // namespace v7::media

#pragma once
// The pinyin initials of Chinese characters that the participant search looks
// up, generated at build time (make_pinyin_tables.py) from the Unihan readings
// and the C library's GB2312 and GBK converters. Each table holds one
// lower-case letter or a space per position, in code order, and a final NUL.

namespace pinyin_tables {

// GB2312 row-column codes 5601-8794 (the second-level characters, with the
// unused columns 00 and 95-99 of each row as positions).
constexpr int kLevel2First = 5601;
constexpr int kLevel2Count = 3194;
extern const char kLevel2[kLevel2Count + 1];

// Lead bytes 0xB0-0xF7, trail bytes 0xA1-0xFE: 72 rows of 94.
constexpr int kGb2312AreaCount = 6768;
extern const char kGb2312Area[kGb2312AreaCount + 1];

// GBK lead bytes 0x81-0xA0, trail bytes 0x40-0xFE: 32 rows of 191.
constexpr int kGbkArea3Count = 6112;
extern const char kGbkArea3[kGbkArea3Count + 1];

// GBK lead bytes 0xAA-0xFE, trail bytes 0x40-0xA0: 85 rows of 97.
constexpr int kGbkArea4Count = 8245;
extern const char kGbkArea4[kGbkArea4Count + 1];

}  // namespace pinyin_tables

#pragma once
// G.711 A-law and µ-law conversion of one sample, by segment tables: A-law from
// the 13 most significant bits, µ-law from the 14 most significant bits (biased
// by 33, clipped at 8159). Each input falls into the quantisation interval of its
// code, and decoding gives the middle of that interval.

#include <cstdint>

namespace v7::media {

uint8_t LinearToAlaw(int16_t sample);
int16_t AlawToLinear(uint8_t code);
uint8_t LinearToUlaw(int16_t sample);
int16_t UlawToLinear(uint8_t code);

}  // namespace v7::media

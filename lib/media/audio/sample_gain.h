#pragma once
// The capture chain's gain on 16-bit samples.

#include <cstdint>

// Multiplies each of the `bytes / 2` samples by `gain` in single precision,
// truncating toward zero and saturating to -32,768..32,767.
void ApplyGain(int bytes, int16_t* samples, float gain);

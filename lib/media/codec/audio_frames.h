#pragma once
// The frame loop the staged codecs share: whole frames of a fixed byte size,
// taken from the staged bytes followed by the new ones.

#include <cstdint>

#include "media/codec/audio_staging.h"

namespace v7::media {

// Runs `codeFrame(const uint8_t* frame)` over every whole `frameBytes` frame of
// the staged bytes followed by `data`, and keeps the rest staged. codeFrame
// returns the bytes it wrote, or a negative code that ends the call: that code is
// returned and the bytes not yet coded are dropped (staged ones included). The
// result is the sum of the bytes written, or the staging's own -2 or -1.
template <class CodeFrame>
int CodeWholeFrames(StagingBuffer& staging, const uint8_t* data, int bytes, int frameBytes,
                    CodeFrame&& codeFrame) {
    const uint8_t* begin = nullptr;
    int total = 0;
    const int taken = staging.Take(data, bytes, &begin, &total);
    if (taken < 0) return taken;
    int written = 0;
    int at = 0;
    for (; frameBytes > 0 && total - at >= frameBytes; at += frameBytes) {
        const int n = codeFrame(begin + at);
        if (n < 0) {
            staging.Drop();
            return n;
        }
        written += n;
    }
    staging.Keep(begin + at, total - at);
    return written;
}

// The whole frames that the staged bytes and `bytes` more make.
inline long long WholeFrames(const StagingBuffer& staging, int bytes, int frameBytes) {
    return frameBytes > 0 ? (static_cast<long long>(staging.Held()) + bytes) / frameBytes : 0;
}

}  // namespace v7::media

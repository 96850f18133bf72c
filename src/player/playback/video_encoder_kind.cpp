/*
 * Keeps one process-wide atomic int that any thread may read or replace.
 */
#include "playback/video_encoder_kind.h"

#include <atomic>

namespace {
std::atomic<int> g_nVideoEncoderKind{1};
}  // namespace

int GetVideoEncoderKind() { return g_nVideoEncoderKind.load(); }
void SetVideoEncoderKind(int kind) { g_nVideoEncoderKind.store(kind); }

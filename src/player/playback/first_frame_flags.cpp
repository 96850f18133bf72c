/*
 * Keeps each flag in a function-local static, created clear on first use.
 */
#include "playback/first_frame_flags.h"

std::atomic<bool>& RenderVideoWaitForFirstFrame() {
    static std::atomic<bool> flag{false};
    return flag;
}

std::atomic<bool>& RenderVideoTrimWaitForFirstFrame() {
    static std::atomic<bool> flag{false};
    return flag;
}

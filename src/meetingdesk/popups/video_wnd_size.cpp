/*
 * Converts between a video window's width and height by the picture's aspect, with integer
 * division that drops fractions. At kind 0 a width of 320 gives 320 * 3 / 4 + 32 = 272, and 272
 * gives 320 back.
 */
#include "popups/video_wnd_size.h"

namespace {
constexpr int kBarHeight = 32;
struct Aspect {
    int across;
    int down;
};
constexpr Aspect kAspects[] = {{4, 3}, {5, 4}, {16, 9}, {16, 10}};
constexpr int kAspectCount = static_cast<int>(sizeof(kAspects) / sizeof(kAspects[0]));
}  // namespace

int CalcVideoWndHeight(int width, int kind) {
    if (kind < 0 || kind >= kAspectCount) return kBarHeight;
    return width * kAspects[kind].down / kAspects[kind].across + kBarHeight;
}

int CalcVideoWndWidth(int height, int kind) {
    if (kind < 0 || kind >= kAspectCount) return 0;
    return (height - kBarHeight) * kAspects[kind].across / kAspects[kind].down;
}

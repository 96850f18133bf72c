/*
 * Turns a client rectangle and a few measurements into pixel rectangles for the picture, the level
 * bar and the caption background, in whole pixels with y growing downwards. The functions share no
 * state and draw nothing. The level bar is placed from the picture rectangle, picture and caption
 * from the client rectangle.
 */
#include "media/render/render_geometry.h"

#include <algorithm>

namespace v7::media {

namespace {

// The product is taken in 64 bits so that it cannot overflow, and c / 2 rounds non-negative values
// to the nearest: 1920 × 600 / 1080 becomes 1067.
int MulDiv(int a, int b, int c) { return c == 0 ? -1 : int((int64_t(a) * b + (c / 2)) / c); }

}  // namespace

RenderRect CalcVideoRect(const RenderRect& client, int width, int height, bool keepAspect) {
    if (!keepAspect || width <= 0 || height <= 0) return client;
    const int W = client.Width() / 4 * 4;
    const int H = client.Height() / 4 * 4;
    // Full height is tried first. For 1920 × 1080 in a client of 801 × 603 at the origin, W is 800
    // and H 600; 1067 is too wide, so the picture becomes 800 × 450 with its top at 75.
    int fittedWidth = MulDiv(width, H, height);
    int rectWidth = 0;
    int rectHeight = 0;
    if (fittedWidth > W) {
        rectWidth = W;
        rectHeight = MulDiv(W, height, width);
    } else {
        rectWidth = fittedWidth;
        rectHeight = H;
    }
    const int w4 = rectWidth / 4 * 4;
    const int left = ((W - w4) / 2 + client.left) / 4 * 4;
    const int top = (H - rectHeight) / 2 + client.top;
    return {left, top, left + w4, top + rectHeight};
}

LevelBars MakeLevelBars(const RenderRect& picture, int level) {
    LevelBars bars;
    if (level <= 0) return bars;
    level = std::min(level, 100);
    const int B = std::min(picture.Height(), 100);
    const int bottom = picture.bottom;
    const int top = std::max(0, bottom - int(double(level) * B / 100.0));
    const int segments = (bottom - top) / 6 + 1;
    for (int k = 0; k < segments; ++k) {
        const int lower = bottom - 6 * k;
        if (lower < 0) break;
        const int upper = std::max(top, lower - 4);
        // A bar whose height divides by 6 ends in an empty segment, dropped here: at height 6, k =
        // 1 has lower equal to top.
        if (upper >= lower) continue;
        const RenderRect segment{picture.left, upper, picture.left + 4, lower};
        // Colour goes by distance from the bottom: with B = 100, k up to 8 is green, up to 12
        // yellow, above that red.
        if (6 * k < B / 2.0)
            bars.green.push_back(segment);
        else if (6 * k < B * 3 / 4.0)
            bars.yellow.push_back(segment);
        else
            bars.red.push_back(segment);
    }
    return bars;
}

RenderRect CaptionBox(int type, const RenderRect& client, const CaptionExtent& e,
                      bool* leftAligned) {
    const int W = client.Width();
    const int k = e.large ? 2 : 1;
    RenderRect box;
    if (leftAligned) *leftAligned = false;
    switch (type) {
        case 5: {
            box.left =
                std::max(0, client.left + W / 2 - e.cx / 2 - k * e.utf16Length - e.utf8Length / 2);
            box.right =
                std::min(box.left + e.cx + e.utf8Length + 2 * k * e.utf16Length, box.left + W);
            box.top = client.bottom - (e.large ? 32 : 20) - 2;
            box.bottom = client.bottom;
            break;
        }
        case 4: {
            const int half = e.utf8Length / 2 + k * e.utf16Length + e.cx / 2;
            if (leftAligned) *leftAligned = W < 2 * half;
            box.left = std::max(0, client.left + W / 2 - half);
            box.right = std::min(box.left + 2 * half, box.left + W);
            box.top = client.bottom - (e.large ? 36 : 24);
            box.bottom = client.bottom;
            break;
        }
        case 2: {
            const int textTop = client.bottom - e.cy;
            // Nothing is clamped for this type: a text wider than the client spreads past both
            // sides.
            box.left = client.left + W / 2 - e.cx / 2;
            box.right = box.left + e.cx;
            box.top = textTop - 2;
            box.bottom = textTop + e.cy;
            break;
        }
        default: {
            box.left = std::max(0, client.left + W / 2 - e.cx / 2 - 5);
            box.right = std::min(box.left + e.cx + 10, box.left + W);
            box.top = client.bottom - e.cy - 2;
            box.bottom = client.bottom;
            break;
        }
    }
    return box;
}

}  // namespace v7::media

#pragma once
// A first look at a background image before the toolkit decodes it for the
// preview: its size as its header states it (a small file can announce a
// picture of many gigabytes), and whether a JPEG is whole (the toolkit shows a
// JPEG that was cut short with a grey lower part instead of failing).

#include <cstddef>
#include <optional>
#include <string_view>

// What the preview decodes at most.
inline constexpr int kMaxBannerSide = 16384;
inline constexpr long long kMaxBannerPixels = 40LL * 1000 * 1000;

enum class BannerFormat { kPng, kJpeg, kGif, kBmp };

struct BannerHeader {
    BannerFormat format;
    int nWidth;
    int nHeight;
};

// The format and size of a PNG, JPEG, GIF or BMP image; std::nullopt for
// anything else, for a header cut short and for a JPEG without its end marker.
std::optional<BannerHeader> ReadBannerHeader(std::string_view bytes);

// Whether the preview may decode these bytes: a known format within the caps
// above.
bool IsBannerDecodable(std::string_view bytes);

/*
 * Reads picture sizes straight from the header bytes, without decoding a pixel. ReadBannerHeader
 * picks the format by its signature and fetches the size fields with the byte readers, which test
 * no bounds, so the length is checked before them. A JPEG has no fixed place for its size and goes
 * through the marker walk in ReadJpeg. Sized then filters the numbers, and IsBannerDecodable
 * applies the caps.
 */
#include "banner_image.h"

#include <cstdint>

namespace {

// How far from its end a whole JPEG may carry padding after its end marker.
constexpr std::size_t kJpegTailWindow = 4096;

// The cast keeps a byte such as 0xFF at 255 where char is signed; widened directly it would become
// 0xFFFFFFFF.
std::uint32_t Byte(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

std::uint32_t BigEndian16(std::string_view bytes, std::size_t at) {
    return (Byte(bytes, at) << 8) | Byte(bytes, at + 1);
}

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    return (BigEndian16(bytes, at) << 16) | BigEndian16(bytes, at + 2);
}

std::uint32_t LittleEndian16(std::string_view bytes, std::size_t at) {
    return Byte(bytes, at) | (Byte(bytes, at + 1) << 8);
}

std::uint32_t LittleEndian32(std::string_view bytes, std::size_t at) {
    return LittleEndian16(bytes, at) | (LittleEndian16(bytes, at + 2) << 16);
}

// Takes long long so that an unsigned field such as 0x80000000 arrives as a large positive number
// and is refused, instead of turning negative as an int.
std::optional<BannerHeader> Sized(BannerFormat format, long long width, long long height) {
    if (width <= 0 || height <= 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return std::nullopt;
    return BannerHeader{format, static_cast<int>(width), static_cast<int>(height)};
}

// Searches backwards for FF D9. `bytes` must not be empty, or size() - 1 wraps; ReadJpeg has at
// least 11 bytes by then. For 10000 bytes `from` is 5904, so the earliest pair tested is at 5904
// and 5905.
bool HasJpegEnd(std::string_view bytes) {
    const std::size_t from = bytes.size() > kJpegTailWindow ? bytes.size() - kJpegTailWindow : 2;
    for (std::size_t i = bytes.size() - 1; i > from; --i) {
        if (Byte(bytes, i - 1) == 0xFF && Byte(bytes, i) == 0xD9) return true;
    }
    return false;
}

std::optional<BannerHeader> ReadJpeg(std::string_view bytes) {
    // Markers from the start of the image up to its first frame header; each
    // segment but the bare markers carries its own length.
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (Byte(bytes, at) != 0xFF) return std::nullopt;
        const std::uint32_t marker = Byte(bytes, at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the data
        const std::uint32_t length = BigEndian16(bytes, at + 2);
        if (length < 2) return std::nullopt;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // The length counts its own two bytes, one of precision, then height and width: 7 at
            // least. The last byte read is at + 8.
            if (length < 7 || at + 9 > bytes.size()) return std::nullopt;
            if (!HasJpegEnd(bytes)) return std::nullopt;
            return Sized(BannerFormat::kJpeg, BigEndian16(bytes, at + 7),
                         BigEndian16(bytes, at + 5));
        }
        // The length includes its own two bytes but not the marker: a segment at 2 with length 16
        // leads to 20. A jump past the end ends the loop.
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<BannerHeader> ReadBannerHeader(std::string_view bytes) {
    if (bytes.size() >= 24 && bytes.substr(0, 8) == "\x89PNG\r\n\x1A\n" &&
        bytes.substr(12, 4) == "IHDR") {
        return Sized(BannerFormat::kPng, BigEndian32(bytes, 16), BigEndian32(bytes, 20));
    }
    if (bytes.size() >= 4 && Byte(bytes, 0) == 0xFF && Byte(bytes, 1) == 0xD8 &&
        Byte(bytes, 2) == 0xFF) {
        return ReadJpeg(bytes);
    }
    if (bytes.size() >= 10 && (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a")) {
        return Sized(BannerFormat::kGif, LittleEndian16(bytes, 6), LittleEndian16(bytes, 8));
    }
    if (bytes.size() >= 26 && bytes.substr(0, 2) == "BM") {
        const std::uint32_t infoSize = LittleEndian32(bytes, 14);
        if (infoSize == 12) {  // the oldest header, 16-bit sizes
            return Sized(BannerFormat::kBmp, LittleEndian16(bytes, 18), LittleEndian16(bytes, 20));
        }
        // A negative height is a picture stored top to bottom.
        const auto width = static_cast<std::int32_t>(LittleEndian32(bytes, 18));
        const auto height = static_cast<std::int32_t>(LittleEndian32(bytes, 22));
        // Widened before the sign change, since -2147483648 has no positive 32-bit counterpart;
        // Sized then refuses the 2147483648 rows.
        const long long rows = height < 0 ? -static_cast<long long>(height) : height;
        return Sized(BannerFormat::kBmp, width, rows);
    }
    return std::nullopt;
}

bool IsBannerDecodable(std::string_view bytes) {
    const std::optional<BannerHeader> header = ReadBannerHeader(bytes);
    // The side cap alone would admit 16384 x 16384; with the pixel cap a width of 16384 allows
    // 2441 rows (39993344 pixels) but not 2442.
    return header && header->nWidth <= kMaxBannerSide && header->nHeight <= kMaxBannerSide &&
           static_cast<long long>(header->nWidth) * header->nHeight <= kMaxBannerPixels;
}

/*
 * Reads H.264 parameter sets into plain structures, compares two pairs of them, and looks up the
 * B-frame settings that x264 notes in a stream. The parsers take one NAL unit with its header
 * byte, strip emulation prevention through a bit reader and check ranges as they go; the reader's
 * failure flag stays set, so one look at the end covers short reads in between. The comparison is
 * meant for sets that parsed successfully. The x264 search works on length-prefixed samples
 * instead and shares no state with the parsers.
 */
#include "media/video_codec/h264_parameter_sets.h"

#include <algorithm>
#include <string>
#include <vector>

namespace v7::media {

namespace {

// Bits of a NAL unit's payload with its emulation prevention bytes taken out; reading
// past the end sets the failure flag and gives zeros.
class BitReader {
public:
    // Copies the payload once without its 03 bytes, so that the bit position counts payload bits
    // alone. The zero count restarts after a dropped 03, so in 00 00 03 00 00 03 both go.
    BitReader(const uint8_t* bytes, size_t size) {
        m_bytes.reserve(size);
        int zeros = 0;
        for (size_t i = 0; i < size; ++i) {
            if (zeros >= 2 && bytes[i] == 3) {
                zeros = 0;
                continue;
            }
            zeros = bytes[i] == 0 ? zeros + 1 : 0;
            m_bytes.push_back(bytes[i]);
        }
    }
    uint32_t Bits(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (m_nBit >= m_bytes.size() * 8) {
                m_bFailed = true;
                return 0;
            }
            value = value << 1 | ((m_bytes[m_nBit / 8] >> (7 - m_nBit % 8)) & 1);
            ++m_nBit;
        }
        return value;
    }
    bool Flag() { return Bits(1) != 0; }
    // Exp-Golomb; at most 31 leading zeros (a 32-bit value), else the reader fails.
    uint32_t Ue() {
        // Counts the zeros before the first 1, then reads as many bits after it: 00101 has two
        // zeros and the bits 01, so 4 - 1 + 1 = 4. At the end of the data Bits gives 0, which
        // would pass for another zero, hence the failure check.
        int zeros = 0;
        while (!m_bFailed && Bits(1) == 0) {
            if (++zeros > 31) {
                m_bFailed = true;
                return 0;
            }
        }
        if (m_bFailed) return 0;
        // Summed in 64 bits; with 31 zeros it reaches at most 4294967294, which still fits the
        // result.
        return uint32_t((uint64_t(1) << zeros) - 1 + Bits(zeros));
    }
    // Codes 0, 1, 2, 3, 4 stand for 0, 1, -1, 2, -2. A failed reader gives 0 as well, so the value
    // counts only once Failed has been checked.
    int32_t Se() {
        const uint32_t code = Ue();
        return code & 1 ? int32_t((code + 1) / 2) : -int32_t(code / 2);
    }
    // The RBSP has data left before its stop bit.
    bool MoreData() const {
        if (m_bFailed || m_nBit >= m_bytes.size() * 8) return false;
        // The stop bit is the last 1 in the payload, so trailing zero bytes are passed over first,
        // then the zero bits below it. In a last byte of 0xB0 (1011 0000) `stop` is 4 and the
        // three bits in front are still data.
        size_t last = m_bytes.size();
        while (last > 0 && m_bytes[last - 1] == 0) --last;
        if (last == 0) return false;
        const uint8_t byte = m_bytes[last - 1];
        int stop = 0;
        while (((byte >> stop) & 1) == 0) ++stop;
        return m_nBit < (last - 1) * 8 + size_t(7 - stop);
    }
    bool Failed() const { return m_bFailed; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_nBit = 0;
    bool m_bFailed = false;
};

// A scaling list is read through and not kept: a set with one differs from x264's.
void SkipScalingList(BitReader& r, int size) {
    // Each entry is coded as a difference from the one before, starting from 8, and a `next` of 0
    // ends the coded part. A first delta of -8 gives (8 - 8 + 256) % 256 = 0, so the remaining
    // rounds read nothing. Reading more or less would shift every field behind the list.
    int last = 8;
    int next = 8;
    for (int j = 0; j < size && !r.Failed(); ++j) {
        if (next != 0) {
            const int32_t delta = r.Se();
            if (delta < -128 || delta > 127) {
                (void)r.Bits(64);  // fails the reader, which the caller checks
                return;
            }
            next = (last + delta + 256) % 256;
        }
        last = next == 0 ? last : next;
    }
}

// The SPS of these profiles carries chroma format, bit depths and scaling lists. With a profile
// missing here, those bits would be taken for the frame number length.
bool HighProfile(int profile) {
    switch (profile) {
        case 100:
        case 110:
        case 122:
        case 244:
        case 44:
        case 83:
        case 86:
        case 118:
        case 128:
        case 138:
        case 139:
        case 134:
        case 135:
            return true;
        default:
            return false;
    }
}

bool ParseVui(BitReader& r, H264Sps* sps) {
    sps->bAspectRatio = r.Flag();
    if (sps->bAspectRatio) {
        sps->nAspectIdc = int(r.Bits(8));
        if (sps->nAspectIdc == 255) {
            sps->nSarWidth = int(r.Bits(16));
            sps->nSarHeight = int(r.Bits(16));
        }
    }
    if (r.Flag()) (void)r.Flag();  // overscan, skipped: a short read fails the reader
    sps->bVideoSignal = r.Flag();
    if (sps->bVideoSignal) {
        sps->nVideoFormat = int(r.Bits(3));
        sps->bFullRange = r.Flag();
        sps->bColourDescription = r.Flag();
        if (sps->bColourDescription) {
            sps->nColourPrimaries = int(r.Bits(8));
            sps->nTransfer = int(r.Bits(8));
            sps->nMatrix = int(r.Bits(8));
        }
    }
    sps->bChromaLocation = r.Flag();
    if (sps->bChromaLocation) {
        const uint32_t top = r.Ue();
        const uint32_t bottom = r.Ue();
        if (top > 5 || bottom > 5) return false;
        sps->nChromaLocation = int(top);
    }
    sps->bTiming = r.Flag();
    if (sps->bTiming) {
        sps->nUnitsInTick = r.Bits(32);
        sps->nTimeScale = r.Bits(32);
        sps->bFixedFrameRate = r.Flag();
    }
    // The HRD and bitstream restriction parts are not among what an encoder is told.
    return !r.Failed();
}

}  // namespace

// `sps` must not be null: it is reset first and filled while reading, so after a false return it
// may hold part of a set.
bool ParseH264Sps(const uint8_t* bytes, size_t size, H264Sps* sps) {
    *sps = H264Sps();
    if (bytes == nullptr || size < 4 || (bytes[0] & 0x1F) != 7) return false;
    BitReader r(bytes + 1, size - 1);
    sps->nProfile = int(r.Bits(8));
    sps->nConstraints = int(r.Bits(8));
    sps->nLevel = int(r.Bits(8));
    const uint32_t id = r.Ue();
    if (id > 31) return false;
    sps->nId = int(id);
    if (HighProfile(sps->nProfile)) {
        const uint32_t chroma = r.Ue();
        if (chroma > 3) return false;
        sps->nChromaFormat = int(chroma);
        if (chroma == 3) sps->bSeparateColourPlane = r.Flag();
        const uint32_t luma = r.Ue();
        const uint32_t chromaDepth = r.Ue();
        if (luma > 6 || chromaDepth > 6) return false;
        sps->nBitDepthLuma = int(luma) + 8;
        sps->nBitDepthChroma = int(chromaDepth) + 8;
        sps->bTransformBypass = r.Flag();
        sps->bScalingMatrix = r.Flag();
        if (sps->bScalingMatrix) {
            // Six 4x4 lists come first, then two 8x8 lists, or six in 4:4:4. A list whose flag is
            // 0 takes no further bits.
            for (int i = 0; i < (chroma != 3 ? 8 : 12) && !r.Failed(); ++i) {
                if (r.Flag()) SkipScalingList(r, i < 6 ? 16 : 64);
            }
        }
    }
    const uint32_t frameNum = r.Ue();
    // Coded less 4: 0 to 12 stands for lengths of 4 to 16 bits. The picture order count length
    // below follows the same rule.
    if (frameNum > 12) return false;
    sps->nLog2MaxFrameNum = int(frameNum) + 4;
    const uint32_t pocType = r.Ue();
    if (pocType > 2) return false;
    sps->nPocType = int(pocType);
    if (pocType == 0) {
        const uint32_t lsb = r.Ue();
        if (lsb > 12) return false;
        sps->nLog2MaxPocLsb = int(lsb) + 4;
    } else if (pocType == 1) {
        sps->bDeltaPicOrderAlwaysZero = r.Flag();
        // Skipped: a short read fails the reader, which the caller checks.
        (void)r.Se();
        (void)r.Se();
        const uint32_t cycle = r.Ue();
        if (cycle > 255) return false;
        for (uint32_t i = 0; i < cycle && !r.Failed(); ++i) (void)r.Se();
    }
    const uint32_t refs = r.Ue();
    if (refs > 16) return false;
    sps->nMaxRefFrames = int(refs);
    sps->bGapsAllowed = r.Flag();
    const uint32_t width = r.Ue();
    const uint32_t height = r.Ue();
    if (width > 1023 || height > 1023) return false;
    sps->nWidthMbs = int(width) + 1;
    sps->nHeightMapUnits = int(height) + 1;
    sps->bFrameMbsOnly = r.Flag();
    if (!sps->bFrameMbsOnly) sps->bMbAdaptiveFrameField = r.Flag();
    sps->bDirect8x8Inference = r.Flag();
    if (r.Flag()) {
        // A braced list is evaluated left to right, so the four reads keep the stream's order. The
        // values are crop units, not luma samples: 1080 lines in 4:2:0 frames are 68 rows of 16,
        // or 1088, with a bottom crop of 4 units of 2 lines.
        const uint32_t crops[4] = {r.Ue(), r.Ue(), r.Ue(), r.Ue()};
        for (uint32_t crop : crops)
            if (crop > 8 * 1024) return false;
        sps->nCropLeft = int(crops[0]);
        sps->nCropRight = int(crops[1]);
        sps->nCropTop = int(crops[2]);
        sps->nCropBottom = int(crops[3]);
    }
    sps->bVui = r.Flag();
    if (sps->bVui && !ParseVui(r, sps)) return false;
    // Catches a read past the end in the fields above, since the zeros it yields can pass the
    // range checks.
    return !r.Failed();
}

// `chromaFormat` matters only for the number of 8x8 lists, but it makes the SPS the one to parse
// first. As there, `pps` must not be null and counts only after true.
bool ParseH264Pps(const uint8_t* bytes, size_t size, H264Pps* pps, int chromaFormat) {
    *pps = H264Pps();
    if (bytes == nullptr || size < 2 || (bytes[0] & 0x1F) != 8) return false;
    BitReader r(bytes + 1, size - 1);
    const uint32_t id = r.Ue();
    const uint32_t spsId = r.Ue();
    if (id > 255 || spsId > 31) return false;
    pps->nId = int(id);
    pps->nSpsId = int(spsId);
    pps->bCabac = r.Flag();
    pps->bBottomFieldPicOrder = r.Flag();
    const uint32_t groups = r.Ue();
    // Slice groups (FMO) are of the Baseline profile alone, and no encoder here writes them.
    if (groups > 0) return false;
    const uint32_t l0 = r.Ue();
    const uint32_t l1 = r.Ue();
    if (l0 > 31 || l1 > 31) return false;
    pps->nRefIdxL0 = int(l0) + 1;
    pps->nRefIdxL1 = int(l1) + 1;
    pps->bWeightedPred = r.Flag();
    pps->nWeightedBipred = int(r.Bits(2));
    const int32_t qp = r.Se();
    const int32_t qs = r.Se();
    const int32_t chroma = r.Se();
    // Quantisers are coded as their distance from 26. The extra 36 is 6 steps for each of the 6
    // bits that a depth of 14 has over 8; the PPS does not tell the depth, so the widest range is
    // accepted.
    if (qp < -26 - 36 || qp > 25 || qs < -26 || qs > 25 || chroma < -12 || chroma > 12)
        return false;
    pps->nInitQp = 26 + qp;
    pps->nInitQs = 26 + qs;
    pps->nChromaQpOffset = chroma;
    // Holds for a set that ends before the optional tail: both chroma planes then share one
    // offset.
    pps->nSecondChromaQpOffset = chroma;
    pps->bDeblockingControl = r.Flag();
    pps->bConstrainedIntra = r.Flag();
    pps->bRedundantPicCount = r.Flag();
    if (r.Failed()) return false;
    // The tail is there only if bits remain before the stop bit. Without this test the stop bit
    // would be taken for the 8x8 transform flag.
    if (r.MoreData()) {
        pps->bTransform8x8 = r.Flag();
        pps->bScalingMatrix = r.Flag();
        if (pps->bScalingMatrix) {
            const int lists8x8 = pps->bTransform8x8 ? (chromaFormat == 3 ? 6 : 2) : 0;
            for (int i = 0; i < 6 + lists8x8 && !r.Failed(); ++i) {
                if (r.Flag()) SkipScalingList(r, i < 6 ? 16 : 64);
            }
        }
        const int32_t second = r.Se();
        if (second < -12 || second > 12) return false;
        pps->nSecondChromaQpOffset = second;
    }
    return !r.Failed();
}

std::string H264DecodingDifference(const H264Sps& aSps, const H264Pps& aPps, const H264Sps& bSps,
                                   const H264Pps& bPps) {
    struct Field {
        const char* name;
        bool equal;
    };
    // The order of the rows decides which name is returned when several fields differ. Scaling
    // matrices on either side count as a difference even if both are alike, because their lists
    // are not kept; picture order count type 1 is treated so for the same reason. The lsb length
    // is compared only for type 0, where it is coded.
    const Field fields[] = {
        {"profile", aSps.nProfile == bSps.nProfile},
        {"sequence parameter set id", aSps.nId == bSps.nId},
        {"chroma format", aSps.nChromaFormat == bSps.nChromaFormat &&
                              aSps.bSeparateColourPlane == bSps.bSeparateColourPlane},
        {"bit depth",
         aSps.nBitDepthLuma == bSps.nBitDepthLuma && aSps.nBitDepthChroma == bSps.nBitDepthChroma},
        {"transform bypass", aSps.bTransformBypass == bSps.bTransformBypass},
        {"scaling matrices", !aSps.bScalingMatrix && !bSps.bScalingMatrix && !aPps.bScalingMatrix &&
                                 !bPps.bScalingMatrix},
        {"frame number length", aSps.nLog2MaxFrameNum == bSps.nLog2MaxFrameNum},
        {"picture order count",
         aSps.nPocType == bSps.nPocType && aSps.nPocType != 1 &&
             (aSps.nPocType != 0 || aSps.nLog2MaxPocLsb == bSps.nLog2MaxPocLsb)},
        {"reference frames",
         aSps.nMaxRefFrames == bSps.nMaxRefFrames && aSps.bGapsAllowed == bSps.bGapsAllowed},
        {"picture size",
         aSps.nWidthMbs == bSps.nWidthMbs && aSps.nHeightMapUnits == bSps.nHeightMapUnits &&
             aSps.nCropLeft == bSps.nCropLeft && aSps.nCropRight == bSps.nCropRight &&
             aSps.nCropTop == bSps.nCropTop && aSps.nCropBottom == bSps.nCropBottom},
        {"frame coding", aSps.bFrameMbsOnly == bSps.bFrameMbsOnly &&
                             aSps.bMbAdaptiveFrameField == bSps.bMbAdaptiveFrameField},
        {"direct 8x8 inference", aSps.bDirect8x8Inference == bSps.bDirect8x8Inference},
        {"picture parameter set id", aPps.nId == bPps.nId && aPps.nSpsId == bPps.nSpsId},
        {"entropy coding", aPps.bCabac == bPps.bCabac},
        {"field picture order", aPps.bBottomFieldPicOrder == bPps.bBottomFieldPicOrder},
        {"slice groups", aPps.nSliceGroups == bPps.nSliceGroups},
        {"default reference counts",
         aPps.nRefIdxL0 == bPps.nRefIdxL0 && aPps.nRefIdxL1 == bPps.nRefIdxL1},
        {"weighted prediction",
         aPps.bWeightedPred == bPps.bWeightedPred && aPps.nWeightedBipred == bPps.nWeightedBipred},
        {"initial quantiser", aPps.nInitQp == bPps.nInitQp && aPps.nInitQs == bPps.nInitQs},
        {"chroma quantiser offsets", aPps.nChromaQpOffset == bPps.nChromaQpOffset &&
                                         aPps.nSecondChromaQpOffset == bPps.nSecondChromaQpOffset},
        {"deblocking control", aPps.bDeblockingControl == bPps.bDeblockingControl},
        {"constrained intra prediction", aPps.bConstrainedIntra == bPps.bConstrainedIntra},
        {"redundant pictures", aPps.bRedundantPicCount == bPps.bRedundantPicCount},
        {"8x8 transform", aPps.bTransform8x8 == bPps.bTransform8x8},
    };
    for (const Field& field : fields)
        if (!field.equal) return field.name;
    return std::string();
}

namespace {

// x264's UUID in front of its options text.
constexpr uint8_t kX264Uuid[16] = {0xdc, 0x45, 0xe9, 0xbd, 0xe6, 0xd9, 0x48, 0xb7,
                                   0x96, 0x2c, 0xd8, 0x20, 0xd9, 0x23, 0xee, 0xef};

// The value of "name=" in x264's options text, or -1 when absent or not a small number.
int X264Option(const std::string& text, const char* name) {
    // The leading space keeps a name from matching the tail of a longer one, so the text needs a
    // space before its first option too.
    const std::string key = std::string(" ") + name + "=";
    const size_t at = text.find(key);
    if (at == std::string::npos) return -1;
    int value = 0;
    size_t digits = 0;
    for (size_t i = at + key.size(); i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (++digits > 4) return -1;
        value = value * 10 + (text[i] - '0');
    }
    return digits > 0 ? value : -1;
}

// An SEI message's type or size at `at`: 0xFF bytes of 255 each, then the last byte; false
// when the payload ends first.
bool ReadSeiNumber(const std::vector<uint8_t>& rbsp, size_t* at, size_t* value) {
    *value = 0;
    while (*at < rbsp.size() && rbsp[*at] == 0xFF) {
        *value += 255;
        ++*at;
    }
    if (*at >= rbsp.size()) return false;
    *value += rbsp[(*at)++];
    return true;
}

// The options text of one SEI unit's payload bytes (emulation prevention removed), or empty.
std::string X264TextOfSei(const std::vector<uint8_t>& rbsp) {
    size_t at = 1;  // past the unit's header
    // One unit may hold several messages in a row; 0x80 where a type would start is the stop bit
    // with its padding.
    while (at < rbsp.size() && rbsp[at] != 0x80) {
        size_t type = 0;
        size_t length = 0;
        if (!ReadSeiNumber(rbsp, &at, &type) || !ReadSeiNumber(rbsp, &at, &length)) break;
        if (length > rbsp.size() - at) break;
        // Type 5 is user data marked by a 16-byte UUID. A length over 16 keeps the comparison
        // inside the message and leaves some text behind the UUID.
        if (type == 5 && length > sizeof kX264Uuid &&
            std::equal(kX264Uuid, kX264Uuid + 16, rbsp.begin() + long(at)))
            return std::string(rbsp.begin() + long(at + 16), rbsp.begin() + long(at + length));
        at += length;
    }
    return std::string();
}

}  // namespace

bool FindX264Options(const uint8_t* sample, size_t size, int lengthSize,
                     X264StreamOptions* options) {
    if (sample == nullptr || options == nullptr || lengthSize < 1 || lengthSize > 4) return false;
    size_t at = 0;
    std::vector<uint8_t> rbsp;
    // `at` never passes `size`, as the length field and the unit are both checked before it moves
    // over them, so the subtraction cannot wrap.
    while (size - at >= size_t(lengthSize)) {
        size_t length = 0;
        for (int i = 0; i < lengthSize; ++i) length = length << 8 | sample[at++];
        if (length > size - at) return false;
        const uint8_t* unit = sample + at;
        at += length;
        if (length == 0 || (unit[0] & 0x1F) != 6) continue;
        rbsp.clear();
        for (size_t i = 0; i < length; ++i) {
            // 00 00 03: the 03 keeps the zeros from passing for a start code.
            if (i >= 2 && unit[i] == 3 && unit[i - 1] == 0 && unit[i - 2] == 0) continue;
            rbsp.push_back(unit[i]);
        }
        const std::string text = X264TextOfSei(rbsp);
        const size_t from = text.find(" options: ");
        if (from == std::string::npos) continue;
        // Skips nine of the ten characters and keeps the last space, which X264Option needs in
        // front of the first name.
        const std::string list = text.substr(from + 9);
        const int bFrames = X264Option(list, "bframes");
        const int pyramid = X264Option(list, "b_pyramid");
        // A missing option is -1 and is refused here too, as is bframes=0. The first unit with an
        // options text decides, and `options` is written only on success.
        if (bFrames < 1 || bFrames > 16 || pyramid < 0 || pyramid > 2) return false;
        options->nBFrames = bFrames;
        options->nPyramid = pyramid;
        return true;
    }
    return false;
}

}  // namespace v7::media

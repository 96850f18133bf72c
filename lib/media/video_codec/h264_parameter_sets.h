#pragma once
// The fields of H.264 sequence and picture parameter sets (without start codes or
// lengths, emulation prevention bytes still in), as far as they decide how the slices
// that refer to them are read and decoded, and the VUI fields an encoder writes. Parsed
// from bytes that come from outside (a recording's avcC record): every count and length
// is checked before it is used, and a set that runs short or holds a value out of its
// range is refused.

#include <cstddef>
#include <cstdint>
#include <string>

namespace v7::media {

struct H264Sps {
    int nProfile = 0;
    int nConstraints = 0;  // constraint_set0..5 flags and the reserved bits, as the byte holds them
    int nLevel = 0;
    int nId = 0;
    int nChromaFormat = 1;
    bool bSeparateColourPlane = false;
    int nBitDepthLuma = 8;
    int nBitDepthChroma = 8;
    bool bTransformBypass = false;
    bool bScalingMatrix = false;
    int nLog2MaxFrameNum = 4;
    int nPocType = 0;
    int nLog2MaxPocLsb = 4;
    bool bDeltaPicOrderAlwaysZero = false;  // POC type 1 (whose cycle is not kept)
    int nMaxRefFrames = 0;
    bool bGapsAllowed = false;
    int nWidthMbs = 0;
    int nHeightMapUnits = 0;
    bool bFrameMbsOnly = true;
    bool bMbAdaptiveFrameField = false;
    bool bDirect8x8Inference = false;
    int nCropLeft = 0, nCropRight = 0, nCropTop = 0, nCropBottom = 0;
    // VUI (what x264 can be told): present flags and values.
    bool bVui = false;
    bool bAspectRatio = false;
    int nAspectIdc = 0, nSarWidth = 0, nSarHeight = 0;
    bool bVideoSignal = false;
    int nVideoFormat = 5;
    bool bFullRange = false;
    bool bColourDescription = false;
    int nColourPrimaries = 2, nTransfer = 2, nMatrix = 2;
    bool bChromaLocation = false;
    int nChromaLocation = 0;
    bool bTiming = false;
    uint32_t nUnitsInTick = 0, nTimeScale = 0;
    bool bFixedFrameRate = false;
};

struct H264Pps {
    int nId = 0;
    int nSpsId = 0;
    bool bCabac = false;
    bool bBottomFieldPicOrder = false;
    int nSliceGroups = 1;
    int nRefIdxL0 = 1;  // num_ref_idx_l0_default_active
    int nRefIdxL1 = 1;
    bool bWeightedPred = false;
    int nWeightedBipred = 0;
    int nInitQp = 26;
    int nInitQs = 26;
    int nChromaQpOffset = 0;
    bool bDeblockingControl = false;
    bool bConstrainedIntra = false;
    bool bRedundantPicCount = false;
    bool bTransform8x8 = false;
    bool bScalingMatrix = false;
    int nSecondChromaQpOffset = 0;
};

// False for a set that is not an SPS (NAL unit type 7) or PPS (type 8), runs short, or
// holds a value outside its range. A PPS is read under the chroma format of the SPS it
// refers to (`H264Sps::nChromaFormat`): in 4:4:4 its scaling matrices hold six 8x8 lists
// instead of two.
[[nodiscard]] bool ParseH264Sps(const uint8_t* bytes, size_t size, H264Sps* sps);
[[nodiscard]] bool ParseH264Pps(const uint8_t* bytes, size_t size, H264Pps* pps,
                                int chromaFormat = 1);

// Empty when slices coded under `bSps`/`bPps` decode the same under `aSps`/`aPps` (every
// field that the slices' syntax or decoding reads is equal); otherwise the first field
// that differs ("entropy coding", "profile", ...). Levels, constraint flags and the VUI
// do not count.
std::string H264DecodingDifference(const H264Sps& aSps, const H264Pps& aPps, const H264Sps& bSps,
                                   const H264Pps& bPps);

// What x264 notes of its B-frames in the options text it writes into its stream's first
// picture (an unregistered user data SEI: "... options: ... bframes=3 b_pyramid=2 ...").
struct X264StreamOptions {
    int nBFrames = 0;  // the longest run of B-frames
    int nPyramid = 0;  // 0 none, 1 strict, 2 normal
};

// The options from the units of one sample (each behind a `lengthSize`-byte big-endian
// length, 1 to 4); false when no unit holds x264's note, or it names no B-frames.
// Values out of x264's range are refused; a unit running past the sample ends the search.
[[nodiscard]] bool FindX264Options(const uint8_t* sample, size_t size, int lengthSize,
                                   X264StreamOptions* options);

}  // namespace v7::media

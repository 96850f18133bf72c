// libnvcuvid.so.1 of the stand-in driver: context locks, the decoder and the
// parser, whose callbacks come from cuvidParseVideoData as a real parser's do.

#include <string>

extern "C" {
#include <ffnvcodec/dynlink_cuda.h>
#include <ffnvcodec/dynlink_nvcuvid.h>
}

#include "fake_nvidia.h"

// Plays a decoder and parser that never look at the stream's bytes. A parsed packet makes
// cuvidParseVideoData call the sequence, decode and display callbacks in that order on the
// caller's thread, with sizes and outcomes taken from the script. The parser learns the decoder's
// size through g_decoder, since no call links the two handles. Mapping a frame gives the picture
// set by the test, whichever index was decoded.
#define FAKE_EXPORT __attribute__((visibility("default")))

namespace {

// A copy of the creation record, kept so that the parser can fall back on its width and height.
struct FakeDecoder {
    CUVIDDECODECREATEINFO info;
};
struct FakeParser {
    CUVIDPARSERPARAMS params;
    int pictures = 0;
};
// The decoder created last. It is read and written without a lock, so creating, destroying and
// parsing must not overlap.
FakeDecoder* g_decoder = nullptr;

}  // namespace

extern "C" {

// The handle is a heap int that only serves as a distinct address. Locking and unlocking do
// nothing, so they give no mutual exclusion.
FAKE_EXPORT CUresult cuvidCtxLockCreate(CUvideoctxlock* lock, CUcontext) {
    FakeNvLog("cuvidCtxLockCreate");
    *lock = reinterpret_cast<CUvideoctxlock>(new int(0));
    return CUDA_SUCCESS;
}
FAKE_EXPORT CUresult cuvidCtxLockDestroy(CUvideoctxlock lock) {
    delete reinterpret_cast<int*>(lock);
    return CUDA_SUCCESS;
}
FAKE_EXPORT CUresult cuvidCtxLock(CUvideoctxlock, unsigned int) { return CUDA_SUCCESS; }
FAKE_EXPORT CUresult cuvidCtxUnlock(CUvideoctxlock, unsigned int) { return CUDA_SUCCESS; }

FAKE_EXPORT CUresult cuvidCreateDecoder(CUvideodecoder* decoder, CUVIDDECODECREATEINFO* info) {
    FakeNvLog(("cuvidCreateDecoder " + std::to_string(info->ulWidth) + "x" +
               std::to_string(info->ulHeight) + " surfaces " +
               std::to_string(info->ulNumDecodeSurfaces) + " flags " +
               std::to_string(info->ulCreationFlags))
                  .c_str());
    auto* made = new FakeDecoder{*info};
    g_decoder = made;
    *decoder = made;
    return CUDA_SUCCESS;
}
FAKE_EXPORT CUresult cuvidDestroyDecoder(CUvideodecoder decoder) {
    FakeNvLog("cuvidDestroyDecoder");
    // Destroying an older decoder leaves g_decoder on the newer one; destroying the current one
    // clears it, so the parser does not read freed memory.
    if (g_decoder == decoder) g_decoder = nullptr;
    delete static_cast<FakeDecoder*>(decoder);
    return CUDA_SUCCESS;
}
FAKE_EXPORT CUresult cuvidDecodePicture(CUvideodecoder, CUVIDPICPARAMS*) { return CUDA_SUCCESS; }

FAKE_EXPORT CUresult cuvidMapVideoFrame64(CUvideodecoder, int, unsigned long long* device,
                                          unsigned int* pitch, CUVIDPROCPARAMS*) {
    // Stays 0 when no picture was set, which turns the answer into an error. The outputs are
    // written in either case, and the address is that of ordinary host memory.
    int bytes = 0;
    *device = reinterpret_cast<unsigned long long>(FakeNvPicture(&bytes));
    *pitch = unsigned(FakeNvCurrentScript()->pitch);
    return bytes > 0 ? CUDA_SUCCESS : CUresult(1);
}
FAKE_EXPORT CUresult cuvidUnmapVideoFrame64(CUvideodecoder, unsigned long long) {
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuvidCreateVideoParser(CUvideoparser* parser, CUVIDPARSERPARAMS* params) {
    FakeNvLog(("cuvidCreateVideoParser surfaces " + std::to_string(params->ulMaxNumDecodeSurfaces) +
               " delay " + std::to_string(params->ulMaxDisplayDelay))
                  .c_str());
    *parser = new FakeParser{*params};
    return CUDA_SUCCESS;
}
FAKE_EXPORT CUresult cuvidDestroyVideoParser(CUvideoparser parser) {
    FakeNvLog("cuvidDestroyVideoParser");
    delete static_cast<FakeParser*>(parser);
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuvidParseVideoData(CUvideoparser handle, CUVIDSOURCEDATAPACKET* packet) {
    FakeNvLog(("cuvidParseVideoData " + std::to_string(packet->payload_size)).c_str());
    const FakeNvScript& script = *FakeNvCurrentScript();
    // Fails before any callback runs, so the picture count does not move either.
    if (script.parseFails) return CUresult(999);
    auto* parser = static_cast<FakeParser*>(handle);
    const CUVIDPARSERPARAMS& params = parser->params;
    CUVIDEOFORMAT format{};
    format.codec = cudaVideoCodec_H264;
    // A script size of 0 means the decoder's own: with a decoder created at 1280 wide, codedWidth
    // 0 reports 1280. Without a decoder it reports 0. This is read before the sequence callback,
    // so a decoder created inside that callback counts only from the next packet.
    format.coded_width = script.codedWidth ? unsigned(script.codedWidth)
                                           : unsigned(g_decoder ? g_decoder->info.ulWidth : 0);
    format.coded_height = script.codedHeight ? unsigned(script.codedHeight)
                                             : unsigned(g_decoder ? g_decoder->info.ulHeight : 0);
    format.chroma_format = cudaVideoChromaFormat_420;
    // A callback that returns 0 ends this packet early, yet the parse still reports success.
    if (!params.pfnSequenceCallback(params.pUserData, &format)) return CUDA_SUCCESS;
    CUVIDPICPARAMS picture{};
    // Indices run 0, 1, 2, 0 and so on, advancing even when the decode callback then returns 0.
    picture.CurrPicIdx = parser->pictures++ % 3;
    if (!params.pfnDecodePicture(params.pUserData, &picture)) return CUDA_SUCCESS;
    if (script.display) {
        CUVIDPARSERDISPINFO display{};
        display.picture_index = picture.CurrPicIdx;
        display.progressive_frame = 1;
        params.pfnDisplayPicture(params.pUserData, &display);
    }
    return CUDA_SUCCESS;
}

}  // extern "C"

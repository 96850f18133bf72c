// libnvidia-encode.so.1 of the stand-in driver: the encoder interface's
// function list, encode sessions on the stand-in's CUDA contexts, input
// surfaces in its "device" memory, and coded frames made of the picture's first
// bytes. Every record's version is checked as the driver checks it, and the
// session's settings are journalled as the encoder is initialised.

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <ffnvcodec/dynlink_cuda.h>
#include <ffnvcodec/nvEncodeAPI.h>
}

#include "fake_nvidia.h"

// Gives out a table of encoder calls and plays an H.264 encoder behind it. A session is opened,
// initialised and then looked up by its pointer in a shared list on later calls. An input surface
// goes through register, map, encode, unmap and unregister; an output buffer through create,
// encode, lock, unlock and destroy, and steps out of order get an error. Where the script can
// refuse a call, it does so after the journal line and before any session state changes.
// FakeNvHold is raised when something is handed out and lowered when it comes back.
#define FAKE_EXPORT __attribute__((visibility("default")))

namespace {

// One registered surface. EncodePicture compares the pitch and format kept here with those of the
// picture, and uses pitch and height to find the colour planes.
struct FakeResource {
    CUdeviceptr surface = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitch = 0;
    NV_ENC_BUFFER_FORMAT format = NV_ENC_BUFFER_FORMAT_UNDEFINED;
    bool mapped = false;
    // Being inside the object, its address is unique to the resource and differs from the
    // registered pointer, so passing the registered pointer where the mapped one belongs is
    // caught.
    char mapping = 0;  // its address is the mapped input
};

// One output buffer. EncodePicture sets filled, LockBitstream needs it and sets locked, and
// UnlockBitstream clears both. Encoding again before a lock replaces the earlier frame.
struct FakeBitstream {
    std::vector<uint8_t> bytes;
    NV_ENC_PIC_TYPE type = NV_ENC_PIC_TYPE_UNKNOWN;
    bool filled = false;
    bool locked = false;
};

// The lists decide which handles are valid: a resource or buffer is accepted only by the session
// that made it.
struct FakeSession {
    int context = 0;
    bool initialized = false;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<FakeResource*> resources;
    std::vector<FakeBitstream*> bitstreams;
};

// Guards the list of sessions, not what is inside them, so calls on one session must not overlap.
std::mutex g_sessionsLock;
std::vector<FakeSession*> g_sessions;

// Compares addresses without reading through the handle, so a null or already destroyed one gives
// nullptr instead of a bad read.
FakeSession* SessionOf(void* encoder) {
    std::lock_guard<std::mutex> lock(g_sessionsLock);
    for (FakeSession* session : g_sessions)
        if (session == encoder) return session;
    return nullptr;
}

// Checked before a handle is cast to its type: a pointer found in the list is known to be an Item
// of this session.
template <typename Item>
bool Holds(const std::vector<Item*>& items, const void* item) {
    for (Item* held : items)
        if (held == item) return true;
    return false;
}

template <typename Item>
void Drop(std::vector<Item*>& items, const void* item) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == item) {
            // Takes the pointer out but does not free the item; callers delete it themselves.
            // Returning at once matters, because the erase shifts the entries that the loop would
            // visit next.
            items.erase(items.begin() + long(i));
            return;
        }
}

// A byte comparison is enough because the GUID's fields fill its 16 bytes without padding.
bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// P1 gives 1 and P7 gives 7. An unknown preset gives 0, which GetEncodePresetConfigEx rejects but
// InitializeEncoder merely journals as "P0".
int PresetNumber(const GUID& preset) {
    const GUID* presets[] = {&NV_ENC_PRESET_P1_GUID, &NV_ENC_PRESET_P2_GUID, &NV_ENC_PRESET_P3_GUID,
                             &NV_ENC_PRESET_P4_GUID, &NV_ENC_PRESET_P5_GUID, &NV_ENC_PRESET_P6_GUID,
                             &NV_ENC_PRESET_P7_GUID};
    for (int i = 0; i < 7; ++i)
        if (SameGuid(preset, *presets[i])) return i + 1;
    return 0;
}

const char* ProfileName(const GUID& profile) {
    if (SameGuid(profile, NV_ENC_H264_PROFILE_BASELINE_GUID)) return "baseline";
    if (SameGuid(profile, NV_ENC_H264_PROFILE_MAIN_GUID)) return "main";
    if (SameGuid(profile, NV_ENC_H264_PROFILE_HIGH_GUID)) return "high";
    if (SameGuid(profile, NV_ENC_CODEC_PROFILE_AUTOSELECT_GUID)) return "auto";
    return "other";
}

// Signed values are cast by the callers and wrap when negative: -1 is journalled as
// 18446744073709551615.
std::string N(uint64_t value) { return std::to_string(value); }

// The call answers an error when the script refuses it.
#define REFUSE(call)                                        \
    do {                                                    \
        if (FakeNvRefuses(call)) return NV_ENC_ERR_GENERIC; \
    } while (0)

NVENCSTATUS NVENCAPI OpenEncodeSessionEx(NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS* params,
                                         void** encoder) {
    // Read ahead of the checks so that even a refused or rejected open shows its context. A
    // non-null device must therefore point to a readable int, whatever the device type says.
    const int context = params && params->device ? *static_cast<int*>(params->device) : 0;
    FakeNvLog(("nvEncOpenEncodeSessionEx context " + N(uint64_t(context))).c_str());
    REFUSE("nvEncOpenEncodeSessionEx");
    // Null arguments get the version error here too, not the pointer error that the other calls
    // give.
    if (!params || !encoder || params->version != NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS_VER)
        return NV_ENC_ERR_INVALID_VERSION;
    if (params->deviceType != NV_ENC_DEVICE_TYPE_CUDA || !params->device)
        return NV_ENC_ERR_INVALID_DEVICE;
    if (params->apiVersion != NVENCAPI_VERSION) return NV_ENC_ERR_INVALID_VERSION;
    // Made only once all checks have passed, so a failed open leaves nothing listed or counted as
    // held.
    auto* session = new FakeSession;
    session->context = context;
    {
        std::lock_guard<std::mutex> lock(g_sessionsLock);
        g_sessions.push_back(session);
    }
    FakeNvHold("encode session", 1);
    *encoder = session;
    return NV_ENC_SUCCESS;
}

// The 2 has to match the length of the codec list in GetEncodeGUIDs, since callers size their
// array by it.
NVENCSTATUS NVENCAPI GetEncodeGUIDCount(void* encoder, uint32_t* count) {
    FakeNvLog("nvEncGetEncodeGUIDCount");
    REFUSE("nvEncGetEncodeGUIDCount");
    if (!SessionOf(encoder) || !count) return NV_ENC_ERR_INVALID_PTR;
    *count = 2;
    return NV_ENC_SUCCESS;
}

NVENCSTATUS NVENCAPI GetEncodeGUIDs(void* encoder, GUID* guids, uint32_t size, uint32_t* count) {
    FakeNvLog("nvEncGetEncodeGUIDs");
    REFUSE("nvEncGetEncodeGUIDs");
    if (!SessionOf(encoder) || !guids || !count) return NV_ENC_ERR_INVALID_PTR;
    // HEVC stands first, so a caller that looks only at the first entry does not find H.264. With
    // size 1 only HEVC is written and the count is 1.
    const GUID codecs[] = {NV_ENC_CODEC_HEVC_GUID, NV_ENC_CODEC_H264_GUID};
    *count = 0;
    for (const GUID& codec : codecs)
        if (*count < size) guids[(*count)++] = codec;
    return NV_ENC_SUCCESS;
}

// The low-latency presets' own settings, which the encoder's parameters override.
NVENCSTATUS NVENCAPI GetEncodePresetConfigEx(void* encoder, GUID codec, GUID preset,
                                             NV_ENC_TUNING_INFO tuning,
                                             NV_ENC_PRESET_CONFIG* config) {
    FakeNvLog(("nvEncGetEncodePresetConfigEx P" + N(uint64_t(PresetNumber(preset))) + " tuning " +
               N(uint64_t(tuning)))
                  .c_str());
    REFUSE("nvEncGetEncodePresetConfigEx");
    if (!SessionOf(encoder) || !config) return NV_ENC_ERR_INVALID_PTR;
    // The caller sets both versions, the outer record's and that of the configuration nested in
    // it.
    if (config->version != NV_ENC_PRESET_CONFIG_VER ||
        config->presetCfg.version != NV_ENC_CONFIG_VER)
        return NV_ENC_ERR_INVALID_VERSION;
    if (!SameGuid(codec, NV_ENC_CODEC_H264_GUID) || PresetNumber(preset) == 0 ||
        tuning == NV_ENC_TUNING_INFO_UNDEFINED || tuning >= NV_ENC_TUNING_INFO_COUNT)
        return NV_ENC_ERR_INVALID_PARAM;
    // Only the fields below are written; the rest of the configuration keeps what the caller had
    // in it.
    NV_ENC_CONFIG& c = config->presetCfg;
    c.profileGUID = NV_ENC_CODEC_PROFILE_AUTOSELECT_GUID;
    // No periodic key frames: after the first one, they come when the caller forces them.
    c.gopLength = NVENC_INFINITE_GOPLENGTH;
    c.frameIntervalP = 1;
    c.frameFieldMode = NV_ENC_PARAMS_FRAME_FIELD_MODE_FRAME;
    c.rcParams.rateControlMode = NV_ENC_PARAMS_RC_CBR;
    c.rcParams.averageBitRate = 2000000;
    c.encodeCodecConfig.h264Config.idrPeriod = NVENC_INFINITE_GOPLENGTH;
    c.encodeCodecConfig.h264Config.entropyCodingMode = NV_ENC_H264_ENTROPY_CODING_MODE_AUTOSELECT;
    return NV_ENC_SUCCESS;
}

NVENCSTATUS NVENCAPI InitializeEncoder(void* encoder, NV_ENC_INITIALIZE_PARAMS* init) {
    FakeSession* session = SessionOf(encoder);
    // These checks stand before the journal line because that line reads the nested configuration.
    // A call that fails here leaves no trace in the journal.
    if (!session || !init) return NV_ENC_ERR_INVALID_PTR;
    if (init->version != NV_ENC_INITIALIZE_PARAMS_VER || !init->encodeConfig ||
        init->encodeConfig->version != NV_ENC_CONFIG_VER)
        return NV_ENC_ERR_INVALID_VERSION;
    const NV_ENC_CONFIG& c = *init->encodeConfig;
    const NV_ENC_CONFIG_H264& h = c.encodeCodecConfig.h264Config;
    const NV_ENC_RC_PARAMS& rc = c.rcParams;
    FakeNvLog(("nvEncInitializeEncoder " + N(init->encodeWidth) + "x" + N(init->encodeHeight) +
               " max " + N(init->maxEncodeWidth) + "x" + N(init->maxEncodeHeight) + " dar " +
               N(init->darWidth) + ":" + N(init->darHeight) + " rate " + N(init->frameRateNum) +
               "/" + N(init->frameRateDen) + " preset P" +
               N(uint64_t(PresetNumber(init->presetGUID))) + " tuning " + N(init->tuningInfo) +
               " ptd " + N(init->enablePTD) + " async " + N(init->enableEncodeAsync) + " profile " +
               ProfileName(c.profileGUID) + " level " + N(h.level) + " gopLength " +
               N(c.gopLength) + " idrPeriod " + N(h.idrPeriod) + " frameIntervalP " +
               N(uint64_t(c.frameIntervalP)) + " frameFieldMode " + N(c.frameFieldMode) +
               " rateControlMode " + N(rc.rateControlMode) + " averageBitRate " +
               N(rc.averageBitRate) + " maxBitRate " + N(rc.maxBitRate) + " constQP " +
               N(rc.constQP.qpIntra) + "/" + N(rc.constQP.qpInterP) + "/" + N(rc.constQP.qpInterB) +
               " disableIadapt " + N(rc.disableIadapt) + " disableDeblockingFilterIDC " +
               N(h.disableDeblockingFilterIDC) + " entropyCodingMode " + N(h.entropyCodingMode) +
               " repeatSPSPPS " + N(h.repeatSPSPPS) + " disableSPSPPS " + N(h.disableSPSPPS) +
               " chromaFormatIDC " + N(h.chromaFormatIDC))
                  .c_str());
    REFUSE("nvEncInitializeEncoder");
    // Only synchronous H.264 with a non-empty picture is accepted. On failure the session stays as
    // it was, so EncodePicture and GetSequenceParams still find it uninitialised.
    if (!SameGuid(init->encodeGUID, NV_ENC_CODEC_H264_GUID) || init->encodeWidth == 0 ||
        init->encodeHeight == 0 || init->enableEncodeAsync)
        return NV_ENC_ERR_INVALID_PARAM;
    // Each later picture must have exactly this size.
    session->width = init->encodeWidth;
    session->height = init->encodeHeight;
    session->initialized = true;
    return NV_ENC_SUCCESS;
}

NVENCSTATUS NVENCAPI RegisterResource(void* encoder, NV_ENC_REGISTER_RESOURCE* params) {
    FakeSession* session = SessionOf(encoder);
    if (!session || !params) return NV_ENC_ERR_INVALID_PTR;
    FakeNvLog(("nvEncRegisterResource " + N(params->width) + "x" + N(params->height) + " pitch " +
               N(params->pitch) + " format " + N(params->bufferFormat))
                  .c_str());
    REFUSE("nvEncRegisterResource");
    if (params->version != NV_ENC_REGISTER_RESOURCE_VER) return NV_ENC_ERR_INVALID_VERSION;
    const CUdeviceptr surface = reinterpret_cast<CUdeviceptr>(params->resourceToRegister);
    // The surface must hold a full 4:2:0 picture from its address to the end of the allocation:
    // pitch 1280 and height 720 need 1280 * 720 * 3 / 2 = 1382400 bytes. The size_t cast keeps the
    // product from wrapping in 32 bits.
    if (params->resourceType != NV_ENC_INPUT_RESOURCE_TYPE_CUDADEVICEPTR || params->pitch % 4 ||
        params->pitch < params->width || params->bufferUsage != NV_ENC_INPUT_IMAGE ||
        (params->bufferFormat != NV_ENC_BUFFER_FORMAT_IYUV &&
         params->bufferFormat != NV_ENC_BUFFER_FORMAT_YV12) ||
        FakeNvDeviceSpan(surface) < size_t(params->pitch) * params->height * 3 / 2)
        return NV_ENC_ERR_INVALID_PARAM;
    auto* resource = new FakeResource;
    resource->surface = surface;
    resource->width = params->width;
    resource->height = params->height;
    resource->pitch = params->pitch;
    resource->format = params->bufferFormat;
    session->resources.push_back(resource);
    FakeNvHold("registered resource", 1);
    params->registeredResource = resource;
    return NV_ENC_SUCCESS;
}

// Like the other calls that give something back, this one is journalled but cannot be refused by
// the script, so clean-up after a refused call still works.
NVENCSTATUS NVENCAPI UnregisterResource(void* encoder, NV_ENC_REGISTERED_PTR registered) {
    FakeNvLog("nvEncUnregisterResource");
    FakeSession* session = SessionOf(encoder);
    if (!session || !Holds(session->resources, registered)) return NV_ENC_ERR_INVALID_PTR;
    auto* resource = static_cast<FakeResource*>(registered);
    // A mapped input has to be unmapped first; its handle points into this resource and would
    // dangle after the delete.
    if (resource->mapped) return NV_ENC_ERR_RESOURCE_REGISTER_FAILED;
    Drop(session->resources, registered);
    delete resource;
    FakeNvHold("registered resource", -1);
    return NV_ENC_SUCCESS;
}

NVENCSTATUS NVENCAPI CreateBitstreamBuffer(void* encoder, NV_ENC_CREATE_BITSTREAM_BUFFER* params) {
    FakeNvLog("nvEncCreateBitstreamBuffer");
    REFUSE("nvEncCreateBitstreamBuffer");
    FakeSession* session = SessionOf(encoder);
    if (!session || !params) return NV_ENC_ERR_INVALID_PTR;
    if (params->version != NV_ENC_CREATE_BITSTREAM_BUFFER_VER) return NV_ENC_ERR_INVALID_VERSION;
    auto* bitstream = new FakeBitstream;
    session->bitstreams.push_back(bitstream);
    FakeNvHold("bitstream buffer", 1);
    params->bitstreamBuffer = bitstream;
    return NV_ENC_SUCCESS;
}

NVENCSTATUS NVENCAPI DestroyBitstreamBuffer(void* encoder, NV_ENC_OUTPUT_PTR buffer) {
    FakeNvLog("nvEncDestroyBitstreamBuffer");
    FakeSession* session = SessionOf(encoder);
    if (!session || !Holds(session->bitstreams, buffer)) return NV_ENC_ERR_INVALID_PTR;
    auto* bitstream = static_cast<FakeBitstream*>(buffer);
    // While the buffer is locked the caller holds a pointer to its bytes, so freeing it has to
    // wait for the unlock.
    if (bitstream->locked) return NV_ENC_ERR_LOCK_BUSY;
    Drop(session->bitstreams, buffer);
    delete bitstream;
    FakeNvHold("bitstream buffer", -1);
    return NV_ENC_SUCCESS;
}

// Finds a resource by its mapped handle. The mapped flag is checked as well because the address
// stays the same after unmapping, and an old handle must not pass.
FakeResource* MappedResource(FakeSession& session, void* mapped) {
    for (FakeResource* resource : session.resources)
        if (&resource->mapping == mapped && resource->mapped) return resource;
    return nullptr;
}

NVENCSTATUS NVENCAPI MapInputResource(void* encoder, NV_ENC_MAP_INPUT_RESOURCE* params) {
    FakeNvLog("nvEncMapInputResource");
    REFUSE("nvEncMapInputResource");
    FakeSession* session = SessionOf(encoder);
    if (!session || !params || !Holds(session->resources, params->registeredResource))
        return NV_ENC_ERR_INVALID_PTR;
    if (params->version != NV_ENC_MAP_INPUT_RESOURCE_VER) return NV_ENC_ERR_INVALID_VERSION;
    auto* resource = static_cast<FakeResource*>(params->registeredResource);
    // One mapping at a time; the resource can be mapped again once it is unmapped.
    if (resource->mapped) return NV_ENC_ERR_INVALID_CALL;
    resource->mapped = true;
    params->mappedResource = &resource->mapping;
    // The caller is expected to pass this format on: EncodePicture rejects a picture whose format
    // differs from the resource's.
    params->mappedBufferFmt = resource->format;
    FakeNvHold("mapped input", 1);
    return NV_ENC_SUCCESS;
}

NVENCSTATUS NVENCAPI UnmapInputResource(void* encoder, NV_ENC_INPUT_PTR mapped) {
    FakeNvLog("nvEncUnmapInputResource");
    FakeSession* session = SessionOf(encoder);
    FakeResource* resource = session ? MappedResource(*session, mapped) : nullptr;
    // A handle that is unknown, null or already unmapped ends here, as does an unknown session, so
    // the held count drops once for each mapping.
    if (!resource) return NV_ENC_ERR_RESOURCE_NOT_MAPPED;
    resource->mapped = false;
    FakeNvHold("mapped input", -1);
    return NV_ENC_SUCCESS;
}

// A start code, an IDR or slice unit's header, then the surface's first luma,
// U and V bytes over and over.
NVENCSTATUS NVENCAPI EncodePicture(void* encoder, NV_ENC_PIC_PARAMS* picture) {
    FakeSession* session = SessionOf(encoder);
    // Only null checks come before the journal line, which reads the picture; a wrong version is
    // still journalled.
    if (!session || !picture) return NV_ENC_ERR_INVALID_PTR;
    FakeNvLog(("nvEncEncodePicture " + N(picture->inputWidth) + "x" + N(picture->inputHeight) +
               " pitch " + N(picture->inputPitch) + " format " + N(picture->bufferFmt) +
               " structure " + N(picture->pictureStruct) + " flags " + N(picture->encodePicFlags) +
               " frame " + N(picture->frameIdx))
                  .c_str());
    REFUSE("nvEncEncodePicture");
    if (picture->version != NV_ENC_PIC_PARAMS_VER) return NV_ENC_ERR_INVALID_VERSION;
    if (!session->initialized) return NV_ENC_ERR_ENCODER_NOT_INITIALIZED;
    // The input must be mapped at this moment and the output must belong to the same session,
    // otherwise the casts below would rest on a foreign pointer.
    FakeResource* resource = MappedResource(*session, picture->inputBuffer);
    if (!resource || !Holds(session->bitstreams, picture->outputBitstream))
        return NV_ENC_ERR_INVALID_PTR;
    // Size is compared with the session, pitch and format with the registered surface, so a
    // mismatch between the setup calls and the picture shows up as an error.
    if (picture->inputWidth != session->width || picture->inputHeight != session->height ||
        picture->inputPitch != resource->pitch || picture->bufferFmt != resource->format ||
        picture->pictureStruct != NV_ENC_PIC_STRUCT_FRAME)
        return NV_ENC_ERR_INVALID_PARAM;
    auto* bitstream = static_cast<FakeBitstream*>(picture->outputBitstream);
    // Replacing the bytes could move them while the caller still reads through the pointer from
    // LockBitstream.
    if (bitstream->locked) return NV_ENC_ERR_LOCK_BUSY;
    const auto* surface = reinterpret_cast<const uint8_t*>(resource->surface);
    const size_t luma = size_t(resource->pitch) * resource->height;
    // Each chroma plane has half the pitch and half the rows. With pitch 1280 and height 720, luma
    // takes 921600 bytes and each chroma plane 230400, so the planes after luma start at 921600
    // and 1152000.
    const size_t chroma = size_t(resource->pitch / 2) * (resource->height / 2);
    // YV12 stores V before U and IYUV stores U before V. Swapping the offsets keeps u and v right
    // for both, so a test can tell when planes and format do not agree.
    const bool yv12 = resource->format == NV_ENC_BUFFER_FORMAT_YV12;
    const uint8_t y = surface[0];
    const uint8_t u = surface[luma + (yv12 ? chroma : 0)];
    const uint8_t v = surface[luma + (yv12 ? 0 : chroma)];
    const FakeNvScript script = *FakeNvCurrentScript();
    const bool idr = (picture->encodePicFlags & NV_ENC_PIC_FLAG_FORCEIDR) != 0;
    // A forced IDR wins over the script's picture type.
    bitstream->type = idr ? NV_ENC_PIC_TYPE_IDR : NV_ENC_PIC_TYPE(script.pictureType);
    const bool intra =
        bitstream->type == NV_ENC_PIC_TYPE_IDR || bitstream->type == NV_ENC_PIC_TYPE_I;
    // At least 5 bytes, so the start code and unit header fit even when the script asks for fewer.
    bitstream->bytes.assign(size_t(script.codedBytes > 5 ? script.codedBytes : 5), 0);
    const uint8_t pattern[] = {y, u, v};
    // With 9 coded bytes and an intra picture the result is 00 00 00 01 65 y u v y; other picture
    // types carry 41 in place of 65.
    for (size_t i = 0; i < bitstream->bytes.size(); ++i)
        bitstream->bytes[i] = i < 3    ? 0
                              : i == 3 ? 1
                              : i == 4 ? (intra ? 0x65 : 0x41)
                                       : pattern[(i - 5) % 3];
    bitstream->filled = true;
    return NV_ENC_SUCCESS;
}

NVENCSTATUS NVENCAPI LockBitstream(void* encoder, NV_ENC_LOCK_BITSTREAM* lock) {
    FakeNvLog("nvEncLockBitstream");
    REFUSE("nvEncLockBitstream");
    FakeSession* session = SessionOf(encoder);
    if (!session || !lock || !Holds(session->bitstreams, lock->outputBitstream))
        return NV_ENC_ERR_INVALID_PTR;
    if (lock->version != NV_ENC_LOCK_BITSTREAM_VER) return NV_ENC_ERR_INVALID_VERSION;
    auto* bitstream = static_cast<FakeBitstream*>(lock->outputBitstream);
    // Does not wait for a frame: a buffer that was never encoded into, or whose frame was already
    // taken, gives the same busy error as a locked one.
    if (!bitstream->filled || bitstream->locked) return NV_ENC_ERR_LOCK_BUSY;
    bitstream->locked = true;
    // Points straight into the buffer without a copy. It stays good until the unlock, because
    // encoding into a locked buffer and destroying it are both rejected.
    lock->bitstreamBufferPtr = bitstream->bytes.data();
    lock->bitstreamSizeInBytes = uint32_t(bitstream->bytes.size());
    lock->pictureType = bitstream->type;
    lock->pictureStruct = NV_ENC_PIC_STRUCT_FRAME;
    FakeNvHold("locked bitstream", 1);
    return NV_ENC_SUCCESS;
}

NVENCSTATUS NVENCAPI UnlockBitstream(void* encoder, NV_ENC_OUTPUT_PTR buffer) {
    FakeNvLog("nvEncUnlockBitstream");
    FakeSession* session = SessionOf(encoder);
    if (!session || !Holds(session->bitstreams, buffer)) return NV_ENC_ERR_INVALID_PTR;
    auto* bitstream = static_cast<FakeBitstream*>(buffer);
    if (!bitstream->locked) return NV_ENC_ERR_INVALID_PARAM;
    bitstream->locked = false;
    // Each coded frame can be locked once; the next lock needs another EncodePicture into this
    // buffer.
    bitstream->filled = false;
    FakeNvHold("locked bitstream", -1);
    return NV_ENC_SUCCESS;
}

// 00 00 00 01 67 42 00 1e, 00 00 00 01 68 ce 38
NVENCSTATUS NVENCAPI GetSequenceParams(void* encoder, NV_ENC_SEQUENCE_PARAM_PAYLOAD* payload) {
    FakeNvLog("nvEncGetSequenceParams");
    REFUSE("nvEncGetSequenceParams");
    FakeSession* session = SessionOf(encoder);
    if (!session || !payload || !payload->spsppsBuffer || !payload->outSPSPPSPayloadSize)
        return NV_ENC_ERR_INVALID_PTR;
    if (payload->version != NV_ENC_SEQUENCE_PARAM_PAYLOAD_VER) return NV_ENC_ERR_INVALID_VERSION;
    // The headers are fixed, but they are given only after InitializeEncoder has succeeded.
    if (!session->initialized) return NV_ENC_ERR_ENCODER_NOT_INITIALIZED;
    static const uint8_t kHeaders[] = {0, 0, 0, 1, 0x67, 0x42, 0x00, 0x1e,
                                       0, 0, 0, 1, 0x68, 0xce, 0x38};
    // The two units take 8 and 7 bytes, 15 in all. A smaller buffer is left untouched, and so is
    // the size output.
    if (payload->inBufferSize < sizeof kHeaders) return NV_ENC_ERR_INVALID_PARAM;
    std::memcpy(payload->spsppsBuffer, kHeaders, sizeof kHeaders);
    *payload->outSPSPPSPayloadSize = uint32_t(sizeof kHeaders);
    return NV_ENC_SUCCESS;
}

// What the session still has registered or made stays held: the caller gives it back first.
NVENCSTATUS NVENCAPI DestroyEncoder(void* encoder) {
    FakeNvLog("nvEncDestroyEncoder");
    FakeSession* session = SessionOf(encoder);
    if (!session) return NV_ENC_ERR_INVALID_PTR;
    {
        // Leaves the list before it is freed, so a later call with this handle gets an error from
        // SessionOf. The lock ends with this block and is not held during the delete.
        std::lock_guard<std::mutex> lock(g_sessionsLock);
        Drop(g_sessions, session);
    }
    delete session;
    FakeNvHold("encode session", -1);
    return NV_ENC_SUCCESS;
}

}  // namespace

extern "C" {

// Reports the script's number as it stands, which lets a test present a driver of whatever version
// it needs.
FAKE_EXPORT NVENCSTATUS NvEncodeAPIGetMaxSupportedVersion(uint32_t* version) {
    FakeNvLog("NvEncodeAPIGetMaxSupportedVersion");
    REFUSE("NvEncodeAPIGetMaxSupportedVersion");
    if (!version) return NV_ENC_ERR_INVALID_PTR;
    *version = FakeNvCurrentScript()->encodeVersion;
    return NV_ENC_SUCCESS;
}

FAKE_EXPORT NVENCSTATUS NvEncodeAPICreateInstance(NV_ENCODE_API_FUNCTION_LIST* functions) {
    FakeNvLog("NvEncodeAPICreateInstance");
    REFUSE("NvEncodeAPICreateInstance");
    if (!functions) return NV_ENC_ERR_INVALID_PTR;
    if (functions->version != NV_ENCODE_API_FUNCTION_LIST_VER) return NV_ENC_ERR_INVALID_VERSION;
    const char* missing = FakeNvCurrentScript()->missing;
    // The entries have different function types, hence the generic parameters. If the script's
    // missing is "nvEncLockBitstream", that entry becomes null and the others are filled.
    auto give = [missing](const char* name, auto& entry, auto function) {
        entry = std::strcmp(name, missing) == 0 ? nullptr : function;
    };
    // Each name has to be spelled exactly as a script would give it, since a mismatch would
    // quietly leave the entry in place. Entries not given here keep what the caller had in them.
    give("nvEncOpenEncodeSessionEx", functions->nvEncOpenEncodeSessionEx, &OpenEncodeSessionEx);
    give("nvEncGetEncodeGUIDCount", functions->nvEncGetEncodeGUIDCount, &GetEncodeGUIDCount);
    give("nvEncGetEncodeGUIDs", functions->nvEncGetEncodeGUIDs, &GetEncodeGUIDs);
    give("nvEncGetEncodePresetConfigEx", functions->nvEncGetEncodePresetConfigEx,
         &GetEncodePresetConfigEx);
    give("nvEncInitializeEncoder", functions->nvEncInitializeEncoder, &InitializeEncoder);
    give("nvEncRegisterResource", functions->nvEncRegisterResource, &RegisterResource);
    give("nvEncUnregisterResource", functions->nvEncUnregisterResource, &UnregisterResource);
    give("nvEncCreateBitstreamBuffer", functions->nvEncCreateBitstreamBuffer,
         &CreateBitstreamBuffer);
    give("nvEncDestroyBitstreamBuffer", functions->nvEncDestroyBitstreamBuffer,
         &DestroyBitstreamBuffer);
    give("nvEncMapInputResource", functions->nvEncMapInputResource, &MapInputResource);
    give("nvEncUnmapInputResource", functions->nvEncUnmapInputResource, &UnmapInputResource);
    give("nvEncEncodePicture", functions->nvEncEncodePicture, &EncodePicture);
    give("nvEncLockBitstream", functions->nvEncLockBitstream, &LockBitstream);
    give("nvEncUnlockBitstream", functions->nvEncUnlockBitstream, &UnlockBitstream);
    give("nvEncGetSequenceParams", functions->nvEncGetSequenceParams, &GetSequenceParams);
    give("nvEncDestroyEncoder", functions->nvEncDestroyEncoder, &DestroyEncoder);
    return NV_ENC_SUCCESS;
}

}  // extern "C"

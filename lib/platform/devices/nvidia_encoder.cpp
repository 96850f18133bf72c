/*
 * Offers the card's H.264 encoder as a handle, numbered parameters and callbacks. After Load, a
 * caller makes an encoder, sets codec and parameters, registers callbacks, and has
 * NVCreateHWEncoder turn the stored values into a live session, which NVEncodeFrame feeds one
 * picture at a time. A handle is the address of a Session owned by m_sessions and is looked up
 * there before use. Encoding is synchronous: callbacks run on the calling thread, inside
 * NVEncodeFrame. CUDA calls that need the session's context push it and pop it again, so no
 * context stays current between calls.
 */
#include "platform/devices/nvidia_encoder.h"

extern "C" {
#include <ffnvcodec/nvEncodeAPI.h>
}

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

namespace v7::platform {

namespace {

constexpr unsigned int kCodecH264 = 4;
constexpr unsigned int kGpuCount = 41;
constexpr unsigned int kGpuAttributes = 42;
constexpr unsigned int kDevice = 43;
constexpr int kHighestOffloadLevel = 16;
// The card's largest H.264 picture on either side.
constexpr int kMaxSide = 4096;
constexpr uint32_t kCodecLimit = 32;
constexpr int kHeaderBytes = 256;
// The same packing as NvEncodeAPIGetMaxSupportedVersion answers in, so the two compare as plain
// numbers: 12.1 gives (12 << 4) | 1 = 193.
constexpr uint32_t kOurVersion = (NVENCAPI_MAJOR_VERSION << 4) | NVENCAPI_MINOR_VERSION;

typedef NVENCSTATUS NVENCAPI tNvEncodeAPICreateInstance(NV_ENCODE_API_FUNCTION_LIST* functions);
typedef NVENCSTATUS NVENCAPI tNvEncodeAPIGetMaxSupportedVersion(uint32_t* version);

// How many ints a parameter holds; 0 for a number that names none (41 and 42
// are only read).
int ValuesOf(unsigned int id) {
    // Decides which ids NVSetParamValue accepts and how many ints are read from or written to the
    // caller's memory; a row of Values has room for three. The two-int ids are tested first
    // because 13 also lies in the range 3 to 20 below.
    if (id == 1 || id == 13 || id == 21) return 2;
    if (id == 2) return 3;
    if ((id >= 3 && id <= 20) || id == 34 || id == 35 || id == 36 || id == 38 || id == 39 ||
        id == kDevice)
        return 1;
    return 0;
}

using Values = std::map<unsigned int, std::array<int, 3>>;

// No value means the parameter was never set, which is different from a stored 0. The index must
// be below 3.
std::optional<int> ValueOf(const Values& values, unsigned int id, int index = 0) {
    const auto it = values.find(id);
    if (it == values.end()) return std::nullopt;
    return it->second[size_t(index)];
}

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Parameter 20: 0..6 are the card's presets P1 (fastest) to P7; unset, P4.
const GUID* PresetGuid(const Values& values) {
    static const GUID* const kPresets[] = {&NV_ENC_PRESET_P1_GUID, &NV_ENC_PRESET_P2_GUID,
                                           &NV_ENC_PRESET_P3_GUID, &NV_ENC_PRESET_P4_GUID,
                                           &NV_ENC_PRESET_P5_GUID, &NV_ENC_PRESET_P6_GUID,
                                           &NV_ENC_PRESET_P7_GUID};
    const int preset = ValueOf(values, 20).value_or(3);
    // Null for a number out of range; OpenSession then gives up before it has made anything.
    return preset >= 0 && preset < 7 ? kPresets[preset] : nullptr;
}

// The session's settings from the parameters, over the preset's `config`;
// false for a value the card cannot take. Unset parameters keep the preset's.
bool Configure(const Values& values, const GUID& preset, NV_ENC_INITIALIZE_PARAMS& init,
               NV_ENC_CONFIG& config) {
    const std::optional<int> width = ValueOf(values, 1, 0);
    const std::optional<int> height = ValueOf(values, 1, 1);
    // Size has no default. Both sides must be even because the 4:2:0 chroma planes have half the
    // width and half the height: 1920x1080 passes, 1921x1080 does not.
    if (!width || !height || *width < 2 || *height < 2 || *width > kMaxSide || *height > kMaxSide ||
        *width % 2 || *height % 2)
        return false;
    // The card encodes the picture at the size it is given.
    if (ValueOf(values, 21, 0).value_or(*width) != *width ||
        ValueOf(values, 21, 1).value_or(*height) != *height)
        return false;
    const int rateNumerator = ValueOf(values, 13, 0).value_or(0);
    const int rateDenominator = ValueOf(values, 13, 1).value_or(0);
    // The rate has no default either, so parameter 13 must be set: 30000 and 1001 stand for 29.97
    // frames a second.
    if (rateNumerator < 1 || rateDenominator < 1) return false;

    init = NV_ENC_INITIALIZE_PARAMS{};
    init.version = NV_ENC_INITIALIZE_PARAMS_VER;
    init.encodeGUID = NV_ENC_CODEC_H264_GUID;
    init.presetGUID = preset;
    // Must be the same tuning that OpenSession fetches the preset's settings for.
    init.tuningInfo = NV_ENC_TUNING_INFO_LOW_LATENCY;
    init.encodeWidth = uint32_t(*width);
    init.encodeHeight = uint32_t(*height);
    init.maxEncodeWidth = uint32_t(*width);
    init.maxEncodeHeight = uint32_t(*height);
    // The aspect counts only when both parts are positive; otherwise the picture's own size is
    // used, which means square pixels. A 1440x1080 picture with 16 and 9 is shown as 16:9.
    const int aspectWidth = ValueOf(values, 2, 0).value_or(*width);
    const int aspectHeight = ValueOf(values, 2, 1).value_or(*height);
    init.darWidth = uint32_t(aspectWidth > 0 && aspectHeight > 0 ? aspectWidth : *width);
    init.darHeight = uint32_t(aspectWidth > 0 && aspectHeight > 0 ? aspectHeight : *height);
    init.frameRateNum = uint32_t(rateNumerator);
    init.frameRateDen = uint32_t(rateDenominator);
    // The encoder picks the picture types itself; NVEncodeFrame can only ask for an intra or IDR
    // picture by flag.
    init.enablePTD = 1;
    init.enableEncodeAsync = 0;
    // Only a pointer is stored, so the config has to live until nvEncInitializeEncoder has read
    // it.
    init.encodeConfig = &config;

    config.version = NV_ENC_CONFIG_VER;
    NV_ENC_CONFIG_H264& h264 = config.encodeCodecConfig.h264Config;
    NV_ENC_RC_PARAMS& rc = config.rcParams;
    if (ValueOf(values, 3).value_or(0) != 0) return false;  // fields: only frames are given
    config.frameFieldMode = NV_ENC_PARAMS_FRAME_FIELD_MODE_FRAME;
    // Each frame's bytes are taken before the next picture comes: no B-frames.
    if (ValueOf(values, 4).value_or(1) != 1) return false;
    config.frameIntervalP = 1;
    if (const std::optional<int> idr = ValueOf(values, 5)) {
        if (*idr < 1) return false;
        // Group length and IDR period get the same value, so each regular group starts with an IDR
        // picture, where a receiver can begin decoding.
        config.gopLength = uint32_t(*idr);
        h264.idrPeriod = uint32_t(*idr);
    }
    // The parameter switches the feature on while the field switches it off, so the sense is
    // turned round: 1 stores 0. Parameter 14 below works the same way.
    if (const std::optional<int> dynamic = ValueOf(values, 6)) rc.disableIadapt = *dynamic ? 0 : 1;
    if (const std::optional<int> mode = ValueOf(values, 7)) {
        switch (*mode) {
            case 0:
                rc.rateControlMode = NV_ENC_PARAMS_RC_CONSTQP;
                break;
            case 1:
                rc.rateControlMode = NV_ENC_PARAMS_RC_VBR;
                break;
            case 2:
                rc.rateControlMode = NV_ENC_PARAMS_RC_CBR;
                break;
            default:
                return false;
        }
    }
    if (const std::optional<int> average = ValueOf(values, 8)) {
        // A negative rate would turn into a huge unsigned one: -1 would become 4294967295 bits a
        // second.
        if (*average < 0) return false;
        rc.averageBitRate = uint32_t(*average);
    }
    if (const std::optional<int> peak = ValueOf(values, 9)) {
        if (*peak < 0) return false;
        rc.maxBitRate = uint32_t(*peak);
    }
    // Pairs each id with its field of constQP, so one loop checks and stores all three. 0 to 51 is
    // the quantiser range of 8-bit H.264.
    const std::pair<unsigned int, uint32_t NV_ENC_QP::*> quantisers[] = {
        {10, &NV_ENC_QP::qpIntra}, {11, &NV_ENC_QP::qpInterP}, {12, &NV_ENC_QP::qpInterB}};
    for (const auto& [id, field] : quantisers) {
        if (const std::optional<int> qp = ValueOf(values, id)) {
            if (*qp < 0 || *qp > 51) return false;
            rc.constQP.*field = uint32_t(*qp);
        }
    }
    if (const std::optional<int> deblocking = ValueOf(values, 14))
        h264.disableDeblockingFilterIDC = *deblocking ? 0 : 1;
    bool baseline = false;
    if (const std::optional<int> profileLevel = ValueOf(values, 15)) {
        // The low byte is the H.264 profile number and the next byte the level. 10596 is 41 * 256
        // + 100, so High at level 4.1; 65346 is 0xFF42, so Baseline with the level left to the
        // encoder.
        switch (*profileLevel & 0xFF) {
            case 66:
                config.profileGUID = NV_ENC_H264_PROFILE_BASELINE_GUID;
                baseline = true;
                break;
            case 77:
                config.profileGUID = NV_ENC_H264_PROFILE_MAIN_GUID;
                break;
            case 100:
                config.profileGUID = NV_ENC_H264_PROFILE_HIGH_GUID;
                break;
            default:
                return false;
        }
        const int level = (*profileLevel >> 8) & 0xFF;
        h264.level = level == 0xFF ? uint32_t(NV_ENC_LEVEL_AUTOSELECT) : uint32_t(level);
    }
    if (const std::optional<int> cabacOff = ValueOf(values, 34)) {
        // Baseline has no CABAC, so that profile gets CAVLC even when the parameter asks for
        // CABAC.
        h264.entropyCodingMode = *cabacOff || baseline ? NV_ENC_H264_ENTROPY_CODING_MODE_CAVLC
                                                       : NV_ENC_H264_ENTROPY_CODING_MODE_CABAC;
    }
    // The card writes start codes only.
    if (ValueOf(values, 35).value_or(0) != 0) return false;
    if (const std::optional<int> parameterSetsOff = ValueOf(values, 36)) {
        // A receiver that joins later finds them before each IDR picture.
        h264.disableSPSPPS = *parameterSetsOff ? 1 : 0;
        h264.repeatSPSPPS = *parameterSetsOff ? 0 : 1;
    }
    // 1 stands for 4:2:0, matching the IYUV surface made in OpenSession.
    h264.chromaFormatIDC = 1;
    return true;
}

// The NAL units of an Annex B buffer, without their start codes.
std::vector<std::pair<const unsigned char*, size_t>> NalUnits(const unsigned char* data,
                                                              size_t size) {
    // The units point into the caller's buffer and are good only as long as it is. Example: 00 00
    // 00 01 67 AA 00 00 00 01 68 has start codes at 1 and 7; the first unit is cut as 67 AA 00 and
    // trimmed to 67 AA, the second is 68.
    std::vector<std::pair<const unsigned char*, size_t>> units;
    std::optional<size_t> start;
    size_t at = 0;
    // Written as a sum because size - 3 would wrap for a buffer of fewer than three bytes.
    while (at + 3 <= size) {
        if (data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1) {
            if (start) units.emplace_back(data + *start, at - *start);
            at += 3;
            start = at;
        } else {
            ++at;
        }
    }
    // The last unit runs to the end of the buffer. Bytes before the first start code are left out,
    // and a buffer without one gives no units.
    if (start && *start < size) units.emplace_back(data + *start, size - *start);
    // The zero bytes before a start code belong to no unit.
    for (auto& unit : units)
        while (unit.second > 0 && unit.first[unit.second - 1] == 0) --unit.second;
    return units;
}

// The callbacks' picture type for the card's.
int PictureType(NV_ENC_PIC_TYPE type) {
    // Intra pictures give 1 whether IDR or not, so the callbacks cannot tell the two apart.
    switch (type) {
        case NV_ENC_PIC_TYPE_IDR:
        case NV_ENC_PIC_TYPE_I:
            return 1;
        case NV_ENC_PIC_TYPE_P:
        case NV_ENC_PIC_TYPE_NONREF_P:
            return 2;
        case NV_ENC_PIC_TYPE_B:
            return 3;
        default:
            return 0;
    }
}

// `work` with the session's context current on this thread.
template <typename Work>
bool InContext(tcuCtxPushCurrent_v2* push, tcuCtxPopCurrent_v2* pop, CUcontext context,
               Work&& work) {
    // When the push fails, the work is not run and there is nothing to pop.
    if (push(context) != CUDA_SUCCESS) return false;
    const bool done = work();
    CUcontext popped = nullptr;
    // The pop comes before the look at `done`, so the thread's context stack is restored even when
    // the work failed.
    return pop(&popped) == CUDA_SUCCESS && done;
}

}  // namespace

struct NvidiaEncodeDriver::Api {
    NV_ENCODE_API_FUNCTION_LIST functions{};
    tNvEncodeAPIGetMaxSupportedVersion* maxSupportedVersion = nullptr;
};

// What stands behind one handle: the values gathered before opening and the driver's objects made
// by it. CloseSession clears the objects but keeps codec, values and callbacks, so after a failed
// NVCreateHWEncoder a caller can change a parameter and try again.
struct NvidiaEncodeDriver::Session {
    unsigned int codec = 0;
    Values values;
    NvEncodeCallbacks callbacks;
    void* user = nullptr;
    // Made by NVCreateHWEncoder, in this order.
    CUcontext context = nullptr;
    void* encoder = nullptr;
    CUdeviceptr surface = 0;
    size_t pitch = 0;
    NV_ENC_REGISTERED_PTR registered = nullptr;
    NV_ENC_OUTPUT_PTR bitstream = nullptr;
    int width = 0;
    int height = 0;
    uint32_t frames = 0;
    // Set as the last step of OpenSession, so NVEncodeFrame and NVGetSPSPPS accept only a session
    // that is complete.
    bool open = false;
};

NvidiaEncodeDriver::NvidiaEncodeDriver() = default;

NvidiaEncodeDriver::~NvidiaEncodeDriver() { Unload(); }

bool NvidiaEncodeDriver::Load() {
    Unload();
    // Filled locally and moved into m_api only once everything is found.
    auto api = std::make_unique<Api>();
    // The library checks this version before filling the list, so it has to be set ahead of the
    // call.
    api->functions.version = NV_ENCODE_API_FUNCTION_LIST_VER;
    tNvEncodeAPICreateInstance* createInstance = nullptr;
    bool found =
        m_encode.Open(kNvEncodeLibrary) && m_cuda.Open(kCudaLibrary) &&
        m_encode.Find("NvEncodeAPIGetMaxSupportedVersion", api->maxSupportedVersion) &&
        m_encode.Find("NvEncodeAPICreateInstance", createInstance) &&
        m_cuda.Find("cuInit", cuInit) && m_cuda.Find("cuDeviceGetCount", cuDeviceGetCount) &&
        m_cuda.Find("cuDeviceGet", cuDeviceGet) &&
        m_cuda.Find("cuDeviceGetAttribute", cuDeviceGetAttribute) &&
        m_cuda.Find("cuCtxCreate_v2", cuCtxCreate) &&
        m_cuda.Find("cuCtxPushCurrent_v2", cuCtxPushCurrent) &&
        m_cuda.Find("cuCtxPopCurrent_v2", cuCtxPopCurrent) &&
        m_cuda.Find("cuCtxDestroy_v2", cuCtxDestroy) &&
        m_cuda.Find("cuMemAllocPitch_v2", cuMemAllocPitch) &&
        m_cuda.Find("cuMemFree_v2", cuMemFree) && m_cuda.Find("cuMemcpy2D_v2", cuMemcpy2D) &&
        createInstance(&api->functions) == NV_ENC_SUCCESS;
    const NV_ENCODE_API_FUNCTION_LIST& f = api->functions;
    // Each entry that the methods below call is tested here, so they call through the list without
    // null checks of their own.
    found = found && f.nvEncOpenEncodeSessionEx && f.nvEncGetEncodeGUIDCount &&
            f.nvEncGetEncodeGUIDs && f.nvEncGetEncodePresetConfigEx && f.nvEncInitializeEncoder &&
            f.nvEncRegisterResource && f.nvEncUnregisterResource && f.nvEncMapInputResource &&
            f.nvEncUnmapInputResource && f.nvEncCreateBitstreamBuffer &&
            f.nvEncDestroyBitstreamBuffer && f.nvEncEncodePicture && f.nvEncLockBitstream &&
            f.nvEncUnlockBitstream && f.nvEncGetSequenceParams && f.nvEncDestroyEncoder;
    if (!found) {
        Unload();
        return false;
    }
    m_api = std::move(api);
    m_loaded = true;
    return true;
}

void NvidiaEncodeDriver::Unload() {
    // Each session is closed whatever the driver answers: the library goes next.
    while (!m_sessions.empty()) (void)NVDestroyEncoder(m_sessions.back().get());
    // The sessions had to go before this point: closing them calls through m_api and the CUDA
    // pointers, which are cleared from here on.
    m_loaded = false;
    m_api.reset();
    cuInit = nullptr;
    cuDeviceGetCount = nullptr;
    cuDeviceGet = nullptr;
    cuDeviceGetAttribute = nullptr;
    cuCtxCreate = nullptr;
    cuCtxPushCurrent = nullptr;
    cuCtxPopCurrent = nullptr;
    cuCtxDestroy = nullptr;
    cuMemAllocPitch = nullptr;
    cuMemFree = nullptr;
    cuMemcpy2D = nullptr;
    m_encode.Close();
    m_cuda.Close();
}

// Compares addresses without reading through the handle, so null or a value that is not in the
// list simply gives null.
NvidiaEncodeDriver::Session* NvidiaEncodeDriver::Find(NvEncoderHandle encoder) const {
    for (const auto& session : m_sessions)
        if (session.get() == encoder) return session.get();
    return nullptr;
}

// CUDA refuses other calls until cuInit has run, and none of the methods below runs it, so this
// check belongs before NVCreateHWEncoder and before any query about devices.
int NvidiaEncodeDriver::NVGetHWEncodeCaps() {
    if (!m_loaded) return -1;
    int devices = 0;
    if (cuInit(0) != CUDA_SUCCESS || cuDeviceGetCount(&devices) != CUDA_SUCCESS || devices < 1)
        return -1;
    uint32_t version = 0;
    // A driver whose newest interface is older than the headers built against is turned down: 12.0
    // gives 192, which is below 193 for 12.1.
    if (m_api->maxSupportedVersion(&version) != NV_ENC_SUCCESS || version < kOurVersion) return -1;
    return 0;
}

int NvidiaEncodeDriver::NVCreateEncoder(NvEncoderHandle* encoder) {
    if (!m_loaded || !encoder) return -1;
    auto session = std::make_unique<Session>();
    // Stored at once so that a caller can read parameter 39 without having set it; the other
    // parameters start out unset.
    session->values[39] = {kHighestOffloadLevel, 0, 0};
    *encoder = session.get();
    // The list owns the session. The caller's handle is a bare address that ends with
    // NVDestroyEncoder or Unload.
    m_sessions.push_back(std::move(session));
    return 0;
}

int NvidiaEncodeDriver::NVSetCodec(NvEncoderHandle encoder, unsigned int codec) {
    Session* session = Find(encoder);
    if (!session || codec != kCodecH264) return -1;
    // A new session holds 0 here, which NVCreateHWEncoder refuses, so this call has to come before
    // it.
    session->codec = codec;
    return 0;
}

int NvidiaEncodeDriver::NVGetParamValue(NvEncoderHandle encoder, unsigned int id, void* value) {
    Session* session = Find(encoder);
    if (!session || !value) return -1;
    // Parameters 41 and 42 are answered by the driver and not from the stored values, yet they
    // still need a valid handle.
    if (id == kGpuCount) {
        int count = 0;
        if (cuDeviceGetCount(&count) != CUDA_SUCCESS) return -1;
        *static_cast<int*>(value) = count;
        return 0;
    }
    if (id == kGpuAttributes) {
        // The index is the caller's input and the other fields are filled in. After a failure part
        // way, some of them may already have been written.
        auto* attributes = static_cast<NvEncodeGpuAttributes*>(value);
        CUdevice device = 0;
        if (cuDeviceGet(&device, attributes->index) != CUDA_SUCCESS) return -1;
        const std::pair<CUdevice_attribute, int*> wanted[] = {
            {CU_DEVICE_ATTRIBUTE_CLOCK_RATE, &attributes->clockRate},
            {CU_DEVICE_ATTRIBUTE_MULTIPROCESSOR_COUNT, &attributes->multiprocessors},
            {CU_DEVICE_ATTRIBUTE_COMPUTE_CAPABILITY_MAJOR, &attributes->major},
            {CU_DEVICE_ATTRIBUTE_COMPUTE_CAPABILITY_MINOR, &attributes->minor},
        };
        for (const auto& [attribute, out] : wanted)
            if (cuDeviceGetAttribute(out, attribute, device) != CUDA_SUCCESS) return -1;
        return 0;
    }
    const auto it = session->values.find(id);
    // A parameter that was never set is an error here; the preset's value that would apply is not
    // reported.
    if (it == session->values.end()) return -1;
    // Writes one to three ints depending on the id, so the caller's memory must have room for that
    // many.
    std::copy_n(it->second.begin(), ValuesOf(id), static_cast<int*>(value));
    return 0;
}

int NvidiaEncodeDriver::NVSetParamValue(NvEncoderHandle encoder, unsigned int id, void* value) {
    Session* session = Find(encoder);
    const int count = ValuesOf(id);
    // A count of 0 also turns down parameters 41 and 42, which can only be read.
    if (!session || !value || count == 0) return -1;
    const int* given = static_cast<const int*>(value);
    // The device number is checked right away against the cards present; other values are stored
    // as given and judged in Configure or PresetGuid when the session opens.
    if (id == kDevice) {
        int devices = 0;
        if (cuDeviceGetCount(&devices) != CUDA_SUCCESS || *given < 0 || *given >= devices)
            return -1;
    }
    // Starts at zero, so the ints a parameter does not use read as 0.
    std::array<int, 3> row{};
    std::copy_n(given, count, row.begin());
    // On an open session only 16 and 17 still have an effect, as NVEncodeFrame reads them for each
    // picture; the rest were used up by OpenSession.
    session->values[id] = row;
    return 0;
}

void NvidiaEncodeDriver::NVRegisterCB(NvEncoderHandle encoder, NvEncodeCallbacks callbacks,
                                      void* user) {
    Session* session = Find(encoder);
    if (!session) return;
    // The callbacks may be set before or after the session opens, but NVEncodeFrame refuses
    // pictures until they are there. The user pointer is kept as given and must stay valid as long
    // as callbacks can run.
    session->callbacks = callbacks;
    session->user = user;
}

int NvidiaEncodeDriver::NVCreateHWEncoder(NvEncoderHandle encoder) {
    Session* session = Find(encoder);
    if (!session || session->open || session->codec != kCodecH264) return -1;
    if (OpenSession(*session)) return 0;
    // OpenSession returns at its first failure and leaves what it had made so far in the session;
    // this releases it.
    CloseSession(*session);
    return -1;
}

bool NvidiaEncodeDriver::OpenSession(Session& s) {
    const NV_ENCODE_API_FUNCTION_LIST& f = m_api->functions;
    const GUID* preset = PresetGuid(s.values);
    if (!preset) return false;
    CUdevice device = 0;
    // Without parameter 43 the first card is used.
    if (cuDeviceGet(&device, ValueOf(s.values, kDevice).value_or(0)) != CUDA_SUCCESS) return false;
    // The flag lets the thread sleep while it waits for the card instead of spinning.
    if (cuCtxCreate(&s.context, CU_CTX_SCHED_BLOCKING_SYNC, device) != CUDA_SUCCESS) {
        s.context = nullptr;
        return false;
    }
    // Made current by its creation; each use below pushes it again.
    CUcontext popped = nullptr;
    if (cuCtxPopCurrent(&popped) != CUDA_SUCCESS) return false;

    NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS open{};
    open.version = NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS_VER;
    open.deviceType = NV_ENC_DEVICE_TYPE_CUDA;
    // The encoder lives in this context, so CloseSession has to destroy the encoder before the
    // context.
    open.device = s.context;
    open.apiVersion = NVENCAPI_VERSION;
    if (f.nvEncOpenEncodeSessionEx(&open, &s.encoder) != NV_ENC_SUCCESS || !s.encoder) {
        s.encoder = nullptr;
        return false;
    }
    uint32_t codecs = 0;
    if (f.nvEncGetEncodeGUIDCount(s.encoder, &codecs) != NV_ENC_SUCCESS || codecs == 0)
        return false;
    std::array<GUID, kCodecLimit> guids{};
    // No more entries are asked for than the array holds, and `listed` is capped again below, so
    // the search never runs past what the driver filled in.
    codecs = std::min(codecs, kCodecLimit);
    uint32_t listed = 0;
    if (f.nvEncGetEncodeGUIDs(s.encoder, guids.data(), codecs, &listed) != NV_ENC_SUCCESS)
        return false;
    listed = std::min(listed, codecs);
    if (std::none_of(guids.begin(), guids.begin() + listed,
                     [](const GUID& guid) { return SameGuid(guid, NV_ENC_CODEC_H264_GUID); }))
        return false;

    auto presetConfig = std::make_unique<NV_ENC_PRESET_CONFIG>();
    presetConfig->version = NV_ENC_PRESET_CONFIG_VER;
    // The inner config carries a version of its own; both must be set before the driver fills the
    // record.
    presetConfig->presetCfg.version = NV_ENC_CONFIG_VER;
    if (f.nvEncGetEncodePresetConfigEx(s.encoder, NV_ENC_CODEC_H264_GUID, *preset,
                                       NV_ENC_TUNING_INFO_LOW_LATENCY,
                                       presetConfig.get()) != NV_ENC_SUCCESS)
        return false;
    // Works on a copy of the preset's settings, so whatever Configure leaves alone keeps the
    // preset's value.
    auto config = std::make_unique<NV_ENC_CONFIG>(presetConfig->presetCfg);
    auto init = std::make_unique<NV_ENC_INITIALIZE_PARAMS>();
    if (!Configure(s.values, *preset, *init, *config)) return false;
    if (f.nvEncInitializeEncoder(s.encoder, init.get()) != NV_ENC_SUCCESS) return false;
    s.width = int(init->encodeWidth);
    s.height = int(init->encodeHeight);

    // The input surface: three planes of 4:2:0, the chroma ones of half the pitch.
    const bool allocated = InContext(cuCtxPushCurrent, cuCtxPopCurrent, s.context, [&] {
        // Height * 3 / 2 rows hold all three planes. With a pitch of 2048 and 1080 rows that is
        // 2048 * 1620 = 3317760 bytes: 2211840 for luma and 1024 * 540 = 552960 for each chroma
        // plane.
        if (cuMemAllocPitch(&s.surface, &s.pitch, size_t(s.width), size_t(s.height) * 3 / 2, 16) ==
            CUDA_SUCCESS)
            return true;
        s.surface = 0;
        return false;
    });
    // The driver picks the pitch, so it is checked before use: at least one row wide, divisible by
    // 4 so that the chroma pitch of half of it is whole and even, and at most 16384.
    if (!allocated || s.pitch < size_t(s.width) || s.pitch % 4 || s.pitch > size_t(kMaxSide) * 4)
        return false;
    NV_ENC_REGISTER_RESOURCE resource{};
    resource.version = NV_ENC_REGISTER_RESOURCE_VER;
    resource.resourceType = NV_ENC_INPUT_RESOURCE_TYPE_CUDADEVICEPTR;
    resource.width = uint32_t(s.width);
    resource.height = uint32_t(s.height);
    resource.pitch = uint32_t(s.pitch);
    resource.resourceToRegister = reinterpret_cast<void*>(s.surface);
    // Y, then U, then V, which is the order CopyPicture lays the planes out in.
    resource.bufferFormat = NV_ENC_BUFFER_FORMAT_IYUV;
    resource.bufferUsage = NV_ENC_INPUT_IMAGE;
    if (f.nvEncRegisterResource(s.encoder, &resource) != NV_ENC_SUCCESS ||
        !resource.registeredResource)
        return false;
    // Kept in the session at once, so CloseSession can unregister it if the next step fails.
    s.registered = resource.registeredResource;
    NV_ENC_CREATE_BITSTREAM_BUFFER bitstream{};
    bitstream.version = NV_ENC_CREATE_BITSTREAM_BUFFER_VER;
    if (f.nvEncCreateBitstreamBuffer(s.encoder, &bitstream) != NV_ENC_SUCCESS ||
        !bitstream.bitstreamBuffer)
        return false;
    s.bitstream = bitstream.bitstreamBuffer;
    s.frames = 0;
    s.open = true;
    return true;
}

// Works on a session at any stage, since each object is released only if it was made. Everything
// is set back to null, so a second call, such as NVDestroyEncoder after a failed
// NVCreateHWEncoder, does nothing.
void NvidiaEncodeDriver::CloseSession(Session& s) {
    const NV_ENCODE_API_FUNCTION_LIST& f = m_api->functions;
    // A teardown goes on whatever the driver answers: nothing of it is used again.
    if (s.encoder) {
        // Registration and output buffer belong to the encoder and have to go before it is
        // destroyed.
        if (s.registered) (void)f.nvEncUnregisterResource(s.encoder, s.registered);
        if (s.bitstream) (void)f.nvEncDestroyBitstreamBuffer(s.encoder, s.bitstream);
        (void)f.nvEncDestroyEncoder(s.encoder);
    }
    s.registered = nullptr;
    s.bitstream = nullptr;
    s.encoder = nullptr;
    if (s.context) {
        // The surface is freed only after the encoder has let go of it, and while its context
        // still exists, since cuMemFree needs that context current.
        if (s.surface)
            (void)InContext(cuCtxPushCurrent, cuCtxPopCurrent, s.context,
                            [&] { return cuMemFree(s.surface) == CUDA_SUCCESS; });
        (void)cuCtxDestroy(s.context);
    }
    s.surface = 0;
    s.pitch = 0;
    s.context = nullptr;
    s.open = false;
}

// Gives the two parameter sets each behind a two-byte length instead of a start code: an SPS of 10
// bytes and a PPS of 4 become 00 0A, the SPS, 00 04, the PPS, 18 bytes in all.
int NvidiaEncodeDriver::NVGetSPSPPS(NvEncoderHandle encoder, unsigned char* buffer, int capacity,
                                    int* length) {
    Session* session = Find(encoder);
    if (!session || !session->open || !buffer || !length) return -1;
    unsigned char headers[kHeaderBytes] = {};
    uint32_t size = 0;
    NV_ENC_SEQUENCE_PARAM_PAYLOAD payload{};
    payload.version = NV_ENC_SEQUENCE_PARAM_PAYLOAD_VER;
    payload.inBufferSize = sizeof headers;
    payload.spsppsBuffer = headers;
    payload.outSPSPPSPayloadSize = &size;
    if (m_api->functions.nvEncGetSequenceParams(session->encoder, &payload) != NV_ENC_SUCCESS)
        return -1;
    std::pair<const unsigned char*, size_t> sps{nullptr, 0};
    std::pair<const unsigned char*, size_t> pps{nullptr, 0};
    for (const auto& unit : NalUnits(headers, std::min<size_t>(size, sizeof headers))) {
        // An empty unit has no first byte to read the type from.
        if (unit.second == 0) continue;
        // The low five bits of a unit's first byte are its type: 0x67 gives 7, an SPS, and 0x68
        // gives 8, a PPS. The first of each is taken.
        const int type = unit.first[0] & 0x1F;
        if (type == 7 && !sps.first) sps = unit;
        if (type == 8 && !pps.first) pps = unit;
    }
    if (!sps.first || !pps.first) return -1;
    const size_t total = 2 + sps.second + 2 + pps.second;
    // Checked before the first byte is written, so a buffer that is too small stays untouched.
    if (capacity < 0 || total > size_t(capacity)) return -1;
    unsigned char* at = buffer;
    for (const auto& unit : {sps, pps}) {
        *at++ = static_cast<unsigned char>(unit.second >> 8);
        *at++ = static_cast<unsigned char>(unit.second & 0xFF);
        std::memcpy(at, unit.first, unit.second);
        at += unit.second;
    }
    *length = int(total);
    return 0;
}

// Relies on the checks in NVEncodeFrame for size, pitch and format. The host's picture must hold
// all three planes back to back, the chroma ones at half the pitch.
bool NvidiaEncodeDriver::CopyPicture(Session& s, const NvEncodeFrameRecord& frame) {
    const size_t pitch = size_t(frame.pitch);
    const size_t luma = pitch * size_t(frame.height);
    // With pitch 1920 and height 1080, luma takes 2073600 bytes and each chroma plane 960 * 1080 /
    // 2 = 518400, so the second chroma plane starts at 2592000.
    const size_t chroma = pitch / 2 * size_t(frame.height) / 2;
    const unsigned char* first = frame.picture + luma;
    const unsigned char* second = first + chroma;
    // Format 2 has V before U, format 4 has U first. Only the source pointers are swapped; the
    // targets stay the same.
    const bool yv12 = frame.surfaceFormat == 2;
    // The surface is IYUV: U before V whatever the host's order.
    const CUdeviceptr surfaceU = s.surface + s.pitch * size_t(s.height);
    const CUdeviceptr surfaceV = surfaceU + s.pitch / 2 * size_t(s.height) / 2;
    struct Plane {
        const unsigned char* source;
        size_t sourcePitch;
        CUdeviceptr target;
        size_t targetPitch;
        size_t width;
        size_t rows;
    };
    const Plane planes[] = {
        {frame.picture, pitch, s.surface, s.pitch, size_t(frame.width), size_t(frame.height)},
        {yv12 ? second : first, pitch / 2, surfaceU, s.pitch / 2, size_t(frame.width) / 2,
         size_t(frame.height) / 2},
        {yv12 ? first : second, pitch / 2, surfaceV, s.pitch / 2, size_t(frame.width) / 2,
         size_t(frame.height) / 2},
    };
    return InContext(cuCtxPushCurrent, cuCtxPopCurrent, s.context, [&] {
        for (const Plane& plane : planes) {
            CUDA_MEMCPY2D copy{};
            copy.srcMemoryType = CU_MEMORYTYPE_HOST;
            copy.srcHost = plane.source;
            copy.srcPitch = plane.sourcePitch;
            copy.dstMemoryType = CU_MEMORYTYPE_DEVICE;
            copy.dstDevice = plane.target;
            copy.dstPitch = plane.targetPitch;
            // Copies the picture's width and not the pitch, so padding at the end of a row is left
            // out and the two pitches may differ.
            copy.WidthInBytes = plane.width;
            copy.Height = plane.rows;
            if (cuMemcpy2D(&copy) != CUDA_SUCCESS) return false;
        }
        return true;
    });
}

int NvidiaEncodeDriver::NVEncodeFrame(NvEncoderHandle encoder, NvEncodeFrameRecord* frame,
                                      unsigned int flags, void* devicePointer) {
    Session* session = Find(encoder);
    if (!session || !session->open || !frame || !frame->picture || flags || devicePointer)
        return -1;
    Session& s = *session;
    // The surface was sized when the session opened, so each picture must have exactly that size.
    // The pitch must be even because the chroma rows use half of it.
    if (frame->width != s.width || frame->height != s.height || frame->pitch < frame->width ||
        frame->pitch % 2 || frame->pictureStructure != 3 ||
        (frame->surfaceFormat != 2 && frame->surfaceFormat != 4))
        return -1;
    const NvEncodeCallbacks& callbacks = s.callbacks;
    // Tested before any work on the card, so a missing callback cannot be met halfway through a
    // frame.
    if (!callbacks.acquireBitstream || !callbacks.releaseBitstream || !callbacks.beginFrame ||
        !callbacks.endFrame)
        return -1;
    // Has to come before the mapping: while the surface is mapped it belongs to the encoder and
    // must not be written.
    if (!CopyPicture(s, *frame)) return -1;
    const NV_ENCODE_API_FUNCTION_LIST& f = m_api->functions;
    NV_ENC_MAP_INPUT_RESOURCE map{};
    map.version = NV_ENC_MAP_INPUT_RESOURCE_VER;
    map.registeredResource = s.registered;
    if (f.nvEncMapInputResource(s.encoder, &map) != NV_ENC_SUCCESS || !map.mappedResource)
        return -1;

    auto picture = std::make_unique<NV_ENC_PIC_PARAMS>();
    picture->version = NV_ENC_PIC_PARAMS_VER;
    picture->inputWidth = uint32_t(s.width);
    picture->inputHeight = uint32_t(s.height);
    picture->inputPitch = uint32_t(s.pitch);
    // Forcing applies to the next frame once.
    const std::pair<unsigned int, uint32_t> forced[] = {{16, NV_ENC_PIC_FLAG_FORCEINTRA},
                                                        {17, NV_ENC_PIC_FLAG_FORCEIDR}};
    for (const auto& [id, flag] : forced) {
        // Looked up with find so that a parameter never set is not added to the values.
        const auto it = s.values.find(id);
        if (it == s.values.end() || it->second[0] == 0) continue;
        picture->encodePicFlags |= flag;
        it->second[0] = 0;
    }
    // A plain count serves as frame index and time stamp. It also moves on for a picture whose
    // encoding then fails, so no number is used twice in a session.
    picture->frameIdx = s.frames;
    picture->inputTimeStamp = s.frames;
    ++s.frames;
    // The encoder takes the handle and format that the mapping gave, not the registered handle.
    picture->inputBuffer = map.mappedResource;
    picture->outputBitstream = s.bitstream;
    picture->bufferFmt = map.mappedBufferFmt;
    picture->pictureStruct = NV_ENC_PIC_STRUCT_FRAME;
    if (f.nvEncEncodePicture(s.encoder, picture.get()) != NV_ENC_SUCCESS) {
        // The next frame maps the input again; the failed encode is what is reported.
        (void)f.nvEncUnmapInputResource(s.encoder, map.mappedResource);
        return -1;
    }

    NV_ENC_LOCK_BITSTREAM lock{};
    lock.version = NV_ENC_LOCK_BITSTREAM_VER;
    lock.outputBitstream = s.bitstream;
    // The lock waits until the picture is coded, so its bytes and type are complete from here
    // until the unlock.
    if (f.nvEncLockBitstream(s.encoder, &lock) == NV_ENC_SUCCESS) {
        int size = 0;
        unsigned char* coded = callbacks.acquireBitstream(&size, s.user);
        const uint32_t bytes = lock.bitstreamSizeInBytes;
        // The caller's buffer must hold the whole frame; a part is never copied. Testing for a
        // negative size first keeps the cast from turning it into a large number.
        if (coded && size >= 0 && bytes <= uint32_t(size) &&
            (bytes == 0 || lock.bitstreamBufferPtr)) {
            if (bytes > 0) std::memcpy(coded, lock.bitstreamBufferPtr, bytes);
            const int type = PictureType(lock.pictureType);
            // The receiver sees a fixed order: acquire, begin, release with the byte count, end.
            // The bytes are in its own buffer before begin is called.
            callbacks.beginFrame(type, s.user);
            callbacks.releaseBitstream(int(bytes), coded, s.user);
            callbacks.endFrame(type, s.user);
        }
        (void)f.nvEncUnlockBitstream(s.encoder, s.bitstream);  // the frame is out already
    }
    (void)f.nvEncUnmapInputResource(s.encoder,
                                    map.mappedResource);  // mapped again for the next frame
    return 0;
}

int NvidiaEncodeDriver::NVDestroyEncoder(NvEncoderHandle encoder) {
    // Searches by itself instead of using Find because the erase below needs the position in the
    // list.
    const auto it =
        std::find_if(m_sessions.begin(), m_sessions.end(),
                     [encoder](const auto& session) { return session.get() == encoder; });
    if (it == m_sessions.end()) return -1;
    // Has to come before the erase, which frees the Session along with the only record of its
    // driver objects. The handle is dead afterwards.
    CloseSession(**it);
    m_sessions.erase(it);
    return 0;
}

}  // namespace v7::platform

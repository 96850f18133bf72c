// The NVIDIA card's H.264 paths against the stand-in driver (tests/media/
// fake_nvidia), found by soname through this program's library path: which
// cards and drivers are refused and for how long, the card's pictures, the
// encoder's steps in order and its settings as the driver's encode session gets
// them, and the fall-backs to FFmpeg and x264 with the same bytes, nothing of
// the driver left held. There is no card here: these paths run against the
// stand-in only.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fake_nvidia/fake_nvidia.h"
#include "media/picture/picture_format.h"
#include "media/video_codec/nvidia_decode.h"
#include "media/video_codec/video_decoder_h264.h"
#include "media/video_codec/video_encoder_x264.h"
#include "media_tools.h"
#include "picture_signal.h"
#include "platform/core/debug_trace.h"
#include "platform/devices/nvidia_driver.h"
#include "platform/devices/nvidia_encoder.h"
#include "video_streams.h"

extern "C" {
#include <ffnvcodec/nvEncodeAPI.h>
}

extern char** environ;

using namespace v7test;

namespace {

// The stand-in's script and journal, through this program's own handle of it.
class FakeDriver {
public:
    FakeDriver() {
        m_handle = dlopen("libcuda.so.1", RTLD_NOW);
        if (!m_handle) return;
        m_reset = reinterpret_cast<FakeNvResetFunction*>(dlsym(m_handle, "FakeNvReset"));
        m_journal = reinterpret_cast<FakeNvJournalFunction*>(dlsym(m_handle, "FakeNvJournal"));
        m_picture =
            reinterpret_cast<FakeNvSetPictureFunction*>(dlsym(m_handle, "FakeNvSetPicture"));
        m_held = reinterpret_cast<FakeNvHeldFunction*>(dlsym(m_handle, "FakeNvHeld"));
    }
    bool Ready() const { return m_reset && m_journal && m_picture && m_held; }
    void Reset(const FakeNvScript& script) { m_reset(&script); }
    std::vector<std::string> Journal() const {
        std::vector<std::string> lines;
        std::istringstream text(m_journal());
        std::string line;
        while (std::getline(text, line)) lines.push_back(line);
        return lines;
    }
    int Count(const std::string& prefix) const {
        int count = 0;
        for (const std::string& line : Journal())
            if (line.compare(0, prefix.size(), prefix) == 0) ++count;
        return count;
    }
    void SetPicture(const Bytes& nv12) { m_picture(nv12.data(), int(nv12.size())); }
    // What the coders hold of the driver's objects; empty when nothing.
    std::string Held() const { return m_held(); }

private:
    void* m_handle = nullptr;
    FakeNvResetFunction* m_reset = nullptr;
    FakeNvJournalFunction* m_journal = nullptr;
    FakeNvSetPictureFunction* m_picture = nullptr;
    FakeNvHeldFunction* m_held = nullptr;
};

FakeDriver& Driver() {
    static FakeDriver driver;
    return driver;
}

FakeNvDevice Device(const char* name, int major, int minor) {
    FakeNvDevice device{};
    std::snprintf(device.name, sizeof device.name, "%s", name);
    device.major = major;
    device.minor = minor;
    device.tcc = 0;
    device.multiprocessors = 8;
    device.clockRate = 1400000;
    return device;
}

FakeNvScript OneCard(const char* name = "Card 285") {
    FakeNvScript script{};
    script.deviceCount = 1;
    script.devices[0] = Device(name, 1, 3);
    script.display = 1;
    script.pitch = 384;
    script.encodeVersion = (NVENCAPI_MAJOR_VERSION << 4) | NVENCAPI_MINOR_VERSION;
    script.codedBytes = 5000;
    script.pictureType = NV_ENC_PIC_TYPE_IDR;
    return script;
}

std::string VersionFile(const std::string& text) {
    static int serial = 0;
    const std::string path = TempPath("nvidia-version-" + std::to_string(++serial));
    std::ofstream(path) << text;
    return path;
}

std::string KernelModule(const char* version) {
    return std::string("NVRM version: NVIDIA UNIX x86_64 Kernel Module  ") + version +
           "  Tue Apr 24 19:23:08 PDT 2012\nGCC version:  gcc version 4.6.3\n";
}

// The NV12 picture of the test pattern at 320 × 240 with the stand-in's pitch,
// and the I420 picture it stands for.
void CardPicture(int pitch, Bytes& nv12, Bytes& i420) {
    const Bytes raw = RawTestVideo(320, 240, 25, 1);
    i420 = raw;
    nv12.assign(size_t(pitch) * 240 * 3 / 2, 0x11);
    const size_t luma = 320 * 240;
    for (int row = 0; row < 240; ++row)
        std::memcpy(&nv12[size_t(row) * pitch], &raw[size_t(row) * 320], 320);
    for (int row = 0; row < 120; ++row)
        for (int x = 0; x < 160; ++x) {
            nv12[size_t(240 + row) * pitch + 2 * x] = raw[luma + size_t(row) * 160 + x];
            nv12[size_t(240 + row) * pitch + 2 * x + 1] =
                raw[luma + luma / 4 + size_t(row) * 160 + x];
        }
}

class NvidiaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Driver().Ready()) << "the stand-in driver is not on the library path";
        NvidiaDecodeAllowed = true;
        v7::platform::SetNvidiaVersionFile(VersionFile(KernelModule("301.43")));
    }
};

DecoderPtr HardwareDecoder(int width, int height, int minWidth = 320, int minHeight = 240,
                           int format = kPictureI420) {
    DecoderPtr decoder(CreateVideoDecoder(2));
    decoder->SetHardware(true, minWidth, minHeight);
    if (!decoder->Open(width, height, format)) return nullptr;
    return decoder;
}

bool OnCard(const DecoderPtr& decoder) {
    return static_cast<CH264Decoder&>(*decoder).IsHardwareActive();
}

}  // namespace

// Which cards, drivers and sizes decode on the card, and whether the refusal
// holds for the rest of the process (NvidiaDecodeAllowed).
TEST_F(NvidiaTest, CardAndDriverChecks) {
    struct Row {
        const char* name;
        FakeNvScript script;
        std::string version;  // the version file's text; empty: none
        int width, height, minWidth, minHeight;
        bool hardware;
        bool stillAllowed;
    };
    FakeNvScript secondOld = OneCard("Card 460");
    secondOld.deviceCount = 2;
    secondOld.devices[1] = Device("Card 8800", 1, 0);
    const Row rows[] = {
        {"card 285, driver 301.42", OneCard(), KernelModule("301.42"), 320, 240, 320, 240, false,
         false},
        {"card 285, driver 301.43", OneCard(), KernelModule("301.43"), 320, 240, 320, 240, true,
         true},
        {"card 285, driver 296.09", OneCard(), KernelModule("296.09"), 320, 240, 320, 240, true,
         true},
        {"card 460, driver 300.00", OneCard("Card 460"), KernelModule("300.00"), 320, 240, 320, 240,
         true, true},
        {"card 285, driver 296.10", OneCard(), KernelModule("296.10"), 320, 240, 320, 240, false,
         false},
        {"no version in the description", OneCard(), "NVRM: a driver without a number\n", 320, 240,
         320, 240, false, true},
        {"no version text at all", OneCard(), "", 320, 240, 320, 240, false, false},
        {"a second device of capability 1.0", secondOld, KernelModule("301.43"), 320, 240, 320, 240,
         false, false},
        {"no device", FakeNvScript{}, KernelModule("301.43"), 320, 240, 320, 240, false, false},
        {"320x180 under 640x480", OneCard(), KernelModule("301.43"), 320, 180, 640, 480, false,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NvidiaDecodeAllowed = true;
        Driver().Reset(row.script);
        v7::platform::SetNvidiaVersionFile(row.version.empty() ? TempPath("no-such-version-file")
                                                               : VersionFile(row.version));
        DecoderPtr decoder = HardwareDecoder(row.width, row.height, row.minWidth, row.minHeight);
        ASSERT_NE(decoder, nullptr) << "the software decoder opens in any case";
        EXPECT_EQ(OnCard(decoder), row.hardware);
        EXPECT_EQ(NvidiaDecodeAllowed.load(), row.stillAllowed);
        if (row.width < row.minWidth && row.height < row.minHeight) {
            EXPECT_EQ(Driver().Count("cuInit"), 0);
        }
        // A second decoder: tried again only while allowed.
        decoder.reset();
        DecoderPtr again = HardwareDecoder(row.width, row.height, row.minWidth, row.minHeight);
        const int expectedInits = row.width < row.minWidth && row.height < row.minHeight ? 0
                                  : row.stillAllowed                                     ? 2
                                                                                         : 1;
        EXPECT_EQ(Driver().Count("cuInit"), expectedInits);
    }
}

TEST_F(NvidiaTest, CardPicturesComeOutAsI420AndConverted) {
    FakeNvScript script = OneCard();
    Driver().Reset(script);
    Bytes nv12;
    Bytes i420;
    CardPicture(script.pitch, nv12, i420);
    Driver().SetPicture(nv12);
    const uint8_t packet[] = {0, 0, 0, 1, 0x65, 0x88, 0x84};
    {
        DecoderPtr decoder = HardwareDecoder(320, 240);
        ASSERT_TRUE(decoder && OnCard(decoder));
        GuardedOutput output(int(i420.size()));
        EXPECT_EQ(decoder->Decode(packet, int(sizeof packet), output.data()), int(i420.size()));
        EXPECT_TRUE(Bytes(output.data(), output.data() + i420.size()) == i420);
        EXPECT_TRUE(output.GuardIntact());
    }
    // No picture displayed yet: -1.
    script.display = 0;
    Driver().Reset(script);
    {
        DecoderPtr decoder = HardwareDecoder(320, 240);
        ASSERT_TRUE(decoder && OnCard(decoder));
        Bytes output(i420.size());
        EXPECT_EQ(decoder->Decode(packet, int(sizeof packet), output.data()), -1);
    }
    // Converted into RGB24 as ffmpeg converts the same I420 picture.
    script.display = 1;
    Driver().Reset(script);
    DecoderPtr decoder = HardwareDecoder(320, 240, 320, 240, kPictureRGB24);
    ASSERT_TRUE(decoder && OnCard(decoder));
    GuardedOutput rgb(int(GetPictureSize(kPictureRGB24, 320, 240)));
    EXPECT_EQ(decoder->Decode(packet, int(sizeof packet), rgb.data()), int(i420.size()));
    const Bytes reference = ToEngineOrientation(
        FfmpegConvert(i420, {kPictureI420, "", 320, 240}, {{kPictureRGB24, "", 320, 240}})[0],
        kPictureRGB24, 240);
    EXPECT_GE(PicturePsnr(reference, Bytes(rgb.data(), rgb.data() + reference.size())), 30.0);
    EXPECT_TRUE(rgb.GuardIntact());
}

// The parser fails (or the stream's size is not the decoder's): FFmpeg decodes
// the same bytes, and this decoder never goes back to the card.
TEST_F(NvidiaTest, ACardFailureDecodesTheSameBytesInSoftware) {
    const std::string path = TempPath("nvidia-fallback.h264");
    ASSERT_TRUE(
        MakeTestStream(path, 320, 240, 5, {"-c:v", "libx264", "-profile:v", "baseline"}, "h264"));
    const std::vector<Bytes> packets = StreamPackets(path);
    const size_t bytes = 320 * 240 * 3 / 2;
    const std::vector<Bytes> reference =
        SplitPictures(FfmpegDecodeTo(path, {kPictureI420}, 320, 240)[0], bytes);
    for (const bool parseFails : {true, false}) {
        SCOPED_TRACE(parseFails ? "parse failure" : "another size in the sequence");
        FakeNvScript script = OneCard();
        script.parseFails = parseFails ? 1 : 0;
        script.codedWidth = parseFails ? 0 : 640;
        Driver().Reset(script);
        DecoderPtr decoder = HardwareDecoder(320, 240);
        ASSERT_TRUE(decoder && OnCard(decoder));
        Bytes output(bytes);
        EXPECT_GT(decoder->Decode(packets[0].data(), int(packets[0].size()), output.data()), 0);
        EXPECT_FALSE(OnCard(decoder));
        EXPECT_TRUE(output == reference[0]);
        for (size_t i = 1; i < packets.size(); ++i) {
            EXPECT_GT(decoder->Decode(packets[i].data(), int(packets[i].size()), output.data()), 0);
            EXPECT_TRUE(output == reference[i]) << i;
        }
        EXPECT_EQ(Driver().Count("cuvidParseVideoData"), 1);
        EXPECT_TRUE(NvidiaDecodeAllowed.load()) << "a failing stream is not a failing card";
    }
}

TEST(NvidiaCores, CoresPerMultiprocessorByCapability) {
    struct Row {
        int major, minor, cores;
    };
    for (const Row& row : {Row{1, 0, 8}, Row{1, 1, 8}, Row{1, 2, 8}, Row{1, 3, 8}, Row{2, 0, 32},
                           Row{2, 1, 48}, Row{3, 0, -1}, Row{1, 4, -1}}) {
        EXPECT_EQ(CoresPerMultiprocessor(row.major, row.minor), row.cores)
            << row.major << "." << row.minor;
    }
    // The encoder's side says so when it meets one it does not know.
    const std::string path = TempPath("cores-stdout");
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    FILE* caught = std::fopen(path.c_str(), "w");
    dup2(fileno(caught), STDOUT_FILENO);
    EXPECT_EQ(CoresPerMultiprocessor(3, 0, true), -1);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::fclose(caught);
    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "MapSMtoCores undefined SMversion 3.0!\n");
}

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr size_t kPictureBytes = size_t(kWidth) * kHeight * 3 / 2;
// What an encoder open on the card holds of the driver.
constexpr const char* kHeldWhileOpen =
    "bitstream buffer 1\ncontext 1\ndevice memory 1\nencode session 1\nregistered resource 1\n";

EncoderPtr HardwareEncoder(int width, int height, int minWidth = 320, int minHeight = 240,
                           bool deblocking = true, int format = kPictureI420) {
    EncoderPtr encoder(CreateVideoEncoder(2));
    encoder->SetHardware(true, minWidth, minHeight);
    if (!encoder->Open(width, height, 500, format, 15, 4, 2, deblocking, 0, 0)) return nullptr;
    return encoder;
}

FakeNvScript Refusing(const char* call, FakeNvScript script = OneCard()) {
    std::snprintf(script.refuse, sizeof script.refuse, "%s", call);
    return script;
}

// The calls of the journal by name, in order.
std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (const std::string& line : Driver().Journal())
        calls.push_back(line.substr(0, line.find(' ')));
    return calls;
}

// The journal's last line that starts with `prefix`.
std::string LastLine(const std::string& prefix) {
    std::string last;
    for (const std::string& line : Driver().Journal())
        if (line.compare(0, prefix.size(), prefix) == 0) last = line;
    return last;
}

// A 4:2:0 picture of one value a plane; with `yv12` V comes before U.
Bytes FlatPicture(uint8_t y, uint8_t u, uint8_t v, bool yv12 = false) {
    Bytes picture(kPictureBytes, y);
    const size_t luma = size_t(kWidth) * kHeight;
    std::fill(picture.begin() + long(luma), picture.begin() + long(luma + luma / 4), yv12 ? v : u);
    std::fill(picture.begin() + long(luma + luma / 4), picture.end(), yv12 ? u : v);
    return picture;
}

int EncodeOne(CVideoEncoder& encoder, const Bytes& picture, Bytes& output, int& type) {
    return encoder.Encode(picture.data(), int(picture.size()), output.data(), int(output.size()),
                          type);
}

// The encode session's settings as the stand-in journals them.
std::string SessionSettings(int width, int height, int rate, int idr, int averageBitRate,
                            int maxBitRate, bool deblocking) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    return "nvEncInitializeEncoder " + size + " max " + size + " dar " + std::to_string(width) +
           ":" + std::to_string(height) + " rate " + std::to_string(rate * 1000) +
           "/1000 preset P3 tuning 2 ptd 1 async 0 profile main level 0 gopLength " +
           std::to_string(idr) + " idrPeriod " + std::to_string(idr) +
           " frameIntervalP 1 frameFieldMode 1 rateControlMode 1 averageBitRate " +
           std::to_string(averageBitRate) + " maxBitRate " + std::to_string(maxBitRate) +
           " constQP 25/28/31 disableIadapt 1 disableDeblockingFilterIDC " +
           (deblocking ? "0" : "1") +
           " entropyCodingMode 1 repeatSPSPPS 1 disableSPSPPS 0 chromaFormatIDC 1";
}

}  // namespace

// Open, a frame, a re-configure, another frame and the release, call by call
// as the driver sees them, and nothing held at the end.
TEST_F(NvidiaTest, EncoderStepsInOrder) {
    Driver().Reset(OneCard());
    {
        EncoderPtr encoder = HardwareEncoder(kWidth, kHeight);
        ASSERT_TRUE(encoder && encoder->IsHardwareActive());
        const Bytes picture = FlatPicture(0x40, 0x50, 0x60);
        Bytes output(8000);
        int type = -1;
        ASSERT_EQ(EncodeOne(*encoder, picture, output, type), 5000);
        ASSERT_TRUE(encoder->Reset(300, 10, 2));
        ASSERT_EQ(EncodeOne(*encoder, picture, output, type), 5000);
        EXPECT_EQ(Driver().Held(), kHeldWhileOpen);
    }
    const std::vector<std::string> caps = {"cuInit", "cuDeviceGetCount",
                                           "NvEncodeAPIGetMaxSupportedVersion"};
    // Parameters 41, 42 for the one device, 43.
    const std::vector<std::string> gpu = {"cuDeviceGetCount",     "cuDeviceGetAttribute",
                                          "cuDeviceGetAttribute", "cuDeviceGetAttribute",
                                          "cuDeviceGetAttribute", "cuDeviceGetCount"};
    const std::vector<std::string> create = {
        "cuCtxCreate",           "nvEncOpenEncodeSessionEx",     "nvEncGetEncodeGUIDCount",
        "nvEncGetEncodeGUIDs",   "nvEncGetEncodePresetConfigEx", "nvEncInitializeEncoder",
        "cuMemAllocPitch",       "nvEncRegisterResource",        "nvEncCreateBitstreamBuffer",
        "nvEncGetSequenceParams"};
    const std::vector<std::string> frame = {"cuMemcpy2D",           "cuMemcpy2D",
                                            "cuMemcpy2D",           "nvEncMapInputResource",
                                            "nvEncEncodePicture",   "nvEncLockBitstream",
                                            "nvEncUnlockBitstream", "nvEncUnmapInputResource"};
    const std::vector<std::string> release = {"nvEncUnregisterResource",
                                              "nvEncDestroyBitstreamBuffer", "nvEncDestroyEncoder",
                                              "cuMemFree", "cuCtxDestroy"};
    std::vector<std::string> expected = {"NvEncodeAPICreateInstance"};
    for (const auto* part :
         {&caps, &gpu, &create, &frame, &release, &caps, &gpu, &create, &frame, &release})
        expected.insert(expected.end(), part->begin(), part->end());
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(Driver().Held(), "");
}

// The encoder's parameters as the driver's encode session gets them, on the
// faster of two devices; its parameter sets and coded frames.
TEST_F(NvidiaTest, TheParameterRecordReachesTheEncodeSession) {
    FakeNvScript script = OneCard();
    script.deviceCount = 2;
    script.devices[0] = Device("Card 285", 1, 3);
    script.devices[1] = Device("Card 460", 2, 1);  // 48 cores a multiprocessor: the faster one
    script.pictureType = NV_ENC_PIC_TYPE_P;
    Driver().Reset(script);
    EncoderPtr encoder = HardwareEncoder(kWidth, kHeight);
    ASSERT_TRUE(encoder && encoder->IsHardwareActive());
    EXPECT_EQ(LastLine("nvEncInitializeEncoder"),
              SessionSettings(kWidth, kHeight, 15, 60, 450000, 650000, true));
    EXPECT_EQ(LastLine("cuCtxCreate"), "cuCtxCreate 4 1");
    EXPECT_EQ(LastLine("nvEncGetEncodePresetConfigEx"), "nvEncGetEncodePresetConfigEx P3 tuning 2");
    EXPECT_EQ(LastLine("nvEncRegisterResource"),
              "nvEncRegisterResource 640x480 pitch 640 format 256");

    // The parameter sets without their 16-bit lengths.
    uint8_t sps[32];
    uint8_t pps[32];
    int spsLength = sizeof sps;
    int ppsLength = sizeof pps;
    ASSERT_TRUE(encoder->GetHeaders(sps, spsLength, pps, ppsLength));
    EXPECT_TRUE(Bytes(sps, sps + spsLength) == (Bytes{0x67, 0x42, 0x00, 0x1e}));
    EXPECT_TRUE(Bytes(pps, pps + ppsLength) == (Bytes{0x68, 0xce, 0x38}));

    // A coded frame: the card's bytes and picture type; one byte short gives -3.
    const Bytes picture = FlatPicture(0x42, 0x50, 0x60);
    Bytes output(8000);
    int type = -1;
    ASSERT_EQ(EncodeOne(*encoder, picture, output, type), 5000);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(output[4], 0x41);
    EXPECT_EQ(output[5], 0x42);
    EXPECT_EQ(LastLine("nvEncEncodePicture"),
              "nvEncEncodePicture 640x480 pitch 640 format 256 structure 1 flags 0 frame 0");
    GuardedOutput small(4999);
    EXPECT_EQ(
        encoder->Encode(picture.data(), int(picture.size()), small.data(), small.capacity(), type),
        -3);
    EXPECT_TRUE(small.GuardIntact());

    // A re-configure carries the new rate, interval and bitrate; an encoder
    // opened without deblocking says so.
    ASSERT_TRUE(encoder->Reset(300, 10, 2));
    EXPECT_EQ(LastLine("nvEncInitializeEncoder"),
              SessionSettings(kWidth, kHeight, 10, 20, 270000, 390000, true));
    encoder.reset();
    EncoderPtr plain = HardwareEncoder(352, 288, 320, 240, false);
    ASSERT_TRUE(plain && plain->IsHardwareActive());
    EXPECT_EQ(LastLine("nvEncInitializeEncoder"),
              SessionSettings(352, 288, 15, 60, 450000, 650000, false));
    EXPECT_EQ(LastLine("nvEncRegisterResource"),
              "nvEncRegisterResource 352x288 pitch 384 format 256");
}

// The parameters the card has nothing of its own for: 41 and 42 are CUDA's
// devices, 43 the device the encoder opens on (one that exists), 38 and 39 are
// kept as set and change nothing of the session.
TEST_F(NvidiaTest, GpuAndOffloadParameters) {
    FakeNvScript script = OneCard();
    script.deviceCount = 2;
    script.devices[1] = Device("Card 460", 2, 1);
    Driver().Reset(script);
    v7::platform::NvidiaEncodeDriver driver;
    ASSERT_TRUE(driver.Load());
    ASSERT_EQ(driver.NVGetHWEncodeCaps(), 0);
    auto open = [&driver](bool offload) {
        v7::platform::NvEncoderHandle encoder = nullptr;
        EXPECT_EQ(driver.NVCreateEncoder(&encoder), 0);
        EXPECT_EQ(driver.NVSetCodec(encoder, 2), -1) << "MPEG-4 is not the card's";
        EXPECT_EQ(driver.NVSetCodec(encoder, 4), 0);
        int size[2] = {kWidth, kHeight};
        int rate[2] = {25000, 1000};
        int device = 1;
        EXPECT_EQ(driver.NVSetParamValue(encoder, 1, size), 0);
        EXPECT_EQ(driver.NVSetParamValue(encoder, 13, rate), 0);
        EXPECT_EQ(driver.NVSetParamValue(encoder, 43, &device), 0);
        if (offload) {
            int level = 8;
            EXPECT_EQ(driver.NVSetParamValue(encoder, 38, &level), 0);
        }
        return encoder;
    };
    v7::platform::NvEncoderHandle encoder = open(true);
    int count = 0;
    EXPECT_EQ(driver.NVGetParamValue(encoder, 41, &count), 0);
    EXPECT_EQ(count, 2);
    v7::platform::NvEncodeGpuAttributes attributes;
    attributes.index = 1;
    EXPECT_EQ(driver.NVGetParamValue(encoder, 42, &attributes), 0);
    EXPECT_EQ(attributes.clockRate, 1400000);
    EXPECT_EQ(attributes.multiprocessors, 8);
    EXPECT_EQ(attributes.major, 2);
    EXPECT_EQ(attributes.minor, 1);
    attributes.index = 2;
    EXPECT_EQ(driver.NVGetParamValue(encoder, 42, &attributes), -1);
    int value = 0;
    EXPECT_EQ(driver.NVGetParamValue(encoder, 39, &value), 0);
    EXPECT_EQ(value, 16);
    EXPECT_EQ(driver.NVGetParamValue(encoder, 38, &value), 0);
    EXPECT_EQ(value, 8);
    int device = 2;
    EXPECT_EQ(driver.NVSetParamValue(encoder, 43, &device), -1);
    EXPECT_EQ(driver.NVSetParamValue(encoder, 41, &device), -1) << "the count is only read";

    ASSERT_EQ(driver.NVCreateHWEncoder(encoder), 0);
    EXPECT_EQ(LastLine("cuCtxCreate"), "cuCtxCreate 4 1");
    const std::string settings = LastLine("nvEncInitializeEncoder");
    EXPECT_EQ(driver.NVDestroyEncoder(encoder), 0);
    EXPECT_EQ(driver.NVDestroyEncoder(encoder), -1);
    EXPECT_EQ(Driver().Held(), "");
    // The same session without the offload level.
    encoder = open(false);
    ASSERT_EQ(driver.NVCreateHWEncoder(encoder), 0);
    EXPECT_EQ(LastLine("nvEncInitializeEncoder"), settings);
    // Unloading destroys what is still made.
    driver.Unload();
    EXPECT_EQ(Driver().Held(), "");
}

// A function the driver's interface leaves out: nothing of it is called, and
// x264 encodes.
TEST_F(NvidiaTest, AMissingEncoderFunctionEncodesInSoftware) {
    for (const char* missing : {"nvEncOpenEncodeSessionEx", "nvEncGetEncodePresetConfigEx",
                                "nvEncLockBitstream", "nvEncDestroyEncoder"}) {
        SCOPED_TRACE(missing);
        FakeNvScript script = OneCard();
        std::snprintf(script.missing, sizeof script.missing, "%s", missing);
        Driver().Reset(script);
        EncoderPtr encoder = HardwareEncoder(kWidth, kHeight);
        ASSERT_NE(encoder, nullptr) << "x264 opens in any case";
        EXPECT_FALSE(encoder->IsHardwareActive());
        EXPECT_EQ(Calls(), std::vector<std::string>{"NvEncodeAPICreateInstance"});
        Bytes output(kPictureBytes);
        int type = -1;
        EXPECT_GT(EncodeOne(*encoder, RawTestVideo(kWidth, kHeight, 15, 1), output, type), 0);
        encoder.reset();
        EXPECT_EQ(Driver().Held(), "");
    }
}

// A call that refuses at any step of the open: x264 encodes, and everything
// made before it is given back.
TEST_F(NvidiaTest, ARefusingCallWhileOpeningEncodesInSoftware) {
    struct Row {
        const char* name;
        FakeNvScript script;
    };
    FakeNvScript older = OneCard();
    older.encodeVersion = ((NVENCAPI_MAJOR_VERSION << 4) | NVENCAPI_MINOR_VERSION) - 1;
    FakeNvScript noDevice = OneCard();
    noDevice.deviceCount = 0;
    std::vector<Row> rows = {{"an older encoder interface", older}, {"no device", noDevice}};
    for (const char* call :
         {"NvEncodeAPICreateInstance", "cuInit", "cuDeviceGetCount",
          "NvEncodeAPIGetMaxSupportedVersion", "cuDeviceGet", "cuDeviceGetAttribute",
          "cuCtxCreate_v2", "nvEncOpenEncodeSessionEx", "nvEncGetEncodeGUIDCount",
          "nvEncGetEncodeGUIDs", "nvEncGetEncodePresetConfigEx", "nvEncInitializeEncoder",
          "cuCtxPushCurrent_v2", "cuMemAllocPitch_v2", "nvEncRegisterResource",
          "nvEncCreateBitstreamBuffer", "nvEncGetSequenceParams"})
        rows.push_back({call, Refusing(call)});
    const Bytes picture = RawTestVideo(kWidth, kHeight, 15, 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Driver().Reset(row.script);
        EncoderPtr encoder = HardwareEncoder(kWidth, kHeight);
        ASSERT_NE(encoder, nullptr) << "x264 opens in any case";
        EXPECT_FALSE(encoder->IsHardwareActive());
        if (row.script.refuse[0]) {
            EXPECT_EQ(Driver().Count(std::string(row.name) + " refused"), 1);
        }
        EXPECT_EQ(Driver().Held(), "");
        Bytes output(kPictureBytes);
        int type = -1;
        EXPECT_GT(EncodeOne(*encoder, picture, output, type), 0);
        encoder.reset();
        EXPECT_EQ(Driver().Held(), "");
    }
}

// A call that refuses while a frame goes to the card: that frame gives 0 bytes,
// the card codes the next one, and nothing of the frame stays held.
TEST_F(NvidiaTest, ARefusingCallWhileEncodingDropsThatFrame) {
    const Bytes picture = FlatPicture(0x40, 0x50, 0x60);
    for (const char* call :
         {"cuCtxPushCurrent_v2", "cuMemcpy2D_v2", "nvEncMapInputResource", "nvEncEncodePicture"}) {
        SCOPED_TRACE(call);
        Driver().Reset(OneCard());
        EncoderPtr encoder = HardwareEncoder(kWidth, kHeight);
        ASSERT_TRUE(encoder && encoder->IsHardwareActive());
        Driver().Reset(Refusing(call));
        Bytes output(8000);
        int type = -1;
        EXPECT_EQ(EncodeOne(*encoder, picture, output, type), 0);
        EXPECT_EQ(Driver().Count(std::string(call) + " refused"), 1);
        EXPECT_TRUE(encoder->IsHardwareActive());
        EXPECT_EQ(Driver().Held(), kHeldWhileOpen);
        Driver().Reset(OneCard());
        EXPECT_EQ(EncodeOne(*encoder, picture, output, type), 5000);
        encoder.reset();
        EXPECT_EQ(Driver().Held(), "");
    }
}

// The card's coded frame never comes (the driver fails to hand it over): after
// 2 000 waits the same picture comes from x264, and so do the frames after it.
TEST_F(NvidiaTest, AFrameTheCardNeverFinishesComesFromX264) {
    Driver().Reset(Refusing("nvEncLockBitstream"));
    EncoderPtr encoder = HardwareEncoder(kWidth, kHeight);
    ASSERT_TRUE(encoder && encoder->IsHardwareActive());
    const Bytes raw = RawTestVideo(kWidth, kHeight, 15, 3);
    DecoderPtr decoder(CreateVideoDecoder(2));
    ASSERT_TRUE(decoder->Open(kWidth, kHeight, kPictureI420));
    Bytes output(kPictureBytes * 2);
    Bytes decoded(kPictureBytes);
    for (int i = 0; i < 3; ++i) {
        const Bytes in(raw.begin() + long(i * kPictureBytes),
                       raw.begin() + long((i + 1) * kPictureBytes));
        int type = -1;
        const int bytes = EncodeOne(*encoder, in, output, type);
        ASSERT_GT(bytes, 0) << i;
        EXPECT_FALSE(encoder->IsHardwareActive());
        ASSERT_GT(decoder->Decode(output.data(), bytes, decoded.data()), 0) << i;
        EXPECT_GE(PicturePsnr(in, decoded), 30.0) << i;
    }
    EXPECT_EQ(Driver().Count("nvEncEncodePicture"), 1);
    EXPECT_EQ(Driver().Held(), "");
}

TEST_F(NvidiaTest, EncoderRefusals) {
    struct Row {
        const char* name;
        unsigned int version;
        int width, height;
        bool hardware;
    };
    const unsigned int current = (NVENCAPI_MAJOR_VERSION << 4) | NVENCAPI_MINOR_VERSION;
    for (const Row& row : {Row{"an older encoder interface", current - 1, 640, 480, false},
                           Row{"at both minimums", current, 320, 240, false},
                           Row{"wider than the minimum", current, 352, 240, true}}) {
        SCOPED_TRACE(row.name);
        FakeNvScript script = OneCard();
        script.encodeVersion = row.version;
        Driver().Reset(script);
        EncoderPtr encoder = HardwareEncoder(row.width, row.height);
        ASSERT_NE(encoder, nullptr) << "x264 opens in any case";
        EXPECT_EQ(encoder->IsHardwareActive(), row.hardware);
    }
}

// The driver's libraries are opened by soname only: a name with a folder in it,
// even one that exists, is refused.
TEST(NvidiaDriverLibrary, OnlySonamesAreOpened) {
    v7::platform::DriverLibrary library;
    EXPECT_FALSE(library.Open("./libcuda.so.1"));
    EXPECT_FALSE(library.Open("tests/fake_nvidia/libcuda.so.1"));
    EXPECT_FALSE(library.Open("/lib/x86_64-linux-gnu/libc.so.6"));
    EXPECT_FALSE(library.Open(""));
    EXPECT_TRUE(library.Open("libcuda.so.1"));
    EXPECT_NE(library.Find("cuInit"), nullptr);
    EXPECT_EQ(library.Find("cuNoSuchFunction"), nullptr);
}

// What the card gets: an IYUV surface with U before V whatever the input's
// order (a JPEG is converted to I420 for it). The stand-in codes the surface's
// first Y, U and V bytes.
TEST_F(NvidiaTest, EncoderSurfaceFormatFollowsTheInput) {
    const Bytes& rgb = TestPictureRgb(kWidth, kHeight);
    const Bytes i420 =
        FfmpegConvert(rgb, {0, "rgb24", kWidth, kHeight}, {{kPictureI420, "", kWidth, kHeight}})[0];
    const size_t luma = size_t(kWidth) * kHeight;
    Bytes yv12 = i420;
    std::copy(i420.begin() + long(luma), i420.begin() + long(luma + luma / 4),
              yv12.begin() + long(luma + luma / 4));
    std::copy(i420.begin() + long(luma + luma / 4), i420.end(), yv12.begin() + long(luma));
    const std::string jpegPath = TempPath("hardware-input.jpg");
    ASSERT_TRUE(WriteBytes(jpegPath + ".rgb", rgb));
    ASSERT_TRUE(RunTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                         "-pix_fmt", "rgb24", "-s", "640x480", "-i", jpegPath + ".rgb", "-pix_fmt",
                         "yuvj420p", "-frames:v", "1", jpegPath}));
    const Bytes jpeg = ReadBytes(jpegPath);
    struct Row {
        int format;
        const Bytes* input;
        int tolerance;  // the JPEG's picture, decoded, is near the original's
    };
    for (const Row& row :
         {Row{kPictureI420, &i420, 0}, Row{kPictureYV12, &yv12, 0}, Row{kPictureMJPG, &jpeg, 12}}) {
        SCOPED_TRACE(row.format);
        Driver().Reset(OneCard());
        EncoderPtr encoder(CreateVideoEncoder(2));
        encoder->SetHardware(true, 320, 240);
        ASSERT_TRUE(encoder->Open(kWidth, kHeight, 500, row.format, 15, 4, 2, true, 0, 0));
        ASSERT_TRUE(encoder->IsHardwareActive());
        Bytes output(8000);
        int type = -1;
        EXPECT_EQ(EncodeOne(*encoder, *row.input, output, type), 5000);
        EXPECT_EQ(Driver().Count("nvEncRegisterResource 640x480 pitch 640 format 256"), 1);
        EXPECT_NEAR(output[5], i420[0], row.tolerance);
        EXPECT_NEAR(output[6], i420[luma], row.tolerance);
        EXPECT_NEAR(output[7], i420[luma + luma / 4], row.tolerance);
    }
}

namespace {

std::vector<std::string> g_traced;

// The trace lines written while it lives (the encoder's calls here run on the
// test's thread).
struct TraceCapture {
    TraceCapture() {
        g_traced.clear();
        v7::platform::SendDebugTraceTo([](const std::string& line) { g_traced.push_back(line); });
    }
    ~TraceCapture() { v7::platform::SendDebugTraceTo(nullptr); }
    int Count(const std::string& text) const {
        int count = 0;
        for (const std::string& line : g_traced)
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
};

}  // namespace

// Reset on the card makes its encode session again with the new rate, interval
// and bitrate; a card that no longer encodes, or refuses the new settings,
// leaves the encoder closed with nothing held, and says so once in the trace.
TEST_F(NvidiaTest, ResetMakesTheEncoderAgain) {
    Driver().Reset(OneCard());
    EncoderPtr encoder = HardwareEncoder(kWidth, kHeight);
    ASSERT_TRUE(encoder && encoder->IsHardwareActive());
    Driver().Reset(OneCard());
    ASSERT_TRUE(encoder->Reset(300, 10, 2));
    EXPECT_EQ(Driver().Count("nvEncDestroyEncoder"), 1);
    EXPECT_EQ(Driver().Count("NvEncodeAPIGetMaxSupportedVersion"), 1);
    EXPECT_EQ(Driver().Count("nvEncInitializeEncoder"), 1);
    EXPECT_EQ(LastLine("nvEncInitializeEncoder"),
              SessionSettings(kWidth, kHeight, 10, 20, 270000, 390000, true));
    EXPECT_EQ(Driver().Count("nvEncGetSequenceParams"), 1);
    EXPECT_EQ(Driver().Held(), kHeldWhileOpen);
    FakeNvScript older = OneCard();
    older.encodeVersion = 0;
    for (const FakeNvScript& refusing : {older, Refusing("nvEncInitializeEncoder")}) {
        SCOPED_TRACE(refusing.refuse);
        Driver().Reset(OneCard());
        encoder = HardwareEncoder(kWidth, kHeight);
        ASSERT_TRUE(encoder && encoder->IsHardwareActive());
        Driver().Reset(refusing);
        TraceCapture trace;
        EXPECT_FALSE(encoder->Reset(300, 10, 2));
        EXPECT_FALSE(encoder->IsOpen());
        EXPECT_EQ(Driver().Held(), "");
        EXPECT_EQ(
            trace.Count("video-codec: the hardware encoder did not take 300 kbit/s at 10 frames/s"),
            1);
    }
}

namespace {

constexpr const char* kEncodeHelperOutput = "V7_NVIDIA_ENCODE_OUTPUT";
constexpr int kHelperFrames = 10;

}  // namespace

// Runs in a child process started by the test below, on a library path of that
// test's choosing: encodes the test pattern with the hardware switch on into
// the file the environment names, and writes beside it whether the card coded
// it. The stand-in, when it is on the path, plays one card.
TEST(NvidiaEncodeHelper, EncodeTheTestPattern) {
    const char* path = std::getenv(kEncodeHelperOutput);
    if (path == nullptr) GTEST_SKIP() << "only as the helper of the library path test";
    if (Driver().Ready()) Driver().Reset(OneCard());
    EncoderPtr encoder = HardwareEncoder(kWidth, kHeight);
    ASSERT_NE(encoder, nullptr);
    const Bytes raw = RawTestVideo(kWidth, kHeight, 15, kHelperFrames);
    Bytes stream;
    Bytes output(kPictureBytes * 2);
    for (int i = 0; i < kHelperFrames; ++i) {
        const Bytes in(raw.begin() + long(i * kPictureBytes),
                       raw.begin() + long((i + 1) * kPictureBytes));
        int type = -1;
        const int bytes = EncodeOne(*encoder, in, output, type);
        ASSERT_GT(bytes, 0) << i;
        stream.insert(stream.end(), output.begin(), output.begin() + bytes);
    }
    ASSERT_TRUE(WriteBytes(path, stream));
    std::ofstream(std::string(path) + ".mode")
        << (encoder->IsHardwareActive() ? "hardware" : "software");
}

// The same encode with the stand-in on the library path and with a library
// path that holds no driver at all: the card's bytes, then x264's, a stream
// FFmpeg decodes into the pictures given.
TEST(NvidiaEncodeLibraryPath, WithoutTheLibraryTheSameEncodeIsSoftware) {
    const char* standIn = std::getenv("LD_LIBRARY_PATH");
    ASSERT_NE(standIn, nullptr) << "the stand-in driver is not on the library path";
    const std::string empty = TempPath("no-driver");
    std::filesystem::create_directories(empty);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string filter = "--gtest_filter=NvidiaEncodeHelper.EncodeTheTestPattern";
    const Bytes raw = RawTestVideo(kWidth, kHeight, 15, kHelperFrames);
    struct Row {
        const char* name;
        std::string folder;
        bool hardware;
    };
    for (const Row& row : {Row{"stand-in", standIn, true}, Row{"no driver", empty, false}}) {
        SCOPED_TRACE(row.name);
        const std::string output =
            TempPath(std::string("library-path-") + (row.hardware ? "card" : "none") + ".h264");
        const std::string libraryPath = "LD_LIBRARY_PATH=" + row.folder;
        const std::string outputVariable = std::string(kEncodeHelperOutput) + "=" + output;
        std::vector<char*> envp;
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (std::strncmp(*entry, "LD_LIBRARY_PATH=", 16) != 0) envp.push_back(*entry);
        envp.push_back(const_cast<char*>(libraryPath.c_str()));
        envp.push_back(const_cast<char*>(outputVariable.c_str()));
        envp.push_back(nullptr);
        std::vector<char*> argv = {const_cast<char*>(self.c_str()),
                                   const_cast<char*>(filter.c_str()), nullptr};
        // Its own report would mix into this one's.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, self.c_str(), &quiet, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&quiet);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the helper failed: " << status;
        std::ifstream modeFile(output + ".mode");
        std::string mode;
        modeFile >> mode;
        EXPECT_EQ(mode, row.hardware ? "hardware" : "software");
        const Bytes stream = ReadBytes(output);
        if (row.hardware) {
            EXPECT_EQ(stream.size(), size_t(kHelperFrames) * 5000);
            continue;
        }
        const std::vector<Bytes> decoded = SplitPictures(
            FfmpegDecodeTo(output, {kPictureI420}, kWidth, kHeight)[0], kPictureBytes);
        ASSERT_EQ(decoded.size(), size_t(kHelperFrames));
        for (int i = 0; i < kHelperFrames; ++i) {
            const Bytes in(raw.begin() + long(i * kPictureBytes),
                           raw.begin() + long((i + 1) * kPictureBytes));
            EXPECT_GE(PicturePsnr(in, decoded[size_t(i)]), 30.0) << i;
        }
    }
}

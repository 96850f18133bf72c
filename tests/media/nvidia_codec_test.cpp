// The NVIDIA card's H.264 paths against the stand-in driver (tests/media/
// fake_nvidia), found by soname through this program's library path: which
// cards and drivers are refused and for how long, the card's pictures, the
// encoder's parameters in order, and the fall-backs to FFmpeg and x264 with the
// same bytes. There is no card here: these paths run against the stand-in only.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "fake_nvidia/fake_nvidia.h"
#include "media/picture/picture_format.h"
#include "media/video_codec/nvidia_decode.h"
#include "media/video_codec/video_decoder_h264.h"
#include "media/video_codec/video_encoder_x264.h"
#include "media_tools.h"
#include "picture_signal.h"
#include "platform/nvidia_driver.h"
#include "video_streams.h"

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
        m_picture = reinterpret_cast<FakeNvSetPictureFunction*>(dlsym(m_handle, "FakeNvSetPicture"));
    }
    bool Ready() const { return m_reset && m_journal && m_picture; }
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

private:
    void* m_handle = nullptr;
    FakeNvResetFunction* m_reset = nullptr;
    FakeNvJournalFunction* m_journal = nullptr;
    FakeNvSetPictureFunction* m_picture = nullptr;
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
    script.encodeCaps = 0;
    script.frameDone = 1;
    script.codedBytes = 5000;
    script.pictureType = 1;
    script.gpuCount = 1;
    script.gpus[0] = Device(name, 2, 1);
    script.highestOffload = 16;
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
    for (int row = 0; row < 240; ++row) std::memcpy(&nv12[size_t(row) * pitch], &raw[size_t(row) * 320], 320);
    for (int row = 0; row < 120; ++row)
        for (int x = 0; x < 160; ++x) {
            nv12[size_t(240 + row) * pitch + 2 * x] = raw[luma + size_t(row) * 160 + x];
            nv12[size_t(240 + row) * pitch + 2 * x + 1] = raw[luma + luma / 4 + size_t(row) * 160 + x];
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

DecoderPtr HardwareDecoder(int width, int height, int minWidth = 320, int minHeight = 240, int format = kPictureI420) {
    DecoderPtr decoder(CreateVideoDecoder(2));
    decoder->SetHardware(true, minWidth, minHeight);
    if (!decoder->Open(width, height, format)) return nullptr;
    return decoder;
}

bool OnCard(const DecoderPtr& decoder) { return static_cast<CH264Decoder&>(*decoder).IsHardwareActive(); }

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
        {"card 285, driver 301.42", OneCard(), KernelModule("301.42"), 320, 240, 320, 240, false, false},
        {"card 285, driver 301.43", OneCard(), KernelModule("301.43"), 320, 240, 320, 240, true, true},
        {"card 285, driver 296.09", OneCard(), KernelModule("296.09"), 320, 240, 320, 240, true, true},
        {"card 460, driver 300.00", OneCard("Card 460"), KernelModule("300.00"), 320, 240, 320, 240, true, true},
        {"card 285, driver 296.10", OneCard(), KernelModule("296.10"), 320, 240, 320, 240, false, false},
        {"no version in the description", OneCard(), "NVRM: a driver without a number\n", 320, 240, 320, 240, false,
         true},
        {"no version text at all", OneCard(), "", 320, 240, 320, 240, false, false},
        {"a second device of capability 1.0", secondOld, KernelModule("301.43"), 320, 240, 320, 240, false, false},
        {"no device", FakeNvScript{}, KernelModule("301.43"), 320, 240, 320, 240, false, false},
        {"320x180 under 640x480", OneCard(), KernelModule("301.43"), 320, 180, 640, 480, false, true},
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
                                  : row.stillAllowed                                    ? 2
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
        FfmpegConvert(i420, {kPictureI420, "", 320, 240}, {{kPictureRGB24, "", 320, 240}})[0], kPictureRGB24, 240);
    EXPECT_GE(PicturePsnr(reference, Bytes(rgb.data(), rgb.data() + reference.size())), 30.0);
    EXPECT_TRUE(rgb.GuardIntact());
}

// The parser fails (or the stream's size is not the decoder's): FFmpeg decodes
// the same bytes, and this decoder never goes back to the card.
TEST_F(NvidiaTest, ACardFailureDecodesTheSameBytesInSoftware) {
    const std::string path = TempPath("nvidia-fallback.h264");
    ASSERT_TRUE(MakeTestStream(path, 320, 240, 5, {"-c:v", "libx264", "-profile:v", "baseline"}, "h264"));
    const std::vector<Bytes> packets = StreamPackets(path);
    const size_t bytes = 320 * 240 * 3 / 2;
    const std::vector<Bytes> reference = SplitPictures(FfmpegDecodeTo(path, {kPictureI420}, 320, 240)[0], bytes);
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
    for (const Row& row : {Row{1, 0, 8}, Row{1, 1, 8}, Row{1, 2, 8}, Row{1, 3, 8}, Row{2, 0, 32}, Row{2, 1, 48},
                           Row{3, 0, -1}, Row{1, 4, -1}}) {
        EXPECT_EQ(CoresPerMultiprocessor(row.major, row.minor), row.cores) << row.major << "." << row.minor;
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
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "MapSMtoCores undefined SMversion 3.0!\n");
}

namespace {

EncoderPtr HardwareEncoder(int width, int height, int minWidth = 320, int minHeight = 240) {
    EncoderPtr encoder(CreateVideoEncoder(2));
    encoder->SetHardware(true, minWidth, minHeight);
    if (!encoder->Open(width, height, 500, kPictureI420, 15, 4, 2, true, 0, 0)) return nullptr;
    return encoder;
}

}  // namespace

TEST_F(NvidiaTest, EncoderParametersAreSetInOrder) {
    FakeNvScript script = OneCard();
    script.gpuCount = 2;
    script.gpus[0] = Device("Card 285", 1, 3);
    script.gpus[1] = Device("Card 460", 2, 1);  // 48 cores a multiprocessor: the faster one
    script.highestOffload = 8;
    Driver().Reset(script);
    EncoderPtr encoder = HardwareEncoder(640, 480);
    ASSERT_NE(encoder, nullptr);
    EXPECT_TRUE(encoder->IsHardwareActive());
    std::vector<std::string> set;
    for (const std::string& line : Driver().Journal())
        if (line.rfind("NVSetParamValue", 0) == 0 || line.rfind("NVSetCodec", 0) == 0) set.push_back(line);
    const std::vector<std::string> expected = {
        "NVSetCodec 4",
        "NVSetParamValue 43 1",
        "NVSetParamValue 38 8",
        "NVSetParamValue 1 640 480",
        "NVSetParamValue 21 640 480",
        "NVSetParamValue 2 640 480 0",
        "NVSetParamValue 3 0",
        "NVSetParamValue 4 1",
        "NVSetParamValue 5 60",
        "NVSetParamValue 6 0",
        "NVSetParamValue 7 1",
        "NVSetParamValue 8 450000",
        "NVSetParamValue 9 650000",
        "NVSetParamValue 10 25",
        "NVSetParamValue 11 28",
        "NVSetParamValue 12 31",
        "NVSetParamValue 13 15000 1000",
        "NVSetParamValue 14 1",
        "NVSetParamValue 15 65357",
        "NVSetParamValue 16 0",
        "NVSetParamValue 17 0",
        "NVSetParamValue 18 0",
        "NVSetParamValue 19 1",
        "NVSetParamValue 20 2",
        "NVSetParamValue 34 0",
        "NVSetParamValue 35 0",
        "NVSetParamValue 36 0",
    };
    EXPECT_EQ(set, expected);

    // The parameter sets without their 16-bit lengths.
    uint8_t sps[32];
    uint8_t pps[32];
    int spsLength = sizeof sps;
    int ppsLength = sizeof pps;
    ASSERT_TRUE(encoder->GetHeaders(sps, spsLength, pps, ppsLength));
    EXPECT_TRUE(Bytes(sps, sps + spsLength) == (Bytes{0x67, 0x42, 0x00, 0x1e}));
    EXPECT_TRUE(Bytes(pps, pps + ppsLength) == (Bytes{0x68, 0xce, 0x38}));

    // A coded frame: the card's bytes and picture type; one byte short gives -3.
    const Bytes picture(640 * 480 * 3 / 2, 0x42);
    Bytes output(8000);
    int type = -1;
    ASSERT_EQ(encoder->Encode(picture.data(), int(picture.size()), output.data(), int(output.size()), type), 5000);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(output[4], 0x65);
    EXPECT_EQ(output[4999], 0x42);
    GuardedOutput small(4999);
    EXPECT_EQ(encoder->Encode(picture.data(), int(picture.size()), small.data(), small.capacity(), type), -3);
    EXPECT_TRUE(small.GuardIntact());
    EXPECT_EQ(Driver().Count("NVEncodeFrame 640x480 pitch 640 surface 4 structure 3 flags 0"), 2);
}

TEST_F(NvidiaTest, EncoderRefusals) {
    struct Row {
        const char* name;
        int caps;
        int width, height;
        bool hardware;
    };
    for (const Row& row : {Row{"caps below 0", -1, 640, 480, false}, Row{"at both minimums", 0, 320, 240, false},
                           Row{"wider than the minimum", 0, 352, 240, true}}) {
        SCOPED_TRACE(row.name);
        FakeNvScript script = OneCard();
        script.encodeCaps = row.caps;
        Driver().Reset(script);
        EncoderPtr encoder = HardwareEncoder(row.width, row.height);
        ASSERT_NE(encoder, nullptr) << "x264 opens in any case";
        EXPECT_EQ(encoder->IsHardwareActive(), row.hardware);
    }
}

// The card never finishes the frame: after 2 000 waits the same picture comes
// from x264, and so do the frames after it.
TEST_F(NvidiaTest, AFrameTheCardNeverFinishesComesFromX264) {
    FakeNvScript script = OneCard();
    script.frameDone = 0;
    Driver().Reset(script);
    EncoderPtr encoder = HardwareEncoder(640, 480);
    ASSERT_TRUE(encoder && encoder->IsHardwareActive());
    const Bytes raw = RawTestVideo(640, 480, 15, 3);
    const size_t picture = 640 * 480 * 3 / 2;
    DecoderPtr decoder(CreateVideoDecoder(2));
    ASSERT_TRUE(decoder->Open(640, 480, kPictureI420));
    Bytes output(picture * 2);
    Bytes decoded(picture);
    for (int i = 0; i < 3; ++i) {
        const Bytes in(raw.begin() + long(i * picture), raw.begin() + long((i + 1) * picture));
        int type = -1;
        const int bytes = encoder->Encode(in.data(), int(in.size()), output.data(), int(output.size()), type);
        ASSERT_GT(bytes, 0) << i;
        EXPECT_FALSE(encoder->IsHardwareActive());
        ASSERT_GT(decoder->Decode(output.data(), bytes, decoded.data()), 0) << i;
        EXPECT_GE(PicturePsnr(in, decoded), 30.0) << i;
    }
    EXPECT_EQ(Driver().Count("NVEncodeFrame"), 1);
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

// What the card is told it gets: YV12 for YV12 input, IYUV for the rest (a JPEG
// is converted to I420 for it).
TEST_F(NvidiaTest, EncoderSurfaceFormatFollowsTheInput) {
    const Bytes& rgb = TestPictureRgb(640, 480);
    const std::vector<Bytes> converted = FfmpegConvert(rgb, {0, "rgb24", 640, 480}, {{kPictureI420, "", 640, 480}});
    const std::string jpegPath = TempPath("hardware-input.jpg");
    ASSERT_TRUE(WriteBytes(jpegPath + ".rgb", rgb));
    ASSERT_TRUE(RunTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24",
                         "-s", "640x480", "-i", jpegPath + ".rgb", "-pix_fmt", "yuvj420p", "-frames:v", "1", jpegPath}));
    const Bytes jpeg = ReadBytes(jpegPath);
    struct Row {
        int format;
        const Bytes* input;
        int surface;
    };
    for (const Row& row : {Row{kPictureI420, &converted[0], 4}, Row{kPictureYV12, &converted[0], 2},
                           Row{kPictureMJPG, &jpeg, 4}}) {
        SCOPED_TRACE(row.format);
        Driver().Reset(OneCard());
        EncoderPtr encoder(CreateVideoEncoder(2));
        encoder->SetHardware(true, 320, 240);
        ASSERT_TRUE(encoder->Open(640, 480, 500, row.format, 15, 4, 2, true, 0, 0));
        ASSERT_TRUE(encoder->IsHardwareActive());
        Bytes output(8000);
        int type = -1;
        EXPECT_EQ(encoder->Encode(row.input->data(), int(row.input->size()), output.data(), int(output.size()), type),
                  5000);
        EXPECT_EQ(Driver().Count("NVEncodeFrame 640x480 pitch 640 surface " + std::to_string(row.surface)), 1);
        // The fake codes the picture's first luma byte: the JPEG's, decoded, is near the original's.
        EXPECT_NEAR(output[4999], converted[0][0], 12);
    }
}

// Reset on the card makes its encoder again with the new rate, interval and
// bitrate; x264 in software reopens with them.
TEST_F(NvidiaTest, ResetMakesTheEncoderAgain) {
    Driver().Reset(OneCard());
    EncoderPtr encoder = HardwareEncoder(640, 480);
    ASSERT_TRUE(encoder && encoder->IsHardwareActive());
    Driver().Reset(OneCard());
    ASSERT_TRUE(encoder->Reset(300, 10, 2));
    EXPECT_EQ(Driver().Count("NVDestroyEncoder"), 1);
    EXPECT_EQ(Driver().Count("NVGetHWEncodeCaps"), 1);
    EXPECT_EQ(Driver().Count("NVSetParamValue 5 20"), 1);
    EXPECT_EQ(Driver().Count("NVSetParamValue 8 270000"), 1);
    EXPECT_EQ(Driver().Count("NVCreateHWEncoder"), 1);
    EXPECT_EQ(Driver().Count("NVGetSPSPPS"), 1);
    // A card that stops encoding leaves the encoder closed.
    FakeNvScript refusing = OneCard();
    refusing.encodeCaps = -1;
    Driver().Reset(refusing);
    EXPECT_FALSE(encoder->Reset(300, 10, 2));
    EXPECT_FALSE(encoder->IsOpen());
}

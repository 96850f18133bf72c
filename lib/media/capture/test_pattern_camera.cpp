/*
 * Draws a synthetic camera picture in I420 and serves it as YUYV or MJPEG frames. For each frame
 * FillFrame has DrawTestPattern paint into m_picture, then either interleaves the planes into YUYV
 * or passes them to Encode, which keeps one FFmpeg encoder open between frames. The low 16 bits of
 * the frame number are painted as blocks along the top, and ReadTestPatternFrame recovers them
 * from luma alone. Drawer and reader both take their geometry from BlockWidth and
 * TestPatternCodeRows, so a change to either moves both sides together.
 */
#include "media/capture/test_pattern_camera.h"

#include <algorithm>
#include <cstring>

#include "media/capture/capture_nodes.h"
#include "media/capture/in_process_device.h"
#include "media/codec/ffmpeg_codec.h"

namespace v7::media {
namespace {

struct Yuv {
    uint8_t y, u, v;
};
// 75 % colour bars, BT.601 limited range.
constexpr Yuv kBars[8] = {{180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
                          {84, 184, 198},  {65, 100, 212}, {35, 212, 114}, {16, 128, 128}};

// Scrambles a 32-bit value with steps that can each be undone (xor-shifts and multiplications by
// odd numbers), so different inputs give different outputs. The same input gives the same output,
// which makes the noise repeatable for a given frame number.
uint32_t Mix(uint32_t value) {
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    value ^= value >> 16;
    return value;
}

// The default limits are the limited-range luma span; the JPEG path passes 0 and 255 instead.
uint8_t Clamp(int value, int low = 16, int high = 235) {
    return static_cast<uint8_t>(std::clamp(value, low, high));
}

// A twentieth of the width leaves room for 16 code blocks with a margin of two on each side: 640
// gives 32, so the code spans columns 64 to 575. The minimum of 1 keeps the division by the block
// width valid in very narrow pictures.
int BlockWidth(int width) { return std::max(1, width / 20); }

class TestPatternCamera final : public CInProcessCaptureDevice {
public:
    TestPatternCamera() : CInProcessCaptureDevice(Spec()) {
        if (auto clock = TestCameraClock()) SetClock(std::move(clock));
    }

private:
    // Static because it runs to build the base class's argument, before any member of this class
    // has been constructed.
    static InProcessDeviceSpec Spec() {
        InProcessDeviceSpec camera;
        camera.driver = "v7-test-pattern";
        camera.card = kTestCameraName;
        camera.busInfo = "platform:v7-test-pattern";
        const uint32_t rate = static_cast<uint32_t>(TestCameraFrameRate());
        InProcessFormat yuyv;
        yuyv.fourcc = V4L2_PIX_FMT_YUYV;
        yuyv.description = "YUYV 4:2:2";
        yuyv.sizes = {{640, 480, {rate}}, {320, 240, {rate}}};
        InProcessFormat mjpg;
        mjpg.fourcc = V4L2_PIX_FMT_MJPEG;
        mjpg.description = "Motion-JPEG";
        mjpg.sizes = {{1280, 720, {rate}}};
        camera.formats = {yuyv, mjpg};
        camera.inputs = {"Camera 1", "Camera 2"};
        InProcessControl brightness;
        brightness.id = kTestCameraBrightness;
        brightness.name = "Brightness";
        brightness.minimum = 0;
        brightness.maximum = 255;
        brightness.defaultValue = 128;
        InProcessControl pattern;
        pattern.id = kTestCameraPattern;
        pattern.type = V4L2_CTRL_TYPE_MENU;
        pattern.name = "Test Pattern";
        pattern.minimum = 0;
        pattern.maximum = 1;
        pattern.menu = {"Bars, square and noise", "Bars only"};
        camera.controls = {brightness, pattern};
        // A camera of one rate: asked for another, it keeps its own.
        camera.frameRateRule = 1;
        return camera;
    }

    // Returns the bytes written, or 0 when the frame doesn't fit or can't be encoded. A YUYV frame
    // of 640 x 480 with 1280 bytes a line gives 614400.
    size_t FillFrame(uint8_t* data, size_t capacity, uint32_t sequence,
                     const v4l2_pix_format& format) override {
        const int width = static_cast<int>(format.width);
        const int height = static_cast<int>(format.height);
        DrawTestPattern(m_picture, width, height, sequence,
                        ControlValueLocked(kTestCameraBrightness),
                        ControlValueLocked(kTestCameraPattern), CurrentInputLocked());
        if (format.pixelformat == V4L2_PIX_FMT_MJPEG) return Encode(data, capacity, width, height);
        const uint8_t* luma = m_picture.data();
        const uint8_t* u = luma + width * height;
        const uint8_t* v = u + width * height / 4;
        // The line length comes from the format and may exceed width * 2; padding bytes count
        // towards the size but are not written.
        const size_t line = format.bytesperline;
        if (line * static_cast<size_t>(height) > capacity) return 0;
        for (int row = 0; row < height; ++row) {
            uint8_t* out = data + line * static_cast<size_t>(row);
            const uint8_t* y = luma + static_cast<size_t>(row) * width;
            // I420 has one chroma row for two luma rows while YUYV carries chroma in each row, so
            // rows 0 and 1 both read chroma row 0.
            const size_t chroma = static_cast<size_t>(row / 2) * (width / 2);
            for (int x = 0; x < width; x += 2) {
                out[2 * x] = y[x];
                out[2 * x + 1] = u[chroma + x / 2];
                out[2 * x + 2] = y[x + 1];
                out[2 * x + 3] = v[chroma + x / 2];
            }
        }
        return line * static_cast<size_t>(height);
    }

    size_t Encode(uint8_t* data, size_t capacity, int width, int height) {
        // Opening an encoder is costly, so it is kept and replaced only when the picture size
        // changes.
        if (!m_encoder || m_encoder->width != width || m_encoder->height != height) {
            m_encoder = OpenCodecContext(avcodec_find_encoder(AV_CODEC_ID_MJPEG),
                                         [&](AVCodecContext& context) {
                                             context.width = width;
                                             context.height = height;
                                             context.pix_fmt = AV_PIX_FMT_YUVJ420P;
                                             context.time_base = {1, 30};
                                             // Selects a fixed quantiser in place of a bit-rate
                                             // target, so JPEG size follows picture content; the
                                             // noise band makes frames larger.
                                             context.flags |= AV_CODEC_FLAG_QSCALE;
                                             context.global_quality = FF_QP2LAMBDA * 2;
                                         });
            m_frame.reset(av_frame_alloc());
            m_packet.reset(av_packet_alloc());
            if (!m_encoder || !m_frame || !m_packet) return 0;
            // Format and size must be set before av_frame_get_buffer, which derives the plane
            // layout from them.
            m_frame->format = AV_PIX_FMT_YUVJ420P;
            m_frame->width = width;
            m_frame->height = height;
            if (av_frame_get_buffer(m_frame.get(), 0) < 0) return 0;
        }
        // The encoder may still hold a reference to the previous frame's buffers; this gives the
        // frame buffers of its own before they are overwritten.
        if (av_frame_make_writable(m_frame.get()) < 0) return 0;
        // The JPEG's samples are full range: the drawn limited-range values are stretched.
        const uint8_t* plane = m_picture.data();
        for (int p = 0; p < 3; ++p) {
            const int w = p == 0 ? width : width / 2;
            const int h = p == 0 ? height : height / 2;
            for (int row = 0; row < h; ++row) {
                uint8_t* out =
                    m_frame->data[p] + static_cast<ptrdiff_t>(row) * m_frame->linesize[p];
                for (int x = 0; x < w; ++x) {
                    // The drawn planes are packed without padding, so rows are w apart here, while
                    // the encoder's frame uses its own linesize.
                    const int value = plane[static_cast<size_t>(row) * w + x];
                    // Luma 16 becomes 0 and 235 becomes 255. Chroma is stretched around its
                    // neutral 128: 212 gives 84 * 255 / 224 = 95, hence 223.
                    out[x] = p == 0 ? Clamp((value - 16) * 255 / 219, 0, 255)
                                    : Clamp((value - 128) * 255 / 224 + 128, 0, 255);
                }
            }
            plane += static_cast<size_t>(w) * h;
        }
        // Timestamps count encoded frames, not the capture sequence, so they keep rising by one
        // even if sequence numbers skip.
        m_frame->pts = m_nPts++;
        if (avcodec_send_frame(m_encoder.get(), m_frame.get()) < 0) return 0;
        if (avcodec_receive_packet(m_encoder.get(), m_packet.get()) < 0) return 0;
        size_t used = 0;
        // A JPEG larger than the buffer is dropped whole and reported as 0, since a truncated one
        // would be of no use; the packet is released either way.
        if (static_cast<size_t>(m_packet->size) <= capacity) {
            std::memcpy(data, m_packet->data, static_cast<size_t>(m_packet->size));
            used = static_cast<size_t>(m_packet->size);
        }
        av_packet_unref(m_packet.get());
        return used;
    }

    // Holds the last drawn picture; assign reuses its storage while the size stays the same.
    std::vector<uint8_t> m_picture;
    CodecContextPtr m_encoder;
    FramePtr m_frame;
    PacketPtr m_packet;
    int64_t m_nPts = 0;
};

}  // namespace

std::unique_ptr<v7::platform::IV4l2Device> MakeTestPatternCamera() {
    return std::make_unique<TestPatternCamera>();
}

// Rounds down to a multiple of 8 with a minimum of 8: height 480 gives 16, 720 gives 24 and 240
// gives 8.
int TestPatternCodeRows(int height) { return std::max(8, height / 30 / 8 * 8); }

void DrawTestPattern(std::vector<uint8_t>& i420, int width, int height, uint32_t frame,
                     int brightness, int pattern, int input) {
    const size_t lumaSize = static_cast<size_t>(width) * height;
    i420.assign(lumaSize * 3 / 2, 128);
    uint8_t* luma = i420.data();
    uint8_t* u = luma + lumaSize;
    uint8_t* v = u + lumaSize / 4;
    const int offset = brightness - 128;
    const int codeRows = TestPatternCodeRows(height);
    // The noise band, the square's edges and its position are all rounded to even numbers, because
    // chroma is stored once per 2 x 2 pixels and an odd edge would put the wrong colour on
    // neighbouring pixels.
    const int noiseTop = height * 5 / 6 / 2 * 2;
    const int block = BlockWidth(width);
    const int square = height / 6 / 2 * 2;
    const int squareTop = height / 3 / 2 * 2;
    // The square moves 8 pixels a frame and wraps before its right edge leaves the picture: at 640
    // x 480 it is 80 wide, so it restarts after 560 / 8 = 70 frames. The lower bound of 2 keeps
    // the modulus from being zero.
    const int squareLeft =
        square > 0
            ? static_cast<int>((frame * 8U) % static_cast<uint32_t>(std::max(2, width - square))) /
                  2 * 2
            : 0;
    for (int row = 0; row < height; ++row) {
        uint8_t* y = luma + static_cast<size_t>(row) * width;
        for (int x = 0; x < width; ++x) {
            int value;
            Yuv colour{128, 128, 128};
            if (row < codeRows) {
                // Bit 0 is the leftmost block and holds the highest of the 16 bits. At width 640,
                // x = 70 gives 70 / 32 - 2 = 0, so it shows bit 15 of the frame number. Brightness
                // is not applied here, which keeps the code readable at any setting.
                const int bit = x / block - 2;
                const bool one = bit >= 0 && bit < 16 && ((frame >> (15 - bit)) & 1U) != 0;
                value = one ? 235 : 16;
            } else if (row >= noiseTop && pattern == 0) {
                value = Clamp(
                    16 +
                    static_cast<int>(
                        Mix(frame * 0x9E3779B9U ^ static_cast<uint32_t>(row * 4099 + x)) % 220) +
                    offset);
            } else {
                int bar = std::min(7, x * 8 / width);
                if (input == 1) bar = 7 - bar;
                colour = kBars[bar];
                const bool inSquare = pattern == 0 && row >= squareTop &&
                                      row < squareTop + square && x >= squareLeft &&
                                      x < squareLeft + square;
                if (inSquare) colour = {235, 128, 128};
                // Brightness shifts luma only: at 100 the offset is -28 and the white square drops
                // from 235 to 207, while at settings above 128 it stays at 235.
                value = Clamp(colour.y + offset);
            }
            y[x] = static_cast<uint8_t>(value);
            // The top-left pixel of each 2 x 2 group supplies the chroma for all four.
            if ((row & 1) == 0 && (x & 1) == 0) {
                const size_t c = static_cast<size_t>(row / 2) * (width / 2) + x / 2;
                u[c] = colour.u;
                v[c] = colour.v;
            }
        }
    }
}

// Averages the middle of each block, so that compression blur at the edges doesn't count. The
// result lies in 0..65535, so frame 65537 reads back as 1, and callers must compare modulo 65536.
int64_t ReadTestPatternFrame(const uint8_t* luma, int width, int height, int stride, int step) {
    if (luma == nullptr || width < 40 || height < 8) return -1;
    const int block = BlockWidth(width);
    const int rows = TestPatternCodeRows(height);
    int64_t frame = 0;
    for (int bit = 0; bit < 16; ++bit) {
        // The middle of the block, away from its edges.
        int sum = 0;
        int count = 0;
        for (int row = rows / 4; row < rows * 3 / 4; ++row)
            for (int x = (bit + 2) * block + block / 4; x < (bit + 3) * block - block / 4; ++x) {
                sum += luma[static_cast<size_t>(row) * stride + static_cast<size_t>(x) * step];
                ++count;
            }
        if (count == 0) return -1;
        const int mean = sum / count;
        // The wide gap accepts both ranges: black is 16 or 0 and white is 235 or 255, depending on
        // whether the picture went through the JPEG stretch.
        if (mean > 60 && mean < 190) return -1;  // neither black nor white: no code here
        // Bits arrive highest first: a code ending in 1, 0, 1 builds 1, then 2, then 5.
        frame = frame * 2 + (mean >= 190 ? 1 : 0);
    }
    return frame;
}

}  // namespace v7::media

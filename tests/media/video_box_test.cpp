// The box of shown streams on real renderers in windows of a private screen,
// as one table: adds of existing keys, decoding without a window, a window
// given mid-stream, windows set and taken away, a size change, a cleared preview, removal of the
// remote streams, display errors, the display format, and a remote size too large.

#include <gtest/gtest.h>

#include <wx/panel.h>

#include <functional>
#include <string>
#include <vector>

#include "media/picture/picture_format.h"
#include "media/render/video_render_imp.h"
#include "media/video_codec/video_decoder.h"
#include "media/video_session/video_session.h"
#include "media/video_session/video_session_box.h"
#include "picture_signal.h"
#include "video_session_fixtures.h"
#include "video_session_test_access.h"
#include "wx_test_app.h"

namespace {

using Frames = std::vector<std::vector<uint8_t>>;

// Encoded on the first call and kept, so the cases share one stream and must not change it. They
// index it up to frame 8 and use its last frame as a predicted one.
const Frames& Stream320() {
    static const Frames frames = v7test::PatternStream(320, 240, 12);
    return frames;
}

// A second size, for the case that changes the size of a running stream.
const Frames& Stream640() {
    static const Frames frames = v7test::PatternStream(640, 480, 4);
    return frames;
}

// True when the frame's slices are all P slices: the frame needs the pictures
// before it. Reads first_mb_in_slice and slice_type, each an Exp-Golomb code.
bool PredictedOnly(const std::vector<uint8_t>& frame) {
    // Counts the P slices found, so that a frame without any slice, an empty one included, does
    // not pass as predicted.
    int slices = 0;
    // Looks for the start code 00 00 01 with a header byte and at least one more byte behind it. A
    // four-byte start code 00 00 00 01 is matched from its second byte.
    for (size_t at = 0; at + 4 < frame.size(); ++at) {
        if (frame[at] != 0 || frame[at + 1] != 0 || frame[at + 2] != 1) continue;
        // The low five bits of the header byte are the NAL unit type: 0x65 gives 5, a slice of an
        // IDR picture, which needs no earlier picture; 0x41 gives 1, a slice of another picture.
        // Parameter sets and other units are passed over.
        const int type = frame[at + 3] & 0x1F;
        if (type == 5) return false;
        if (type != 1) continue;
        // The slice header starts right after the three start code bytes and the header byte; from
        // here the position is counted in bits.
        size_t bit = (at + 4) * 8;
        // Gives the bits from the highest of each byte down. Past the end of the frame it gives 1,
        // which ends the run of zeros in the code reader below.
        auto next = [&] {
            return bit / 8 < frame.size() ? (frame[bit / 8] >> (7 - bit++ % 8)) & 1 : 1;
        };
        // Counts zeros up to the first 1, then reads as many bits as there were zeros. The bits
        // 00110 have two zeros, then the 1, then 10: (1 << 2) - 1 + 2 = 5. The limit of 16 zeros
        // keeps the shift within an int on damaged data.
        auto code = [&] {
            int zeros = 0;
            while (next() == 0 && zeros < 16) ++zeros;
            int value = 0;
            for (int i = 0; i < zeros; ++i) value = value * 2 + next();
            return (1 << zeros) - 1 + value;
        };
        (void)code();
        if (code() % 5 != 0) return false;
        ++slices;
    }
    return slices > 0;
}

// Members are destroyed in reverse order, so the panels go before the box does. A failed Init is
// reported but does not stop the case, since a constructor cannot use the ASSERT macros.
struct BoxFixture {
    CVelVideoSessionBox box;
    v7test::PanelWindow window{"Box streams", 3, 320, 240};

    BoxFixture() { EXPECT_TRUE(box.Init()); }
    // Runs before the members are destroyed, so events still pending are handled while both the
    // box and the panels exist.
    ~BoxFixture() { v7test::RunEvents(20); }
    wxWindow* Panel(int i) { return window.panels[size_t(i)]; }
    // A count of 0 means the whole stream, and a larger count than there are frames is cut to it.
    // It starts at frame 0 on each call, so it cannot continue a stream. The size is handed over
    // apart from the frames, which lets a case announce one the frames do not have.
    void Feed(int16_t id, const Frames& frames, int width, int height, size_t count = 0) {
        if (count == 0) count = frames.size();
        for (size_t i = 0; i < count && i < frames.size(); ++i)
            box.DeliverRemoteFrame(id, 0, frames[i].data(), int(frames[i].size()), 2, width,
                                   height);
    }
    bool AddRemote(int16_t id) { return box.AddRemoteStream(id, 0, 2, 320, 240, false, 320, 240); }
    // -1 means the stream has no renderer, 0 that its renderer holds no picture; the cases rely on
    // telling them apart.
    int Length(int16_t id) {
        IVideoRenderBase* renderer = CVelVideoSessionBoxTestAccess::RendererOf(box, id, 0);
        return renderer != nullptr ? renderer->GetFrameLength() : -1;
    }
    // Polls instead of reading once, and looks the renderer up again on each try because a display
    // error can replace it. With a null host it still needs a renderer, one that has no window.
    bool HostIs(int16_t id, wxWindow* host) {
        return v7test::RunUntil([&] {
            IVideoRenderBase* renderer = CVelVideoSessionBoxTestAccess::RendererOf(box, id, 0);
            return renderer != nullptr && renderer->GetHostWindow() == host;
        });
    }
    // Whether stream `id` decoded every frame that `twin`, fed the same frames in a
    // window throughout, decoded: both are given the predicted frame `next`, whose
    // picture is built on those before it, and show the same picture.
    bool DecodedAsTwin(int16_t id, int16_t twin, const std::vector<uint8_t>& next) {
        // This advances both streams by one frame, so a case that goes on afterwards has to count
        // `next` as already fed.
        for (int16_t s : {id, twin})
            box.DeliverRemoteFrame(s, 0, next.data(), int(next.size()), 2, 320, 240);
        std::vector<uint8_t> pictures[2];
        int formats[2] = {};
        int width = 0;
        int height = 0;
        if (!CVelVideoSessionBoxTestAccess::CopyPicture(box, id, 0, pictures[0], formats[0], width,
                                                        height) ||
            !CVelVideoSessionBoxTestAccess::CopyPicture(box, twin, 0, pictures[1], formats[1],
                                                        width, height))
            return false;
        // The formats are compared first because the PSNR reads both pictures in one format; 99
        // stands for equal pictures.
        return formats[0] == formats[1] &&
               v7test::PicturePsnr(pictures[1], pictures[0], formats[0]) == 99;
    }
    std::vector<uint8_t> Picture() {
        std::vector<uint8_t> picture;
        v7::media::DrawTestPattern(picture, 320, 240, 3);
        return picture;
    }
};

// The name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits and underscores.
struct BoxCase {
    const char* name;
    std::function<void(BoxFixture&)> run;
};

// Each case gets a fixture of its own, so their order does not matter. The lambdas return void, as
// the ASSERT macros require: a failed one leaves the lambda and so ends the case.
const BoxCase kBoxCases[] = {
    {"LocalAddOfAnExistingKeyKeepsIt",
     [](BoxFixture& f) {
         // Counts only the key (1, 0); an event for another key adds 0.
         struct Listener : IVelVideoSessionStreamEvent {
             int added = 0;
             void OnLocalStreamAdded(int16_t id, int16_t subId) override {
                 added += id == 1 && subId == 0;
             }
         } listener;
         f.box.SetStreamListener(&listener);
         ASSERT_TRUE(f.box.AddLocalStream(1, 0, kPictureI420, 320, 240));
         EXPECT_EQ(listener.added, 1);
         IVideoRenderBase* renderer = CVelVideoSessionBoxTestAccess::RendererOf(f.box, 1, 0);
         // The second add asks for another format and size and still succeeds, but the renderer,
         // the stream count and the 320x240 size checked below stay those of the first.
         EXPECT_TRUE(f.box.AddLocalStream(1, 0, kPictureYUY2, 640, 480));
         EXPECT_EQ(CVelVideoSessionBoxTestAccess::RendererOf(f.box, 1, 0), renderer);
         EXPECT_EQ(CVelVideoSessionBoxTestAccess::StreamCount(f.box), 1);
         EXPECT_EQ(listener.added, 1);
         // The listener lives on this lambda's stack and the box outlives it, so it is taken away
         // here.
         f.box.SetStreamListener(nullptr);
         int width = 0;
         int height = 0;
         renderer->GetSize(&width, &height);
         EXPECT_EQ(width, 320);
         EXPECT_EQ(height, 240);
     }},
    {"RemoteAddOfAnExistingKeyFails",
     [](BoxFixture& f) {
         ASSERT_TRUE(f.AddRemote(2));
         CVideoDecoder* decoder = CVelVideoSessionBoxTestAccess::DecoderOf(f.box, 2, 0);
         EXPECT_FALSE(f.AddRemote(2));
         EXPECT_EQ(CVelVideoSessionBoxTestAccess::DecoderOf(f.box, 2, 0), decoder);
         ASSERT_TRUE(f.box.AddLocalStream(1, 0, kPictureI420, 320, 240));
         // Local and remote streams share their keys: id 1 belongs to a preview, so a remote
         // stream cannot take it.
         EXPECT_FALSE(f.AddRemote(1));
         EXPECT_EQ(CVelVideoSessionBoxTestAccess::StreamCount(f.box), 2);
     }},
    {"FramesBeforeAWindowAreDecodedNotDrawn",
     [](BoxFixture& f) {
         const Frames& frames = Stream320();
         ASSERT_TRUE(PredictedOnly(frames.back()));
         ASSERT_TRUE(f.AddRemote(2));
         // The last frame is held back for the comparison. Being predicted, it gives the right
         // picture only if the frames before it were decoded.
         f.Feed(2, frames, 320, 240, frames.size() - 1);
         EXPECT_EQ(f.box.GetDisplayedStreamCount(), 0);
         EXPECT_EQ(f.Length(2), 0);
         // Given a window, its next picture is the one of a stream shown throughout.
         ASSERT_TRUE(f.AddRemote(3));
         ASSERT_TRUE(f.box.SetStreamWindow(3, 0, f.Panel(1)));
         f.Feed(3, frames, 320, 240, frames.size() - 1);
         ASSERT_TRUE(f.box.SetStreamWindow(2, 0, f.Panel(0)));
         EXPECT_TRUE(f.DecodedAsTwin(2, 3, frames.back()));
     }},
    {"AWindowGivenMidStreamShowsWhatAStreamShownThroughoutShows",
     [](BoxFixture& f) {
         // Stream 2 decodes without a window, stream 3 into one; 2 gets its
         // window between P frames, so its pictures go on from those before.
         const Frames& frames = Stream320();
         constexpr size_t kBound = 4;
         for (size_t i = kBound; i < frames.size(); ++i)
             ASSERT_TRUE(PredictedOnly(frames[i])) << "frame " << i;
         ASSERT_TRUE(f.AddRemote(2));
         ASSERT_TRUE(f.AddRemote(3));
         ASSERT_TRUE(f.box.SetStreamWindow(3, 0, f.Panel(1)));
         f.Feed(2, frames, 320, 240, kBound);
         f.Feed(3, frames, 320, 240, kBound);
         ASSERT_TRUE(f.box.SetStreamWindow(2, 0, f.Panel(0)));
         // Holds the picture of the previous round, so that two streams stuck on the same picture
         // do not pass as equal. It is empty in the first round, where the check says little.
         std::vector<uint8_t> before;
         for (size_t i = kBound; i < frames.size(); ++i) {
             for (int16_t id : {2, 3})
                 f.box.DeliverRemoteFrame(id, 0, frames[i].data(), int(frames[i].size()), 2, 320,
                                          240);
             std::vector<uint8_t> late;
             std::vector<uint8_t> throughout;
             int formats[2] = {};
             int width = 0;
             int height = 0;
             ASSERT_TRUE(CVelVideoSessionBoxTestAccess::CopyPicture(f.box, 2, 0, late, formats[0],
                                                                    width, height))
                 << "frame " << i;
             ASSERT_TRUE(CVelVideoSessionBoxTestAccess::CopyPicture(f.box, 3, 0, throughout,
                                                                    formats[1], width, height))
                 << "frame " << i;
             EXPECT_EQ(formats[0], formats[1]);
             EXPECT_EQ(v7test::PicturePsnr(throughout, late, formats[0]), 99) << "frame " << i;
             EXPECT_NE(late, before) << "frame " << i;
             before = late;
         }
     }},
    {"WindowNullWindowDrawsHidesAndDrawsAgain",
     [](BoxFixture& f) {
         // Stream 3, shown throughout in the third panel, takes every frame 2 takes.
         ASSERT_TRUE(f.AddRemote(3));
         ASSERT_TRUE(f.box.SetStreamWindow(3, 0, f.Panel(2)));
         // Frames [from, from + count) of the stream to both.
         auto feed = [&f](size_t from, size_t count) {
             // Unlike Feed this can start in mid-stream, and it keeps both streams at the same
             // frame.
             const Frames& frames = Stream320();
             for (size_t i = from; i < from + count && i < frames.size(); ++i)
                 for (int16_t id : {2, 3})
                     f.box.DeliverRemoteFrame(id, 0, frames[i].data(), int(frames[i].size()), 2,
                                              320, 240);
         };
         ASSERT_TRUE(f.AddRemote(2));
         ASSERT_TRUE(f.box.SetStreamWindow(2, 0, f.Panel(0)));
         f.box.ShowStream(2, 0);
         feed(0, 4);
         EXPECT_EQ(f.box.GetDisplayedStreamCount(), 2);
         EXPECT_GT(f.Length(2), 0);
         EXPECT_TRUE(f.HostIs(2, f.Panel(0)));

         // Predicted frames only, each built on the one before.
         ASSERT_TRUE(f.box.SetStreamWindow(2, 0, nullptr));
         // Frames 4 to 7 reach both streams, but only stream 3 has a window, hence the displayed
         // count of 1.
         feed(4, 4);
         EXPECT_EQ(f.box.GetDisplayedStreamCount(), 1);
         EXPECT_EQ(f.Length(2), 0);
         EXPECT_TRUE(f.HostIs(2, nullptr));

         // The frames without a window were decoded: the next predicted picture is 3's.
         ASSERT_TRUE(f.box.SetStreamWindow(2, 0, f.Panel(1)));
         f.box.ShowStream(2, 0);
         // Covers the four frames fed without a window and frame 8, compared next. An intra frame
         // among them would hide a gap in the decoding.
         for (size_t i = 4; i <= 8; ++i)
             ASSERT_TRUE(PredictedOnly(Stream320()[i])) << "frame " << i;
         EXPECT_TRUE(f.DecodedAsTwin(2, 3, Stream320()[8]));
         // Stream 2 alone starts again from frame 0, so from here on it can no longer be compared
         // with stream 3.
         f.Feed(2, Stream320(), 320, 240, 4);
         EXPECT_EQ(f.box.GetDisplayedStreamCount(), 2);
         EXPECT_GT(f.Length(2), 0);
         EXPECT_TRUE(f.HostIs(2, f.Panel(1)));
     }},
    {"NewSizeRemakesTheDecoderAndResizesTheRenderer",
     [](BoxFixture& f) {
         ASSERT_TRUE(f.AddRemote(2));
         ASSERT_TRUE(f.box.SetStreamWindow(2, 0, f.Panel(0)));
         f.Feed(2, Stream320(), 320, 240, 3);
         ASSERT_NE(CVelVideoSessionBoxTestAccess::DecoderOf(f.box, 2, 0), nullptr);
         EXPECT_EQ(CVelVideoSessionBoxTestAccess::DecoderOf(f.box, 2, 0)->GetWidth(), 320);
         f.Feed(2, Stream640(), 640, 480);
         ASSERT_NE(CVelVideoSessionBoxTestAccess::DecoderOf(f.box, 2, 0), nullptr);
         EXPECT_EQ(CVelVideoSessionBoxTestAccess::DecoderOf(f.box, 2, 0)->GetWidth(), 640);
         EXPECT_EQ(CVelVideoSessionBoxTestAccess::DecoderOf(f.box, 2, 0)->GetHeight(), 480);
         // The new decoder's pictures reach the renderer.
         std::vector<uint8_t> picture;
         int format = 0;
         int pictureWidth = 0;
         int pictureHeight = 0;
         ASSERT_TRUE(CVelVideoSessionBoxTestAccess::CopyPicture(f.box, 2, 0, picture, format,
                                                                pictureWidth, pictureHeight));
         EXPECT_EQ(pictureWidth, 640);
         EXPECT_EQ(pictureHeight, 480);
         int width = 0;
         int height = 0;
         CVelVideoSessionBoxTestAccess::RendererOf(f.box, 2, 0)->GetSize(&width, &height);
         EXPECT_EQ(width, 640);
         EXPECT_EQ(height, 480);
         // The renderer's length follows its own preferred format, which need not be the
         // decoder's; in I420 it would be 640 * 480 * 3 / 2 = 460800 bytes.
         EXPECT_EQ(f.Length(2),
                   int(GetPictureSize(
                       CVelVideoSessionBoxTestAccess::RendererOf(f.box, 2, 0)->GetPreferredFormat(),
                       640, 480)));
     }},
    {"SizeZeroClearsThePreview",
     [](BoxFixture& f) {
         ASSERT_TRUE(f.box.AddLocalStream(1, 0, kPictureI420, 320, 240));
         ASSERT_TRUE(f.box.SetStreamWindow(1, 0, f.Panel(0)));
         const std::vector<uint8_t> picture = f.Picture();
         f.box.DeliverLocalFrame(1, 0, picture.data(), int(picture.size()));
         EXPECT_GT(f.Length(1), 0);
         EXPECT_EQ(f.box.GetDisplayedStreamCount(), 1);
         // The pointer is still valid; the length of 0 alone clears the picture.
         f.box.DeliverLocalFrame(1, 0, picture.data(), 0);
         EXPECT_EQ(f.Length(1), 0);
     }},
    {"RemoveAllRemoteStreamsKeepsThePreviews",
     [](BoxFixture& f) {
         ASSERT_TRUE(f.box.AddLocalStream(1, 0, kPictureI420, 320, 240));
         // The same id with another subId is a stream of its own.
         ASSERT_TRUE(f.box.AddLocalStream(1, 1, kPictureYUY2, 320, 240));
         ASSERT_TRUE(f.AddRemote(2));
         ASSERT_TRUE(f.AddRemote(3));
         EXPECT_TRUE(f.box.RemoveAllRemoteStreams());
         EXPECT_EQ(CVelVideoSessionBoxTestAccess::StreamCount(f.box), 2);
         EXPECT_TRUE(f.box.HasStream(1, 0));
         EXPECT_TRUE(f.box.HasStream(1, 1));
         EXPECT_FALSE(f.box.HasStream(2, 0));
         EXPECT_FALSE(f.box.RemoveStream(3, 0));
     }},
    {"DisplayErrorOfType7OrWithoutRendererDoesNothing",
     [](BoxFixture& f) {
         ASSERT_TRUE(f.box.AddLocalStream(1, 0, kPictureI420, 320, 240));
         IVideoRenderBase* renderer = CVelVideoSessionBoxTestAccess::RendererOf(f.box, 1, 0);
         f.box.OnDisplayError(renderer, 7);
         f.box.OnDisplayError(renderer, 0);
         // Type 1 is the one that swaps a renderer in the next case, so here only the null
         // renderer makes the call do nothing.
         f.box.OnDisplayError(nullptr, 1);
         const std::vector<uint8_t> picture = f.Picture();
         // A swap is carried out by the next frame, so the renderer can be compared only after one
         // was delivered.
         f.box.DeliverLocalFrame(1, 0, picture.data(), int(picture.size()));
         EXPECT_EQ(CVelVideoSessionBoxTestAccess::RendererOf(f.box, 1, 0), renderer);
         EXPECT_GT(f.Length(1), 0);
     }},
    {"DisplayErrorOfType1SwapsTheRendererAndKeepsTheWindow",
     [](BoxFixture& f) {
         ASSERT_TRUE(f.AddRemote(2));
         ASSERT_TRUE(f.box.SetStreamWindow(2, 0, f.Panel(0)));
         ASSERT_TRUE(f.HostIs(2, f.Panel(0)));
         IVideoRenderBase* renderer = CVelVideoSessionBoxTestAccess::RendererOf(f.box, 2, 0);
         f.box.OnDisplayError(renderer, 1);
         EXPECT_EQ(CVelVideoSessionBoxTestAccess::RendererOf(f.box, 2, 0),
                   renderer);  // carried out by the next frame
         f.Feed(2, Stream320(), 320, 240, 2);
         // Looked up again, since the old pointer may no longer be used except to compare it.
         IVideoRenderBase* next = CVelVideoSessionBoxTestAccess::RendererOf(f.box, 2, 0);
         ASSERT_NE(next, renderer);
         EXPECT_EQ(static_cast<CVideoRenderImp*>(next)->RenderType(), 1);
         EXPECT_TRUE(f.HostIs(2, f.Panel(0)));
         f.box.ShowStream(2, 0);
         f.Feed(2, Stream320(), 320, 240, 3);
         EXPECT_GT(f.Length(2), 0);
     }},
    {"DisplayFormatZeroOverZeroDoesNothing",
     [](BoxFixture& f) {
         f.box.SetDisplayFormat(0);
         EXPECT_EQ(CVelVideoSessionBoxTestAccess::DisplayFormat(f.box), 0);
         ASSERT_TRUE(f.AddRemote(2));
         CVideoDecoder* decoder = CVelVideoSessionBoxTestAccess::DecoderOf(f.box, 2, 0);
         ASSERT_NE(decoder, nullptr);
         f.box.SetDisplayFormat(0);
         EXPECT_EQ(CVelVideoSessionBoxTestAccess::DecoderOf(f.box, 2, 0), decoder);
         // Another format rebuilds the decoder for it.
         f.box.SetDisplayFormat(kPictureI420);
         ASSERT_NE(CVelVideoSessionBoxTestAccess::DecoderOf(f.box, 2, 0), nullptr);
         EXPECT_EQ(CVelVideoSessionBoxTestAccess::DecoderOf(f.box, 2, 0)->GetOutputFormat(),
                   kPictureI420);
     }},
    {"RemoteSizesOutsideTheLimitAreRefusedBeforeAllocating",
     [](BoxFixture& f) {
         // Both sides far too large, a width one above the limit, a zero height and a negative
         // width.
         for (const auto& size :
              {std::pair<int, int>{65535, 65535}, {4097, 240}, {320, 0}, {-2, 240}})
             EXPECT_FALSE(f.box.AddRemoteStream(9, 0, 2, size.first, size.second, false, 320, 240))
                 << size.first;
         EXPECT_FALSE(f.box.HasStream(9, 0));
         // The limit itself is allowed: 4096 passes where 4097 failed.
         EXPECT_TRUE(f.box.AddRemoteStream(8, 0, 2, 4096, 16, false, 320, 240));
         ASSERT_TRUE(f.AddRemote(2));
         f.Feed(2, Stream320(), 320, 240, 2);
         CVideoDecoder* decoder = CVelVideoSessionBoxTestAccess::DecoderOf(f.box, 2, 0);
         // Measured once the stream has decoded two frames, so the memory of its normal running is
         // not counted.
         const int64_t before = v7test::ResidentBytes();
         // Each round sends frame 0 under the false size. One I420 picture of 65535x65535 would
         // take over 6 GB, so even a single allocation that is touched would break the 64 MiB
         // bound below.
         for (int i = 0; i < 20; ++i) f.Feed(2, Stream320(), 65535, 65535, 1);
         EXPECT_LT(v7test::ResidentBytes() - before, int64_t{64} << 20);
         EXPECT_EQ(CVelVideoSessionBoxTestAccess::DecoderOf(f.box, 2, 0), decoder);
         EXPECT_EQ(CVelVideoSessionBoxTestAccess::DecoderOf(f.box, 2, 0)->GetWidth(), 320);
         // The shared scratch buffer must not have grown for the refused size either.
         EXPECT_EQ(CVelVideoSessionBoxTestAccess::ScratchSize(f.box),
                   CVelVideoSessionBox::kScratchSize);
     }},
};

class BoxTable : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxTable, Behaves) {
    // Built inside the test body, so box and panels are new for each row and gone when it ends.
    BoxFixture fixture;
    GetParam().run(fixture);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxTable, ::testing::ValuesIn(kBoxCases),
                         [](const ::testing::TestParamInfo<BoxCase>& info) {
                             // Names each test after its row instead of its index, so one case can
                             // be picked by a filter.
                             return std::string(info.param.name);
                         });

}  // namespace

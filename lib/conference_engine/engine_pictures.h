#pragma once
// The pictures the engine on this machine shows in place of the conference's
// media: a participant's camera (the media engine's test pattern with the
// participant's name burnt in), a shared desktop (a window with text and a
// pointer that moves) and the second video's clip. Each source draws picture
// after picture in one picture format of the media engine (1 I420, 7 RGB32
// bottom-up) at its own size; one thread draws a source at a time. A camera
// reaches the client as the conference brings it, coded: its pictures through
// the H.264 encoder (once, ahead: engine_camera_coder.h), for the video session
// to decode and draw.
// A source lays out its texts when it is made, on the thread that makes it (the
// GUI thread, which lays out the toolkit's texts too), and none while drawing:
// pango's fonts share caches across threads.

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace conference_engine {

class PictureSource {
public:
    virtual ~PictureSource() = default;
    virtual int Format() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Picture `frame`; the bytes stay valid until the next call.
    virtual const std::vector<uint8_t>& Draw(uint32_t frame) = 0;
};

// A camera's first key interval coded as H.264, each picture with the stream's
// parameter sets before it, so that a decoder opened at any picture finds them.
struct CodedLoop {
    int width = 0;
    int height = 0;
    std::vector<std::vector<uint8_t>> pictures;  // from the key frame on
};

// A camera as the conference brings it: its coded loop played again and again,
// from its key frame on, as a looped clip plays. What a remote camera costs the
// client is its decoding and drawing; the coding was done once, ahead.
class CodedCamera {
public:
    virtual ~CodedCamera() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The next coded picture, empty while the loop is still being coded; the
    // bytes stay valid until the next call.
    virtual const std::vector<uint8_t>& Next() = 0;
    // Every coded byte handed out so far.
    virtual size_t CodedBytes() const = 0;
};

// Camera pictures of `width` x `height` (even sides) with `name` (UTF-8) burnt
// in across the middle; `seed` shifts the pattern so that cameras differ.
std::unique_ptr<PictureSource> MakeCameraPictures(const std::string& name, int width, int height,
                                                  uint32_t seed);
// The camera's first `seconds` coded by the H.264 encoder at `kbps` and `fps`,
// on one thread of the caller's (the camera is drawn there); null when no
// encoder can be had.
std::shared_ptr<const CodedLoop> CodeCameraLoop(PictureSource& camera, int kbps, int fps,
                                                int seconds);
// Plays the loop that `loop` brings, once it has come; `width` x `height` is
// the camera's size.
std::unique_ptr<CodedCamera> PlayCodedLoop(
    std::shared_future<std::shared_ptr<const CodedLoop>> loop, int width, int height);
// A desktop of `width` x `height` shared by `owner`: a window whose title and
// lines of text are large enough to read, and a pointer that moves.
std::unique_ptr<PictureSource> MakeDesktopPictures(const std::string& owner, int width, int height);
// The second video's clip of `owner`: a ball that bounces over a gradient, with
// a caption and the clip's second.
std::unique_ptr<PictureSource> MakeClipPictures(const std::string& owner, int width, int height);

}  // namespace conference_engine

#pragma once
// The pictures the engine on this machine shows in place of the conference's
// media: a participant's camera (the media engine's test pattern with the
// participant's name burnt in), a shared desktop (a window with text and a
// pointer that moves) and the second video's clip. Each source draws picture
// after picture in one picture format of the media engine (1 I420, 7 RGB32
// bottom-up) at its own size; one thread draws a source at a time.
// A source lays out its texts when it is made, on the thread that makes it (the
// GUI thread, which lays out the toolkit's texts too), and none while drawing:
// pango's fonts share caches across threads.

#include <cstdint>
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
  // Coded bytes the picture took on its way, 0 for a picture drawn directly.
  virtual size_t CodedBytes() const { return 0; }
};

// Camera pictures of `width` x `height` (even sides) with `name` (UTF-8) burnt
// in across the middle; `seed` shifts the pattern so that cameras differ.
std::unique_ptr<PictureSource> MakeCameraPictures(const std::string& name, int width, int height, uint32_t seed);
// The camera's pictures through the H.264 encoder and decoder at `kbps` and
// `fps`; the plain pictures when no coder can be had.
std::unique_ptr<PictureSource> MakeCodedPictures(std::unique_ptr<PictureSource> camera, int kbps, int fps);
// A desktop of `width` x `height` shared by `owner`: a window whose title and
// lines of text are large enough to read, and a pointer that moves.
std::unique_ptr<PictureSource> MakeDesktopPictures(const std::string& owner, int width, int height);
// The second video's clip of `owner`: a ball that bounces over a gradient, with
// a caption and the clip's second.
std::unique_ptr<PictureSource> MakeClipPictures(const std::string& owner, int width, int height);

}  // namespace conference_engine

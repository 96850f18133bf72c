#pragma once
// CodecOpenLock: the one lock of the process around opening and closing FFmpeg
// codec contexts.
//
// Every coder of the media engine that opens or frees an FFmpeg codec context
// holds it for just that call: the audio codecs here (the AAC encoder, the iLBC
// decoder), and the video decoders, the video encoders and the picture
// convertor's MJPEG decoder beside them. Opening a codec sets up tables and the
// libraries FFmpeg wraps, and not every one of those is safe to set up from two
// threads at once; the video session opens its decoders on its own threads while
// the audio mixer opens the decoders of new streams on others, so the opens and
// closes of the whole engine take turns here. Coding itself (send and receive)
// runs without it. Reach it through OpenCodecContext and CodecContextPtr
// (media/codec/ffmpeg_codec.h), which take it for the caller.

#include <mutex>

// The lock; made on first use, never freed.
std::mutex& CodecOpenLock();

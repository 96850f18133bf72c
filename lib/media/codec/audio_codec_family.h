#pragma once
// The makers of each codec of the family, for CreateAudioCodec: each gives a new,
// closed codec for one of its ids, or null for another id or when memory is short.

#include "media/codec/audio_codec.h"

namespace v7::media {

CAudioCodec* NewG711Codec(int codecId);   // 1, 2
CAudioCodec* NewIlbcCodec(int codecId);   // 9, 10
CAudioCodec* NewSpeexCodec(int codecId);  // 11 to 20
CAudioCodec* NewMp3Codec(int codecId);    // 21
CAudioCodec* NewAacEncoder(int codecId);  // 22
CAudioCodec* NewAacDecoder(int codecId);  // 23

}  // namespace v7::media

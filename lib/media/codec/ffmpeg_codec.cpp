#include "media/codec/ffmpeg_codec.h"

#include <cstring>
#include <mutex>

#include "media/codec/codec_open_lock.h"

namespace v7::media {

void CodecContextFree::operator()(AVCodecContext* context) const {
    std::lock_guard<std::mutex> lock(CodecOpenLock());
    avcodec_free_context(&context);
}

CodecContextPtr OpenCodecContext(
    const AVCodec* codec, const std::function<void(AVCodecContext&)>& configure,
    std::initializer_list<std::pair<const char*, const char*>> options) {
    if (!codec) return nullptr;
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) return nullptr;
    configure(*context);
    AVDictionary* dictionary = nullptr;
    for (const auto& [name, value] : options) av_dict_set(&dictionary, name, value, 0);
    int opened = 0;
    {
        std::lock_guard<std::mutex> lock(CodecOpenLock());
        opened = avcodec_open2(context.get(), codec, &dictionary);
    }
    av_dict_free(&dictionary);  // what is left: the options the codec did not take
    if (opened < 0) return nullptr;
    return context;
}

void S16ToPlanarFloat(const uint8_t* pcm, int samples, int channels, AVFrame* frame) {
    for (int channel = 0; channel < channels; ++channel) {
        float* plane = reinterpret_cast<float*>(frame->data[channel]);
        for (int i = 0; i < samples; ++i) {
            int16_t sample;
            std::memcpy(&sample, pcm + 2 * (i * channels + channel), 2);
            plane[i] = static_cast<float>(sample) / 32768.0f;
        }
    }
}

}  // namespace v7::media

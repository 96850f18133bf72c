/*
 * Converts the AAC track of an MP4 file to MP3. Each sample is decoded to 16-bit PCM, trimmed by
 * its declared duration where that is usable, and regrouped in a ring buffer into frames for LAME.
 * The ID3v1 tag is appended after the last audio, and the LAME tag frame is then written over the
 * start. Stream facts, progress and the outcome go to the caller as numbered events, and the
 * cancel flag is read before each sample.
 */
#include "recorder/mp4_to_mp3_converter.h"

#include <lame/lame.h>
#include <neaacdec.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "media/codec/audio_codec.h"
#include "media/mp4/mp4_file_reader.h"
#include "media/queue/byte_ring_buffer.h"
#include "platform/core/log.h"

namespace {

// A field of the settings, up to its first zero or its full width.
std::string Field(const char* text, size_t width) {
    return std::string(text, strnlen(text, width));
}

struct LameDeleter {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

class Run {
public:
    Run(MP4ToMP3Converter::Settings& settings) : m_settings(settings) {}

    // Kinds sent by Convert: 0 done, 1 error code, 2 decoder error, 3 percent, 4 duration in whole
    // seconds, 5 channels, 6 sample rate, 7 cancelled. A null notify drops them.
    void Event(int kind, int value) {
        if (m_settings.notify != nullptr) m_settings.notify->OnEvent(kind, value);
    }
    // Returns false so that Convert can report and leave in one statement.
    bool Error(int code) {
        Event(1, code);
        return false;
    }

    MP4ToMP3Converter::Settings& m_settings;
};

// Encodes `frames` samples per channel of interleaved 16-bit PCM.
int EncodePcm(lame_global_flags* lame, const int16_t* pcm, int frames, int channels, uint8_t* out,
              int capacity, std::vector<int16_t>& silence) {
    if (channels == 2)
        return lame_encode_buffer_interleaved(lame, const_cast<int16_t*>(pcm), frames, out,
                                              capacity);
    // The two-buffer call takes a right channel too, so mono passes zeros, in a buffer that grows
    // to the largest frame and is reused.
    if (silence.size() < size_t(frames)) silence.assign(size_t(frames), 0);
    return lame_encode_buffer(lame, pcm, silence.data(), frames, out, capacity);
}

}  // namespace

// Picks the first sound track whose decoder configuration the AAC library can parse, or returns
// -1. A track with an empty or unparsable configuration is passed over.
int MP4ToMP3Converter::FindAacTrack(const v7::media::Mp4FileReader& reader) {
    for (int t = 0; t < reader.TrackCount(); ++t) {
        const auto* track = reader.Track(t);
        if (track == nullptr || track->kind != v7::media::Mp4TrackKind::kSound) continue;
        std::vector<uint8_t> config = reader.DecoderConfig(t);
        if (config.empty()) continue;
        mp4AudioSpecificConfig specific{};
        if (NeAACDecAudioSpecificConfig(config.data(), static_cast<unsigned long>(config.size()),
                                        &specific) >= 0)
            return t;
    }
    return -1;
}

bool MP4ToMP3Converter::Convert(Settings& settings, const std::string& input,
                                const std::string& output) {
    Run run(settings);
    // 1. The encoder and its tag.
    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    if (!lame) return run.Error(0);
    lame_global_flags* gf = lame.get();
    // Any other mode leaves LAME's own default in place.
    switch (settings.mode) {
        case 0:
            lame_set_VBR(gf, vbr_off);
            break;
        case 1:
            lame_set_VBR(gf, vbr_abr);
            break;
        case 2:
            lame_set_VBR(gf, vbr_default);
            break;
        default:
            break;
    }
    lame_set_VBR_mean_bitrate_kbps(gf, settings.bitRate);
    const int asked = lame_get_VBR_mean_bitrate_kbps(gf);
    // Clamped to 8 .. 320: 500 becomes 320 and 0 becomes 8.
    const int mean = std::max(8, std::min(320, asked));
    lame_set_VBR_mean_bitrate_kbps(gf, mean);
    // The file's rate is not the one the settings ask for: the log says why.
    if (mean != asked)
        V7_LOG_INFO("recorder",
                    "MP3 converter: a mean bit rate of %d kbit/s is outside 8 .. 320, %d kbit/s "
                    "is used",
                    asked, mean);
    lame_set_copyright(gf, settings.copyrightBit != 0);
    lame_set_original(gf, settings.originalBit != 0);
    lame_set_error_protection(gf, settings.errorProtection != 0);
    id3tag_init(gf);
    id3tag_v1_only(gf);
    const std::string title = Field(settings.title, sizeof settings.title);
    const std::string artist = Field(settings.artist, sizeof settings.artist);
    const std::string album = Field(settings.album, sizeof settings.album);
    const std::string year = Field(settings.year, sizeof settings.year);
    const std::string comment = Field(settings.comment, sizeof settings.comment);
    if (!title.empty()) id3tag_set_title(gf, title.c_str());
    if (!artist.empty()) id3tag_set_artist(gf, artist.c_str());
    if (!album.empty()) id3tag_set_album(gf, album.c_str());
    if (!year.empty()) id3tag_set_year(gf, year.c_str());
    if (!comment.empty()) id3tag_set_comment(gf, comment.c_str());
    id3tag_set_track(gf, "1");
    id3tag_set_genre(gf, std::to_string(int(settings.genre)).c_str());  // -1 is no genre
    // Automatic tags are off because step 7 writes the ID3v1 tag itself; otherwise the flush would
    // emit one as well.
    lame_set_write_id3tag_automatic(gf, 0);

    // 2. The input, the decoder and the track.
    {
        // Tells a file that cannot be opened (error 2) from one the MP4 reader rejects (error 4).
        std::unique_ptr<FILE, FileCloser> probe(std::fopen(input.c_str(), "rb"));
        if (!probe) return run.Error(2);
    }
    AudioCodecPtr decoder(CreateAudioCodec(kAudioCodecAACDecoder));
    if (!decoder) return run.Error(3);
    std::unique_ptr<v7::media::Mp4FileReader> reader(new (std::nothrow) v7::media::Mp4FileReader());
    if (!reader) return run.Error(1);
    if (!reader->Open(input)) return run.Error(4);
    const int track = FindAacTrack(*reader);
    if (track < 0) return run.Error(5);
    const std::vector<uint8_t> config = reader->DecoderConfig(track);
    if (config.empty()) return run.Error(6);
    // The configuration goes in before Open; rate, channels and frame size are asked for only
    // afterwards.
    decoder->SetCodecConfig(config.data(), int(config.size()));
    if (!decoder->Open()) return run.Error(7);

    // 3. The stream's facts.
    const uint32_t timeScale = reader->Track(track)->nTimeScale;
    const int rate = decoder->CallerRate();
    const int channels = decoder->Channels();
    const int frameSize = decoder->FrameSize() > 0 ? decoder->FrameSize() : 1024;
    const uint32_t samples = reader->Track(track)->nSampleCount;
    // 431 samples of 1024 at 44100 Hz give 10.008 seconds, sent as 10 in event 4. A rate of 0
    // gives 0.
    const double duration = rate > 0 ? double(frameSize) * samples / rate : 0.0;
    run.Event(4, int(duration));
    run.Event(5, channels);
    run.Event(6, rate);

    // 4. The encoder's format and the output.
    // The MP3 keeps the source's rate: left to itself LAME would resample a low bit rate
    // down (24 kbit/s of 44.1 kHz stereo to 8 kHz).
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    if (channels == 1) {
        lame_set_num_channels(gf, 1);
        lame_set_mode(gf, MONO);
    } else if (channels == 2) {
        lame_set_num_channels(gf, 2);
        lame_set_mode(gf, STEREO);
    } else {
        return run.Error(8);
    }
    if (lame_init_params(gf) < 0) return run.Error(9);
    // Opened only after the input, decoder and encoder settings have passed, so errors up to 9
    // leave an existing output file untouched.
    std::unique_ptr<FILE, FileCloser> out(std::fopen(output.c_str(), "w+b"));
    if (!out) return run.Error(10);
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kOutputBufferBytes]);
    if (!buffer) return run.Error(11);
    std::printf("%u\r\n%.3f\r\n", samples, duration);

    // 5. Sample by sample.
    const int encoderFrame = lame_get_framesize(gf) > 0 ? lame_get_framesize(gf) : 1152;
    // Two bytes per value: 1152 samples in stereo make 4608 bytes.
    const int frameBytes = encoderFrame * channels * 2;
    CByteRingBuffer ring;
    std::vector<uint8_t> pcm(size_t(2048) * 8 * 2);
    std::vector<int16_t> frame(size_t(encoderFrame) * size_t(channels));
    std::vector<int16_t> silence;
    bool started = false;
    // Once set, sample durations are ignored for the rest of the track.
    bool wrongDurations = false;
    int progress = -1;
    // Zero bytes count as success, as LAME may take input without giving output yet.
    auto write = [&](int bytes) {
        return bytes <= 0 ||
               std::fwrite(buffer.get(), 1, size_t(bytes), out.get()) == size_t(bytes);
    };
    // Encodes whole frames and leaves the rest in the ring for the next sample; with `remainder`
    // the short last frame goes too. Returns 0 or the error code for run.Error.
    auto encodeFrames = [&](bool remainder) -> int {
        while (ring.GetDataSize() >= frameBytes || (remainder && ring.GetDataSize() > 0)) {
            const int got = ring.Read(reinterpret_cast<uint8_t*>(frame.data()), frameBytes);
            // A stereo remainder of 1000 bytes is 250 samples per channel. Less than one sample
            // per channel ends the loop.
            const int perChannel = got / (2 * channels);
            if (perChannel <= 0) break;
            const int coded = EncodePcm(gf, frame.data(), perChannel, channels, buffer.get(),
                                        kOutputBufferBytes, silence);
            if (coded < 0) return 13;
            if (!write(coded)) return 14;
        }
        return 0;
    };
    for (uint32_t s = 0; s < samples; ++s) {
        // Yields the processor for 20 ms at samples 50, 100 and so on, which adds 160 ms to a
        // track of 431 samples.
        if (s > 0 && s % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (settings.cancel.load() != 0) {
            run.Event(7, kCancelled);
            return false;
        }
        uint8_t* bytes = nullptr;
        v7::media::Mp4SampleInfo info;
        // The reader counts samples from 1. The buffer it hands over is freed here once decoded.
        if (!reader->ReadSample(track, s + 1, &bytes, &info)) return run.Error(12);
        // A duration of 0 makes the trimming below drop the first sample's PCM whole.
        const int64_t sampleDuration = s == 0 ? 0 : info.nDuration;
        const int decodedBytes =
            decoder->Decode(bytes, int(info.nSize), pcm.data(), int(pcm.size()));
        std::free(bytes);
        const bool frameError = decodedBytes < 0;
        const int decoded = frameError ? 0 : decodedBytes / 2;
        int count = decoded;
        int skip = 0;
        // Durations count time scale units, so they can be compared with decoded PCM only when the
        // time scale equals the decoder's rate. Otherwise each sample is kept whole.
        if (uint32_t(rate) == timeScale && !wrongDurations) {
            const int64_t byDuration = sampleDuration * channels;
            count = int(std::min<int64_t>(byDuration, decoded));
            if (!started) {
                // Before any sound is kept, a short duration keeps the end of the PCM: duration
                // 500 in stereo gives count 1000 of 2048 decoded values, so skip is 1048.
                if (count < channels * frameSize && count < decoded) skip = decoded - count;
            } else if (s < samples / 2) {
                // A mismatch in the first half, after sound has started, marks the durations as
                // unreliable. In the second half a shorter duration cuts the end of the PCM
                // instead, which trims padding at the end of the track.
                if (count != decoded) wrongDurations = true;
                count = decoded;
            }
        }
        if (count > 0) started = true;
        // Widened to 64 bits because s * 100 would overflow 32 bits in a very long track. The last
        // sample gives at most 99; 100 is sent after the flush.
        const int percent = std::min(100, int(uint64_t(s) * 100 / std::max<uint32_t>(samples, 1)));
        if (percent > progress) {
            progress = percent;
            run.Event(3, percent);
        }
        if (!frameError && count > 0) {
            // `skip` and `count` are 16-bit values over all channels, hence the factor of 2 for
            // bytes.
            ring.Write(pcm.data() + size_t(skip) * 2, count * 2);
            const int failure = encodeFrames(false);
            if (failure != 0) return run.Error(failure);
        }
        std::fflush(out.get());
        // A sample that fails to decode adds no sound and is reported, but the conversion goes on.
        if (frameError) run.Event(2, decoder->LastError());
    }

    // 6. What the ring and the encoder still hold.
    const int failure = encodeFrames(true);
    if (failure != 0) return run.Error(failure);
    if (!write(lame_encode_flush(gf, buffer.get(), kOutputBufferBytes))) return run.Error(14);
    run.Event(3, 100);

    // 7. The ID3v1 tag.
    const size_t tag = lame_get_id3v1_tag(gf, buffer.get(), kOutputBufferBytes);
    if (tag > size_t(kOutputBufferBytes)) return run.Error(15);
    if (tag > 0 && std::fwrite(buffer.get(), 1, tag, out.get()) != tag) return run.Error(16);

    // 8. The LAME tag frame over the placeholder at the start.
    if (std::fseek(out.get(), 0, SEEK_SET) != 0) return run.Error(18);
    // LAME reserved this first frame when encoding began; its totals are known only now that the
    // stream is flushed.
    const size_t lameTag = lame_get_lametag_frame(gf, buffer.get(), kOutputBufferBytes);
    if (lameTag > size_t(kOutputBufferBytes)) return run.Error(17);
    if (lameTag > 0 && std::fwrite(buffer.get(), 1, lameTag, out.get()) != lameTag)
        return run.Error(18);
    if (std::fflush(out.get()) != 0) return run.Error(14);
    // Released so that the deleter does not close the file twice. The result is checked because a
    // write error can surface at closing, and event 0 follows only on success.
    if (std::fclose(out.release()) != 0) return run.Error(14);
    run.Event(0, 0);
    return true;
}

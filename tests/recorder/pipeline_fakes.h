#pragma once
// Stand-ins around a media source: an audio encoder that keeps what it was given, a video
// encoder whose key frames the test chooses, a sink that keeps what reached it, and a
// private runtime folder for the named events.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "media/video_codec/video_encoder.h"
#include "recorder/vel_audio_encoder.h"
#include "recorder/vel_media_frame.h"
#include "test_temp.h"

namespace v7test {

// Codes each frame at once into 8 bytes: its index (4 bytes) and its first sample.
class FakeAudioEncoder : public CVelAudioEncoder {
public:
    int FrameSamples() const override { return 1024; }
    void GetDecoderConfig(const uint8_t** data, size_t* length) const override {
        *data = m_config;
        *length = sizeof m_config;
    }
    int SampleRate() const override { return 16000; }
    bool Encode(const int16_t* samples, int count) override {
        samplesIn.insert(samplesIn.end(), samples, samples + count);
        m_out.assign(8, 0);
        const uint32_t index = frames++;
        std::memcpy(m_out.data(), &index, 4);
        std::memcpy(m_out.data() + 4, samples, 2);
        return true;
    }
    bool TakeOutput(uint8_t** data, size_t* length, int* samples) override {
        *data = static_cast<uint8_t*>(std::malloc(m_out.size()));
        std::memcpy(*data, m_out.data(), m_out.size());
        *length = m_out.size();
        *samples = 1024;
        return true;
    }
    bool Open(int, int, int) override { return true; }
    void Close() override {}

    std::vector<int16_t> samplesIn;
    uint32_t frames = 0;

private:
    uint8_t m_config[2] = {0x14, 0x08};
    std::vector<uint8_t> m_out;
};

// 320 × 240 I420 at 15 fps; a picture is a key frame after ResetSame or when `keyAll`.
class FakeVideoEncoder : public CVideoEncoder {
public:
    FakeVideoEncoder() {
        m_bOpen = true;
        m_nWidth = 320;
        m_nHeight = 240;
        m_nInputFormat = 1;
        m_nFrameRate = 15;
        m_nKeyInterval = 2;
        m_nBitrate = 256;
    }
    ~FakeVideoEncoder() override = default;
    bool Open(int, int, int, int, int, int, int, bool, int, int) override { return true; }
    void Close() override {}
    int Encode(const uint8_t* input, int, uint8_t* output, int, int& frameType) override {
        const bool key = keyAll || (resetsGiveKeys && m_bReset);
        m_bReset = false;
        frameType = key ? 0 : 1;
        output[0] = key ? 0x65 : 0x41;
        output[1] = input[0];
        ++encoded;
        return 2;
    }
    void ResetSame() override { m_bReset = true; }

    bool keyAll = false;
    bool resetsGiveKeys = true;
    int encoded = 0;

private:
    bool m_bReset = false;
};

struct SunkFrame {
    uint16_t type = 0;
    std::vector<uint8_t> bytes;
    int64_t time = 0;
    uint64_t duration = 0;
    bool key = false;
    bool realTime = false;
};

// Keeps every delivered frame.
class FakeSink : public CVelMediaSink {
public:
    void Signal() override {}
    std::vector<SunkFrame> Take() {
        std::vector<SunkFrame> frames;
        while (CVelMediaFrameMsg* msg = m_queue.PopHead()) {
            CVelMediaFrame* f = msg->pFrame;
            frames.push_back({f->type, std::vector<uint8_t>(f->data, f->data + f->length), f->time,
                              f->duration, f->key, f->realTime});
            ReleaseFrame(f);
            delete msg;
        }
        return frames;
    }
};

// XDG_RUNTIME_DIR on a fresh private folder for as long as it lives.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder() {
        std::string pattern = v7test::RunTempPath("v7_rec_events_XXXXXX");
        if (::mkdtemp(pattern.data()) != nullptr) m_folder = pattern;
        const char* before = std::getenv("XDG_RUNTIME_DIR");
        m_bHad = before != nullptr;
        if (m_bHad) m_old = before;
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
    }
    ~PrivateRuntimeFolder() {
        if (m_bHad) {
            ::setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
    std::string m_old;
    bool m_bHad = false;
};

}  // namespace v7test

#pragma once
// CVelRecorder drives one recording through its media flow (CVelAVMediaFlow), which
// builds the pipeline from the configuration: the media sources (one object for sound
// and pictures when both are recorded), their encoders (AAC, H.264) or the pass-through
// of ready-encoded media, and the MP4 recorder as the common sink.
//
// The usual order: GetConfig, fill it (Configure, and the data setters for
// ready-encoded media), Init, GetAudioSource / GetVideoSource, Start, BeginRecording,
// OpenOutput, feed the sources, EndRecording, CloseOutput, Stop.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "recorder/vel_faac_audio_encoder.h"
#include "recorder/vel_media_frame.h"
#include "recorder/vel_media_source.h"
#include "recorder/vel_mp4_recorder.h"
#include "recorder/vel_recorder_config.h"

class CVideoEncoder;

// Bytes of a picture: width × bits a pixel of the format × height ÷ 8.
int64_t PictureSize(int format, int width, int height);

class CVelAVMediaFlow : public CVelMediaFlow {
public:
    static constexpr size_t kParameterSetBytes = 8192;
    static constexpr size_t kInfoTextBytes = 10240;
    static constexpr const char* kNoInfoText = "There is no record information for this file";

    CVelAVMediaFlow() = default;
    ~CVelAVMediaFlow() override;

    bool Start() override;
    bool Stop() override;
    bool OpenOutput() override;
    bool CloseOutput() override { return CloseOutput(nullptr, nullptr); }
    virtual bool CloseOutput(uint64_t* durationMs, uint64_t* size);
    const char* GetInfoText() override;
    virtual bool BeginRecording();
    virtual bool EndRecording();
    virtual void BuildInfoText();
    virtual bool Init();
    virtual void ReleaseAll();
    virtual CVelMediaSource* GetAudioSource() { return m_pAudioSource; }
    virtual CVelMediaSource* GetVideoSource() {
        return m_bVideoShared ? m_pAudioSource : m_pVideoSource;
    }
    virtual CVelMediaSource* GetTextSource() { return nullptr; }
    virtual void SetPaused(bool paused);
    virtual void SetStartTime(uint64_t value);
    virtual bool ApplyBanner();

    CVelMP4Recorder* Mp4Recorder() { return m_pRecorder.get(); }
    CVideoEncoder* VideoEncoder() { return m_pVideoEncoder; }
    // How long OpenOutput waits for the first key frame (tests shorten it).
    void SetOpenWait(std::chrono::milliseconds wait) { m_openWait = wait; }

private:
    bool Fail();

    bool m_bStarted = false;
    CVelMediaSource* m_pAudioSource = nullptr;  // owned
    CVelMediaSource* m_pVideoSource = nullptr;  // owned; null while shared
    bool m_bVideoShared = false;
    std::unique_ptr<CVelFAACAudioEncoder> m_pAudioEncoder;
    CVideoEncoder* m_pVideoEncoder = nullptr;  // DestroyVideoEncoder frees it
    std::unique_ptr<CVelMP4Recorder> m_pRecorder;
    std::vector<uint8_t> m_audioConfig;
    uint8_t m_sps[kParameterSetBytes] = {};
    uint8_t m_pps[kParameterSetBytes] = {};
    size_t m_nSpsLength = 0;
    size_t m_nPpsLength = 0;
    std::string m_strInfo;
    bool m_bInfoBuilt = false;
    std::chrono::milliseconds m_openWait{5000};
};

class CVelRecorder {
public:
    CVelRecorder();
    virtual ~CVelRecorder();
    CVelRecorder(const CVelRecorder&) = delete;
    CVelRecorder& operator=(const CVelRecorder&) = delete;

    virtual bool Init();
    virtual void Release();
    virtual bool Start();
    virtual bool Stop();
    virtual bool BeginRecording();
    virtual bool OpenOutput();
    virtual bool EndRecording();
    virtual bool CloseOutput(uint64_t* durationMs, uint64_t* size);
    virtual bool SetPaused(bool paused);
    virtual bool GetVideoSource(CVelMediaSource** source);
    virtual bool GetAudioSource(CVelMediaSource** source);
    virtual bool GetTextSource(CVelMediaSource** source);
    virtual bool GetConfig(CVelRecorderConfig** config);
    virtual const char* GetInfoText();
    virtual bool GetSnapshotEx(uint8_t** copy, uint32_t* length, int* format, int* width,
                               int* height);
    virtual bool GetSnapshot(uint8_t** copy, uint32_t* length, int* format);
    virtual void Reserved1(int, int) {}
    virtual void Reserved2(int, int) {}
    virtual void SetStartTime(uint64_t value);
    virtual void DropQueuedVideo();
    virtual void SetHold(bool hold);
    virtual bool IsHeld();
    virtual bool GetOcrPicture(uint8_t** copy, uint32_t* length, int64_t* time);

    CVelAVMediaFlow* Flow() { return m_pFlow.get(); }

private:
    std::unique_ptr<CVelRecorderConfig> m_pConfig;
    std::unique_ptr<CVelAVMediaFlow> m_pFlow;
};

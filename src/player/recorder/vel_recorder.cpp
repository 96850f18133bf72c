/*
 * Builds the pipeline from source to file out of the settings, runs it and takes it down. The flow
 * owns the sources, the encoders and the MP4 recorder and joins them by plain pointers: media
 * enter a source, pass its encoder unless they come ready-encoded, and end in the recorder.
 * Threads and file have separate lifetimes, Start and Stop for the one, OpenOutput and CloseOutput
 * for the other, and CloseOutput belongs before Stop, which detaches the recorder from the
 * sources. The outer class owns settings and flow and forwards its calls to the flow while that
 * exists.
 */
#include "recorder/vel_recorder.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "media/picture/picture_format.h"
#include "media/video_codec/video_encoder.h"
#include "platform/core/log.h"
#include "recorder/vel_watermark.h"

// The cast comes first so that the whole product is computed in 64 bits, and the division last so
// that formats with a fraction of a byte per pixel lose nothing: 320 × 240 at 12 bits is 320 × 12
// × 240 / 8 = 115200.
int64_t PictureSize(int format, int width, int height) {
    return int64_t(width) * BitsPerPixel(format) * height / 8;
}

CVelAVMediaFlow::~CVelAVMediaFlow() {
    Stop();
    ReleaseAll();
}

// Undoes a half-built Init in one step: a return through here leaves no source, encoder or
// recorder behind.
bool CVelAVMediaFlow::Fail() {
    ReleaseAll();
    return false;
}

void CVelAVMediaFlow::ReleaseAll() {
    // The threads end before anything they use is freed. The sources go before the encoders and
    // the recorder because they were given plain pointers to them. A shared source is deleted
    // once, through m_pAudioSource.
    Stop();
    delete m_pVideoSource;
    m_pVideoSource = nullptr;
    delete m_pAudioSource;
    m_pAudioSource = nullptr;
    m_bVideoShared = false;
    m_pAudioEncoder.reset();
    if (m_pVideoEncoder != nullptr) {
        m_pVideoEncoder->Close();
        DestroyVideoEncoder(m_pVideoEncoder);
        m_pVideoEncoder = nullptr;
    }
    m_pRecorder.reset();
    m_strInfo.clear();
    m_bInfoBuilt = false;
    m_audioConfig.clear();
    // Clearing the lengths is enough: 0 marks a parameter set as absent, whatever bytes are left
    // in its buffer.
    m_nSpsLength = 0;
    m_nPpsLength = 0;
}

// Needs the encoder, since the banner is handed to it, and counts an empty drawing as failure. The
// capture width, not the encoded one, chooses the drawing: 640 passes true, 639 passes false.
bool CVelAVMediaFlow::ApplyBanner() {
    if (m_pConfig == nullptr || m_pVideoEncoder == nullptr) return false;
    const VelBanner banner = DrawBanner(m_pConfig->GetValue(kCfgCaptureWidth) > 639);
    if (banner.picture.empty()) return false;
    m_pVideoEncoder->SetBanner(banner.picture.data(), banner.width, banner.height);
    return m_pVideoEncoder->HasBanner();
}

// Treats each medium by its mode: 2 passes ready-encoded media through and copies their decoder
// data from the settings, 0 and 1 (for video also 3) open an encoder and ask it for that data, and
// other values fail. The recorder is made and attached last, once that data is known. Start
// refuses to run before this has made a recorder.
bool CVelAVMediaFlow::Init() {
    CVelRecorderConfig* config = m_pConfig;
    if (config == nullptr) return false;
    try {
        const bool audio = config->GetFlag(kCfgAudio);
        const bool video = config->GetFlag(kCfgVideo);
        if (audio) {
            if (m_pAudioSource == nullptr) m_pAudioSource = new (std::nothrow) CVelMediaSource();
            if (m_pAudioSource == nullptr) return Fail();
            const int mode = config->GetValue(kCfgAudioMode);
            if (mode == 2) {
                size_t length = 0;
                const uint8_t* data = config->GetData(kCfgAudioConfig, &length);
                // The copy makes the flow independent of the caller's buffer. With null data both
                // ends of the range are null, which gives an empty vector.
                m_audioConfig.assign(data, data ? data + length : data);
            } else if (mode == 0 || mode == 1) {
                if (!m_pAudioEncoder) m_pAudioEncoder = std::make_unique<CVelFAACAudioEncoder>();
                if (!m_pAudioEncoder->Open(config->GetValue(kCfgSampleRate),
                                           config->GetValue(kCfgAudioBitRate), 1))
                    return Fail();
                const uint8_t* data = nullptr;
                size_t length = 0;
                m_pAudioEncoder->GetDecoderConfig(&data, &length);
                m_audioConfig.assign(data, data ? data + length : data);
                if (!m_pAudioSource->SetAudioEncoder(m_pAudioEncoder.get())) return Fail();
            } else {
                return Fail();
            }
        }
        if (video) {
            CVelMediaSource* source = nullptr;
            if (audio) {
                // With sound recorded too, pictures run through the sound source: GetVideoSource
                // and GetAudioSource then return the same object.
                m_bVideoShared = true;
                source = m_pAudioSource;
                source->SetSourceBusy(false);
            } else {
                if (m_pVideoSource == nullptr)
                    m_pVideoSource = new (std::nothrow) CVelMediaSource();
                source = m_pVideoSource;
            }
            if (source == nullptr) return Fail();
            const int mode = config->GetValue(kCfgVideoMode);
            if (mode == 2) {
                size_t spsLength = 0;
                size_t ppsLength = 0;
                const uint8_t* sps = config->GetData(kCfgSps, &spsLength);
                const uint8_t* pps = config->GetData(kCfgPps, &ppsLength);
                // Each set is cut to its 8192-byte buffer, so the copies below cannot overrun it;
                // a null pointer counts as length 0.
                m_nSpsLength = sps ? std::min(spsLength, kParameterSetBytes) : 0;
                m_nPpsLength = pps ? std::min(ppsLength, kParameterSetBytes) : 0;
                if (m_nSpsLength) std::memcpy(m_sps, sps, m_nSpsLength);
                if (m_nPpsLength) std::memcpy(m_pps, pps, m_nPpsLength);
                source->SetFrameRate(config->GetValue(kCfgFrameRate));
            } else if (mode == 0 || mode == 1 || mode == 3) {
                // An encoder from an earlier Init is destroyed first; overwriting the pointer
                // would leak it.
                if (m_pVideoEncoder != nullptr) {
                    m_pVideoEncoder->Close();
                    DestroyVideoEncoder(m_pVideoEncoder);
                }
                m_pVideoEncoder = CreateVideoEncoder(2);
                if (m_pVideoEncoder == nullptr) return Fail();
                m_pVideoEncoder->SetStorageOptions(true, false);
                m_pVideoEncoder->SetHardware(false, 320, 240);
                if (!m_pVideoEncoder->Open(
                        config->GetValue(kCfgWidth), config->GetValue(kCfgHeight),
                        config->GetValue(kCfgVideoBitRate), config->GetValue(kCfgEncoderFormat),
                        config->GetValue(kCfgFrameRate), config->GetValue(kCfgKeyInterval), 2, true,
                        0, 0))
                    return Fail();
                // The lengths go in as the buffers' capacities and come out as the sizes of the
                // sets. If the encoder gives none, the stored lengths keep their former values, 0
                // in a fresh flow.
                int spsLength = int(kParameterSetBytes);
                int ppsLength = int(kParameterSetBytes);
                if (m_pVideoEncoder->GetHeaders(m_sps, spsLength, m_pps, ppsLength)) {
                    m_nSpsLength = size_t(spsLength);
                    m_nPpsLength = size_t(ppsLength);
                }
                const bool noBanner = config->GetFlag(kCfgNoBanner);
                source->SetNoBanner(noBanner ? 1 : 0);
                if (!noBanner && !ApplyBanner()) return Fail();
                if (config->GetFlag(kCfgWatermark))
                    source->SetWatermarkFile(config->GetText(kCfgWatermarkPath),
                                             config->GetValue(kCfgWatermarkPosition));
                if (!source->SetVideoEncoder(m_pVideoEncoder)) return Fail();
            } else {
                return Fail();
            }
            // The conversion is set in every accepted mode, but a failure ends Init only where
            // pictures have to be encoded. The mode is tested after the call because && would
            // otherwise skip the call in mode 2.
            if (!source->SetConversion(
                    true, config->GetValue(kCfgCaptureWidth), config->GetValue(kCfgCaptureHeight),
                    config->GetValue(kCfgCaptureFormat), config->GetValue(kCfgWidth),
                    config->GetValue(kCfgHeight), config->GetValue(kCfgEncoderFormat)) &&
                mode != 2)
                return Fail();
            source->SetParameterSets(m_sps, m_nSpsLength, m_pps, m_nPpsLength);
        }
        if (!m_pRecorder) m_pRecorder = std::make_unique<CVelMP4Recorder>();
        m_pRecorder->SetConfig(config);
        if (!m_audioConfig.empty())
            m_pRecorder->SetAudioConfig(m_audioConfig.data(), m_audioConfig.size());
        // The recorder gets the two sets only as a pair; one without the other is withheld.
        if (m_nSpsLength != 0 && m_nPpsLength != 0)
            m_pRecorder->SetParameterSets(m_sps, m_nSpsLength, m_pps, m_nPpsLength);
        if (m_pAudioSource != nullptr) {
            m_pAudioSource->SetSink(m_pRecorder.get());
            m_pAudioSource->SetAudioConfig(m_audioConfig.data(), m_audioConfig.size());
        }
        if (m_pVideoSource != nullptr) m_pVideoSource->SetSink(m_pRecorder.get());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Starts the sources' threads only; the file is opened by OpenOutput. If the second source fails,
// the first is stopped again, so that m_bStarted never stays false with the sound source left
// running. A shared source is started once, as the sound source.
bool CVelAVMediaFlow::Start() {
    if (m_bStarted || m_pConfig == nullptr || !m_pRecorder) return false;
    if (m_pConfig->GetFlag(kCfgAudio) && m_pAudioSource == nullptr) return false;
    if (m_pConfig->GetFlag(kCfgVideo) && GetVideoSource() == nullptr) return false;
    if (m_pAudioSource != nullptr && !m_pAudioSource->StartThreads()) return false;
    if (m_pVideoSource != nullptr && !m_pVideoSource->StartThreads()) {
        if (m_pAudioSource != nullptr) m_pAudioSource->StopThreads();
        return false;
    }
    m_bStarted = true;
    return true;
}

// The sink is cleared only after the threads have stopped, since until then they may still deliver
// to it. Init attaches the sink and Start does not, so a restart needs another Init for its frames
// to reach the recorder. A repeated call returns false and does nothing, which ReleaseAll relies
// on.
bool CVelAVMediaFlow::Stop() {
    if (!m_bStarted) return false;
    for (CVelMediaSource* source : {m_pVideoSource, m_pAudioSource}) {
        if (source == nullptr) continue;
        source->StopThreads();
        source->ClearSink();
    }
    m_bStarted = false;
    return true;
}

// Can block for m_openWait, 5000 ms by default, looking every 10 ms. BeginRecording must therefore
// come first, and the pictures must be fed from another thread. Sound alone, or ready-encoded
// pictures with a parameter set, skip the wait.
bool CVelAVMediaFlow::OpenOutput() {
    if (!m_pRecorder) return false;
    CVelMediaSource* video = GetVideoSource();
    // Raw pictures begin the recording at their first key frame; the file opens then.
    if (video != nullptr && !video->IsRecording() &&
        (m_pVideoEncoder != nullptr || (m_nSpsLength == 0 && m_nPpsLength == 0))) {
        // The steady clock keeps a change of the system time from stretching or cutting the wait.
        const auto giveUp = std::chrono::steady_clock::now() + m_openWait;
        while (!video->IsRecording()) {
            if (std::chrono::steady_clock::now() >= giveUp) {
                V7_LOG_ERROR("recorder", "The recording did not begin: no key frame came");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The lock is held until the recorder's Start returns, to keep the delivery of frames and the
    // opening of the file apart. With a shared source this one mutex stands for both media.
    CVelMediaSource* guard = video != nullptr ? video : m_pAudioSource;
    if (guard == nullptr) return false;
    std::lock_guard<std::recursive_mutex> lock(guard->DeliveryMutex());
    // The encoder belongs to the frame thread by now: its parameter sets were read at Init,
    // and asking for a key frame reopens it with the same values, so they stand.
    if (m_nSpsLength != 0 && m_nPpsLength != 0)
        m_pRecorder->SetParameterSets(m_sps, m_nSpsLength, m_pps, m_nPpsLength);
    return m_pRecorder->Start();
}

// The results pass through locals, so either output pointer may be null. Without a recorder the
// outputs are not written at all; after a failed write they are set to 0.
bool CVelAVMediaFlow::CloseOutput(uint64_t* durationMs, uint64_t* size) {
    if (!m_pRecorder) return false;
    try {
        // The last frame of sound is still inside the encoder.
        if (m_pAudioSource != nullptr) m_pAudioSource->FinishRecording();
        uint64_t duration = 0;
        uint64_t bytes = 0;
        const bool ok = m_pRecorder->Stop(&duration, &bytes);
        if (durationMs) *durationMs = duration;
        if (size) *size = bytes;
        // The text ends with the recorder's status, so it is built after Stop has settled that.
        BuildInfoText();
        return ok;
    } catch (const std::exception&) {
        return false;
    }
}

void CVelAVMediaFlow::BuildInfoText() {
    std::string text;
    if (m_pConfig == nullptr) {
        text = "File Name: \nVideo Size: \nVideo Frame Rate: \nVideo Bit Rate: \nAudio Rate: \n";
    } else {
        const char* path = m_pConfig->GetText(kCfgOutputPath);
        // Holds numbers only; the path is joined as a string and may be longer. The longest line
        // formatted here has 49 fixed characters and three values of up to 11, so 82 of the 256
        // bytes suffice.
        char line[256];
        text = "File Name: " + std::string(path ? path : "") + "\n";
        std::snprintf(line, sizeof line, "Video Size: %dx%d\n", m_pConfig->GetValue(kCfgWidth),
                      m_pConfig->GetValue(kCfgHeight));
        text += line;
        std::snprintf(line, sizeof line,
                      "Video Frame Rate: %d\nVideo Bit Rate: %d\nAudio Rate: %d\n",
                      m_pConfig->GetValue(kCfgFrameRate), m_pConfig->GetValue(kCfgVideoBitRate),
                      m_pConfig->GetValue(kCfgSampleRate));
        text += line;
    }
    if (m_pRecorder) text += m_pRecorder->GetStatusText();
    // Keeps at most 10239 bytes, so that the text and its terminator fit a buffer of
    // kInfoTextBytes.
    if (text.size() > kInfoTextBytes - 1) text.resize(kInfoTextBytes - 1);
    m_strInfo = text;
    m_bInfoBuilt = true;
}

// The built text belongs to the flow: the pointer is good until the next BuildInfoText or
// ReleaseAll.
const char* CVelAVMediaFlow::GetInfoText() {
    return m_bInfoBuilt ? m_strInfo.c_str() : kNoInfoText;
}

// False means that Init has made no source. A shared source stands in the list once, so it is
// switched once.
bool CVelAVMediaFlow::BeginRecording() {
    bool any = false;
    for (CVelMediaSource* source : {m_pAudioSource, m_pVideoSource}) {
        if (source == nullptr) continue;
        source->SetRecording(true);
        any = true;
    }
    return any;
}

bool CVelAVMediaFlow::EndRecording() {
    bool any = false;
    for (CVelMediaSource* source : {m_pAudioSource, m_pVideoSource}) {
        if (source == nullptr) continue;
        source->SetRecording(false);
        any = true;
    }
    return any;
}

void CVelAVMediaFlow::SetPaused(bool paused) {
    if (m_pAudioSource != nullptr) m_pAudioSource->SetPaused(paused);
    if (m_pVideoSource != nullptr) m_pVideoSource->SetPaused(paused);
    std::fputs(paused ? "now pausing...\n" : "now recording...\n", stdout);
    std::fputs(paused ? "waiting unpause...\n" : "waiting pause...\n", stdout);
    std::fflush(stdout);
}

// The recorder exists only from Init on; a time set earlier is dropped.
void CVelAVMediaFlow::SetStartTime(uint64_t value) {
    if (m_pRecorder) m_pRecorder->SetStartTime(value);
}

// The flow gets a plain pointer to the settings, so these must outlive it. The member order
// ensures that too, as m_pConfig is declared first and destroyed last.
CVelRecorder::CVelRecorder()
    : m_pConfig(std::make_unique<CVelRecorderConfig>()),
      m_pFlow(std::make_unique<CVelAVMediaFlow>()) {
    m_pFlow->SetConfig(m_pConfig.get());
}

CVelRecorder::~CVelRecorder() { Release(); }

bool CVelRecorder::Init() { return m_pConfig && m_pFlow && m_pFlow->Init(); }

// The flow goes first because it still points to the settings. This is final: nothing creates
// either object again, and later calls find null pointers.
void CVelRecorder::Release() {
    m_pFlow.reset();
    m_pConfig.reset();
}

bool CVelRecorder::Start() { return m_pFlow && m_pFlow->Start(); }
bool CVelRecorder::Stop() { return m_pFlow && m_pFlow->Stop(); }
bool CVelRecorder::BeginRecording() { return m_pFlow && m_pFlow->BeginRecording(); }
bool CVelRecorder::OpenOutput() { return m_pFlow && m_pFlow->OpenOutput(); }
bool CVelRecorder::EndRecording() { return m_pFlow && m_pFlow->EndRecording(); }

bool CVelRecorder::CloseOutput(uint64_t* durationMs, uint64_t* size) {
    return m_pFlow && m_pFlow->CloseOutput(durationMs, size);
}

bool CVelRecorder::SetPaused(bool paused) {
    if (!m_pFlow) return false;
    m_pFlow->SetPaused(paused);
    return true;
}

// Gives null and false until Init has made a source for pictures. The flow keeps ownership, so the
// pointer must not be used after Release.
bool CVelRecorder::GetVideoSource(CVelMediaSource** source) {
    if (source == nullptr) return false;
    *source = m_pFlow ? m_pFlow->GetVideoSource() : nullptr;
    return *source != nullptr;
}

bool CVelRecorder::GetAudioSource(CVelMediaSource** source) {
    if (source == nullptr) return false;
    *source = m_pFlow ? m_pFlow->GetAudioSource() : nullptr;
    return *source != nullptr;
}

// The flow has no text source; the output is still cleared, so that the caller does not keep an
// old pointer.
bool CVelRecorder::GetTextSource(CVelMediaSource** source) {
    if (source != nullptr) *source = nullptr;
    return false;
}

bool CVelRecorder::GetConfig(CVelRecorderConfig** config) {
    if (config == nullptr) return false;
    *config = m_pConfig.get();
    return *config != nullptr;
}

const char* CVelRecorder::GetInfoText() {
    const char* text = m_pFlow ? m_pFlow->GetInfoText() : nullptr;
    return text != nullptr ? text : CVelAVMediaFlow::kNoInfoText;
}

// Without a picture source the outputs are left unwritten, so the result must be checked before
// they are read.
bool CVelRecorder::GetSnapshotEx(uint8_t** copy, uint32_t* length, int* format, int* width,
                                 int* height) {
    CVelMediaSource* source = m_pFlow ? m_pFlow->GetVideoSource() : nullptr;
    return source != nullptr && source->GetSnapshotEx(copy, length, format, width, height);
}

bool CVelRecorder::GetSnapshot(uint8_t** copy, uint32_t* length, int* format) {
    CVelMediaSource* source = m_pFlow ? m_pFlow->GetVideoSource() : nullptr;
    return source != nullptr && source->GetSnapshot(copy, length, format);
}

void CVelRecorder::SetStartTime(uint64_t value) {
    if (m_pFlow) m_pFlow->SetStartTime(value);
}

void CVelRecorder::DropQueuedVideo() {
    CVelMediaSource* source = m_pFlow ? m_pFlow->GetVideoSource() : nullptr;
    if (source != nullptr) source->DropQueuedVideo();
}

void CVelRecorder::SetHold(bool hold) {
    CVelMediaSource* source = m_pFlow ? m_pFlow->GetVideoSource() : nullptr;
    if (source != nullptr) source->SetHold(hold);
}

// Without a picture source the answer is true, as if held; a caller that waits for false would
// wait on until Init has made one.
bool CVelRecorder::IsHeld() {
    CVelMediaSource* source = m_pFlow ? m_pFlow->GetVideoSource() : nullptr;
    return source == nullptr || source->IsHeld();
}

bool CVelRecorder::GetOcrPicture(uint8_t** copy, uint32_t* length, int64_t* time) {
    CVelMediaSource* source = m_pFlow ? m_pFlow->GetVideoSource() : nullptr;
    return source != nullptr && source->GetOcrPicture(copy, length, time);
}

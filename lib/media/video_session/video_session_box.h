#pragma once
// CVelVideoSessionBox: every stream a video session shows, the preview of each
// local capture and each remote stream, with its renderer and either a format
// convertor (previews) or a decoder (remote streams). It turns frames into
// pictures the renderer draws, binds renderers to windows, shows, hides and
// captions them, and replaces a renderer that reports a display failure.
//
// Locks: the box lock guards the stream list, the listener and the box
// settings; each stream's lock guards its buffer, renderer, decoder and
// convertor. The box lock is always taken first; an operation on one stream
// takes its stream lock and lets the box lock go, so that drawing one stream
// does not hold up the others. Previews never wait for their stream lock.

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "media/render/video_render_base.h"

class CFormatConvertor;
class CVideoDecoder;
class IVelVideoSessionStreamEvent;
class wxWindow;

class CVelVideoSessionBox : public IVelVideoRenderDisplayError {
public:
    // The scratch buffer Init allocates: one 1920 x 1080 picture of 4 bytes a pixel.
    static constexpr int64_t kScratchSize = 1920 * 1080 * 4;
    // Remote pictures wider or higher than this are refused before anything is allocated.
    static constexpr int kMaxRemoteSide = 4096;

    CVelVideoSessionBox();
    virtual ~CVelVideoSessionBox();
    CVelVideoSessionBox(const CVelVideoSessionBox&) = delete;
    CVelVideoSessionBox& operator=(const CVelVideoSessionBox&) = delete;

    void OnDisplayError(IVideoRenderBase* renderer, int switchToType) override;
    virtual bool ClearCaption(int16_t id, int16_t subId);
    virtual bool SetCaption(int16_t id, int16_t subId, const char* text, bool large,
                            const uint8_t* textColour, const uint8_t* backgroundColour,
                            int background);

    bool Init();
    void SetDisplayFormat(int format);
    bool AddLocalStream(int16_t id, int16_t subId, int sourceFormat, int width, int height);
    void RemoveLocalStream(int16_t id, int16_t subId);
    void DeliverLocalFrame(int16_t id, int16_t subId, const uint8_t* picture, int size);
    bool AddRemoteStream(int16_t id, int16_t subId, int codecId, int width, int height,
                         bool hardware, int hardwareWidth, int hardwareHeight);
    bool RemoveStream(int16_t id, int16_t subId);
    bool RemoveAllRemoteStreams();
    bool HasStream(int16_t id, int16_t subId);
    bool IsHardwareDecoding(int16_t id, int16_t subId);
    void DeliverRemoteFrame(int16_t id, int16_t subId, const uint8_t* data, int size, int codecId,
                            int width, int height);
    void SetLocalStreamsId(int16_t id);
    void SetStreamBlank(int16_t id, int16_t subId, bool blank, int value);
    bool SetStreamWindow(int16_t id, int16_t subId, wxWindow* window);
    void ShowStream(int16_t id, int16_t subId);
    void HideStream(int16_t id, int16_t subId);
    void SetStreamListener(IVelVideoSessionStreamEvent* listener);
    uint16_t GetDisplayedStreamCount();

    // Settings for renderers made from now on.
    void SetRendererType(int type);
    void SetStretch(bool stretch);

private:
    // Tests read the stream count, the settings, and through the three below
    // a stream's renderer, its decoder and its last picture.
    friend struct CVelVideoSessionBoxTestAccess;

    struct Stream;
    using StreamList = std::list<std::unique_ptr<Stream>>;

    // A stream's renderer and its decoder, null when there is no such stream.
    IVideoRenderBase* RendererOf(int16_t id, int16_t subId);
    CVideoDecoder* DecoderOf(int16_t id, int16_t subId);
    // A copy of the stream's last picture as handed to its renderer, with its
    // format and size; false when it has none.
    bool CopyPicture(int16_t id, int16_t subId, std::vector<uint8_t>& picture, int& format,
                     int& width, int& height);
    StreamList::iterator FindLocked(int16_t id, int16_t subId);
    // Runs `body` on the stream (id, subId) with the box's and the stream's
    // lock held, guarded as every box operation is (guarded_call.h); what
    // `missing` returns when there is no such stream.
    template <typename Body, typename Missing>
    auto WithStream(int16_t id, int16_t subId, const char* what, Body&& body, Missing&& missing)
        -> decltype(missing());
    // A renderer of the box's type, told the box's settings and opened in its
    // own format at this size; null (nothing kept) when it cannot be had.
    IVideoRenderBase* MakeRenderer(int width, int height, bool local);
    // Carries out a pending renderer switch (stream lock held).
    void ReplaceRenderer(Stream& stream);
    // A decoder for the stream's codec, opened for (width, height, format) in
    // up to `attempts` tries; null when none opens.
    CVideoDecoder* MakeDecoder(int codecId, bool hardware, int hardwareWidth, int hardwareHeight,
                               int width, int height, int format, int attempts);
    // Frees what the stream holds; its lock is held by the caller.
    void Release(Stream& stream);
    // Frees every stream and forgets them; takes the box's lock and each stream's.
    void ReleaseAll();
    bool GrowScratch(int64_t size);

    int m_nDisplayFormat = 6;  // m_lock
    std::mutex m_lock;
    StreamList m_streams;  // m_lock
    // The scratch buffer remote streams without a window decode into, in I420
    // (nothing shows those pictures; H.264 streams write none at all). Its own
    // lock, since several remote streams decode at once on their callers' threads.
    std::mutex m_scratchLock;
    std::vector<uint8_t> m_scratch;
    IVelVideoSessionStreamEvent* m_pListener = nullptr;  // m_lock
    // Read by renderer switches on frame threads, which hold a stream lock only.
    std::atomic<int> m_nRendererType{6};
    std::atomic<bool> m_bStretch{false};
};

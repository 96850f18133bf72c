/*
 * Holds a list of video streams, looked up by the pair (id, subId), and carries pictures to their
 * renderers. A local picture is converted or copied into the stream's buffer and drawn; a remote
 * frame goes through the stream's decoder first, or is decoded just to keep the decoder current
 * while no window is bound. The box lock guards the list and the keys, and each stream's own lock
 * guards its renderer, decoder and buffer. The box lock is taken before a stream lock, and
 * deliveries drop it before the slow work starts. A renderer that reports a display error is
 * swapped by the next delivery to its stream.
 */
#include "media/video_session/video_session_box.h"

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "media/picture/format_convertor.h"
#include "media/picture/picture_format.h"
#include "media/render/video_render_factory.h"
#include "media/video_codec/video_decoder.h"
#include "media/video_codec/video_decoder_h264.h"
#include "media/video_session/guarded_call.h"
#include "media/video_session/video_session.h"

namespace {

// With these values a remote stream that gets no renderer sleeps twice for 200 ms, after the
// second and third failures, so about 400 ms pass before AddRemoteStream gives up.
constexpr int kRemoteRenderAttempts = 3;
constexpr int kRemoteRenderPauseMs = 200;
// Five failed opens with 10 ms after each add about 50 ms to a delivery, during which the stream's
// lock stays held.
constexpr int kDecoderAttempts = 5;
constexpr int kDecoderPauseMs = 10;

// Both sides are converted alike, so -1 matches -1 as 65535 == 65535 and negative ids need no
// special case.
bool SameKey(int16_t a, int16_t b) { return uint16_t(a) == uint16_t(b); }

// Both limits are inclusive: a side of 1 or of kMaxRemoteSide passes, while 0, a negative side or
// one more than the maximum is refused.
bool RemoteSizeAllowed(int width, int height) {
    return width >= 1 && height >= 1 && width <= CVelVideoSessionBox::kMaxRemoteSide &&
           height <= CVelVideoSessionBox::kMaxRemoteSide;
}

// Grows `buffer` to `size` bytes (never shrinks); false when it cannot.
bool Grow(std::vector<uint8_t>& buffer, int64_t size) {
    // An empty or negative size counts as a failure, so a caller that gets true has at least one
    // byte to write to.
    if (size <= 0) return false;
    // A buffer of 460800 bytes asked for 115200 stays at 460800. Callers must therefore keep the
    // picture's own length elsewhere (Stream::size) and not take it from buffer.size().
    if (int64_t(buffer.size()) >= size) return true;
    try {
        // When this throws std::bad_alloc the vector keeps its old contents and size, so the
        // caller may go on with the smaller buffer.
        buffer.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        V7_LOG_ERROR("video-session", "no memory for a picture buffer of %lld bytes",
                     static_cast<long long>(size));
        return false;
    }
    return true;
}

// A convertor from one format to another at one size, or null when it cannot open.
std::unique_ptr<CFormatConvertor> OpenConvertor(int width, int height, int from, int to) {
    auto convertor = std::make_unique<CFormatConvertor>();
    // Source and target sides are equal, so the convertor changes the format and does not scale.
    if (!convertor->Open(width, height, from, width, height, to, false)) return nullptr;
    return convertor;
}

}  // namespace

// One entry of the list. The renderer and the decoder are raw pointers with no destructor to free
// them, so Release must run before an entry is erased.
struct CVelVideoSessionBox::Stream {
    // The key is read by FindLocked under the box lock alone, so a change to it needs that lock;
    // holding the stream's lock is not enough.
    int16_t id = -1;
    int16_t subId = -1;
    std::vector<uint8_t> buffer;
    // May be smaller than buffer.size(), since the buffer does not shrink when a smaller picture
    // follows a larger one.
    int64_t size = 0;  // bytes of the current picture
    int width = 0;
    int height = 0;
    bool hasPicture = false;
    IVideoRenderBase* renderer = nullptr;
    // Written by OnDisplayError on whatever thread the renderer reports from.
    std::atomic<bool> replacementPending{false};
    std::atomic<int> replacementType{0};
    int codecId = 0;
    CVideoDecoder* decoder = nullptr;
    // The hardware switch and sizes the decoder was made with.
    bool decoderHardware = false;
    int decoderHardwareWidth = 320;
    int decoderHardwareHeight = 240;
    // True for a remote stream without a window: its frames are decoded but nothing is drawn and
    // no buffer is kept. SetStreamWindow switches it both ways.
    bool decodeOnly = false;
    bool local = false;
    // Used by local streams: the format the capture delivers, compared with the renderer's format
    // to decide whether a convertor is needed.
    int sourceFormat = 0;
    std::unique_ptr<CFormatConvertor> convertor;
    bool sizeRefused = false;  // the renderer refused the last size change (logged once)
    // Taken after the box lock when both are needed. It must be free again before the entry is
    // erased, because destroying a locked mutex is undefined.
    std::mutex lock;
};

CVelVideoSessionBox::CVelVideoSessionBox() = default;

// Guarded because an exception that leaves a destructor ends the program.
CVelVideoSessionBox::~CVelVideoSessionBox() {
    GuardedCall(
        "closing the video box", [&] { ReleaseAll(); }, [] {});
}

void CVelVideoSessionBox::ReleaseAll() {
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto& stream : m_streams) {
        // Waits for a delivery that still works on this stream. New deliveries cannot find it
        // meanwhile, since the box lock is held up to the end of the method.
        std::lock_guard<std::mutex> holdStream(stream->lock);
        Release(*stream);
    }
    m_streams.clear();
}

bool CVelVideoSessionBox::Init() {
    return GuardedCall(
        "video box Init",
        [&] {
            // Takes and drops the box lock itself, so it must be called before any lock is held
            // here; the mutex is not recursive. A repeated Init thus starts with an empty list.
            ReleaseAll();
            std::lock_guard<std::mutex> hold(m_scratchLock);
            // A failed allocation throws and is turned into false by the guard around this body.
            m_scratch.assign(size_t(kScratchSize), 0);
            return true;
        },
        [] { return false; });
}

// The caller holds the box lock and keeps it as long as it uses the iterator. The search is linear
// and the first match wins; end() means there is no such stream.
CVelVideoSessionBox::StreamList::iterator CVelVideoSessionBox::FindLocked(int16_t id,
                                                                          int16_t subId) {
    for (auto it = m_streams.begin(); it != m_streams.end(); ++it) {
        if (SameKey((*it)->id, id) && SameKey((*it)->subId, subId)) return it;
    }
    return m_streams.end();
}

// Looks the stream up and runs `body` with the box lock and the stream's lock held. A body must
// not call another method that takes either lock, and a slow one holds up the whole box. `missing`
// supplies the answer both for an unknown key and after an exception, and both lambdas must return
// the same type or the inner lambda does not compile.
template <typename Body, typename Missing>
auto CVelVideoSessionBox::WithStream(int16_t id, int16_t subId, const char* what, Body&& body,
                                     Missing&& missing) -> decltype(missing()) {
    return GuardedCall(
        what,
        [&] {
            std::lock_guard<std::mutex> hold(m_lock);
            auto it = FindLocked(id, subId);
            if (it == m_streams.end()) return missing();
            std::lock_guard<std::mutex> holdStream((*it)->lock);
            return body(**it);
        },
        missing);
}

// Makes a renderer set to its own preferred format, or gives null with nothing left to free. The
// caller owns the result until it is stored in a stream. The renderer gets a pointer to this box
// as its error sink, so it has to be destroyed before the box is.
IVideoRenderBase* CVelVideoSessionBox::MakeRenderer(int width, int height, bool local) {
    IVideoRenderBase* renderer = CreateVideoRender(m_nRendererType);
    if (renderer == nullptr) return nullptr;
    renderer->SetDisplayErrorSink(this);
    renderer->SetStretch(m_bStretch ? 1 : 0);
    if (!renderer->SetFormat(renderer->GetPreferredFormat(), width, height)) {
        DestroyVideoRender(renderer);
        return nullptr;
    }
    if (local) renderer->ClearFrame();
    if (!m_bStretch) renderer->SetKeepAspect(true);
    return renderer;
}

// Gives an opened decoder that the caller must free with DestroyVideoDecoder, or null after
// `attempts` failures. A decoder that was made but did not open is freed before the next try, so
// attempts do not pile up.
CVideoDecoder* CVelVideoSessionBox::MakeDecoder(int codecId, bool hardware, int hardwareWidth,
                                                int hardwareHeight, int width, int height,
                                                int format, int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        CVideoDecoder* decoder = CreateVideoDecoder(codecId);
        if (decoder != nullptr) {
            // Set before Open, so that the choice is in place when the decoder is opened.
            decoder->SetHardware(hardware, hardwareWidth, hardwareHeight);
            if (decoder->Open(width, height, format)) return decoder;
            DestroyVideoDecoder(decoder);
        }
        // A single attempt does not sleep, which suits the callers that hold the box lock and pass
        // 1.
        if (attempts > 1) std::this_thread::sleep_for(std::chrono::milliseconds(kDecoderPauseMs));
    }
    return nullptr;
}

// Runs under the stream's lock. Each pointer is set to null after its object is freed, so a second
// call does nothing; the entry itself stays in the list until the caller erases it.
void CVelVideoSessionBox::Release(Stream& stream) {
    if (stream.renderer != nullptr) DestroyVideoRender(stream.renderer);
    stream.renderer = nullptr;
    if (stream.decoder != nullptr) DestroyVideoDecoder(stream.decoder);
    stream.decoder = nullptr;
    stream.convertor.reset();
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(stream.buffer);
    stream.size = 0;
}

// The caller holds m_scratchLock and keeps it while it writes into the buffer, since growing may
// move the memory.
bool CVelVideoSessionBox::GrowScratch(int64_t size) { return Grow(m_scratch, size); }

// Swaps the renderer for one of the type that OnDisplayError asked for. It runs under the stream's
// lock from a delivery. The new renderer is made and given its format before the old one is
// touched, so a failure leaves the old one in use and the request pending for the next picture.
void CVelVideoSessionBox::ReplaceRenderer(Stream& stream) {
    const int type = stream.replacementType;
    IVideoRenderBase* old = stream.renderer;
    if (type < 1 || type > 6 || old == nullptr) return;
    IVideoRenderBase* next = CreateVideoRender(type);
    if (next == nullptr) return;
    next->SetDisplayErrorSink(this);
    wxWindow* window = old->GetHostWindow();
    int width = 0;
    int height = 0;
    // The new renderer takes over the size the old one had, which may differ from the stream's
    // next frame; DeliverRemoteFrame compares the sizes afterwards and resizes.
    old->GetSize(&width, &height);
    if (!next->SetFormat(next->GetPreferredFormat(), width, height)) {
        DestroyVideoRender(next);
        return;
    }
    // The window is handed over: the old renderer lets it go first, since a
    // window belongs to one renderer at a time.
    if (window != nullptr) old->SetHostWindow(nullptr);
    DestroyVideoRender(old);
    // Read once, so that the aspect setting and the stretch setting below follow the same value.
    const bool stretch = m_bStretch;
    if (!stretch) next->SetKeepAspect(true);
    if (window != nullptr)
        next->SetHostWindow(window);
    else
        next->ShowVideo(false);
    next->SetStretch(stretch ? 1 : 0);
    stream.renderer = next;
    // Cleared last: every return above leaves the request standing.
    stream.replacementPending = false;
}

// Just records the request. The renderer that reports may still be inside its own code, so
// destroying it here would pull it away under the running call; the next delivery does the swap.
void CVelVideoSessionBox::OnDisplayError(IVideoRenderBase* renderer, int switchToType) {
    GuardedCall(
        "OnDisplayError",
        [&] {
            if (renderer == nullptr || switchToType < 1 || switchToType > 6) return;
            std::lock_guard<std::mutex> hold(m_lock);
            for (auto& stream : m_streams) {
                // The renderer pointer is only compared, never followed.
                if (stream->renderer == renderer) {
                    // The type is stored before the flag, so a delivery that sees the flag also
                    // sees the type. Both are atomic because deliveries read them under the
                    // stream's lock while this code holds the box lock.
                    stream->replacementType = switchToType;
                    stream->replacementPending = true;
                    return;
                }
            }
        },
        [] {});
}

// Moves the existing streams to a new picture format. Local streams get a new convertor, remote
// ones a new decoder, all with the box lock held, so deliveries that arrive meanwhile wait to look
// up their stream.
void CVelVideoSessionBox::SetDisplayFormat(int format) {
    GuardedCall(
        "SetDisplayFormat",
        [&] {
            std::lock_guard<std::mutex> hold(m_lock);
            // Just a repeated 0 is skipped; another value goes through all streams again even when
            // it is the current one.
            if (format == 0 && m_nDisplayFormat == 0) return;
            m_nDisplayFormat = format;
            // A format outside this range is not offered to the renderers, which then keep the one
            // they have.
            const bool drawable = format >= kPictureI420 && format <= kPictureYUV444P;
            for (auto& stream : m_streams) {
                std::lock_guard<std::mutex> holdStream(stream->lock);
                // The renderer takes pictures of the new format, so that what the
                // stream hands it keeps the size it expects.
                if (drawable && stream->renderer != nullptr &&
                    !stream->renderer->Reconfigure(format, stream->width, stream->height))
                    V7_LOG_WARN("video-session",
                                "stream %d/%d keeps its renderer's format: %d at %dx%d was refused",
                                stream->id, stream->subId, format, stream->width, stream->height);
                const int64_t size = GetPictureSize(format, stream->width, stream->height);
                if (stream->local) {
                    if (int64_t(stream->buffer.size()) < size) {
                        // Emptied first so that growing does not copy the old picture, which is of
                        // no use in the new format.
                        stream->buffer.clear();
                        if (!Grow(stream->buffer, size)) stream->buffer.clear();
                        stream->hasPicture = false;
                    }
                    // The old convertor writes the old format, so it has to go even when the
                    // source already matches and no new one is needed.
                    stream->convertor.reset();
                    if (stream->sourceFormat != format)
                        stream->convertor = OpenConvertor(stream->width, stream->height,
                                                          stream->sourceFormat, format);
                    continue;
                }
                bool hardware = true;
                int hardwareWidth = 320;
                int hardwareHeight = 240;
                // The hardware settings are copied so that the new decoder is opened like the one
                // it replaces; a stream without a decoder uses the defaults above.
                if (stream->decoder != nullptr) {
                    hardware = stream->decoderHardware;
                    hardwareWidth = stream->decoderHardwareWidth;
                    hardwareHeight = stream->decoderHardwareHeight;
                    DestroyVideoDecoder(stream->decoder);
                    stream->decoder = nullptr;
                }
                // The new decoder starts without the old one's reference pictures, unlike the
                // SetOutputFormat path in DeliverRemoteFrame.
                stream->decoder =
                    MakeDecoder(stream->codecId, hardware, hardwareWidth, hardwareHeight,
                                stream->width, stream->height, format, 1);
                if (stream->decoder == nullptr) return;
                stream->decoderHardware = hardware;
                stream->decoderHardwareWidth = hardwareWidth;
                stream->decoderHardwareHeight = hardwareHeight;
                // A buffer that cannot grow (logged in Grow) is grown again by the next picture.
                if (!stream->decodeOnly) (void)Grow(stream->buffer, size);
            }
        },
        [] {});
}

// Adds a preview for a capture. Calling it again for a known key answers true and leaves the
// existing stream with its size and format, whereas AddRemoteStream refuses a known key.
bool CVelVideoSessionBox::AddLocalStream(int16_t id, int16_t subId, int sourceFormat, int width,
                                         int height) {
    return GuardedCall(
        "AddLocalStream",
        [&] {
            IVelVideoSessionStreamEvent* listener = nullptr;
            {
                std::lock_guard<std::mutex> hold(m_lock);
                if (FindLocked(id, subId) != m_streams.end()) return true;
                IVideoRenderBase* renderer = MakeRenderer(width, height, true);
                if (renderer == nullptr) return false;
                auto stream = std::make_unique<Stream>();
                const int format = renderer->GetFormat();
                if (!Grow(stream->buffer, GetPictureSize(format, width, height))) {
                    // Until the stream takes the pointer over, this method owns the renderer and
                    // must free it when it leaves early.
                    DestroyVideoRender(renderer);
                    return false;
                }
                // Equal formats leave the convertor null, which DeliverLocalFrame takes as the
                // sign to copy the picture as it is.
                if (sourceFormat != format)
                    stream->convertor = OpenConvertor(width, height, sourceFormat, format);
                stream->id = id;
                stream->subId = subId;
                stream->renderer = renderer;
                stream->width = width;
                stream->height = height;
                stream->local = true;
                stream->sourceFormat = sourceFormat;
                // The buffer has its full length but no picture yet; hasPicture stays false until
                // the first delivery, so neither the count nor CopyPicture uses it.
                stream->size = int64_t(stream->buffer.size());
                m_streams.push_back(std::move(stream));
                // The listener must not call back into a method that takes the box lock: the mutex
                // is not recursive and the call would hang.
                listener = m_pListener;
                // Told with the box lock held, so that the listener cannot be
                // cleared and gone while it is called.
                if (listener != nullptr) listener->OnLocalStreamAdded(id, subId);
            }
            return true;
        },
        [] { return false; });
}

void CVelVideoSessionBox::RemoveLocalStream(int16_t id, int16_t subId) {
    (void)RemoveStream(id, subId);  // false only when the stream is gone already
}

// Returns after a delivery in progress on this stream has finished. False means that there was no
// such stream.
bool CVelVideoSessionBox::RemoveStream(int16_t id, int16_t subId) {
    return GuardedCall(
        "RemoveStream",
        [&] {
            std::lock_guard<std::mutex> hold(m_lock);
            auto it = FindLocked(id, subId);
            if (it == m_streams.end()) return false;
            {
                // The inner block frees the stream's lock before erase destroys the mutex. No one
                // can lock it in between, as finding the stream needs the box lock.
                std::lock_guard<std::mutex> holdStream((*it)->lock);
                Release(**it);
            }
            m_streams.erase(it);
            return true;
        },
        [] { return false; });
}

// Removes the streams not marked local, and answers true also when there were none.
bool CVelVideoSessionBox::RemoveAllRemoteStreams() {
    return GuardedCall(
        "RemoveAllRemoteStreams",
        [&] {
            std::lock_guard<std::mutex> hold(m_lock);
            for (auto it = m_streams.begin(); it != m_streams.end();) {
                if ((*it)->local) {
                    ++it;
                    continue;
                }
                {
                    std::lock_guard<std::mutex> holdStream((*it)->lock);
                    Release(**it);
                }
                // erase gives the entry after the removed one, so the loop must not advance in
                // this branch.
                it = m_streams.erase(it);
            }
            return true;
        },
        [] { return false; });
}

// Draws one captured picture. Dropped when the stream is unknown or busy; a null or empty picture
// clears the preview instead.
void CVelVideoSessionBox::DeliverLocalFrame(int16_t id, int16_t subId, const uint8_t* picture,
                                            int size) {
    GuardedCall(
        "DeliverLocalFrame",
        [&] {
            // Declared outside the inner block so that the stream's lock outlives the box lock.
            // Removing the stream needs both, so the pointer found below stays valid until this
            // body ends.
            std::unique_lock<std::mutex> holdStream;
            Stream* stream = nullptr;
            {
                std::lock_guard<std::mutex> hold(m_lock);
                auto it = FindLocked(id, subId);
                if (it == m_streams.end()) return;
                holdStream = std::unique_lock<std::mutex>((*it)->lock, std::try_to_lock);
                // A busy preview drops the picture rather than hold up the capture.
                if (!holdStream.owns_lock()) return;
                stream = it->get();
            }
            if (stream->replacementPending) {
                IVideoRenderBase* before = stream->renderer;
                ReplaceRenderer(*stream);
                if (stream->renderer != before) {
                    // The convertor was made for the old renderer's format. Kept, it would hand
                    // the new renderer pictures of the wrong layout, so it is dropped and made
                    // again if the formats differ.
                    stream->convertor.reset();
                    const int format = stream->renderer->GetFormat();
                    if (format != stream->sourceFormat)
                        stream->convertor = OpenConvertor(stream->width, stream->height,
                                                          stream->sourceFormat, format);
                }
            }
            if (stream->renderer == nullptr) return;
            if (size <= 0 || picture == nullptr) {
                (void)stream->renderer->SetFrame(
                    nullptr, 0);  // an empty picture clears it and always answers false
                return;
            }
            int64_t out = size;
            if (stream->convertor) {
                // The output length comes from the renderer's format, not from `size`, which
                // counts the bytes of the source picture.
                out = GetPictureSize(stream->renderer->GetFormat(), stream->width, stream->height);
                if (!Grow(stream->buffer, out)) return;
                if (!stream->convertor->Convert(picture, size, stream->buffer.data())) return;
            } else {
                // Without a convertor the length stays as delivered: a picture of 115200 bytes is
                // copied and drawn as 115200 bytes, even if the buffer is larger from earlier use.
                if (!Grow(stream->buffer, out)) return;
                std::copy(picture, picture + size, stream->buffer.begin());
            }
            stream->size = out;
            stream->hasPicture = true;
            // Refused only when the picture is not of the renderer's size: that
            // picture is not shown, the next one of its size is.
            (void)stream->renderer->SetFrame(stream->buffer.data(), int(out));
        },
        [] {});
}

// Makes the renderer and the decoder before the stream enters the list, so a failure at any step
// leaves the list as it was. The stream starts hidden and decode-only; SetStreamWindow gives it a
// buffer.
bool CVelVideoSessionBox::AddRemoteStream(int16_t id, int16_t subId, int codecId, int width,
                                          int height, bool hardware, int hardwareWidth,
                                          int hardwareHeight) {
    return GuardedCall(
        "AddRemoteStream",
        [&] {
            // A size from the peer is checked before anything is made for it.
            if (!RemoteSizeAllowed(width, height)) return false;
            // A unique_lock, because the retry loop has to let go of the box while it waits.
            std::unique_lock<std::mutex> hold(m_lock);
            if (FindLocked(id, subId) != m_streams.end()) return false;
            IVideoRenderBase* renderer = nullptr;
            for (int attempt = 0; attempt < kRemoteRenderAttempts && renderer == nullptr;
                 ++attempt) {
                renderer = CreateVideoRender(m_nRendererType);
                if (renderer != nullptr) break;
                hold.unlock();
                // The first failure is retried at once; after the second and the third the thread
                // sleeps, with the box lock free for other streams.
                if (attempt >= 1)
                    std::this_thread::sleep_for(std::chrono::milliseconds(kRemoteRenderPauseMs));
                hold.lock();
                // Another thread may have added the same key while the lock was free. The renderer
                // is still null here, so nothing has to be freed.
                if (FindLocked(id, subId) != m_streams.end()) return false;
            }
            if (renderer == nullptr) return false;
            renderer->SetDisplayErrorSink(this);
            renderer->SetStretch(m_bStretch ? 1 : 0);
            const int format = renderer->GetPreferredFormat();
            if (!renderer->SetFormat(format, width, height)) {
                DestroyVideoRender(renderer);
                return false;
            }
            renderer->ShowVideo(false);
            if (!m_bStretch) renderer->SetKeepAspect(true);
            // One attempt, so no sleep happens while the box lock is held.
            CVideoDecoder* decoder = MakeDecoder(codecId, hardware, hardwareWidth, hardwareHeight,
                                                 width, height, format, 1);
            if (decoder == nullptr) {
                DestroyVideoRender(renderer);
                return false;
            }
            auto stream = std::make_unique<Stream>();
            stream->id = id;
            stream->subId = subId;
            stream->codecId = codecId;
            stream->decoder = decoder;
            stream->decoderHardware = hardware;
            stream->decoderHardwareWidth = hardwareWidth;
            stream->decoderHardwareHeight = hardwareHeight;
            stream->renderer = renderer;
            stream->width = width;
            stream->height = height;
            stream->decodeOnly = true;
            m_streams.push_back(std::move(stream));
            return true;
        },
        [] { return false; });
}

// Decodes one compressed frame and, if the stream has a window, draws it. The frame carries its
// own codec and size, and a change in either makes a new decoder before the data is decoded.
void CVelVideoSessionBox::DeliverRemoteFrame(int16_t id, int16_t subId, const uint8_t* data,
                                             int size, int codecId, int width, int height) {
    GuardedCall(
        "DeliverRemoteFrame",
        [&] {
            // Sizes from the peer are checked before anything is allocated for them.
            if (data == nullptr || size <= 0 || !RemoteSizeAllowed(width, height)) return;
            std::unique_lock<std::mutex> holdStream;
            Stream* stream = nullptr;
            {
                std::lock_guard<std::mutex> hold(m_lock);
                auto it = FindLocked(id, subId);
                if (it == m_streams.end()) return;
                // Waits for the stream, where the local path drops the picture: later compressed
                // frames may refer to this one, so skipping it would damage them too.
                holdStream = std::unique_lock<std::mutex>((*it)->lock);
                stream = it->get();
            }
            // No convertor needs rebuilding here, since the decoder is told below to write the
            // renderer's format.
            if (stream->replacementPending) ReplaceRenderer(*stream);
            if (stream->renderer == nullptr) return;
            stream->width = width;
            stream->height = height;
            // Without a window nothing shows the picture: it stays in the decoder's
            // own layout (I420) rather than being converted for the renderer.
            const int format =
                stream->decodeOnly ? int(kPictureI420) : stream->renderer->GetFormat();
            CVideoDecoder* decoder = stream->decoder;
            if (decoder != nullptr) {
                // A decoder opened for 640x480 that meets a frame of 320x240 fails this test and
                // is replaced. If just the output format differs, SetOutputFormat is tried first
                // and a new decoder is made when that is refused.
                const bool sameStream = codecId == stream->codecId &&
                                        decoder->GetWidth() == width &&
                                        decoder->GetHeight() == height;
                // A new output format keeps the decoder and its reference pictures.
                if (!sameStream ||
                    (decoder->GetOutputFormat() != format && !decoder->SetOutputFormat(format))) {
                    CVideoDecoder* next = MakeDecoder(
                        codecId, stream->decoderHardware, stream->decoderHardwareWidth,
                        stream->decoderHardwareHeight, width, height, format, kDecoderAttempts);
                    // The old decoder is freed once the new one is open. If none opens, the old
                    // one stays and is given the data.
                    if (next != nullptr) {
                        DestroyVideoDecoder(decoder);
                        stream->decoder = next;
                        stream->codecId = codecId;
                    }
                }
            } else {
                // A stream that lost its decoder goes on with the hardware switch off, and the
                // settings stored below say so for later replacements.
                stream->decoder =
                    MakeDecoder(codecId, false, 320, 240, width, height, format, kDecoderAttempts);
                if (stream->decoder != nullptr) {
                    stream->codecId = codecId;
                    stream->decoderHardware = false;
                    stream->decoderHardwareWidth = 320;
                    stream->decoderHardwareHeight = 240;
                }
            }
            // Read again because the local pointer may still name the decoder destroyed above.
            decoder = stream->decoder;
            if (decoder == nullptr) return;
            // The decoder writes a picture of the size it was opened for: the
            // buffer it writes into holds at least that.
            const int64_t pictureSize = GetPictureSize(decoder->GetOutputFormat(),
                                                       decoder->GetWidth(), decoder->GetHeight());
            if (stream->decodeOnly) {
                // H.264 decodes without writing the picture out at all.
                // Nothing is shown from these decodes: they only keep the decoder's
                // reference pictures current, and a failed one costs what a lost frame would.
                if (dynamic_cast<CH264Decoder*>(decoder) != nullptr) {
                    (void)decoder->Decode(data, size, nullptr);
                    return;
                }
                // One scratch buffer serves all streams, and deliveries to two of them may run at
                // once, so the lock is held until the decode is done. It is taken after the
                // stream's lock.
                std::lock_guard<std::mutex> holdScratch(m_scratchLock);
                if (!GrowScratch(pictureSize)) return;
                (void)decoder->Decode(data, size, m_scratch.data());
                return;
            }
            int rendererWidth = 0;
            int rendererHeight = 0;
            stream->renderer->GetSize(&rendererWidth, &rendererHeight);
            // Compared with the renderer's real size and not with the previous frame, so a refused
            // resize is tried again on the next frame.
            if (rendererWidth != width || rendererHeight != height) {
                const bool resized = stream->renderer->Resize(width, height);
                if (!resized && !stream->sizeRefused)
                    V7_LOG_WARN("video-session",
                                "the renderer of stream %d/%d cannot take pictures of %dx%d", id,
                                subId, width, height);
                // Remembers the refusal: a hundred frames of a refused size log one warning, and a
                // resize that works allows the next refusal to be logged again.
                stream->sizeRefused = !resized;
            }
            if (!Grow(stream->buffer, pictureSize)) return;
            // No picture came out, so the stream keeps its earlier size and hasPicture and nothing
            // is drawn.
            if (decoder->Decode(data, size, stream->buffer.data()) <= 0) return;
            stream->size = pictureSize;
            stream->hasPicture = true;
            (void)stream->renderer->SetFrame(stream->buffer.data(),
                                             int(pictureSize));  // refused: see the Resize above
        },
        [] {});
}

bool CVelVideoSessionBox::HasStream(int16_t id, int16_t subId) {
    return GuardedCall(
        "HasStream",
        [&] {
            // The key needs no more than the box lock, so the answer does not wait for a delivery
            // that is decoding.
            std::lock_guard<std::mutex> hold(m_lock);
            return FindLocked(id, subId) != m_streams.end();
        },
        [] { return false; });
}

bool CVelVideoSessionBox::IsHardwareDecoding(int16_t id, int16_t subId) {
    return WithStream(
        id, subId, "IsHardwareDecoding",
        [](Stream& stream) {
            // A stream without a decoder and one with another codec both give null here, and the
            // answer is then false.
            auto* h264 = dynamic_cast<CH264Decoder*>(stream.decoder);
            return h264 != nullptr && h264->IsHardwareActive();
        },
        [] { return false; });
}

// Gives waiting local streams their real id: with 7, the stream (-1, 0) becomes (7, 0), and a
// later lookup of (-1, 0) no longer finds it. Remote streams keep their id.
void CVelVideoSessionBox::SetLocalStreamsId(int16_t id) {
    GuardedCall(
        "SetLocalStreamsId",
        [&] {
            std::lock_guard<std::mutex> hold(m_lock);
            for (auto& stream : m_streams) {
                if (stream->local && SameKey(stream->id, -1)) stream->id = id;
            }
        },
        [] {});
}

void CVelVideoSessionBox::SetStreamBlank(int16_t id, int16_t subId, bool blank, int value) {
    WithStream(
        id, subId, "SetStreamBlank",
        [&](Stream& stream) {
            if (stream.renderer != nullptr) stream.renderer->SetBlackFrame(blank, value);
        },
        [] {});
}

// Binds a stream to a window, or frees it with null. For a remote stream this also switches
// between drawing and decode-only. False when there is no stream or renderer, no memory, or the
// renderer refuses.
bool CVelVideoSessionBox::SetStreamWindow(int16_t id, int16_t subId, wxWindow* window) {
    return WithStream(
        id, subId, "SetStreamWindow",
        [&](Stream& stream) {
            if (stream.renderer == nullptr) return false;
            if (window != nullptr) {
                if (!stream.local && stream.decodeOnly) {
                    // A separate buffer is grown first, so that without memory the stream stays
                    // decode-only and unchanged.
                    std::vector<uint8_t> buffer;
                    if (!Grow(buffer, GetPictureSize(stream.renderer->GetFormat(), stream.width,
                                                     stream.height)))
                        return false;
                    stream.buffer.swap(buffer);
                    stream.decodeOnly = false;
                    // Nothing was written out while decode-only, so the stream counts as empty
                    // until the next frame decodes. That frame also moves the decoder to the
                    // renderer's format.
                    stream.hasPicture = false;
                }
                return stream.renderer->SetHostWindow(window);
            }
            // A local stream keeps its buffer and its picture, as its deliveries go on with or
            // without a window.
            if (!stream.local) {
                stream.decodeOnly = true;
                std::vector<uint8_t>().swap(stream.buffer);
                stream.size = 0;
                stream.hasPicture = false;
            }
            // Cleared and hidden while the window is still bound, before the renderer lets it go.
            stream.renderer->ClearFrame();
            stream.renderer->ShowVideo(false);
            return stream.renderer->SetHostWindow(nullptr);
        },
        [] { return false; });
}

void CVelVideoSessionBox::ShowStream(int16_t id, int16_t subId) {
    WithStream(
        id, subId, "ShowStream",
        [](Stream& stream) {
            if (stream.renderer == nullptr) return;
            // Cleared first, so that the picture from before the stream was hidden does not come
            // back.
            stream.renderer->ClearFrame();
            stream.renderer->ShowVideo(true);
        },
        [] {});
}

// Touches just the renderer: the window stays bound and arriving frames are still decoded.
void CVelVideoSessionBox::HideStream(int16_t id, int16_t subId) {
    WithStream(
        id, subId, "HideStream",
        [](Stream& stream) {
            if (stream.renderer == nullptr) return;
            stream.renderer->ClearFrame();
            stream.renderer->ShowVideo(false);
        },
        [] {});
}

// Waits for a call to the listener in progress, so after setting null the old listener may be
// destroyed. Calling this from inside the callback would hang.
void CVelVideoSessionBox::SetStreamListener(IVelVideoSessionStreamEvent* listener) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_pListener = listener;
}

uint16_t CVelVideoSessionBox::GetDisplayedStreamCount() {
    return GuardedCall(
        "GetDisplayedStreamCount",
        [&] {
            std::lock_guard<std::mutex> hold(m_lock);
            uint16_t count = 0;
            for (auto& stream : m_streams) {
                std::lock_guard<std::mutex> holdStream(stream->lock);
                // A local stream counts from its first picture, a remote one when it also has a
                // window. One running preview and one remote stream without a window give 1.
                if (!stream->decodeOnly && stream->hasPicture) ++count;
            }
            return count;
        },
        [] { return uint16_t(0); });
}

bool CVelVideoSessionBox::ClearCaption(int16_t id, int16_t subId) {
    // Static, so that the lambda below can use the colours without capturing them.
    static const uint8_t kRed[3] = {255, 0, 0};
    static const uint8_t kWhite[3] = {255, 255, 255};
    return WithStream(
        id, subId, "ClearCaption",
        [](Stream& stream) {
            if (stream.renderer == nullptr) return false;
            // The first argument turns the caption off; the text and colours just fill the
            // remaining parameters.
            return stream.renderer->SetCaption(false, "", false, kRed, kWhite, 255);
        },
        [] { return false; });
}

// Null text becomes an empty caption that is still switched on. The colour pointers are passed on
// as they are and must stay valid during the call.
bool CVelVideoSessionBox::SetCaption(int16_t id, int16_t subId, const char* text, bool large,
                                     const uint8_t* textColour, const uint8_t* backgroundColour,
                                     int background) {
    return WithStream(
        id, subId, "SetCaption",
        [&](Stream& stream) {
            if (stream.renderer == nullptr) return false;
            return stream.renderer->SetCaption(true, text != nullptr ? text : "", large, textColour,
                                               backgroundColour, background);
        },
        [] { return false; });
}

// Types 1 to 6 are kept and anything else becomes 6, so 0 and 9 both give 6. Existing streams keep
// their renderer; the value is used when the next one is added.
void CVelVideoSessionBox::SetRendererType(int type) {
    m_nRendererType = type >= 1 && type <= 6 ? type : 6;
}

// Read when a renderer is made or replaced; renderers that already exist are not changed here.
void CVelVideoSessionBox::SetStretch(bool stretch) { m_bStretch = stretch; }

// The box keeps ownership. Both locks are free on return, so the pointer holds just until the
// stream is removed or its renderer is replaced.
IVideoRenderBase* CVelVideoSessionBox::RendererOf(int16_t id, int16_t subId) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = FindLocked(id, subId);
    if (it == m_streams.end()) return nullptr;
    std::lock_guard<std::mutex> holdStream((*it)->lock);
    return (*it)->renderer;
}

// As with RendererOf, the pointer is borrowed: a frame with a new size or codec, or a change of
// display format, may replace the decoder.
CVideoDecoder* CVelVideoSessionBox::DecoderOf(int16_t id, int16_t subId) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = FindLocked(id, subId);
    if (it == m_streams.end()) return nullptr;
    std::lock_guard<std::mutex> holdStream((*it)->lock);
    return (*it)->decoder;
}

// Copies the last picture out under both locks, so that no delivery can change it halfway. On
// false the output arguments are left untouched.
bool CVelVideoSessionBox::CopyPicture(int16_t id, int16_t subId, std::vector<uint8_t>& picture,
                                      int& format, int& width, int& height) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = FindLocked(id, subId);
    if (it == m_streams.end()) return false;
    Stream& stream = **it;
    std::lock_guard<std::mutex> holdStream(stream.lock);
    if (!stream.hasPicture || stream.renderer == nullptr || stream.size <= 0 ||
        stream.size > int64_t(stream.buffer.size()))
        return false;
    // Copies stream.size bytes and not the whole buffer, whose tail may hold bytes of an earlier,
    // larger picture.
    picture.assign(stream.buffer.begin(), stream.buffer.begin() + stream.size);
    format = stream.renderer->GetFormat();
    width = stream.width;
    height = stream.height;
    return true;
}

/*
 * Connects the audio stream interface to a PulseAudio server through a shared threaded main loop.
 * Callbacks run on the loop's thread, store what they get and signal; the calling thread waits
 * under the connection lock until its reply or stream state has arrived. Enumerate gathers replies
 * this way, and Open waits for a stream to settle before wrapping it in a PulseStream. Each stream
 * shares ownership of the connection, so it can outlive the backend that opened it. On capture,
 * BytesReady fetches from the server, and Read and Skip work on what it stored.
 */
#include "media/device/audio_backend_pulse.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/core/log.h"

namespace {

struct ListReply {
    pa_threaded_mainloop* loop;
    std::vector<AudioEndpoint>* endpoints;
    std::string defaultName;
};

// Called once per source or sink with `eol` 0, then once more with a nonzero `eol` at the end of
// the list or on an error. The texts are copied because `info` is valid only during the call. One
// template serves both info types, which share these field names.
template <typename Info>
void AddEndpoint(pa_context*, const Info* info, int eol, void* data) {
    auto* reply = static_cast<ListReply*>(data);
    if (eol == 0 && info) {
        reply->endpoints->push_back(
            {info->name ? info->name : "", info->description ? info->description : "", false});
    }
    pa_threaded_mainloop_signal(reply->loop, 0);
}

struct ServerReply {
    pa_threaded_mainloop* loop;
    std::string defaultSink;
    std::string defaultSource;
};

// The names are copied because `info` does not outlive the callback. The signal is sent even
// without `info`, so that the waiting thread wakes.
void ServerInfo(pa_context*, const pa_server_info* info, void* data) {
    auto* reply = static_cast<ServerReply*>(data);
    if (info) {
        reply->defaultSink = info->default_sink_name ? info->default_sink_name : "";
        reply->defaultSource = info->default_source_name ? info->default_source_name : "";
    }
    pa_threaded_mainloop_signal(reply->loop, 0);
}

// Carries no state itself: it wakes the thread in Open, which then looks at the stream's state
// again.
void SignalStream(pa_stream*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

// Takes over the caller's reference to the stream and gives it back in the destructor. Calls that
// touch the stream take the connection lock, since the loop's thread works on the same object.
class PulseStream final : public IAudioStream {
public:
    PulseStream(std::shared_ptr<CPulseConnection> connection, pa_stream* stream,
                AudioDirection direction, const AudioStreamFormat& format)
        : m_pConnection(std::move(connection)),
          m_pStream(stream),
          m_direction(direction),
          m_format(format) {}

    ~PulseStream() override {
        CPulseConnection::Lock lock(*m_pConnection);
        // The callback goes first, as disconnecting changes the state and would call it again.
        // m_pConnection is released only after this body, so the lock is let go while the
        // connection still exists.
        pa_stream_set_state_callback(m_pStream, nullptr, nullptr);
        pa_stream_disconnect(m_pStream);
        pa_stream_unref(m_pStream);
    }

    bool BytesReady(int* bytes) override {
        CPulseConnection::Lock lock(*m_pConnection);
        if (pa_stream_get_state(m_pStream) != PA_STREAM_READY) return false;
        if (m_direction == AudioDirection::kCapture) {
            if (!Drain()) return false;
            *bytes = int(m_captured.size());
            return true;
        }
        const size_t writable = pa_stream_writable_size(m_pStream);
        if (writable == size_t(-1)) return false;
        const pa_buffer_attr* attr = pa_stream_get_buffer_attr(m_pStream);
        // The server may grant another target length than was asked for, so its own figure is used
        // when known. Queued bytes are the target less the room left: 3,200 - 1,280 = 1,920. Room
        // beyond the target means an underrun and gives 0.
        const size_t target = attr ? attr->tlength : size_t(m_format.bufferBytes);
        *bytes = int(target > writable ? target - writable : 0);
        return true;
    }

    // Serves only bytes that an earlier BytesReady has stored; it does not ask the server. It
    // takes no lock because it touches m_captured alone, so BytesReady, Read and Skip must stay on
    // one thread.
    bool Read(uint8_t* data, int bytes) override {
        if (int(m_captured.size()) < bytes) return false;
        std::copy_n(m_captured.begin(), bytes, data);
        m_captured.erase(m_captured.begin(), m_captured.begin() + bytes);
        return true;
    }

    void Skip(int bytes) override {
        m_captured.erase(
            m_captured.begin(),
            m_captured.begin() + std::min<size_t>(size_t(std::max(bytes, 0)), m_captured.size()));
    }

    bool Write(const uint8_t* data, int bytes) override {
        CPulseConnection::Lock lock(*m_pConnection);
        if (pa_stream_get_state(m_pStream) != PA_STREAM_READY) return false;
        // With no free callback the library copies the data, so the caller may reuse its buffer at
        // once. Offset 0 with a relative seek appends after the last write.
        return pa_stream_write(m_pStream, data, size_t(bytes), nullptr, 0, PA_SEEK_RELATIVE) == 0;
    }

    void Discard() override {
        CPulseConnection::Lock lock(*m_pConnection);
        // The flush is sent without waiting for its result; dropping the reference does not cancel
        // it.
        if (pa_operation* op = pa_stream_flush(m_pStream, nullptr, nullptr)) pa_operation_unref(op);
    }

private:
    // Lock held: moves what the server captured into our store, which keeps at
    // most the device buffer (the oldest bytes go first).
    bool Drain() {
        for (;;) {
            const void* data = nullptr;
            size_t length = 0;
            if (pa_stream_peek(m_pStream, &data, &length) < 0) return false;
            if (length == 0) return true;  // nothing more
            if (data) {
                const auto* bytes = static_cast<const uint8_t*>(data);
                m_captured.insert(m_captured.end(), bytes, bytes + length);
            } else {
                m_captured.insert(m_captured.end(), length, 0);  // a hole: silence
            }
            // Dropping the fragment makes `data` invalid, so it comes after the copy. A hole must
            // be dropped too, or the next peek would return it again.
            pa_stream_drop(m_pStream);
            // At least one frame always fits, so trimming cannot keep a frame from ever filling
            // up. With a cap of 3,200, 3,000 bytes held and 640 arriving, the oldest 440 go.
            const size_t cap = size_t(std::max(m_format.bufferBytes, m_format.bytesPerFrame));
            if (m_captured.size() > cap)
                m_captured.erase(m_captured.begin(), m_captured.end() - long(cap));
        }
    }

    std::shared_ptr<CPulseConnection> m_pConnection;
    pa_stream* m_pStream;
    AudioDirection m_direction;
    AudioStreamFormat m_format;
    std::deque<uint8_t> m_captured;  // the capture tick's
};

}  // namespace

CPulseAudioBackend::CPulseAudioBackend(std::shared_ptr<CPulseConnection> connection)
    : m_pConnection(std::move(connection)) {}

bool CPulseAudioBackend::Enumerate(AudioDirection direction,
                                   std::vector<AudioEndpoint>* endpoints) {
    if (!endpoints) return false;
    endpoints->clear();
    CPulseConnection& c = *m_pConnection;
    CPulseConnection::Lock lock(c);
    // The callbacks write into these replies on this stack frame, so each operation must be
    // finished before the function goes on or returns.
    ServerReply server{c.Loop(), {}, {}};
    if (!c.Finish(pa_context_get_server_info(c.Context(), ServerInfo, &server))) return false;
    ListReply list{c.Loop(), endpoints, {}};
    pa_operation* op =
        direction == AudioDirection::kCapture
            ? pa_context_get_source_info_list(c.Context(), AddEndpoint<pa_source_info>, &list)
            : pa_context_get_sink_info_list(c.Context(), AddEndpoint<pa_sink_info>, &list);
    if (!c.Finish(op)) return false;
    const std::string& defaultName =
        direction == AudioDirection::kCapture ? server.defaultSource : server.defaultSink;
    // The flags are set in a second pass, since a list entry does not say whether it is the
    // default; only the server reply names it.
    for (AudioEndpoint& endpoint : *endpoints) endpoint.isDefault = endpoint.id == defaultName;
    return true;
}

std::unique_ptr<IAudioStream> CPulseAudioBackend::Open(AudioDirection direction,
                                                       const std::string& id,
                                                       const AudioStreamFormat& format) {
    if (format.rate <= 0 || format.bytesPerFrame <= 0 || format.bufferBytes < format.bytesPerFrame)
        return nullptr;
    CPulseConnection& c = *m_pConnection;
    CPulseConnection::Lock lock(c);
    if (!c.IsReady()) return nullptr;
    pa_sample_spec sampling{PA_SAMPLE_S16LE, uint32_t(format.rate), 1};
    pa_stream* stream =
        pa_stream_new(c.Context(), "Pellinord7 conference audio", &sampling, nullptr);
    if (!stream) return nullptr;
    pa_stream_set_state_callback(stream, SignalStream, c.Loop());
    // A value of -1 leaves a field to the server. Each direction then sets only the fields that
    // matter to it.
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                         PA_STREAM_INTERPOLATE_TIMING);
    // A null device name lets the server choose its default.
    const char* device = id.empty() ? nullptr : id.c_str();
    int result;
    if (direction == AudioDirection::kCapture) {
        // One frame per fragment makes captured data arrive at the pace of the ticks rather than
        // in large blocks.
        attr.fragsize = uint32_t(format.bytesPerFrame);
        attr.maxlength = uint32_t(format.bufferBytes);
        result = pa_stream_connect_record(stream, device, &attr, flags);
    } else {
        attr.tlength = uint32_t(format.bufferBytes);
        attr.minreq = uint32_t(format.bytesPerFrame);
        // Playback starts once a single frame is queued; the server's default would wait for about
        // the whole target length.
        attr.prebuf = uint32_t(format.bytesPerFrame);
        result = pa_stream_connect_playback(stream, device, &attr, flags, nullptr, nullptr);
    }
    // Connecting only starts the process, so the wait ends on any final state, and the second
    // check tells ready from failed or terminated. Without the failure states a refused stream
    // would not end the wait.
    const bool ready = result == 0 && c.WaitUntil([&] {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        return state == PA_STREAM_READY || state == PA_STREAM_FAILED ||
               state == PA_STREAM_TERMINATED;
    }) && pa_stream_get_state(stream) == PA_STREAM_READY;
    if (!ready) {
        // The error is read before the teardown below, whose calls can set another one. No
        // PulseStream owns the stream yet, so it is released by hand.
        V7_LOG_ERROR("audio device", "PulseAudio stream on '%s' did not open: %s", id.c_str(),
                     pa_strerror(pa_context_errno(c.Context())));
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        return nullptr;
    }
    return std::make_unique<PulseStream>(m_pConnection, stream, direction, format);
}

std::shared_ptr<IAudioBackend> MakePulseAudioBackend() {
    std::string error;
    std::shared_ptr<CPulseConnection> connection = CPulseConnection::Connect(&error);
    if (!connection) {
        V7_LOG_WARN("audio device", "no PulseAudio server: %s", error.c_str());
        return nullptr;
    }
    return std::make_shared<CPulseAudioBackend>(std::move(connection));
}

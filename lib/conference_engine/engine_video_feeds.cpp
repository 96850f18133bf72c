/*
 * Keeps moving pictures running in host windows, one feed for each key, all driven by a single
 * thread. Show draws a source through a renderer of the feed's own, while ShowCoded passes a
 * camera's coded pictures through one video session shared by such feeds. A feed enters m_feeds
 * through Add and leaves it through Take, after which Release detaches its window. Run copies the
 * list under m_lock and then works under each feed's own lock, so a slow picture does not hold up
 * the map.
 */
#include "conference_engine/engine_video_feeds.h"

#include <chrono>

#include "conference_engine/engine_host_window.h"
#include "conference_engine/engine_threads.h"
#include "media/render/video_render_base.h"
#include "media/render/video_render_factory.h"
#include "media/video_session/video_session.h"

namespace conference_engine {

namespace {

// The renderer back end: cairo, which every display has.
constexpr int kRendererType = 1;
// What a camera drawn without coding reports: the rate of a camera cell.
constexpr double kPlainCameraBitsPerSecond = 256.0 * 1024;
constexpr int kH264 = 2;

}  // namespace

// One shown picture, owned jointly by the map and by the round that Run is working on, so it
// outlives its removal until that round is done. Either renderer and source are set, or camera and
// the stream ids; Run and Release tell the two kinds apart by camera.
struct VideoFeeds::Feed {
    FeedKey key;
    void* window = nullptr;
    std::mutex lock;
    // Guarded by lock.
    bool stopped = false;
    // Pictures drawn directly: the source and the renderer in the window.
    IVideoRenderBase* renderer = nullptr;
    std::unique_ptr<PictureSource> source;
    // A camera through the video session: its coded pictures and the key of its
    // remote stream there, one of its own so that a camera shown again never
    // meets the stream it had before.
    std::unique_ptr<CodedCamera> camera;
    int16_t streamId = 0;
    int16_t streamSubId = 0;
    uint32_t frame = 0;
    // Total of coded bytes at the last rate report; the next report takes the difference.
    size_t codedAtLastReport = 0;
};

void VideoFeeds::SessionFree::operator()(IVelVideoSession* session) const {
    DestroyVideoSession(session);
}

VideoFeeds::VideoFeeds(BitRateSink bitRate) : m_bitRate(std::move(bitRate)) {
    m_thread = std::thread([this] { Run(); });
}

VideoFeeds::~VideoFeeds() {
    // Feeds are released while the session still exists, since Release calls into it for coded
    // cameras.
    StopAll();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    // Run may still be delivering to the session, so the thread has to end before the session is
    // reset.
    m_thread.join();
    // The session's renderers go back to the manager before it is let go.
    m_session.reset();
    if (m_managerStarted) ReleaseVideoRenderManager();
}

void VideoFeeds::StartRenderers() {
    if (m_managerStarted) return;
    // A renderer for every window at once: a smaller pool would leave a window
    // waiting for one that never comes back.
    StartVideoRenderManager(kRenderers);
    m_managerStarted = true;
}

// Puts the feed in the map and wakes the thread, which may be asleep for want of feeds. Show and
// ShowCoded have already stopped the key, so a feed is replaced here only if another call added
// one in between. It is released after m_lock is dropped, because Release waits for the feed's own
// lock.
void VideoFeeds::Add(const std::shared_ptr<Feed>& feed) {
    std::shared_ptr<Feed> replaced;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::shared_ptr<Feed>& slot = m_feeds[feed->key];
        replaced = std::move(slot);
        slot = feed;
    }
    if (replaced) Release(std::move(replaced));
    m_wake.notify_all();
}

bool VideoFeeds::Show(const FeedKey& key, void* nativeWindow,
                      std::unique_ptr<PictureSource> source) {
    // The old feed goes first, so when a later step fails the key is left with no feed at all.
    Stop(key);
    wxWindow* host = FindHostWindow(nativeWindow);
    if (host == nullptr || !source) return false;
    StartRenderers();
    IVideoRenderBase* renderer = CreateVideoRender(kRendererType);
    if (renderer == nullptr) return false;
    if (!renderer->SetFormat(source->Format(), source->Width(), source->Height()) ||
        !renderer->SetHostWindow(host)) {
        renderer->SetHostWindow(nullptr);
        DestroyVideoRender(renderer);
        return false;
    }
    renderer->ShowVideo(true);
    auto feed = std::make_shared<Feed>();
    feed->key = key;
    feed->window = nativeWindow;
    feed->renderer = renderer;
    feed->source = std::move(source);
    Add(feed);
    return true;
}

bool VideoFeeds::ShowCoded(const FeedKey& key, void* nativeWindow,
                           std::unique_ptr<CodedCamera> camera) {
    Stop(key);
    wxWindow* host = FindHostWindow(nativeWindow);
    if (host == nullptr || !camera) return false;
    StartRenderers();
    if (!m_session) {
        // Held locally until Init succeeds; after a failure m_session stays empty and the next
        // call tries afresh.
        std::unique_ptr<IVelVideoSession, SessionFree> session(CreateVideoSession());
        if (!session || !session->Init()) return false;
        // The program's render registry is the program's own to shut down.
        session->SetReleaseRenderRegistry(false);
        session->SetRendererType(kRendererType);
        m_session = std::move(session);
    }
    // -1 is the key of a local stream that has no id yet.
    if (++m_lastStream == 0xFFFF) m_lastStream = 1;
    const auto id = static_cast<int16_t>(key.user);
    const auto subId = static_cast<int16_t>(m_lastStream);
    if (!m_session->AddRemoteVideo(id, subId, kH264, camera->Width(), camera->Height(), false, 320,
                                   240))
        return false;
    if (!m_session->SetVideoWindow(id, subId, host)) {
        // Undoes AddRemoteVideo, as no feed exists yet that would remove the stream later.
        m_session->RemoveVideo(id, subId);
        return false;
    }
    m_session->ShowVideo(id, subId);
    auto feed = std::make_shared<Feed>();
    feed->key = key;
    feed->window = nativeWindow;
    feed->camera = std::move(camera);
    feed->streamId = id;
    feed->streamSubId = subId;
    Add(feed);
    return true;
}

// Ends a feed that is already out of the map. Taking its lock waits for a picture in progress, and
// the stopped flag then keeps Run from touching it again, even from a list copied earlier. That is
// why the window can be detached after the lock is dropped.
void VideoFeeds::Release(std::shared_ptr<Feed> feed) {
    IVideoRenderBase* renderer = nullptr;
    bool stream = false;
    {
        std::lock_guard<std::mutex> lock(feed->lock);
        feed->stopped = true;
        renderer = feed->renderer;
        feed->renderer = nullptr;
        stream = feed->camera != nullptr;
    }
    if (stream) {
        // No picture is delivered once the feed is stopped: the stream lets the
        // window go and is removed.
        m_session->SetVideoWindow(feed->streamId, feed->streamSubId, nullptr);
        m_session->RemoveVideo(feed->streamId, feed->streamSubId);
    }
    if (renderer == nullptr) return;
    // The window is let go before the renderer is destroyed, the same order as on the failure path
    // of Show.
    renderer->SetHostWindow(nullptr);
    DestroyVideoRender(renderer);
}

// Moves the matching feeds out of the map and hands them to the caller, who must pass each to
// Release. Nothing is released here, since m_lock is held and other callers would wait for it.
std::vector<std::shared_ptr<VideoFeeds::Feed>> VideoFeeds::Take(
    const std::function<bool(const FeedKey&)>& match) {
    std::vector<std::shared_ptr<Feed>> taken;
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto it = m_feeds.begin(); it != m_feeds.end();) {
        if (match(it->first)) {
            taken.push_back(std::move(it->second));
            it = m_feeds.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

bool VideoFeeds::Stop(const FeedKey& key) {
    // Keys are equal when neither sorts before the other.
    auto taken = Take([&key](const FeedKey& k) { return !(k < key) && !(key < k); });
    for (auto& feed : taken) Release(std::move(feed));
    // The feeds have been moved from, but the vector keeps its size, so it still tells whether one
    // was found.
    return !taken.empty();
}

void VideoFeeds::StopUser(int user) {
    for (auto& feed : Take([user](const FeedKey& k) { return k.user == user; }))
        Release(std::move(feed));
}

void VideoFeeds::StopKind(FeedKind kind) {
    for (auto& feed : Take([kind](const FeedKey& k) { return k.kind == kind; }))
        Release(std::move(feed));
}

void VideoFeeds::StopAll() {
    for (auto& feed : Take([](const FeedKey&) { return true; })) Release(std::move(feed));
}

bool VideoFeeds::Has(const FeedKey& key) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_feeds.count(key) != 0;
}

bool VideoFeeds::IsShowing(const FeedKey& key, void* nativeWindow) const {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_feeds.find(key);
    return found != m_feeds.end() && found->second->window == nativeWindow;
}

void VideoFeeds::Run() {
    NameEngineThread("engine-pictures");
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(1000000 / kFramesPerSecond);
    auto next = Clock::now();
    for (;;) {
        std::vector<std::shared_ptr<Feed>> feeds;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            // Without feeds the thread sleeps until one comes.
            m_wake.wait(lock, [this] { return m_stop || !m_feeds.empty(); });
            if (m_stop) return;
            // Only a stop ends this wait early; a feed added meanwhile is picked up when the next
            // picture is due.
            if (m_wake.wait_until(lock, next, [this] { return m_stop; })) return;
            // The copied pointers keep each feed alive while it is drawn without m_lock.
            for (const auto& entry : m_feeds) feeds.push_back(entry.second);
        }
        // After a sleep or a slow round the schedule restarts from now instead of catching up in a
        // burst. With a period of 40 ms, a round due at 0 but reached at 100 sets the next to 100,
        // not 40.
        next = std::max(next + period, Clock::now());
        std::vector<std::pair<FeedKey, double>> rates;
        for (const auto& feed : feeds) {
            std::lock_guard<std::mutex> lock(feed->lock);
            // Stopped after the list was copied: its window may already be gone.
            if (feed->stopped) continue;
            if (feed->camera) {
                const std::vector<uint8_t>& coded = feed->camera->Next();
                if (!coded.empty())
                    m_session->DeliverRemoteFrame(feed->streamId, feed->streamSubId, coded.data(),
                                                  static_cast<int>(coded.size()), kH264,
                                                  feed->camera->Width(), feed->camera->Height());
                // Counted even when the camera gave no data, so that rate reports keep their pace.
                ++feed->frame;
            } else if (feed->renderer != nullptr) {
                const std::vector<uint8_t>& picture = feed->source->Draw(feed->frame++);
                feed->renderer->SetFrame(picture.data(), static_cast<int>(picture.size()));
            } else {
                continue;
            }
            // Once every kFramesPerSecond pictures, which is about a second at full pace, so the
            // bytes since the last report times 8 serve as bits per second. Totals of 100000 and
            // then 132000 bytes give 256000.
            if (feed->key.kind == FeedKind::kCamera && feed->frame % kFramesPerSecond == 0) {
                const size_t coded = feed->camera ? feed->camera->CodedBytes() : 0;
                const double rate = coded > 0
                                        ? static_cast<double>(coded - feed->codedAtLastReport) * 8
                                        : kPlainCameraBitsPerSecond;
                feed->codedAtLastReport = coded;
                rates.emplace_back(feed->key, rate);
            }
        }
        // Called with neither m_lock nor a feed's lock held, so a sink that calls Has or Stop does
        // not block on its own thread.
        if (m_bitRate)
            for (const auto& [key, rate] : rates) m_bitRate(key, rate);
    }
}

}  // namespace conference_engine

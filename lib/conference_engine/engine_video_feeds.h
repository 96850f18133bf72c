#pragma once
// What the engine on this machine draws into the client's render windows: one
// feed per window, all paced by one thread at 15 pictures a second. A camera
// feed is a remote stream of the media engine's video session: its coded
// pictures are delivered to the session, which decodes them and draws them
// into the window. The other feeds (the preview, the share, the second video)
// draw their pictures with a renderer of the media engine attached to the
// window. The render manager is started on the first feed with a renderer for
// every window the client's layouts can show at once; the session is made with
// the first camera.
//
// Threads: Show and ShowCoded run on the GUI thread (they look the window up
// and attach the renderer, or the session's stream, there); Stop and the rest
// run on any thread. The session decodes and draws on the pacing thread. The
// list lock guards the list of feeds; each feed's own lock is held while its
// picture is drawn or delivered, so that a feed that stops is never drawn
// again once Stop returns. No lock is held while a renderer or a stream is
// attached or let go.

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "conference_engine/engine_pictures.h"

class IVideoRenderBase;
class IVelVideoSession;

namespace conference_engine {

enum class FeedKind { kCamera = 0, kPreview = 1, kShare = 2, kSecondVideo = 3 };

struct FeedKey {
    FeedKind kind = FeedKind::kCamera;
    int user = 0;
    int channel = 0;
    bool operator<(const FeedKey& other) const {
        return std::tie(kind, user, channel) < std::tie(other.kind, other.user, other.channel);
    }
};

class VideoFeeds {
public:
    static constexpr int kFramesPerSecond = 15;
    // Cells of the largest layout, the local preview, the screen share, the
    // second video and the slides.
    static constexpr int kRenderers = 25 + 4;

    // `bitRate` hears each feed's rate in bits a second, once a second, from the
    // pacing thread.
    using BitRateSink = std::function<void(const FeedKey&, double bitsPerSecond)>;
    explicit VideoFeeds(BitRateSink bitRate);
    ~VideoFeeds();  // stops every feed and the thread; on the GUI thread
    VideoFeeds(const VideoFeeds&) = delete;
    VideoFeeds& operator=(const VideoFeeds&) = delete;

    // GUI thread. Draws `source` into the window behind `nativeWindow` in place
    // of what the key drew before; false when the window is not found or no
    // renderer can be had.
    bool Show(const FeedKey& key, void* nativeWindow, std::unique_ptr<PictureSource> source);
    // GUI thread. The same for a camera's coded pictures, through a remote
    // stream of the video session.
    bool ShowCoded(const FeedKey& key, void* nativeWindow, std::unique_ptr<CodedCamera> camera);
    // Stops drawing and lets the window go; false when the key drew nothing.
    bool Stop(const FeedKey& key);
    // Every feed of one participant, or of one kind.
    void StopUser(int user);
    void StopKind(FeedKind kind);
    void StopAll();

    bool Has(const FeedKey& key) const;
    // Whether the key draws into that window already.
    bool IsShowing(const FeedKey& key, void* nativeWindow) const;

private:
    struct Feed;
    struct SessionFree {
        void operator()(IVelVideoSession* session) const;
    };
    void Run();
    void StartRenderers();  // GUI thread
    // Puts the feed in the key's place; what it replaces is let go.
    void Add(const std::shared_ptr<Feed>& feed);
    void Release(std::shared_ptr<Feed> feed);
    std::vector<std::shared_ptr<Feed>> Take(const std::function<bool(const FeedKey&)>& match);

    BitRateSink m_bitRate;
    bool m_managerStarted = false;  // GUI thread
    // Made on the GUI thread before the first camera feed joins the list, and
    // gone after the pacing thread.
    std::unique_ptr<IVelVideoSession, SessionFree> m_session;
    uint16_t m_lastStream = 0;  // GUI thread

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<FeedKey, std::shared_ptr<Feed>> m_feeds;  // guarded by m_lock
    bool m_stop = false;                               // guarded by m_lock
    std::thread m_thread;
};

}  // namespace conference_engine

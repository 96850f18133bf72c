#include "conference_engine/engine_video_feeds.h"

#include <chrono>

#include "conference_engine/engine_host_window.h"
#include "conference_engine/engine_threads.h"
#include "media/render/video_render_base.h"
#include "media/render/video_render_factory.h"

namespace conference_engine {

namespace {

// The renderer back end: cairo, which every display has.
constexpr int kRendererType = 1;
// What a camera drawn without coding reports: the rate of a camera cell.
constexpr double kPlainCameraBitsPerSecond = 256.0 * 1024;

}  // namespace

struct VideoFeeds::Feed {
  FeedKey key;
  void* window = nullptr;
  std::mutex lock;
  // Guarded by lock.
  bool stopped = false;
  IVideoRenderBase* renderer = nullptr;
  std::unique_ptr<PictureSource> source;
  uint32_t frame = 0;
  size_t codedAtLastReport = 0;
};

VideoFeeds::VideoFeeds(BitRateSink bitRate) : m_bitRate(std::move(bitRate)) {
  m_thread = std::thread([this] { Run(); });
}

VideoFeeds::~VideoFeeds() {
  StopAll();
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
  if (m_managerStarted) ReleaseVideoRenderManager();
}

bool VideoFeeds::Show(const FeedKey& key, void* nativeWindow, std::unique_ptr<PictureSource> source) {
  Stop(key);
  wxWindow* host = FindHostWindow(nativeWindow);
  if (host == nullptr || !source) return false;
  if (!m_managerStarted) {
    // A renderer for every window at once: a smaller pool would leave a window
    // waiting for one that never comes back.
    StartVideoRenderManager(kRenderers);
    m_managerStarted = true;
  }
  IVideoRenderBase* renderer = CreateVideoRender(kRendererType);
  if (renderer == nullptr) return false;
  if (!renderer->SetFormat(source->Format(), source->Width(), source->Height()) || !renderer->SetHostWindow(host)) {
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
  std::shared_ptr<Feed> replaced;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    std::shared_ptr<Feed>& slot = m_feeds[key];
    replaced = std::move(slot);
    slot = feed;
  }
  if (replaced) Release(std::move(replaced));
  m_wake.notify_all();
  return true;
}

void VideoFeeds::Release(std::shared_ptr<Feed> feed) {
  IVideoRenderBase* renderer = nullptr;
  {
    std::lock_guard<std::mutex> lock(feed->lock);
    feed->stopped = true;
    renderer = feed->renderer;
    feed->renderer = nullptr;
  }
  if (renderer == nullptr) return;
  renderer->SetHostWindow(nullptr);
  DestroyVideoRender(renderer);
}

std::vector<std::shared_ptr<VideoFeeds::Feed>> VideoFeeds::Take(const std::function<bool(const FeedKey&)>& match) {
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
  auto taken = Take([&key](const FeedKey& k) { return !(k < key) && !(key < k); });
  for (auto& feed : taken) Release(std::move(feed));
  return !taken.empty();
}

void VideoFeeds::StopUser(int user) {
  for (auto& feed : Take([user](const FeedKey& k) { return k.user == user; })) Release(std::move(feed));
}

void VideoFeeds::StopKind(FeedKind kind) {
  for (auto& feed : Take([kind](const FeedKey& k) { return k.kind == kind; })) Release(std::move(feed));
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
      if (m_wake.wait_until(lock, next, [this] { return m_stop; })) return;
      for (const auto& entry : m_feeds) feeds.push_back(entry.second);
    }
    next = std::max(next + period, Clock::now());
    std::vector<std::pair<FeedKey, double>> rates;
    for (const auto& feed : feeds) {
      std::lock_guard<std::mutex> lock(feed->lock);
      if (feed->stopped || feed->renderer == nullptr) continue;
      const std::vector<uint8_t>& picture = feed->source->Draw(feed->frame++);
      feed->renderer->SetFrame(picture.data(), static_cast<int>(picture.size()));
      if (feed->key.kind == FeedKind::kCamera && feed->frame % kFramesPerSecond == 0) {
        const size_t coded = feed->source->CodedBytes();
        const double rate =
            coded > 0 ? static_cast<double>(coded - feed->codedAtLastReport) * 8 : kPlainCameraBitsPerSecond;
        feed->codedAtLastReport = coded;
        rates.emplace_back(feed->key, rate);
      }
    }
    if (m_bitRate)
      for (const auto& [key, rate] : rates) m_bitRate(key, rate);
  }
}

}  // namespace conference_engine

// The engine's pictures: the participants' cameras, the local preview, the
// shared screen and the second video, drawn into the windows the client hands
// over, and the camera notifications that make the client hand them over.

#include <chrono>
#include <future>

#include "conference_engine/engine_camera_coder.h"
#include "conference_engine/engine_pictures.h"
#include "conference_engine/engine_texts.h"
#include "conference_engine/engine_tones.h"
#include "conference_engine/engine_video_feeds.h"
#include "conference_engine/simulated_engine.h"
#include "media/render/render_environment.h"
#include "platform/core/log.h"

namespace conference_engine {

namespace {

constexpr int kCameraWidth = 320;
constexpr int kCameraHeight = 240;
constexpr int kDesktopWidth = 1280;
constexpr int kDesktopHeight = 720;
constexpr int kClipWidth = 640;
constexpr int kClipHeight = 360;

// The shown name of a participant record ("client id||shown name").
std::string ShownName(const std::u16string& recordName) {
    const size_t bar = recordName.find(u"||");
    return ToUtf8(bar == std::u16string::npos ? recordName : recordName.substr(bar + 2));
}

}  // namespace

bool SimulatedEngine::Camera(uint16_t id, bool on) {
    {
        std::lock_guard<std::mutex> lock(m_room);
        if (FindLocked(id) == nullptr || id == m_state.ownId) return false;
        if (on) {
            m_state.camerasOn.insert(id);
        } else {
            m_state.camerasOn.erase(id);
            m_camerasAnnounced.erase(id);
        }
    }
    if (!on) m_coder->Forget(id);
    if (on) {
        Emit(id, [id](INotificationReceiver& r) { r.OnOpenVideoChannel(id, 0); });
    } else {
        // The pictures stop before the client hears of it and lets the window go.
        m_feeds->Stop({FeedKind::kCamera, id, 0});
        Emit(id, [id](INotificationReceiver& r) { r.OnCloseVideoChannel(id, 0); });
    }
    // Once the participant's own lane has delivered this channel's news (and
    // their entry before it), the session lane places the cameras announced so
    // far, behind the layout orders sent there: a rotation never names a
    // participant the client does not know yet, and a later one never carries
    // an older placement.
    m_threads->Post(id, [this, id, on] {
        if (on) {
            std::lock_guard<std::mutex> lock(m_room);
            if (m_state.camerasOn.count(id) != 0) m_camerasAnnounced.insert(id);
        }
        m_threads->Post(kSessionLane, [this] { EmitCameraRotation(); });
    });
    return true;
}

bool SimulatedEngine::PresenterPage(uint16_t id, int32_t page) {
    if (page < 0 || page > 7 || !User(id)) return false;
    Emit(id, [page](INotificationReceiver& r) { r.OnPresenterTabItemChanged(page); });
    return true;
}

void SimulatedEngine::EmitCameraRotation() {
    // The server places every camera in a cell of its own, in joining order.
    std::vector<tagRotationVideoPosition> entries;
    {
        std::lock_guard<std::mutex> lock(m_room);
        for (const UserRecord& user : m_state.users)
            if (m_state.camerasOn.count(user.id) != 0 && m_camerasAnnounced.count(user.id) != 0)
                entries.push_back({user.id, 0, static_cast<uint16_t>(entries.size() + 1)});
    }
    if (!entries.empty()) OrderRotationList(0, entries);
}

void SimulatedEngine::ShowCamera(int32_t userId, int32_t channel, void* window) {
    if (!v7::media::OnGuiThread()) return;
    const FeedKey key{FeedKind::kCamera, userId, channel};
    if (window == nullptr) {
        m_feeds->Stop(key);
        return;
    }
    if (m_feeds->IsShowing(key, window)) return;
    bool drawn = false;
    std::string name;
    {
        std::lock_guard<std::mutex> lock(m_room);
        const auto id = static_cast<uint16_t>(userId);
        if (channel == 0 && id == m_state.ownId) {
            drawn = m_state.localVideo;
            name = ShownName(m_state.ownName);
        } else if (channel == 0 && m_state.camerasOn.count(id) != 0) {
            drawn = true;
            if (const UserRecord* user = FindLocked(id)) name = ShownName(ReadArea(user->name));
        }
    }
    if (!drawn) {
        m_feeds->Stop(key);
        return;
    }
    // The camera comes coded, as the conference brings it, and the video
    // session decodes and draws it; a camera that could not be coded (no
    // encoder) has its plain pictures drawn.
    const auto make = [&] {
        return MakeCameraPictures(name, kCameraWidth, kCameraHeight, static_cast<uint32_t>(userId));
    };
    const CameraCoder::Loop loop = m_coder->LoopOf(userId, name, make);
    const bool uncoded = loop.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
                         loop.get() == nullptr;
    const bool shown =
        uncoded ? m_feeds->Show(key, window, make())
                : m_feeds->ShowCoded(key, window, PlayCodedLoop(loop, kCameraWidth, kCameraHeight));
    if (!shown) DrawRefused("media", 11, {userId, channel});
}

void SimulatedEngine::ShowPreview(int32_t channel, void* window) {
    if (!v7::media::OnGuiThread()) return;
    const FeedKey key{FeedKind::kPreview, 0, channel};
    if (window == nullptr) {
        m_feeds->Stop(key);
        return;
    }
    if (m_feeds->IsShowing(key, window)) return;
    std::string name;
    {
        std::lock_guard<std::mutex> lock(m_room);
        name = ShownName(m_state.ownName);
    }
    // No camera of this machine is read: the local camera is the test pattern.
    if (!m_feeds->Show(key, window, MakeCameraPictures(name, kCameraWidth, kCameraHeight, 0)))
        DrawRefused("media", 25, {channel});
}

void SimulatedEngine::ShowShare(void* window) {
    if (!v7::media::OnGuiThread()) return;
    if (window == nullptr) {
        m_feeds->StopKind(FeedKind::kShare);
        return;
    }
    uint16_t sharer = 0;
    std::string name;
    {
        std::lock_guard<std::mutex> lock(m_room);
        for (const UserRecord& user : m_state.users)
            if (user.sharingScreen != 0 && user.id != m_state.ownId) {
                sharer = user.id;
                name = ShownName(ReadArea(user.name));
                break;
            }
    }
    if (sharer == 0) return;
    const FeedKey key{FeedKind::kShare, sharer, 0};
    if (m_feeds->IsShowing(key, window)) return;
    m_feeds->StopKind(FeedKind::kShare);
    if (!m_feeds->Show(key, window, MakeDesktopPictures(name, kDesktopWidth, kDesktopHeight)))
        DrawRefused("share", 4, {sharer});
}

void SimulatedEngine::ShowSecondVideo(void* window) {
    if (!v7::media::OnGuiThread()) return;
    if (window == nullptr) {
        m_feeds->StopKind(FeedKind::kSecondVideo);
        return;
    }
    uint16_t owner = 0;
    std::string name;
    {
        std::lock_guard<std::mutex> lock(m_room);
        owner = m_secondVideoUser != 0 ? m_secondVideoUser : m_state.ownId;
        if (const UserRecord* user = FindLocked(owner)) name = ShownName(ReadArea(user->name));
    }
    const FeedKey key{FeedKind::kSecondVideo, owner, 1};
    if (m_feeds->IsShowing(key, window)) return;
    m_feeds->StopKind(FeedKind::kSecondVideo);
    if (!m_feeds->Show(key, window, MakeClipPictures(name, kClipWidth, kClipHeight)))
        DrawRefused("controller", 36, {owner});
}

void SimulatedEngine::DrawRefused(const char* iface, int slot, std::vector<int64_t> values) {
    V7_LOG_WARN("engine",
                "a window handed over is not found or gets no renderer; it shows no picture");
    JournalEntry entry;
    entry.interfaceName = iface;
    entry.slot = slot;
    entry.operation = "DrawRefused";
    entry.values = std::move(values);
    entry.result = -1;
    m_journal.AppendEvent(std::move(entry));
}

void SimulatedEngine::StopMedia() {
    // The local preview is the local camera's, not the conference's: it stays.
    for (FeedKind kind : {FeedKind::kCamera, FeedKind::kShare, FeedKind::kSecondVideo})
        m_feeds->StopKind(kind);
    m_tones->RemoveAll();
}

}  // namespace conference_engine

// The other side of the room: simulated participants and the server's orders.
// Tests and scenario files call these; each changes the room at once and
// sends its notifications on the engine's threads, a participant's on that
// participant's lane.

#include <algorithm>
#include <cstring>

#include "conference_engine/engine_camera_coder.h"
#include "conference_engine/engine_texts.h"
#include "conference_engine/engine_tones.h"
#include "conference_engine/engine_video_feeds.h"
#include "conference_engine/simulated_engine.h"

namespace conference_engine {

namespace {

constexpr size_t kMaxRoomSize = 1000;
// Compared with UTF-8 bytes for a participant's name, but with UTF-16 units for a file name.
constexpr size_t kMaxShownName = 500;
// Chat refuses a longer text, counted in UTF-16 units; Banner cuts it, counted in bytes.
constexpr size_t kMaxChat = 4096;
constexpr size_t kMaxCustomPayload = 4096;
// Tested before FaultyList runs, so a list grown by the huge count fault is not held to this
// limit.
constexpr size_t kMaxInput = 4096;
constexpr size_t kMaxRotationEntries = 1024;
// The audio meter reading that fills the client's meter.
constexpr int32_t kMeterFullScale = 4681;

// Id 7 with the name Ann gives C7||Ann. Rename splits the record at the same "||", so both have to
// keep to one separator.
std::u16string RecordName(uint16_t id, const std::string& shownName) {
    return u"C" + FromUtf8(std::to_string(id)) + u"||" + FromUtf8(shownName);
}

// Two characters per byte, low nibble first; nothing becomes "01".
std::vector<char> EncodeCustom(const std::vector<uint8_t>& payload) {
    // The byte 0xA7 becomes '7' and then ':', because values above 9 run on from '0' in the
    // character set and do not turn into letters. A receiver has to subtract '0' and not parse
    // hexadecimal text.
    if (payload.empty()) return {'0', '1'};
    std::vector<char> out;
    out.reserve(payload.size() * 2);
    for (uint8_t b : payload) {
        out.push_back(static_cast<char>('0' + (b & 15)));
        out.push_back(static_cast<char>('0' + (b >> 4)));
    }
    return out;
}

// A heap array of the given entries, with the count the fault claims. Huge
// counts come with a real array of that size.
template <typename Entry>
std::pair<std::shared_ptr<std::vector<Entry>>, int32_t> FaultyList(std::vector<Entry> entries,
                                                                   CountFault fault, int huge) {
    // Taken before the fault applies. kZero and kNegative change this number alone and leave the
    // entries as they are, so pointer and count then disagree on purpose.
    int32_t count = static_cast<int32_t>(entries.size());
    switch (fault) {
        case CountFault::kZero:
            count = 0;
            break;
        case CountFault::kNegative:
            count = -1;
            break;
        case CountFault::kHuge:
            // The last entry is repeated to fill the list, or a value-initialised one if there was
            // none. Reading as many entries as the count claims therefore stays inside the array.
            entries.resize(static_cast<size_t>(huge), entries.empty() ? Entry{} : entries.back());
            count = huge;
            break;
        case CountFault::kNone:
            break;
    }
    // Shared ownership lets the lambda given to Emit keep the entries alive until the receiver has
    // used them.
    return {std::make_shared<std::vector<Entry>>(std::move(entries)), count};
}

}  // namespace

bool SimulatedEngine::Join(uint16_t id, const std::string& shownName, uint16_t role) {
    // Id 0 stands for nobody in this class, as in m_secondVideoUser or an old host of 0, so no
    // participant may have it. An empty name is allowed here, unlike in Rename.
    if (id == 0 || shownName.size() > kMaxShownName) return false;
    bool entered = false;
    {
        std::lock_guard<std::mutex> lock(m_room);
        // Looking for the id and adding the record happen under one lock, so two calls at the same
        // time cannot both add the same id or go past the room's limit.
        if (FindLocked(id) != nullptr || m_state.users.size() >= kMaxRoomSize) return false;
        UserRecord user{};
        user.id = id;
        user.role = role;
        // Only entry 0 of these fields is switched on. The others stay zero from the initialiser
        // above.
        user.audioPresent[0] = user.videoPresent[0] = 1;
        user.audioOpen[0] = user.videoOpen[0] = 1;
        user.remoteAudioOn[0] = user.remoteVideoOn[0] = 1;
        user.mayBecomeParticipant = role != kRoleParticipant ? 1 : 0;
        CopyToArea(user.name, RecordName(id, shownName));
        m_state.users.push_back(user);
        // Copied under the lock, so that the choice to announce belongs to the same moment as the
        // insertion. Reading the state again later could give a different answer.
        entered = m_state.entered;
    }
    // Before entry the start sequence announces whoever is in the room.
    if (entered) {
        Emit(id, [id](INotificationReceiver& r) { r.OnParticipantEnter(id); });
        EmitStateChanged(id, {id});
    }
    return true;
}

bool SimulatedEngine::Leave(uint16_t id) {
    bool entered = false;
    {
        std::lock_guard<std::mutex> lock(m_room);
        // The local user cannot be taken out this way; Exit is the call that ends the meeting.
        if (id == m_state.ownId) return false;
        auto found = std::find_if(m_state.users.begin(), m_state.users.end(),
                                  [id](const UserRecord& u) { return u.id == id; });
        if (found == m_state.users.end()) return false;
        m_state.users.erase(found);
        // Bindings are keyed by id and channel, so both channels are erased. Whatever stayed
        // behind in these tables would apply to the next participant who joins with the same id.
        m_state.renderBindings.erase({id, 0});
        m_state.renderBindings.erase({id, 1});
        m_state.camerasOn.erase(id);
        m_camerasAnnounced.erase(id);
        if (m_secondVideoUser == id) m_secondVideoUser = 0;
        entered = m_state.entered;
    }
    // Whoever leaves is neither drawn nor heard any more.
    m_feeds->StopUser(id);
    m_coder->Forget(id);
    m_tones->Remove(id);
    if (entered) Emit(id, [id](INotificationReceiver& r) { r.OnParticipantExit(id); });
    return true;
}

bool SimulatedEngine::Speak(uint16_t id, int32_t level) {
    if (level < 0 || level > 100) return false;
    bool floor = false;
    {
        // floor is decided under the lock, so of two calls at the same time only one announces the
        // new speaker.
        std::lock_guard<std::mutex> lock(m_room);
        UserRecord* user = FindLocked(id);
        if (user == nullptr) return false;
        // The first sound gives the floor; silence does not take it away.
        if (level > 0 && user->speaking == 0) {
            user->speaking = 1;
            floor = true;
        }
    }
    if (floor) {
        Emit(id, [id](INotificationReceiver& r) { r.OnSpeakerChanged(id, true); });
        EmitStateChanged(id, {id});
    }
    // The meter's full scale is a reading of 4681; the level is its percentage.
    const int32_t reading = level * kMeterFullScale / 100;
    Emit(id, [id, reading](INotificationReceiver& r) { r.OnAudioMeter(id, reading); });
    // Sent at every call with a level of 50 or more, not just at the first, while the floor notice
    // above goes out once.
    if (level >= 50) Emit(id, [id](INotificationReceiver& r) { r.OnActiveSpeaker(id); });
    // Silence is passed on as well, so the tones also learn when somebody stops speaking.
    m_tones->Set(id, level);
    return true;
}

bool SimulatedEngine::Hand(uint16_t id, bool up) {
    {
        std::lock_guard<std::mutex> lock(m_room);
        UserRecord* user = FindLocked(id);
        if (user == nullptr) return false;
        // The record changes before anything is sent, so a receiver that reads the state inside
        // its callback finds the new value. The other calls that change a user's record keep the
        // same order.
        user->asksToSpeak = up ? 1 : 0;
    }
    Emit(id, [id, up](INotificationReceiver& r) { r.OnHandUpStatusChanged(id, up); });
    EmitStateChanged(id, {id});
    return true;
}

bool SimulatedEngine::Chat(uint16_t from, const std::u16string& text, uint16_t kind) {
    // With at most 4096 units, the cast to 16 bits below cannot cut the length.
    if (text.size() > kMaxChat || !User(from)) return false;
    auto copy = std::make_shared<CallbackText>(MakeCallbackText(text, m_faults.textFault.load()));
    // Comes from the given text and not from the copy, so a text fault changes the pointer or its
    // content but not the length that is reported.
    const auto length = static_cast<uint16_t>(text.size());
    Emit(from, [from, kind, copy, length](INotificationReceiver& r) {
        r.OnChat(from, kind, copy->get(), length);
    });
    return true;
}

bool SimulatedEngine::Custom(uint16_t from, uint16_t type, const std::vector<uint8_t>& payload) {
    // 0xFFFF - 1000 is 64535, the largest type that still fits 16 bits after 1000 has been added.
    if (payload.size() > kMaxCustomPayload || type > 0xFFFF - 1000) return false;
    auto encoded = std::make_shared<std::vector<char>>(EncodeCustom(payload));
    auto message = std::make_shared<CustomMessageData>();
    message->unused = 0;
    // Type 5 goes out as kind 1005. The fault sends 999 instead, one below the lowest kind this
    // function gives otherwise, whatever the type.
    message->kind = m_faults.customKindBelow1000.load() ? 999 : static_cast<uint16_t>(1000 + type);
    message->sender = from;
    message->length = static_cast<uint16_t>(encoded->size());
    message->data = encoded->data();
    // encoded has to be captured although the body does not use it: message->data points into its
    // buffer, which would otherwise be freed before the callback runs.
    Emit(from, [message, encoded](INotificationReceiver& r) { r.OnCustomMessage(message.get()); });
    return true;
}

bool SimulatedEngine::Share(uint16_t id, bool on, bool fullScreen) {
    {
        std::lock_guard<std::mutex> lock(m_room);
        UserRecord* user = FindLocked(id);
        // A local user's own sharing is refused, since this call plays the part of another
        // participant.
        if (user == nullptr || id == m_state.ownId) return false;
        user->sharingScreen = on ? 1 : 0;
        user->screenControl = on ? 1 : 0;
    }
    if (on) {
        auto share = std::make_shared<ScreenShareStruct>();
        // Fields that are not set below then reach the receiver as zero and not as leftover
        // memory.
        std::memset(share.get(), 0, sizeof(ScreenShareStruct));
        share->fps = 10;
        share->kbps = 300;
        share->value16 = 15;
        share->value20 = 100;
        share->encodedWidth = share->captureWidth = 1280;
        share->encodedHeight = share->captureHeight = 720;
        Emit(id, [share, id, fullScreen](INotificationReceiver& r) {
            r.OnStartScreenSharing(*share, id, fullScreen);
        });
        // The client starts its viewer on this notification, and the viewer draws.
        auto picture = std::make_shared<std::vector<uint8_t>>(64, 0x80);
        Emit(id, [picture](INotificationReceiver& r) {
            // The struct carries a raw pointer into picture, so a receiver that wants to keep the
            // bytes beyond the callback has to copy them.
            r.OnScreenShareVideoData(_ScreenShareVideoData{
                1280, 720, static_cast<int32_t>(picture->size()), picture->data()});
        });
    } else {
        m_feeds->StopKind(FeedKind::kShare);
        Emit(id, [](INotificationReceiver& r) { r.OnStopScreenSharing(); });
    }
    EmitStateChanged(id, {id});
    return true;
}

// There is no notification just for the request. It shows in the user's record, and the state
// change makes receivers look there.
bool SimulatedEngine::AskControl(uint16_t id) {
    {
        std::lock_guard<std::mutex> lock(m_room);
        UserRecord* user = FindLocked(id);
        if (user == nullptr) return false;
        user->asksForControl = 1;
    }
    EmitStateChanged(id, {id});
    return true;
}

bool SimulatedEngine::RemoteMouse(uint16_t from, const std::vector<tag_MouseMsg>& records) {
    if (records.size() > kMaxInput || !User(from)) return false;
    // Works on a copy of the records, so the caller's vector may go as soon as this returns. The
    // count can differ from the list's size when a fault is set.
    auto [list, count] = FaultyList(records, m_faults.countFault.load(), kHugeInputCount);
    Emit(from, [from, list = list, count = count](INotificationReceiver& r) {
        // An empty list goes out as a null pointer, and the count beside it is 0, or -1 with the
        // negative fault. With the huge fault the list is no longer empty.
        r.OnScreenShareMouse(from, list->empty() ? nullptr : list->data(), count);
    });
    return true;
}

bool SimulatedEngine::RemoteKeys(uint16_t from, const std::vector<tag_KeyboardMsg>& records) {
    if (records.size() > kMaxInput || !User(from)) return false;
    // Follows the same path as RemoteMouse, including the count fault, so a change to how lists
    // are handed over belongs in both.
    auto [list, count] = FaultyList(records, m_faults.countFault.load(), kHugeInputCount);
    Emit(from, [from, list = list, count = count](INotificationReceiver& r) {
        r.OnScreenShareKeyboard(from, list->empty() ? nullptr : list->data(), count);
    });
    return true;
}

bool SimulatedEngine::SecondVideo(uint16_t id, bool on) {
    {
        std::lock_guard<std::mutex> lock(m_room);
        if (FindLocked(id) == nullptr) return false;
        // One id is held at a time. Switching on replaces an earlier user, and switching off
        // clears the field only for the user who holds it, so a late "off" from the earlier user
        // does not remove the newer one.
        if (on)
            m_secondVideoUser = id;
        else if (m_secondVideoUser == id)
            m_secondVideoUser = 0;
    }
    if (!on) {
        m_feeds->StopKind(FeedKind::kSecondVideo);
        Emit(id, [id](INotificationReceiver& r) { r.OnStopSecondEyeViewSide(id); });
        return true;
    }
    auto info = std::make_shared<SecondEyeViewSideInfo>();
    *info = SecondEyeViewSideInfo{{id, 640, 480, 384, 15, 0}};
    Emit(id, [info](INotificationReceiver& r) { r.OnOpenSecondEyeViewSide(info.get()); });
    auto bytes = std::make_shared<std::vector<uint8_t>>(128, 0x40);
    // frame points into bytes, so the callback below captures both. With frame alone the pointer
    // would dangle by the time the receiver reads it.
    auto frame = std::make_shared<tagSecondEyeVideoData>(tagSecondEyeVideoData{bytes->data(), 128});
    Emit(id, [bytes, frame](INotificationReceiver& r) { r.OnRenderSecondEyeVideo(frame.get()); });
    return true;
}

bool SimulatedEngine::SendFile(uint16_t from, const std::u16string& fileName, int32_t size) {
    if (size < 0 || fileName.size() > kMaxShownName || !User(from)) return false;
    int fileId = 0;
    {
        std::lock_guard<std::mutex> lock(m_room);
        // Counted up under the lock, so files sent from two threads at once get different ids.
        fileId = m_nextFileId++;
    }
    // Read once, so the name and the link of one file carry the same fault even if a test changes
    // the setting in between.
    const TextFault fault = m_faults.textFault.load();
    auto name = std::make_shared<CallbackText>(MakeCallbackText(fileName, fault));
    auto url = std::make_shared<CallbackText>(
        MakeCallbackText(u"http://127.0.0.1/files/" + fileName, fault));
    Emit(from, [from, fileId, name, url, size](INotificationReceiver& r) {
        r.OnFileTransmission(from, fileId, name->get(), size, url->get());
    });
    return true;
}

bool SimulatedEngine::Vote(uint16_t id, uint16_t pollId) {
    if (!User(id)) return false;
    // The room keeps no record of the vote; the notification is the only trace of it, and the poll
    // id goes out as given.
    Emit(id, [id, pollId](INotificationReceiver& r) { r.OnPolling(id, pollId); });
    return true;
}

bool SimulatedEngine::GiveRole(uint16_t id, uint16_t role) {
    // Uses kRoleThree as the highest role number, so a role added above it would be refused until
    // this test changes.
    if (role > kRoleThree) return false;
    uint16_t oldHost = 0;
    {
        std::lock_guard<std::mutex> lock(m_room);
        UserRecord* user = FindLocked(id);
        if (user == nullptr) return false;
        if (role == kRoleHost) {
            oldHost = HostLocked();
            // The room has one host, so the old one goes back to participant before the new role
            // is written. If id is already the host, its record is lowered here and raised again
            // below; the other order would leave it a participant.
            if (UserRecord* previous = FindLocked(oldHost)) previous->role = kRoleParticipant;
        }
        user->role = role;
    }
    if (role == kRoleHost) {
        // Both notices go to the new host's lane, so the loss is queued ahead of the gain. On two
        // lanes their order would not be fixed. Naming the present host again sends only the gain.
        if (oldHost != 0 && oldHost != id)
            Emit(id, [oldHost](INotificationReceiver& r) { r.OnModeratorChanged(oldHost, false); });
        Emit(id, [id](INotificationReceiver& r) { r.OnModeratorChanged(id, true); });
    }
    EmitStateChanged(id, {id});
    return true;
}

bool SimulatedEngine::MakePresenter(uint16_t id) {
    uint16_t old = 0;
    {
        std::lock_guard<std::mutex> lock(m_room);
        UserRecord* user = FindLocked(id);
        if (user == nullptr) return false;
        old = PresenterLocked();
        // Cleared before the new flag is set, so that choosing the present presenter again leaves
        // the flag at 1.
        if (UserRecord* previous = FindLocked(old)) previous->presenter = 0;
        user->presenter = 1;
    }
    if (old != 0 && old != id)
        Emit(id, [old](INotificationReceiver& r) { r.OnPresenterChanged(old, false); });
    Emit(id, [id](INotificationReceiver& r) { r.OnPresenterChanged(id, true); });
    // If the presenter moves from 3 to 5, the list is {3, 5}, since both records changed. Without
    // an earlier presenter, or with the same one again, it holds just id.
    EmitStateChanged(
        id, old != 0 && old != id ? std::vector<uint16_t>{old, id} : std::vector<uint16_t>{id});
    return true;
}

bool SimulatedEngine::MakeBoss(uint16_t id, bool on) {
    {
        std::lock_guard<std::mutex> lock(m_room);
        UserRecord* user = FindLocked(id);
        if (user == nullptr) return false;
        // No earlier holder is cleared, so unlike host and presenter several participants can have
        // this flag at the same time.
        user->boss = on ? 1 : 0;
    }
    Emit(id, [id, on](INotificationReceiver& r) { r.OnBossChanged(id, on); });
    EmitStateChanged(id, {id});
    return true;
}

bool SimulatedEngine::Rename(uint16_t id, const std::string& shownName) {
    if (shownName.empty() || shownName.size() > kMaxShownName) return false;
    {
        std::lock_guard<std::mutex> lock(m_room);
        UserRecord* user = FindLocked(id);
        if (user == nullptr) return false;
        // The client id before "||" stays; the shown name changes.
        const std::u16string old = ReadArea(user->name);
        // C7||Ann renamed to Bob gives C7||Bob. The search takes the first separator, so a shown
        // name that itself holds || is replaced as a whole. A record without any separator gets C
        // and its id in front.
        const size_t bar = old.find(u"||");
        const std::u16string client =
            bar == std::u16string::npos ? u"C" + FromUtf8(std::to_string(id)) : old.substr(0, bar);
        CopyToArea(user->name, client + u"||" + FromUtf8(shownName));
    }
    EmitStateChanged(id, {id});
    return true;
}

bool SimulatedEngine::CheckIn(uint16_t id, bool in) {
    std::u16string name;
    {
        std::lock_guard<std::mutex> lock(m_room);
        UserRecord* user = FindLocked(id);
        if (user == nullptr) return false;
        // Copied while the lock is held, because user points into the room's list, where a Join or
        // Leave on another thread could move or remove the record.
        name = ReadArea(user->name);
    }
    auto text = std::make_shared<CallbackText>(MakeCallbackText(name, m_faults.textFault.load()));
    const auto shortId = static_cast<int16_t>(id);
    Emit(id, [shortId, text, in](INotificationReceiver& r) {
        // In is sent as 1 and out as 2, not as a plain true or false. The room's records stay as
        // they were.
        r.OnParticipantCheck(shortId, text->get(), in ? 1 : 2);
    });
    return true;
}

void SimulatedEngine::Banner(const std::string& utf8Text, bool on) {
    // A longer text is cut at 4096 bytes, and as the function returns nothing, the caller is not
    // told.
    auto text = std::make_shared<std::string>(utf8Text.substr(0, kMaxChat));
    const bool nullText = m_faults.textFault.load() == TextFault::kNull;
    Emit(kSessionLane, [text, nullText](INotificationReceiver& r) {
        // With the null fault the pointer is null while the size stays that of the text, so the
        // receiver cannot judge by the size alone.
        r.OnSetBanner(0, nullText ? nullptr : text->data(), static_cast<int32_t>(text->size()));
    });
    auto info = std::make_shared<tag_BannerInfo>(
        tag_BannerInfo{{255, 255, 255}, {0, 0, 128}, on ? uint8_t{1} : uint8_t{0}, 0, 255});
    // The switch travels apart from the text and after it on the same lane. The text is sent even
    // when the banner is being switched off.
    Emit(kSessionLane, [info](INotificationReceiver& r) { r.OnEnableBanner(info.get()); });
}

void SimulatedEngine::OrderLayout(int32_t layout) {
    {
        std::lock_guard<std::mutex> lock(m_room);
        // Stored as given. The limit of 1 to 15 belongs to the scenario parser, so a test that
        // calls this directly can order other numbers.
        m_state.layout = layout;
    }
    Emit(kSessionLane, [layout](INotificationReceiver& r) { r.OnLayoutChanged(layout); });
}

void SimulatedEngine::OrderRotationLayout(const RotationLayoutInfo& info) {
    auto copy = std::make_shared<RotationLayoutInfo>(info);
    Emit(kSessionLane, [copy](INotificationReceiver& r) { r.OnRotationLayout(copy.get()); });
}

void SimulatedEngine::OrderRotationList(int32_t kind,
                                        const std::vector<tagRotationVideoPosition>& entries) {
    // The cut to 1024 entries comes before the faults, which therefore work on the shortened copy
    // and not on the caller's list.
    std::vector<tagRotationVideoPosition> list(
        entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(
                                               std::min(entries.size(), kMaxRotationEntries)));
    const CellFault cells = m_faults.cellFault.load();
    for (auto& entry : list) {
        if (cells == CellFault::kZero) entry.cell = 0;
        if (cells == CellFault::kBeyond) entry.cell = 99;  // more cells than any layout has
    }
    // Runs after the cell fault, so when the list is made huge, the last entry that is repeated
    // has the faulty cell as well.
    auto [copy, count] = FaultyList(std::move(list), m_faults.countFault.load(), kHugeListCount);
    Emit(kSessionLane, [kind, copy = copy, count = count](INotificationReceiver& r) {
        // Here the count comes before the pointer, the other way round from the mouse and keyboard
        // callbacks.
        r.OnRotationVideo(kind, count, copy->empty() ? nullptr : copy->data());
    });
}

void SimulatedEngine::OrderRestart(const std::string& a, const std::string& b, const std::string& c,
                                   int32_t value) {
    // One shared vector owns all three texts, so they stay valid until the callback has run.
    auto texts = std::make_shared<std::vector<std::string>>(std::vector<std::string>{a, b, c});
    Emit(kSessionLane, [texts, value](INotificationReceiver& r) {
        r.OnRestartConference((*texts)[0], (*texts)[1], (*texts)[2], value);
    });
}

void SimulatedEngine::OrderMode(int32_t mode) {
    {
        std::lock_guard<std::mutex> lock(m_room);
        m_state.mode = mode;
    }
    Emit(kSessionLane, [mode](INotificationReceiver& r) { r.OnConfModeChanged(mode); });
}

void SimulatedEngine::LoseMainStream() {
    Emit(kSessionLane, [](INotificationReceiver& r) { r.OnMainStreamBreaked(); });
}

void SimulatedEngine::Multicast(const tag_MulticastConnInfo& info) {
    auto copy = std::make_shared<tag_MulticastConnInfo>(info);
    Emit(kSessionLane, [copy](INotificationReceiver& r) { r.OnMulticastConnInfo(*copy); });
}

bool SimulatedEngine::Exit(int32_t reason) {
    if (reason < 1 || reason > 12) return false;
    {
        std::lock_guard<std::mutex> lock(m_room);
        // Cleared before anything else, so a Join or Leave from here on still changes the room but
        // sends no enter or exit notice.
        m_state.entered = false;
    }
    // Media is stopped with the lock released, and before the receiver hears of the exit.
    StopMedia();
    Emit(kSessionLane, [reason](INotificationReceiver& r) { r.OnExitConference(reason); });
    return true;
}

bool SimulatedEngine::RefuseNextStart(int32_t code) {
    if (code < 2 || code > 21) return false;
    std::lock_guard<std::mutex> lock(m_room);
    // Only stored here; nothing is sent. A second call before the code has been used replaces the
    // first.
    m_refusal = code;
    return true;
}

void SimulatedEngine::GpuResult(int32_t a, int32_t b, bool ok, int32_t d, int32_t e) {
    Emit(kSessionLane, [=](INotificationReceiver& r) { r.OnHardwareGraphicsAcce(a, b, ok, d, e); });
}

// Puts a ready callback on a lane of the caller's choice and leaves the room as it is. Whatever
// the callback refers to has to live until it runs.
void SimulatedEngine::Raise(uint32_t lane, Callback callback) { Emit(lane, std::move(callback)); }

void SimulatedEngine::Burst(int perThread) {
    // A negative number becomes 0, which still queues a callback on each lane, but an empty one.
    const int count = std::clamp(perThread, 0, 100000);
    for (int lane = 0; lane < m_threads->ThreadCount(); ++lane) {
        const auto id = static_cast<uint16_t>(lane);
        Emit(static_cast<uint32_t>(lane), [id, count](INotificationReceiver& r) {
            // One queued callback makes all the calls, so they follow each other without a gap on
            // that lane. The readings run from 0 to 100 and start over: with 250 calls the last
            // has i = 249 and reads 249 % 101 = 47. The lane number doubles as the participant id,
            // and nobody with that id has to be in the room.
            for (int i = 0; i < count; ++i) r.OnAudioMeter(id, i % 101);
        });
    }
}

}  // namespace conference_engine

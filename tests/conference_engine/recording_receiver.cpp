/*
 * Turns each engine callback into a ReceivedEvent that outlives it: the callback's name, its
 * numbers in argument order, copies of text or bytes, and the thread it ran on. A callback builds
 * the event with Ev(), copies whatever the engine's pointers refer to before it returns, and hands
 * the event to Add(), which stores it under the mutex and wakes waiters. The query methods take
 * the same mutex and return copies, so a test can look at the recording while engine threads still
 * add to it. MessageIdOf() works on a finished event and maps it to a message number.
 */
#include "recording_receiver.h"

#include <algorithm>
#include <map>

namespace {

// Copies count objects as raw memory, padding included; a pointer inside a struct is kept as an
// address and not followed. Two rotation entries of 6 bytes, for example, give 12 bytes. Null
// gives an empty vector, just as a count of 0 does, so callbacks that must tell the two apart also
// set nullPointer. data must really hold count objects.
template <typename T>
std::vector<uint8_t> Bytes(const T* data, size_t count = 1) {
    if (data == nullptr) return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + sizeof(T) * count);
}

// The callbacks pass their arguments in braces. Integers and bools widen to int64_t there, a bool
// as 0 or 1, but a floating-point value would not compile without a cast, as braces forbid
// narrowing.
ReceivedEvent Ev(const char* name, std::vector<int64_t> values = {}) {
    ReceivedEvent event;
    event.name = name;
    event.values = std::move(values);
    return event;
}

}  // namespace

void RecordingReceiver::Add(ReceivedEvent event) {
    // Add() runs on the thread that made the callback, so this is the engine's thread. A later
    // reader could no longer find it out.
    event.thread = std::this_thread::get_id();
    {
        // The lock covers only the push. Notifying after it is released spares a woken waiter from
        // blocking at once on the same mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    m_added.notify_all();
}

// Returns a snapshot. The copy is made before the lock is released, so the caller can walk through
// it while new events arrive.
std::vector<ReceivedEvent> RecordingReceiver::Events() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

std::vector<ReceivedEvent> RecordingReceiver::Named(const std::string& name) const {
    std::vector<ReceivedEvent> named;
    // Events() does the locking, so this method must not hold m_mutex itself: std::mutex is not
    // recursive. The returned copy lives until the loop ends. An unknown name gives an empty
    // vector, on which at(0) throws.
    for (auto& event : Events())
        if (event.name == name) named.push_back(event);
    return named;
}

// Keeps the order in which the events were stored, which lets tests compare a whole sequence in
// one step. Events from different threads stand in the order in which they got the lock.
std::vector<std::string> RecordingReceiver::Names() const {
    std::vector<std::string> names;
    for (auto& event : Events()) names.push_back(event.name);
    return names;
}

size_t RecordingReceiver::Count(const std::string& name) const { return Named(name).size(); }

// Locks for itself and does not go through Events(), which would copy every event just to count
// them.
size_t RecordingReceiver::Size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events.size();
}

// Forgets only what has arrived so far. An event delivered later is recorded as usual, so a test
// that wants a clean start waits for the engine to be idle first.
void RecordingReceiver::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.clear();
}

// Waits until at least count events are stored, counted since the last Clear(), and returns false
// if the timeout passes first. The condition is checked before sleeping and after each wake-up, so
// events that came earlier and spurious wake-ups are both handled. The comparison is "at least",
// because several events may arrive before the waiter runs again.
bool RecordingReceiver::WaitForCount(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_added.wait_for(lock, timeout, [&] { return m_events.size() >= count; });
}

// Copies a zero-terminated text into the event, or marks it as null. The length check stands
// before the read of the next character, so at most m_textLimit characters are touched: with a
// limit of 7, "C5||Ada" is read whole without looking for a terminator behind it. A longer text is
// cut at the limit. It uses m_textLimit by name, so it works only inside the class's methods, and
// the do-while makes it a single statement.
#define V7_TEXT(EV, TXT)                                    \
    do {                                                    \
        if ((TXT) == nullptr) {                             \
            (EV).nullPointer = true;                        \
        } else {                                            \
            const size_t limit_ = m_textLimit.load();       \
            size_t n_ = 0;                                  \
            while (n_ < limit_ && (TXT)[n_] != u'\0') ++n_; \
            (EV).text = std::u16string((TXT), n_);          \
        }                                                   \
    } while (0)

void RecordingReceiver::OnChannelConnected(uint16_t t, const ChannelConnectionPara* p) {
    auto e = Ev("OnChannelConnected", {t});
    e.bytes = Bytes(p);
    // Bytes() has already turned a null p into an empty vector; this flag states the cause.
    e.nullPointer = p == nullptr;
    Add(e);
}
// The event is added without touching nullPointer, so here a null p shows only as empty bytes.
void RecordingReceiver::OnChannelConnectFailed(uint16_t t, const ChannelConnectionPara* p) {
    auto e = Ev("OnChannelConnectFailed", {t});
    e.bytes = Bytes(p);
    Add(e);
}
void RecordingReceiver::OnChannelDisconnected(uint16_t v, int32_t r) {
    Add(Ev("OnChannelDisconnected", {v, r}));
}
void RecordingReceiver::OnChannelConnecting(uint16_t t, const ChannelConnectionPara* p) {
    auto e = Ev("OnChannelConnecting", {t});
    e.bytes = Bytes(p);
    Add(e);
}
// s is stored as 1 or 0 in front of the code. A start refused with code 7 reads {0, 7, 0}, and a
// successful one {1, 0, 0}.
void RecordingReceiver::OnEnterConference(bool s, int32_t c, int32_t x) {
    Add(Ev("OnEnterConference", {s, c, x}));
}
void RecordingReceiver::OnExitConference(int32_t r) { Add(Ev("OnExitConference", {r})); }
void RecordingReceiver::OnParticipantEnter(uint16_t u) { Add(Ev("OnParticipantEnter", {u})); }
void RecordingReceiver::OnParticipantExit(uint16_t u) { Add(Ev("OnParticipantExit", {u})); }
// The count comes first and the ids follow it, so one changed user with id 5 gives {1, 5}. With
// null ids only the count is stored. Code that takes the first value for a user id has to leave
// this event out.
void RecordingReceiver::OnParticipantsStateChanged(uint16_t n, const uint16_t* ids) {
    auto e = Ev("OnParticipantsStateChanged", {n});
    e.nullPointer = ids == nullptr;
    // ids must hold n elements. The index has the same type as n and still ends at the maximum:
    // for n = 65535 it stops when it reaches 65535, before it could wrap to 0.
    if (ids != nullptr)
        for (uint16_t i = 0; i < n; ++i) e.values.push_back(ids[i]);
    Add(e);
}
void RecordingReceiver::OnUnhandled1(int32_t a, int32_t b, int32_t c) {
    Add(Ev("OnUnhandled1", {a, b, c}));
}
void RecordingReceiver::OnOpenVideoChannel(uint16_t u, uint16_t c) {
    Add(Ev("OnOpenVideoChannel", {u, c}));
}
void RecordingReceiver::OnCloseVideoChannel(uint16_t u, uint16_t c) {
    Add(Ev("OnCloseVideoChannel", {u, c}));
}
void RecordingReceiver::OnAttention(bool on) { Add(Ev("OnAttention", {on})); }
void RecordingReceiver::OnLayoutChanged(int32_t l) { Add(Ev("OnLayoutChanged", {l})); }
void RecordingReceiver::OnLayoutNotified(int32_t l) { Add(Ev("OnLayoutNotified", {l})); }
void RecordingReceiver::OnConfModeChanged(int32_t m) { Add(Ev("OnConfModeChanged", {m})); }
void RecordingReceiver::OnModeratorChanged(uint16_t u, bool h) {
    Add(Ev("OnModeratorChanged", {u, h}));
}
void RecordingReceiver::OnBecomeParticipant(int32_t x) { Add(Ev("OnBecomeParticipant", {x})); }
void RecordingReceiver::OnPresenterChanged(uint16_t u, bool g) {
    Add(Ev("OnPresenterChanged", {u, g}));
}
void RecordingReceiver::OnSpeakerChanged(uint16_t u, bool s) {
    Add(Ev("OnSpeakerChanged", {u, s}));
}
void RecordingReceiver::OnBossChanged(uint16_t u, bool b) { Add(Ev("OnBossChanged", {u, b})); }
void RecordingReceiver::OnMonitoredParticipant(uint16_t u, bool on, int32_t v) {
    Add(Ev("OnMonitoredParticipant", {u, on, v}));
}
void RecordingReceiver::OnEnableRecording(uint16_t u, bool on) {
    Add(Ev("OnEnableRecording", {u, on}));
}
void RecordingReceiver::OnUnhandled2(int32_t a, int32_t b) { Add(Ev("OnUnhandled2", {a, b})); }
void RecordingReceiver::OnInviteToPresenter(int32_t x) { Add(Ev("OnInviteToPresenter", {x})); }
void RecordingReceiver::OnInviteSpeaker(int32_t x) { Add(Ev("OnInviteSpeaker", {x})); }
void RecordingReceiver::OnLocalAudio(uint16_t u, bool on) { Add(Ev("OnLocalAudio", {u, on})); }
void RecordingReceiver::OnLocalVideo(uint16_t u, uint16_t c, bool on) {
    Add(Ev("OnLocalVideo", {u, c, on}));
}
void RecordingReceiver::OnRemoteAudio(uint16_t u, uint16_t c, bool on) {
    Add(Ev("OnRemoteAudio", {u, c, on}));
}
void RecordingReceiver::OnRemoteVideo(uint16_t u, uint16_t c, bool on) {
    Add(Ev("OnRemoteVideo", {u, c, on}));
}
void RecordingReceiver::OnEnableSessionAudio(bool on) { Add(Ev("OnEnableSessionAudio", {on})); }
void RecordingReceiver::OnEnableSessionVideo(bool on) { Add(Ev("OnEnableSessionVideo", {on})); }
void RecordingReceiver::OnAudioMeter(uint16_t u, int32_t l) { Add(Ev("OnAudioMeter", {u, l})); }
// The rate loses its fraction, so 262144.0 is stored as 262144. The last argument has no name and
// is not recorded.
void RecordingReceiver::OnVideoBps(uint16_t u, uint16_t c, double r, double) {
    Add(Ev("OnVideoBps", {u, c, static_cast<int64_t>(r)}));
}
// The cast cuts towards zero: a v of 0.75 is stored as 0. Tests can compare only the whole part.
void RecordingReceiver::OnTestAudioResult(int32_t r, float v) {
    Add(Ev("OnTestAudioResult", {r, static_cast<int64_t>(v)}));
}
// The text is taken by its length n, not by a terminator, and so the text limit plays no part
// here. n is stored even when text is null, which lets a test see a length of 5 beside a null
// pointer. For a text that is not null, n characters must be readable.
void RecordingReceiver::OnChat(uint16_t s, uint16_t k, const char16_t* text, uint16_t n) {
    auto e = Ev("OnChat", {s, k, n});
    e.nullPointer = text == nullptr;
    if (text != nullptr) e.text.assign(text, n);
    Add(e);
}
void RecordingReceiver::OnUnhandled3(int32_t a, int32_t b) { Add(Ev("OnUnhandled3", {a, b})); }
void RecordingReceiver::OnUnhandled4(int32_t a, int32_t b) { Add(Ev("OnUnhandled4", {a, b})); }
void RecordingReceiver::OnActiveSpeaker(uint16_t u) { Add(Ev("OnActiveSpeaker", {u})); }
// The struct is copied whole because the reference is good only during the call. The user and the
// flag come after it in the arguments but are the event's only values.
void RecordingReceiver::OnStartScreenSharing(const ScreenShareStruct& s, int32_t u, bool f) {
    auto e = Ev("OnStartScreenSharing", {u, f});
    e.bytes = Bytes(&s);
    Add(e);
}
void RecordingReceiver::OnScreenCaptureStarted(int32_t v) {
    Add(Ev("OnScreenCaptureStarted", {v}));
}
void RecordingReceiver::OnStopScreenSharing() { Add(Ev("OnStopScreenSharing")); }
// A null message leaves values empty, and MessageIdOf() checks for that before it reads the kind.
// A message with null data still records its kind, sender and length, but no bytes.
void RecordingReceiver::OnCustomMessage(const CustomMessageData* m) {
    auto e = Ev("OnCustomMessage");
    e.nullPointer = m == nullptr;
    if (m != nullptr) {
        e.values = {m->kind, m->sender, m->length};
        // The payload is kept as it arrives, in its two characters per byte. length counts those
        // characters, so 8 payload bytes show as 16 here.
        if (m->data != nullptr) e.bytes.assign(m->data, m->data + m->length);
    }
    Add(e);
}
void RecordingReceiver::OnUnhandled5(int32_t a) { Add(Ev("OnUnhandled5", {a})); }
void RecordingReceiver::OnFileTransmission(uint16_t u, int32_t id, const char16_t* name,
                                           int32_t size, const char16_t* url) {
    // Only the presence of url is recorded, as 1 or 0 in the fourth value; its text is not copied.
    // The name goes through V7_TEXT, so the text limit applies to it.
    auto e = Ev("OnFileTransmission", {u, id, size, url != nullptr});
    V7_TEXT(e, name);
    Add(e);
}
void RecordingReceiver::OnFileTransProgress(uint16_t u, int32_t id, int32_t p) {
    Add(Ev("OnFileTransProgress", {u, id, p}));
}
void RecordingReceiver::OnCancelFileTrans(uint16_t u, int32_t id) {
    Add(Ev("OnCancelFileTrans", {u, id}));
}
void RecordingReceiver::OnPolling(uint16_t u, uint16_t p) { Add(Ev("OnPolling", {u, p})); }
void RecordingReceiver::OnRequestUserToStartScreenSharing(uint16_t u) {
    Add(Ev("OnRequestUserToStartScreenSharing", {u}));
}
void RecordingReceiver::OnReloadToc(const TocReloadInfo* t) {
    auto e = Ev("OnReloadToc");
    e.bytes = Bytes(t);
    Add(e);
}
void RecordingReceiver::OnAppShareStatus(int16_t s, int32_t u) {
    Add(Ev("OnAppShareStatus", {s, u}));
}
void RecordingReceiver::OnAppShareGoToToc(int16_t a, int16_t b, int16_t c, int16_t d) {
    Add(Ev("OnAppShareGoToToc", {a, b, c, d}));
}
// Only the picture is kept. The frame's other fields are not recorded, so the event has no values,
// and a frame without a picture has no bytes either.
void RecordingReceiver::OnAppShareVideoData(const AppShareVideoFrame* f) {
    auto e = Ev("OnAppShareVideoData");
    e.nullPointer = f == nullptr;
    if (f != nullptr && f->picture != nullptr) e.bytes.assign(f->picture, f->picture + f->length);
    Add(e);
}
void RecordingReceiver::OnAppShareDeleteToc(int16_t a, int16_t b) {
    Add(Ev("OnAppShareDeleteToc", {a, b}));
}
// Unlike most user ids here, this one is signed: an id of 40000 would be recorded as -25536. The
// second value is 1 for checking in and 2 for checking out, and MessageIdOf() chooses the message
// by it.
void RecordingReceiver::OnParticipantCheck(int16_t u, const char16_t* name, uint16_t in) {
    auto e = Ev("OnParticipantCheck", {u, in});
    V7_TEXT(e, name);
    Add(e);
}
void RecordingReceiver::OnVolumeChanged(int32_t m, int32_t s) {
    Add(Ev("OnVolumeChanged", {m, s}));
}
void RecordingReceiver::OnMuteChanged(int32_t m, int32_t s) { Add(Ev("OnMuteChanged", {m, s})); }
void RecordingReceiver::OnEnableStartSecondEye(const tagSecondEeyHeader* h) {
    auto e = Ev("OnEnableStartSecondEye");
    e.bytes = Bytes(h);
    Add(e);
}
void RecordingReceiver::OnOpenSecondEyeViewSide(const SecondEyeViewSideInfo* i) {
    auto e = Ev("OnOpenSecondEyeViewSide");
    e.bytes = Bytes(i);
    Add(e);
}
void RecordingReceiver::OnStopSecondEyeViewSide(int32_t u) {
    Add(Ev("OnStopSecondEyeViewSide", {u}));
}
void RecordingReceiver::OnRenderSecondEyeVideo(const tagSecondEyeVideoData* f) {
    auto e = Ev("OnRenderSecondEyeVideo");
    e.nullPointer = f == nullptr;
    // frame and length are checked before the copy, since a range with a negative length is
    // undefined. Such a frame is still recorded, just without bytes.
    if (f != nullptr && f->frame != nullptr && f->length > 0)
        e.bytes.assign(f->frame, f->frame + f->length);
    Add(e);
}
void RecordingReceiver::OnSecondEyePlayingProgress(int32_t s) {
    Add(Ev("OnSecondEyePlayingProgress", {s}));
}
// A float level is cut to its whole part, as in OnTestAudioResult.
void RecordingReceiver::OnSecondEyeAudioMeter(float l) {
    Add(Ev("OnSecondEyeAudioMeter", {static_cast<int64_t>(l)}));
}
void RecordingReceiver::OnUnhandled6(int32_t a, int32_t b) { Add(Ev("OnUnhandled6", {a, b})); }
void RecordingReceiver::OnUnhandled7(int32_t a, int32_t b) { Add(Ev("OnUnhandled7", {a, b})); }
void RecordingReceiver::OnUnhandled8(int32_t a, int32_t b) { Add(Ev("OnUnhandled8", {a, b})); }
void RecordingReceiver::OnSecondEyeSpeakerVolume(int32_t v, bool own) {
    Add(Ev("OnSecondEyeSpeakerVolume", {v, own}));
}
void RecordingReceiver::OnActivateVideo(int32_t u, int32_t c) {
    Add(Ev("OnActivateVideo", {u, c}));
}
void RecordingReceiver::OnRotationLayout(const RotationLayoutInfo* i) {
    auto e = Ev("OnRotationLayout");
    e.bytes = Bytes(i);
    Add(e);
}
void RecordingReceiver::OnPresenterTabItemChanged(int32_t i) {
    Add(Ev("OnPresenterTabItemChanged", {i}));
}
// k and n are stored as they came, whatever n is, so that tests can see a zero, negative or huge
// count.
void RecordingReceiver::OnRotationVideo(int32_t k, int32_t n,
                                        const tagRotationVideoPosition* entries) {
    auto e = Ev("OnRotationVideo", {k, n});
    e.nullPointer = entries == nullptr;
    // The sign is checked before the cast, because -1 as a size_t would be an enormous count. For
    // n = -1 the event holds {k, -1} and no bytes. A positive n must match what entries really
    // holds.
    if (entries != nullptr && n > 0) e.bytes = Bytes(entries, static_cast<size_t>(n));
    Add(e);
}
void RecordingReceiver::OnLockUser(int32_t u, bool l) { Add(Ev("OnLockUser", {u, l})); }
void RecordingReceiver::OnLoginInfo(const tagLoginHeader* h) {
    auto e = Ev("OnLoginInfo");
    e.nullPointer = h == nullptr;
    e.bytes = Bytes(h);
    Add(e);
}
// The struct arrives by value, but its picture pointer still refers to the engine's memory, so the
// picture has to be copied like the others. Only the three numbers and the picture are kept.
void RecordingReceiver::OnScreenShareVideoData(_ScreenShareVideoData d) {
    auto e = Ev("OnScreenShareVideoData", {d.value0, d.value4, d.length});
    if (d.picture != nullptr && d.length > 0) e.bytes.assign(d.picture, d.picture + d.length);
    Add(e);
}
// Follows the pattern of OnRotationVideo: n is recorded as it came, and records are copied only
// for a positive n and a pointer that is not null.
void RecordingReceiver::OnScreenShareMouse(uint16_t u, const tag_MouseMsg* r, int32_t n) {
    auto e = Ev("OnScreenShareMouse", {u, n});
    e.nullPointer = r == nullptr;
    if (r != nullptr && n > 0) e.bytes = Bytes(r, static_cast<size_t>(n));
    Add(e);
}
void RecordingReceiver::OnScreenShareKeyboard(uint16_t u, const tag_KeyboardMsg* r, int32_t n) {
    auto e = Ev("OnScreenShareKeyboard", {u, n});
    e.nullPointer = r == nullptr;
    if (r != nullptr && n > 0) e.bytes = Bytes(r, static_cast<size_t>(n));
    Add(e);
}
void RecordingReceiver::OnUnhandled9(int32_t a, int32_t b) { Add(Ev("OnUnhandled9", {a, b})); }
void RecordingReceiver::OnHardwareGraphicsAcce(int32_t a, int32_t b, bool ok, int32_t d,
                                               int32_t e) {
    Add(Ev("OnHardwareGraphicsAcce", {a, b, ok, d, e}));
}
void RecordingReceiver::OnSessionRoomVideoSizeChanged(int32_t a, int32_t b) {
    Add(Ev("OnSessionRoomVideoSizeChanged", {a, b}));
}
void RecordingReceiver::OnRecorderSavingStatus(int32_t s) {
    Add(Ev("OnRecorderSavingStatus", {s}));
}
// The size is flattened into the values, so the event reads c, width, height.
void RecordingReceiver::OnLocalVideoSizeChanged(int32_t c, _Video_Size_Tag s) {
    Add(Ev("OnLocalVideoSizeChanged", {c, s.width, s.height}));
}
void RecordingReceiver::OnHandUpStatusChanged(int32_t u, bool up) {
    Add(Ev("OnHandUpStatusChanged", {u, up}));
}
void RecordingReceiver::OnScreenHolderChanged(int32_t u, bool h) {
    Add(Ev("OnScreenHolderChanged", {u, h}));
}
void RecordingReceiver::OnResetVideoParent(int32_t a, int32_t b) {
    Add(Ev("OnResetVideoParent", {a, b}));
}
void RecordingReceiver::OnBigConfViewChanged(int32_t a, int32_t b) {
    Add(Ev("OnBigConfViewChanged", {a, b}));
}
void RecordingReceiver::OnEnableStartingAppShare(bool a) {
    Add(Ev("OnEnableStartingAppShare", {a}));
}
void RecordingReceiver::OnOpenAppShareViewer(int32_t u) { Add(Ev("OnOpenAppShareViewer", {u})); }
void RecordingReceiver::OnCloseAppShareViewer(int32_t u) { Add(Ev("OnCloseAppShareViewer", {u})); }
void RecordingReceiver::OnShowAppShareViewer(int32_t v) { Add(Ev("OnShowAppShareViewer", {v})); }
void RecordingReceiver::OnCloseSpecifiedShare(uint16_t u, uint16_t k) {
    Add(Ev("OnCloseSpecifiedShare", {u, k}));
}
// n counts bytes, not characters, and no terminator is looked for: "Welcome" comes with 7. The
// UTF-8 goes into bytes without conversion, which is why text stays unused here.
void RecordingReceiver::OnSetBanner(uint16_t v, const char* utf8, int32_t n) {
    auto e = Ev("OnSetBanner", {v, n});
    e.nullPointer = utf8 == nullptr;
    if (utf8 != nullptr && n > 0) e.bytes.assign(utf8, utf8 + n);
    Add(e);
}
void RecordingReceiver::OnEnableBanner(const tag_BannerInfo* b) {
    auto e = Ev("OnEnableBanner");
    e.bytes = Bytes(b);
    Add(e);
}
void RecordingReceiver::OnRestoreOriginalUserName(uint16_t u) {
    Add(Ev("OnRestoreOriginalUserName", {u}));
}
void RecordingReceiver::OnMainStreamBreaked() { Add(Ev("OnMainStreamBreaked")); }
void RecordingReceiver::OnFullAppShareView(bool f) { Add(Ev("OnFullAppShareView", {f})); }
void RecordingReceiver::OnRestoreShareEncodingSize(uint16_t v) {
    Add(Ev("OnRestoreShareEncodingSize", {v}));
}
void RecordingReceiver::OnUnhandled10(int32_t a) { Add(Ev("OnUnhandled10", {a})); }
// The address is stored as its characters in bytes, as an event's text field is UTF-16. The two
// numbers are the values.
void RecordingReceiver::OnMulticastConnInfo(const tag_MulticastConnInfo& i) {
    auto e = Ev("OnMulticastConnInfo", {i.value0, i.value1});
    e.bytes.assign(i.address.begin(), i.address.end());
    Add(e);
}
void RecordingReceiver::OnRestartConference(const std::string& a, const std::string& b,
                                            const std::string& c, int32_t v) {
    auto e = Ev("OnRestartConference", {v});
    // One event has a single byte buffer, so the three strings are joined with bars: "a", "b" and
    // "c" become "a|b|c". Empty strings keep their bars, so the positions stay readable.
    const std::string all = a + "|" + b + "|" + c;
    e.bytes.assign(all.begin(), all.end());
    Add(e);
}
void RecordingReceiver::OnUnhandled11(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    Add(Ev("OnUnhandled11", {a, b, c, d, e}));
}

// Maps a recorded callback to its message number, or to 0 if it has none. Some callbacks share a
// number, such as the three for connecting a channel with 1 and the two for the layout with 20, so
// a number does not lead back to one name. The map is static and built at the first call.
int MessageIdOf(const ReceivedEvent& event) {
    static const std::map<std::string, int> ids = {{"OnChannelConnected", 1},
                                                   {"OnChannelConnectFailed", 1},
                                                   {"OnChannelConnecting", 1},
                                                   {"OnEnterConference", 3},
                                                   {"OnChannelDisconnected", 4},
                                                   {"OnExitConference", 5},
                                                   {"OnParticipantEnter", 6},
                                                   {"OnParticipantExit", 7},
                                                   {"OnParticipantsStateChanged", 8},
                                                   {"OnOpenVideoChannel", 10},
                                                   {"OnCloseVideoChannel", 11},
                                                   {"OnModeratorChanged", 12},
                                                   {"OnBecomeParticipant", 13},
                                                   {"OnPresenterChanged", 14},
                                                   {"OnSpeakerChanged", 15},
                                                   {"OnAudioMeter", 16},
                                                   {"OnVideoBps", 17},
                                                   {"OnChat", 18},
                                                   {"OnAttention", 19},
                                                   {"OnLayoutChanged", 20},
                                                   {"OnLayoutNotified", 20},
                                                   {"OnInviteSpeaker", 23},
                                                   {"OnActiveSpeaker", 25},
                                                   {"OnConfModeChanged", 26},
                                                   {"OnMonitoredParticipant", 27},
                                                   {"OnBossChanged", 28},
                                                   {"OnInviteToPresenter", 29},
                                                   {"OnRemoteVideo", 30},
                                                   {"OnRemoteAudio", 31},
                                                   {"OnLocalVideo", 32},
                                                   {"OnLocalAudio", 33},
                                                   {"OnStartScreenSharing", 34},
                                                   {"OnStopScreenSharing", 36},
                                                   {"OnScreenShareVideoData", 37},
                                                   {"OnPolling", 39},
                                                   {"OnFileTransmission", 40},
                                                   {"OnFileTransProgress", 41},
                                                   {"OnCancelFileTrans", 42},
                                                   {"OnAppShareStatus", 44},
                                                   {"OnReloadToc", 45},
                                                   {"OnAppShareGoToToc", 46},
                                                   {"OnAppShareVideoData", 47},
                                                   {"OnAppShareDeleteToc", 48},
                                                   {"OnEnableSessionVideo", 55},
                                                   {"OnEnableSessionAudio", 56},
                                                   {"OnEnableStartSecondEye", 57},
                                                   {"OnOpenSecondEyeViewSide", 58},
                                                   {"OnStopSecondEyeViewSide", 59},
                                                   {"OnRenderSecondEyeVideo", 60},
                                                   {"OnSecondEyePlayingProgress", 61},
                                                   {"OnSecondEyeAudioMeter", 62},
                                                   {"OnSecondEyeSpeakerVolume", 63},
                                                   {"OnActivateVideo", 64},
                                                   {"OnPresenterTabItemChanged", 65},
                                                   {"OnRotationLayout", 66},
                                                   {"OnRotationVideo", 67},
                                                   {"OnLockUser", 68},
                                                   {"OnLoginInfo", 69},
                                                   {"OnRequestUserToStartScreenSharing", 70},
                                                   {"OnScreenShareMouse", 71},
                                                   {"OnScreenShareKeyboard", 72},
                                                   {"OnHardwareGraphicsAcce", 74},
                                                   {"OnSessionRoomVideoSizeChanged", 75},
                                                   {"OnRecorderSavingStatus", 76},
                                                   {"OnLocalVideoSizeChanged", 77},
                                                   {"OnHandUpStatusChanged", 78},
                                                   {"OnScreenHolderChanged", 79},
                                                   {"OnResetVideoParent", 80},
                                                   {"OnBigConfViewChanged", 81},
                                                   {"OnEnableStartingAppShare", 82},
                                                   {"OnOpenAppShareViewer", 83},
                                                   {"OnCloseAppShareViewer", 84},
                                                   {"OnShowAppShareViewer", 85},
                                                   {"OnCloseSpecifiedShare", 86},
                                                   {"OnEnableRecording", 87},
                                                   {"OnSetBanner", 88},
                                                   {"OnEnableBanner", 89},
                                                   {"OnRestoreOriginalUserName", 90},
                                                   {"OnMainStreamBreaked", 91},
                                                   {"OnFullAppShareView", 92},
                                                   {"OnRestoreShareEncodingSize", 93},
                                                   {"OnMulticastConnInfo", 94},
                                                   {"OnRestartConference", 95},
                                                   {"OnCustomMessage", 96}};
    // The callbacks whose message depends on their values.
    if (event.name == "OnParticipantCheck") return event.values.at(1) == 1 ? 49 : 50;
    // The sign of the first value decides: {40, -1} gives 51 and {-1, 40} gives 52. at() throws
    // for an event built without values.
    if (event.name == "OnVolumeChanged") return event.values.at(0) >= 0 ? 51 : 52;
    // The same rule by sign as for the volume, with 53 and 54.
    if (event.name == "OnMuteChanged") return event.values.at(0) >= 0 ? 53 : 54;
    // This has to stand before the lookup, which would give 96 for every custom message. A kind of
    // 999 gives 0, while 1004 goes on to the map. An event from a null message has no values and
    // also ends at 96.
    if (event.name == "OnCustomMessage" && !event.values.empty() && event.values[0] < 1000)
        return 0;
    const auto found = ids.find(event.name);
    // Names outside the map, such as the OnUnhandled callbacks, end here with 0. find() is used
    // because operator[] would insert the name, which a const map does not allow.
    return found == ids.end() ? 0 : found->second;
}

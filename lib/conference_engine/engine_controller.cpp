// The controller side of the engine: creation, the start that hands out the
// interfaces, the conference start sequence, the participant list and the
// small controller operations.

#include <algorithm>
#include <cstring>

#include "conference_engine/engine_camera_coder.h"
#include "conference_engine/engine_scenario.h"
#include "conference_engine/engine_texts.h"
#include "conference_engine/engine_tones.h"
#include "conference_engine/engine_video_feeds.h"
#include "conference_engine/simulated_engine.h"

namespace conference_engine {

namespace {

// Size of the EngineThreads pool that runs what Emit posts, so receiver callbacks do not run on
// the thread that called the engine.
constexpr int kEngineThreadCount = 2;

DeviceInfoRecord MakeDevice(DeviceKind kind, const std::u16string& id, const std::u16string& name,
                            bool isDefault) {
    // Value initialization zeroes every field first, so fields not set below read as zero and not
    // as leftover stack bytes.
    DeviceInfoRecord device{};
    device.kind = kind;
    CopyToArea(device.id, id);
    CopyToArea(device.name, name);
    device.isDefault = isDefault ? 1 : 0;
    return device;
}

}  // namespace

// The screen-share sender (index 0) and viewer (index 1) objects.
class SimulatedEngine::ShareObject final : public IScreenShareObject {
public:
    // The defaults answer GetParams and the size queries until ApplyParams or Configure replaces
    // them. The constructor only stores the engine reference, which matters because the engine
    // creates these objects while it is itself still being constructed.
    ShareObject(SimulatedEngine& engine, int index) : m_engine(engine), m_index(index) {
        m_params.fps = 10;
        m_params.kbps = 300;
        m_params.value16 = 15;
        m_params.value20 = 100;
        m_params.encodedWidth = m_params.captureWidth = 1280;
        m_params.encodedHeight = m_params.captureHeight = 720;
    }
    bool StartCapture(int32_t unused) override {
        // Note hands back the result it is given, so one expression both journals the call and
        // decides the answer: 0 gives true, -1 gives false. The other bool operations of this
        // class use the same pattern.
        return m_engine.Note("share", 0, "StartCapture", {m_index, unused}, Ok("StartCapture")) >=
               0;
    }
    bool StopCapture() override {
        return m_engine.Note("share", 1, "StopCapture", {m_index}, Ok("StopCapture")) >= 0;
    }
    bool GetParams(ScreenShareStruct* out) override {
        // Ok is asked only when the pointer is usable. Either refusal is journaled as -1 and
        // leaves the caller's struct untouched.
        if (out == nullptr || Ok("GetParams") < 0)
            return m_engine.Note("share", 2, "GetParams", {m_index}, -1) >= 0;
        {
            // The inner scope releases m_mutex before the journal is written; only the copy of the
            // struct needs the lock.
            std::lock_guard<std::mutex> lock(m_mutex);
            *out = m_params;
        }
        return m_engine.Note("share", 2, "GetParams", {m_index}) >= 0;
    }
    bool ApplyParams(const ScreenShareStruct* params) override {
        if (params == nullptr || Ok("ApplyParams") < 0)
            return m_engine.Note("share", 3, "ApplyParams", {m_index}, -1) >= 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The whole struct is replaced, not merged, so a caller that wants to change one field
            // has to start from GetParams. The new values also change what GetCaptureSize,
            // GetCaptureArea and GetViewArea answer.
            m_params = *params;
        }
        return m_engine.Note("share", 3, "ApplyParams", {m_index}, 0, {RecordBytes(params)}) >= 0;
    }
    bool StartViewer(void* window, const ScreenShareStruct* description, int32_t flag) override {
        // The description is journaled but not stored in m_params, so starting a viewer does not
        // change the sizes this object reports.
        const bool ok = m_engine.Note("share", 4, "StartViewer", {m_index, window != nullptr, flag},
                                      Ok("StartViewer"), {RecordBytes(description)}) >= 0;
        // The viewer draws the shared screen into the window it is given.
        if (ok && m_index == 1) m_engine.ShowShare(window);
        return ok;
    }
    bool SetHardwareEncodeSize(int32_t width, int32_t height) override {
        return m_engine.Note("share", 5, "SetHardwareEncodeSize", {m_index, width, height},
                             Ok("SetHardwareEncodeSize")) >= 0;
    }
    bool UseSoftwareEncode() override {
        return m_engine.Note("share", 6, "UseSoftwareEncode", {m_index}, Ok("UseSoftwareEncode")) >=
               0;
    }
    // The sender encodes at the description's encoded size and captures the
    // described screen.
    bool Configure(const ScreenShareStruct* description, int32_t flag,
                   int32_t hwEncodeCaps) override {
        if (description == nullptr || Ok("Configure") < 0)
            return m_engine.Note("share", 7, "Configure", {m_index, flag, hwEncodeCaps}, -1) >= 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_params = *description;
        }
        return m_engine.Note("share", 7, "Configure", {m_index, flag, hwEncodeCaps}, 0,
                             {RecordBytes(description)}) >= 0;
    }
    bool GetCaptureSize(float* width, float* height) override {
        // Reports the encoded size, while FillArea reports the capture size. With the defaults
        // both are 1280 by 720, but after Configure with capture 1920x1080 and encode 1280x720
        // this still answers 1280 by 720.
        if (width == nullptr || height == nullptr || Ok("GetCaptureSize") < 0)
            return m_engine.Note("share", 10, "GetCaptureSize", {m_index}, -1) >= 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        *width = static_cast<float>(m_params.encodedWidth);
        *height = static_cast<float>(m_params.encodedHeight);
        return m_engine.Note("share", 10, "GetCaptureSize", {m_index}) >= 0;
    }
    bool IsGpuEncoding() override {
        return m_engine.Note("share", 11, "IsGpuEncoding", {m_index}, Ok("IsGpuEncoding")) >= 0;
    }
    int32_t GetCaptureArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) override {
        // Both area queries share FillArea and differ only in the operation name and slot. The
        // name matters beyond the journal, because it is also the key by which a fault is looked
        // up.
        return FillArea("GetCaptureArea", 8, x, y, width, height);
    }
    int32_t GetViewArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) override {
        return FillArea("GetViewArea", 9, x, y, width, height);
    }

private:
    // Turns the fault setting of an operation into a result code: -1 when it is set to fail,
    // otherwise 0. The name must match the one given to Note, or the journal and the fault would
    // speak of different operations.
    int32_t Ok(const char* operation) const { return m_engine.Failing(operation) ? -1 : 0; }
    int32_t FillArea(const char* operation, int slot, int32_t* x, int32_t* y, int32_t* width,
                     int32_t* height) {
        // All four pointers are checked before anything is written, so a refused call never leaves
        // a half-filled area. On success the origin is fixed at 0,0 and the size is the capture
        // size.
        if (x == nullptr || y == nullptr || width == nullptr || height == nullptr ||
            Ok(operation) < 0)
            return m_engine.Note("share", slot, operation, {m_index}, -1);
        std::lock_guard<std::mutex> lock(m_mutex);
        *x = 0;
        *y = 0;
        *width = m_params.captureWidth;
        *height = m_params.captureHeight;
        return m_engine.Note("share", slot, operation, {m_index});
    }

    // The engine owns both share objects through unique_ptr, so this reference stays valid for
    // their whole life. Callers of GetScreenShareObject only borrow them.
    SimulatedEngine& m_engine;
    const int m_index;
    std::mutex m_mutex;
    ScreenShareStruct m_params{};  // guarded by m_mutex
};

// The thread pool is created in the initializer list, before the feeds, because the feeds' rate
// callback posts through Emit and needs m_threads to exist.
SimulatedEngine::SimulatedEngine()
    : m_sender(std::make_unique<ShareObject>(*this, 0)),
      m_viewer(std::make_unique<ShareObject>(*this, 1)),
      m_threads(std::make_unique<EngineThreads>(kEngineThreadCount)) {
    m_coder = std::make_unique<CameraCoder>(VideoFeeds::kFramesPerSecond);
    // Each camera's rate reaches the client once a second, as a room reports it.
    m_feeds = std::make_unique<VideoFeeds>([this](const FeedKey& key, double bitsPerSecond) {
        // Feeds of other kinds report rates here too, but only camera rates are passed on to the
        // receiver.
        if (key.kind != FeedKind::kCamera) return;
        // The ids are narrowed to the 16-bit form the receiver takes and captured by value, so the
        // queued notification does not depend on key after this callback returns. The user id also
        // serves as the lane.
        const auto user = static_cast<uint16_t>(key.user);
        const auto channel = static_cast<uint16_t>(key.channel);
        Emit(user, [user, channel, bitsPerSecond](INotificationReceiver& r) {
            r.OnVideoBps(user, channel, bitsPerSecond, 0);
        });
    });
    m_tones = std::make_unique<ToneOutput>();
    // Each device list starts with two entries, the first marked as default. SetDevices can
    // replace any of the lists later.
    m_state.cameras = {MakeDevice(kDeviceCamera, u"cam-0", u"Integrated Camera", true),
                       MakeDevice(kDeviceCamera, u"cam-1", u"USB Camera", false)};
    m_state.microphones = {MakeDevice(kDeviceAudio, u"mic-0", u"Built-in Microphone", true),
                           MakeDevice(kDeviceAudio, u"mic-1", u"Headset Microphone", false)};
    m_state.speakers = {MakeDevice(kDeviceAudio, u"spk-0", u"Built-in Speakers", true),
                        MakeDevice(kDeviceAudio, u"spk-1", u"Headset", false)};
}

SimulatedEngine::~SimulatedEngine() {
    // The scenario posts into the threads, and the threads call the receiver:
    // both end before anything they use goes.
    m_scenario.reset();
    // The feeds go before the threads stop because their rate callback calls Emit, which posts
    // into m_threads.
    m_feeds.reset();
    m_coder.reset();
    m_tones.reset();
    m_threads->Stop();
}

// Writes one journal entry and returns result unchanged, which lets callers journal and return in
// a single statement. Refused calls are journaled as well, with -1, so the journal shows attempts
// and not only successes.
int32_t SimulatedEngine::Note(const char* iface, int slot, const char* operation,
                              std::vector<int64_t> values, int32_t result,
                              std::vector<std::vector<uint8_t>> records,
                              std::vector<std::u16string> texts) {
    JournalEntry entry;
    entry.interfaceName = iface;
    entry.slot = slot;
    entry.operation = operation;
    entry.values = std::move(values);
    entry.records = std::move(records);
    entry.texts = std::move(texts);
    entry.result = result;
    m_journal.Append(std::move(entry));
    return result;
}

// Looks the fault up by operation name, so a single operation can be made to fail while the others
// go on working. Most operations ask this before they touch any state.
bool SimulatedEngine::Failing(const char* operation) const { return m_faults.Fails(operation); }

// Queues a receiver call on the given lane and returns without waiting for it. Because the
// callback runs later, whatever it uses must be captured by value or through a shared_ptr, not by
// reference to the caller's locals.
void SimulatedEngine::Emit(uint32_t lane, Callback callback) {
    m_threads->Post(lane, [this, callback = std::move(callback)] {
        // The receiver is read when the notification is delivered; the lock is
        // held through the call so that a new start never swaps it mid-call.
        std::shared_lock<std::shared_mutex> lock(m_receiverMutex);
        // Without a receiver the callback is dropped, not kept for later. The shared lock lets
        // several callbacks run at once but excludes Start, which takes the lock exclusively;
        // Start must therefore not be called from inside a notification.
        if (m_receiver != nullptr) callback(*m_receiver);
    });
}

// Reports a list of participants in one notification and applies the count fault on the way. kZero
// sends count 0 with a null pointer; kHuge resizes the list to kHugeListCount, filling with id 0,
// so the buffer really holds as many entries as the list claims.
void SimulatedEngine::EmitStateChanged(uint32_t lane, std::vector<uint16_t> ids) {
    const CountFault fault = m_faults.countFault.load();
    if (fault == CountFault::kZero) {
        ids.clear();
    } else if (fault == CountFault::kHuge) {
        ids.resize(kHugeListCount, 0);
    }
    // The shared vector keeps the array alive until the callback has run. The pointer the receiver
    // gets is only good during that call, so a receiver that needs the ids later has to copy them.
    auto shared = std::make_shared<std::vector<uint16_t>>(std::move(ids));
    Emit(lane, [shared](INotificationReceiver& r) {
        r.OnParticipantsStateChanged(static_cast<uint16_t>(shared->size()),
                                     shared->empty() ? nullptr : shared->data());
    });
}

// Events are remembered in a set, so a waiter that arrives after the signal still sees it, and
// signalling the same name twice changes nothing. The lock is dropped before notify_all so that
// woken waiters can take it at once.
void SimulatedEngine::SignalEvent(const std::string& event) {
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        m_events.insert(event);
    }
    m_eventChanged.notify_all();
}

// Waits until the event has been signalled, the stop flag is set or the time is up. The set is
// checked first, so an event that is already there gives true even with a zero timeout or a raised
// stop flag.
bool SimulatedEngine::WaitForEvent(const std::string& event, const std::atomic<bool>& stop,
                                   std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lock(m_eventMutex);
    while (m_events.count(event) == 0) {
        // The deadline is looked at only between the 50 ms waits, so the call can overrun
        // slightly: with a timeout of 120 ms and no signal, the checks come at about 50, 100 and
        // 150 ms, and the last one returns false.
        if (stop.load() || std::chrono::steady_clock::now() >= deadline) return false;
        // Short waits, so that the stop flag is seen soon.
        m_eventChanged.wait_for(lock, std::chrono::milliseconds(50));
    }
    return true;
}

bool SimulatedEngine::WaitIdle(std::chrono::milliseconds timeout) {
    return m_threads->WaitIdle(timeout);
}

// ---- Start ----------------------------------------------------------------

int32_t SimulatedEngine::Start(INotificationReceiver* receiver, IConferenceMedia** media,
                               IConferenceCommand** command, IConferenceExtra** fourth,
                               IConferenceRecorder** recorder, int32_t unused) {
    // A refused start leaves the earlier receiver and the started flag as they were. Since a null
    // receiver is refused, Start cannot be used to detach the current one.
    const bool fail = receiver == nullptr || m_faults.failStart.load() || Failing("Start");
    // The out pointers are cleared before the refusal is acted on, so a caller that ignores the
    // result finds null and not an old interface. Each of them may be null if the caller does not
    // want that interface.
    for (auto** out : {reinterpret_cast<void**>(media), reinterpret_cast<void**>(command),
                       reinterpret_cast<void**>(fourth), reinterpret_cast<void**>(recorder)})
        if (out != nullptr) *out = nullptr;
    if (fail) return Note("controller", 0, "Start", {receiver != nullptr, unused}, -1);
    {
        // Notifications already queued for an earlier receiver finish first.
        m_threads->WaitIdle(std::chrono::seconds(20));
        // The exclusive lock waits for callbacks that are still running, so none of them sees the
        // receiver change halfway through.
        std::unique_lock<std::shared_mutex> lock(m_receiverMutex);
        m_receiver = receiver;
    }
    // The four interfaces are bases of this one object. They share its state and lifetime and are
    // not to be deleted separately; they end with the controller.
    if (media != nullptr) *media = this;
    if (command != nullptr) *command = this;
    if (fourth != nullptr) *fourth = this;
    if (recorder != nullptr) *recorder = this;
    {
        std::lock_guard<std::mutex> lock(m_room);
        m_state.started = true;
    }
    Note("controller", 0, "Start", {1, unused});
    // Signalled only after the receiver and the started flag are set, so whoever waits for
    // "started" can go on to StartConference.
    SignalEvent("started");
    // The environment is consulted only while no player is held, so a second Start does not
    // restart a scenario that is already loaded.
    if (!m_scenario) {
        auto player = ScenarioPlayer::FromEnvironment(*this);
        if (player) PlayScenario(std::move(player));
    }
    return 0;
}

// Takes ownership of the player. The old one is destroyed before the new one begins, so two
// scenarios never drive the room together; passing null just ends the current one.
void SimulatedEngine::PlayScenario(std::unique_ptr<ScenarioPlayer> player) {
    m_scenario.reset();
    m_scenario = std::move(player);
    if (m_scenario) m_scenario->Begin();
}

int32_t SimulatedEngine::StartConference(const ConferenceStartParams* params) {
    // Null params and a set fault are turned down before the room is looked at, so they do not use
    // up a pending refusal.
    if (params == nullptr || Failing("StartConference"))
        return Note("controller", 2, "StartConference", {params != nullptr}, -1,
                    {RecordBytes(params)});
    int refusal = 0;
    {
        std::lock_guard<std::mutex> lock(m_room);
        // Start has to come first. This early return also leaves m_refusal in place for the next
        // attempt.
        if (!m_state.started)
            return Note("controller", 2, "StartConference", {0}, -1, {RecordBytes(params)});
        // The refusal code works once: it is taken and cleared here, so the start after a refused
        // one goes through unless a new code is set.
        refusal = m_refusal;
        m_refusal = 0;
    }
    Note("controller", 2, "StartConference", {params->moderator, params->confMode, params->layout},
         0, {RecordBytes(params)}, {ReadArea(params->sessionId), ReadArea(params->clientName)});
    // A refusal is not visible in the return value. The call still answers 0, and the client
    // learns the outcome from OnEnterConference, as with a real asynchronous join.
    EmitStartSequence(*params, refusal);
    return 0;
}

// Works in two phases: under m_room it updates the room and copies what the notifications need,
// then it posts them with the lock released. The notifications thus describe the room as it was at
// the start, even if it changes before they are delivered.
void SimulatedEngine::EmitStartSequence(const ConferenceStartParams& params, int refusal) {
    // One block is shared by all the channel notifications and freed after the last of them has
    // run. It is filled completely before the first post and not written afterwards.
    auto para = std::make_shared<ChannelConnectionPara>();
    std::memset(para.get(), 0, sizeof(ChannelConnectionPara));
    std::vector<uint16_t> others;
    tagLoginHeader header{};
    {
        std::lock_guard<std::mutex> lock(m_room);
        // The protocol is the kind of the first candidate given to SetCandidates, or 0 when there
        // are none.
        para->protocol = m_state.candidates.empty() ? 0 : m_state.candidates.front().kind;
        para->port = params.port;
        // Copies as many bytes as the destination holds, so myStream must be at least that large.
        // The terminator set on the next line cuts a text without one to 511 characters.
        std::memcpy(para->server, params.myStream, sizeof(para->server));
        para->server[511] = u'\0';
        // A refused start fills only the connection block above. The mode, own id, user list and
        // start count stay as they were.
        if (refusal == 0) {
            const bool restart = m_state.entered;
            m_state.ownName = ReadArea(params.clientName);
            m_state.ownId = m_ownIdForStart;
            m_state.mode = params.confMode;
            // Layout 0 counts as not chosen and becomes 1, while any other value is kept. The same
            // value goes out as layoutMessageId below.
            m_state.layout = params.layout != 0 ? params.layout : 1;
            // On a repeated start with the same id the existing record is reused, so role and
            // presenter flag survive and no duplicate entry appears.
            UserRecord* self = FindLocked(m_state.ownId);
            if (self == nullptr) {
                UserRecord record{};
                record.id = m_state.ownId;
                m_state.users.insert(m_state.users.begin(), record);
                // The insert may move the vector's storage, so the pointer is taken again from the
                // front. The client's own record goes first, and GetUserList reports it first as a
                // result.
                self = &m_state.users.front();
            }
            CopyToArea(self->name, m_state.ownName);
            self->audioPresent[0] = self->videoPresent[0] = 1;
            // The host role is given only if nobody holds it, so a host already placed in the room
            // keeps it. The presenter flag follows the same rule, and only a client that has just
            // become host can get it here.
            if (params.moderator == 1 && HostLocked() == 0) {
                self->role = kRoleHost;
                if (PresenterLocked() == 0) self->presenter = 1;
            }
            m_state.entered = true;
            ++m_state.startCount;
            (void)restart;
            for (const auto& user : m_state.users)
                if (user.id != m_state.ownId) others.push_back(user.id);
            header.rotationSource = params.rotationSource;
            header.videoRotationMode = params.videoRotationMode;
            header.captureSize = params.captureSize;
            header.ownId = m_state.ownId;
            // Differs for each start because the count was raised just above: a startCount of 1
            // gives 0x10001, 2 gives 0x10002.
            header.loginValue = 0x10000u + static_cast<uint32_t>(m_state.startCount);
            header.layoutMessageId = static_cast<uint16_t>(m_state.layout);
            header.loginInfoValue = -1;
        }
    }
    // The whole sequence is posted to one lane, since its notifications build on each other:
    // channels first, then the entry, the login data and the participants.
    const uint32_t lane = kSessionLane;
    const uint16_t channels[] = {kChannelControl, kChannelAudio, kChannelVideo, kChannelScreen};
    if (refusal != 0) {
        // Even a refused start connects the control channel first; the refusal then arrives as the
        // answer to entering. No participants are announced and "entered" is not signalled.
        Emit(lane, [para](INotificationReceiver& r) {
            r.OnChannelConnecting(kChannelControl, para.get());
        });
        Emit(lane, [para](INotificationReceiver& r) {
            r.OnChannelConnected(kChannelControl, para.get());
        });
        Emit(lane, [refusal](INotificationReceiver& r) { r.OnEnterConference(false, refusal, 0); });
        return;
    }
    for (uint16_t channel : channels) {
        Emit(lane, [para, channel](INotificationReceiver& r) {
            r.OnChannelConnecting(channel, para.get());
        });
        Emit(lane, [para, channel](INotificationReceiver& r) {
            r.OnChannelConnected(channel, para.get());
        });
    }
    Emit(lane, [](INotificationReceiver& r) { r.OnEnterConference(true, 0, 0); });
    auto login = std::make_shared<tagLoginHeader>(header);
    Emit(lane, [login](INotificationReceiver& r) { r.OnLoginInfo(login.get()); });
    // Each other participant is announced singly before the combined state change. With own id 5
    // and others 7 and 9, the receiver gets enter 7, enter 9, then a state change listing 5, 7, 9.
    for (uint16_t id : others)
        Emit(lane, [id](INotificationReceiver& r) { r.OnParticipantEnter(id); });
    std::vector<uint16_t> all{header.ownId};
    all.insert(all.end(), others.begin(), others.end());
    EmitStateChanged(lane, all);
    // Signalled from a queued callback and not directly, so a waiter on "entered" is not released
    // merely because StartConference has returned.
    Emit(lane, [this](INotificationReceiver&) { SignalEvent("entered"); });
}

// ---- Participants -----------------------------------------------------------

UserRecord* SimulatedEngine::FindLocked(uint16_t id) {
    // Id 0 stands for nobody throughout this code. The returned pointer points into m_state.users,
    // so it may be used only while m_room is held and until the list is next changed.
    if (id == 0) return nullptr;
    for (auto& user : m_state.users)
        if (user.id == id) return &user;
    return nullptr;
}

// As with the other Locked helpers, the caller must already hold m_room; the method does not take
// it itself. The ids come in list order.
std::vector<uint16_t> SimulatedEngine::IdsLocked() const {
    std::vector<uint16_t> ids;
    for (const auto& user : m_state.users) ids.push_back(user.id);
    return ids;
}

// Gives the first user with the presenter flag, or 0 if there is none, which callers read as a
// free seat.
uint16_t SimulatedEngine::PresenterLocked() const {
    for (const auto& user : m_state.users)
        if (user.presenter) return user.id;
    return 0;
}

uint16_t SimulatedEngine::HostLocked() const {
    for (const auto& user : m_state.users)
        if (user.role == kRoleHost) return user.id;
    return 0;
}

uint16_t SimulatedEngine::NextFreeIdLocked() const {
    // Counts up from 100 to the first unused number: with users 100, 101 and 103 the answer is
    // 102. Ids of users who have left the list can therefore come back.
    uint16_t id = 100;
    while (std::any_of(m_state.users.begin(), m_state.users.end(),
                       [id](const UserRecord& u) { return u.id == id; }))
        ++id;
    return id;
}

int32_t SimulatedEngine::GetUserRecord(int32_t userId, UserRecord* out) {
    if (out == nullptr || Failing("GetUserRecord"))
        return Note("controller", 18, "GetUserRecord", {userId}, -1);
    std::lock_guard<std::mutex> lock(m_room);
    const UserRecord* user = FindLocked(static_cast<uint16_t>(userId));
    // The lookup above uses the id cut to 16 bits, so the range has to be checked on the full
    // value. An id of 65541 would be cut to 5 and find user 5, but it is refused here.
    if (user == nullptr || userId <= 0 || userId > 0xFFFF)
        return Note("controller", 18, "GetUserRecord", {userId}, -1);
    *out = *user;
    // The fault overwrites the name in the caller's copy with no terminator. The record in the
    // room keeps its real name.
    if (m_faults.textFault.load() == TextFault::kUnterminated)
        std::fill(std::begin(out->name), std::end(out->name), u'X');
    return Note("controller", 18, "GetUserRecord", {userId});
}

int32_t SimulatedEngine::GetUserList(int32_t* count, UserRecord* records) {
    // Used in two steps: with null records it reports the number of users, then with a buffer it
    // fills up to *count entries. *count is read in both steps, so it must be set to zero or more
    // even for the size question.
    if (count == nullptr || *count < 0 || Failing("GetUserList"))
        return Note("controller", 19, "GetUserList", {count ? *count : -1, records != nullptr}, -1);
    std::lock_guard<std::mutex> lock(m_room);
    if (records == nullptr) {
        const int32_t asked = *count;
        *count = static_cast<int32_t>(m_state.users.size());
        Note("controller", 19, "GetUserList", {asked, 0, *count});
        if (m_faults.listGrowsBetweenCalls.load()) {
            // Someone arrives between the two calls of the list.
            UserRecord late{};
            late.id = NextFreeIdLocked();
            CopyToArea(late.name, u"C" + FromUtf8(std::to_string(late.id)) + u"||Late arrival");
            // Added after *count was written, so the caller's buffer is one short: with 3 users it
            // is told 3 while the room now holds 4. Every size question adds another user while
            // this fault is on.
            m_state.users.push_back(late);
            const uint16_t id = late.id;
            // Posting under m_room is fine, since Emit only queues the call and the receiver runs
            // on an engine thread.
            Emit(id, [id](INotificationReceiver& r) { r.OnParticipantEnter(id); });
        }
        return 0;
    }
    // Never more than the caller has room for.
    const size_t room = static_cast<size_t>(*count);
    // A short buffer is not an error: the first entries that fit are copied and the call succeeds.
    // Room 2 with 5 users gives 2 records.
    const size_t filled = std::min(room, m_state.users.size());
    for (size_t i = 0; i < filled; ++i) {
        records[i] = m_state.users[i];
        if (m_faults.textFault.load() == TextFault::kUnterminated)
            std::fill(std::begin(records[i].name), std::end(records[i].name), u'X');
    }
    *count = static_cast<int32_t>(filled);
    // With this fault the reported count exceeds what was written: a buffer for 3 records reports
    // 1003. Callers are expected to limit the count to their own buffer size.
    if (m_faults.listOverstatesFill.load()) *count = static_cast<int32_t>(room) + 1000;
    return Note("controller", 19, "GetUserList", {static_cast<int64_t>(room), 1, *count});
}

int32_t SimulatedEngine::GetOwnId(int32_t* id) {
    if (id == nullptr || Failing("GetOwnId")) return Note("controller", 20, "GetOwnId", {}, -1);
    std::lock_guard<std::mutex> lock(m_room);
    *id = m_state.ownId;
    // While there is no own id, the call writes 0 and returns -1, so the value and the result
    // agree.
    return Note("controller", 20, "GetOwnId", {*id}, m_state.ownId != 0 ? 0 : -1);
}

// ---- Connection -----------------------------------------------------------

int32_t SimulatedEngine::GetConnectionSetup(IConnectionSetup** out) {
    if (out == nullptr || Failing("GetConnectionSetup")) {
        if (out != nullptr) *out = nullptr;
        return Note("controller", 8, "GetConnectionSetup", {}, -1);
    }
    *out = this;
    return Note("controller", 8, "GetConnectionSetup", {});
}

int32_t SimulatedEngine::GetCandidateCount() {
    std::lock_guard<std::mutex> lock(m_room);
    return Note("connection", 0, "GetCandidateCount", {},
                static_cast<int32_t>(m_state.candidates.size()));
}

int32_t SimulatedEngine::SetCandidates(const ConnectionCandidate* candidates, int32_t count) {
    constexpr int32_t kMaxCandidates = 64;
    // The count is limited to 1 through 64 before the array is read. A refused call leaves the
    // earlier candidates in place.
    if (candidates == nullptr || count <= 0 || count > kMaxCandidates || Failing("SetCandidates"))
        return Note("connection", 1, "SetCandidates", {count}, -1);
    std::vector<std::vector<uint8_t>> copies;
    std::lock_guard<std::mutex> lock(m_room);
    // The new list replaces the old one whole and is kept unmasked for the connection; only the
    // copies made for the journal have the password blanked. The order matters, because the first
    // entry sets the protocol of the next start.
    m_state.candidates.assign(candidates, candidates + count);
    for (int32_t i = 0; i < count; ++i) {
        // The journal keeps no proxy password.
        ConnectionCandidate masked = candidates[i];
        std::fill(std::begin(masked.proxyPassword), std::end(masked.proxyPassword), u'\0');
        copies.push_back(RecordBytes(&masked));
    }
    return Note("connection", 1, "SetCandidates", {count}, 0, std::move(copies));
}

// ---- Small controller operations --------------------------------------------

#define V7_NOTE_CONTROLLER(slot, name, ...) \
    Note("controller", slot, name, {__VA_ARGS__}, Failing(name) ? -1 : 0)

int32_t SimulatedEngine::SetRenderType(int32_t type) {
    // The macro journals the arguments and returns 0, or -1 if this operation is set to fail.
    // Operations that consist of nothing but this line change no state in the engine; they exist
    // so that the call can be checked in the journal.
    return V7_NOTE_CONTROLLER(1, "SetRenderType", type);
}

int32_t SimulatedEngine::Leave() {
    const int32_t result = V7_NOTE_CONTROLLER(3, "Leave");
    // A failed leave changes nothing, so the client still counts as entered. On success the
    // started flag and the user list are not touched here, which lets StartConference be called
    // again without another Start.
    if (result >= 0) {
        {
            std::lock_guard<std::mutex> lock(m_room);
            m_state.entered = false;
        }
        // Called after the inner scope has released m_room, so stopping the media does not run
        // under the room lock.
        StopMedia();
    }
    return result;
}

int32_t SimulatedEngine::SetIgnoreAspectRatio(int32_t on) {
    return V7_NOTE_CONTROLLER(4, "SetIgnoreAspectRatio", on);
}
int32_t SimulatedEngine::EnableHardwareEncode(int32_t channel, int32_t width, int32_t height) {
    return V7_NOTE_CONTROLLER(5, "EnableHardwareEncode", channel, width, height);
}
int32_t SimulatedEngine::DisableHardwareEncode(int32_t channel) {
    return V7_NOTE_CONTROLLER(6, "DisableHardwareEncode", channel);
}
int32_t SimulatedEngine::EnableHardwareDecode(int32_t channel, int32_t width, int32_t height) {
    return V7_NOTE_CONTROLLER(7, "EnableHardwareDecode", channel, width, height);
}
int32_t SimulatedEngine::DisableHardwareDecode(int32_t channel) {
    return V7_NOTE_CONTROLLER(9, "DisableHardwareDecode", channel);
}

int32_t SimulatedEngine::GetScreenShareObject(IScreenShareObject** out, int32_t index) {
    if (out == nullptr) return Note("controller", 10, "GetScreenShareObject", {index}, -1);
    *out = nullptr;
    // Only 0 and 1 exist. *out is already null at this point, so a refused call does not leave an
    // old pointer behind.
    if ((index != 0 && index != 1) || Failing("GetScreenShareObject"))
        return Note("controller", 10, "GetScreenShareObject", {index}, -1);
    *out = index == 0 ? m_sender.get() : m_viewer.get();
    return Note("controller", 10, "GetScreenShareObject", {index});
}

int32_t SimulatedEngine::SetEncryptAV(int32_t on) {
    return V7_NOTE_CONTROLLER(11, "SetEncryptAV", on);
}

bool SimulatedEngine::GetAttentionState() {
    std::lock_guard<std::mutex> lock(m_room);
    Note("controller", 12, "GetAttentionState", {m_state.attention});
    return m_state.attention;
}

bool SimulatedEngine::OpenVideoPanel(int32_t userId, int32_t channel, int32_t isLocal,
                                     int32_t flag) {
    const bool ok = V7_NOTE_CONTROLLER(13, "OpenVideoPanel", userId, channel, isLocal, flag) >= 0;
    bool camera = false;
    {
        std::lock_guard<std::mutex> lock(m_room);
        // The own camera and those of others are tracked separately, in localVideo and camerasOn.
        // Only channel 0 is considered, so opening a panel on another channel is journaled but
        // announces nothing.
        camera =
            channel == 0 &&
            (userId == m_state.ownId ? m_state.localVideo
                                     : m_state.camerasOn.count(static_cast<uint16_t>(userId)) != 0);
    }
    // A channel that carries pictures is announced as active, so that the
    // client shows its window.
    if (ok && camera) {
        const auto user = static_cast<uint16_t>(userId);
        Emit(user,
             [userId, channel](INotificationReceiver& r) { r.OnActivateVideo(userId, channel); });
    }
    // The result says only whether the call was accepted. Opening a panel for a user whose camera
    // is off still returns true, just without OnActivateVideo.
    return ok;
}
bool SimulatedEngine::CloseVideoPanel(int32_t userId, int32_t channel) {
    return V7_NOTE_CONTROLLER(14, "CloseVideoPanel", userId, channel) >= 0;
}
int32_t SimulatedEngine::ReleaseVideoPanel(int32_t userId, int32_t channel) {
    return V7_NOTE_CONTROLLER(15, "ReleaseVideoPanel", userId, channel);
}

bool SimulatedEngine::GetSharedPictureRect(int32_t* x, int32_t* y, int32_t* width,
                                           int32_t* height) {
    // The answer is a fixed 1280 by 720 and does not follow the sizes applied to the share
    // objects.
    if (!x || !y || !width || !height || Failing("GetSharedPictureRect"))
        return Note("controller", 16, "GetSharedPictureRect", {}, -1) >= 0;
    *x = 0, *y = 0, *width = 1280, *height = 720;
    return Note("controller", 16, "GetSharedPictureRect", {}) >= 0;
}

bool SimulatedEngine::GetSharedViewRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    if (!x || !y || !width || !height || Failing("GetSharedViewRect"))
        return Note("controller", 17, "GetSharedViewRect", {}, -1) >= 0;
    *x = 0, *y = 0, *width = 640, *height = 360;
    return Note("controller", 17, "GetSharedViewRect", {}) >= 0;
}

int32_t SimulatedEngine::ResumeCapture() { return V7_NOTE_CONTROLLER(21, "ResumeCapture"); }
int32_t SimulatedEngine::OpenSecondVideoRender(int32_t hwEncodeCaps, void* window) {
    // Window handles are journaled only as present or not, because their values differ from run to
    // run and would make journals hard to compare.
    const int32_t result =
        V7_NOTE_CONTROLLER(36, "OpenSecondVideoRender", hwEncodeCaps, window != nullptr);
    if (result >= 0) ShowSecondVideo(window);
    return result;
}

int32_t SimulatedEngine::GetNetworkInfo(int32_t* a, int32_t* b, int32_t* c, int32_t* d, int32_t* e,
                                        int32_t* f, int32_t* g) {
    // The number advances only for pointers that are given. With all four present they get 10, 11,
    // 12 and 13; with b null, c gets 11 and d gets 12.
    int32_t value = 10;
    for (int32_t* out : {a, b, c, d})
        if (out != nullptr) *out = value++;
    {
        std::lock_guard<std::mutex> lock(m_room);
        // The last three outputs carry the values of SetNetworkLoss in its order: audio upload,
        // download, upload. Null pointers are skipped here as well.
        int32_t* losses[3] = {e, f, g};
        for (int i = 0; i < 3; ++i)
            if (losses[i] != nullptr) *losses[i] = m_networkLoss[i];
    }
    return V7_NOTE_CONTROLLER(45, "GetNetworkInfo");
}

bool SimulatedEngine::IsSecondVideoGpuEncoding() {
    return V7_NOTE_CONTROLLER(46, "IsSecondVideoGpuEncoding") >= 0;
}

int32_t SimulatedEngine::StartScreenCapture(int32_t fps, int32_t kbps, int32_t keyInterval,
                                            int32_t zero, int32_t top, int32_t left, int32_t width,
                                            int32_t height, int32_t targetWidth,
                                            int32_t targetHeight, int32_t windowMode,
                                            int32_t areaWidth, int32_t areaHeight, int32_t zero2,
                                            int32_t hwWidth, int32_t hwHeight) {
    return V7_NOTE_CONTROLLER(48, "StartScreenCapture", fps, kbps, keyInterval, zero, top, left,
                              width, height, targetWidth, targetHeight, windowMode, areaWidth,
                              areaHeight, zero2, hwWidth, hwHeight);
}

int32_t SimulatedEngine::StopAppShareCapture() {
    return V7_NOTE_CONTROLLER(49, "StopAppShareCapture");
}

int32_t SimulatedEngine::AppShareViewer(void* window, int32_t width, int32_t height, int32_t close,
                                        int32_t decodeWidth, int32_t decodeHeight) {
    return V7_NOTE_CONTROLLER(50, "AppShareViewer", window != nullptr, width, height, close,
                              decodeWidth, decodeHeight);
}

int32_t SimulatedEngine::SetAppShareCaptureArea(int32_t fullWidth, int32_t top, int32_t left,
                                                int32_t width, int32_t height, int32_t targetWidth,
                                                int32_t targetHeight, int32_t fit,
                                                int32_t rectWidth, int32_t rectHeight) {
    return V7_NOTE_CONTROLLER(52, "SetAppShareCaptureArea", fullWidth, top, left, width, height,
                              targetWidth, targetHeight, fit, rectWidth, rectHeight);
}

int32_t SimulatedEngine::ChangeAppShareEncodeParams(int32_t codec, int32_t fps, int32_t kbps,
                                                    int32_t keyInterval, int32_t width,
                                                    int32_t height, int32_t zero, int32_t hwWidth,
                                                    int32_t hwHeight) {
    return V7_NOTE_CONTROLLER(53, "ChangeAppShareEncodeParams", codec, fps, kbps, keyInterval,
                              width, height, zero, hwWidth, hwHeight);
}

void SimulatedEngine::StartControllerShare() { V7_NOTE_CONTROLLER(54, "StartControllerShare"); }
void SimulatedEngine::StopControllerShare() { V7_NOTE_CONTROLLER(55, "StopControllerShare"); }

int32_t SimulatedEngine::ShareAreaOp56(int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
    // The null check has to come first, because the macro below reads through all four pointers.
    // They serve as inputs only and are not written.
    if (!a || !b || !c || !d) return Note("controller", 56, "ShareAreaOp56", {}, -1);
    return V7_NOTE_CONTROLLER(56, "ShareAreaOp56", *a, *b, *c, *d);
}
int32_t SimulatedEngine::ShareAreaOp57(int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
    if (!a || !b || !c || !d) return Note("controller", 57, "ShareAreaOp57", {}, -1);
    return V7_NOTE_CONTROLLER(57, "ShareAreaOp57", *a, *b, *c, *d);
}

int32_t SimulatedEngine::SecondVideoRenderBegin() {
    return V7_NOTE_CONTROLLER(60, "SecondVideoRenderBegin");
}
int32_t SimulatedEngine::SecondVideoRenderEnd() {
    return V7_NOTE_CONTROLLER(61, "SecondVideoRenderEnd");
}
int32_t SimulatedEngine::SetRecorderAudio(int32_t on) {
    return V7_NOTE_CONTROLLER(62, "SetRecorderAudio", on);
}
int32_t SimulatedEngine::SetChannelControl(int32_t value) {
    return V7_NOTE_CONTROLLER(63, "SetChannelControl", value);
}

int32_t SimulatedEngine::SetMonitoredUser(int32_t userId, int32_t on) {
    const int32_t result = V7_NOTE_CONTROLLER(64, "SetMonitoredUser", userId, on);
    // The receiver is told only when the call was accepted. The id is cut to 16 bits for the
    // callback and also picks the lane.
    if (result >= 0) {
        const auto id = static_cast<uint16_t>(userId);
        Emit(id, [id, on](INotificationReceiver& r) { r.OnMonitoredParticipant(id, on != 0, 0); });
    }
    return result;
}

// The version travels as the result value, so the journal entry carries it too. No fault is
// consulted for this call.
int32_t SimulatedEngine::GetVersion() { return Note("extra", 0, "GetVersion", {}, 0x00070000); }

// ---- State for tests --------------------------------------------------------

RoomState SimulatedEngine::Snapshot() const {
    // The return value is copied while the lock is still held, so the caller gets one consistent
    // state that later changes do not reach.
    std::lock_guard<std::mutex> lock(m_room);
    return m_state;
}

std::optional<UserRecord> SimulatedEngine::User(uint16_t id) const {
    std::lock_guard<std::mutex> lock(m_room);
    // Returns a copy, so unlike a pointer from FindLocked it can be used after the lock is gone.
    for (const auto& user : m_state.users)
        if (user.id == id) return user;
    return std::nullopt;
}

void SimulatedEngine::SetOwnIdForStart(uint16_t id) {
    std::lock_guard<std::mutex> lock(m_room);
    // Zero is ignored because it means nobody. The new id takes effect at the next accepted
    // StartConference; the current own id stays.
    if (id != 0) m_ownIdForStart = id;
}

void SimulatedEngine::SetRepairSucceeds(bool succeeds) {
    std::lock_guard<std::mutex> lock(m_room);
    m_repairSucceeds = succeeds;
}

void SimulatedEngine::SetDevices(DeviceKind kind, bool playback,
                                 std::vector<DeviceInfoRecord> devices) {
    std::lock_guard<std::mutex> lock(m_room);
    // The playback flag matters only for audio devices; for cameras it is not looked at. The given
    // list replaces the old one, so an empty list simulates a machine without such devices.
    if (kind == kDeviceCamera)
        m_state.cameras = std::move(devices);
    else if (playback)
        m_state.speakers = std::move(devices);
    else
        m_state.microphones = std::move(devices);
}

void SimulatedEngine::SetCameraSizes(const std::u16string& deviceId, std::vector<uint32_t> sizes) {
    std::lock_guard<std::mutex> lock(m_room);
    m_cameraSizes[deviceId] = std::move(sizes);
}

void SimulatedEngine::SetChannelParamsAnswer(int32_t answer) {
    std::lock_guard<std::mutex> lock(m_room);
    m_channelParamsAnswer = answer;
}

void SimulatedEngine::SetNetworkLoss(int32_t audioUpload, int32_t download, int32_t upload) {
    std::lock_guard<std::mutex> lock(m_room);
    // The index order must match the e, f, g outputs of GetNetworkInfo, which copies the entries
    // by position.
    m_networkLoss[0] = audioUpload;
    m_networkLoss[1] = download;
    m_networkLoss[2] = upload;
}

SimulatedEngine* SimulationOf(IConferenceController* controller) {
    // Gives null for a null pointer or for a controller that is not a simulation, so callers have
    // to check the answer.
    return dynamic_cast<SimulatedEngine*>(controller);
}

namespace {

std::mutex g_watcherMutex;
LifecycleWatcher g_watcher;  // guarded by g_watcherMutex

// Returns a copy so that the watcher runs without g_watcherMutex held. A watcher function may
// therefore call SetLifecycleWatcher itself without blocking on the lock.
LifecycleWatcher CurrentWatcher() {
    std::lock_guard<std::mutex> lock(g_watcherMutex);
    return g_watcher;
}

void NotifyCreated(SimulatedEngine& engine) {
    const LifecycleWatcher watcher = CurrentWatcher();
    if (watcher.created) watcher.created(engine);
}

void NotifyReleasing(SimulatedEngine& engine) {
    const LifecycleWatcher watcher = CurrentWatcher();
    if (watcher.releasing) watcher.releasing(engine);
}

}  // namespace

void SetLifecycleWatcher(LifecycleWatcher watcher) {
    // Applies to engines created or released from now on. A notification that has already copied
    // the old watcher still finishes with it.
    std::lock_guard<std::mutex> lock(g_watcherMutex);
    g_watcher = std::move(watcher);
}

}  // namespace conference_engine

IConferenceController* CreateConferenceController() {
    // With this fault no engine is made and the watcher hears nothing. Callers must expect null.
    if (conference_engine::GlobalCreationFaults().failCreate.load()) return nullptr;
    auto* engine = new conference_engine::SimulatedEngine();
    // The watcher is called before the caller gets the pointer, so it can set devices, ids or
    // faults before the first Start.
    conference_engine::NotifyCreated(*engine);
    return engine;
}

void ReleaseConferenceController(IConferenceController* controller) {
    conference_engine::SimulatedEngine* engine = conference_engine::SimulationOf(controller);
    // The watcher is told while the engine is still whole, so it can read the journal or the state
    // one last time. It must not keep the reference, since the engine is deleted right after.
    if (engine != nullptr) conference_engine::NotifyReleasing(*engine);
    delete engine;
}

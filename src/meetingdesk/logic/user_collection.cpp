/*
 * Answers questions about the conference's participants from a cached copy of the engine's user
 * list. Most queries go through EnsureLoaded, which calls Reload when the cache has been marked
 * stale, then scan the records and hand out copies. Looking up the local user or an id asks the
 * engine for a fresh record instead. A controller must be set before there is anything to answer;
 * until then queries give empty users, zero counts or untouched lists. The mutex protects the
 * pointer to the single collection, not the cached records.
 */
#include "logic/user_collection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "logic/core/engine_text.h"
#include "logic/client_utils.h"

namespace {

// Length of the name array in code units, the terminator included.
constexpr size_t kNameUnits = sizeof(UserRecord::name) / sizeof(UserRecord::name[0]);

// The mutex is held wherever the pointer is made, read or deleted: Instance, ForgetController and
// Release.
struct CollectionSlot {
    std::mutex mutex;
    UserCollection* pCollection = nullptr;
};

CollectionSlot& Slot() {
    static CollectionSlot slot;
    return slot;
}

// The one form of a name used for display, name lists and lookup, so a name obtained from a user
// can be given to GetUserByName.
wxString ShownName(const UserRecord& record) {
    return SplitAfterDoubleBar(EngineTerminatedText(record.name, kNameUnits));
}

}  // namespace

// ---- UserImp ----------------------------------------------------------------

UserImp::UserImp() { std::memset(&m_record, 0, sizeof(m_record)); }

// The record is zeroed first because CopyRecord does not write every byte; byte 37 would otherwise
// be undefined.
UserImp::UserImp(const UserRecord& record) : UserImp() { CopyRecord(record, m_record); }

void UserImp::CopyRecord(const UserRecord& from, UserRecord& to) {
    to.id = from.id;
    to.role = from.role;
    // Bytes 4 to 36: the state bytes; byte 37 is not taken.
    const auto* source = reinterpret_cast<const uint8_t*>(&from);
    auto* target = reinterpret_cast<uint8_t*>(&to);
    std::memcpy(target + 4, source + 4, 33);
    to.reserved38 = from.reserved38;
    // Stops one unit before the end of the array, so an unterminated source name is cut and room
    // for the terminator remains.
    size_t length = 0;
    while (length < kNameUnits - 1 && from.name[length] != 0) ++length;
    std::copy(from.name, from.name + length, to.name);
    // Clearing the whole rest also removes an older, longer name when a cached record is
    // overwritten: "Al" over "Albert" leaves no "bert" behind.
    std::fill(to.name + length, to.name + kNameUnits, u'\0');
}

int UserImp::GetVideoDeviceCount() const { return (HasVideo(0) ? 1 : 0) + (HasVideo(1) ? 1 : 0); }

int UserImp::GetAudioDeviceCount() const { return (HasAudio(0) ? 1 : 0) + (HasAudio(1) ? 1 : 0); }

// The returned reference is the caller's own string, which lets the call stand inside an
// expression.
wxString& UserImp::GetDisplayName(wxString& out) const {
    out = ShownName(m_record);
    return out;
}

// Frees the users that GetAllUsers allocates. The pointers are dropped at once, so a second call
// finds nothing to delete.
void UserPtrVector::DeleteAll(std::vector<IUser*>& users) {
    for (IUser* user : users) delete user;
    users.clear();
}

// ---- UserCollection -----------------------------------------------------------

UserCollection* UserCollection::Instance() {
    CollectionSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.pCollection == nullptr) {
        slot.pCollection = new UserCollection();
        // The static makes the registration happen once, even if the collection is released and
        // made again. Slot's static is complete before this point, so at exit Release runs before
        // the mutex is destroyed.
        static const bool registered = (std::atexit(&UserCollectionHolder::Release), true);
        (void)registered;
    }
    return slot.pCollection;
}

// A different controller set in the meantime is kept. Once the controller is cleared, the cached
// list no longer answers either, because the queries test the controller first.
void UserCollection::ForgetController(IConferenceController* controller) {
    CollectionSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.pCollection != nullptr && slot.pCollection->m_pController == controller)
        slot.pCollection->m_pController = nullptr;
}

// Pointers obtained from Instance dangle after this; the next Instance call makes a new, empty
// collection.
void UserCollectionHolder::Release() {
    CollectionSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    delete slot.pCollection;
    slot.pCollection = nullptr;
}

// Asks the engine twice: first without a buffer for the count, then for the records. The cache is
// emptied before anything can fail, so a failure leaves no users and the next EnsureLoaded tries
// again.
bool UserCollection::Reload() {
    m_pRecords.reset();
    m_nAllocated = 0;
    m_bLoaded = false;
    m_nCount = 0;
    if (m_pController == nullptr) return false;
    int32_t count = 0;
    if (m_pController->GetUserList(&count, nullptr) < 0 || count <= 0) return false;
    // More users than ids exist is no real list.
    count = std::min(count, kMaxUsers);
    // The parentheses zero the records, so entries the engine does not fill read as empty users.
    m_pRecords.reset(new UserRecord[static_cast<size_t>(count)]());
    m_nAllocated = static_cast<size_t>(count);
    // Passes the capacity in and takes the number written out. With room for 3, an answer of 2
    // counts 2 and an answer of 5 counts 3.
    int32_t filled = count;
    if (m_pController->GetUserList(&filled, m_pRecords.get()) < 0) return false;
    // Whatever the second call writes, no more records count than exist.
    m_nCount =
        static_cast<unsigned>(std::clamp<int64_t>(filled, 0, static_cast<int64_t>(m_nAllocated)));
    m_bLoaded = true;
    return true;
}

// True means there is at least one record to read. A list that loaded with no users gives false
// without asking the engine again.
bool UserCollection::EnsureLoaded() {
    if (m_pController == nullptr) return false;
    if (!m_bLoaded && !Reload()) return false;
    return m_nCount != 0;
}

// May reload the list, so pointers into the old records must not be held across it.
unsigned UserCollection::GetUserCount() { return EnsureLoaded() ? m_nCount : 0; }

// Only the first m_nCount records are looked at; the array may be longer when the engine filled
// fewer.
template <typename Match>
int UserCollection::CountMatching(Match match) {
    if (!EnsureLoaded()) return 0;
    return static_cast<int>(std::count_if(m_pRecords.get(), m_pRecords.get() + m_nCount, match));
}

int UserCollection::CountSpeakers() {
    return CountMatching([](const UserRecord& r) { return r.speaking != 0; });
}

// A request stops counting as pending once the user is speaking, even if its flag is still set.
int UserCollection::CountPendingSpeakRequests() {
    return CountMatching([](const UserRecord& r) { return r.asksToSpeak != 0 && r.speaking == 0; });
}

int UserCollection::CountPendingControlRequests() {
    return CountMatching(
        [](const UserRecord& r) { return r.asksForControl != 0 && r.screenControl == 0; });
}

// The first match in the engine's order wins. The result is never null: without a match it is the
// empty user, whose IsValid is false.
template <typename Match>
std::shared_ptr<IUser> UserCollection::FirstMatch(Match match) {
    if (EnsureLoaded()) {
        const UserRecord* begin = m_pRecords.get();
        const UserRecord* end = begin + m_nCount;
        const UserRecord* found = std::find_if(begin, end, match);
        if (found != end) return std::make_shared<UserImp>(*found);
    }
    return std::make_shared<UserImp>();
}

// Goes past the cache to the engine, so it works before any list is loaded. Without a controller
// or an own id the empty user comes back.
std::shared_ptr<IUser> UserCollection::GetSelf() {
    auto self = std::make_shared<UserImp>();
    if (m_pController == nullptr) return self;
    int32_t id = 0;
    if (m_pController->GetOwnId(&id) >= 0) {
        UserRecord fresh{};
        m_pController->GetUserRecord(id, &fresh);
        UserImp::CopyRecord(fresh, *self->Record());
    }
    return self;
}

// Does not load the list itself: while the cache holds no users, it returns the empty user without
// asking the engine.
std::shared_ptr<IUser> UserCollection::GetUserById(int id) {
    if (m_nCount == 0 || m_pController == nullptr) return std::make_shared<UserImp>();
    UserRecord fresh{};
    if (m_pController->GetUserRecord(id, &fresh) < 0) return std::make_shared<UserImp>();
    UserRecord* end = m_pRecords.get() + m_nCount;
    UserRecord* cached =
        std::find_if(m_pRecords.get(), end, [id](const UserRecord& r) { return r.id == id; });
    if (cached != end) {
        // The fresh record also replaces the cached one, so later scans see the same state.
        UserImp::CopyRecord(fresh, *cached);
        return std::make_shared<UserImp>(*cached);
    }
    // An id missing from the cache means the list is out of date. The answer is copied before
    // Reload, which frees the old records.
    auto user = std::make_shared<UserImp>(fresh);
    Reload();
    return user;
}

std::shared_ptr<IUser> UserCollection::GetPresenter() {
    return FirstMatch([](const UserRecord& r) { return r.presenter != 0; });
}

std::shared_ptr<IUser> UserCollection::GetHost() {
    return FirstMatch([](const UserRecord& r) { return r.role == 1; });
}

std::shared_ptr<IUser> UserCollection::GetBoss() {
    return FirstMatch([](const UserRecord& r) { return r.boss != 0; });
}

std::shared_ptr<IUser> UserCollection::GetSpeakingNonBoss() {
    return FirstMatch([](const UserRecord& r) { return r.speaking != 0 && r.boss == 0; });
}

std::shared_ptr<IUser> UserCollection::GetScreenSharer() {
    return FirstMatch([](const UserRecord& r) { return r.sharingScreen != 0; });
}

// GetUserCount loads the list first, so the index is checked against the very records it selects
// from. An index may mean another user after a reload.
std::shared_ptr<IUser> UserCollection::GetUserAt(int index) {
    if (index >= 0 && static_cast<unsigned>(index) < GetUserCount())
        return std::make_shared<UserImp>(m_pRecords[static_cast<size_t>(index)]);
    return std::make_shared<UserImp>();
}

// When several users share a shown name, the first in the list is returned.
std::shared_ptr<IUser> UserCollection::GetUserByName(const wxString& name) {
    return FirstMatch([&name](const UserRecord& r) { return ShownName(r) == name; });
}

// Appends to the vector, and the caller must delete the new users, as UserPtrVector does. If
// nothing can be loaded, the vector and the previous summary stay as they were.
void UserCollection::GetAllUsers(std::vector<IUser*>& users) {
    if (!EnsureLoaded()) return;
    m_strSummary.clear();
    users.reserve(users.size() + m_nCount);
    for (unsigned i = 0; i < m_nCount; ++i) {
        auto* user = new UserImp(m_pRecords[i]);
        users.push_back(user);
        // The test uses the total count, so the summary covers all users or, from 50 on, stays
        // empty.
        if (m_nCount < kSummaryUserLimit) AppendSummary(*user);
    }
}

void UserCollection::GetUserNames(std::vector<wxString>& names) {
    if (!EnsureLoaded()) return;
    // The summary is emptied here and not rebuilt, so read it after GetAllUsers and before this
    // call.
    m_strSummary.clear();
    names.reserve(names.size() + m_nCount);
    for (unsigned i = 0; i < m_nCount; ++i) names.push_back(ShownName(m_pRecords[i]));
}

// The percent sign is escaped too, which keeps the result unambiguous: "a,b" becomes "a%2Cb",
// while a typed "%2C" becomes "%252C".
wxString UserCollection::SummaryName(const wxString& name) {
    wxString escaped;
    escaped.reserve(name.length());
    for (const wxUniChar c : name) {
        if (c == wxT('%'))
            escaped += wxT("%25");
        else if (c == wxT(','))
            escaped += wxT("%2C");
        else if (c == wxT('$'))
            escaped += wxT("%24");
        else
            escaped += c;
    }
    return escaped;
}

// An empty summary marks the first user, which gets the prefix; later ones are joined by "$$".
// User 7 named "A,B" starts as "19510:7,A%2CB" and is followed by fourteen flags of 0 or 1.
void UserCollection::AppendSummary(const IUser& user) {
    m_strSummary += m_strSummary.empty() ? wxString(wxT("19510:")) : wxString(wxT("$$"));
    wxString name;
    m_strSummary << user.GetId() << wxT(',') << SummaryName(user.GetDisplayName(name));
    // The flags have no labels in the text, so their order is the format. The device flags cover
    // channel 0 only.
    const bool flags[] = {user.HasVideo(0),
                          user.HasAudio(0),
                          user.IsVideoOpen(0),
                          user.IsAudioOpen(0),
                          user.IsRemoteVideoOn(0),
                          user.IsRemoteAudioOn(0),
                          user.IsRoleThree(),
                          user.IsPresenter(),
                          user.IsHost(),
                          user.IsCoHost(),
                          user.IsSpeaking(),
                          user.IsSharingScreen(),
                          user.IsRequestingToSpeak(),
                          user.HasScreenControl()};
    for (const bool flag : flags) m_strSummary << wxT(',') << (flag ? wxT('1') : wxT('0'));
}

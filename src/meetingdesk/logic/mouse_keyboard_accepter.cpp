/*
 * Replays mouse and key records of a remote participant as injected input on this desktop.
 * ReplayMouseEvents and ReplayKeyEvents shorten a batch, convert or check it, and pass each record
 * to a SendInputMsg overload, which builds the entries for the current input injector. They do not
 * ask for permission themselves: AcceptsInputFrom holds that rule, and callers have to ask it
 * first. A left press waiting for its next record, the keys held down and their sender live in
 * function-local statics, so every instance shares them. ReleaseRevokedInput uses that state to
 * let go of everything once the sender loses his right.
 */
#include "logic/mouse_keyboard_accepter.h"

#include <wx/defs.h>
#include <wx/gdicmn.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/frame_model.h"
#include "logic/screen_share_object.h"
#include "logic/user_collection.h"
#include "popups/log_engine.h"

using v7::platform::InputEntry;

namespace {

constexpr char kSource[] = "./ui_logic_layer/mouse_keyboard_accepter";
constexpr uint16_t kVkShift = 16;
constexpr uint16_t kVkControl = 17;

FrameModel* Frame() {
    // Null when there is no such model or it has another type, because dynamic_cast also passes a
    // null pointer through. Callers need a fallback.
    return dynamic_cast<FrameModel*>(ConfUIModelMediator::Instance()->GetModel(kFrameModelId));
}

// Flags of 0 mean a press and kKeyUp a release; kExtendedKey can be added to either.
InputEntry KeyEntry(uint16_t vk, uint32_t flags) {
    InputEntry entry;
    entry.type = InputEntry::kKeyboard;
    entry.virtualKey = vk;
    entry.flags = flags;
    return entry;
}

// A position of the record in ten-thousandths, never beyond the whole.
double Fraction(uint16_t value) { return std::min<uint16_t>(value, 10000) / 10000.0; }

}  // namespace

MouseKeyboardAccepterImpl::MouseKeyboardAccepterImpl() {
    int width = 0, height = 0;
    // If the size can't be read, the members keep their initial values. Otherwise the scales
    // stretch pixels onto the range 0 to 65535 of absolute coordinates: at a width of 1920 the
    // factor is 34.1328125, so pixel 960 becomes 32767.5 and is cut to 32767. The size is read
    // once for each object.
    if (v7::platform::CurrentInputInjector().ScreenSize(width, height)) {
        m_nWidth = width;
        m_nHeight = height;
        m_dScaleX = 65535.0 / width;
        m_dScaleY = 65535.0 / height;
    }
}

std::vector<InputEntry>& MouseKeyboardAccepterImpl::PendingPress() {
    // One list for the whole process, returned by reference, so that SendInputMsg and
    // ReleaseRevokedInput handle the same waiting press.
    static std::vector<InputEntry> pending;
    return pending;
}

namespace {

// Why input from senderId may not drive this desktop; null when it may.
const char* RefusalFor(int senderId) {
    // The answers are string literals, so the returned pointer stays valid and can go straight
    // into a log line. The order matters for the text only: the first rule that fails is the one
    // reported.
    ConfStateHolder* state = ConfStateHolder::Instance();
    UserCollection* users = UserCollection::Instance();
    const std::shared_ptr<IUser> self = users->GetSelf();
    const int selfId = self ? self->GetId() : 0;
    // The test for selfId 0 keeps an unknown local user from matching a share whose user id is 0
    // as well.
    const bool ownAppShare =
        state->IsAppShareOn() && selfId != 0 && state->GetAppShareUserId() == selfId;
    const bool ownScreenShare = state->m_nLocalScreenShareState == 2;
    if (!ownScreenShare && !ownAppShare) return "no local share runs";
    // Id 0 is refused here at the latest, so held input without a known sender counts as revoked
    // in ReleaseRevokedInput.
    if (senderId == 0 || senderId == selfId) return "not from a remote participant";
    // The id is compared once more below, so a user object that carries another id, such as a
    // placeholder, does not pass for the sender.
    const std::shared_ptr<IUser> sender = users->GetUserById(senderId);
    // Control is granted to one participant; presenting gives none.
    if (!sender || sender->GetId() != senderId || !sender->HasScreenControl())
        return "the sender does not hold screen control";
    return nullptr;
}

// The keys remote input holds down, and whose input pressed them.
struct HeldInput {
    // A set, so a key repeated ten times is still one entry and gets one release. It holds Windows
    // virtual-key codes, not wx codes.
    std::set<uint16_t> keys;
    // 0 while nobody's input is held.
    int sender = 0;
};

HeldInput& Held() {
    static HeldInput held;
    return held;
}

// Whether injected keys reach the shared area: the focused window lies in it
// (a few pixels of the window manager's border aside).
bool FocusInSharedArea(const wxRect& area) {
    int x = 0, y = 0, width = 0, height = 0;
    // If the focused window can't be found it counts as outside, and the keys are dropped instead
    // of going to an unknown window.
    if (!v7::platform::CurrentInputInjector().FocusedWindowArea(x, y, width, height)) return false;
    wxRect shared = area;
    // The whole window must fit, not just overlap. A shared area at 100,100 of 800 by 600 grows to
    // 92,92 of 816 by 616. A focused window at 95,95 of 810 by 610 then fits, while one that
    // starts at x 80 does not.
    shared.Inflate(8, 8);
    return shared.Contains(wxRect(x, y, width, height));
}

}  // namespace

bool MouseKeyboardAccepterImpl::AcceptsInputFrom(int senderId) {
    // The rule is evaluated anew on each call and nothing is cached, so a share that ends or a
    // control that is withdrawn takes effect with the next question.
    const char* refusal = RefusalFor(senderId);
    if (refusal == nullptr) return true;
    HxLogWrite(kHxLogConnection, kSource, __LINE__, "remote input from user %d dropped: %s",
               senderId, refusal);
    return false;
}

std::vector<uint16_t> MouseKeyboardAccepterImpl::HeldKeys() {
    // A copy in ascending order of key code; changing it does not alter what is recorded as held.
    return std::vector<uint16_t>(Held().keys.begin(), Held().keys.end());
}

// Meant to be called when a share or the control may have changed. It costs little otherwise,
// since it returns at once when nothing is held or the sender is still entitled.
void MouseKeyboardAccepterImpl::ReleaseRevokedInput() {
    HeldInput& held = Held();
    if ((held.keys.empty() && PendingPress().empty()) || RefusalFor(held.sender) == nullptr) return;
    // A press that is still waiting was never injected, so it is forgotten and needs no release.
    // Left in place, it would go out with the next mouse record, perhaps one of another sender.
    PendingPress().clear();
    std::vector<InputEntry> releases;
    for (uint16_t key : held.keys) releases.push_back(KeyEntry(key, InputEntry::kKeyUp));
    // If only a mouse press was waiting there is no key to release, and neither the log nor the
    // injector is used.
    if (!releases.empty()) {
        HxLogWrite(kHxLogConnection, kSource, __LINE__,
                   "%d keys of user %d let go: the input is no longer his",
                   static_cast<int>(releases.size()), held.sender);
        v7::platform::CurrentInputInjector().Send(releases);
    }
    // With the record emptied, the next call returns early and does not send the same releases
    // twice.
    held.keys.clear();
    held.sender = 0;
}

size_t MouseKeyboardAccepterImpl::ReplayMouseEvents(const tag_MouseMsg* records, int count,
                                                    int senderId) {
    if (records == nullptr || count <= 0) return 0;
    // Remembered before anything is sent, so that a press left waiting by this batch has an owner
    // whose right can be checked later. Id 0 leaves the former owner in place.
    if (senderId != 0) Held().sender = senderId;
    if (count > kMaxRecordsPerBatch) {
        HxLogWrite(kHxLogConnection, kSource, __LINE__,
                   "remote mouse batch of %d records cut to %d", count, kMaxRecordsPerBatch);
        // The first records are kept and the tail is dropped, which bounds the work one batch can
        // cause.
        count = kMaxRecordsPerBatch;
    }
    ConfStateHolder* state = ConfStateHolder::Instance();
    FrameModel* frame = Frame();
    // The local presenter's own application share takes no remote clicks.
    bool guard = false;
    if (frame != nullptr && state->GetAppShareUserId() == frame->GetSelfId()) {
        const std::shared_ptr<IUser> self = frame->GetSelf();
        guard = self && self->IsPresenter();
    }
    size_t sent = 0;
    for (int i = 0; i < count; ++i) {
        // Works on a copy, because the coordinates are rewritten below and the caller's array is
        // const.
        tag_MouseMsg record = records[i];
        // This ends the batch and does not merely skip the record. From the messages 512, 513, 514
        // only the move is replayed, so no release follows a press that was withheld.
        if (guard && record.nMouseMsg == 513) break;
        if (state->IsAppShareOn()) {
            // During an application share the position is relative to the frame's video area; 800
            // by 600 at the origin stands in when there is no frame model.
            const wxRect rect = frame != nullptr ? frame->GetVideoRect() : wxRect(0, 0, 800, 600);
            const auto place = [](uint16_t value, int origin, int size) {
                // Scales, rounds to the nearest pixel and keeps the result inside the area. With
                // origin 100 and size 800, value 5000 gives 400 + 100.5, cut to 500. Value 10000
                // gives 900, one past the edge, and is held to 899. The lower bound of 0 keeps a
                // negative origin from wrapping in the unsigned result.
                const float v = static_cast<float>(Fraction(value) * size);
                const int pixel = static_cast<int>(v + (origin + 0.5));
                return static_cast<uint16_t>(
                    std::clamp(pixel, std::max(origin, 0), std::max(origin + size - 1, 0)));
            };
            record.x = place(record.x, rect.x, rect.width);
            record.y = place(record.y, rect.y, rect.height);
            // When the pointer is outside the area, a move to the same position goes first, so
            // that the button or wheel acts inside it. A move record needs no such help. A press
            // still waiting goes out together with this extra move.
            if (!rect.Contains(::wxGetMousePosition()) && record.nMouseMsg != 512) {
                tag_MouseMsg move = record;
                move.nMouseMsg = 512;
                sent += SendInputMsg(move);
            }
            sent += SendInputMsg(record);
        } else {
            record.x = std::min<uint16_t>(record.x, 10000);
            record.y = std::min<uint16_t>(record.y, 10000);
            // For a screen share the record is converted in place from ten-thousandths to capture
            // coordinates. If that fails the record is skipped and the batch goes on.
            if (!ScreenShare::ToCaptureCoordinates(record)) continue;
            // Limits the position to the last pixel, for example 1919 at a width of 1920. With an
            // unknown size there is no limit to apply.
            if (m_nWidth > 0)
                record.x = static_cast<uint16_t>(std::min<int>(record.x, m_nWidth - 1));
            if (m_nHeight > 0)
                record.y = static_cast<uint16_t>(std::min<int>(record.y, m_nHeight - 1));
            sent += SendInputMsg(record);
        }
    }
    return sent;
}

std::vector<InputEntry> MouseKeyboardAccepterImpl::MouseEntries(const tag_MouseMsg& record) const {
    // Each message number becomes a list of button, move or wheel actions, and each action later
    // becomes one entry with the same position.
    std::vector<uint32_t> actions;
    switch (record.nMouseMsg) {
        case 512:
            actions = {InputEntry::kMove};
            break;
        case 513:
            actions = {InputEntry::kLeftDown};
            break;
        case 514:
            actions = {InputEntry::kLeftUp};
            break;
        case 515:
            // One double-click record stands for two full clicks, so the list is balanced in
            // itself and no separate release is needed.
            actions = {InputEntry::kLeftDown, InputEntry::kLeftUp, InputEntry::kLeftDown,
                       InputEntry::kLeftUp};
            break;
        case 516:
            actions = {InputEntry::kRightDown};
            break;
        case 517:
            actions = {InputEntry::kRightUp};
            break;
        case 518:
            actions = {InputEntry::kRightDown, InputEntry::kRightUp, InputEntry::kRightDown,
                       InputEntry::kRightUp};
            break;
        case 519:
            actions = {InputEntry::kMiddleDown};
            break;
        case 520:
            actions = {InputEntry::kMiddleUp};
            break;
        case 521:
            actions = {InputEntry::kMiddleDown, InputEntry::kMiddleUp, InputEntry::kMiddleDown,
                       InputEntry::kMiddleUp};
            break;
        // Both wheel messages give the same action; the amount travels in the entry's mouseData.
        case 522:
        case 526:
            actions = {InputEntry::kWheel};
            break;
        default:
            // An unknown message yields no entries, not even modifier keys, and SendInputMsg then
            // returns before it touches a waiting press.
            return {};
    }
    // Bit 1 is Control and bit 2 is Shift. With modifiers 3 a double click becomes eight entries:
    // Control and Shift down, four button actions, Control and Shift up. Presses and releases stay
    // in one list, so a modifier does not outlast its record.
    const bool control = (record.modifiers & 1) != 0;
    const bool shift = (record.modifiers & 2) != 0;
    std::vector<InputEntry> entries;
    if (control) entries.push_back(KeyEntry(kVkControl, 0));
    if (shift) entries.push_back(KeyEntry(kVkShift, 0));
    for (size_t k = 0; k < actions.size(); ++k) {
        InputEntry entry;
        entry.type = InputEntry::kMouse;
        // Turns pixels into the absolute range with the constructor's scales; the fraction is cut
        // off.
        entry.dx = static_cast<int32_t>(record.x * m_dScaleX);
        entry.dy = static_cast<int32_t>(record.y * m_dScaleY);
        entry.mouseData = record.wheel;
        // Spaces the actions of one record: the four parts of a double click carry the times 0,
        // 100, 200 and 300.
        entry.time = static_cast<uint32_t>(100 * k);
        entry.flags = InputEntry::kAbsolute | InputEntry::kVirtualDesk | actions[k];
        entries.push_back(entry);
    }
    if (control) entries.push_back(KeyEntry(kVkControl, InputEntry::kKeyUp));
    if (shift) entries.push_back(KeyEntry(kVkShift, InputEntry::kKeyUp));
    return entries;
}

size_t MouseKeyboardAccepterImpl::SendInputMsg(const tag_MouseMsg& record) {
    wxLogDebug("<------msg.nMouseMsg = %ld, msg.x = %ld, msg.y = %ld-------->",
               static_cast<long>(record.nMouseMsg), static_cast<long>(record.x),
               static_cast<long>(record.y));
    std::vector<InputEntry> entries = MouseEntries(record);
    if (entries.empty()) return 0;
    std::vector<InputEntry>& pending = PendingPress();
    if (record.nMouseMsg == 513) {
        // Held until the next record; a newer press replaces an older one, so
        // that a press never stays pending without its release.
        pending = std::move(entries);
        // Nothing has been injected yet, so nothing is counted; the entries are counted with the
        // record that carries them out.
        return 0;
    }
    // The held press goes whole with the whole next record: no button or key
    // is left down on the way.
    if (!pending.empty()) {
        // The press goes in front to keep the order. A 513 followed by a 514 without modifiers is
        // sent as one list of two entries, down then up.
        entries.insert(entries.begin(), pending.begin(), pending.end());
        // Cleared before the send, so a press is handed to the injector once, even if sending
        // fails.
        pending.clear();
    }
    return v7::platform::CurrentInputInjector().Send(entries);
}

size_t MouseKeyboardAccepterImpl::ReplayKeyEvents(const tag_KeyboardMsg* records, int count,
                                                  int senderId) {
    if (records == nullptr || count <= 0) return 0;
    if (count > kMaxRecordsPerBatch) {
        HxLogWrite(kHxLogConnection, kSource, __LINE__, "remote key batch of %d records cut to %d",
                   count, kMaxRecordsPerBatch);
        count = kMaxRecordsPerBatch;
    }
    ConfStateHolder* state = ConfStateHolder::Instance();
    // Keys go to whichever window has the focus, not to a position, so an application share needs
    // this test. It is made once for the batch, before the first record and before the sender is
    // noted.
    if (state->IsAppShareOn()) {
        FrameModel* frame = Frame();
        const wxRect area = frame != nullptr ? frame->GetVideoRect() : wxRect(0, 0, 800, 600);
        if (!FocusInSharedArea(area)) {
            HxLogWrite(kHxLogConnection, kSource, __LINE__,
                       "remote keys of user %d dropped: the focus is outside the shared area",
                       senderId);
            return 0;
        }
    }
    HeldInput& held = Held();
    // Set before the first key is sent, so that any key recorded below already has its owner.
    held.sender = senderId;
    size_t sent = 0;
    for (int i = 0; i < count; ++i) {
        const size_t entries = SendInputMsg(records[i]);
        sent += entries;
        bool extended = false;
        const int vk = WxKeyToWindowsVirtualKey(records[i].keyCode, &extended);
        // Only input the injector reported as sent changes the record. A release that failed
        // therefore leaves the key listed, and ReleaseRevokedInput can still let it go.
        if (entries == 0 || vk == 0) continue;
        // Message 256 is a press and any other value a release, the same reading as in
        // SendInputMsg below; the two have to agree or the held keys would be recorded wrongly.
        if (records[i].message == 256)
            held.keys.insert(static_cast<uint16_t>(vk));
        else
            held.keys.erase(static_cast<uint16_t>(vk));
    }
    return sent;
}

size_t MouseKeyboardAccepterImpl::SendInputMsg(const tag_KeyboardMsg& record) {
    bool extended = false;
    const int vk = WxKeyToWindowsVirtualKey(record.keyCode, &extended);
    // A key without a Windows code is dropped, and the result 0 tells ReplayKeyEvents not to
    // record it.
    if (vk == 0) return 0;
    // A count of 0 or less still gives one entry, and a large one is held to kMaxRepeat, which
    // also bounds the vector below. A press of 'a' with repeat 3 becomes three down entries with
    // code 65 and no release.
    const int repeat = std::clamp(record.repeat, 1, kMaxRepeat);
    const uint32_t flags = (record.message == 256 ? 0 : InputEntry::kKeyUp) |
                           (extended ? InputEntry::kExtendedKey : 0);
    std::vector<InputEntry> entries(static_cast<size_t>(repeat),
                                    KeyEntry(static_cast<uint16_t>(vk), flags));
    for (int i = 0; i < repeat; ++i)
        wxLogDebug("<--------------Accept key event Msg = %s raw key code = %ld---------------->",
                   record.message == 256 ? "WM_KEYDOWN" : "WM_KEYUP", static_cast<long>(vk));
    return v7::platform::CurrentInputInjector().Send(entries);
}

// Returns 0 for a key without a mapping. extended may be null; otherwise it is written on every
// path, with false for unmapped keys.
int WxKeyToWindowsVirtualKey(int key, bool* extended) {
    bool ext = false;
    int vk = 0;
    // Windows has one code per letter key, equal to the capital's ASCII value: 'a' (97) becomes
    // 65, the same as 'A'. Whether a capital is meant depends on Shift, which arrives as a key of
    // its own.
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        vk = key;
    } else if (key >= WXK_F1 && key <= WXK_F24) {
        // Relies on the wx codes being consecutive: F5 is four past F1 and gives 0x74. The number
        // pad works the same way, where 7 gives 0x67.
        vk = 0x70 + (key - WXK_F1);
    } else if (key >= WXK_NUMPAD0 && key <= WXK_NUMPAD9) {
        vk = 0x60 + (key - WXK_NUMPAD0);
    } else {
        // The flag tells apart keys that share a code: Return and the number pad's Enter are both
        // 0x0D, and only the latter is extended.
        struct Entry {
            int wx;
            int vk;
            bool extended;
        };
        // Punctuation is listed by the unshifted character of a US keyboard. A shifted one such as
        // ':' has no row and gives 0.
        static const Entry table[] = {
            {WXK_BACK, 0x08, false},
            {WXK_TAB, 0x09, false},
            {WXK_RETURN, 0x0D, false},
            {WXK_ESCAPE, 0x1B, false},
            {WXK_SPACE, 0x20, false},
            {WXK_DELETE, 0x2E, true},
            {WXK_SHIFT, 0x10, false},
            {WXK_CONTROL, 0x11, false},
            {WXK_ALT, 0x12, false},
            {WXK_PAUSE, 0x13, false},
            {WXK_CAPITAL, 0x14, false},
            {WXK_PAGEUP, 0x21, true},
            {WXK_PAGEDOWN, 0x22, true},
            {WXK_END, 0x23, true},
            {WXK_HOME, 0x24, true},
            {WXK_LEFT, 0x25, true},
            {WXK_UP, 0x26, true},
            {WXK_RIGHT, 0x27, true},
            {WXK_DOWN, 0x28, true},
            {WXK_PRINT, 0x2C, true},
            {WXK_INSERT, 0x2D, true},
            {WXK_WINDOWS_LEFT, 0x5B, true},
            {WXK_WINDOWS_RIGHT, 0x5C, true},
            {WXK_WINDOWS_MENU, 0x5D, true},
            {WXK_MULTIPLY, 0x6A, false},
            {WXK_ADD, 0x6B, false},
            {WXK_SUBTRACT, 0x6D, false},
            {WXK_DECIMAL, 0x6E, false},
            {WXK_DIVIDE, 0x6F, true},
            {WXK_NUMLOCK, 0x90, true},
            {WXK_SCROLL, 0x91, false},
            {WXK_NUMPAD_ENTER, 0x0D, true},
            {WXK_NUMPAD_MULTIPLY, 0x6A, false},
            {WXK_NUMPAD_ADD, 0x6B, false},
            {WXK_NUMPAD_SUBTRACT, 0x6D, false},
            {WXK_NUMPAD_DECIMAL, 0x6E, false},
            {WXK_NUMPAD_DIVIDE, 0x6F, true},
            {';', 0xBA, false},
            {'=', 0xBB, false},
            {',', 0xBC, false},
            {'-', 0xBD, false},
            {'.', 0xBE, false},
            {'/', 0xBF, false},
            {'`', 0xC0, false},
            {'[', 0xDB, false},
            {'\\', 0xDC, false},
            {']', 0xDD, false},
            {'\'', 0xDE, false},
        };
        for (const Entry& entry : table)
            if (entry.wx == key) {
                vk = entry.vk;
                ext = entry.extended;
                break;
            }
    }
    // Written at the end from a local value, so the caller's variable changes once and holds the
    // final answer.
    if (extended != nullptr) *extended = ext;
    return vk;
}

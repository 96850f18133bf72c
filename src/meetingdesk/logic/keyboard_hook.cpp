#include "logic/keyboard_hook.h"

#include <wx/event.h>
#include <wx/utils.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/x11/global_key_listener.h"
#include "popups/log_engine.h"

namespace {

constexpr char kSource[] = "./keyboard_hook";

// One target per process, written on the GUI thread, read by the listener's thread.
struct HookTarget {
    wxEvtHandler* pHandler = nullptr;
    int nCommandId = 0;
};

std::mutex& TargetMutex() {
    static std::mutex mutex;
    return mutex;
}

HookTarget& Target() {
    static HookTarget target;
    return target;
}

HookTarget CurrentTarget() {
    std::lock_guard<std::mutex> lock(TargetMutex());
    return Target();
}

void SetCurrentTarget(const HookTarget& target) {
    std::lock_guard<std::mutex> lock(TargetMutex());
    Target() = target;
}

std::atomic<int>& ListenersRunning() {
    static std::atomic<int> count{0};
    return count;
}

bool PostCode(int value) {
    // Under the lock, so that a target cleared on the GUI thread gets nothing afterwards.
    std::lock_guard<std::mutex> lock(TargetMutex());
    if (value < 0 || Target().pHandler == nullptr) return false;
    auto* event = new wxCommandEvent(wxEVT_COMMAND_MENU_SELECTED, Target().nCommandId);
    event->SetInt(value);
    wxQueueEvent(Target().pHandler, event);
    return true;
}

}  // namespace

int HotKeyValue(int key, bool leftShiftDown, bool escDown, bool altDown) {
    switch (key) {
        case 27:
            return leftShiftDown ? 107 : 100;
        case 113:
            return 101;
        case 114:
            return 102;
        case 115:
            return 103;
        case 160:
            return escDown ? 107 : -1;
        case 116:
            return 104;
        case 122:
            return 105;
        case 123:
            return 106;
        default:
            break;
    }
    if (!altDown) return -1;
    if (key >= 37 && key <= 40) return key + 210;
    if (key >= 48 && key <= 57) return key;
    if (key == 77 || key == 81 || key == 83 || key == 86) return key;
    if (key >= 96 && key <= 105) return key + 105;
    return -1;
}

int VirtualKeyOfKeyCode(int keyCode) {
    if (keyCode == WXK_ESCAPE) return 27;
    if (keyCode == WXK_SHIFT) return 160;
    if (keyCode >= WXK_F1 && keyCode <= WXK_F12) return 112 + (keyCode - WXK_F1);
    if (keyCode >= WXK_LEFT && keyCode <= WXK_DOWN) return 37 + (keyCode - WXK_LEFT);
    if (keyCode >= WXK_NUMPAD0 && keyCode <= WXK_NUMPAD9) return 96 + (keyCode - WXK_NUMPAD0);
    if (keyCode >= '0' && keyCode <= '9') return keyCode;
    if (keyCode >= 'A' && keyCode <= 'Z') return keyCode;
    if (keyCode >= 'a' && keyCode <= 'z') return keyCode - 'a' + 'A';
    return -1;
}

KeyboardHookLinuxImpl::KeyboardHookLinuxImpl() = default;

KeyboardHookLinuxImpl::~KeyboardHookLinuxImpl() { Uninstall(); }

bool KeyboardHookLinuxImpl::Install() {
    Uninstall();
    auto listener = std::make_unique<v7::platform::GlobalKeyListener>();
    std::string why;
    if (!listener->Start(HotKeyValue, PostCode, &why)) {
        HxLogWrite(kHxLogAction, kSource, __LINE__,
                   "hot keys only while a window of the client has the focus: %s", why.c_str());
        return false;
    }
    m_pListener = std::move(listener);
    ++ListenersRunning();
    HxLogWrite(kHxLogAction, kSource, __LINE__, "%s", "hot keys listen to the whole display");
    return true;
}

bool KeyboardHookLinuxImpl::Uninstall() {
    if (!m_pListener) return false;
    m_pListener->Stop();
    m_pListener.reset();
    --ListenersRunning();
    return true;
}

bool KeyboardHookLinuxImpl::IsListening() const { return m_pListener != nullptr; }

KeyboardHook::~KeyboardHook() { Uninstall(); }

bool KeyboardHook::Install() {
    SetCurrentTarget(HookTarget{});
    return KeyboardHookLinuxImpl::Install();
}

bool KeyboardHook::Uninstall() {
    // The listener ends before the target goes: no key is posted afterwards.
    const bool was = KeyboardHookLinuxImpl::Uninstall();
    SetCurrentTarget(HookTarget{});
    return was;
}

void KeyboardHook::SetTarget(wxEvtHandler* target, int commandId) {
    SetCurrentTarget(HookTarget{target, commandId});
}

wxEvtHandler* KeyboardHook::GetTarget() const { return CurrentTarget().pHandler; }

int KeyboardHook::GetCommandId() const { return CurrentTarget().nCommandId; }

bool KeyboardHook::PostKey(int key, bool leftShiftDown, bool escDown, bool altDown) const {
    if (ListenersRunning().load() > 0) return false;
    return PostCode(HotKeyValue(key, leftShiftDown, escDown, altDown));
}

bool KeyboardHook::PostKeyEvent(const wxKeyEvent& event) const {
    if (event.GetEventType() != wxEVT_KEY_UP) return false;
    const int key = VirtualKeyOfKeyCode(event.GetKeyCode());
    if (key < 0) return false;
    // The toolkit tells the modifiers only; Shift+Esc still comes as Esc released under Shift.
    return PostKey(key, event.ShiftDown(), false, event.AltDown());
}

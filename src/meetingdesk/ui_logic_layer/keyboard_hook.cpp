#include "ui_logic_layer/keyboard_hook.h"

#include <wx/event.h>

namespace {

// One target per process, written on the GUI thread only.
struct HookTarget {
    wxEvtHandler* pHandler = nullptr;
    int nCommandId = 0;
};

HookTarget& Target() {
    static HookTarget target;
    return target;
}

}  // namespace

int HotKeyValue(int key, bool leftShiftDown, bool escDown, bool altDown) {
    switch (key) {
        case 27: return leftShiftDown ? 107 : 100;
        case 113: return 101;
        case 114: return 102;
        case 115: return 103;
        case 160: return escDown ? 107 : -1;
        case 116: return 104;
        case 122: return 105;
        case 123: return 106;
        default: break;
    }
    if (!altDown) return -1;
    if (key >= 37 && key <= 40) return key + 210;
    if (key >= 48 && key <= 57) return key;
    if (key == 77 || key == 81 || key == 83 || key == 86) return key;
    if (key >= 96 && key <= 105) return key + 105;
    return -1;
}

KeyboardHook::~KeyboardHook() { Uninstall(); }

bool KeyboardHook::Install() {
    Target() = HookTarget{};
    return KeyboardHookLinuxImpl::Install();
}

bool KeyboardHook::Uninstall() {
    Target() = HookTarget{};
    return KeyboardHookLinuxImpl::Uninstall();
}

void KeyboardHook::SetTarget(wxEvtHandler* target, int commandId) { Target() = HookTarget{target, commandId}; }

wxEvtHandler* KeyboardHook::GetTarget() const { return Target().pHandler; }

int KeyboardHook::GetCommandId() const { return Target().nCommandId; }

bool KeyboardHook::PostKey(int key, bool leftShiftDown, bool escDown, bool altDown) const {
    const int value = HotKeyValue(key, leftShiftDown, escDown, altDown);
    if (value < 0 || Target().pHandler == nullptr) return false;
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, Target().nCommandId);
    event.SetInt(value);
    wxPostEvent(Target().pHandler, event);
    return true;
}

// The mouse and key records a remote participant sends, replayed against the
// recording injector: any records give a bounded number of entries, a held
// left press never grows past one press, and the modifier keys a pointer
// record presses are released again.

#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "platform/x11/input_injection.h"
#include "logic/mouse_keyboard_accepter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static v7::platform::RecordingInputInjector* fake = [] {
        auto owned = std::make_unique<v7::platform::RecordingInputInjector>(1920, 1080);
        auto* raw = owned.get();
        v7::platform::InstallInputInjector(std::move(owned));
        return raw;
    }();
    fake->calls.clear();
    MouseKeyboardAccepterImpl::PendingPress().clear();
    ScreenSharingMouseKeyboardAccepter accepter;
    size_t offset = 0;
    while (offset + 1 <= size) {
        const bool key = (data[offset++] & 1) != 0;
        if (key) {
            if (offset + sizeof(tag_KeyboardMsg) > size) break;
            tag_KeyboardMsg record;
            std::memcpy(&record, data + offset, sizeof(record));
            offset += sizeof(record);
            V7_FUZZ_CHECK(accepter.SendInputMsg(record) <=
                          static_cast<size_t>(MouseKeyboardAccepterImpl::kMaxRepeat));
        } else {
            if (offset + sizeof(tag_MouseMsg) > size) break;
            tag_MouseMsg record;
            std::memcpy(&record, data + offset, sizeof(record));
            offset += sizeof(record);
            // At most a held press (6 entries) and a double-click with both modifiers (8).
            V7_FUZZ_CHECK(accepter.SendInputMsg(record) <= 14);
            V7_FUZZ_CHECK(MouseKeyboardAccepterImpl::PendingPress().size() <= 5);
        }
    }
    // Every call with a pointer entry releases the Control and Shift it presses.
    for (const auto& call : fake->calls) {
        bool pointer = false;
        int modifiers = 0;
        for (const v7::platform::InputEntry& entry : call) {
            if (entry.type == v7::platform::InputEntry::kMouse)
                pointer = true;
            else if (entry.virtualKey == 16 || entry.virtualKey == 17)
                modifiers += (entry.flags & v7::platform::InputEntry::kKeyUp) ? -1 : 1;
        }
        if (pointer) V7_FUZZ_CHECK(modifiers == 0);
    }
    MouseKeyboardAccepterImpl::PendingPress().clear();
    return 0;
}

#pragma once
// A key press and release sent to one X window of another program (XSendEvent),
// without moving the keyboard focus. Keys in Windows virtual-key numbering.

namespace v7::platform {

// False without a display, for a key it does not know or when the server
// refused the events.
bool SendKeyToXWindow(unsigned long window, int virtualKey);

// The X key symbol of a virtual key (Home, End, Next, Prior, arrows), 0 for others.
unsigned long KeysymOfVirtualKey(int virtualKey);

}  // namespace v7::platform

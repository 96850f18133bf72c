#pragma once
// Commands between the clients of a conference, carried by the engine's
// custom messages: the kind is 1000 plus the command's type, the payload
// travels as two characters per byte ('0' + low nibble, then '0' + high
// nibble, so only '0' to '?'), and an empty payload as "01".
//
// A received command comes from another client, so it is outside input: it is
// carried out only when its sender is a participant the conference knows
// (never 0, never the local user) in the role the command needs, and only
// when its payload is long enough; anything else is dropped with a log line.
// GUI thread only.

#include <wx/string.h>

#include <cstdint>
#include <vector>

class wxEvtHandler;

enum CustomCommandType : int {
    kCustomNoEffect = 0,            // any payload; nothing happens
    kCustomBlackList = 1,           // u16 ids: the boss's black list, for a new boss
    kCustomScreenShareRequest = 2,  // none: the host asks to control the screen
    kCustomCameraControl = 3,       // i32 action, i32 camera selector
    kCustomVideoWindow = 4,         // i32 user id, i32 state
    kCustomUserFlags = 5,           // u32 words (id << 16) | flag, for a new boss
};
// The engine's kind of a command is this plus its type.
constexpr int kCustomKindBase = 1000;
// The menu command a video-window command queues on the frame.
constexpr int kVideoWindowMenuCommand = 10411;

// False for no data (or a negative length); otherwise appends the two
// characters of every byte to `out`.
[[nodiscard]] bool EncodeCustomPayload(const uint8_t* data, int length, std::vector<char>& out);
// False for no text; one character is an empty payload; otherwise one byte
// per pair of characters, a last character without partner left unread.
[[nodiscard]] bool DecodeCustomPayload(const char* text, int length, std::vector<uint8_t>& out);

// Encodes and sends one command from the local user to the receivers; true
// when the engine took it. False, and nothing sent, without a conference,
// without receivers, or for a payload too long for the engine's record.
bool SendCustomMessage(int type, const uint16_t* receivers, uint16_t count, const void* data,
                       int length);

class CustomMessage {
public:
    // The same to one receiver.
    static bool Send(int type, uint16_t receiver, const void* data, int length);
};

// Type 1 with the black list's ids, 2 bytes each; false, and nothing sent,
// for an empty list.
bool SendBlackList(uint16_t receiver);
// Type 5 with the conference state's per-user flags, 4 bytes each (always
// at least the local user's).
bool SendUserFlags(uint16_t receiver);
// Type 3 with the action and the camera selector.
bool SendCustomCommand(uint16_t receiver, int action, int selector);
// Makes SendCustomCommand the command helper's way to send camera commands.
void InstallCustomCommandSender();

// Checks and carries out one received command; the sink (the main frame)
// gets the menu commands that a command queues.
void HandleCustomMessage(int type, int sender, const uint8_t* data, uint16_t length,
                         wxEvtHandler* sink);

// The question the local user is asked when a participant wants to control
// this computer's screen.
wxString ScreenControlQuestion(const wxString& name);

#pragma once
// The outside contract of the slide-show companion library (libslidebridge.so):
// the notification object its caller implements, and the names and
// signatures of the five functions it exports with C names (declared in
// src/slidebridge/slidebridge_exports.h). The conference client loads the
// library from the program folder and looks the functions up by these names;
// both sides include this header, so the object's layout is the same on each.
//
// Every result is a one-byte boolean. Texts are zero-terminated UTF-16.
// Positions and sizes are screen pixels. The window handle is the X11 window
// of the show (0: none found).

class IVelPPTPresentationEvent {
public:
    virtual ~IVelPPTPresentationEvent() = default;
    // flag 0: the slide show ended by itself (the presenter ended it, or the
    // office program running it went away). Never called for an end that the
    // library brought about itself.
    virtual void OnSlideShowEnd(int flag) = 0;
};

// The library's file name in the program folder, the exports' names and the
// signatures the caller looks them up with.
inline constexpr const char* kSlideBridgeLibrary = "libslidebridge.so";
inline constexpr const char* kSlideBridgeInit = "PPTP_Init";
inline constexpr const char* kSlideBridgeSetNotifyEvent = "PPTP_SetNotifyEvent";
inline constexpr const char* kSlideBridgePosChange = "PPTP_PosChange";
inline constexpr const char* kSlideBridgeRelease = "PPTP_Release";
inline constexpr const char* kSlideBridgeIsInstalled = "PPTP_IsPowerPointInstalled";
using PPTP_InitFunction = bool (*)(const char16_t*, const char16_t*, int, int, int, int,
                                   unsigned long*, int*, int*);
using PPTP_SetNotifyEventFunction = void (*)(IVelPPTPresentationEvent*);
using PPTP_PosChangeFunction = bool (*)(int, int, int, int, int*, int*, bool);
using PPTP_ReleaseFunction = bool (*)();
using PPTP_IsPowerPointInstalledFunction = bool (*)();

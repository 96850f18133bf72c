#pragma once
// The outside contract of the slide-show companion library (libslidebridge.so):
// the five functions it exports with C names and the notification object its
// caller implements. The conference client loads the library from the program
// folder and looks the functions up by these names; both sides include this
// header, so the object's layout is the same on each.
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

extern "C" {

// Opens the presentation and runs its show in the rectangle; the show's
// window and the size its slide is shown at come back through the three
// out-values. False when the show cannot be started; a controller made by a
// failed call stays until PPTP_Release.
bool PPTP_Init(const char16_t* caption, const char16_t* path, int top, int left, int width, int height,
               unsigned long* window, int* shownWidth, int* shownHeight);
// The object told of the show's end; null clears it. Not owned.
void PPTP_SetNotifyEvent(IVelPPTPresentationEvent* target);
// Moves and resizes the running show, or switches it to full screen and back.
bool PPTP_PosChange(int top, int left, int width, int height, int* shownWidth, int* shownHeight,
                    bool fullScreen);
// Ends the show and frees the controller; false when there was none.
bool PPTP_Release();
// Whether the office program that runs the shows can be started.
bool PPTP_IsPowerPointInstalled();

}  // extern "C"

// The library's file name in the program folder, and the signatures the
// caller looks up.
inline constexpr const char* kSlideBridgeLibrary = "libslidebridge.so";
using PPTP_InitFunction = bool (*)(const char16_t*, const char16_t*, int, int, int, int, unsigned long*, int*, int*);
using PPTP_SetNotifyEventFunction = void (*)(IVelPPTPresentationEvent*);
using PPTP_PosChangeFunction = bool (*)(int, int, int, int, int*, int*, bool);
using PPTP_ReleaseFunction = bool (*)();
using PPTP_IsPowerPointInstalledFunction = bool (*)();

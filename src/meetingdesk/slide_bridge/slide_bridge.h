#pragma once
// The slide-show companion as the client calls it: libslidebridge.so, loaded
// from the program folder with dlopen on the first start of a show, its
// functions looked up by name. Without the library (or one of its functions)
// a show does not start and the other calls answer false or do nothing.
// Called on the GUI thread only; the show's end comes back on it too, while
// its event loop runs.

#include "v7_common/slidebridge_api.h"

// Opens the presentation and runs its show in the screen rectangle; the show's
// window and the size it took come back through the out-values.
bool PPTP_Init(const char16_t* caption, const char16_t* path, int top, int left, int width,
               int height, unsigned long* window, int* shownWidth, int* shownHeight);
// Hands the companion the object to notify (null: none). The client clears it
// before the object goes: the companion never owns it.
void PPTP_SetNotifyEvent(IVelPPTPresentationEvent* target);
// Moves and resizes the running slide show into the screen rectangle; the size
// the show really uses comes back through the out-values.
bool PPTP_PosChange(int top, int left, int width, int height, int* shownWidth, int* shownHeight,
                    bool fullScreen);
// Ends the slide show and frees the companion's controller.
bool PPTP_Release();

// The library's four functions, or a stand-in's (all four set).
struct SlideBridgeFunctions {
    PPTP_InitFunction init = nullptr;
    PPTP_SetNotifyEventFunction setNotifyEvent = nullptr;
    PPTP_PosChangeFunction posChange = nullptr;
    PPTP_ReleaseFunction release = nullptr;
};

// Where the four calls above go: the library of the program folder.
class SlideBridge {
private:
    // Tests answer with a stand-in's functions in place of the library; null
    // returns to the library.
    friend struct SlideBridgeTestAccess;
    static void SetStandIn(const SlideBridgeFunctions* functions);
};

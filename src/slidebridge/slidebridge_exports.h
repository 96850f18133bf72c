#pragma once
// The five functions libslidebridge.so exports, with C names (ELF exports by
// name only; the library's version script lets nothing else out). Declared
// for the library itself and its tests; the conference client looks them up
// with dlsym (v7_common/slidebridge_api.h).

#include "v7_common/slidebridge_api.h"

extern "C" {

// Opens the presentation and runs its show in the rectangle; the show's
// window and the size its slide is shown at come back through the three
// out-values. False when the show cannot be started; a controller made by a
// failed call stays until PPTP_Release.
bool PPTP_Init(const char16_t* caption, const char16_t* path, int top, int left, int width,
               int height, unsigned long* window, int* shownWidth, int* shownHeight);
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

#pragma once
// The engine's screen-share objects as the client drives them: the local
// sender (index 0 of controller slot 10), which captures and encodes the
// screen, and the viewer (index 1), which shows another participant's
// screen. Every failure adds a line to the session window. Also the holder of
// the desktop object that the local share keeps while it runs. GUI thread only.

#include <memory>

#include "conference_engine/engine_records.h"

class Desktop;
class wxWindow;

namespace ScreenShare {

// The sender's start with 0; its answer. "Screen share failed" without a
// controller or sender, or when the start reports false.
bool StartCapture(int unused = 0);
// The sender's stop; its answer, with the same failure line.
bool StopCapture(int unused = 0);
// Shows a remote share in window: a copy of the description with frame rate,
// bit rate and the first further value 0 and the second 100 goes to the
// viewer. "Cannot start screen sharing viewer" when anything fails.
// window: the native window the viewer draws into.
bool StartViewer(void* window, const ScreenShareStruct& description, int flag);
// Sets the sender up for the description (hardware encoding at the
// configured size, or software encoding) and writes the size the sender
// encodes at into the description's encoded width and height. False, with
// the failure line, when the sender is missing or refuses.
bool ConfigureCapture(ScreenShareStruct& description);
// Converts a remote mouse position from ten-thousandths of the view into
// pixels of the sender's capture size; false without the sender.
bool ToCaptureCoordinates(tag_MouseMsg& record);

}  // namespace ScreenShare

// The desktop object the local share holds while it runs.
using DesktopHolder = std::unique_ptr<Desktop>;
// Deletes the held object and holds a new one over this platform's desktop.
void ReplaceDesktop(DesktopHolder& holder);
void DeleteDesktop(DesktopHolder& holder);
// The held object minimises the client's main window; nothing when none is held.
void MinimizeDesktop(DesktopHolder& holder);

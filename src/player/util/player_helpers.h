#pragma once
// Helpers of the player shared by its windows and commands.

#include <wx/gdicmn.h>
#include <wx/list.h>
#include <wx/string.h>
#include <wx/thread.h>

// The kinds of ShowMessage.
enum PlayerMessageKind {
    kPlayerWarning = 0,
    kPlayerError = 1,
    kPlayerInformation = 2,
};

// "%02d:%02d:%02d": hours, minutes within the hour and seconds of whole seconds.
wxString FormatPlayTime(int seconds);

// A modal box without parent and with an OK button, through the installed presenter
// (GetMessageBox): kind 0 "Warning : <text>" with caption "Warning" and the exclamation
// icon, 1 "Error : <text>" / "Error" with the error icon, 2 "Information : <text>" /
// "Information" with the information icon. Any other kind shows nothing. The text is
// shown as given: callers translate it first.
void ShowMessage(int kind, const wxString& text);

// The part of `rect` that a picture of pw × ph fills with its aspect kept, centred:
// narrowed equally on both sides when the rectangle is relatively wider than the
// picture, otherwise lowered equally at top and bottom (integer arithmetic, the change
// on each side truncated toward zero). A rectangle with a side of 0 or less gives the
// empty rectangle; a picture with a side of 0 or less leaves the rectangle unchanged.
wxRect FitRectToAspect(const wxRect& rect, int pictureWidth, int pictureHeight);

// The renderer's input format for a screen of `depth` bits a pixel: 8 → -2 (none
// supported), 16 → 8 (RGB555), 24 → 6, 32 → 7, any other → 6.
int PixelFormatForDepth(int depth);
// The same for the depth of the screen in use.
int PixelFormatForScreen();

// Frees the client objects of the command events in a handler's queue of pending events
// (its m_pendingEvents under m_pendingEventsLock), as the handler goes: the queue deletes
// only the events, and the payloads that threads and the controls attach are the
// receiver's.
void FreeQueuedPayloads(wxList* pending, wxCriticalSection& lock);

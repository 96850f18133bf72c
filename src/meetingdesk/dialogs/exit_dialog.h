#pragma once
// Where the main frame's close goes: the exit dialog, which asks whether to
// leave or end the conference and, when allowed, offers the host role to
// another participant first. Until the dialog exists an opener may stand in
// for it; without one the frame closes at once.

#include <functional>

class wxWindow;

class wxExitDialog {
public:
    // frame: the main frame; mayHandOver: the host may hand the host role over before leaving.
    using Opener = std::function<void(wxWindow* frame, bool mayHandOver)>;
    // Replaces the opener (an empty one: none); returns the one it had.
    static Opener SetOpener(Opener opener);
    // Opens the dialog; false when there is none (the caller then closes at once).
    static bool Open(wxWindow* frame, bool mayHandOver);
};

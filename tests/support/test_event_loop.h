#pragma once
// The test program's own event loop, through which its tests let events run, as a program
// runs them through its main loop.
//
// Without an active loop every yield makes a temporary loop for itself, and a window that
// needs a loop while none is active (a progress dialog) makes one of its own and deletes it
// when the window goes, which may happen inside a yield that is running that very loop: a use
// after free inside the toolkit. With this loop active from the toolkit's start until its end,
// such windows find a loop and make none, and a modal dialog's loop still takes over while it
// runs and hands back when it ends.
//
// Header-only, on the toolkit's base library, so that every test environment that starts a
// windowed application can activate it.

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include <memory>

namespace v7test {

inline std::unique_ptr<wxEventLoopBase>& TestEventLoopSlot() {
    static std::unique_ptr<wxEventLoopBase> loop;
    return loop;
}

// Makes the loop active when a windowed application runs and no loop is active.
inline void ActivateTestEventLoop() {
    // The application as the base library has it: a program without windows has no wxApp.
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app || !app->IsGUI() || wxEventLoopBase::GetActive()) return;
    std::unique_ptr<wxEventLoopBase>& loop = TestEventLoopSlot();
    if (!loop) loop.reset(app->GetTraits()->CreateEventLoop());
    wxEventLoopBase::SetActive(loop.get());
}

// Ends it, before the toolkit is cleaned up.
inline void EndTestEventLoop() {
    std::unique_ptr<wxEventLoopBase>& loop = TestEventLoopSlot();
    if (!loop) return;
    if (wxEventLoopBase::GetActive() == loop.get()) wxEventLoopBase::SetActive(nullptr);
    loop.reset();
}

}  // namespace v7test

/*
 * Keeps one opener for the whole program: SetOpener swaps it, and Open calls it or reports that
 * none is set.
 */
#include "dialogs/exit_dialog.h"

#include <utility>

namespace {
wxExitDialog::Opener& CurrentOpener() {
    // Built on first use, so a caller may set an opener even during static initialisation.
    static wxExitDialog::Opener opener;
    return opener;
}
}  // namespace

wxExitDialog::Opener wxExitDialog::SetOpener(Opener opener) {
    Opener previous = std::move(CurrentOpener());
    CurrentOpener() = std::move(opener);
    return previous;
}

bool wxExitDialog::Open(wxWindow* frame, bool mayHandOver) {
    const Opener& opener = CurrentOpener();
    if (!opener) return false;
    opener(frame, mayHandOver);
    return true;
}

/*
 * Minimizes the application's main window through the toolkit; the dynamic_cast turns a top window
 * that cannot be iconized into a no-op.
 */
#include "logic/desktop.h"

#include <wx/app.h>
#include <wx/toplevel.h>

#include <new>

void DesktopLinuxImpl::MinimizeMainWindow() {
    auto* top = wxTheApp ? dynamic_cast<wxTopLevelWindow*>(wxTheApp->GetTopWindow()) : nullptr;
    if (top) top->Iconize(true);
}

IDesktop* CreateDesktopImpl() { return new (std::nothrow) DesktopLinuxImpl(); }

#pragma once
// The presentation program of this desktop: LibreOffice Impress, started as a
// private office process of its own (argument vector, a private profile in
// the user's runtime folder, a pipe of an unguessable name) and driven over
// UNO, with the show's window handled through Xlib. Every UNO call has a time
// limit; past it, or when the office process dies, the office is ended and
// every later call fails.

#include <memory>

#include "presentation_automation.h"

namespace v7::slidebridge {

// The office suite's host; its window system opens the display of $DISPLAY.
std::shared_ptr<IAutomationHost> MakeImpressAutomationHost();

}  // namespace v7::slidebridge

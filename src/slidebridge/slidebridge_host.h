#pragma once
// Where the library's single controller gets its automation from: the office
// suite on the desktop, unless the caller chose a host of its own (as the
// tests do, with a scripted one).

#include <memory>

#include "presentation_automation.h"

namespace v7::slidebridge {

// The host the next controller is made with: the chosen one when there is one,
// else the office suite's (made on first use).
std::shared_ptr<IAutomationHost> CurrentAutomationHost();
// The host for the controllers made from now on; null returns to the office
// suite.
void UseAutomationHost(std::shared_ptr<IAutomationHost> host);

}  // namespace v7::slidebridge

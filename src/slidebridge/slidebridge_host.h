#pragma once
// Where the library's single controller gets its automation from: the office
// suite on the desktop, unless a test put a host of its own in its place.

#include <memory>

#include "presentation_automation.h"

namespace v7::slidebridge {

// The host the next controller is made with: the test's when one is set, else
// the office suite's (made on first use).
std::shared_ptr<IAutomationHost> CurrentAutomationHost();
// A test's host for the controllers made from now on; null returns to the
// office suite.
void SetAutomationHostForTesting(std::shared_ptr<IAutomationHost> host);

}  // namespace v7::slidebridge

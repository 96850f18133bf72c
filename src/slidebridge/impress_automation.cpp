#include "impress_automation.h"

namespace v7::slidebridge {

std::shared_ptr<IAutomationHost> MakeImpressAutomationHost() { return nullptr; }

}  // namespace v7::slidebridge

#pragma once
// The desktop back end of the invitation automation, for the factory and for
// tests that point it at folders of their own.

#include <memory>
#include <string>

#include "platform/invitation_automation.h"
#include "platform/runtime_folder.h"  // MakePrivateFolder

namespace v7::platform {

// The folder that shown items are written to: $XDG_CACHE_HOME (or
// $HOME/.cache) + "/wennicaster"; empty when neither is an absolute path.
std::string InvitationCacheFolder();

std::unique_ptr<IInvitationAutomation> MakeDesktopInvitationAutomation();

}  // namespace v7::platform

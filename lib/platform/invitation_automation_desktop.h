#pragma once
// The desktop back end of the invitation automation, for the factory and for
// tests that point it at folders of their own.

#include <memory>
#include <string>

#include "platform/invitation_automation.h"

namespace v7::platform {

// The folder that shown items are written to: $XDG_CACHE_HOME (or
// $HOME/.cache) + "/wennicaster"; empty when neither is an absolute path.
std::string InvitationCacheFolder();

// Makes the folder with mode 0700 (and missing parents with 0700); an existing
// one must be a real folder of this user and is set to 0700. False otherwise.
[[nodiscard]] bool MakePrivateFolder(const std::string& folder);

std::unique_ptr<IInvitationAutomation> MakeDesktopInvitationAutomation();

}  // namespace v7::platform

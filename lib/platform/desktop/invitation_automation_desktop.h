#pragma once
// The desktop back end of the invitation automation, for the factory and for
// tests that point it at folders of their own.

#include <memory>
#include <string>

#include "platform/desktop/invitation_automation.h"
#include "platform/files/runtime_folder.h"  // MakePrivateFolder

namespace v7::platform {

// The folder that shown items are written to: $XDG_CACHE_HOME (or
// $HOME/.cache) + "/wennicaster"; empty when neither is an absolute path.
std::string InvitationCacheFolder();

std::unique_ptr<IInvitationAutomation> MakeDesktopInvitationAutomation();

// Removes the items earlier runs wrote into `folder` (regular files named as
// shown items are, never through a link); they hold the meeting's access code.
// The current run's item stays for the mail client, which may still read it.
void RemoveEarlierInvitations(const std::string& folder);

}  // namespace v7::platform

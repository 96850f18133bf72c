#pragma once
// What the invitation's tests ask of its connecting steps directly: how the
// setting reads, and the installation path as read whole, even one longer than
// any folder the machine could hold.

#include <string>

#include "outlook_invite_api.h"

struct OutLookInviteApiTestAccess {
    static bool CheckOutlookSetting(const OutLookInviteApi& invite) {
        return invite.CheckOutlookSetting();
    }
    static bool GetInstallPath(const OutLookInviteApi& invite, std::string& path) {
        return invite.GetInstallPath(path);
    }
};

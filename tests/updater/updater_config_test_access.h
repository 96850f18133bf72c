#pragma once
// What the updater's tests put back between runs: the process-wide record and
// the process's answer about the server's protocol, both as a new run of the
// program finds them.

#include "patch_list.h"
#include "updater_config.h"

struct UpdaterConfigTestAccess {
    static void Reset() { UpdaterConfig::Instance().Reset(); }
};

struct ServerProtocolTestAccess {
    static void Forget() { ServerProtocol::Forget(); }
};

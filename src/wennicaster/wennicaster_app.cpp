#include "wennicaster_app.h"

int CWennicasterApp::InitInstance(const std::vector<std::string>& arguments,
                                  const std::function<InviteServices()>& makeServices) {
    if (arguments.size() != kArgumentCount) return kExitWrongArguments;
    const std::vector<std::string> args(arguments.begin() + 1, arguments.end());
    const bool templateVariant = args[0] == "1";
    const bool secureProtocol = args[1] == "1";

    OutLookInviteApi invite(makeServices());
    const int connected = invite.ConnectOutLook(templateVariant);
    if (connected == kConnectNotPossible) return kExitNotPossible;
    if (connected != kConnectDone) return kExitNotRunning;

    // The probe: the template loaded and the item made are dropped unseen.
    if (args[9] == kProbeLocation) return kExitDone;

    if (!invite.ComposeInvite(args[2], args[3], args[4], args[5], args[6], args[7], args[8],
                              args[9], secureProtocol, args[10])) {
        return kExitNotPossible;
    }
    return kExitDone;
}

#pragma once
// Wennicaster: turns a conference's details into a meeting invitation in the
// user's calendar client and shows it; the user sends it. Its whole contract
// is the argument list and the exit code; it shows no message of its own.
//
// Arguments after the program name, eleven of them, each whole (any may be
// empty):
//   1 template variant ("1": the template whose name ends in "a")
//   2 protocol flag ("1": "[%NETPROTOCOL%]" becomes "https", else "http")
//   3 session author   4 user id   5 session title   6 session description
//   7 access code   8 session link   9 management-server host
//  10 location ("Test Outlook", exactly, only probes)   11 company
//
// The access code is a secret: a caller passes argument 7 empty and the code
// on an inherited pipe, its descriptor named by V7_ACCESS_CODE_FD (see
// StartProgramDetached with a ProgramSecret). The code as argument 7 still
// works, but every user of the machine reads it in the process list.

#include <string>
#include <vector>

#include "outlook_invite_api.h"

class CWennicasterApp {
public:
    enum ExitCode : int {
        kExitDone = 2,  // the invitation is shown, or the probe succeeded
        kExitWrongArguments = 3,
        kExitNotPossible = 4,  // switched off, not installed, no installation path or template
        kExitNotRunning = 5,
    };
    static constexpr size_t kArgumentCount = 12;  // with the program name
    static constexpr const char* kProbeLocation = "Test Outlook";
    static constexpr size_t kAccessCodeArgument = 7;
    static constexpr const char* kAccessCodeVariable = "V7_ACCESS_CODE_FD";

    // The whole run over the arguments as given to main; the services are
    // made only when the argument count is right.
    static int InitInstance(const std::vector<std::string>& arguments,
                            const std::function<InviteServices()>& makeServices);
};

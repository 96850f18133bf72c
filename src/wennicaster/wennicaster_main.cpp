// The program without a window: the arguments in, the exit code out.
#include <wx/init.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/config_paths.h"
#include "platform/process/child_program.h"
#include "platform/desktop/invitation_automation.h"
#include "platform/desktop/invitation_automation_desktop.h"
#include "platform/files/machine_values.h"
#include "platform/core/user_language.h"
#include "v7_common/assert_logger.h"
#include "v7_common/program_dir.h"
#include "v7_common/trace_log.h"
#include "wennicaster_app.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    // The access code off the command line: a caller hands it on an inherited
    // pipe named by the variable, and the seventh argument is then empty. The
    // argument form still works, but every user of the machine reads it.
    if (std::optional<std::string> code =
            v7::platform::TakeInheritedSecret(CWennicasterApp::kAccessCodeVariable)) {
        if (arguments.size() == CWennicasterApp::kArgumentCount) {
            arguments[CWennicasterApp::kAccessCodeArgument] = *code;
        }
    }
    v7::InstallReleaseAssertionLogger();
    // The items of earlier runs hold their meetings' access codes: they go
    // now, while this run's item, once shown, stays for the mail client.
    v7::platform::RemoveEarlierInvitations(v7::platform::InvitationCacheFolder());
    // The toolkit's base library finds the documents folder and reads the
    // settings file; it starts only once the arguments are found right.
    std::optional<wxInitializer> toolkit;
    std::unique_ptr<v7::platform::IInvitationAutomation> automation;
    std::unique_ptr<v7::platform::CMachineValues> machineValues;
    return CWennicasterApp::InitInstance(arguments, [&]() {
        toolkit.emplace();
        v7::common::StartTraceLog("wennicaster");
        automation = v7::platform::OpenInvitationAutomation();
        machineValues = std::make_unique<v7::platform::CMachineValues>(
            v7::platform::OpenMachineValues(v7::common::GetProgramDir()));
        InviteServices services;
        services.pAutomation = automation.get();
        services.pMachineValues = machineValues.get();
        services.strGeneralIniPath = ProfileConfigPath("general.ini");
        services.nUserLanguageId = v7::platform::UserDefaultLanguageId();
        return services;
    });
}

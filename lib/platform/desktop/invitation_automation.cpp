#include "platform/desktop/invitation_automation.h"

#include <cstdlib>

#include "platform/desktop/invitation_automation_desktop.h"
#include "platform/desktop/invitation_automation_fake.h"

namespace v7::platform {

namespace {

// What is left when the fake's script cannot be read: nothing installed, so
// that a broken test set-up never reaches the real desktop.
class CNoInvitationAutomation : public IInvitationAutomation {
public:
    bool IsClassRegistered(const std::string&) override { return false; }
    std::unique_ptr<IInvitationApplication> GetRunningObject(const std::string&) override {
        return nullptr;
    }
};

}  // namespace

std::unique_ptr<IInvitationAutomation> OpenInvitationAutomation() {
    const char* script = std::getenv("V7_INVITATION_FAKE");
    if (script != nullptr && *script != '\0') {
        if (auto fake = MakeFakeInvitationAutomation(script)) return fake;
        return std::make_unique<CNoInvitationAutomation>();
    }
    return MakeDesktopInvitationAutomation();
}

}  // namespace v7::platform

#pragma once
// The calendar client that meeting invitations are handed to, driven the way
// an automation client drives its application: find out whether an
// application of the class is installed, attach to the running one, create
// an appointment item in it, fill the item and show it to the user, who edits
// and sends it. Nothing here ever sends anything.
//
// On the desktop the class counts as installed when the desktop has a default
// application for text/calendar; it is always running, because opening an
// item starts the client; showing an item writes it as an iCalendar file into
// a private folder of the user's cache and opens that with xdg-open.
//
// A fake takes the desktop's place when the environment variable
// V7_INVITATION_FAKE names its script (see invitation_automation_fake.h).

#include <memory>
#include <string>

namespace v7::platform {

// The program identifier under which the calendar client is asked for.
constexpr const char* kInvitationProgramId = "Outlook.Application";
// CreateItem's kind for an appointment, the only kind made here.
constexpr int kInvitationItemAppointment = 1;

class IInvitationItem {
public:
    virtual ~IInvitationItem() = default;
    [[nodiscard]] virtual bool SetSubject(const std::string& text) = 0;
    [[nodiscard]] virtual bool SetLocation(const std::string& text) = 0;
    [[nodiscard]] virtual bool SetBody(const std::string& text) = 0;
    // Shows the item; with `modal` false the call returns without waiting for
    // the user.
    [[nodiscard]] virtual bool Display(bool modal) = 0;
};

class IInvitationApplication {
public:
    virtual ~IInvitationApplication() = default;
    // Null when the application cannot make an item of that kind.
    virtual std::unique_ptr<IInvitationItem> CreateItem(int kind) = 0;
};

class IInvitationAutomation {
public:
    virtual ~IInvitationAutomation() = default;
    virtual bool IsClassRegistered(const std::string& programId) = 0;
    // The running application of the class; null when none runs.
    virtual std::unique_ptr<IInvitationApplication> GetRunningObject(
        const std::string& programId) = 0;
};

// The desktop, or the fake when V7_INVITATION_FAKE is set and not empty.
// Making it asks nothing yet.
std::unique_ptr<IInvitationAutomation> OpenInvitationAutomation();

}  // namespace v7::platform

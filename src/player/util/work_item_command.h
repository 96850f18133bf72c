#pragma once
// IWorkItemCommand: one job that a window of the player runs on the GUI thread, either
// when it is called directly or when a command event with its id arrives. The windows
// keep their commands in maps by event id and delete them through this interface.

#include <wx/event.h>

class IWorkItemCommand {
public:
    virtual ~IWorkItemCommand() = default;
    // Runs without an event; most commands do nothing here and return false.
    virtual bool Execute() = 0;
    // Runs for one command event; the dispatchers do not use the result.
    virtual bool Execute(wxCommandEvent& event) = 0;

protected:
    IWorkItemCommand() = default;
    IWorkItemCommand(const IWorkItemCommand&) = default;
    IWorkItemCommand& operator=(const IWorkItemCommand&) = default;
};

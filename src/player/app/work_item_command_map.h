#pragma once
// The command objects a window runs by the id of an arriving command event. The map
// owns what it stores: a second command for an id already held is not stored (the
// caller keeps it), Remove deletes, and the map deletes every command when it goes.

#include <map>

#include "util/work_item_command.h"

class WorkItemCommandMap {
public:
    WorkItemCommandMap() = default;
    ~WorkItemCommandMap() { Clear(); }
    WorkItemCommandMap(const WorkItemCommandMap&) = delete;
    WorkItemCommandMap& operator=(const WorkItemCommandMap&) = delete;

    // True when stored; false (the command stays the caller's) when the id holds one.
    bool Register(int id, IWorkItemCommand* command);
    // Runs the command of the id with the event; false when there is none.
    bool Run(int id, wxCommandEvent& event);
    // Deletes the command of the id; nothing when there is none.
    void Remove(int id);
    // Deletes every command.
    void Clear();
    IWorkItemCommand* Find(int id) const;
    size_t Count() const { return m_commands.size(); }

private:
    std::map<int, IWorkItemCommand*> m_commands;
};

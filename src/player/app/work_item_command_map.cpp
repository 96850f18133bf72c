/*
 * Stores commands by id, owns them and runs them on request.
 */
#include "app/work_item_command_map.h"

bool WorkItemCommandMap::Register(int id, IWorkItemCommand* command) {
    auto found = m_commands.find(id);
    // An id that holds a null pointer counts as free and is overwritten.
    if (found != m_commands.end() && found->second) return false;
    m_commands[id] = command;
    return true;
}

bool WorkItemCommandMap::Run(int id, wxCommandEvent& event) {
    IWorkItemCommand* command = Find(id);
    if (!command) return false;
    // A command's own failure is told by the command.
    (void)command->Execute(event);
    return true;
}

void WorkItemCommandMap::Remove(int id) {
    auto found = m_commands.find(id);
    if (found == m_commands.end()) return;
    delete found->second;
    m_commands.erase(found);
}

void WorkItemCommandMap::Clear() {
    for (auto& entry : m_commands) delete entry.second;
    m_commands.clear();
}

IWorkItemCommand* WorkItemCommandMap::Find(int id) const {
    auto found = m_commands.find(id);
    return found == m_commands.end() ? nullptr : found->second;
}

// The chat lines of a chapter: its Chat elements.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <vector>

#include "document/as_node.h"

namespace player {

class ChatNode : public IAsNode {
public:
    bool LoadFrom(wxXmlNode* element) override;

    std::uint32_t nID = 0;
    std::uint32_t nTime = 0;  // milliseconds from the chapter's start
    wxString strSender;
    wxString strReceiver;
    wxString strMessage;
};

class ChatNodeList : public IAsNode {
public:
    // Appends every Chat child that loads; one that does not is reported by itself and
    // skipped. False only for a missing element (without a message).
    bool LoadFrom(wxXmlNode* element) override;

    // The lines, which the chapter editor filters after a trim.
    std::vector<ChatNode>& GetChats() { return m_chats; }
    const std::vector<ChatNode>& GetChats() const { return m_chats; }

private:
    std::vector<ChatNode> m_chats;
};

}  // namespace player

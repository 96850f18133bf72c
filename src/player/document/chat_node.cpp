/*
 * Reads a chapter's chat lines: the list has each Chat child read as one line and passes over
 * those that fail, so a bad line does not fail its chapter.
 */
#include "document/chat_node.h"

#include "document/node_reading.h"

namespace player {

using detail::ReadRequiredNumber;
using detail::ReadRequiredText;
using detail::ReportMissingNode;

bool ChatNode::LoadFrom(wxXmlNode* element) {
    m_pElement = element;
    if (!element) {
        ReportMissingNode("Chat");
        return false;
    }
    wxXmlNode* first = element->GetChildren();
    // Stops at the first value that fails: without a Sender, nID and nTime are set but Receiver
    // and Message are not read.
    return ReadRequiredNumber(first, "ID", "Chat/ID", nID) &&
           ReadRequiredNumber(first, "Time", "Chat/Time", nTime) &&
           ReadRequiredText(first, "Sender", "Chat/Sender", strSender) &&
           ReadRequiredText(first, "Receiver", "Chat/Receiver", strReceiver) &&
           ReadRequiredText(first, "Message", "Chat/Message", strMessage);
}

bool ChatNodeList::LoadFrom(wxXmlNode* element) {
    if (!element) return false;
    m_pElement = element;
    return detail::LoadNodes(element->GetChildren(), "Chat", m_chats,
                             detail::FailedChild::IsSkipped);
}

}  // namespace player

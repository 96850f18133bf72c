#include "publishing/login_result_xml.h"

#include <wx/xml/xml.h>

#include "account/session/server_request.h"

namespace player {

namespace {

using server_reply::ChildNumber;
using server_reply::ChildText;
using server_reply::FindChild;
using server_reply::ParseDecimal;

bool IndexOf(const wxXmlNode* record, int& index) {
    wxString text;
    return record->GetAttribute("Index", &text) &&
           ParseDecimal(std::string(text.utf8_str()), index);
}

// The next element after node, skipping text between them.
const wxXmlNode* NextElement(const wxXmlNode* node) {
    for (node = node->GetNext(); node; node = node->GetNext())
        if (node->GetType() == wxXML_ELEMENT_NODE) return node;
    return nullptr;
}

}  // namespace

bool LoginResultXml::Load(const std::string& body) {
    if (body.empty()) return false;
    CServerReply reply;
    if (!reply.Parse(body)) return false;
    return Parse(reply.GetRoot());
}

bool LoginResultXml::Parse(const wxXmlNode* root) {
    if (!root) return false;
    std::string desc;
    if (!ChildNumber(root, "RetCode", m_nRetCode) || !ChildText(root, "Desc", desc)) return false;
    m_strDesc = wxString::FromUTF8(desc.data(), desc.size());
    // Refused on the server's side: nothing more to read.
    if (m_nRetCode == 0) return true;
    const wxXmlNode* records = FindChild(root, "Records");
    const wxXmlNode* first = records ? FindChild(records, "Record") : nullptr;
    int index = 0;
    if (!first || !IndexOf(first, index) || !ReadRecord(first, index)) return false;
    const wxXmlNode* second = NextElement(first);
    return second && IndexOf(second, index) && ReadRecord(second, index);
}

bool LoginResultXml::ReadRecord(const wxXmlNode* record, int index) {
    if (!record) return false;
    if (index == 0)
        return ChildNumber(record, "SSLType", m_nSSLType) &&
               ChildNumber(record, "NTAuth", m_nNTAuth);
    if (index != 1) return false;
    std::string id;
    if (!ChildText(record, "UserID", id)) return false;
    m_strUserID = wxString::FromUTF8(id.data(), id.size());
    return true;
}

}  // namespace player

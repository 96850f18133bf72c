// The reply to an author's login (functionid=login) read into a record: the result and
// its text, from the record of Index 0 the SSL type and NT authentication flag, from the
// record of Index 1 the user ID; the company and server name are the login dialog's own.
#pragma once

#include <wx/string.h>

#include <string>

class wxXmlNode;

namespace player {

class LoginResultXml {
public:
    LoginResultXml() = default;
    virtual ~LoginResultXml() = default;

    // Reads a reply body (UTF-8 XML, root VelMsg) with the envelope's limits (size, depth,
    // no entities). False for an empty or unreadable reply and for one that lacks a
    // required element; what was read before the failure stays.
    bool Load(const std::string& body);
    // A record's fields by its Index: 0 SSLType and NTAuth, 1 UserID; false for a missing
    // field or another index.
    bool ReadRecord(const wxXmlNode* record, int index);

    bool IsSuccess() const { return m_nRetCode != 0; }
    bool IsSSLType3() const { return m_nSSLType == 3; }
    int GetRetCode() const { return m_nRetCode; }
    int GetNTAuth() const { return m_nNTAuth; }
    wxString GetDesc() const { return m_strDesc; }
    wxString GetUserID() const { return m_strUserID; }
    wxString GetCompany() const { return m_strCompany; }
    void SetCompany(const wxString& company) { m_strCompany = company; }
    wxString GetServerName() const { return m_strServerName; }
    void SetServerName(const wxString& name) { m_strServerName = name; }

private:
    bool Parse(const wxXmlNode* root);

    int m_nRetCode = 0;
    wxString m_strDesc;
    int m_nSSLType = 0;
    int m_nNTAuth = 0;
    wxString m_strUserID;
    wxString m_strCompany;
    wxString m_strServerName;
};

}  // namespace player

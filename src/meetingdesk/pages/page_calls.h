#pragma once
// The texts of the page calls the client makes in its own pages. Every value
// enters a call through the JavaScript string encoder (js_string.h), so the
// calls come out exactly in the pages' shapes for plain values and no value
// can end its literal.

#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace meetingdesk {

// The session data the poll and file pages are initialised with.
struct PageSession {
    wxString language = "en-us";
    wxString server;  // host, optionally with port
    wxString hostId;
    wxString moduleName;
    wxString userId;
    wxString userName;
    wxString displayName;
    wxString confSessionId;  // decimal
    wxString confUserId;     // decimal
    bool presenter = false;
    bool https = false;
    bool secondFamily = false;  // the poll service of the second server family
};

// The poll service's path on the server.
wxString PollServicePath(bool secondFamily);

// "Init("<language>");" of the start page.
wxString StartPageInitCall(const PageSession& session);
// SetSessionInfo(...) and InitPolling(...) of the poll page.
std::vector<wxString> PollPageInitCalls(const PageSession& session);
// The eleven calls of the file page, Init first.
std::vector<wxString> FilePageInitCalls(const PageSession& session);

// A participant waiting for the file page.
struct ParticipantEntry {
    uint16_t id = 0;
    wxString first;
    wxString second;
    wxString name;
};

wxString AddParticipantCall(int id, const wxString& first, const wxString& second,
                            const wxString& name);
// The UpdateParticipantList calls for the entries: batches of 50, numbered
// from 1; a "|" inside a name travels as "!@#".
std::vector<wxString> ParticipantListCalls(const std::vector<ParticipantEntry>& entries);

wxString SetPanelEnableCall(int panel, bool enable, int third);

// A call name(arg, ...) with each argument in single quotes, separated by ","
// and closed by ");"; empty when the name is no plain function name (a name
// from a server's reply never becomes other code).
wxString PageReplyCall(const wxString& name, const std::vector<wxString>& arguments);
// Whether a text is a plain JavaScript function name.
bool IsPageFunctionName(const wxString& name);

}  // namespace meetingdesk

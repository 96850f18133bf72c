/*
 * Builds the script texts that the client runs in its start, poll and file pages, and defines the
 * page event type. Text values go through Quoted, which escapes and wraps them, so the builders
 * only put names, commas and brackets around finished literals. PageReplyCall differs: its
 * function name comes from the caller, so it is checked first. Nothing here runs a script; callers
 * get strings.
 */
#include "pages/page_calls.h"

#include "pages/js_string.h"
#include "pages/page_event.h"

wxDEFINE_EVENT(wxEVT_WEBBROWSERWIN, wxWebBrowserWinEvent);

namespace meetingdesk {

namespace {
constexpr size_t kParticipantBatch = 50;

wxString Quoted(const wxString& value) { return "\"" + JsStringBody(value) + "\""; }

// name("value"); with one escaped value.
wxString OneValueCall(const char* name, const wxString& value) {
    // The inner brackets make "(" join a wxString first; name + "(" alone would add two char
    // pointers, which does not compile.
    return name + ("(" + Quoted(value) + ");");
}

const char* TrueFalse(bool on) { return on ? "true" : "false"; }
}  // namespace

wxString PollServicePath(bool secondFamily) {
    return secondFamily ? "/morvanex-me/v7/polling" : "/morvanex-idm/v7/polling";
}

wxString StartPageInitCall(const PageSession& session) {
    return OneValueCall("Init", session.language);
}

std::vector<wxString> PollPageInitCalls(const PageSession& session) {
    // The values go by position: server, poll path, host id, the six of the loop, then the two
    // flags. Changing the order here changes what the page takes each one for.
    wxString info = "SetSessionInfo(" + Quoted(session.server) + "," +
                    Quoted(PollServicePath(session.secondFamily)) + "," + Quoted(session.hostId);
    for (const wxString* value : {&session.userId, &session.userName, &session.displayName,
                                  &session.confUserId, &session.moduleName, &session.confSessionId})
        info += ", " + Quoted(*value);
    // Bare JavaScript booleans here; FilePageInitCalls sends the same two flags as the strings
    // "true" and "false".
    info += wxString(",") + TrueFalse(session.presenter) + "," + TrueFalse(session.https) + ")";
    return {info, "InitPolling(" + Quoted(session.language) + ")"};
}

std::vector<wxString> FilePageInitCalls(const PageSession& session) {
    return {
        "Init(" + Quoted(session.language) + ")",
        OneValueCall("SetQMSServer", session.server),
        OneValueCall("SetHostID", session.hostId),
        OneValueCall("SetModuleName", session.moduleName),
        OneValueCall("SetUserID", session.userId),
        OneValueCall("SetUserName", session.userName),
        OneValueCall("SetUserDisplayName", session.displayName),
        OneValueCall("SetConfSessionID", session.confSessionId),
        OneValueCall("SetConfUserID", session.confUserId),
        OneValueCall("SetIsPresenter", TrueFalse(session.presenter)),
        OneValueCall("SetIsHttps", TrueFalse(session.https)),
    };
}

wxString AddParticipantCall(int id, const wxString& first, const wxString& second,
                            const wxString& name) {
    return "AddParticipant(" + Quoted(wxString::Format("%d", id)) + ", " + Quoted(first) + ", " +
           Quoted(second) + ", " + Quoted(name) + ");";
}

std::vector<wxString> ParticipantListCalls(const std::vector<ParticipantEntry>& entries) {
    std::vector<wxString> calls;
    if (entries.empty()) return calls;
    // Rounds up, so that a partly filled last batch counts: 120 entries give (120 + 49) / 50 = 3.
    const size_t batches = (entries.size() + kParticipantBatch - 1) / kParticipantBatch;
    wxString ids;
    wxString names;
    size_t batch = 1;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!ids.empty() && !names.empty()) {
            ids += "|";
            names += "|";
        }
        ids += wxString::Format("%u", static_cast<unsigned>(entries[i].id));
        wxString name = entries[i].name;
        name.Replace("|", "!@#");
        names += name;
        // Closes a batch at its 50th entry or at the end: 120 entries close at i = 49, 99 and 119.
        // With exactly 100, i = 99 meets both tests but still gives one call.
        if ((i + 1) % kParticipantBatch == 0 || i + 1 == entries.size()) {
            calls.push_back("UpdateParticipantList(" + Quoted(ids) + ", " + Quoted(names) + ", " +
                            wxString::Format("%zu, %zu)", batch, batches));
            ids.clear();
            names.clear();
            ++batch;
        }
    }
    return calls;
}

wxString SetPanelEnableCall(int panel, bool enable, int third) {
    // Enabled travels as 0 and disabled as 1: panel 2, enabled, third 0 gives setPanelEnable("2",
    // "0", "0");
    return wxString::Format("setPanelEnable(\"%d\", \"%d\", \"%d\");", panel, enable ? 0 : 1,
                            third);
}

bool IsPageFunctionName(const wxString& name) {
    if (name.empty() || name.length() > 128) return false;
    for (size_t i = 0; i < name.length(); ++i) {
        const wxUniChar c = name[i];
        const bool letter =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
        const bool digit = c >= '0' && c <= '9';
        // A digit may not come first, so "f1" passes and "1f" does not. Dots and brackets fail
        // too, which refuses "a.b" and "f(1)".
        if (!letter && !(digit && i > 0)) return false;
    }
    return true;
}

wxString PageReplyCall(const wxString& name, const std::vector<wxString>& arguments) {
    // The name enters the call unescaped, hence the test; callers must expect an empty text.
    if (!IsPageFunctionName(name)) return wxString();
    wxString call = name + "(";
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) call += ",";
        call += "'" + JsStringBody(arguments[i]) + "'";
    }
    return call + ");";
}

}  // namespace meetingdesk

#include "frame_lifecycle.h"

#include <algorithm>

#include "logic/core/conf_session_config.h"
#include "popups/log_engine.h"

namespace frame_lifecycle {

namespace {
wxString LinkBase(const meetingdesk::CSessionConfig& session) {
    return wxString(session.GetSSL() ? "https://" : "http://") + session.GetServer() +
           "/morvanex-idm/v4/opr/confclient.asp?author=" + session.GetHostID() +
           "&modulename=" + session.GetSessionID() + "&cat=" + session.GetModuleType();
}
}  // namespace

wxString ConferenceLink(const meetingdesk::CSessionConfig& session) {
    return LinkBase(session) + "&client=" + session.GetClientID() + "&MiniVersion=0";
}

wxString InvitationLink(const meetingdesk::CSessionConfig& session) { return LinkBase(session); }

std::vector<std::string> WennicasterArguments(const std::string& path, bool accessCodeGiven,
                                              bool ssl, const std::vector<wxString>& texts,
                                              bool accessCodeOnArgv) {
    std::vector<std::string> argv{path, accessCodeGiven ? "1" : "0", ssl ? "1" : "0"};
    for (size_t i = 0; i < 9; ++i) {
        const wxString text = i < texts.size() ? texts[i] : wxString();
        // The fifth text is the access code.
        argv.push_back(i == 4 && !accessCodeOnArgv ? std::string() : text.utf8_string());
    }
    return argv;
}

void LogServerOrDefault(wxString* host, int* port) {
    const std::string known = HxLogGetServerHost();
    const int knownPort = HxLogGetServerPort();
    const bool given = !known.empty() && knownPort > 0;
    if (host) *host = given ? wxString::FromUTF8(known) : wxString(kDefaultLogServer);
    if (port) *port = given ? knownPort : kDefaultLogServerPort;
}

std::string TestDriverArgument(const meetingdesk::CSessionConfig& session,
                               const wxString& logServer, int logPort) {
    const wxString text = "Server=" + session.GetServer() + "|SessionID=" + session.GetSessionID() +
                          "|HostStream=" + session.GetHostStream() +
                          "|MyStream=" + session.GetMyStream() + "|LogServer=" + logServer +
                          "|LogServerPort=" + wxString::Format("%d", logPort) + "|";
    return text.utf8_string();
}

bool TransportNeedsRestart(bool udp, bool tcp, bool http, int transport) {
    if (transport < 0 || transport > 2) return false;
    const int slots[3] = {udp ? 0 : 9, tcp ? 1 : 9, http ? 2 : 9};
    const int best = *std::min_element(slots, slots + 3);
    return slots[transport] == 9 || transport > best;
}

}  // namespace frame_lifecycle

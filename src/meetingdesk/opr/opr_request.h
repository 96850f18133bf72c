#pragma once
// The stream-server requests: GETs of the server's default.asp under the
// management family (/morvanex-idm/...) or the media family (/morvanex-me/...),
// the operation in "functionid", keys as they stand and values UTF-8 and
// URL-encoded. Each request makes its own HTTP object with the user's proxy
// settings, a 30-second limit (connection and stalls included) and the
// caller's abort check.
//
// The scheme: https with the conference parameter SSL, whatever the server
// says; otherwise https only when the server's protocol type is 3. The type is
// asked once (get_protocol_type) before the first management request and kept
// for the run once a reply with a RetCode names it; a failed or unreadable
// answer leaves it unknown, so the next request asks again. A server that
// answered over https before (the profile's protocol memory) is asked over
// https only, and an answer that would take its requests from https to http is
// refused and logged: the request that needed it is not sent.

#include <wx/string.h>

#include <functional>
#include <string>
#include <vector>

#include "net/http/proxy_settings.h"

namespace meetingdesk {

inline constexpr char kOprManagementPath[] = "/morvanex-idm/v7/ci/default.asp";
inline constexpr char kOprMediaPath[] = "/morvanex-me/v7/ci/default.asp";
inline constexpr int kOprRequestTimeoutSeconds = 30;
// The protocol type that puts the requests on https.
inline constexpr int kOprHttpsProtocolType = 3;

// The process's protocol type: -1 (unknown) at start. Safe from any thread.
int GetOprProtocolType();
void SetOprProtocolType(int type);

// `url` with the values of its password= and confpwd= keys (any letter case)
// replaced by "***"; what a log line may hold of a request address.
std::string MaskRequestSecrets(const std::string& url);

// The URL of one request: scheme, server, family path, "?functionid=" and the
// function id URL-encoded, then "&key=" and the value (UTF-8, URL-encoded;
// empty when the value list is shorter) for each key.
std::string BuildOprUrl(const char* scheme, const wxString& server, const char* path,
                        const wxString& functionId, const std::vector<wxString>& keys,
                        const std::vector<wxString>& values);

// Made on the thread that owns the configuration holder's values (the
// connection thread): it takes its copy of the proxy settings and the SSL
// choice there, so that a probe thread that gets the object never reads the
// holder's texts.
class COPRRequest {
public:
    COPRRequest();
    // Every HTTP request of this object asks `check` about once a second;
    // true ends it at once (it then fails with status 0).
    explicit COPRRequest(std::function<bool()> check);

    // The general management request (asks the protocol type first when it
    // is unknown and the function is not get_protocol_type itself).
    [[nodiscard]] bool SendRequest(const wxString& server, const wxString& functionId,
                                   const std::vector<wxString>& keys,
                                   const std::vector<wxString>& values, int& status,
                                   wxString& reply);
    // The same under the media family, with the protocol type as it stands.
    [[nodiscard]] bool SendMERequest(const wxString& server, const wxString& functionId,
                                     const std::vector<wxString>& keys,
                                     const std::vector<wxString>& values, int& status,
                                     wxString& reply);

    // opr_conf to the conference's Server: userid, modulename, then isp and
    // cid when they are not empty.
    [[nodiscard]] bool OprConf(int& status, wxString& reply);
    [[nodiscard]] bool ChooseMainAS(const wxString& mainAS, const wxString& moduleName, int& status,
                                    wxString& reply);
    // opr_conf_image to a stream server: the management family for access
    // type "qms", the media family for "as" (any letter case); any other type
    // sends nothing and fails.
    [[nodiscard]] bool OprConfImage(const wxString& streamAddress, const wxString& accessType,
                                    int waitTime, int& status, wxString& reply);
    [[nodiscard]] bool OprConfImageQMS(const wxString& streamAddress, int waitTime, int& status,
                                       wxString& reply);
    [[nodiscard]] bool OprConfImageAS(const wxString& streamAddress, int waitTime, int& status,
                                      wxString& reply);
    // The server's answer: RetCode's leading number; the HTTP status when the
    // request failed or the reply has no RetCode; 0 for a reply that is not a
    // VelMsg document. Stores nothing.
    int GetProtocolType(const wxString& server);
    // check_gateway with modulename, gatewayip (HostStream) and iisip
    // (HostIIS): true when the reply is readable, its RetCode not 0 and its
    // Status above 0.
    [[nodiscard]] bool CheckGateway(const wxString& server, int& status, wxString& reply);

private:
    enum class ProtocolStep { kKnown, kUnknown, kRefused };
    // Step one of the management requests: asks and stores the protocol
    // type when it is unknown. kRefused: nothing may be sent.
    ProtocolStep EnsureProtocolType(const wxString& server);
    // get_protocol_type: `answered` when a reply with a RetCode came and may
    // be kept; `refused` when the scheme would fall from https to http.
    int AskProtocolType(const wxString& server, bool& answered, bool& refused);
    // "https://" or "http://" for a request of this run.
    const char* Scheme(bool asking, const wxString& server) const;
    [[nodiscard]] bool Send(const std::string& url, int& status, wxString& reply,
                            std::string* body = nullptr);

    std::function<bool()> m_fnAbort;
    bool m_bSsl = false;
    bool m_bApplyProxy = false;  // use type not 0
    ProxySettings m_proxy;       // password in clear, never logged
};

}  // namespace meetingdesk

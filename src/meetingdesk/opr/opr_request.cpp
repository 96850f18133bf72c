/*
 * Builds the HTTP requests to the conference server and the stream servers, sends them and hands
 * back status and reply. A management request passes an address check, the protocol question, the
 * choice of scheme and the building of its URL before it reaches Send, which does the transfer; a
 * media request leaves out the question. The answer to that question is shared by the whole
 * process and steers later requests to http or https. Answers that came over https are also
 * remembered per host, so that a fall back to plain http can be refused.
 */
#include "opr/opr_request.h"

#include <wx/xml/xml.h>

#include <atomic>
#include <cctype>
#include <memory>
#include <optional>

#include "account/secret/text_scrambler.h"
#include "account/session/log_redaction.h"
#include "account/session/protocol_memory.h"
#include "account/session/protocol_question.h"
#include "account/session/server_request.h"
#include "logic/core/conf_config.h"
#include "net/http/http_curl.h"
#include "opr/opr_result_parser.h"
#include "popups/log_engine.h"
#include "v7_common/profile_dir.h"

namespace meetingdesk {

namespace {

constexpr char kProtocolTypeFunction[] = "get_protocol_type";
constexpr char kHttps[] = "https://";
constexpr char kHttp[] = "http://";
// A log line carries at most this much of a reply.
constexpr std::size_t kMaxLoggedReplyBytes = 2048;

// -1 means that no server has answered yet, and EnsureProtocolType asks as long as it stands. It
// is atomic because probe threads read and set it at the same time.
std::atomic<int> g_nProtocolType{-1};

std::string Utf8(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// A reply or an error text for a log line: it may echo a request, so the
// queries of the addresses in it go too.
std::string ForLog(const std::string& text) {
    // Longer texts are cut first and masked afterwards, so the mask sees just what will be
    // written. The dots mark a cut text.
    if (text.size() <= kMaxLoggedReplyBytes) return MaskRequestSecrets(WithoutSecrets(text));
    return MaskRequestSecrets(WithoutSecrets(text.substr(0, kMaxLoggedReplyBytes))) + "...";
}

// A request address for a log line: the query stays, its secrets do not.
std::string UrlForLog(const std::string& url) {
    return MaskRequestSecrets(url.substr(0, kMaxLoggedReplyBytes));
}

// The server text may only be a host with an optional port: it goes into the
// URL as it stands, and stream addresses come from the server's replies.
bool CheckServer(const wxString& server) {
    if (IsServerAddressValid(Utf8(server))) return true;
    HxLogWrite(kHxLogAction, __FILE__, __LINE__, "Not a server address, nothing sent: [%s]",
               ForLog(Utf8(server)).c_str());
    return false;
}

std::string ConfigDir() { return GetPellinord7ProfileDir() + "/config"; }

}  // namespace

int GetOprProtocolType() { return g_nProtocolType.load(); }
void SetOprProtocolType(int type) { g_nProtocolType.store(type); }

// Copies the text while replacing the values of the secret keys: "?userid=7&Password=ab&x=1"
// becomes "?userid=7&Password=***&x=1". The key keeps its own spelling, as it is copied from the
// input. A key inside a longer name, such as "mypassword=", is left alone because the character
// before it is not a separator.
std::string MaskRequestSecrets(const std::string& url) {
    static const char* const kSecretKeys[] = {"password", "confpwd"};
    std::string out;
    out.reserve(url.size());
    size_t i = 0;
    while (i < url.size()) {
        bool masked = false;
        // A key starts the text or follows "?", "&" or ";".
        if (i == 0 || url[i - 1] == '?' || url[i - 1] == '&' || url[i - 1] == ';') {
            for (const char* key : kSecretKeys) {
                const size_t length = std::char_traits<char>::length(key);
                // This bound also covers the comparison below, which reads only characters before
                // the "=".
                if (i + length < url.size() && url[i + length] == '=') {
                    bool same = true;
                    for (size_t k = 0; k < length && same; ++k) {
                        // Only the input is lowered, so the entries of kSecretKeys must be written
                        // in lower case.
                        same = std::tolower(static_cast<unsigned char>(url[i + k])) == key[k];
                    }
                    if (!same) continue;
                    out.append(url, i, length + 1);
                    out += "***";
                    i += length + 1;
                    // The value ends at a separator, a blank, a quote, an angle bracket or a line
                    // end, so that masking an address inside a page or an error text leaves the
                    // text around it. The end character itself is not skipped: the next round
                    // copies it, and an "&" there lets a following secret key be recognised.
                    while (i < url.size() && url[i] != '&' && url[i] != ';' && url[i] != '#' &&
                           url[i] != ' ' && url[i] != '"' && url[i] != '\'' && url[i] != '<' &&
                           url[i] != '>' && url[i] != '\r' && url[i] != '\n') {
                        ++i;
                    }
                    masked = true;
                    break;
                }
            }
        }
        if (!masked) out += url[i++];
    }
    return out;
}

// Values are URL-encoded, but server, path and keys go in as they stand, so keys must already be
// fit for a URL. The key "waittime" with the value "500" adds "&waittime=500".
std::string BuildOprUrl(const char* scheme, const wxString& server, const char* path,
                        const wxString& functionId, const std::vector<wxString>& keys,
                        const std::vector<wxString>& values) {
    std::string url = scheme;
    url += Utf8(server);
    url += path;
    url += "?functionid=";
    url += HttpCurl::UrlEncode(Utf8(functionId));
    for (size_t i = 0; i < keys.size(); ++i) {
        url += "&";
        url += Utf8(keys[i]);
        url += "=";
        // A key without a matching value is still sent, with nothing after its "=".
        if (i < values.size()) url += HttpCurl::UrlEncode(Utf8(values[i]));
    }
    return url;
}

// An empty function means no abort check: Send then sets none.
COPRRequest::COPRRequest() : COPRRequest(std::function<bool()>()) {}

// Takes the SSL and proxy settings over at construction. OprConfImage reads nothing more from the
// configuration holder, which is why a probe thread can run a request made on the connection
// thread; OprConf, ChooseMainAS and CheckGateway still read the session when called.
COPRRequest::COPRRequest(std::function<bool()> check) : m_fnAbort(std::move(check)) {
    ConfigHolder* holder = ConfigHolder::Instance();
    m_bSsl = holder->GetSession().GetSSL();
    const CGeneralConfig& general = holder->GetGeneral();
    m_proxy.nUseType = general.GetProxyUseType();
    // With use type 0 the other proxy fields are neither read nor applied.
    m_bApplyProxy = m_proxy.nUseType != 0;
    if (m_bApplyProxy) {
        m_proxy.strUserName = Utf8(general.GetProxyUserName());
        m_proxy.strPassword = UnscramblePassword(Utf8(general.GetProxyPassword()));
        m_proxy.strServer = Utf8(general.GetProxyServer());
        m_proxy.nPort = general.GetProxyPort();
    }
}

// SSL or a known https protocol type decides first. The remembered type of the host is looked up
// only for the protocol question itself; other requests rely on the process-wide type, so it has
// to be settled before this is called.
const char* COPRRequest::Scheme(bool asking, const wxString& server) const {
    if (m_bSsl || GetOprProtocolType() == kOprHttpsProtocolType) return kHttps;
    if (asking) {
        const std::optional<int> remembered = CProtocolMemoryFile(ConfigDir()).Recall(Utf8(server));
        if (remembered && IsHttpsProtocolType(*remembered)) return kHttps;
    }
    return kHttp;
}

// One transfer with an HttpCurl object of its own. `status` is set in both outcomes, while `reply`
// and `body` are written only on success and otherwise keep what the caller put there.
bool COPRRequest::Send(const std::string& url, int& status, wxString& reply, std::string* body) {
    HttpCurl curl;
    if (m_bApplyProxy) {
        // Use type 0 leaves the object's own default (the system's settings).
        // Empty texts and ports of 0 or less keep what the object holds.
        curl.SetProxyUserName(m_proxy.strUserName);
        curl.SetProxyPassword(m_proxy.strPassword);
        curl.SetProxyServer(m_proxy.strServer);
        curl.SetProxyPort(m_proxy.nPort);
        curl.SetProxyUseType(m_proxy.nUseType);
    }
    curl.SetTimeout(kOprRequestTimeoutSeconds);
    curl.SetStallTimeout(kOprRequestTimeoutSeconds);
    curl.SetBodyLimit(kMaxServerReplyBytes + 1);
    // The same check that ends a probe's delay also ends a transfer that is under way.
    if (m_fnAbort) curl.SetAbortCheck(m_fnAbort);
    std::string response;
    std::string error;
    int code = 0;
    const bool ok = curl.Request(url, response, code, error);
    status = code;
    if (!ok) {
        HxLogWrite(kHxLogAction, __FILE__, __LINE__, "Request failed [status=%d][%s][%s]", code,
                   UrlForLog(url).c_str(), ForLog(error).c_str());
        return false;
    }
    // FromUTF8 gives an empty string for bytes that are not valid UTF-8, so a true return can come
    // with an empty reply, and callers test for that. The raw bytes go out through `body`, moved
    // only after this conversion has read them.
    reply = wxString::FromUTF8(response.data(), response.size());
    if (body != nullptr) *body = std::move(response);
    return true;
}

// The return value alone does not tell an answer from a failure: a failed transfer or a missing
// RetCode gives the HTTP status, an unreadable document gives 0. Only `answered` marks a real
// protocol type, and `refused` means that nothing more should go to this server.
int COPRRequest::AskProtocolType(const wxString& server, bool& answered, bool& refused) {
    answered = false;
    refused = false;
    const bool ssl = m_bSsl;
    const std::string host = Utf8(server);
    const CProtocolMemoryFile memory(ConfigDir());
    const std::optional<int> remembered = memory.Recall(host);
    // Without SSL, a server known to speak https must answer there, and must
    // not take the requests back to plain http.
    const bool guarded = !ssl && remembered && IsHttpsProtocolType(*remembered);
    // Points at one of the two constants, which is what lets the later test compare pointers
    // instead of text.
    const char* scheme =
        (ssl || guarded || GetOprProtocolType() == kOprHttpsProtocolType) ? kHttps : kHttp;
    // Every way out without an acceptable answer has to call this when guarded; otherwise the
    // caller would take the case for a plain unknown and go on with its request.
    auto refuse = [&](const char* why) {
        refused = true;
        HxLogWrite(kHxLogAction, __FILE__, __LINE__,
                   "get_protocol_type: the protocol of %s fell from https to http (%s); refused",
                   host.c_str(), why);
    };

    int result = 0;
    wxString reply;
    std::string body;
    if (!Send(BuildOprUrl(scheme, server, kOprManagementPath, kProtocolTypeFunction, {}, {}),
              result, reply, &body)) {
        if (guarded) refuse("no answer over https");
        return result;
    }
    std::string diagnostic;
    // Parsed from the raw bytes rather than from `reply`, which is empty when the bytes are not
    // valid UTF-8.
    const std::unique_ptr<wxXmlDocument> document = LoadOprReply(body, diagnostic);
    if (!document) {
        HxLogWrite(kHxLogAction, __FILE__, __LINE__, "Failed to load xml, response xml is:\r%s",
                   ForLog(body).c_str());
        if (guarded) refuse("an unreadable answer over https");
        return 0;
    }
    const wxXmlNode* root = document->GetRoot();
    if (root->GetName() != wxT("VelMsg")) {
        HxLogWrite(kHxLogAction, __FILE__, __LINE__, "XML root node name error: [%s]",
                   ForLog(Utf8(root->GetName())).c_str());
        if (guarded) refuse("an unreadable answer over https");
        return 0;
    }
    const wxXmlNode* retCode = server_reply::FindChild(root, "RetCode");
    if (retCode == nullptr) {
        if (guarded) refuse("no RetCode over https");
        return result;
    }
    const int type = LeadingDecimal(server_reply::TextOf(retCode));
    // A host remembered with kOprHttpsProtocolType must answer exactly that again. A host
    // remembered with another https type may change to any https type, but not to one that is not
    // https.
    if (guarded && type != kOprHttpsProtocolType &&
        (*remembered == kOprHttpsProtocolType || !IsHttpsProtocolType(type))) {
        refuse(("it answered " + std::to_string(*remembered) + " before and " +
                std::to_string(type) + " now")
                   .c_str());
        return type;
    }
    // Only an answer that came over https is worth remembering.
    // A host not remembered is asked again next time, which costs only the question.
    if (scheme == kHttps) (void)memory.Remember(host, type);
    // Set last, so that none of the failures above can pass as an answer.
    answered = true;
    return type;
}

// Asks at most once per call and stores only a real answer. After kUnknown the shared value stays
// at -1, so the next management request asks again, while the present one still goes out with the
// scheme known so far.
COPRRequest::ProtocolStep COPRRequest::EnsureProtocolType(const wxString& server) {
    if (GetOprProtocolType() != -1) return ProtocolStep::kKnown;
    bool answered = false;
    bool refused = false;
    const int type = AskProtocolType(server, answered, refused);
    if (refused) return ProtocolStep::kRefused;
    if (!answered) return ProtocolStep::kUnknown;
    SetOprProtocolType(type);
    return ProtocolStep::kKnown;
}

// Asks the server even when the type is already known, and leaves the process-wide value alone.
// The result can also be an HTTP status or 0, which this signature does not tell apart from a
// type.
int COPRRequest::GetProtocolType(const wxString& server) {
    if (!CheckServer(server)) return 0;
    bool answered = false;
    bool refused = false;
    return AskProtocolType(server, answered, refused);
}

// A status of 0 with a false return can mean that the request itself was never sent, because the
// address was not valid or the protocol was refused.
bool COPRRequest::SendRequest(const wxString& server, const wxString& functionId,
                              const std::vector<wxString>& keys,
                              const std::vector<wxString>& values, int& status, wxString& reply) {
    if (!CheckServer(server)) {
        status = 0;
        return false;
    }
    const bool asking = functionId.IsSameAs(kProtocolTypeFunction, false);
    // Has to run before the URL is built, because Scheme reads the type stored here: a server that
    // answers with the https type gets this very request over https. A request that is itself the
    // protocol question skips the step.
    if (!asking && EnsureProtocolType(server) == ProtocolStep::kRefused) {
        status = 0;
        return false;
    }
    return Send(
        BuildOprUrl(Scheme(asking, server), server, kOprManagementPath, functionId, keys, values),
        status, reply);
}

// Media requests do not ask for the protocol type. They use https only if SSL is on or the process
// already knows the https type.
bool COPRRequest::SendMERequest(const wxString& server, const wxString& functionId,
                                const std::vector<wxString>& keys,
                                const std::vector<wxString>& values, int& status, wxString& reply) {
    if (!CheckServer(server)) {
        status = 0;
        return false;
    }
    return Send(BuildOprUrl(Scheme(false, server), server, kOprMediaPath, functionId, keys, values),
                status, reply);
}

bool COPRRequest::OprConf(int& status, wxString& reply) {
    const CSessionConfig& session = ConfigHolder::Instance()->GetSession();
    std::vector<wxString> keys{wxT("userid"), wxT("modulename")};
    std::vector<wxString> values{session.GetHostID(), session.GetSessionID()};
    // Optional fields are left out when empty. Key and value are always added as a pair, since
    // BuildOprUrl matches them by position.
    if (!session.GetISP().empty()) {
        keys.push_back(wxT("isp"));
        values.push_back(session.GetISP());
    }
    if (!session.GetClientID().empty()) {
        keys.push_back(wxT("cid"));
        values.push_back(session.GetClientID());
    }
    const bool ok = SendRequest(session.GetServer(), wxT("opr_conf"), keys, values, status, reply);
    HxLogWrite(kHxLogAction, __FILE__, __LINE__,
               "%s连接QMS服务器[sServer=%s userid=%s modulename=%s isp=%s cid=%s]",
               ok ? "成功" : "无法", Utf8(session.GetServer()).c_str(),
               Utf8(session.GetHostID()).c_str(), Utf8(session.GetSessionID()).c_str(),
               Utf8(session.GetISP()).c_str(), Utf8(session.GetClientID()).c_str());
    return ok;
}

bool COPRRequest::ChooseMainAS(const wxString& mainAS, const wxString& moduleName, int& status,
                               wxString& reply) {
    const CSessionConfig& session = ConfigHolder::Instance()->GetSession();
    // The values follow the order of the keys, module name first, which is the reverse of this
    // method's parameters.
    return SendRequest(session.GetServer(), wxT("choose_main_as"),
                       {wxT("modulename"), wxT("mainas")}, {moduleName, mainAS}, status, reply);
}

// The type is compared without regard to case, so "QMS" and "qms" take the same way. With any
// other type nothing is sent, and `status` and `reply` keep the caller's values.
bool COPRRequest::OprConfImage(const wxString& streamAddress, const wxString& accessType,
                               int waitTime, int& status, wxString& reply) {
    if (accessType.IsSameAs(wxT("qms"), false))
        return OprConfImageQMS(streamAddress, waitTime, status, reply);
    if (accessType.IsSameAs(wxT("as"), false))
        return OprConfImageAS(streamAddress, waitTime, status, reply);
    return false;
}

bool COPRRequest::OprConfImageQMS(const wxString& streamAddress, int waitTime, int& status,
                                  wxString& reply) {
    // Goes to the stream server's own address as a management request, so if no type is known yet,
    // that stream server gets the protocol question first.
    return SendRequest(streamAddress, wxT("opr_conf_image"), {wxT("waittime")},
                       {wxString::Format("%d", waitTime)}, status, reply);
}

bool COPRRequest::OprConfImageAS(const wxString& streamAddress, int waitTime, int& status,
                                 wxString& reply) {
    // The same function and parameter as for the other type, but on the media path and without the
    // protocol question.
    return SendMERequest(streamAddress, wxT("opr_conf_image"), {wxT("waittime")},
                         {wxString::Format("%d", waitTime)}, status, reply);
}

bool COPRRequest::CheckGateway(const wxString& server, int& status, wxString& reply) {
    if (!CheckServer(server)) {
        status = 0;
        return false;
    }
    if (EnsureProtocolType(server) == ProtocolStep::kRefused) {
        status = 0;
        return false;
    }
    const CSessionConfig& session = ConfigHolder::Instance()->GetSession();
    // Built here instead of through SendRequest, because the parser below needs the raw body,
    // which SendRequest does not hand out. The address check and the protocol step above are
    // therefore repeated and must stay in front of this.
    const std::string url =
        BuildOprUrl(Scheme(false, server), server, kOprManagementPath, wxT("check_gateway"),
                    {wxT("modulename"), wxT("gatewayip"), wxT("iisip")},
                    {session.GetSessionID(), session.GetHostStream(), session.GetHostIIS()});
    std::string body;
    if (!Send(url, status, reply, &body)) return false;
    CCheckGatewayResult result;
    // Any RetCode other than 0 is accepted here, and the status must then be above 0. A false
    // return can thus follow a completed transfer, with `status` holding its HTTP code.
    if (!result.ParseText(body) || result.GetRetCode() == 0) return false;
    return result.GetStatus() > 0;
}

}  // namespace meetingdesk

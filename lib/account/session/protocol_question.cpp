/*
 * Finds out which protocol type a server answers with, without letting a server known for https
 * drop to plain http. AskProtocolType checks the address, looks up the remembered answer and from
 * that and the user's SSL choice picks the scheme to ask over. RequestProtocolType makes one such
 * request and turns the reply's RetCode into a number. Answers obtained over https go back into
 * the memory file, which is the only state that lasts between calls. Failing to write it is logged
 * and does not change the answer.
 */
#include "account/session/protocol_question.h"

#include <optional>

#include "account/session/log_redaction.h"
#include "account/session/protocol_memory.h"
#include "account/session/server_request.h"
#include "net/http/http_curl.h"
#include "platform/core/log.h"

namespace {

constexpr char kHttps[] = "https://";
constexpr char kHttp[] = "http://";

// The log line goes through WithoutSecrets, while strDiagnostic keeps the text as built. nType
// stays 0 and has no meaning here.
ProtocolAnswer Refused(const std::string& server, const std::string& why) {
    ProtocolAnswer answer;
    answer.outcome = ProtocolOutcome::kRefused;
    answer.strDiagnostic =
        "the protocol of " + server + " fell from https to http (" + why + "); refused";
    V7_LOG_WARN("protocol question", "%s", WithoutSecrets(answer.strDiagnostic).c_str());
    return answer;
}

ProtocolAnswer Answered(int type, bool alwaysHttps) {
    ProtocolAnswer answer;
    answer.outcome = ProtocolOutcome::kAnswered;
    answer.nType = type;
    answer.bAlwaysHttps = alwaysHttps;
    return answer;
}

// The outcome is left at its default, kNoAnswer, and nType at 0.
ProtocolAnswer NoAnswer(std::string diagnostic, bool alwaysHttps) {
    ProtocolAnswer answer;
    answer.strDiagnostic = std::move(diagnostic);
    answer.bAlwaysHttps = alwaysHttps;
    return answer;
}

}  // namespace

bool IsHttpsProtocolType(int type) { return type == 1 || type == 3; }

bool RequestProtocolType(const ProtocolQuestion& question, const char* scheme, int& type,
                         std::string& diagnostic) {
    HttpCurl curl;
    curl.SetProxy(question.proxy);
    curl.SetTimeout(question.nTimeoutSeconds);
    curl.SetStallTimeout(question.nTimeoutSeconds);
    curl.SetBodyLimit(kMaxServerReplyBytes + 1);
    if (question.fnAbort) curl.SetAbortCheck(question.fnAbort);
    std::string response;
    std::string error;
    int status = 0;
    const std::string url = question.fnAddress ? question.fnAddress(scheme)
                                               : BuildServerRequestUrl(scheme, question.strServer,
                                                                       "get_protocol_type", {});
    if (!curl.Request(url, response, status, error)) {
        diagnostic = std::string("get_protocol_type over ") + scheme +
                     " failed: " + HttpCurl::EachFailureOnce(error);
        return false;
    }
    CServerReply reply;
    if (!reply.Parse(response)) {
        diagnostic = reply.GetDiagnostic();
        return false;
    }
    // `type` is written only when the whole RetCode is a number, so on each false return the
    // caller's value is untouched.
    if (!server_reply::ParseDecimal(reply.GetRetCode(), type)) {
        diagnostic = "get_protocol_type gave no number: [" + reply.GetRetCode().substr(0, 64) + "]";
        return false;
    }
    return true;
}

ProtocolAnswer AskProtocolType(const ProtocolQuestion& question) {
    const std::string& server = question.strServer;
    // Checked before the lookup and before an address is built, so text such as "host/path" gets
    // into neither.
    if (!IsServerAddressValid(server)) {
        return NoAnswer("not a host with an optional port: [" + server.substr(0, 256) + "]",
                        question.bSslChosen);
    }
    const CProtocolMemoryFile memory(question.strConfigDir);
    const std::optional<int> remembered = memory.Recall(server);
    // Only a remembered 1 or 3 binds the server to https. A 2 can be on file when the SSL choice
    // was set, and without that choice the server is then asked over http.
    const bool knownHttps = remembered && IsHttpsProtocolType(*remembered);
    std::string diagnostic;
    int type = 0;

    if (question.bSslChosen || knownHttps) {
        if (!RequestProtocolType(question, kHttps, type, diagnostic)) {
            // The refusal is for servers held to https by memory alone. With the SSL choice,
            // bAlwaysHttps already keeps the later requests on https, so a failure is merely no
            // answer.
            if (knownHttps && !question.bSslChosen) {
                return Refused(server, "it answered " + std::to_string(*remembered) +
                                           " over https before and gives no answer over https now");
            }
            return NoAnswer(diagnostic, true);
        }
        // With 3 remembered, an answer of 0 is refused but 1 is accepted, as both 1 and 3 mean
        // https. Remember then keeps the higher 3.
        if (!IsHttpsProtocolType(type) && knownHttps && !question.bSslChosen) {
            return Refused(server, "it answered " + std::to_string(*remembered) +
                                       " over https before and " + std::to_string(type) + " now");
        }
        if (!memory.Remember(server, type))
            V7_LOG_WARN("account",
                        "the protocol of %s was not remembered: it is asked again next time",
                        server.c_str());
        return Answered(type, question.bSslChosen);
    }

    // A server met for the first time: asked as before, over plain http.
    if (!RequestProtocolType(question, kHttp, type, diagnostic)) return NoAnswer(diagnostic, false);
    // An answer heard over plain http is not put into the memory, so the server counts as new next
    // time.
    if (!IsHttpsProtocolType(type)) return Answered(type, false);
    // It names https: the answer that counts, and is kept, is the one it gives there.
    int confirmed = 0;
    // `type` is 1 or 3 at this point, so the caller is still told to use https although the second
    // request failed. Nothing is remembered.
    if (!RequestProtocolType(question, kHttps, confirmed, diagnostic)) return Answered(type, false);
    // The https answer replaces the first one even when it is lower, but only 1 or 3 is remembered
    // from this path.
    if (IsHttpsProtocolType(confirmed) && !memory.Remember(server, confirmed))
        V7_LOG_WARN("account", "the protocol of %s was not remembered: it is asked again next time",
                    server.c_str());
    return Answered(confirmed, false);
}

#pragma once
// The protocol question (get_protocol_type) asked so that no one on the
// network can steer the scheme of the requests that follow:
//   - with the user's SSL choice, it is asked over https only, and every
//     request to the server goes over https whatever the answer;
//   - a server that answered over https before (CProtocolMemoryFile) is asked
//     over https only, and an answer that would lower the scheme to http, or
//     none at all, is refused: the caller sends nothing to the server;
//   - a server met for the first time is asked over plain http as before; when
//     it names https it is asked again over https, and that answer is kept.
// Every refusal is logged ("fell from https to http").

#include <functional>
#include <string>

#include "net/http/proxy_settings.h"

// True for the answers that put credentials on https (1 and 3).
[[nodiscard]] bool IsHttpsProtocolType(int type);

struct ProtocolQuestion {
    std::string strServer;    // host with an optional port; anything else is not asked
    bool bSslChosen = false;  // the user's SSL choice for this server
    ProxySettings proxy;
    int nTimeoutSeconds = 30;       // each request, connection included
    std::function<bool()> fnAbort;  // true ends a running request at once
    std::string strConfigDir;       // where the protocol memory lies
    // The question's address for a scheme ("https://"); BuildServerRequestUrl
    // with the server when not set.
    std::function<std::string(const char* scheme)> fnAddress;
};

enum class ProtocolOutcome {
    kAnswered,  // nType holds the answer
    kNoAnswer,  // nothing usable came back; nType is 0 (plain http, as before)
    kRefused,   // the scheme would fall from https to http: send nothing
};

struct ProtocolAnswer {
    ProtocolOutcome outcome = ProtocolOutcome::kNoAnswer;
    int nType = 0;
    // Every request to the server goes over https (the SSL choice).
    bool bAlwaysHttps = false;
    // Why there was no usable answer, for diagnostics.
    std::string strDiagnostic;
};

// Asks the question as above. The requests' addresses carry no secret.
[[nodiscard]] ProtocolAnswer AskProtocolType(const ProtocolQuestion& question);

// One get_protocol_type request over `scheme`: true with the RetCode read as a
// number; false with the reason. Exposed for the callers' tests.
[[nodiscard]] bool RequestProtocolType(const ProtocolQuestion& question, const char* scheme,
                                       int& type, std::string& diagnostic);

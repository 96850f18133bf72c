#pragma once
// The proxy values that a program hands to the request object, the downloader
// and the uploader, and the proxy entries that a proxy auto-configuration
// script proposes.

#include <string>
#include <vector>

// The six proxy values of the settings, in the order callers pass them on.
struct ProxySettings {
    std::string strServer;    // host, or host:port; empty keeps what is stored
    std::string strUserName;  // empty keeps what is stored
    std::string strPassword;  // empty keeps what is stored
    int nPort = 0;            // used when greater than 0
    // 1 HTTP 1.0, 2 SOCKS4, 3 SOCKS5, 4 SOCKS4A, 5 SOCKS5 with the host name
    // resolved by the proxy, any other value HTTP.
    int nKind = 0;
    // 0 no proxy, 2 manual, 1 and any other value the system's settings read
    // afresh at each transfer.
    int nUseType = 1;
};

// The group of the six values that an object keeps in members of its own.
inline ProxySettings MakeProxySettings(const std::string& server, const std::string& userName,
                                       const std::string& password, int port, int kind,
                                       int useType) {
    return ProxySettings{server, userName, password, port, kind, useType};
}

// One proposal of a proxy auto-configuration script, as handed to callers
// outside the library.
struct ProxyListEntry {
    std::string host;  // lower case
    int port = 0;      // 0 when the entry names none
    int type = 0;      // 1 SOCKS, 2 PROXY (an HTTP proxy)
};

// One entry of the proxy list of a request: the address as the script gives it
// (normally host:port) with a libcurl proxy type, or the direct marker.
struct ProxyCandidate {
    std::string strAddress;
    long nCurlType = 0;  // a CURLPROXY_* value
};

// The proxy text that means "connect without any proxy".
inline constexpr const char kDirectConnectMarker[] = "[HTTPCURLDIRECTCONNECT]";

// Splits a FindProxyForURL answer into the request's proxy list: PROXY entries
// become HTTP entries, SOCKS entries SOCKS4 entries, DIRECT the direct marker;
// other words are dropped. Order is kept.
std::vector<ProxyCandidate> SplitPacResult(const std::string& pacResult);

// Splits a FindProxyForURL answer into entries for callers outside the
// library: SOCKS (type 1) and PROXY (type 2) entries with host and port;
// DIRECT and unknown words give nothing.
std::vector<ProxyListEntry> ParseProxyListEntries(const std::string& pacResult);

// Maps a proxy kind of the settings to a libcurl proxy type.
long ProxyKindToCurlType(int kind);

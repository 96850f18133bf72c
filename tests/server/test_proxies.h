#pragma once
// Real proxies for the tests, started on loopback ports with configuration
// files of their own in a temporary folder: tinyproxy (HTTP proxy, optionally
// with Basic authentication) and dante's danted (SOCKS 4 and 5).

#include <string>
#include <vector>

#include "child_process.h"

namespace v7test {

class TinyProxy {
public:
    TinyProxy() = default;
    ~TinyProxy() { Stop(); }
    // Starts tinyproxy; with a user name, clients must send Basic credentials.
    // False with Error() naming the package when tinyproxy is missing.
    [[nodiscard]] bool Start(const std::string& user = std::string(), const std::string& password = std::string());
    void Stop() { m_process.Stop(); }
    const std::string& Error() const { return m_strError; }
    int Port() const { return m_nPort; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_nPort); }
    // Requests the proxy has handled since start (read from its log).
    int RequestCount() const;
    std::string LogText() const;

private:
    ChildProcess m_process;
    TempDir m_dir;
    int m_nPort = 0;
    std::string m_strError;
};

class DanteProxy {
public:
    DanteProxy() = default;
    ~DanteProxy() { Stop(); }
    // Starts danted for SOCKS 4, 4A, 5 and 5 with remote names, no
    // authentication. False with Error() naming the package when it is missing.
    [[nodiscard]] bool Start();
    void Stop() { m_process.Stop(); }
    const std::string& Error() const { return m_strError; }
    int Port() const { return m_nPort; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_nPort); }
    // Connections the proxy has passed on since start (read from its log).
    int ConnectCount() const;
    std::string LogText() const;

private:
    ChildProcess m_process;
    TempDir m_dir;
    int m_nPort = 0;
    std::string m_strError;
};

// A small SOCKS 4 and 4A proxy of our own (v7server/socks4.py), since danted
// does not serve SOCKS 4A names. Names in `names` ("name=address") resolve
// only here, which shows that the proxy, not the client, resolved them.
class Socks4Proxy {
public:
    Socks4Proxy() = default;
    ~Socks4Proxy() { Stop(); }
    [[nodiscard]] bool Start(const std::vector<std::string>& names = {});
    void Stop() { m_process.Stop(); }
    const std::string& Error() const { return m_strError; }
    int Port() const { return m_nPort; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_nPort); }
    // One "CONNECT name:port" line per request.
    std::string LogText() const;

private:
    ChildProcess m_process;
    TempDir m_dir;
    int m_nPort = 0;
    std::string m_strError;
};

}  // namespace v7test

#pragma once
// Real proxies for the tests, started on loopback ports with configuration
// files of their own in a temporary folder: tinyproxy (HTTP proxy, optionally
// with Basic authentication) and dante's danted (SOCKS 4 and 5).

#include <functional>
#include <string>
#include <vector>

#include "child_process.h"

namespace v7test {

// What the proxies below share: a program of their own on a loopback port,
// with its configuration and log in a temporary folder.
class LoopbackProxy {
public:
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    void Stop() { m_process.Stop(); }
    const std::string& Error() const { return m_strError; }
    int Port() const { return m_nPort; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_nPort); }

protected:
    LoopbackProxy() = default;
    ~LoopbackProxy() { Stop(); }

    // Starts the installed program `name` (false with Error() naming
    // `package` when it is missing) with the command line that `command`
    // makes for a free port, trying a few ports, since another process may
    // take one between picking and listening. The program writes its log to
    // `logName` in the folder; the error shows it when the program does not
    // come up.
    [[nodiscard]] bool StartOnFreePort(
        const std::string& name, const std::string& package, const std::string& logName,
        const std::function<std::vector<std::string>(const std::string& program, int port)>&
            command);

    ChildProcess m_process;
    TempDir m_dir;
    int m_nPort = 0;
    std::string m_strError;
};

class TinyProxy : public LoopbackProxy {
public:
    // Starts tinyproxy; with a user name, clients must send Basic credentials.
    // False with Error() naming the package when tinyproxy is missing.
    [[nodiscard]] bool Start(const std::string& user = std::string(),
                             const std::string& password = std::string());
    // Requests the proxy has handled since start (read from its log).
    int RequestCount() const;
    std::string LogText() const;
};

class DanteProxy : public LoopbackProxy {
public:
    // Starts danted for SOCKS 4, 4A, 5 and 5 with remote names, no
    // authentication. False with Error() naming the package when it is missing.
    [[nodiscard]] bool Start();
    // Connections the proxy has passed on since start (read from its log).
    int ConnectCount() const;
    std::string LogText() const;
};

// A small SOCKS 4 and 4A proxy of our own (v7server/socks4.py), since danted
// does not serve SOCKS 4A names. Names in `names` ("name=address") resolve
// only here, which shows that the proxy, not the client, resolved them.
class Socks4Proxy : public LoopbackProxy {
public:
    [[nodiscard]] bool Start(const std::vector<std::string>& names = {});
    // One "CONNECT name:port" line per request.
    std::string LogText() const;
};

}  // namespace v7test

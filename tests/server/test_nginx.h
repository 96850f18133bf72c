#pragma once
// nginx as a real web server for the transfer tests, started on a loopback
// port with a configuration of its own in a temporary folder, serving one
// folder of files. Its access log tells how many body bytes it sent.

#include <string>

#include "test_proxies.h"

namespace v7test {

class NginxServer : public LoopbackProxy {
public:
    // Serves `root`; `limitRate` ("20m", "512k") caps each connection's rate
    // when not empty. False with Error() naming the package when nginx is missing.
    [[nodiscard]] bool Start(const std::string& root, const std::string& limitRate = std::string());
    // Ends the server, dropping every connection, and starts it again on the
    // same port.
    [[nodiscard]] bool Restart();
    // The same, with `limitRate` in place of the rate it had (empty: none).
    [[nodiscard]] bool Restart(const std::string& limitRate);
    std::string Url(const std::string& path) const { return "http://" + Address() + path; }
    // Body bytes sent for requests of `path` (query left out), from the access
    // log. Connections still open are counted once nginx has closed them.
    long long BytesSent(const std::string& path) const;
    // The most requests of `path` that were served at the same time, from the
    // access log (to the millisecond).
    int PeakConcurrentRequests(const std::string& path) const;
    // Requests of `path` with the given status.
    int RequestCount(const std::string& path, int status) const;
    std::string LogText() const;

private:
    // Writes the configuration for the port and rate; its path.
    std::string WriteConf(int port, const std::string& limitRate);

    std::string m_strRoot;
    std::string m_strConf;
};

}  // namespace v7test

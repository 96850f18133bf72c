/*
 * Runs tinyproxy, Dante and a Python SOCKS 4 proxy as child processes on loopback, and reads their
 * logs to tell what passed through them. The first two are given their port: StartOnFreePort picks
 * one, lets a callback write the configuration and build the command line, and waits until the
 * port answers. The SOCKS 4 proxy picks its own port and prints it. Logs lie in each object's
 * temporary folder, so counts cover that object alone.
 */
#include "test_proxies.h"

#include <cstdlib>

#include <chrono>
#include <sstream>
#include <thread>

#include "test_server.h"

namespace v7test {
namespace {

// Counts lines, not occurrences: a line that holds the needle twice adds one.
int CountLines(const std::string& text, const std::string& needle) {
    std::istringstream in(text);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        if (line.find(needle) != std::string::npos) ++count;
    }
    return count;
}

// Some programs write their log a moment after they answered.
void SettleLog() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

}  // namespace

bool LoopbackProxy::StartOnFreePort(
    const std::string& name, const std::string& package, const std::string& logName,
    const std::function<std::vector<std::string>(const std::string& program, int port)>& command) {
    const std::string program = FindProgram(name);
    if (program.empty()) {
        m_strError = name + " not found (Debian package " + package + ")";
        return false;
    }
    // Another process can take the port between PickFreePort and the program's own bind, so each
    // try picks a new port and calls `command` again to have it written into the configuration.
    // Five tries of 5 s make about 25 s at most, besides the time for stopping.
    for (int tries = 0; tries < 5; ++tries) {
        m_nPort = PickFreePort();
        // A failed launch is not tried again, since another port would not change it.
        if (!m_process.Start(command(program, m_nPort), {}, m_dir.Path() + "/stderr.log",
                             m_strError))
            return false;
        if (WaitForPort(m_nPort, 5000)) return true;
        m_process.Stop();
    }
    // Standard error holds what the program said before it opened its log. A file that is not
    // there adds nothing.
    m_strError = name + " did not start: " + ReadFileText(m_dir.Path() + "/stderr.log") +
                 ReadFileText(m_dir.Path() + "/" + logName);
    return false;
}

bool TinyProxy::Start(const std::string& user, const std::string& password) {
    return StartOnFreePort(
        "tinyproxy", "tinyproxy", "tinyproxy.log", [&](const std::string& program, int port) {
            // RequestCount depends on the Info level: a level that left out the lines about
            // requests would make it return 0.
            std::ostringstream conf;
            conf << "Port " << port << "\n"
                 << "Listen 127.0.0.1\n"
                 << "Timeout 30\n"
                 << "MaxClients 100\n"
                 << "LogFile \"" << m_dir.Path() << "/tinyproxy.log\"\n"
                 << "LogLevel Info\n"
                 << "PidFile \"" << m_dir.Path() << "/tinyproxy.pid\"\n"
                 << "Allow 127.0.0.1\n"
                 << "DisableViaHeader No\n";
            // Without a user the proxy asks for no login.
            if (!user.empty()) conf << "BasicAuth " << user << " " << password << "\n";
            const std::string confPath = m_dir.Write("tinyproxy.conf", conf.str());
            // -d keeps tinyproxy in the foreground, so that the child started is the proxy itself
            // and Stop reaches it.
            return std::vector<std::string>{program, "-d", "-c", confPath};
        });
}

std::string TinyProxy::LogText() const { return ReadFileText(m_dir.Path() + "/tinyproxy.log"); }

int TinyProxy::RequestCount() const {
    SettleLog();
    return CountLines(LogText(), "Request (file descriptor");
}

bool DanteProxy::Start() {
    return StartOnFreePort(
        "danted", "dante-server", "danted.log", [&](const std::string& program, int port) {
            // ConnectCount depends on the "log: connect error" of the socks rule, which writes a
            // line for each connection passed. The client rule logs errors only.
            std::ostringstream conf;
            conf << "logoutput: " << m_dir.Path() << "/danted.log\n"
                 << "internal: 127.0.0.1 port = " << port << "\n"
                 << "external: 127.0.0.1\n"
                 << "clientmethod: none\n"
                 << "socksmethod: none\n"
                 << "user.privileged: root\n"
                 << "user.unprivileged: nobody\n"
                 << "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n  log: error\n}\n"
                 << "socks pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n  command: connect\n"
                 << "  protocol: tcp\n  log: connect error\n}\n";
            const std::string confPath = m_dir.Write("danted.conf", conf.str());
            // The server is not told to become a daemon, so it stays the child that Stop ends.
            return std::vector<std::string>{
                program, "-f", confPath, "-p", m_dir.Path() + "/danted.pid", "-N", "1"};
        });
}

std::string DanteProxy::LogText() const { return ReadFileText(m_dir.Path() + "/danted.log"); }

int DanteProxy::ConnectCount() const {
    SettleLog();
    // The number in the needle is the rule's: the configuration has a single socks rule, so its
    // passes are logged as rule 1. A second rule placed before it would change the number.
    return CountLines(LogText(), "pass(1): tcp/connect");
}

bool Socks4Proxy::Start(const std::vector<std::string>& names) {
    // The system's own python3 comes first, and one found by name is the fallback.
    std::string python = FindProgram("/usr/bin/python3");
    if (python.empty()) python = FindProgram("python3");
    if (python.empty()) {
        m_strError = "python3 not found (Debian package python3)";
        return false;
    }
    std::vector<std::string> argv{python, "-m", "v7server.socks4", "--log",
                                  m_dir.Path() + "/socks4.log"};
    for (const auto& name : names) {
        argv.push_back("--map");
        argv.push_back(name);
    }
    // PYTHONPATH lets "-m" find the v7server module, and the second entry keeps Python from
    // writing cache files beside the sources.
    if (!m_process.Start(argv, {"PYTHONPATH=" + TestServerModuleDir(), "PYTHONDONTWRITEBYTECODE=1"},
                         std::string(), m_strError)) {
        return false;
    }
    std::string line;
    // The first line tells the port: "PORT 40123" gives 40123, read from offset 5. Any other line,
    // or none within 10 s, leaves m_nPort as it was, and a value not above 0 counts as a failed
    // start.
    if (m_process.ReadLine(line, 10000) && line.compare(0, 5, "PORT ") == 0)
        m_nPort = std::atoi(line.c_str() + 5);
    if (m_nPort <= 0 || !WaitForPort(m_nPort, 5000)) {
        m_strError = "the SOCKS 4 proxy did not start";
        // The child may well be running without having told its port, so it is ended before the
        // failure is returned.
        Stop();
        return false;
    }
    return true;
}

// Waits for the log by itself, where the other two proxies wait in their counting methods.
std::string Socks4Proxy::LogText() const {
    SettleLog();
    return ReadFileText(m_dir.Path() + "/socks4.log");
}

}  // namespace v7test

#include "test_nginx.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "test_server.h"

namespace v7test {
namespace {

// One access-log line: "<uri> <status> <body bytes>".
struct LogLine {
    std::string strUri;
    int nStatus = 0;
    long long nBytes = 0;
};

template <typename Fn>
void ForEachLine(const std::string& text, Fn fn) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        LogLine entry;
        if (fields >> entry.strUri >> entry.nStatus >> entry.nBytes) fn(entry);
    }
}

}  // namespace

bool NginxServer::Start(const std::string& root, const std::string& limitRate) {
    return StartOnFreePort("nginx", "nginx-light", "error.log", [&](const std::string& program, int port) {
        const std::string dir = m_dir.Path();
        std::ostringstream conf;
        // As root its worker would otherwise run as nobody, who cannot read
        // the tests' private folders.
        if (::geteuid() == 0) conf << "user root;\n";
        conf << "daemon off;\n"
             << "master_process off;\n"
             << "worker_processes 1;\n"
             << "pid " << dir << "/nginx.pid;\n"
             << "error_log " << dir << "/error.log;\n"
             << "events { worker_connections 512; }\n"
             << "http {\n"
             << "  log_format v7 '$uri $status $body_bytes_sent';\n"
             << "  access_log " << dir << "/access.log v7;\n"
             << "  client_body_temp_path " << dir << "/body;\n"
             << "  proxy_temp_path " << dir << "/proxy;\n"
             << "  fastcgi_temp_path " << dir << "/fastcgi;\n"
             << "  uwsgi_temp_path " << dir << "/uwsgi;\n"
             << "  scgi_temp_path " << dir << "/scgi;\n"
             << "  sendfile on;\n"
             << "  open_file_cache off;\n"
             << "  server {\n"
             << "    listen 127.0.0.1:" << port << ";\n"
             << "    root " << root << ";\n";
        if (!limitRate.empty()) conf << "    limit_rate " << limitRate << ";\n";
        conf << "  }\n"
             << "}\n";
        m_strConf = m_dir.Write("nginx.conf", conf.str());
        return std::vector<std::string>{program, "-p", dir, "-c", m_strConf, "-e", dir + "/error.log"};
    });
}

bool NginxServer::Restart() {
    m_process.Stop();
    const std::string program = FindProgram("nginx");
    const std::string dir = m_dir.Path();
    // The port was ours a moment ago; another process taking it in between
    // fails the restart, which the test then reports.
    for (int tries = 0; tries < 20; ++tries) {
        if (!m_process.Start({program, "-p", dir, "-c", m_strConf, "-e", dir + "/error.log"}, {},
                             dir + "/stderr.log", m_strError)) {
            return false;
        }
        if (WaitForPort(m_nPort, 2000)) return true;
        m_process.Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    m_strError = "nginx did not start again: " + ReadFileText(dir + "/error.log");
    return false;
}

std::string NginxServer::LogText() const {
    return ReadFileText(m_dir.Path() + "/access.log");
}

long long NginxServer::BytesSent(const std::string& path) const {
    long long bytes = 0;
    ForEachLine(LogText(), [&](const LogLine& line) {
        if (line.strUri == path) bytes += line.nBytes;
    });
    return bytes;
}

int NginxServer::RequestCount(const std::string& path, int status) const {
    int count = 0;
    ForEachLine(LogText(), [&](const LogLine& line) {
        if (line.strUri == path && line.nStatus == status) ++count;
    });
    return count;
}

}  // namespace v7test

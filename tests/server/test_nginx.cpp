/*
 * Runs nginx as a child process with a configuration written into a temporary folder, and answers
 * questions about its traffic by parsing the access log anew at each call. Start writes the
 * configuration for each port it tries, while Restart keeps the port and the file's path. The log
 * format in WriteConf and the parsers must agree on the order of fields: URI, status, body bytes,
 * end time, duration. nginx appends to the log, so the figures cover restarts too.
 */
#include "test_nginx.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "test_server.h"

namespace v7test {
namespace {

// One access-log line: "<uri> <status> <body bytes>".
struct LogLine {
    std::string strUri;
    int nStatus = 0;
    long long nBytes = 0;
};

// Calls `fn` with the first three fields of each line and ignores the time fields after them. A
// line where the three do not parse is skipped.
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
    // Set before StartOnFreePort, whose callback runs WriteConf, which reads it. The callback runs
    // again for each port tried, so the file always names the current one.
    m_strRoot = root;
    return StartOnFreePort(
        "nginx", "nginx-light", "error.log", [&](const std::string& program, int port) {
            const std::string dir = m_dir.Path();
            return std::vector<std::string>{
                program, "-p", dir, "-c", WriteConf(port, limitRate), "-e", dir + "/error.log"};
        });
}

std::string NginxServer::WriteConf(int port, const std::string& limitRate) {
    const std::string dir = m_dir.Path();
    std::ostringstream conf;
    // As root its worker would otherwise run as nobody, who cannot read
    // the tests' private folders.
    if (::geteuid() == 0) conf << "user root;\n";
    // In the foreground and as a single process, nginx is itself the child that m_process holds,
    // so stopping that child drops every connection. The temporary paths below keep nginx from
    // using its built-in folders, which the test's user may not be able to write to.
    conf << "daemon off;\n"
         << "master_process off;\n"
         << "worker_processes 1;\n"
         << "pid " << dir << "/nginx.pid;\n"
         << "error_log " << dir << "/error.log;\n"
         << "events { worker_connections 512; }\n"
         << "http {\n"
         << "  log_format v7 '$uri $status $body_bytes_sent $msec $request_time';\n"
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
         << "    root " << m_strRoot << ";\n";
    // Without this line nginx sends at full speed.
    if (!limitRate.empty()) conf << "    limit_rate " << limitRate << ";\n";
    conf << "  }\n"
         << "}\n";
    m_strConf = m_dir.Write("nginx.conf", conf.str());
    return m_strConf;
}

bool NginxServer::Restart(const std::string& limitRate) {
    // The running server read its configuration when it started, so the file can be replaced under
    // it; the restart then picks up the new rate.
    WriteConf(m_nPort, limitRate);
    return Restart();
}

bool NginxServer::Restart() {
    // Has to come before Start, which overwrites the pid and the pipe of a child still held.
    m_process.Stop();
    const std::string program = FindProgram("nginx");
    const std::string dir = m_dir.Path();
    // The port was ours a moment ago; another process taking it in between
    // fails the restart, which the test then reports.
    for (int tries = 0; tries < 20; ++tries) {
        // A program that cannot be launched ends the restart at once. One that runs but does not
        // open its port within 2 s is stopped and tried again after 100 ms, so 20 tries take about
        // 42 s at most, besides the time for stopping.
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

std::string NginxServer::LogText() const { return ReadFileText(m_dir.Path() + "/access.log"); }

long long NginxServer::BytesSent(const std::string& path) const {
    long long bytes = 0;
    ForEachLine(LogText(), [&](const LogLine& line) {
        // The logged size leaves out the response headers, so the sum can be compared with file
        // sizes. The path must match exactly, without a query.
        if (line.strUri == path) bytes += line.nBytes;
    });
    return bytes;
}

int NginxServer::PeakConcurrentRequests(const std::string& path) const {
    // Each line ends with the request's end (seconds, to the millisecond) and
    // its length: the largest number of requests of `path` whose spans overlap.
    std::vector<std::pair<long long, int>> edges;
    std::istringstream in(LogText());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string uri;
        int status = 0;
        long long bytes = 0;
        double end = 0, length = 0;
        if (!(fields >> uri >> status >> bytes >> end >> length) || uri != path) continue;
        // Adding 0.5 rounds to the nearest millisecond, as a decimal such as 12.345 may be held
        // slightly too low and be cut to 12344. An end of 12.345 with a length of 0.045 gives a
        // span from 12300 to 12345.
        const long long endMs = static_cast<long long>(end * 1000.0 + 0.5);
        const long long startMs = endMs - static_cast<long long>(length * 1000.0 + 0.5);
        edges.emplace_back(startMs, 1);
        edges.emplace_back(endMs, -1);  // at the same millisecond an end comes before a start
    }
    // Pairs sort by time, then by the second number, so -1 comes before 1. Spans 100-200 and
    // 200-300 thus give a peak of 1, while 100-200 and 150-300 give 2.
    std::sort(edges.begin(), edges.end());
    int running = 0, peak = 0;
    for (const auto& edge : edges) {
        running += edge.second;
        peak = std::max(peak, running);
    }
    return peak;
}

int NginxServer::RequestCount(const std::string& path, int status) const {
    int count = 0;
    ForEachLine(LogText(), [&](const LogLine& line) {
        if (line.strUri == path && line.nStatus == status) ++count;
    });
    return count;
}

}  // namespace v7test

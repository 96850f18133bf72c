/*
 * Runs the Python test server as a child process and talks to it over HTTP with libcurl. Start
 * builds the command line, waits for the line that reports the port, then pings until the server
 * answers; the control calls, scripting, counting and log reading, depend on that port and so come
 * after Start. They share one request function that treats only a completed transfer with status
 * 200 as success. The child's standard error goes to a file that Start quotes in its error text
 * and Stop prints and removes.
 */
#include "test_server.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

#include "test_paths.h"

namespace v7test {
namespace {

// Returning the full byte count tells libcurl that the block was taken; any other number makes it
// abort the transfer with a write error.
size_t AppendReply(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

std::string PythonProgram() {
    // Debian's interpreter first: the server needs the standard library only.
    for (const char* candidate : {"/usr/bin/python3", "python3"}) {
        const std::string found = FindProgram(candidate);
        if (!found.empty()) return found;
    }
    return {};
}

}  // namespace

std::string TestServerModuleDir() { return SourceDir() + "/tests/server"; }

TestServer::TestServer(TestServerOptions options) : m_options(std::move(options)) {
    static std::once_flag once;
    // The global setup of libcurl runs once per process, however many servers the tests construct.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

TestServer::~TestServer() { Stop(); }

bool TestServer::Start() {
    const std::string python = PythonProgram();
    if (python.empty()) {
        m_strError = "python3 not found (Debian package python3)";
        return false;
    }
    std::vector<std::string> argv{python, "-m", "v7server"};
    if (!m_options.root.empty()) {
        argv.push_back("--root");
        argv.push_back(m_options.root);
    }
    if (m_options.https) {
        if (FindProgram("openssl").empty()) {
            m_strError = "openssl not found (Debian package openssl)";
            return false;
        }
        argv.push_back("--https");
        argv.push_back(m_tlsDir.Path());
    }
    argv.insert(argv.end(), m_options.extraArgs.begin(), m_options.extraArgs.end());
    if (!m_process.Start(argv, {"PYTHONPATH=" + TestServerModuleDir(), "PYTHONDONTWRITEBYTECODE=1"},
                         StderrPath(), m_strError)) {
        return false;
    }
    std::string line;
    // Making the TLS keys takes a moment.
    while (m_process.ReadLine(line, 20000)) {
        if (line.compare(0, 5, "PORT ") == 0) {
            m_nPort = std::atoi(line.c_str() + 5);
            break;
        }
    }
    if (m_nPort <= 0) {
        m_strError = std::string("the test server did not report its port: ") +
                     (m_process.OutputClosed() ? m_process.HowItEnded(5000)
                                               : "it wrote no PORT line in 20 s") +
                     StderrSaid();
        Stop();
        return false;
    }
    std::string reply;
    // An open port may not serve requests yet, so ping is tried up to 100 times, and only the
    // exact reply "pong" counts.
    for (int i = 0; i < 100; ++i) {
        if (Control("ping", std::string(), reply) && reply == "pong") return true;
    }
    m_strError =
        "the test server does not answer on port " + std::to_string(m_nPort) + StderrSaid();
    Stop();
    return false;
}

void TestServer::Stop() {
    // The process ends first, so that the file read next holds all it wrote.
    m_process.Stop();
    // A traceback of a request the server could not serve shows with the test's output.
    const std::string text = StderrText();
    // Text that Start already quoted in the error is not printed a second time.
    if (!text.empty() && m_strError.find(text) == std::string::npos) {
        std::fprintf(stderr, "the test server's standard error:\n%s\n", text.c_str());
    }
    // With the file gone, a second Stop, such as the destructor's after an explicit one, does not
    // print the same text again.
    if (!StderrPath().empty()) std::remove(StderrPath().c_str());
}

std::string TestServer::StderrPath() const {
    // Inherited when the folder could not be made.
    return m_logDir.Path().empty() ? std::string() : m_logDir.Path() + "/stderr.log";
}

std::string TestServer::StderrSaid() const {
    const std::string text = StderrText();
    return text.empty() ? "; it wrote nothing to its standard error"
                        : "; its standard error:\n" + text;
}

std::string TestServer::StderrText() const {
    return StderrPath().empty() ? std::string() : ReadFileText(StderrPath());
}

std::string TestServer::BaseUrl() const {
    return std::string(m_options.https ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(m_nPort);
}

std::string TestServer::CaFile() const {
    return m_options.https ? m_tlsDir.Path() + "/ca.pem" : std::string();
}

bool TestServer::Control(const std::string& name, const std::string& body, std::string& reply) {
    reply.clear();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return false;
    const std::string url = Url("/__control/" + name);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps proxy variables in the environment from diverting the control requests away from the
    // loopback port.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    const std::string ca = CaFile();
    if (!ca.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    // Setting the post fields turns the request into a POST. Script and reset are sent that way
    // even with an empty body, while ping, count and log go out as GET.
    if (!body.empty() || name == "script" || name == "reset") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    long status = 0;
    const bool ok = curl_easy_perform(curl) == CURLE_OK &&
                    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                    status == 200;
    curl_easy_cleanup(curl);
    return ok;
}

bool TestServer::Script(const std::string& ruleJson) {
    std::string reply;
    return Control("script", ruleJson, reply);
}

bool TestServer::Reset() {
    std::string reply;
    return Control("reset", std::string(), reply);
}

int TestServer::Count(const std::string& path) {
    std::string reply;
    // The path travels as a query value, so "/x" is asked for as "count?path=%2Fx". An empty path
    // sends no query, which asks about all requests.
    char* escaped = curl_easy_escape(nullptr, path.c_str(), static_cast<int>(path.size()));
    const std::string query = path.empty() ? std::string() : std::string("?path=") + escaped;
    curl_free(escaped);
    if (!Control("count" + query, std::string(), reply)) return -1;
    return std::atoi(reply.c_str());
}

std::string TestServer::Log(const std::string& path) {
    std::string reply;
    char* escaped = curl_easy_escape(nullptr, path.c_str(), static_cast<int>(path.size()));
    const std::string query = path.empty() ? std::string() : std::string("?path=") + escaped;
    curl_free(escaped);
    Control("log" + query, std::string(), reply);
    return reply;
}

std::string TestServer::Quote(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

}  // namespace v7test

// Requests per second of many small GETs against one loopback server, ours
// beside one curl process making the same requests, two ways:
//   - a fresh connection per request: a new HttpCurl object each time, and
//     curl with --next between the requests and "Connection: close";
//   - one connection for all: one HttpCurl object used again (it keeps its
//     connection), and curl with all the URLs in one run.
// The curl process is timed from its start to its exit.
//
//   bench_request [requests, default 500]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "child_process.h"
#include "net/http/http_curl.h"
#include "test_server.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Print(const char* label, int requests, int failures, double seconds) {
    const double rate = seconds > 0 ? requests / seconds : 0.0;
    std::printf("%-44s %6d requests %4d failed %8.3f s %9.1f req/s\n", label, requests, failures, seconds, rate);
    return failures == 0 ? rate : 0.0;
}

bool Fetch(HttpCurl& http, const std::string& url) {
    std::string response;
    int status = 0;
    std::string error;
    return http.Request(url, response, status, error) && status == 200 && response.size() == 512;
}

// One curl process for every request, from a config file; false when it fails.
double RunCurl(const std::string& curl, const std::string& config, int requests, const char* label) {
    const std::string command = "'" + curl + "' -s -f --noproxy '*' -K '" + config + "'";
    const auto start = Clock::now();
    const int rc = std::system(command.c_str());
    return Print(label, requests, rc == 0 ? 0 : requests, Seconds(start));
}

}  // namespace

int main(int argc, char** argv) {
    const int requests = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    v7test::TempDir root;
    root.Write("small.txt", std::string(512, 'x'));
    v7test::TestServer server({root.Path(), false, {}});
    if (!server.Start()) {
        std::fprintf(stderr, "cannot start the test server: %s\n", server.Error().c_str());
        return 1;
    }
    const std::string url = server.Url("/small.txt");
    std::printf("%d GETs of a 512-byte text file from %s\n\n", requests, server.BaseUrl().c_str());

    const std::string curl = v7test::FindProgram("curl");
    if (curl.empty()) std::printf("curl not found (Debian package curl); ours alone\n");
    const std::string freshConfig = root.Path() + "/fresh.cfg";
    const std::string reusedConfig = root.Path() + "/reused.cfg";
    {
        std::ofstream fresh(freshConfig);
        std::ofstream reused(reusedConfig);
        for (int i = 0; i < requests; ++i) {
            if (i > 0) fresh << "next\n";
            fresh << "noproxy = \"*\"\nheader = \"Connection: close\"\nurl = \"" << url
                  << "\"\noutput = \"/dev/null\"\n";
            reused << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
        }
    }

    HttpCurl::GlobalInit();
    double ourFresh = 0, ourReused = 0, curlFresh = 0, curlReused = 0;
    {
        int failures = 0;
        const auto start = Clock::now();
        for (int i = 0; i < requests; ++i) {
            HttpCurl http;
            http.SetProxyUseType(0);
            if (!Fetch(http, url)) ++failures;
        }
        ourFresh = Print("ours, a new HttpCurl per request", requests, failures, Seconds(start));
    }
    if (!curl.empty()) curlFresh = RunCurl(curl, freshConfig, requests, "curl --next, Connection: close");
    {
        HttpCurl http;
        http.SetProxyUseType(0);
        int failures = 0;
        const auto start = Clock::now();
        for (int i = 0; i < requests; ++i) {
            if (!Fetch(http, url)) ++failures;
        }
        ourReused = Print("ours, one HttpCurl for all", requests, failures, Seconds(start));
    }
    if (!curl.empty()) curlReused = RunCurl(curl, reusedConfig, requests, "curl, one connection");
    HttpCurl::GlobalCleanup();

    if (curlFresh > 0 && curlReused > 0) {
        std::printf("\nours / curl: fresh connections %.2f x, one connection %.2f x (request rates)\n",
                    ourFresh / curlFresh, ourReused / curlReused);
    }
    return ourFresh > 0 && ourReused > 0 ? 0 : 1;
}

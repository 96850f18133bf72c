// Requests per second of many small GETs against one loopback server: ours
// (one HttpCurl request each, a fresh connection every time, as callers use it)
// beside the curl tool making the same requests, once with one process per
// request and once with one process for all of them (connection reused).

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

void Print(const char* label, int requests, int failures, double seconds) {
    std::printf("%-46s %6d requests %4d failed %8.3f s %9.1f req/s\n", label, requests, failures, seconds,
                seconds > 0 ? requests / seconds : 0.0);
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

    HttpCurl::GlobalInit();
    {
        HttpCurl http;
        http.SetProxyUseType(0);
        int failures = 0;
        const auto start = Clock::now();
        for (int i = 0; i < requests; ++i) {
            std::string response;
            int status = 0;
            std::string error;
            if (!http.Request(url, response, status, error) || response.size() != 512) ++failures;
        }
        Print("HttpCurl::Request (new connection each)", requests, failures, Seconds(start));
    }

    const std::string curl = v7test::FindProgram("curl");
    if (curl.empty()) {
        std::printf("curl tool not found (Debian package curl); nothing to compare with\n");
        return 0;
    }
    {
        // Starting a process dominates here; a sample is enough.
        const int sample = std::min(requests, 100);
        int failures = 0;
        const std::string command = "'" + curl + "' -s -f --noproxy '*' -o /dev/null '" + url + "'";
        const auto start = Clock::now();
        for (int i = 0; i < sample; ++i) {
            if (std::system(command.c_str()) != 0) ++failures;
        }
        Print("curl tool, one process per request", sample, failures, Seconds(start));
    }
    {
        const std::string config = root.Path() + "/curl.cfg";
        {
            std::ofstream out(config);
            for (int i = 0; i < requests; ++i) out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
        }
        const std::string command = "'" + curl + "' -s -f --noproxy '*' -K '" + config + "'";
        const auto start = Clock::now();
        const int rc = std::system(command.c_str());
        Print("curl tool, one process (connection reused)", requests, rc == 0 ? 0 : requests, Seconds(start));
    }
    HttpCurl::GlobalCleanup();
    return 0;
}

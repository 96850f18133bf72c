// Requests per second of many small GETs against one loopback server, ours
// beside one curl process making the same requests, two ways:
//   - a fresh connection per request: a new HttpCurl object each time, and
//     curl with --next between the requests and "Connection: close";
//   - one connection for all: one HttpCurl object used again (it keeps its
//     connection), and curl with all the URLs in one run.
// The curl process is timed from its start to its exit. The four ways take
// turns over several rounds; the medians are compared.
//
//   bench_request [--rounds N] [requests, default 500] [rounds, default 5]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "child_process.h"
#include "net/http/http_curl.h"
#include "test_server.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Print(const char* label, int requests, int failures, double seconds) {
    const double rate = seconds > 0 ? requests / seconds : 0.0;
    std::printf("%-44s %6d requests %4d failed %8.3f s %9.1f req/s\n", label, requests, failures,
                seconds, rate);
    return failures == 0 ? rate : 0.0;
}

bool Fetch(HttpCurl& http, const std::string& url) {
    std::string response;
    int status = 0;
    std::string error;
    return http.Request(url, response, status, error) && status == 200 && response.size() == 512;
}

// One curl process for every request, from a config file; false when it fails.
double RunCurl(const std::string& curl, const std::string& config, int requests,
               const char* label) {
    const std::string command = "'" + curl + "' -s -f --noproxy '*' -K '" + config + "'";
    const auto start = Clock::now();
    const int rc = std::system(command.c_str());
    return Print(label, requests, rc == 0 ? 0 : requests, Seconds(start));
}

}  // namespace

int main(int argc, char** argv) {
    const int roundsOption = v7bench::TakeRounds(argc, argv, 0, 1, 200);
    const int requests = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const int rounds = roundsOption > 0 ? roundsOption
                       : argc > 2       ? std::max(1, std::atoi(argv[2]))
                                        : 5;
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
    // Each round runs the four ways in an order turned by one from the last
    // round's, so that none is always first after the server has rested.
    auto runOursFresh = [&] {
        int failures = 0;
        const auto start = Clock::now();
        for (int i = 0; i < requests; ++i) {
            HttpCurl http;
            http.SetProxyUseType(0);
            if (!Fetch(http, url)) ++failures;
        }
        return Print("ours, a new HttpCurl per request", requests, failures, Seconds(start));
    };
    auto runOursReused = [&] {
        HttpCurl http;
        http.SetProxyUseType(0);
        int failures = 0;
        const auto start = Clock::now();
        for (int i = 0; i < requests; ++i) {
            if (!Fetch(http, url)) ++failures;
        }
        return Print("ours, one HttpCurl for all", requests, failures, Seconds(start));
    };
    std::vector<double> ourFresh, ourReused, curlFresh, curlReused;
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %d\n", round + 1);
        for (int k = 0; k < 4; ++k) {
            switch ((k + round) % 4) {
                case 0:
                    ourFresh.push_back(runOursFresh());
                    break;
                case 1:
                    if (!curl.empty())
                        curlFresh.push_back(
                            RunCurl(curl, freshConfig, requests, "curl --next, Connection: close"));
                    break;
                case 2:
                    ourReused.push_back(runOursReused());
                    break;
                default:
                    if (!curl.empty())
                        curlReused.push_back(
                            RunCurl(curl, reusedConfig, requests, "curl, one connection"));
                    break;
            }
        }
    }
    HttpCurl::GlobalCleanup();

    // A round with a failure counts as a rate of 0, which the median shows.
    const double oursFreshRate = Median(ourFresh), oursReusedRate = Median(ourReused);
    std::printf("\nmedians of %d rounds (req/s): ours fresh %.1f, ours reused %.1f", rounds,
                oursFreshRate, oursReusedRate);
    if (!curlFresh.empty()) {
        const double curlFreshRate = Median(curlFresh), curlReusedRate = Median(curlReused);
        std::printf(", curl fresh %.1f, curl reused %.1f\n", curlFreshRate, curlReusedRate);
        if (curlFreshRate > 0 && curlReusedRate > 0) {
            std::printf(
                "ours / curl: fresh connections %.2f x, one connection %.2f x (request rates)\n",
                oursFreshRate / curlFreshRate, oursReusedRate / curlReusedRate);
        }
    } else {
        std::printf("\n");
    }
    return oursFreshRate > 0 && oursReusedRate > 0 ? 0 : 1;
}

// Time to a chosen stream server when five servers answer after 100, 500,
// 1000, 1500 and 2000 ms (one loopback stand-in plays them all): the core's
// parallel probes, the same five requests one after another, and curl asking
// the five in parallel (-Z), which ends with the slowest answer. Medians over
// the rounds.
//
//   bench_stream_choice [--rounds N] [rounds, default 5]

#include <stdlib.h>
#include <unistd.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "child_process.h"
#include "logic/core/conf_config.h"
#include "opr/opr_core.h"
#include "opr/opr_request.h"
#include "test_server.h"

namespace {

using Clock = std::chrono::steady_clock;
// The slowest comes first and the 100 ms one sits in the middle, so taking the first entry of the
// list would not give the quickest answer. Together they make 5100 ms, the floor for asking them
// one after another.
const int kDelays[] = {2000, 1500, 100, 1000, 500};

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Sorts its own copy, so the rounds keep their order. An even count gives the mean of the two
// middle values: 1, 2, 3, 4 gives 2.5, where v7bench::Median would give 3. No values give 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// All five scripted answers carry this same body, so they differ in their delay alone.
std::string ImageReply() {
    return "<VelMsg><RetCode>1</RetCode><Records><Record "
           "Index=\"0\"><Status>1</Status></Record></Records></VelMsg>";
}

}  // namespace

int main(int argc, char** argv) {
    // Runs before argv[1] is read, because it takes the option out of argv. The fallback 0 lies
    // below the allowed 1 to 200, so it can only mean that the option was absent.
    const int roundsOption = v7bench::TakeRounds(argc, argv, 0, 1, 200);
    const int rounds = roundsOption > 0 ? roundsOption
                       : argc > 1       ? std::max(1, std::atoi(argv[1]))
                                        : 5;
    // A writable array, since mkdtemp replaces the X's in place. HOME is pointed there before
    // wxInitialize, so that whatever looks up the home folder later finds an empty one.
    char pattern[] = "/tmp/v7-bench-stream-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    ::setenv("HOME", pattern, 1);
    if (!wxInitialize()) return 1;

    v7test::TestServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "%s\n", server.Error().c_str());
        return 1;
    }
    const std::string address = "127.0.0.1:" + std::to_string(server.Port());
    std::string list;
    std::vector<std::string> urls;
    // One address plays all five servers, so the waittime parameter alone selects the script. The
    // stall is given in seconds: 1500 becomes 1.500000.
    for (int delay : kDelays) {
        if (!server.Script(
                R"({"path": "/morvanex-me/v7/ci/default.asp", "params": {"waittime": ")" +
                std::to_string(delay) + R"("}, "body": )" +
                v7test::TestServer::Quote(ImageReply()) + R"(, "fault": {"stall": )" +
                std::to_string(delay / 1000.0) + "}}")) {
            return 1;
        }
        list += "<AS><IP>" + address + "</IP><GatewayIP>gw" + std::to_string(delay) +
                "</GatewayIP><AccessType>as</AccessType><WaitTime>" + std::to_string(delay) +
                "</WaitTime></AS>";
        // The same path and waittime as in the script above, so curl meets the same stalls; %5F is
        // an escaped underscore.
        urls.push_back("http://" + address +
                       "/morvanex-me/v7/ci/default.asp?functionid=opr%5Fconf%5Fimage&waittime=" +
                       std::to_string(delay));
    }
    const std::string reply = "<VelMsg><RetCode>1</RetCode><Records><Record Index=\"0\"><ASs>" +
                              list + "</ASs></Record></Records></VelMsg>";
    if (!server.Script(
            R"({"path": "/morvanex-idm/v7/ci/default.asp", "params": {"functionid": "opr_conf"}, "body": )" +
            v7test::TestServer::Quote(reply) + "}")) {
        return 1;
    }
    meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
    session.SetServer(wxString::FromUTF8(address));
    meetingdesk::ConfigHolder::Instance()->GetGeneral().SetProxyUseType(0);
    meetingdesk::SetOprProtocolType(0);

    std::vector<double> parallel, sequential, curl;
    for (int round = 0; round < rounds; ++round) {
        {
            // A new core each round, set up before the clock starts: the figure covers the wait
            // for a result, without DoOpr and StartOpr.
            meetingdesk::COPRCore core;
            int status = 0;
            if (!core.DoOpr(status, false) || !core.StartOpr()) return 1;
            const Clock::time_point start = Clock::now();
            if (!core.WaitforOPRResult(30000)) return 1;
            parallel.push_back(Seconds(start));
        }
        {
            const Clock::time_point start = Clock::now();
            // Goes through the whole list without stopping at the first success, so a round takes
            // about 5.1 s.
            for (int delay : kDelays) {
                meetingdesk::COPRRequest request;
                int status = 0;
                wxString text;
                if (!request.OprConfImage(wxString::FromUTF8(address), "as", delay, status, text))
                    return 1;
            }
            sequential.push_back(Seconds(start));
        }
        {
            std::vector<std::string> args = {"curl", "-s", "--no-progress-meter", "-Z"};
            // Each -o serves one URL, so it is repeated for every one.
            for (const std::string& url : urls) {
                args.push_back(url);
                args.push_back("-o");
                args.push_back("/dev/null");
            }
            const Clock::time_point start = Clock::now();
            v7test::ChildProcess child;
            std::string error;
            int waitStatus = 0;
            if (child.Start(args, {}, std::string(), error)) {
                while (!child.Ended(waitStatus) && Seconds(start) < 60) ::usleep(1000);
                curl.push_back(Seconds(start));
            }
        }
    }
    std::printf("%-48s %8.3f s\n", "parallel probes, first acceptor (ours)", Median(parallel));
    std::printf("%-48s %8.3f s\n", "the same requests one after another (ours)",
                Median(sequential));
    // Empty when curl could not be started in any round; the line is then left out instead of
    // showing a median of 0.
    if (!curl.empty())
        std::printf("%-48s %8.3f s\n", "curl -Z, all five in parallel", Median(curl));
    server.Stop();
    wxUninitialize();
    std::error_code ignored;
    // The error_code overload does not throw on a file system error, so a failed cleanup leaves
    // the exit status at 0.
    std::filesystem::remove_all(pattern, ignored);
    return 0;
}

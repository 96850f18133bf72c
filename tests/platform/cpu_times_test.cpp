// The processor times of the load chart: the two /proc lines read apart
// (names with spaces and parentheses, short or foreign lines), the files of
// this machine, and the loads the meter makes of two readings, with the
// first, unreadable and backward readings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/process/cpu_times.h"
#include "wait_until.h"
#include "test_temp.h"

using namespace v7::platform;

namespace {

struct StatCase {
    const char* name;
    const char* text;
    bool ok;
    uint64_t own;
};

class ProcessStat : public ::testing::TestWithParam<StatCase> {};

TEST_P(ProcessStat, GivesUserPlusSystemTime) {
    uint64_t own = 12345;
    EXPECT_EQ(ParseProcessStatTimes(GetParam().text, &own), GetParam().ok);
    if (GetParam().ok) {
        EXPECT_EQ(own, GetParam().own);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ProcessStat,
    ::testing::Values(
        StatCase{
            "Plain",
            "4242 (meetingdesk) S 1 4242 4242 0 -1 4194560 900 0 3 0 150 37 0 0 20 0 9 0 1000 1 1\n",
            true, 187},
        StatCase{"NameWithSpacesAndParentheses",
                 "7 (a b) c) (d) R 1 7 7 0 -1 0 0 0 0 0 5 6 0 0 20 0 1 0 9 1 1", true, 11},
        StatCase{"Short", "7 (x) R 1 7 7 0 -1 0 0 0 0 0 5", false, 0},
        StatCase{"NotANumber", "7 (x) R 1 7 7 0 -1 0 0 0 0 0 five 6 0", false, 0},
        StatCase{"NoName", "7 x R 1 7 7 0 -1 0 0 0 0 0 5 6 0 0", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct CpuLineCase {
    const char* name;
    const char* text;
    bool ok;
    uint64_t total;
    uint64_t idle;
};

class SystemStat : public ::testing::TestWithParam<CpuLineCase> {};

TEST_P(SystemStat, GivesTheSumLinesTotalAndIdleTime) {
    uint64_t total = 1, idle = 1;
    EXPECT_EQ(ParseSystemCpuLine(GetParam().text, &total, &idle), GetParam().ok);
    if (!GetParam().ok) return;
    EXPECT_EQ(total, GetParam().total);
    EXPECT_EQ(idle, GetParam().idle);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SystemStat,
    ::testing::Values(
        // Guest time is already in user and nice; it is not counted twice.
        CpuLineCase{"TenFields",
                    "cpu  100 5 50 800 20 1 2 3 40 0\ncpu0 50 2 25 400 10 0 1 1 20 0\n", true, 981,
                    820},
        CpuLineCase{"FourFields", "cpu 10 0 10 80\n", true, 100, 80},
        CpuLineCase{"OnlyPerProcessorLines", "cpu0 10 0 10 80\n", false, 0, 0},
        CpuLineCase{"TooShort", "cpu 10 0 10\n", false, 0, 0},
        CpuLineCase{"NotANumber", "cpu 10 x 10 80\n", false, 0, 0},
        // Ticks no machine counts up to are no reading (and cannot overflow the sum).
        CpuLineCase{"Huge", "cpu 9999999999999999999 0 10 80\n", false, 0, 0},
        CpuLineCase{"Largest", "cpu 72057594037927936 0 0 72057594037927936\n", true,
                    144115188075855872ull, 72057594037927936ull}),
    [](const auto& info) { return std::string(info.param.name); });

class ProcFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7-cpu-times-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    std::string m_dir;
};

TEST_F(ProcFiles, AreReadFromTheirFirstLines) {
    CProcCpuTimesSource source(
        Write("self", "1 (p) S 1 1 1 0 -1 0 0 0 0 0 30 12 0 0 20 0 1 0 5 1 1\n"),
        Write("stat", "cpu 10 0 10 80 0 0 0 0 0 0\nintr 1 2 3\n"));
    CpuTimes times;
    ASSERT_TRUE(source.Read(&times));
    EXPECT_EQ(times.nOwn, 42u);
    EXPECT_EQ(times.nTotal, 100u);
    EXPECT_EQ(times.nIdle, 80u);

    CProcCpuTimesSource missing(m_dir + "/none", m_dir + "/stat");
    EXPECT_FALSE(missing.Read(&times));
    CProcCpuTimesSource foreign(Write("other", "not a stat line\n"), m_dir + "/stat");
    EXPECT_FALSE(foreign.Read(&times));
}

TEST(CpuTimes, ThisMachinesFilesShowThisProcessWorking) {
    EXPECT_GE(ProcessorCount(), 1);
    CProcCpuTimesSource source;
    CpuTimes first;
    ASSERT_TRUE(source.Read(&first));
    EXPECT_GT(first.nTotal, first.nIdle);
    // Work until the kernel has counted some of it.
    CpuTimes now = first;
    volatile uint64_t spin = 0;
    ASSERT_TRUE(v7test::WaitUntil(
        [&] {
            for (int i = 0; i < 2000000; ++i) spin = spin + 1;
            return source.Read(&now) && now.nOwn >= first.nOwn + 5;
        },
        60000));
    EXPECT_GT(now.nTotal, first.nTotal);
    EXPECT_GE(now.nTotal - first.nTotal, now.nOwn - first.nOwn);
}

// Readings handed out in order; an empty queue is an unreadable source.
class FakeSource : public ICpuTimesSource {
public:
    bool Read(CpuTimes* times) override {
        if (readings.empty()) return false;
        const CpuTimes next = readings.front();
        readings.pop_front();
        if (next.nTotal == kUnreadable) return false;
        *times = next;
        return true;
    }
    static constexpr uint64_t kUnreadable = ~0ull;
    std::deque<CpuTimes> readings;
};

CpuTimes T(uint64_t own, uint64_t total, uint64_t idle) { return CpuTimes{own, total, idle}; }

TEST(CpuLoadMeter, MakesLoadsOfTwoReadingsAndZeroOfWhatSaysNothing) {
    FakeSource source;
    struct Step {
        CpuTimes reading;
        int own;
        int machine;
    };
    const Step steps[] = {
        {T(1000, 100000, 80000), 0, 0},      // the first reading: nothing to compare with
        {T(1050, 100400, 80300), 12, 25},    // 50 of 400 ticks own, 300 idle
        {T(1050, 100400, 80300), 0, 0},      // no time passed
        {T(1450, 100800, 80300), 100, 100},  // all of it ours, nothing idle
        {T(0, 101000, 80500), 0, 0},         // another process's counter: backwards
        {T(100, 102000, 81000), 10, 50},     // counted from the backward reading
        {T(1000, 102100, 81000), 100, 100},  // more own time than passed: at most 100
        {T(1000, 102200, 81200), 0, 0},      // more idle time than passed: at least 0
        {T(1000, 50, 10), 0, 0},             // the totals wrapped
        {T(0, FakeSource::kUnreadable, 0), 0, 0},
        {T(1010, 150, 10), 10, 100},  // compared with the last reading that could be read
    };
    for (const Step& step : steps) source.readings.push_back(step.reading);
    CpuLoadMeter meter(&source);
    int n = 0;
    for (const Step& step : steps) {
        const CpuLoadMeter::Loads loads = meter.Sample();
        EXPECT_EQ(loads.nOwn, step.own) << "step " << n;
        EXPECT_EQ(loads.nMachine, step.machine) << "step " << n;
        ++n;
    }
    // A new source starts over.
    source.readings = {T(5, 10, 5), T(10, 20, 10)};
    meter.SetSource(&source);
    EXPECT_EQ(meter.Sample().nMachine, 0);
    EXPECT_EQ(meter.Sample().nMachine, 50);
}

}  // namespace

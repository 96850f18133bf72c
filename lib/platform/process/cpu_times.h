#pragma once
// The processor times behind the client's load chart: this process's own
// time (/proc/self/stat: user + system), all processors' time and their idle
// time (the "cpu" line of /proc/stat), all in clock ticks, and the number of
// processors. CpuLoadMeter turns two readings into loads in percent; a source
// interface lets tests hand it readings of their choosing.

#include <cstdint>
#include <string>

namespace v7::platform {

// One reading, in clock ticks since boot (own: since the process started).
struct CpuTimes {
    uint64_t nOwn = 0;    // this process, user + system
    uint64_t nTotal = 0;  // all processors, every state
    uint64_t nIdle = 0;   // all processors, idle and waiting for I/O
};

// The user + system ticks of a /proc/<pid>/stat text; false when it is no such line.
bool ParseProcessStatTimes(const std::string& text, uint64_t* own);
// The total and idle ticks of the "cpu" line of a /proc/stat text; false without one.
bool ParseSystemCpuLine(const std::string& text, uint64_t* total, uint64_t* idle);
// The processors online (at least 1).
int ProcessorCount();

class ICpuTimesSource {
public:
    virtual ~ICpuTimesSource() = default;
    // False when the times cannot be read.
    virtual bool Read(CpuTimes* times) = 0;
};

// This machine's times from /proc (the two files can be named for tests).
class CProcCpuTimesSource : public ICpuTimesSource {
public:
    CProcCpuTimesSource() = default;
    CProcCpuTimesSource(std::string processStat, std::string systemStat)
        : m_strProcessStat(std::move(processStat)), m_strSystemStat(std::move(systemStat)) {}
    bool Read(CpuTimes* times) override;

private:
    std::string m_strProcessStat = "/proc/self/stat";
    std::string m_strSystemStat = "/proc/stat";
};

// The loads since the previous reading, each 0 to 100:
//   own = Δown × 100 / Δtotal, machine = 100 − Δidle × 100 / Δtotal.
// The first reading, an unreadable one (which keeps the previous values), a
// reading in which a counter went backwards (a wrap, another process) or no
// time passed gives 0; a load above 100 is 100.
class CpuLoadMeter {
public:
    struct Loads {
        int nOwn = 0;
        int nMachine = 0;
    };
    // Without a source it reads this machine's /proc.
    explicit CpuLoadMeter(ICpuTimesSource* source = nullptr) { SetSource(source); }
    // Another source (not owned); the previous values are forgotten.
    void SetSource(ICpuTimesSource* source);
    Loads Sample();

private:
    CProcCpuTimesSource m_system;
    ICpuTimesSource* m_pSource = nullptr;
    CpuTimes m_previous;
    bool m_bHavePrevious = false;
};

}  // namespace v7::platform

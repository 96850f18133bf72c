#include "platform/process/cpu_times.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace v7::platform {

namespace {

// The lines wanted are the first of their files: the process's only line,
// the sum line of /proc/stat. A line longer than this is no line of the kind.
constexpr size_t kMaxLine = 4096;

bool ReadFirstLine(const std::string& path, std::string* text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    text->clear();
    char c = 0;
    while (text->size() < kMaxLine && file.get(c) && c != '\n') text->push_back(c);
    return !text->empty() && text->size() < kMaxLine;
}

// Ticks beyond this (thousands of years) are no reading; below it the sums
// of a line cannot overflow.
constexpr uint64_t kMaxTicks = uint64_t(1) << 56;

bool ParseCount(const std::string& word, uint64_t* value) {
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos ||
        word.size() > 19)
        return false;
    *value = std::strtoull(word.c_str(), nullptr, 10);
    return *value <= kMaxTicks;
}

int Percent(uint64_t part, uint64_t whole) {
    if (whole == 0) return 0;
    if (part >= whole) return 100;
    return static_cast<int>(static_cast<unsigned __int128>(part) * 100 / whole);
}

}  // namespace

bool ParseProcessStatTimes(const std::string& text, uint64_t* own) {
    // The command name in parentheses may hold spaces and parentheses itself:
    // the fields start after the last ')'. utime and stime are fields 14 and
    // 15 of the line, the 12th and 13th after the name.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(text.substr(close + 1));
    std::string word;
    uint64_t user = 0, system = 0;
    for (int n = 1; n <= 13; ++n) {
        if (!(fields >> word)) return false;
        if (n == 12 && !ParseCount(word, &user)) return false;
        if (n == 13 && !ParseCount(word, &system)) return false;
    }
    *own = user + system;
    return true;
}

bool ParseSystemCpuLine(const std::string& text, uint64_t* total, uint64_t* idle) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        if (!(words >> name) || name != "cpu") continue;
        // user nice system idle iowait irq softirq steal; guest time is
        // already counted in user and nice.
        std::vector<uint64_t> values;
        std::string word;
        while (values.size() < 8 && words >> word) {
            uint64_t value = 0;
            if (!ParseCount(word, &value)) return false;
            values.push_back(value);
        }
        if (values.size() < 4) return false;
        uint64_t sum = 0;
        for (const uint64_t value : values) sum += value;
        *total = sum;
        *idle = values[3] + (values.size() > 4 ? values[4] : 0);
        return true;
    }
    return false;
}

int ProcessorCount() {
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

bool CProcCpuTimesSource::Read(CpuTimes* times) {
    std::string process, system;
    CpuTimes read;
    if (!ReadFirstLine(m_strProcessStat, &process) || !ParseProcessStatTimes(process, &read.nOwn))
        return false;
    if (!ReadFirstLine(m_strSystemStat, &system) ||
        !ParseSystemCpuLine(system, &read.nTotal, &read.nIdle))
        return false;
    *times = read;
    return true;
}

void CpuLoadMeter::SetSource(ICpuTimesSource* source) {
    m_pSource = source != nullptr ? source : &m_system;
    m_bHavePrevious = false;
    m_previous = CpuTimes();
}

CpuLoadMeter::Loads CpuLoadMeter::Sample() {
    Loads loads;
    CpuTimes now;
    if (!m_pSource->Read(&now)) return loads;
    const CpuTimes before = m_previous;
    const bool first = !m_bHavePrevious;
    m_previous = now;
    m_bHavePrevious = true;
    if (first) return loads;
    // A counter that went backwards says nothing about this interval.
    if (now.nOwn < before.nOwn || now.nTotal <= before.nTotal || now.nIdle < before.nIdle)
        return loads;
    const uint64_t total = now.nTotal - before.nTotal;
    loads.nOwn = Percent(now.nOwn - before.nOwn, total);
    loads.nMachine = 100 - Percent(now.nIdle - before.nIdle, total);
    return loads;
}

}  // namespace v7::platform

// The /proc lines of the load chart: any text parses or is refused, the idle
// time never exceeds the total, and the loads of two readings stay 0 to 100.

#include "fuzz_support.h"
#include "platform/process/cpu_times.h"

namespace {

// Two readings, one from each half of the input.
class LineSource : public v7::platform::ICpuTimesSource {
public:
    explicit LineSource(std::string text) : m_text(std::move(text)) {}
    bool Read(v7::platform::CpuTimes* times) override {
        const auto [process, system] = v7fuzz::SplitAtNul(m_text);
        m_text = system;
        return v7::platform::ParseProcessStatTimes(process, &times->nOwn) &&
               v7::platform::ParseSystemCpuLine(system, &times->nTotal, &times->nIdle);
    }

private:
    std::string m_text;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(v7fuzz::Text(data, size));
    uint64_t total = 0, idle = 0;
    if (v7::platform::ParseSystemCpuLine(text, &total, &idle)) V7_FUZZ_CHECK(idle <= total);
    uint64_t own = 0;
    (void)v7::platform::ParseProcessStatTimes(text, &own);
    LineSource source(text);
    v7::platform::CpuLoadMeter meter(&source);
    for (int i = 0; i < 3; ++i) {
        const v7::platform::CpuLoadMeter::Loads loads = meter.Sample();
        V7_FUZZ_CHECK(loads.nOwn >= 0 && loads.nOwn <= 100);
        V7_FUZZ_CHECK(loads.nMachine >= 0 && loads.nMachine <= 100);
    }
    return 0;
}

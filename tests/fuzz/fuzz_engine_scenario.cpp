// Scenario files of the conference engine stand-in: any text parses without a
// crash, keeps to the line limits, and every step it keeps has its delay inside
// the cap; every error names a line of the file.

#include <sstream>

#include "conference_engine/engine_scenario.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in{std::string(v7fuzz::Text(data, size))};
    const conference_engine::ScenarioScript script =
        conference_engine::ParseScenario(in, "fuzz.txt");
    V7_FUZZ_CHECK(script.steps.size() <= conference_engine::kMaxScenarioLines);
    for (const conference_engine::ScenarioStep& step : script.steps) {
        V7_FUZZ_CHECK(step.line >= 1);
        V7_FUZZ_CHECK(step.delay.count() >= 0 &&
                      step.delay.count() <= conference_engine::kMaxScenarioDelayMs);
    }
    for (const conference_engine::ScenarioError& error : script.errors) {
        V7_FUZZ_CHECK(error.line >= 0);
        V7_FUZZ_CHECK(error.Text().rfind("fuzz.txt:", 0) == 0);
    }
    return 0;
}

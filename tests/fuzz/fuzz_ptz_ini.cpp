// ptz.ini's reader: any bytes read without a crash, and what is read, written
// back and read again gives the same records (less those whose identifier no
// group line can hold).

#include <map>
#include <string>

#include "fuzz_support.h"
#include "logic/ptz/ptz_config_store.h"

namespace {

std::map<std::string, PtzCameraSettings> AsMap(
    const std::vector<std::pair<std::string, PtzCameraSettings>>& records, bool writableOnly) {
    std::map<std::string, PtzCameraSettings> out;
    for (const auto& record : records)
        if (!writableOnly || PtzConfigStore::IsWritableGroupName(record.first))
            out[record.first] = record.second;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<int> skipped;
    const auto records = PtzConfigStore::Parse(v7fuzz::Text(data, size), &skipped);
    const std::map<std::string, PtzCameraSettings> first = AsMap(records, true);
    V7_FUZZ_CHECK(first.size() <= records.size());
    const std::string saved = PtzConfigStore::Format(records);
    std::vector<int> skippedAgain;
    const auto again = PtzConfigStore::Parse(saved, &skippedAgain);
    V7_FUZZ_CHECK(skippedAgain.empty());
    V7_FUZZ_CHECK(AsMap(again, false) == first);
    V7_FUZZ_CHECK(PtzConfigStore::Format(again) == saved);
    return 0;
}

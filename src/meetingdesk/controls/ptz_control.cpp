/*
 * Resets a preset table and logs camera commands; PtzControlCamera reads only the table's valid
 * flag and changes nothing.
 */
#include "controls/ptz_control.h"

#include <cstring>

#include "util/log_engine.h"

namespace {
constexpr char kSource[] = "./controls/ptz_control";
}  // namespace

void PtzPresetTable::Clear() {
    std::memset(presets, 0, sizeof(presets));
    valid = true;
}

void PtzControlCamera(PtzPresetTable& table, int action, int selector) {
    // Selectors other than 0 are logged as camera 1, so 5 appears as 1.
    HxLogWrite(1, kSource, __LINE__, "PtzControlCamera:[action=%d, camera=%d, presets=%s]", action,
               selector != 0 ? 1 : 0, table.valid ? "valid" : "none");
}

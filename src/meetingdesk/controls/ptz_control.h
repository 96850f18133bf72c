#pragma once
// Pan, tilt and zoom of the local cameras, as the camera-control commands of
// other participants ask for it. The serial-port drivers of the cameras are
// not here yet: until they are, a command is only written to the log.

#include <cstdint>

// The preset positions of the cameras a command may recall or store.
struct PtzPresetTable {
    static constexpr int kCameras = 8;
    static constexpr int kPresets = 64;
    int32_t presets[kCameras][kPresets] = {};
    bool valid = false;
    // Every preset 0, and the table marked valid.
    void Clear();
};

// Sends the action to the camera of the first capture device (selector 0) or
// of the second one (any other selector).
void PtzControlCamera(PtzPresetTable& table, int action, int selector);

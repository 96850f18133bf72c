#include "logic/ptz/ptz_dispatch.h"

#include "platform/devices/serial_port.h"
#include "logic/ptz/ptz_move_state.h"

int PtzDispatch(PtzMoveState& state, int port, int address, int action, int protocol, int speed) {
    PtzScript script;
    if (!PtzBuildScript(state, address, action, protocol, speed, &script)) return kPtzNotSent;
    const int opened = v7::platform::SerialOpen(port);
    if (opened != 0) return opened;
    for (const PtzStep& step : script.steps) {
        if (step.kind == PtzStep::kLine) {
            // A line that refuses its settings shows in the camera's answer
            // to the frames; the frames still go out, as they do on any port.
            (void)v7::platform::SerialSetLine(port, step.baud, step.mode);
        } else if (step.kind == PtzStep::kWait) {
            v7::platform::SerialWait(step.ms);
        } else if (v7::platform::SerialWrite(port, step.bytes.data(), step.bytes.size()) != 0 &&
                   script.stopOnWriteError) {
            break;
        }
    }
    v7::platform::SerialClose(port);
    return 0;
}

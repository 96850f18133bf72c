#pragma once
// The frames of the 21 camera protocols (2-22) and their sending: a builder
// turns an action into the steps of one command (line settings, waits,
// writes), and the dispatcher opens the port, runs the steps and closes it.
// Nothing is read back from the camera.

#include <cstdint>
#include <vector>

class PtzMoveState;

struct PtzStep {
    enum Kind { kLine, kWait, kWrite };
    Kind kind = kWrite;
    int baud = 0;                // kLine: the baud code
    int mode = 0;                // kLine: the mode byte
    int ms = 0;                  // kWait
    std::vector<uint8_t> bytes;  // kWrite
};

struct PtzScript {
    std::vector<PtzStep> steps;
    // A failed write ends the command (the HN, ALEC and VISCA protocols).
    bool stopOnWriteError = false;
};

// The steps of the action on protocol P for bus address A (1-64) at speed S
// (negative taken as 0); false, and nothing to send, when the protocol is
// unknown or its frame list has no frame for the action. May change the
// state's toggle and TAC buffer.
bool PtzBuildScript(PtzMoveState& state, int address, int action, int protocol, int speed,
                    PtzScript* out);

// Builds and sends the action on the port (1-8). 0 when sent (write errors
// are not reported), the open error unchanged, or kPtzNotSent when there is
// no frame (the port is then not opened).
int PtzDispatch(PtzMoveState& state, int port, int address, int action, int protocol, int speed);

#pragma once
// The moves running on the cameras of one caller: for each serial port 1-8
// and bus address 1-64 the action of the move started there, so that a new
// move first stops the running one; and the scratch state of the protocols
// (the toggle of PELCO-D's action 111, the frame buffer of the TAC protocols).
// Owned by its caller; GUI thread.

#include <cstdint>

struct PtzCameraSettings;

// What a command that sent nothing returns; never an open error (those are
// negative).
constexpr int kPtzNotSent = 1;

// Action codes: 101-111 start (tilt up, tilt down, pan left, pan right, zoom
// in, zoom out, two focus directions, auxiliaries), 201-211 the matching
// stops (start + 100), 301 + n store preset n, 401 + n recall preset n.
enum PtzAction : int {
    kPtzTiltUp = 101,
    kPtzTiltDown = 102,
    kPtzPanLeft = 103,
    kPtzPanRight = 104,
    kPtzZoomIn = 105,
    kPtzZoomOut = 106,
    kPtzFocusNear = 107,
    kPtzFocusFar = 108,
    kPtzAux111 = 111,
    kPtzStopOffset = 100,
    kPtzStorePreset = 301,
    kPtzRecallPreset = 401,
};

class PtzMoveState {
public:
    static constexpr int kPorts = 8;
    static constexpr int kAddresses = 64;

    // No move running anywhere, the toggle set.
    void Clear();

    // Sends the action to the camera of the settings: port Port + 1, address
    // SerialNumber + 1, protocol Type + 2, speed Speed. Settings outside port
    // 1-8, address 1-64 or protocol 2-22 send nothing and open no port
    // (kPtzNotSent). A start while another move runs on that camera first sends
    // the running move's stop (except on the YAAN protocols, whose cameras
    // take a new move at once); a stop ends the record of the move. Returns 0,
    // kPtzNotSent or the port's open error.
    int Apply(int action, const PtzCameraSettings& settings);

    // The action running at the port and address (0 none, also outside the table).
    int RunningMove(int port, int address) const;

    // Set by Clear; PELCO-D's action 111 flips it.
    int m_nValid = 0;
    int32_t m_moves[kPorts][kAddresses] = {};
    uint8_t m_tacFrame[11] = {};
};

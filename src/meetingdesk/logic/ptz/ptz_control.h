#pragma once
// Camera actions for a capture device: its PTZ settings are looked up in
// ptz.ini's store and the action goes to its camera on the serial port. The
// commands run on the calling thread (the GUI thread) and block it for the
// protocols' waits (up to nine times 50 ms, or 650 ms for a TAC zoom).

#include <wx/string.h>

#include "logic/ptz/ptz_move_state.h"

// Sends the action to the camera of the device; kPtzNotSent when the device
// has no settings (or they name no camera), else what PtzMoveState::Apply gives.
int PtzSendAction(PtzMoveState& state, int action, const wxString& device);

// Sends the action to the camera of the first capture device
// (VideoCaptureDeviceIDString; secondCamera 0) or of the second one
// (SecondVideoCaptureDeviceIDString; any other value).
int PtzControlCamera(PtzMoveState& state, int action, int secondCamera);

// The moves running on the cameras of the first capture device (secondCamera
// 0) and of the second one (any other value): one record per camera for the
// life of the process, cleared on first use, so that a new move stops the one
// still running, whoever started it. GUI thread only.
PtzMoveState& PtzCameraMoves(int secondCamera);

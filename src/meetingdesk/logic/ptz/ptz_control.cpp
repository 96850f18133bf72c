/*
 * Routes an action to a camera: picks the first or second capture device from the general
 * configuration, takes its settings from the shared PtzConfigStore and applies them through the
 * caller's PtzMoveState, or gives kPtzNotSent when the store has no record for the device.
 */
#include "logic/ptz/ptz_control.h"

#include "logic/core/conf_config.h"
#include "logic/ptz/ptz_config_store.h"
#include "popups/log_engine.h"

namespace {
constexpr char kSource[] = "./ptz/ptz_control";
}  // namespace

int PtzSendAction(PtzMoveState& state, int action, const wxString& device) {
    PtzCameraSettings settings;
    if (!PtzConfigStore::Instance()->Find(device, &settings)) return kPtzNotSent;
    return state.Apply(action, settings);
}

int PtzControlCamera(PtzMoveState& state, int action, int secondCamera) {
    const meetingdesk::CGeneralConfig& general =
        meetingdesk::ConfigHolder::Instance()->GetGeneral();
    const wxString& device = secondCamera != 0 ? general.GetSecondVideoCaptureDeviceId()
                                               : general.GetVideoCaptureDeviceId();
    const int result = PtzSendAction(state, action, device);
    HxLogWrite(kHxLogDetail, kSource, __LINE__,
               "PtzControlCamera:[action=%d, camera=%d, result=%d]", action,
               secondCamera != 0 ? 1 : 0, result);
    return result;
}

PtzMoveState& PtzCameraMoves(int secondCamera) {
    static PtzMoveState cameras[2];
    // The initializer of a static runs once, so both records are cleared before the first caller
    // gets one and not again.
    static const bool cleared = [] {
        for (PtzMoveState& camera : cameras) camera.Clear();
        return true;
    }();
    (void)cleared;
    return cameras[secondCamera != 0 ? 1 : 0];
}

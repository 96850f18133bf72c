#include "logic/ptz/ptz_move_state.h"

#include <cstring>

#include "logic/ptz/ptz_camera_settings.h"
#include "logic/ptz/ptz_dispatch.h"

namespace {

constexpr int kYaanBoard = 14;
constexpr int kYaanBall = 15;

const char* const kTypeNames[kPtzCameraTypeCount] = {
    "HN4201", "HN4203", "ALEC6319", "PIH-1016", "TLAB011", "TK-C675",    "RM110",
    "EIA",    "KRE302", "PELCO-P",  "PELCO-D",  "SONY",    "YAAN-BOARD", "YAAN-BALL",
    "HC2030", "VICON",  "WV-CSR",   "PWT",      "TAC_PTZ", "NES2000M",   "TAC_2.0",
};

}  // namespace

const char* PtzCameraTypeName(int type) {
    return type >= 0 && type < kPtzCameraTypeCount ? kTypeNames[type] : nullptr;
}

void PtzMoveState::Clear() {
    m_nValid = 1;
    std::memset(m_moves, 0, sizeof(m_moves));
    std::memset(m_tacFrame, 0, sizeof(m_tacFrame));
}

int PtzMoveState::RunningMove(int port, int address) const {
    if (port < 1 || port > kPorts || address < 1 || address > kAddresses) return 0;
    return m_moves[port - 1][address - 1];
}

int PtzMoveState::Apply(int action, const PtzCameraSettings& settings) {
    // The settings come from a file the user may edit: widen before adding so
    // that no value wraps into the table.
    const long long port = static_cast<long long>(settings.Port) + 1;
    const long long address = static_cast<long long>(settings.SerialNumber) + 1;
    const long long protocol = static_cast<long long>(settings.Type) + 2;
    if (port < 1 || port > kPorts || address < 1 || address > kAddresses || protocol < 2 ||
        protocol > 22)
        return kPtzNotSent;
    const int p = static_cast<int>(port), a = static_cast<int>(address),
              type = static_cast<int>(protocol);
    int32_t& running = m_moves[p - 1][a - 1];
    if (action < 200) {
        if (running != 0 && type != kYaanBoard && type != kYaanBall)
            PtzDispatch(*this, p, a, running + kPtzStopOffset, type, settings.Speed);
        running = action;
    } else if (action > 200) {
        running = 0;
    }
    return PtzDispatch(*this, p, a, action, type, settings.Speed);
}

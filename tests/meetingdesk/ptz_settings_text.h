#pragma once
// What the PTZ tests share: a camera's settings made from their six values
// and written back as one comparable line.

#include <string>

#include "logic/ptz/ptz_config_store.h"

namespace ptz_test {

inline PtzCameraSettings Record(int type, int port, int serial, int speed, int priority,
                                int postion) {
    PtzCameraSettings s;
    s.Type = type;
    s.Port = port;
    s.SerialNumber = serial;
    s.Speed = speed;
    s.Priority = priority;
    s.Postion = postion;
    return s;
}

// "type,port,serial,speed,priority,position".
inline std::string Describe(const PtzCameraSettings& s) {
    return std::to_string(s.Type) + "," + std::to_string(s.Port) + "," +
           std::to_string(s.SerialNumber) + "," + std::to_string(s.Speed) + "," +
           std::to_string(s.Priority) + "," + std::to_string(s.Postion);
}

}  // namespace ptz_test

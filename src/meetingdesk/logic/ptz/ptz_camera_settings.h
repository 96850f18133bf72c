#pragma once
// The settings of one PTZ camera, kept per video capture device in ptz.ini.
// All indexes are 0-based: the protocol is Type + 2, the serial port Port + 1
// (0 = COM1), the bus address SerialNumber + 1.

#include <cstdint>

struct PtzCameraSettings {
    int32_t Type = 1;          // index into PtzCameraTypeName's list
    int32_t Port = 1;          // 0 = COM1 ... 7 = COM8
    int32_t SerialNumber = 1;  // bus address - 1
    int32_t Speed = 1;         // 0-100
    int32_t Priority = 5;      // kept and written back; nothing uses it
    int32_t Postion = 1;       // preset index; 0 = the default preset

    bool operator==(const PtzCameraSettings& o) const {
        return Type == o.Type && Port == o.Port && SerialNumber == o.SerialNumber &&
               Speed == o.Speed && Priority == o.Priority && Postion == o.Postion;
    }
    bool operator!=(const PtzCameraSettings& o) const { return !(*this == o); }
};

// The camera types in protocol order; Type 0 is protocol 2.
constexpr int kPtzCameraTypeCount = 21;
// The list text of a type ("HN4201" ... "TAC_2.0"); null outside 0-20.
const char* PtzCameraTypeName(int type);

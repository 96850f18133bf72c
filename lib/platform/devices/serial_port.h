#pragma once
// The serial ports the camera drivers write to, over termios: ports are
// numbered from 1 (port n is "/dev/ttyS<n-1>" unless a path was given for it),
// and the line is set with the baud codes and mode bytes the camera protocols
// are written in. The line is raw: every byte goes out as it is, 0A and 0D too.
// Nothing is read from the line.
//
// A port is open for one command at a time; the drivers open, write and close
// it again. The waits between the steps of a command go through one sleeper,
// which tests replace to count them. Any thread; one port is used by one
// thread at a time.

#include <cstddef>
#include <string>

namespace v7::platform {

// Baud codes.
enum SerialBaud : int {
    kSerialBaud2400 = 9,
    kSerialBaud4800 = 10,
    kSerialBaud9600 = 12,
};

// Mode bytes: 8 data bits, 1 stop bit and the parity.
enum SerialMode : int {
    kSerial8N1 = 0x03,
    kSerial8O1 = 0x0B,
    kSerial8E1 = 0x1B,
    kSerial8M1 = 0x2B,  // mark: the parity bit always 1
    kSerial8S1 = 0x3B,  // space: the parity bit always 0
};

// 0 when the port opened; otherwise a non-zero error code (the negated errno,
// or -EINVAL for a port number outside 1-255, -EBUSY for a port open already).
[[nodiscard]] int SerialOpen(int port);
// 0 when the line took the settings; -EINVAL for an unknown baud code or mode,
// -EBADF for a port that is not open, else the negated errno.
int SerialSetLine(int port, int baud, int mode);
// 0 when every byte was handed to the line, -1 otherwise (the port not open, a
// write error, or no progress within the stall limit).
[[nodiscard]] int SerialWrite(int port, const void* bytes, size_t length);
// Closes the port; nothing for a port that is not open.
void SerialClose(int port);
// The waits between the steps of a command.
void SerialWait(int milliseconds);

// The device of a port; an empty path restores "/dev/ttyS<n-1>".
void SetSerialPortPath(int port, const std::string& path);
std::string SerialPortPath(int port);

// What tests put in place of the real waits, and how they watch the line: the
// hooks run on the caller's thread right after the step.
class SerialPortHooks {
public:
    virtual ~SerialPortHooks() = default;
    // Instead of sleeping.
    virtual void Wait(int milliseconds) = 0;
    virtual void AfterOpen(int port, int result) {
        (void)port;
        (void)result;
    }
    virtual void AfterSetLine(int port, int baud, int mode) {
        (void)port;
        (void)baud;
        (void)mode;
    }
    virtual void AfterWrite(int port, size_t length, bool ok) {
        (void)port;
        (void)length;
        (void)ok;
    }
};
// Null restores the real waits. The hooks must outlive their use.
void SetSerialPortHooks(SerialPortHooks* hooks);

// The fault switch: the write after `goodWrites` more successful ones fails
// without touching the line (and so do the ones after it) until reset with -1.
void FailSerialWritesAfter(int goodWrites);

}  // namespace v7::platform

#pragma once
// A camera on a pseudo-terminal for the serial-port tests: the port layer's
// port is pointed at the pty's slave, and after every write the bytes are
// read from the master together with the line settings of that moment
// (tcgetattr on the slave), so that each frame is seen with the baud rate
// and parity it went out with. The waits are counted instead of slept.
// Header only; the toolkit is not needed.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/devices/serial_port.h"

namespace v7test {

// "FF 01 0A" for the bytes.
inline std::string HexBytes(const std::vector<uint8_t>& bytes) {
    std::string out;
    char digits[4];
    for (uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, out.empty() ? "%02X" : " %02X", b);
        out += digits;
    }
    return out;
}

// The hex of a text frame.
inline std::string HexText(const std::string& text) {
    return HexBytes(std::vector<uint8_t>(text.begin(), text.end()));
}

// "9600 8N1" ... "9600 8M1" for the slave's settings. Linux's pty driver
// clears PARENB whatever it is given (a pty has no parity bit to send), but
// keeps PARODD and CMSPAR; whether parity is on is then taken from the mode
// the layer reported setting (bit 3 of the mode byte), and which parity from
// the bits the line holds.
inline std::string LineText(const termios& line, int reportedMode = -1) {
    const speed_t speed = cfgetospeed(&line);
    std::string text = speed == B2400   ? "2400"
                       : speed == B4800 ? "4800"
                       : speed == B9600 ? "9600"
                                        : "?";
    const tcflag_t c = line.c_cflag;
    char parity = 'N';
    if ((c & PARENB) != 0 || (reportedMode >= 0 && (reportedMode & 0x08) != 0)) {
        if ((c & CMSPAR) != 0) {
            parity = (c & PARODD) != 0 ? 'M' : 'S';
        } else {
            parity = (c & PARODD) != 0 ? 'O' : 'E';
        }
    }
    text += std::string(" ") + ((c & CSIZE) == CS8 ? "8" : "?") + parity +
            ((c & CSTOPB) != 0 ? "2" : "1");
    return text;
}

class PtyCamera : public v7::platform::SerialPortHooks {
public:
    // Points `port` at a new pty and installs itself as the layer's hooks.
    explicit PtyCamera(int port = 1) : m_port(port) {
        char name[256] = {};
        m_ok = ::openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0;
        if (!m_ok) return;
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_path = name;
        v7::platform::SetSerialPortPath(port, m_path);
        v7::platform::SetSerialPortHooks(this);
    }
    ~PtyCamera() override {
        v7::platform::SetSerialPortHooks(nullptr);
        v7::platform::FailSerialWritesAfter(-1);
        v7::platform::SetSerialPortPath(m_port, "");
        if (m_master >= 0) ::close(m_master);
        if (m_slave >= 0) ::close(m_slave);
    }
    PtyCamera(const PtyCamera&) = delete;
    PtyCamera& operator=(const PtyCamera&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& Path() const { return m_path; }
    int Slave() const { return m_slave; }

    // What happened on the line, in order: "<line> <hex>" for a write,
    // "wait <ms>" for a wait, "failed write" for a write the layer refused.
    std::vector<std::string> events;
    std::vector<int> waits;
    int opens = 0;
    int writes = 0;
    std::vector<uint8_t> received;  // every byte, in order

    void Clear() {
        events.clear();
        waits.clear();
        received.clear();
        opens = writes = 0;
    }
    std::vector<std::string> Writes() const {
        std::vector<std::string> out;
        for (const std::string& event : events)
            if (event.rfind("wait ", 0) != 0) out.push_back(event);
        return out;
    }

    // Bytes the master has, read until `count` arrived or the deadline passed.
    std::vector<uint8_t> Read(size_t count, int limitMs = 5000) {
        std::vector<uint8_t> bytes;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (bytes.size() < count && std::chrono::steady_clock::now() < until) {
            uint8_t buffer[256];
            const ssize_t n =
                ::read(m_master, buffer,
                       sizeof buffer < count - bytes.size() ? sizeof buffer : count - bytes.size());
            if (n > 0) {
                bytes.insert(bytes.end(), buffer, buffer + n);
                continue;
            }
            pollfd wait{m_master, POLLIN, 0};
            ::poll(&wait, 1, 20);
        }
        return bytes;
    }
    // Whatever is still there, without waiting beyond a short moment.
    std::vector<uint8_t> Drain() { return Read(1 << 16, 20); }

    // The hooks.
    void Wait(int milliseconds) override {
        waits.push_back(milliseconds);
        events.push_back("wait " + std::to_string(milliseconds));
    }
    void AfterSetLine(int port, int baud, int mode) override {
        (void)baud;
        if (port == m_port) m_lastMode = mode;
    }
    int LastMode() const { return m_lastMode; }
    void AfterOpen(int port, int result) override {
        if (port == m_port && result == 0) ++opens;
    }
    void AfterWrite(int port, size_t length, bool ok) override {
        ++writes;
        if (!ok) {
            events.push_back("failed write");
            return;
        }
        const std::vector<uint8_t> bytes = port == m_port ? Read(length) : std::vector<uint8_t>{};
        received.insert(received.end(), bytes.begin(), bytes.end());
        termios line{};
        ::tcgetattr(m_slave, &line);
        events.push_back(LineText(line, m_lastMode) + " " + HexBytes(bytes));
    }

private:
    int m_port;
    int m_lastMode = -1;
    bool m_ok = false;
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
};

}  // namespace v7test

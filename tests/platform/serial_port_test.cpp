// The serial-port layer on a pseudo-terminal: the line settings each baud
// code and mode leaves (read back with tcgetattr; see serial_pty.h for the
// parity bit a pty drops), the raw line, the open errors, the fault switch and
// the counted waits.

#include <gtest/gtest.h>
#include <termios.h>

#include <cerrno>
#include <chrono>

#include "platform/devices/serial_port.h"
#include "serial_pty.h"

namespace {

using namespace v7::platform;
using v7test::PtyCamera;

TEST(SerialPort, EachBaudCodeAndModeSetsTheLine) {
    PtyCamera camera(3);
    ASSERT_TRUE(camera.Ok());
    const struct {
        int baud, mode;
        const char* line;
    } cases[] = {
        {kSerialBaud2400, kSerial8N1, "2400 8N1"}, {kSerialBaud4800, kSerial8N1, "4800 8N1"},
        {kSerialBaud9600, kSerial8N1, "9600 8N1"}, {kSerialBaud9600, kSerial8O1, "9600 8O1"},
        {kSerialBaud9600, kSerial8E1, "9600 8E1"}, {kSerialBaud9600, kSerial8M1, "9600 8M1"},
        {kSerialBaud9600, kSerial8S1, "9600 8S1"}, {kSerialBaud2400, kSerial8O1, "2400 8O1"},
    };
    ASSERT_EQ(SerialOpen(3), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SerialSetLine(3, c.baud, c.mode), 0);
        termios line{};
        ASSERT_EQ(::tcgetattr(camera.Slave(), &line), 0);
        EXPECT_EQ(v7test::LineText(line, camera.LastMode()), c.line);
        // Raw: no translation of line ends, no echo, no flow control.
        EXPECT_EQ(line.c_oflag & OPOST, 0u);
        EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(line.c_iflag & (IXON | ICRNL), 0u);
        EXPECT_NE(line.c_cflag & CLOCAL, 0u);
    }
    // Unknown codes leave the line as it is.
    EXPECT_EQ(SerialSetLine(3, 11, kSerial8N1), -EINVAL);
    EXPECT_EQ(SerialSetLine(3, kSerialBaud9600, 0x13), -EINVAL);
    termios line{};
    ASSERT_EQ(::tcgetattr(camera.Slave(), &line), 0);
    EXPECT_EQ(v7test::LineText(line, camera.LastMode()), "2400 8O1");
    SerialClose(3);
    EXPECT_EQ(SerialSetLine(3, kSerialBaud9600, kSerial8N1), -EBADF);
}

TEST(SerialPort, BytesGoOutUnchangedLineEndsToo) {
    PtyCamera camera(1);
    ASSERT_TRUE(camera.Ok());
    ASSERT_EQ(SerialOpen(1), 0);
    ASSERT_EQ(SerialSetLine(1, kSerialBaud9600, kSerial8N1), 0);
    std::vector<uint8_t> all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
    ASSERT_EQ(SerialWrite(1, all.data(), all.size()), 0);
    const uint8_t ends[] = {0x0A, 0x0D, 0x0D, 0x0A, 0x03, 0x11, 0x13};
    ASSERT_EQ(SerialWrite(1, ends, sizeof ends), 0);
    SerialClose(1);
    std::vector<uint8_t> expected = all;
    expected.insert(expected.end(), std::begin(ends), std::end(ends));
    EXPECT_EQ(camera.received, expected);
    EXPECT_EQ(camera.writes, 2);
}

TEST(SerialPort, PortsMapToTtySUnlessGivenAPath) {
    EXPECT_EQ(SerialPortPath(1), "/dev/ttyS0");
    EXPECT_EQ(SerialPortPath(8), "/dev/ttyS7");
    SetSerialPortPath(2, "/tmp/camera");
    EXPECT_EQ(SerialPortPath(2), "/tmp/camera");
    SetSerialPortPath(2, "");
    EXPECT_EQ(SerialPortPath(2), "/dev/ttyS1");
}

TEST(SerialPort, OpenErrorsAreNonZeroAndWriteNothing) {
    PtyCamera camera(1);
    ASSERT_TRUE(camera.Ok());
    SetSerialPortPath(2, "/nonexistent/ttyUSB9");
    EXPECT_EQ(SerialOpen(2), -ENOENT);
    const uint8_t byte = 0x55;
    EXPECT_EQ(SerialWrite(2, &byte, 1), -1);
    SetSerialPortPath(2, "/dev/null");  // not a terminal
    EXPECT_EQ(SerialOpen(2), -ENOTTY);
    SetSerialPortPath(2, "");
    EXPECT_EQ(SerialOpen(0), -EINVAL);
    EXPECT_EQ(SerialOpen(256), -EINVAL);
    // One command at a time on a port.
    ASSERT_EQ(SerialOpen(1), 0);
    EXPECT_EQ(SerialOpen(1), -EBUSY);
    SerialClose(1);
    SerialClose(1);  // nothing the second time
    EXPECT_EQ(SerialOpen(1), 0);
    SerialClose(1);
    EXPECT_EQ(camera.opens, 2);
    EXPECT_TRUE(camera.Drain().empty());
}

TEST(SerialPort, TheFaultSwitchFailsWritesAfterTheGoodOnes) {
    PtyCamera camera(1);
    ASSERT_TRUE(camera.Ok());
    ASSERT_EQ(SerialOpen(1), 0);
    ASSERT_EQ(SerialSetLine(1, kSerialBaud9600, kSerial8N1), 0);
    FailSerialWritesAfter(1);
    const uint8_t a = 0x41, b = 0x42;
    EXPECT_EQ(SerialWrite(1, &a, 1), 0);
    EXPECT_EQ(SerialWrite(1, &b, 1), -1);
    EXPECT_EQ(SerialWrite(1, &b, 1), -1);
    FailSerialWritesAfter(-1);
    EXPECT_EQ(SerialWrite(1, &b, 1), 0);
    SerialClose(1);
    EXPECT_EQ(camera.received, (std::vector<uint8_t>{0x41, 0x42}));
    EXPECT_EQ(camera.events, (std::vector<std::string>{"9600 8N1 41", "failed write",
                                                       "failed write", "9600 8N1 42"}));
}

TEST(SerialPort, WaitsGoThroughTheHooksOrSleep) {
    {
        PtyCamera camera(1);
        SerialWait(650);
        SerialWait(50);
        SerialWait(0);
        EXPECT_EQ(camera.waits, (std::vector<int>{650, 50}));
    }
    // Without hooks the wait sleeps (at least its time; no upper bound is asserted).
    const auto start = std::chrono::steady_clock::now();
    SerialWait(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

}  // namespace

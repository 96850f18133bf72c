#include "platform/devices/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace v7::platform {

namespace {

constexpr int kMaxPort = 255;
// A line that takes no byte for this long is given up.
constexpr int kWriteStallMs = 2000;

struct SerialState {
    std::mutex lock;
    std::map<int, int> open;           // port -> descriptor; guarded by lock
    std::map<int, std::string> paths;  // guarded by lock
    SerialPortHooks* hooks = nullptr;  // guarded by lock
    int goodWritesLeft = -1;           // guarded by lock; -1 no fault
};

SerialState& State() {
    static SerialState s_state;
    return s_state;
}

bool ValidPort(int port) { return port >= 1 && port <= kMaxPort; }

SerialPortHooks* Hooks() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().hooks;
}

int DescriptorOf(int port) {
    std::lock_guard<std::mutex> guard(State().lock);
    const auto it = State().open.find(port);
    return it == State().open.end() ? -1 : it->second;
}

bool SpeedOf(int baud, speed_t* speed) {
    switch (baud) {
        case kSerialBaud2400:
            *speed = B2400;
            return true;
        case kSerialBaud4800:
            *speed = B4800;
            return true;
        case kSerialBaud9600:
            *speed = B9600;
            return true;
        default:
            return false;
    }
}

bool ParityOf(int mode, tcflag_t* flags) {
    switch (mode) {
        case kSerial8N1:
            *flags = 0;
            return true;
        case kSerial8O1:
            *flags = PARENB | PARODD;
            return true;
        case kSerial8E1:
            *flags = PARENB;
            return true;
        case kSerial8M1:
            *flags = PARENB | PARODD | CMSPAR;
            return true;
        case kSerial8S1:
            *flags = PARENB | CMSPAR;
            return true;
        default:
            return false;
    }
}

// Whether the fault switch lets this write through.
bool WriteAllowed() {
    std::lock_guard<std::mutex> guard(State().lock);
    int& left = State().goodWritesLeft;
    if (left < 0) return true;
    if (left == 0) return false;
    --left;
    return true;
}

bool WriteAll(int fd, const unsigned char* bytes, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, bytes + done, length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        pollfd wait{fd, POLLOUT, 0};
        const int ready = ::poll(&wait, 1, kWriteStallMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (wait.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
    }
    return true;
}

}  // namespace

namespace {

int OpenPort(int port) {
    if (!ValidPort(port)) return -EINVAL;
    const std::string path = SerialPortPath(port);
    std::lock_guard<std::mutex> guard(State().lock);
    if (State().open.count(port) != 0) return -EBUSY;
    // Without O_NONBLOCK a port without carrier would hold the open; CLOCAL
    // below makes the line ignore the modem lines from then on.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno != 0 ? -errno : -EIO;
    if (!::isatty(fd)) {
        ::close(fd);
        return -ENOTTY;
    }
    State().open[port] = fd;
    return 0;
}

}  // namespace

int SerialOpen(int port) {
    const int result = OpenPort(port);
    if (SerialPortHooks* hooks = Hooks()) hooks->AfterOpen(port, result);
    return result;
}

int SerialSetLine(int port, int baud, int mode) {
    speed_t speed = B0;
    tcflag_t parity = 0;
    if (!SpeedOf(baud, &speed) || !ParityOf(mode, &parity)) return -EINVAL;
    const int fd = DescriptorOf(port);
    if (fd < 0) return -EBADF;
    termios line{};
    if (::tcgetattr(fd, &line) != 0) return -errno;
    ::cfmakeraw(&line);
    line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    line.c_cflag |= CS8 | CLOCAL | CREAD | parity;
    line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    ::cfsetispeed(&line, speed);
    ::cfsetospeed(&line, speed);
    const int result = ::tcsetattr(fd, TCSANOW, &line) == 0 ? 0 : -errno;
    if (SerialPortHooks* hooks = Hooks()) hooks->AfterSetLine(port, baud, mode);
    return result;
}

int SerialWrite(int port, const void* bytes, size_t length) {
    const int fd = DescriptorOf(port);
    bool ok = fd >= 0 && (length == 0 || bytes != nullptr) && WriteAllowed();
    if (ok) ok = WriteAll(fd, static_cast<const unsigned char*>(bytes), length);
    if (SerialPortHooks* hooks = Hooks()) hooks->AfterWrite(port, length, ok);
    return ok ? 0 : -1;
}

void SerialClose(int port) {
    int fd = -1;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        const auto it = State().open.find(port);
        if (it == State().open.end()) return;
        fd = it->second;
        State().open.erase(it);
    }
    ::close(fd);
}

void SerialWait(int milliseconds) {
    if (milliseconds <= 0) return;
    if (SerialPortHooks* hooks = Hooks()) {
        hooks->Wait(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetSerialPortPath(int port, const std::string& path) {
    if (!ValidPort(port)) return;
    std::lock_guard<std::mutex> guard(State().lock);
    if (path.empty()) {
        State().paths.erase(port);
    } else {
        State().paths[port] = path;
    }
}

std::string SerialPortPath(int port) {
    std::lock_guard<std::mutex> guard(State().lock);
    const auto it = State().paths.find(port);
    if (it != State().paths.end()) return it->second;
    return "/dev/ttyS" + std::to_string(port - 1);
}

void SetSerialPortHooks(SerialPortHooks* hooks) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().hooks = hooks;
}

void FailSerialWritesAfter(int goodWrites) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().goodWritesLeft = goodWrites < 0 ? -1 : goodWrites;
}

}  // namespace v7::platform

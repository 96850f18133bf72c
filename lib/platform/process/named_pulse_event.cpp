#include "platform/process/named_pulse_event.h"
#include "platform/files/runtime_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

namespace v7::platform {

// The layout in the file. The pulse counter is also the word waiters sleep on
// (a futex): a waiter killed while asleep leaves no state behind that could
// hold up a later pulse, which a condition variable in shared memory would.
struct CNamedPulseEvent::Shared {
    std::atomic<uint32_t> ready;
    std::atomic<uint32_t> counter;
    pthread_mutex_t mutex;
};

namespace {

constexpr uint32_t kReadyMark = 0x50554c31;  // "PUL1"
// How long an opener waits for another one that lays out the file, and a
// pulse for the lock; neither is held longer than a few instructions.
constexpr auto kLayoutLimit = std::chrono::seconds(2);
constexpr int kLockLimitMs = 2000;
constexpr size_t kMaxNameLength = 64;

bool IsPlainName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength || name[0] == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '@';
        if (!ok) return false;
    }
    return true;
}

long Futex(std::atomic<uint32_t>* word, int op, uint32_t value, const timespec* timeout) {
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "futex word");
    return ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), op, value, timeout, nullptr, 0);
}

}  // namespace

std::string CNamedPulseEvent::RuntimeFolder() { return UserRuntimeFolder(); }

std::unique_ptr<CNamedPulseEvent> CNamedPulseEvent::Open(const std::string& name) {
    return OpenWith(name, true);
}

std::unique_ptr<CNamedPulseEvent> CNamedPulseEvent::OpenExisting(const std::string& name) {
    return OpenWith(name, false);
}

uint32_t CNamedPulseEvent::PulseCount() const {
    return m_pShared->counter.load(std::memory_order_acquire);
}

std::unique_ptr<CNamedPulseEvent> CNamedPulseEvent::OpenWith(const std::string& name, bool create) {
    std::string plain = name;
    for (const char* prefix : {"Global\\", "Local\\"}) {
        const std::string text(prefix);
        if (plain.compare(0, text.size(), text) == 0) plain = plain.substr(text.size());
    }
    if (!IsPlainName(plain)) return nullptr;
    const std::string folder = RuntimeFolder();
    if (folder.empty()) return nullptr;
    const std::string path = folder + "/" + plain;

    const int fd =
        ::open(path.c_str(), O_RDWR | (create ? O_CREAT : 0) | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0) {
        ::close(fd);
        return nullptr;
    }
    // The first opener lays the file out under the file lock; an opener that
    // died half-way leaves no mark, and the next one lays it out again.
    const auto giveUp = std::chrono::steady_clock::now() + kLayoutLimit;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > giveUp) {
            ::close(fd);
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && static_cast<size_t>(info.st_size) != sizeof(Shared)) {
        // An event that its creator never finished is not there for an opener that
        // creates nothing.
        ok = create && ::ftruncate(fd, 0) == 0 && ::ftruncate(fd, sizeof(Shared)) == 0;
    }
    void* memory = ok ? ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                      : MAP_FAILED;
    auto* shared = memory == MAP_FAILED ? nullptr : static_cast<Shared*>(memory);
    if (shared != nullptr && shared->ready.load(std::memory_order_acquire) != kReadyMark &&
        (!create || !LayOut(shared))) {
        ::munmap(shared, sizeof(Shared));
        shared = nullptr;
    }
    ::flock(fd, LOCK_UN);
    if (shared == nullptr) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<CNamedPulseEvent>(new CNamedPulseEvent(fd, shared, path));
}

bool CNamedPulseEvent::LayOut(Shared* shared) {
    pthread_mutexattr_t attributes;
    if (::pthread_mutexattr_init(&attributes) != 0) return false;
    bool ok = ::pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED) == 0 &&
              ::pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
              ::pthread_mutex_init(&shared->mutex, &attributes) == 0;
    ::pthread_mutexattr_destroy(&attributes);
    if (!ok) return false;
    shared->counter.store(0, std::memory_order_relaxed);
    shared->ready.store(kReadyMark, std::memory_order_release);
    return true;
}

CNamedPulseEvent::CNamedPulseEvent(int fd, Shared* shared, std::string path)
    : m_fd(fd), m_pShared(shared), m_strPath(std::move(path)) {
    m_nSeen = m_pShared->counter.load(std::memory_order_acquire);
}

CNamedPulseEvent::~CNamedPulseEvent() {
    ::munmap(m_pShared, sizeof(Shared));
    ::close(m_fd);
}

bool CNamedPulseEvent::Lock() {
    // Tried in short steps rather than with a timed lock: a try also reports a
    // holder that died, and the sanitizers follow it through that case.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockLimitMs);
    for (;;) {
        const int result = ::pthread_mutex_trylock(&m_pShared->mutex);
        if (result == 0) return true;
        if (result == EOWNERDEAD) {
            // The holder died; the counter is a single word and cannot be half-written.
            ::pthread_mutex_consistent(&m_pShared->mutex);
            return true;
        }
        if (result != EBUSY || std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CNamedPulseEvent::Unlock() { ::pthread_mutex_unlock(&m_pShared->mutex); }

void CNamedPulseEvent::Pulse() {
    // A holder that neither ends nor lets go (a stopped process) must not stop
    // the save: the counter is atomic, the lock only orders pulses.
    const bool locked = Lock();
    m_pShared->counter.fetch_add(1, std::memory_order_acq_rel);
    if (locked) Unlock();
    Futex(&m_pShared->counter, FUTEX_WAKE, INT_MAX, nullptr);
}

PulseWait CNamedPulseEvent::Wait(int timeoutMs) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        const uint32_t now = m_pShared->counter.load(std::memory_order_acquire);
        if (now != m_nSeen) {
            m_nSeen = now;
            return PulseWait::kSignalled;
        }
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return PulseWait::kTimeout;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec pause{static_cast<time_t>(ns / 1000000000),
                             static_cast<long>(ns % 1000000000)};
        // Sleeps only while the counter still holds what this watcher saw.
        if (Futex(&m_pShared->counter, FUTEX_WAIT, now, &pause) != 0 && errno != ETIMEDOUT &&
            errno != EAGAIN && errno != EINTR) {
            return PulseWait::kFailed;
        }
    }
}

bool CNamedPulseEvent::HoldLockUntilExit() { return Lock(); }

}  // namespace v7::platform

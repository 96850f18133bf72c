/*
 * Runs a callback on a thread that waits in poll on two descriptors: a periodic timerfd and an
 * eventfd that ends the wait. RequestStop sets the flag before it writes the eventfd, so a waiting
 * thread wakes and one inside the callback leaves at its next check. Once a thread runs, the
 * descriptors are closed only after it is joined, because it polls them until it ends.
 */
#include "media/device/tick_timer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "platform/core/log.h"

bool CTickTimer::Start(std::chrono::milliseconds period, std::function<void()> tick) {
    if (period.count() <= 0 || !tick) return false;
    if (m_thread.joinable()) {
        // A timer its own tick ended is joined here, from the owner's thread.
        if (!m_bStopAsked || m_thread.get_id() == std::this_thread::get_id()) return false;
        m_thread.join();
        CloseFds();
    }
    m_nTimerFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    m_nStopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    itimerspec timing{};
    timing.it_interval.tv_sec = period.count() / 1000;
    timing.it_interval.tv_nsec = long(period.count() % 1000) * 1000000L;
    // The first expiration comes one full period from now; a zero it_value would leave the timer
    // disarmed.
    timing.it_value = timing.it_interval;
    if (m_nTimerFd < 0 || m_nStopFd < 0 || timerfd_settime(m_nTimerFd, 0, &timing, nullptr) != 0) {
        CloseFds();
        return false;
    }
    // Cleared before the thread exists: its loop tests the flag at once, and a true left from the
    // previous run would end it.
    m_bStopAsked = false;
    try {
        m_thread =
            std::thread([this, tick = std::move(tick), timerFd = m_nTimerFd, stopFd = m_nStopFd] {
                pollfd fds[2] = {{timerFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
                while (!m_bStopAsked) {
                    if (poll(fds, 2, -1) < 0) {
                        if (errno == EINTR) continue;
                        break;
                    }
                    // The stop is tested ahead of the timer, so a tick due at the same moment is
                    // not run.
                    if (fds[1].revents != 0 || m_bStopAsked) break;
                    uint64_t expirations = 0;
                    // One read takes the count of all expirations so far and resets it: after
                    // three missed periods the tick runs once.
                    if (read(timerFd, &expirations, sizeof(expirations)) !=
                        ssize_t(sizeof(expirations)))
                        continue;
                    tick();
                }
            });
    } catch (const std::system_error& e) {
        V7_LOG_ERROR("device", "no thread for the tick timer: %s", e.what());
        CloseFds();
        return false;
    }
    return true;
}

void CTickTimer::RequestStop() {
    m_bStopAsked = true;
    if (m_nStopFd >= 0) {
        const uint64_t one = 1;
        (void)!write(m_nStopFd, &one, sizeof(one));  // a full counter wakes the wait already
    }
}

void CTickTimer::Stop() {
    if (!m_thread.joinable()) return;
    RequestStop();
    // A thread cannot join itself, so the descriptors also stay open until the owner's join.
    if (m_thread.get_id() == std::this_thread::get_id()) return;  // the owner joins it later
    m_thread.join();
    CloseFds();
}

void CTickTimer::CloseFds() {
    if (m_nTimerFd >= 0) close(m_nTimerFd);
    if (m_nStopFd >= 0) close(m_nStopFd);
    m_nTimerFd = m_nStopFd = -1;
}

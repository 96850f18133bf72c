#include "updater_thread.h"

#include <system_error>

bool CUpdaterThread::Start() {
    if (m_thread.joinable()) return false;
    try {
        m_thread = std::thread([this] { Entry(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CUpdaterThread::Join() {
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

#include "platform/x11/desktop_bar_fake.h"

namespace v7::platform {

namespace {
std::shared_ptr<FakeDesktopBarState> g_installed;

std::unique_ptr<IDesktopBar> MakeInstalled() {
    return std::make_unique<FakeDesktopBar>(g_installed);
}
}  // namespace

bool FakeDesktopBar::Register(unsigned long window) {
    m_state->calls.push_back("register");
    m_state->registered = true;
    m_state->window = window;
    return true;
}

bool FakeDesktopBar::Reserve(int width, int height) {
    m_state->calls.push_back("reserve " + std::to_string(width) + " " + std::to_string(height));
    if (!m_state->acceptsReservations) return false;
    m_state->reservedWidth = width;
    m_state->reservedHeight = height;
    return true;
}

void FakeDesktopBar::Unregister() {
    if (!m_state->registered) return;
    m_state->calls.push_back("unregister");
    m_state->registered = false;
    m_state->reservedWidth = 0;
}

BarRect FakeDesktopBar::WorkArea() {
    BarRect area = m_state->screen;
    area.x += m_state->reservedWidth;
    area.width -= m_state->reservedWidth;
    area.height -= m_state->taskbarHeight;
    return area;
}

bool FakeDesktopBar::PollFullScreen(bool& fullScreen) {
    fullScreen = m_state->fullScreenApp;
    if (fullScreen == m_bReported) return false;
    m_bReported = fullScreen;
    return true;
}

std::shared_ptr<FakeDesktopBarState> InstallFakeDesktopBar() {
    g_installed = std::make_shared<FakeDesktopBarState>();
    SetDesktopBarFactory(&MakeInstalled);
    return g_installed;
}

void RemoveFakeDesktopBar() {
    SetDesktopBarFactory(nullptr);
    g_installed.reset();
}

}  // namespace v7::platform

#pragma once
// A wait on the GUI thread that lets the event loop run: the action runs once, on the
// GUI thread, when the time is up. Starting it again while it waits starts the wait
// anew; the action does not run when the timer goes first.

#include <wx/timer.h>

#include <functional>
#include <utility>

class OneShotTimer : public wxTimer {
public:
    void StartOnce(int milliseconds, std::function<void()> action) {
        m_action = std::move(action);
        StartOnce(milliseconds);
    }
    using wxTimer::StartOnce;
    void Notify() override {
        auto action = std::move(m_action);
        m_action = nullptr;
        if (action) action();
    }

private:
    std::function<void()> m_action;
};

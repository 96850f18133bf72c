#pragma once
// Drives the updater dialog from inside its modal loop: calls `step` every
// 50 ms until it returns true; a dialog still open after a minute is ended
// with -1.

#include <wx/timer.h>

#include <functional>
#include <utility>

#include "updater_dialog.h"

class CStepper : public wxTimer {
public:
    CStepper(CUpdaterDialog& dialog, std::function<bool(CUpdaterDialog&)> step)
        : m_dialog(dialog), m_step(std::move(step)) {
        Start(50);
    }
    void Notify() override {
        if (m_bDone) return;
        if (++m_nTicks > 1200) {
            m_bDone = true;
            if (m_dialog.IsModal()) m_dialog.EndModal(-1);
            return;
        }
        m_bDone = m_step(m_dialog);
    }

private:
    CUpdaterDialog& m_dialog;
    std::function<bool(CUpdaterDialog&)> m_step;
    bool m_bDone = false;
    int m_nTicks = 0;
};

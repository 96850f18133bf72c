#include "logic/screen_share.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/intl.h>

#include <cmath>

#include "popups/session_log.h"
#include "logic/conf_ui_model_mediator.h"

void ScaleWidthToRatio(int& width, int& height, float displayRatio) {
    if (height != 0) {
        const float own = static_cast<float>(width) / static_cast<float>(height);
        if (std::fabs(displayRatio - own) > 0.0001f)
            width = static_cast<int>(static_cast<float>(height) * displayRatio);
    }
    if (height % 16 != 0) height = height - height % 16 + 16;
    if (width % 16 != 0) width = width - width % 16 + 16;
}

void ScaleWidthToDisplay(int& width, int& height) {
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const float ratio = screen.GetHeight() > 0 ? static_cast<float>(screen.GetWidth()) /
                                                     static_cast<float>(screen.GetHeight())
                                               : 0.0f;
    if (ratio <= 0.0f) {
        ScaleWidthToRatio(width, height, height != 0 ? static_cast<float>(width) / height : 1.0f);
        return;
    }
    ScaleWidthToRatio(width, height, ratio);
}

int ScreenShareKbpsForSize(int width, int height) {
    const float product =
        static_cast<float>(static_cast<double>(width) * 256.0 * static_cast<double>(height));
    const float value = static_cast<float>(static_cast<double>(product) / 786432.0);
    const int kbps = static_cast<int>(value);
    return kbps < 64 ? 64 : kbps;
}

namespace ScreenShare {

bool ApplyParams(int kbps, int fps) {
    IConferenceController* controller = ConfUIModelMediator::Instance()->GetController();
    IScreenShareObject* sender = nullptr;
    if (controller == nullptr || controller->GetScreenShareObject(&sender, 0) < 0 ||
        sender == nullptr) {
        SessionInfoError("%s", _("Screen share failed").utf8_str().data());
        return false;
    }
    ScreenShareStruct params{};
    sender->GetParams(&params);
    params.fps = fps;
    params.kbps = kbps;
    return sender->ApplyParams(&params);
}

}  // namespace ScreenShare

void OneShotTextTimer::Notify() {
    Stop();
    // Run once: the action may end the event loop's interest in this timer.
    Action action = std::move(m_action);
    m_action = nullptr;
    if (action) action(m_strText);
    if (wxTheApp != nullptr)
        wxTheApp->ScheduleForDestruction(this);
    else
        delete this;
}

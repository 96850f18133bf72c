#include "logic/screen_share_object.h"

#include <wx/intl.h>
#include <wx/window.h>

#include "logic/core/conf_config.h"
#include "popups/session_log.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/desktop.h"

namespace {

void ReportShareFailed() { SessionInfoError("%s", _("Screen share failed").utf8_str().data()); }

// The sender (0) or viewer (1); null without a controller or object.
IScreenShareObject* ShareObject(int index) {
    IConferenceController* controller = ConfUIModelMediator::Instance()->GetController();
    IScreenShareObject* object = nullptr;
    if (controller == nullptr || controller->GetScreenShareObject(&object, index) < 0)
        return nullptr;
    return object;
}

}  // namespace

namespace ScreenShare {

bool StartCapture(int /*unused*/) {
    IScreenShareObject* sender = ShareObject(0);
    if (sender == nullptr || !sender->StartCapture(0)) {
        ReportShareFailed();
        return false;
    }
    return true;
}

bool StopCapture(int /*unused*/) {
    IScreenShareObject* sender = ShareObject(0);
    if (sender == nullptr) {
        ReportShareFailed();
        return false;
    }
    const bool stopped = sender->StopCapture();
    if (!stopped) ReportShareFailed();
    return stopped;
}

bool StartViewer(void* window, const ScreenShareStruct& description, int flag) {
    ScreenShareStruct copy = description;
    copy.fps = 0;
    copy.kbps = 0;
    copy.value16 = 0;
    copy.value20 = 100;
    IScreenShareObject* viewer = ShareObject(1);
    if (viewer == nullptr || !viewer->StartViewer(window, &copy, flag)) {
        SessionInfoError("%s", _("Cannot start screen sharing viewer").utf8_str().data());
        return false;
    }
    return true;
}

bool ConfigureCapture(ScreenShareStruct& description) {
    IScreenShareObject* sender = ShareObject(0);
    if (sender == nullptr) {
        ReportShareFailed();
        return false;
    }
    const meetingdesk::CGeneralConfig& general =
        meetingdesk::ConfigHolder::Instance()->GetGeneral();
    const bool hardware = general.GetHardwareEncode();
    if (hardware)
        sender->SetHardwareEncodeSize(general.GetHardwareEncodeWidth(),
                                      general.GetHardwareEncodeHeight());
    else
        sender->UseSoftwareEncode();
    float width = 0;
    float height = 0;
    if (!sender->Configure(&description, 0, ConfStateHolder::Instance()->GetHwEncodeCaps()) ||
        !sender->GetCaptureSize(&width, &height)) {
        ReportShareFailed();
        return false;
    }
    if (hardware)
        SessionInfoAddLine(
            sender->IsGpuEncoding()
                ? _("Activates GPU encoding for screen share")
                : _("Failed to activate GPU encoding for screen share, use CPU to encode"),
            0);
    description.encodedWidth = static_cast<int32_t>(width + 0.5f);
    description.encodedHeight = static_cast<int32_t>(height + 0.5f);
    return true;
}

bool ToCaptureCoordinates(tag_MouseMsg& record) {
    IScreenShareObject* sender = ShareObject(0);
    float width = 0;
    float height = 0;
    if (sender == nullptr || !sender->GetCaptureSize(&width, &height)) {
        ReportShareFailed();
        return false;
    }
    const auto scale = [](float size, uint16_t position) {
        const float pixels = size * static_cast<float>(position / 10000.0);
        return static_cast<uint16_t>(static_cast<int>(pixels + 0.5f));
    };
    record.x = scale(width, record.x);
    record.y = scale(height, record.y);
    return true;
}

}  // namespace ScreenShare

void ReplaceDesktop(DesktopHolder& holder) {
    holder.reset();
    holder = std::make_unique<Desktop>(CreateDesktopImpl());
}

void DeleteDesktop(DesktopHolder& holder) { holder.reset(); }

void MinimizeDesktop(DesktopHolder& holder) {
    if (holder) holder->MinimizeMainWindow();
}

// The library's five exports over its single controller. All are called on
// the caller's one user-interface thread, so the controller is kept without a
// lock. Nothing thrown inside crosses the C boundary: every export logs it
// and answers false instead.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "impress_automation.h"
#include "platform/core/log.h"
#include "platform/core/text_encoding.h"
#include "slidebridge_exports.h"
#include "slidebridge_host.h"
#include "vel_ppt.h"

#define SLIDEBRIDGE_EXPORT extern "C"

namespace v7::slidebridge {

namespace {

std::unique_ptr<CVelPPT> g_pController;

std::mutex g_hostMutex;
std::shared_ptr<IAutomationHost> g_pChosenHost;

std::optional<std::string> PathText(const char16_t* path) {
    if (path == nullptr) return std::nullopt;
    return v7::platform::Utf16ToUtf8(std::u16string_view(path));
}

}  // namespace

std::shared_ptr<IAutomationHost> CurrentAutomationHost() {
    std::lock_guard<std::mutex> lock(g_hostMutex);
    if (g_pChosenHost) return g_pChosenHost;
    return MakeImpressAutomationHost();
}

void UseAutomationHost(std::shared_ptr<IAutomationHost> host) {
    std::lock_guard<std::mutex> lock(g_hostMutex);
    g_pChosenHost = std::move(host);
}

}  // namespace v7::slidebridge

using v7::slidebridge::CVelPPT;
using v7::slidebridge::g_pController;

SLIDEBRIDGE_EXPORT bool PPTP_Init(const char16_t* /*caption*/, const char16_t* path, int top,
                                  int left, int width, int height, unsigned long* window,
                                  int* shownWidth, int* shownHeight) {
    if (g_pController) return false;
    try {
        std::shared_ptr<v7::slidebridge::IAutomationHost> host =
            v7::slidebridge::CurrentAutomationHost();
        if (!host) return false;
        g_pController = std::make_unique<CVelPPT>(std::move(host));
        // A path that is no UTF-16 text opens nothing.
        const std::optional<std::string> text = v7::slidebridge::PathText(path);
        if (path != nullptr && !text) return false;
        return g_pController->Start(text ? text->c_str() : nullptr, top, left, width, height,
                                    window, shownWidth, shownHeight);
    } catch (const std::exception& error) {
        V7_LOG_ERROR("slidebridge", "the show did not start: %s", error.what());
        return false;
    } catch (...) {
        V7_LOG_ERROR("slidebridge", "the show did not start: an exception of no known type");
        return false;
    }
}

SLIDEBRIDGE_EXPORT void PPTP_SetNotifyEvent(IVelPPTPresentationEvent* target) {
    if (g_pController) g_pController->SetNotifyTarget(target);
}

SLIDEBRIDGE_EXPORT bool PPTP_PosChange(int top, int left, int width, int height, int* shownWidth,
                                       int* shownHeight, bool fullScreen) {
    if (!g_pController) return false;
    try {
        return g_pController->PosChange(top, left, width, height, shownWidth, shownHeight,
                                        fullScreen);
    } catch (const std::exception& error) {
        V7_LOG_ERROR("slidebridge", "the show could not be moved: %s", error.what());
        return false;
    } catch (...) {
        V7_LOG_ERROR("slidebridge", "the show could not be moved: an exception of no known type");
        return false;
    }
}

SLIDEBRIDGE_EXPORT bool PPTP_Release() {
    if (!g_pController) return false;
    // The target is the caller's: cleared before anything that could end the show.
    g_pController->SetNotifyTarget(nullptr);
    // Gone from the exports before it closes the show; its destructor catches
    // what the close throws.
    std::unique_ptr<CVelPPT> controller = std::move(g_pController);
    controller.reset();
    return true;
}

SLIDEBRIDGE_EXPORT bool PPTP_IsPowerPointInstalled() {
    try {
        std::shared_ptr<v7::slidebridge::IAutomationHost> host =
            v7::slidebridge::CurrentAutomationHost();
        return host && host->CreateObject(v7::slidebridge::kPresentationProgramId) != nullptr;
    } catch (const std::exception& error) {
        V7_LOG_ERROR("slidebridge", "the presentation program could not be looked for: %s",
                     error.what());
        return false;
    } catch (...) {
        V7_LOG_ERROR(
            "slidebridge",
            "the presentation program could not be looked for: an exception of no known type");
        return false;
    }
}

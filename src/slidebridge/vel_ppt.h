#pragma once
// The slide-show controller behind the library's exports: opens one
// presentation without a document window, runs its show in a window placed on
// the caller's pixel rectangle (caption and border stripped), switches it to
// full screen and back, works out the size the slide is shown at, tells the
// caller when the show ends, and closes the presentation when destroyed.
// Single-threaded: every call, and the end-of-show event, on the caller's
// thread. No automation error leaves it: starts and placements turn them into
// false.

#include <cstdint>
#include <memory>
#include <string>

#include "presentation_automation.h"
#include "v7_common/slidebridge_api.h"

namespace v7::slidebridge {

class CVelPPT : public IPresentationEventSink {
public:
    // Reads the desktop's pixels per inch once.
    explicit CVelPPT(std::shared_ptr<IAutomationHost> host);
    // Closes the presentation unless its show has ended, disconnects from the
    // events and releases every object obtained, in reverse order.
    ~CVelPPT() override;
    CVelPPT(const CVelPPT&) = delete;
    CVelPPT& operator=(const CVelPPT&) = delete;

    // path UTF-8; null path or a size not above 0: false.
    bool Start(const char* path, int top, int left, int width, int height, unsigned long* window,
               int* shownWidth, int* shownHeight);
    bool PosChange(int top, int left, int width, int height, int* shownWidth, int* shownHeight,
                   bool fullScreen);
    void SetNotifyTarget(IVelPPTPresentationEvent* target) { m_pNotifyTarget = target; }

    void OnSlideShowEnd(IPresentation* presentation) override;

    [[nodiscard]] bool ShowEnded() const { return m_bShowEnded; }

private:
    void SetRectangle(int top, int left, int width, int height);
    void ShownSize(int* shownWidth, int* shownHeight);
    // Whether a presentation in this folder may be saved back at the show's end.
    static bool MaySaveInto(const std::string& folder);

    std::shared_ptr<IAutomationHost> m_pHost;
    IShowWindowSystem& m_windows;
    bool m_bAdvised = false;
    std::uint32_t m_nCookie = 0;
    IVelPPTPresentationEvent* m_pNotifyTarget = nullptr;
    std::shared_ptr<IPresentationApplication> m_application;
    std::shared_ptr<IPresentations> m_presentations;
    std::shared_ptr<IPresentation> m_presentation;
    std::shared_ptr<ISlideShowSettings> m_settings;
    std::shared_ptr<ISlideShowWindow> m_showWindow;
    unsigned long m_hShowWnd = 0;
    bool m_bClosing = false;
    bool m_bShowEnded = false;
    int m_nPixelsPerInchX = 96;
    int m_nPixelsPerInchY = 96;
};

}  // namespace v7::slidebridge

/*
 * Runs one slide show through the automation interfaces: a path and a pixel rectangle go in, and
 * the size the slide is shown at comes back in pixels. Start walks from application to
 * presentation, settings and show window, keeping each object in a member that PosChange and the
 * end-of-show handler rely on later. The controller is itself the event sink, so it has to be
 * disconnected before it is destroyed. When its own show ends, unsaved changes are written back
 * first and the client's target is told afterwards.
 */
#include "vel_ppt.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"

namespace v7::slidebridge {

namespace {

// Points are twentieths of twips: pixels * 1440 / 20 / pixels-per-inch.
float PixelsToPoints(int pixels, int pixelsPerInch) {
    // 1440 / 20 leaves 72 points to the inch, so 640 pixels at 96 per inch become 480 points. The
    // arithmetic is done in double, so fractions survive until the final narrowing.
    return static_cast<float>(static_cast<double>(pixels) * 1440.0 / 20.0 / pixelsPerInch);
}

// A lexically clean absolute form of a folder, for comparing one with another.
std::filesystem::path CleanFolder(const std::string& folder) {
    std::error_code error;
    // Resolves symbolic links in the part of the path that exists and accepts a tail that does
    // not, so two spellings of one folder compare equal. On an error only the text is tidied.
    std::filesystem::path path = std::filesystem::weakly_canonical(folder, error);
    if (error) path = std::filesystem::path(folder).lexically_normal();
    return path;
}

// Compares whole components, not characters: /tmp/a/b is inside /tmp/a, but /tmp/ab is not. A
// folder counts as inside itself.
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    // Without this test the loop would have nothing to compare, and every path would count as
    // inside an empty folder.
    if (folder.empty()) return false;
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

}  // namespace

// The parameter has been moved from by the time the window system is fetched, hence the read
// through m_pHost, which must be declared before m_windows. The host must not be null.
CVelPPT::CVelPPT(std::shared_ptr<IAutomationHost> host)
    : m_pHost(std::move(host)), m_windows(m_pHost->Windows()) {
    m_nPixelsPerInchX = m_windows.PixelsPerInchX();
    m_nPixelsPerInchY = m_windows.PixelsPerInchY();
    // A desktop that cannot tell counts as the usual 96.
    if (m_nPixelsPerInchX <= 0) m_nPixelsPerInchX = 96;
    if (m_nPixelsPerInchY <= 0) m_nPixelsPerInchY = 96;
}

// A failing step returns at once without undoing the earlier ones; the objects already obtained
// stay in the members until the destructor closes and releases them.
bool CVelPPT::Start(const char* path, int top, int left, int width, int height,
                    unsigned long* window, int* shownWidth, int* shownHeight) {
    if (path == nullptr || width <= 0 || height <= 0) return false;
    try {
        m_application = m_pHost->CreateObject(kPresentationProgramId);
        if (!m_application) return false;

        if (!m_application->HasEventSource()) return false;
        // Refused, the show still runs; only its end goes unreported.
        m_bAdvised = m_application->Advise(this, &m_nCookie);

        m_presentations = m_application->GetPresentations();
        if (!m_presentations) return false;
        // All three flags are 0: not read-only, so Save can later write to the same file, not
        // untitled, and without a window of its own.
        m_presentation = m_presentations->Open(path, 0, 0, 0);
        if (!m_presentation) return false;
        m_settings = m_presentation->GetSlideShowSettings();
        if (!m_settings) return false;
        m_settings->SetShowType(kShowTypeWindow);
        m_showWindow = m_settings->Run();
        if (!m_showWindow) return false;

        m_bClosing = false;
        m_bShowEnded = false;

        m_hShowWnd = m_windows.FindTopLevelWindow(kShowWindowClass);
        // A show whose window is not found still counts as started; the caller's window value is
        // then left untouched. The mask turns a style of 0x00CF0000 into 0x000B0000.
        if (m_hShowWnd != 0) {
            m_windows.SetStyle(m_hShowWnd, m_windows.GetStyle(m_hShowWnd) & kStyleKeepMask);
            if (window != nullptr) *window = m_hShowWnd;
        }
        SetRectangle(top, left, width, height);
        ShownSize(shownWidth, shownHeight);
        return true;
    } catch (const std::exception& error) {
        m_windows.DebugOutput(std::string("slidebridge: the show did not start: ") + error.what());
        return false;
    }
}

bool CVelPPT::PosChange(int top, int left, int width, int height, int* shownWidth, int* shownHeight,
                        bool fullScreen) {
    char line[128];
    std::snprintf(line, sizeof line, "PPTP_PosChange top=%d left=%d w=%d h=%d", top, left, width,
                  height);
    m_windows.DebugOutput(line);
    if (width <= 0 || height <= 0 || m_bShowEnded) return false;
    try {
        if (m_hShowWnd != 0) {
            const long style = m_windows.GetStyle(m_hShowWnd);
            // The full-screen state is kept in the window's own style, not in a member, so
            // repeating a call with the same fullScreen value skips both branches.
            const bool marked = (style & kStyleFullScreenMark) != 0;
            if (fullScreen && !marked) {
                m_windows.SetStyle(m_hShowWnd, style | kStyleFullScreenMark);
                m_windows.PlaceAtTop(m_hShowWnd, 0, 0, m_windows.ScreenWidth(),
                                     m_windows.ScreenHeight());
            } else if (!fullScreen && marked) {
                m_windows.SetStyle(m_hShowWnd, style & ~kStyleFullScreenMark);
                // The window system takes x before y, so left goes ahead of top here, the reverse
                // of this method's parameters.
                m_windows.PlaceAtTop(m_hShowWnd, left, top, width, height);
                m_windows.Minimise(m_hShowWnd);
                m_windows.Restore(m_hShowWnd);
            }
        }
        if (!m_showWindow) return false;
        SetRectangle(top, left, width, height);
        ShownSize(shownWidth, shownHeight);
        return true;
    } catch (const AutomationError& error) {
        V7_LOG_ERROR("slidebridge", "the show could not be moved: %s", error.what());
        return false;
    }
}

void CVelPPT::SetRectangle(int top, int left, int width, int height) {
    m_showWindow->SetTop(PixelsToPoints(top, m_nPixelsPerInchY));
    m_showWindow->SetLeft(PixelsToPoints(left, m_nPixelsPerInchX));
    m_showWindow->SetWidth(PixelsToPoints(width, m_nPixelsPerInchX));
    m_showWindow->SetHeight(PixelsToPoints(height, m_nPixelsPerInchY));
}

// A slide 720 points wide at 96 pixels per inch is 960 pixels; at 50 percent zoom it is reported
// as 480. Adding 0.5 before the cast rounds to the nearest pixel. The results are written only
// after every call has succeeded, so a throw leaves both untouched.
void CVelPPT::ShownSize(int* shownWidth, int* shownHeight) {
    std::shared_ptr<IShowView> view = m_showWindow->GetView();
    if (!view) throw AutomationError("the show has no view");
    const int zoom = view->GetZoom();
    std::shared_ptr<IPageSetup> page = m_presentation->GetPageSetup();
    if (!page) throw AutomationError("the presentation has no page setup");
    const double slideWidth = page->GetSlideWidth();
    const double slideHeight = page->GetSlideHeight();
    const double width = slideWidth * 20.0 * m_nPixelsPerInchX / 1440.0 * zoom / 100.0;
    const double height = slideHeight * 20.0 * m_nPixelsPerInchY / 1440.0 * zoom / 100.0;
    if (shownWidth != nullptr) *shownWidth = static_cast<int>(width + 0.5);
    if (shownHeight != nullptr) *shownHeight = static_cast<int>(height + 0.5);
}

// An empty folder means the presentation was never saved, so there is no file to write to. If the
// temporary folder cannot be determined, saving is allowed.
bool CVelPPT::MaySaveInto(const std::string& folder) {
    if (folder.empty()) return false;
    // A copy the client made in the temporary folder is a copy: writing the
    // show's changes into it would only look like keeping them.
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (!error && IsInside(CleanFolder(folder), CleanFolder(temporary.string()))) return false;
    return true;
}

void CVelPPT::OnSlideShowEnd(IPresentation* presentation) {
    if (presentation == nullptr || presentation != m_presentation.get()) return;
    // Set before the save is tried, so even when that throws, PosChange refuses further moves and
    // the destructor does not close the presentation again.
    m_bShowEnded = true;
    try {
        const std::string folder = m_presentation->GetPath();
        const int saved = m_presentation->GetSaved();
        if (saved == 0 && MaySaveInto(folder)) m_presentation->Save();
    } catch (const std::exception& error) {
        // Not told on: the show's end is told only once its changes are kept.
        V7_LOG_ERROR("slidebridge", "the presentation's changes were not saved: %s", error.what());
        return;
    }
    if (!m_bClosing && m_pNotifyTarget != nullptr) m_pNotifyTarget->OnSlideShowEnd(0);
}

CVelPPT::~CVelPPT() {
    // Nothing told from here on: whatever ends now, the controller ended it.
    m_pNotifyTarget = nullptr;
    if (m_application) {
        try {
            if (!m_bShowEnded) {
                // Set before Close, because closing may report the show's end back into this
                // object while the call is still running.
                m_bClosing = true;
                if (m_presentation) m_presentation->Close();
            }
        } catch (const std::exception& error) {
            V7_LOG_WARN("slidebridge", "the presentation did not close: %s", error.what());
        }
        // Disconnected even when the close failed: the application must not
        // keep a sink that is about to go.
        try {
            if (m_bAdvised) {
                m_bAdvised = false;
                m_application->Unadvise(m_nCookie);
            }
        } catch (const std::exception& error) {
            V7_LOG_WARN("slidebridge", "the show's events were not let go: %s", error.what());
        }
    }
    // Released in the reverse of the order Start obtained them, the application last.
    m_showWindow.reset();
    m_settings.reset();
    m_presentation.reset();
    m_presentations.reset();
    m_application.reset();
}

}  // namespace v7::slidebridge

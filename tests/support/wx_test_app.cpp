/*
 * Runs one application object for a whole test program and lets its tests wait on the toolkit.
 * SetUp brings the application up and calls Started() last; whatever runs events goes through
 * wxTheApp and so needs that done first. The waits turn the event loop in passes with 5 ms sleeps
 * between them, while the repaint and full-screen queries read what GDK holds at that moment and
 * run no events.
 */
#include "wx_test_app.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "test_event_loop.h"
#include "test_temp.h"

namespace v7test {

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

}  // namespace

void WxTestAppEnvironment::SetUp() {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr)
        << "the window tests need an X display (scripts/test gives Xvfb)";
    if (m_options.ownHome) {
        std::string pattern = v7test::RunTempPath("v7-test-home-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // Set only once the folder exists, since TearDown removes whatever this names; an empty
        // string means there is nothing to remove.
        m_strHome = pattern;
        ::setenv("HOME", m_strHome.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_DOCUMENTS_DIR");
    }
    wxApp::SetInstance(new TestApp);
    // The toolkit keeps argv for the life of the application.
    static std::vector<char> name;
    name.assign(m_options.programName.begin(), m_options.programName.end());
    name.push_back('\0');
    static char* argv[] = {name.data(), nullptr};
    int argc = 1;
    ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display";
    // Without the toolkit's state animations a window is drawn in its final
    // state as soon as it is laid out: a picture taken then shows it whole.
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    ASSERT_TRUE(wxTheApp->CallOnInit());
    // SetActiveTarget hands back the previous target, which the caller then owns.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxInitAllImageHandlers();
    ActivateTestEventLoop();
    Started();
}

void WxTestAppEnvironment::TearDown() {
    // TearDown also runs after a failed SetUp, which may have returned before any application was
    // made.
    if (wxTheApp) {
        wxTheApp->ProcessIdle();
        EndTestEventLoop();
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
    if (!m_strHome.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_strHome, ignored);
    }
}

void RunEvents(int milliseconds) {
    ActivateTestEventLoop();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The loop makes one pass even for 0 milliseconds.
    do {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    } while (std::chrono::steady_clock::now() < until);
}

void Click(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

bool RunUntil(const std::function<bool()>& ready, int timeoutMs) {
    ActivateTestEventLoop();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the deadline, so a state reached in the last pass still
    // counts, and a timeout of 0 tests it once.
    for (;;) {
        if (ready()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

bool ShowUntilMapped(wxTopLevelWindow& window) {
    auto* widget = static_cast<GtkWidget*>(window.GetHandle());
    if (!widget) return false;
    // The X server's map notice, which the toolkit's own handler takes before this one
    // (gtk_widget_get_mapped turns at the request, long before).
    bool mapped = false;
    // Connected before Show() so that the notice cannot be missed. A window that is already mapped
    // gets no new one, and the wait would run to its limit.
    const gulong handler = g_signal_connect(
        widget, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return FALSE;
        }),
        &mapped);
    window.Show();
    const bool arrived = RunUntil([&] { return mapped; });
    // The handler writes to a local of this function, so it has to go before the return, after a
    // timeout too.
    g_signal_handler_disconnect(widget, handler);
    return arrived;
}

bool TakeRequestedRepaint(wxWindow& window) {
    GdkWindow* drawing = window.GTKGetDrawingWindow();
    if (!drawing) return false;
    // This call empties the window's update area and passes the region to the caller, so a second
    // call straight after finds nothing. Null means that no repaint was pending.
    cairo_region_t* area = gdk_window_get_update_area(drawing);
    if (!area) return false;
    const bool requested = !cairo_region_is_empty(area);
    cairo_region_destroy(area);
    return requested;
}

bool WindowManagerShowsFullScreen(const wxTopLevelWindow& window) {
    auto* widget = static_cast<GtkWidget*>(window.GetHandle());
    GdkWindow* gdkWindow = widget ? gtk_widget_get_window(widget) : nullptr;
    return gdkWindow && (gdk_window_get_state(gdkWindow) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

}  // namespace v7test

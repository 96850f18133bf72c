#include "controls_support.h"

#include <gtest/gtest.h>

#include <wx/time.h>

#include "controls/slider_events.h"
#include "wx_test_app.h"

namespace player_test {

void SliderEvents::Watch(wxWindow* window) {
    for (int type : {ID_SLIDER_VALUE_CHANGED, ID_SLIDER_START_MARKER_MOVED,
                     ID_SLIDER_END_MARKER_MOVED, ID_SLIDER_MARKER_PRESSED}) {
        window->Bind(SliderEventType(type), [this](wxCommandEvent& event) {
            event.Skip();
            list.emplace_back(event.GetEventType(), event.GetInt());
        });
    }
}

std::vector<std::pair<int, int>> SliderEvents::Of(int type) const {
    std::vector<std::pair<int, int>> found;
    for (const auto& entry : list) {
        if (entry.first == type) found.push_back(entry);
    }
    return found;
}

namespace {

// Counts one kind of mouse event a window receives at the pointer's position.
class MouseSeen : public wxEvtHandler {
public:
    MouseSeen(wxWindow* window, wxEventType type, const wxPoint& at)
        : m_pWindow(window), m_type(type), m_at(at) {
        m_pWindow->Bind(wxEventTypeTag<wxMouseEvent>(m_type), &MouseSeen::OnMouse, this);
    }
    ~MouseSeen() override {
        m_pWindow->Unbind(wxEventTypeTag<wxMouseEvent>(m_type), &MouseSeen::OnMouse, this);
    }
    bool Seen() const { return m_nSeen > 0; }

private:
    void OnMouse(wxMouseEvent& event) {
        event.Skip();
        if (m_at == wxDefaultPosition || wxGetMousePosition() == m_at) ++m_nSeen;
    }
    wxWindow* m_pWindow;
    wxEventType m_type;
    wxPoint m_at;
    int m_nSeen = 0;
};

}  // namespace

void Pointer::MoveTo(wxWindow* window, const wxPoint& screen) {
    // A move to where the pointer already is would not be reported.
    if (wxGetMousePosition() == screen) {
        ASSERT_TRUE(m_simulator.MouseMove(screen + wxPoint(0, 1)));
        (void)v7test::RunUntil([&] { return wxGetMousePosition() != screen; }, 2000);
    }
    MouseSeen seen(window, wxEVT_MOTION, screen);
    ASSERT_TRUE(m_simulator.MouseMove(screen));
    if (window->HasCapture()) {
        // A drag: every motion goes to the window.
        EXPECT_TRUE(v7test::RunUntil([&] { return seen.Seen(); }))
            << "no motion to " << screen.x << "," << screen.y;
        return;
    }
    // The toolkit moves a child window on the screen a moment after it was told to; a
    // pointer that arrived first went to what lay there then, and is moved in again.
    const auto deadline = wxGetLocalTimeMillis() + v7test::kWindowStateMs;
    while (!v7test::RunUntil([&] { return seen.Seen(); }, 500) &&
           wxGetLocalTimeMillis() < deadline) {
        ASSERT_TRUE(m_simulator.MouseMove(screen + wxPoint(1, 0)));
        v7test::RunEvents(20);
        ASSERT_TRUE(m_simulator.MouseMove(screen));
    }
    EXPECT_TRUE(seen.Seen()) << "no motion to " << screen.x << "," << screen.y;
}

void Pointer::Press(wxWindow* window) {
    // A press soon after a release near it comes as a double click.
    MouseSeen seen(window, wxEVT_LEFT_DOWN, wxDefaultPosition);
    MouseSeen twice(window, wxEVT_LEFT_DCLICK, wxDefaultPosition);
    ASSERT_TRUE(m_simulator.MouseDown());
    EXPECT_TRUE(v7test::RunUntil([&] { return seen.Seen() || twice.Seen(); })) << "no press";
}

void Pointer::Release(wxWindow* window) {
    MouseSeen seen(window, wxEVT_LEFT_UP, wxDefaultPosition);
    ASSERT_TRUE(m_simulator.MouseUp());
    EXPECT_TRUE(v7test::RunUntil([&] { return seen.Seen(); })) << "no release";
}

void Pointer::ReleaseAnywhere() {
    EXPECT_TRUE(m_simulator.MouseUp());
    v7test::RunEvents(50);
}

void Pointer::Click(wxWindow* window, const wxPoint& screen) {
    MoveTo(window, screen);
    Press(window);
    Release(window);
}

bool ShowAndSettle(wxFrame* frame) {
    frame->Show();
    frame->Raise();
    const bool shown =
        v7test::RunUntil([frame] { return frame->IsShownOnScreen() && frame->IsActive(); });
    v7test::RunEvents(200);
    return shown;
}

wxPoint ScreenCentre(wxWindow* window) {
    const wxRect rect = window->GetScreenRect();
    return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

}  // namespace player_test

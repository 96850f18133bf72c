// The docked room on a screen of the program's own under openbox, through the
// X desktop bar: the window manager sees a dock with its strut and keeps a
// maximised window out of the strip, a drag leaves the bar where it is, a
// window going full screen and back is reported, and hiding the bar frees
// the strip and gives the owner its menu bar back. With a picture of the
// docked room.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/statusbr.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frame/app_bar.h"
#include "test_paths.h"
#include "logic/frame_model.h"
#include "v7_common/frame_menu_bar.h"
#include "wx_test_app.h"
#include "x_screen.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

// The screen first: environments end in reverse order, so the toolkit lets go
// of the display before the screen goes.
[[maybe_unused]] auto* const g_screen =
    ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment([] {
        v7test::XScreenOptions options;
        options.width = kScreenWidth;
        options.height = kScreenHeight;
        return options;
    }()));
[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"meetingdesk_app_bar_screen_tests", true}));

// A tool's standard output, ended after 20 s.
std::string RunTool(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(("timeout 20 " + command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    ::pclose(pipe);
    return out;
}

unsigned long XidOf(wxWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(window->GetHandle());
    return gdk != nullptr ? static_cast<unsigned long>(gdk_x11_window_get_xid(gdk)) : 0;
}

std::string Hex(unsigned long id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// The numbers of a property as xprop prints them ("NAME(CARDINAL) = 1, 2").
std::vector<long> Numbers(const std::string& line) {
    std::vector<long> values;
    const size_t at = line.find('=');
    if (at == std::string::npos) return values;
    std::stringstream rest(line.substr(at + 1));
    std::string item;
    while (std::getline(rest, item, ',')) values.push_back(std::strtol(item.c_str(), nullptr, 10));
    return values;
}

// The outer geometry of a window from xwininfo: x, y, width, height.
std::vector<int> Geometry(unsigned long id) {
    const std::string info = RunTool("xwininfo -id " + Hex(id));
    auto field = [&](const char* name) {
        const size_t at = info.find(name);
        return at == std::string::npos ? -99999
                                       : std::atoi(info.c_str() + at + std::string(name).size());
    };
    return {field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"),
            field("Height:")};
}

void Pump(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

template <typename Ready>
bool PumpUntil(Ready ready, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        wxTheApp->Yield(true);
        wxMilliSleep(20);
    }
    return true;
}

class Owner : public wxFrame {
public:
    Owner() : wxFrame(nullptr, wxID_ANY, "Room owner", wxPoint(400, 300), wxSize(500, 400)) {
        auto* bar = new wxMenuBar();
        auto* menu = new wxMenu();
        menu->Append(10201, "Share PPT...");
        bar->Append(menu, "Share");
        v7::common::SetFrameMenuBar(*this, bar);
        CreateStatusBar(1);
        video = new wxPanel(this, wxID_ANY);
        video->SetBackgroundColour(wxColour(20, 40, 90));
        side = new wxPanel(this, wxID_ANY);
        side->SetBackgroundColour(wxColour(230, 230, 210));
        Bind(EVT_FRAME_APP_BAR, [this](wxCommandEvent& e) {
            events.push_back(std::to_string(e.GetInt()) + " " + std::to_string(e.GetExtraLong()));
        });
    }
    bool Heard(const std::string& event) const {
        for (const std::string& e : events)
            if (e == event) return true;
        return false;
    }
    wxPanel* video = nullptr;
    wxPanel* side = nullptr;
    std::vector<std::string> events;
};

TEST(AppBarOnAScreen, TheWindowManagerKeepsTheStripFreeAndReportsFullScreenWindows) {
    ASSERT_NE(RunTool("xprop -root _NET_SUPPORTED").find("_NET_WM_STRUT_PARTIAL"),
              std::string::npos)
        << "openbox came up";
    auto* owner = new Owner();
    owner->Show();
    Pump(200);
    wxMenuBar* menu = owner->GetMenuBar();
    auto* bar = new wxAppBar(owner, owner->video, owner->side, nullptr, menu, owner->GetStatusBar(),
                             "Room");
    ASSERT_TRUE(bar->IsMade());
    bar->SetHideWaitMs(0);
    bar->SwitchView(10304, true);
    bar->Show(true);
    const int width = bar->GetAppBarSize().x;
    EXPECT_GE(width, 300);
    const unsigned long id = XidOf(bar);
    ASSERT_NE(id, 0u);

    // A dock with its strut.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return RunTool("xprop -root _NET_WORKAREA").find(" = " + std::to_string(width) + ",") !=
                   std::string::npos;
        },
        10000))
        << RunTool("xprop -root _NET_WORKAREA");
    EXPECT_NE(
        RunTool("xprop -id " + Hex(id) + " _NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DOCK"),
        std::string::npos);
    const std::vector<long> strut =
        Numbers(RunTool("xprop -id " + Hex(id) + " _NET_WM_STRUT_PARTIAL"));
    ASSERT_EQ(strut.size(), 12u);
    EXPECT_EQ(strut[0], width);
    EXPECT_EQ(strut[4], 0);
    EXPECT_EQ(strut[5], kScreenHeight - 1);
    EXPECT_TRUE(owner->Heard("5 0")) << "the reservation was announced";
    EXPECT_EQ(owner->GetMenuBar(), nullptr);
    EXPECT_EQ(bar->GetMenuBar(), menu);

    // A maximised window keeps out of the bar's strip.
    auto* other = new wxFrame(nullptr, wxID_ANY, "Maximised", wxPoint(0, 0), wxSize(300, 200));
    other->Show();
    other->Maximize(true);
    ASSERT_TRUE(PumpUntil([&] { return Geometry(XidOf(other))[2] > 600; }, 10000));
    EXPECT_GE(Geometry(XidOf(other))[0], width);

    // The share rectangle lies beside the bar.
    EXPECT_EQ(bar->GetShareRect(), wxRect(width, 0, kScreenWidth - width, kScreenHeight));
    other->Refresh();
    Pump(500);
    const std::string shot = v7test::ScreenshotDir() + "/meetingdesk_app_bar_screen.png";
    RunTool("import -window root " + shot);

    // A drag on the bar leaves it where it is.
    const std::vector<int> before = Geometry(id);
    RunTool("xdotool mousemove " + std::to_string(before[0] + 40) + " " +
            std::to_string(before[1] + 5) + " mousedown 1 mousemove " +
            std::to_string(before[0] + 300) + " " + std::to_string(before[1] + 200) + " mouseup 1");
    Pump(300);
    EXPECT_EQ(Geometry(id)[0], before[0]);
    EXPECT_EQ(Geometry(id)[1], before[1]);

    // A window going full screen and back.
    other->Raise();
    other->SetFocus();
    other->ShowFullScreen(true);
    EXPECT_TRUE(PumpUntil([&] { return owner->Heard("6 1"); }, 10000)) << "full screen reported";
    EXPECT_TRUE(bar->IsFullScreenApp());
    EXPECT_EQ(bar->GetShareRect(), wxRect(0, 0, kScreenWidth, kScreenHeight));
    other->ShowFullScreen(false);
    EXPECT_TRUE(PumpUntil([&] { return owner->Heard("6 0"); }, 10000)) << "its end reported";
    EXPECT_FALSE(bar->IsFullScreenApp());

    // Dismissed: the frame hears kind 2.
    owner->events.clear();
    bar->Dismiss();
    EXPECT_EQ(owner->events, std::vector<std::string>{"2 0"});

    // Hidden: the strip is free again and the owner has its bars back.
    bar->Show(false);
    EXPECT_TRUE(PumpUntil(
        [&] { return RunTool("xprop -root _NET_WORKAREA").find(" = 0,") != std::string::npos; },
        10000))
        << RunTool("xprop -root _NET_WORKAREA");
    EXPECT_EQ(owner->GetMenuBar(), menu);
    EXPECT_NE(owner->GetStatusBar(), nullptr);
    other->Destroy();
    owner->Destroy();
    Pump(200);
}

}  // namespace

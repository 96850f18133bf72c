// The sharer's replay of remote input through the X server's test extension,
// on a screen of the program's own (the keyboard focus and the pointer of the
// run's shared display do not stay with one test): a replayed click lands
// where it was sent and typed keys reach the window under the pointer;
// input a participant sends through the engine stand-in, read as it arrives
// at an X window of the test's own: the key table, the pointer's place and
// wheel, and keys of an application share kept to a window in the shared
// area; and the viewer's own pointer and clicks over the screen-share page
// on their way to the sharer.

#include <gtest/gtest.h>
#include <wx/defs.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/window.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "logic/core/conferece_notification_receiver.h"
#include "frame/data_panel/render_pages.h"
#include "misc_panel_view.h"
#include "stand_in_room.h"
#include "platform/x11/input_injection.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/misc_panel_model.h"
#include "logic/misc_panel_presentation.h"
#include "logic/mouse_keyboard_accepter.h"
#include "logic/mouse_keyboard_sender.h"
#include "logic/screen_share_timers.h"
#include "logic/user_collection.h"
#include "logic/view_model.h"
#include "test_paths.h"
#include "v7_common/program_dir.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace {

// The screen first: environments end in reverse order, so the toolkit lets go
// of the display before the screen goes.
[[maybe_unused]] auto* const g_screen = ::testing::AddGlobalTestEnvironment(
    new v7test::XScreenEnvironment(v7test::ScreenWithoutWindowManager()));
[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"meetingdesk_remote_input_tests", true}));

TEST(RemoteInputThroughXTest, ClickAndKeysReachAWindowAtTheExpectedPlace) {
    std::unique_ptr<v7::platform::IInputInjector> xtest = v7::platform::MakeXTestInputInjector();
    int width = 0, height = 0;
    ASSERT_TRUE(xtest->ScreenSize(width, height)) << "the screen offers the XTest extension";
    std::unique_ptr<v7::platform::IInputInjector> previous =
        v7::platform::InstallInputInjector(std::move(xtest));
    MouseKeyboardAccepterImpl::PendingPress().clear();

    auto* frame =
        new wxFrame(nullptr, wxID_ANY, "Remote input", wxPoint(200, 150), wxSize(400, 300));
    auto* target =
        new wxWindow(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize(), wxWANTS_CHARS);
    std::vector<wxPoint> clicks;
    std::vector<int> keys;
    target->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& e) {
        clicks.push_back(e.GetPosition());
        e.Skip();
    });
    target->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& e) { keys.push_back(e.GetKeyCode()); });
    frame->Show();
    ASSERT_TRUE(v7test::RunUntil(
        [&] { return target->IsShownOnScreen() && target->GetScreenPosition().x > 0; }));
    v7test::RunEvents(100);

    const wxPoint at = target->ClientToScreen(wxPoint(120, 80));
    {
        ScreenSharingMouseKeyboardAccepter accepter;
        ASSERT_EQ(accepter.GetScreenWidth(), width);
        const auto x = static_cast<uint16_t>(at.x);
        const auto y = static_cast<uint16_t>(at.y);
        EXPECT_EQ(accepter.SendInputMsg(tag_MouseMsg{512, x, y, 0, 0}), 1u);
        EXPECT_EQ(accepter.SendInputMsg(tag_MouseMsg{513, x, y, 0, 0}), 0u)
            << "held for its release";
        EXPECT_EQ(accepter.SendInputMsg(tag_MouseMsg{514, x, y, 0, 0}), 2u);
    }
    ASSERT_TRUE(v7test::RunUntil([&] { return !clicks.empty(); }));
    EXPECT_NEAR(clicks[0].x, 120, 1);
    EXPECT_NEAR(clicks[0].y, 80, 1);

    target->SetFocus();
    v7test::RunEvents(50);
    const tag_KeyboardMsg typed[] = {
        {256, 0, 'H', 1, 0}, {257, 0, 'H', 1, 0}, {256, 0, 'I', 1, 0}, {257, 0, 'I', 1, 0}};
    {
        ScreenSharingMouseKeyboardAccepter accepter;
        EXPECT_EQ(accepter.ReplayKeyEvents(typed, 4), 4u);
    }
    ASSERT_TRUE(v7test::RunUntil([&] { return keys.size() >= 2; }));
    EXPECT_EQ(keys, (std::vector<int>{'H', 'I'}));

    frame->Destroy();
    v7test::RunEvents(20);
    v7::platform::InstallInputInjector(std::move(previous));
}

// ---- A participant's input through the engine ---------------------------------------------------

// An X window on a connection of the test's own, which notes what arrives as
// xev does: keys, buttons, the pointer entering.
class XWindowReader {
public:
    XWindowReader() = default;
    ~XWindowReader() {
        if (m_pDisplay == nullptr) return;
        if (m_window != 0) XDestroyWindow(m_pDisplay, m_window);
        XCloseDisplay(m_pDisplay);
    }
    XWindowReader(const XWindowReader&) = delete;
    XWindowReader& operator=(const XWindowReader&) = delete;

    // Maps the window at (x, y) and gives it the keyboard focus.
    [[nodiscard]] bool Open(int x, int y, int width, int height) {
        m_pDisplay = XOpenDisplay(nullptr);
        if (m_pDisplay == nullptr) return false;
        XSetWindowAttributes attributes{};
        attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask |
                                ButtonReleaseMask | StructureNotifyMask | FocusChangeMask;
        attributes.background_pixel = WhitePixel(m_pDisplay, DefaultScreen(m_pDisplay));
        m_window = XCreateWindow(m_pDisplay, DefaultRootWindow(m_pDisplay), x, y,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                 CopyFromParent, InputOutput, CopyFromParent,
                                 CWEventMask | CWBackPixel, &attributes);
        XMapRaised(m_pDisplay, m_window);
        // The focus only goes to a window the server shows.
        if (!ReadUntil([](const XEvent& e) { return e.type == MapNotify; })) return false;
        return Focus();
    }
    // The focus stays with it: no window manager moves it.
    [[nodiscard]] bool MoveTo(int x, int y) {
        XMoveWindow(m_pDisplay, m_window, x, y);
        return ReadUntil([x, y](const XEvent& e) {
            return e.type == ConfigureNotify && e.xconfigure.x == x && e.xconfigure.y == y;
        });
    }
    // Reads what arrives until `done` holds for one event, while the
    // toolkit's loop runs (the engine's notifications reach the visitors
    // there); the events read stay in `events`.
    template <typename Done>
    [[nodiscard]] bool ReadUntil(Done done, int timeoutMs = v7test::kWindowStateMs) {
        bool met = false;
        return v7test::RunUntil(
            [&] {
                while (!met && XPending(m_pDisplay) > 0) {
                    XEvent event{};
                    XNextEvent(m_pDisplay, &event);
                    events.push_back(event);
                    met = done(event);
                }
                return met;
            },
            timeoutMs);
    }
    // The key codes of the key presses read so far, in order.
    [[nodiscard]] std::vector<unsigned> KeyPresses() const {
        std::vector<unsigned> out;
        for (const XEvent& e : events)
            if (e.type == KeyPress) out.push_back(e.xkey.keycode);
        return out;
    }
    [[nodiscard]] unsigned KeyCodeOf(KeySym symbol) const {
        return XKeysymToKeycode(m_pDisplay, symbol);
    }
    // Where the pointer is on the screen.
    [[nodiscard]] bool Pointer(int& x, int& y) const {
        Window root = 0, child = 0;
        int windowX = 0, windowY = 0;
        unsigned mask = 0;
        return XQueryPointer(m_pDisplay, m_window, &root, &child, &x, &y, &windowX, &windowY,
                             &mask) != 0;
    }

    std::vector<XEvent> events;

private:
    [[nodiscard]] bool Focus() {
        XSetInputFocus(m_pDisplay, m_window, RevertToParent, CurrentTime);
        return ReadUntil([](const XEvent& e) { return e.type == FocusIn; });
    }

    Display* m_pDisplay = nullptr;
    Window m_window = 0;
};

constexpr int kAda = 5;

// The local user shares his whole screen and Ada, in the room with him,
// holds control of it; what she sends replays through XTest.
class PeerInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        // The build's program folder, whose skin holds the pages' pictures.
        v7::common::SetProgramDir(v7test::ProgramDir());
        std::unique_ptr<v7::platform::IInputInjector> xtest =
            v7::platform::MakeXTestInputInjector();
        int width = 0, height = 0;
        ASSERT_TRUE(xtest->ScreenSize(width, height)) << "the screen offers the XTest extension";
        m_previous = v7::platform::InstallInputInjector(std::move(xtest));
        MouseKeyboardAccepterImpl::PendingPress().clear();
        // The data area's model, there before the start, which then hands the
        // room's participants their controller.
        m_pMisc = std::make_unique<MiscPanelModel>();
        m_pEngine = m_room.Enter();
        ASSERT_NE(m_pEngine, nullptr);
        Settle();
        ASSERT_TRUE(m_pEngine->Join(kAda, "C5||Ada"));
        Settle();
        ASSERT_EQ(m_pEngine->SetScreenControl(kAda, 1), 0);
        Settle();
        ASSERT_TRUE(UserCollection::Instance()->GetUserById(kAda)->HasScreenControl());
        ConfStateHolder::Instance()->m_nLocalScreenShareState = 2;
        m_presentation.Init(&m_view, m_pMisc.get());
    }
    void TearDown() override {
        m_presentation.Detach(0);
        m_pMisc.reset();
        m_room.Leave();
        MouseKeyboardAccepterImpl::PendingPress().clear();
        v7::platform::InstallInputInjector(std::move(m_previous));
        v7test::RunEvents(20);
    }
    void Settle() {
        ASSERT_TRUE(m_pEngine->WaitIdle());
        v7test::RunEvents(40);
        UserCollection::Instance()->Reload();
    }
    // Ada presses and lets go of each key.
    bool Type(const std::vector<int>& keys) {
        std::vector<tag_KeyboardMsg> records;
        for (int key : keys) {
            records.push_back({256, 0, key, 1, 0});
            records.push_back({257, 0, key, 1, 0});
        }
        return m_pEngine->RemoteKeys(kAda, records);
    }

    stand_in_room::Room m_room;
    std::unique_ptr<MiscPanelModel> m_pMisc;
    misc_test::RecordingMiscView m_view;
    MiscPanelPresentation m_presentation;
    conference_engine::SimulatedEngine* m_pEngine = nullptr;
    std::unique_ptr<v7::platform::IInputInjector> m_previous;
};

// Each kind of key a viewer's keyboard has arrives as the key of the
// sharer's keyboard that makes its symbol.
TEST_F(PeerInputTest, KeysArriveAsTheKeysOfTheSharersKeyboard) {
    XWindowReader reader;
    ASSERT_TRUE(reader.Open(100, 100, 400, 300));
    const struct {
        int key;  // as the viewer's toolkit gives it
        KeySym arrives;
    } table[] = {
        {'H', XK_h},
        {'q', XK_q},
        {'7', XK_7},
        {WXK_NUMPAD3, XK_KP_3},
        {WXK_F1, XK_F1},
        {WXK_F12, XK_F12},
        {WXK_BACK, XK_BackSpace},
        {WXK_TAB, XK_Tab},
        {WXK_RETURN, XK_Return},
        {WXK_ESCAPE, XK_Escape},
        {WXK_SPACE, XK_space},
        {WXK_PAGEUP, XK_Prior},
        {WXK_PAGEDOWN, XK_Next},
        {WXK_END, XK_End},
        {WXK_HOME, XK_Home},
        {WXK_LEFT, XK_Left},
        {WXK_UP, XK_Up},
        {WXK_RIGHT, XK_Right},
        {WXK_DOWN, XK_Down},
        {WXK_INSERT, XK_Insert},
        {WXK_DELETE, XK_Delete},
        {WXK_SHIFT, XK_Shift_L},
        {WXK_CONTROL, XK_Control_L},
        {WXK_ALT, XK_Alt_L},
        {WXK_WINDOWS_LEFT, XK_Super_L},
        {WXK_NUMPAD_MULTIPLY, XK_KP_Multiply},
        {WXK_NUMPAD_ADD, XK_KP_Add},
        {WXK_NUMPAD_SUBTRACT, XK_KP_Subtract},
        {WXK_NUMPAD_DIVIDE, XK_KP_Divide},
        {';', XK_semicolon},
        {'=', XK_equal},
        {',', XK_comma},
        {'-', XK_minus},
        {'.', XK_period},
        {'/', XK_slash},
        {'`', XK_grave},
        {'[', XK_bracketleft},
        {'\\', XK_backslash},
        {']', XK_bracketright},
        {'\'', XK_apostrophe},
    };
    std::vector<int> keys;
    std::vector<unsigned> expected;
    for (const auto& row : table) {
        keys.push_back(row.key);
        expected.push_back(reader.KeyCodeOf(row.arrives));
        ASSERT_NE(expected.back(), 0u)
            << "the screen's keyboard has " << XKeysymToString(row.arrives);
    }
    ASSERT_TRUE(Type(keys));
    ASSERT_TRUE(reader.ReadUntil(
        [&](const XEvent&) { return reader.KeyPresses().size() >= expected.size(); }));
    EXPECT_EQ(reader.KeyPresses(), expected);
    // Every key went up again.
    const auto releases = [&] {
        size_t count = 0;
        for (const XEvent& e : reader.events) count += e.type == KeyRelease ? 1 : 0;
        return count;
    };
    EXPECT_TRUE(releases() >= expected.size() ||
                reader.ReadUntil([&](const XEvent&) { return releases() >= expected.size(); }));
    EXPECT_TRUE(MouseKeyboardAccepterImpl::HeldKeys().empty());
}

// Ada's pointer goes where she points on the shared screen (the stand-in
// captures 1280 x 720, the size of this screen's top left), and her wheel
// turns as many notches as she turned it, each way.
TEST_F(PeerInputTest, ThePointerGoesWhereItWasSentAndTheWheelTurnsItsNotches) {
    XWindowReader reader;
    ASSERT_TRUE(reader.Open(200, 200, 400, 300));
    // 2500 and 5000 ten-thousandths of 1280 x 720.
    ASSERT_TRUE(m_pEngine->RemoteMouse(kAda, {{512, 2500, 5000, 0, 0}}));
    int x = 0, y = 0;
    ASSERT_TRUE(v7test::RunUntil([&] { return reader.Pointer(x, y) && x == 320 && y == 360; }))
        << "the pointer is at " << x << "," << y;
    ASSERT_TRUE(
        m_pEngine->RemoteMouse(kAda, {{522, 2500, 5000, -240, 0}, {522, 2500, 5000, 120, 0}}));
    const auto presses = [&] {
        std::vector<unsigned> buttons;
        for (const XEvent& e : reader.events)
            if (e.type == ButtonPress) buttons.push_back(e.xbutton.button);
        return buttons;
    };
    ASSERT_TRUE(reader.ReadUntil([&](const XEvent&) { return presses().size() >= 3; }));
    EXPECT_EQ(presses(), (std::vector<unsigned>{5, 5, 4})) << "two notches down, one up";
    for (const XEvent& e : reader.events) {
        if (e.type != ButtonPress) continue;
        EXPECT_EQ(e.xbutton.x_root, 320);
        EXPECT_EQ(e.xbutton.y_root, 360);
    }
}

// The local user shares one application: Ada's keys go only while the
// window that holds the focus lies in the shared area (800 x 600 at the top
// left without a frame), else they would type into his other windows.
TEST_F(PeerInputTest, AnApplicationSharesKeysGoOnlyToAWindowInTheSharedArea) {
    ConfStateHolder* state = ConfStateHolder::Instance();
    state->m_nLocalScreenShareState = 0;
    state->SetAppShareOn(true);
    state->SetAppShareUserId(UserCollection::Instance()->GetSelf()->GetId());
    XWindowReader reader;
    ASSERT_TRUE(reader.Open(100, 100, 300, 200));
    ASSERT_TRUE(Type({'H'}));
    ASSERT_TRUE(reader.ReadUntil([&](const XEvent&) { return reader.KeyPresses().size() >= 1; }));
    // Beside the area: what Ada types now goes nowhere.
    ASSERT_TRUE(reader.MoveTo(900, 100));
    ASSERT_TRUE(Type({'J'}));
    Settle();
    // Back in it: the next key arrives, and none before it.
    ASSERT_TRUE(reader.MoveTo(120, 120));
    ASSERT_TRUE(Type({'K'}));
    ASSERT_TRUE(reader.ReadUntil([&](const XEvent&) { return reader.KeyPresses().size() >= 2; }));
    EXPECT_EQ(reader.KeyPresses(),
              (std::vector<unsigned>{reader.KeyCodeOf(XK_h), reader.KeyCodeOf(XK_k)}));
}

// ---- The viewer's side ------------------------------------------------------------------------

// A mouse and a keyboard on this screen: the pointer put on a screen point
// and buttons and keys pressed through the X server's test extension.
void MouseTo(const wxPoint& at, uint32_t buttons = 0) {
    v7::platform::IInputInjector& injector = v7::platform::CurrentInputInjector();
    int width = 0, height = 0;
    ASSERT_TRUE(injector.ScreenSize(width, height));
    v7::platform::InputEntry entry;
    entry.flags = v7::platform::InputEntry::kAbsolute | v7::platform::InputEntry::kMove | buttons;
    entry.dx = static_cast<int32_t>(std::lround(at.x * 65535.0 / width));
    entry.dy = static_cast<int32_t>(std::lround(at.y * 65535.0 / height));
    ASSERT_EQ(injector.Send({entry}), 1u);
}

// Ada shares her screen and has handed its control to the local user, who
// views it on the data area's screen-share page: his pointer and clicks over
// its render window, as the X server delivers them to the toolkit, go to Ada
// in the batches the watch timer flushes. (His keys take the same page's way
// in the misc panel's tests: on a screen without a window manager the keys
// the X server gives the frame do not reach the page's render window.)
TEST_F(PeerInputTest, TheViewersPointerAndClicksOverTheScreenSharePageGoToTheSharer) {
    ConfStateHolder::Instance()->m_nLocalScreenShareState = 0;
    MiscPanelPresentation& presentation = m_presentation;
    ASSERT_TRUE(m_pEngine->Share(kAda, true));
    ASSERT_EQ(m_pEngine->SetScreenControl(kAda, 0), 0);
    ASSERT_EQ(m_pEngine->SetScreenControl(UserCollection::Instance()->GetSelf()->GetId(), 1), 0);
    Settle();
    ASSERT_TRUE(presentation.GetSelf()->HasScreenControl());

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Screen Share", wxPoint(0, 0), wxSize(800, 500));
    auto* book = new wxNotebook(frame, wxID_ANY);
    auto* page = new wxScrSharePage(book);
    book->AddPage(page, "Screen Share", true);
    page->SetPresentation(&presentation);
    auto* sender = new MouseKeyboardEventSender(&presentation);
    ScreenSharingWatchTimer timer(sender);
    ASSERT_TRUE(timer.Start(ScreenSharingWatchTimer::kPeriodMs));
    page->SetInputSender(sender);
    // The page lets go of the sender before the timer deletes it.
    struct Closing {
        wxFrame* frame;
        wxScrSharePage* page;
        ~Closing() {
            page->SetInputSender(nullptr);
            frame->Destroy();
            v7test::RunEvents(20);
        }
    } closing{frame, page};
    wxWindow* renderer = page->GetRenderer();
    frame->Show();
    ASSERT_TRUE(v7test::RunUntil(
        [&] { return renderer->IsShownOnScreen() && renderer->GetScreenPosition().y > 0; }));
    v7test::RunEvents(100);
    renderer->SetSize(640, 360);
    ASSERT_EQ(renderer->GetClientSize(), wxSize(640, 360));
    m_pEngine->Journal().Clear();

    // The stand-in's shared screen is 1280 x 720, centred in the 640 x 360
    // window: its middle is the window's, 5000 ten-thousandths each way.
    const wxPoint middle = renderer->ClientToScreen(wxPoint(320, 180));
    std::vector<tag_MouseMsg> mouse;
    const auto sent = [&] {
        mouse.clear();
        for (const auto& call : m_pEngine->Journal().Calls("SendRemoteMouse")) {
            EXPECT_EQ(call.values.at(0), kAda);
            const std::vector<uint8_t>& bytes = call.records.at(0);
            const size_t before = mouse.size();
            mouse.resize(before + bytes.size() / sizeof(tag_MouseMsg));
            std::memcpy(mouse.data() + before, bytes.data(), bytes.size());
        }
        return mouse;
    };
    const auto last = [&](uint16_t message, uint16_t x, uint16_t y) {
        const std::vector<tag_MouseMsg> records = sent();
        return !records.empty() && records.back().nMouseMsg == message && records.back().x == x &&
               records.back().y == y;
    };
    MouseTo(middle - wxPoint(32, 18));
    ASSERT_TRUE(v7test::RunUntil([&] { return last(512, 4750, 4750); }))
        << mouse.size() << " pointer records";
    MouseTo(middle);
    ASSERT_TRUE(v7test::RunUntil([&] { return last(512, 5000, 5000); }))
        << mouse.size() << " pointer records";
    MouseTo(middle, v7::platform::InputEntry::kLeftDown);
    MouseTo(middle, v7::platform::InputEntry::kLeftUp);
    ASSERT_TRUE(v7test::RunUntil([&] { return last(514, 5000, 5000); }))
        << mouse.size() << " pointer records";
    ASSERT_GE(mouse.size(), 4u);
    EXPECT_EQ(mouse[mouse.size() - 2].nMouseMsg, 513);
    EXPECT_EQ(mouse[mouse.size() - 2].x, 5000);
    EXPECT_EQ(mouse[mouse.size() - 2].y, 5000);
    for (const tag_MouseMsg& record : mouse)
        EXPECT_GE(record.x, 4750) << "nothing from before the pointer came";
}

}  // namespace

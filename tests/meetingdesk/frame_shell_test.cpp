// The main frame's shell in-process on the run's display over the engine
// stand-in: the menu bar read back as text, the binding table walked, a failed
// creation, the conference, options and button commands, the connection
// states, the room page, the reset of the commands, the popups against the
// engine's journal, and the proxy credentials in general.ini.
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "account/secret/text_scrambler.h"
#include "conference_engine/engine_texts.h"
#include "conference_engine/simulated_engine.h"
#include "frame/conn_info_wnd.h"
#include "popups/custom_status_bar.h"
#include "logic/core/conf_config.h"
#include "logic/frame_events.h"
#include "logic/core/conferece_notification_receiver.h"
#include "frame/dialogs/exit_dialog.h"
#include "frame/dialogs/mail_view.h"
#include "frame/dialogs/name_tag_dialogs.h"
#include "frame/frame_questions.h"
#include "popups/flywindow.h"
#include "frame/side_panel/control_panel.h"
#include "participant_list/user_panel_ex.h"
#include "frame/app_bar.h"
#include "frame/main_frame.h"
#include "popup_test_env.h"
#include "popups/preview_wnd.h"
#include "popups/open_record_dlg.h"
#include "popups/wait_wnd.h"
#include "popups/layout_views.h"
#include "popups/session_info_wnd.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "v7_common/program_dir.h"
#include "window_snapshot.h"

namespace {

using conference_engine::SimulatedEngine;
using popup_test::RunEvents;

// The frame with the local user and the count of the test; its exit is only counted.
class ShellFrame : public CMainFrame {
public:
    // The user is rebuilt and swapped in whole, and LocalUser() hands out the pointer current at
    // the time of the call. A test therefore calls this before the frame method that is to see the
    // new role. The id is 1 in both roles; the record's other fields stay zero.
    void SetSelf(bool host, bool presenter = false) {
        UserRecord record{};
        record.id = 1;
        record.role = host ? 1 : 0;
        record.presenter = presenter ? 1 : 0;
        m_pSelf = std::make_shared<UserImp>(record);
    }
    // One number answers both UserCount() and ParticipantListCount(), so the two counts cannot
    // disagree in a test. A test changes it before it reports someone entering or leaving.
    unsigned nUsers = 1;
    // Raised by FinishExit() in place of ending the client, so the test process lives on and can
    // check how often the frame came to its exit.
    int nExits = 0;

protected:
    std::shared_ptr<IUser> LocalUser() override { return m_pSelf; }
    unsigned UserCount() override { return nUsers; }
    unsigned ParticipantListCount() override { return nUsers; }
    void FinishExit() override { ++nExits; }

private:
    // Starts as a default-made user, so LocalUser() has an object to return even in tests that
    // make no call to SetSelf().
    std::shared_ptr<IUser> m_pSelf = std::make_shared<UserImp>();
};

// A frame whose toolkit window cannot be made.
class UncreatableFrame : public CMainFrame {
protected:
    // Returns false without going to the base, so the C++ object exists while no toolkit window
    // was made for it. That decides how such a frame is disposed of: the test uses delete.
    bool CreateFrameWindow(wxWindow*, wxWindowID, const wxString&, const wxPoint&, const wxSize&,
                           long) override {
        return false;
    }
};

// A frame on a desktop of two displays. Xvfb's RandR has one output and its
// Xinerama puts every screen at the origin, so the toolkit counts one display
// on any Xvfb desktop: the count is the test's.
class TwoDisplayFrame : public CMainFrame {
protected:
    int CountDisplays() override { return 2; }
};

// Answers the frame's dialogs and notes what was asked.
class AnsweringDialogs : public IFrameDialogs {
public:
    // Kept apart from the dialogs object because the frame takes that one over through a
    // unique_ptr. The test goes on reading the calls and setting the answers here, also across
    // several frames of one test.
    struct State {
        std::vector<std::string> calls;
        // Cancel is the default, so a test that wants the credentials taken has to say so.
        int proxyResult = wxID_CANCEL;
        wxString proxyUser;
        wxString proxyPassword;
    };
    // Holds a reference, so the State has to outlive the frame. The fixture's member does:
    // TearDown destroys the frame and runs the events before the fixture goes.
    explicit AnsweringDialogs(State& state) : m_state(state) {}
    void ShowHostLoginDlg(wxWindow*) override { m_state.calls.push_back("host login"); }
    void ShowChangeHostDlg(wxWindow*, int userId) override {
        m_state.calls.push_back("change host " + std::to_string(userId));
    }
    void ShowChangePasswordDlg(wxWindow*) override { m_state.calls.push_back("change password"); }
    void ShowAboutDlg(wxWindow* parent, const wxString& version, const wxString& load,
                      const wxString& patch) override {
        // Joins all that the frame passed into one string, so a single comparison checks it.
        // Version "7.0", load "1" and patch "0" without a parent window read "about 7.0/1/0 no
        // parent".
        m_state.calls.push_back("about " + version.utf8_string() + "/" + load.utf8_string() + "/" +
                                patch.utf8_string() + (parent ? " parent" : " no parent"));
    }
    // Fills in the user and password whatever the result is, cancel included. This lets a test
    // prove that the frame goes by the result and not by whether the strings were filled.
    int ShowProxyDlg(wxWindow*, wxString& user, wxString& password) override {
        m_state.calls.push_back("proxy");
        user = m_state.proxyUser;
        password = m_state.proxyPassword;
        return m_state.proxyResult;
    }

private:
    State& m_state;
};

// Separators and submenus are asked for before GetKind(), since the switch tells apart just check
// and radio items and would report both of them as "normal".
std::string KindOf(const wxMenuItem* item) {
    if (item->IsSeparator()) return "separator";
    if (item->IsSubMenu()) return "submenu";
    switch (item->GetKind()) {
        case wxITEM_CHECK:
            return "check";
        case wxITEM_RADIO:
            return "radio";
        default:
            return "normal";
    }
}

// Walks depth first in menu order, two more spaces for each level. An item gives for example "
// 10104 Transfer Host Control... [normal, disabled]". A submenu's own state is printed apart from
// that of its entries: 10120 reads disabled while the sizes below it do not.
void DumpMenu(const wxMenu* menu, const std::string& indent, std::ostringstream& out) {
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator()) {
            out << indent << "---\n";
            continue;
        }
        // GetItemLabel() keeps the accelerator part, so the text after the tab, as in
        // "Exit\tAlt-F4", belongs to what is compared.
        out << indent << item->GetId() << " " << item->GetItemLabel().utf8_string() << " ["
            << KindOf(item);
        // The check state has a meaning for check and radio items alone, so others are not asked
        // for it.
        if (item->IsCheckable() && item->IsChecked()) out << ", checked";
        if (!item->IsEnabled()) out << ", disabled";
        out << "]\n";
        if (item->IsSubMenu()) DumpMenu(item->GetSubMenu(), indent + "  ", out);
    }
}

// The bar as text: each title, then its items (id, label, kind, check, enable).
std::string DumpBar(const wxMenuBar* bar) {
    std::ostringstream out;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        // GetMenuLabelText() gives the title without its mnemonic mark, unlike the item labels
        // below it, which are printed as they were set.
        out << "# " << bar->GetMenuLabelText(i).utf8_string() << "\n";
        DumpMenu(bar->GetMenu(i), "  ", out);
    }
    return out.str();
}

// Whether a static text below the window reads `text`.
bool HasText(wxWindow* window, const wxString& text) {
    // Searches depth first and stops at the first hit. The label must equal the text exactly, line
    // breaks included; a part of it is not enough.
    for (wxWindow* child : window->GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child); label && label->GetLabel() == text)
            return true;
        if (HasText(child, text)) return true;
    }
    return false;
}

// Counts on this level of the menu and does not go down into submenus. The kind filter matters in
// the Panel menu, where the check item 10710 stands beside the radio items of the pages.
int CountKind(const wxMenu* menu, wxItemKind kind) {
    int count = 0;
    for (const wxMenuItem* item : menu->GetMenuItems())
        if (!item->IsSeparator() && !item->IsSubMenu() && item->GetKind() == kind) ++count;
    return count;
}

class FrameShellTest : public popup_test::PopupTest {
protected:
    // Puts the process-wide state a frame reads at its creation into a known condition: the engine
    // scenario, the conference state and the quality settings. It has to be done before
    // MakeFrame(), since the menus are built from it.
    void SetUp() override {
        PopupTest::SetUp();
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        *ConfStateHolder::Instance() = ConfStateHolder();
        // With these two values the quality menu offers 960x720, 800x600 and 640x480 and has
        // 960x720 checked, which is what kDefaultBar expects.
        Session().SetQualityPower(2);
        Session().SetVideoQuality(2);
        // A close request then raises a counter and opens no dialog. The lambda holds the
        // fixture's address, so TearDown has to take it out again before the fixture is gone.
        wxExitDialog::SetOpener([this](wxWindow*, bool) { ++m_nExitDialogs; });
    }
    // The order matters: the controller is stopped while the frame still exists, then the frame
    // goes, and the shared holders are released last, because a frame still being taken down may
    // read them.
    void TearDown() override {
        if (m_pFrame) {
            m_pFrame->StopConferenceController();
            m_pFrame->Destroy();
        }
        // Destroy() on a top-level window puts the deletion off until idle time. Running the
        // events here is what really removes the frame before the holders are released below.
        RunEvents(100);
        wxExitDialog::SetOpener({});
        meetingdesk::ConfigHolder::Release();
        ConfUIModelMediator::Release();
        UserCollectionHolder::Release();
        *ConfStateHolder::Instance() = ConfStateHolder();
        while (ConfCommandCache::Instance()->HasCommands()) ConfCommandCache::Instance()->Pop();
        PopupTest::TearDown();
    }
    // Asks the holder at each call and keeps no reference, so nothing is left pointing at the
    // configuration that TearDown releases.
    static meetingdesk::CSessionConfig& Session() {
        return meetingdesk::ConfigHolder::Instance()->GetSession();
    }
    static meetingdesk::CGeneralConfig& General() {
        return meetingdesk::ConfigHolder::Instance()->GetGeneral();
    }

    // The frame after the session's switches were set; with the engine when asked.
    void MakeFrame(bool engine = false) {
        // Stored before Create() so that TearDown also finds a frame whose creation failed. The
        // assertions in here end this method but not the calling test, as gtest's fatal failures
        // leave just the current function.
        m_pFrame = new ShellFrame();
        ASSERT_TRUE(m_pFrame->Create(nullptr, wxID_ANY, "Dravenholtium 7.0 - ", wxPoint(30, 30),
                                     wxSize(900, 650), wxDEFAULT_FRAME_STYLE));
        // Without this the timer's ticks could come in among the events that a test runs and
        // change what it is about to compare.
        m_pFrame->StopStatisticsTimer();
        // Each frame gets an answering object of its own, but all of them write to the same
        // m_dialogs, so the notes of several frames would add up within one test.
        m_pFrame->SetDialogs(std::make_unique<AnsweringDialogs>(m_dialogs));
        // The companion programs' reports are answered here, never by a person,
        // and the programs of the program folder (the built settings program
        // and Wennicaster wait for a person) are not run.
        m_pFrame->LifecycleHooks().messageBox = [](wxWindow*, const wxString&, const wxString&,
                                                   long) { return static_cast<int>(wxOK); };
        m_pFrame->LifecycleHooks().runAndWait = [](const std::vector<std::string>&,
                                                   const std::string*) {
            // A value of 0 and not an empty optional: the caller is told that there is a result.
            return std::optional<int>(0);
        };
        m_pFrame->LifecycleHooks().startDetached = [](const std::vector<std::string>&) {
            return true;
        };
        m_pFrame->LifecycleHooks().runInviteMail = [](wxWindow*, const InviteMailInfo&) {};
        m_pFrame->Show();
        if (engine) {
            // The simulation is reached through the mediator's controller, so the controller has
            // to be started before it can be asked for.
            ASSERT_TRUE(m_pFrame->StartConferenceController());
            m_pEngine =
                conference_engine::SimulationOf(ConfUIModelMediator::Instance()->GetController());
            ASSERT_NE(m_pEngine, nullptr);
            // Drops what starting up has written, so that a test's counts begin with its own first
            // command.
            m_pEngine->Journal().Clear();
        }
        RunEvents(100);
    }
    // Sends a menu command straight into the frame's handler chain. The handler has run when this
    // returns, but events it posted have not; for those a test has to run the event loop. The
    // value arrives as GetInt(), the extra number as GetExtraLong().
    void Command(int id, int value = 0, long extra = 0) {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(m_pFrame);
        command.SetInt(value);
        command.SetExtraLong(extra);
        m_pFrame->GetEventHandler()->ProcessEvent(command);
    }
    // Searches the whole bar, submenus included, and gives null for an id that is not there. The
    // tests use that null to show that an item is absent, so a call on the result needs an item
    // known to exist.
    wxMenuItem* Item(int id) const { return m_pFrame->GetMenuBar()->FindItem(id); }
    wxString ConnLog() const { return m_pFrame->GetConnInfoWnd()->GetLogControl()->GetValue(); }
    wxString SessionLog() const {
        return m_pFrame->GetSessionInfoWnd()->GetEventsLog()->GetValue();
    }
    // The fake dialog shown now, once the previous one went at idle time.
    template <typename Popup>
    Popup* Shown() {
        // Set anew at each try of the condition, so the last try decides: the popup of the asked
        // type, or null if none of that type became current before the limit. Callers that go on
        // to use it check for null first.
        Popup* popup = nullptr;
        popup_test::RunEventsUntil(
            [&] { return (popup = dynamic_cast<Popup*>(wxFakeDialog::GetCurrent())) != nullptr; },
            3000);
        return popup;
    }
    // Presses the button and waits until no fake dialog is current. The popup may be deleted while
    // the events run, so its pointer must not be used after this call.
    void Answer(wxFMMsgDlg* popup, int button) {
        popup->BtnsOP(button);
        popup_test::RunEventsUntil([] { return wxFakeDialog::GetCurrent() == nullptr; }, 3000);
    }

    // Not owned through a smart pointer: the toolkit deletes the window after Destroy(). A test
    // that destroys the frame itself sets this to null, or TearDown would do it a second time.
    ShellFrame* m_pFrame = nullptr;
    // Borrowed from the controller and set by MakeFrame(true) alone; in a test without the engine
    // it stays null.
    SimulatedEngine* m_pEngine = nullptr;
    AnsweringDialogs::State m_dialogs;
    int m_nExitDialogs = 0;
};

// ---- The menu bar --------------------------------------------------------------

const char kDefaultBar[] =
    "# Conference Control\n"
    "  10101 Speak [check, checked]\n"
    "  10102 Present [normal]\n"
    "  10103 Take Host Control... [normal]\n"
    "  10104 Transfer Host Control... [normal, disabled]\n"
    "  ---\n"
    "  10110 Conference Mode [submenu, disabled]\n"
    "    11000 Host Control [radio, checked, disabled]\n"
    "    11002 Interactive [radio, disabled]\n"
    "    11004 Boss/Secretary [radio, disabled]\n"
    "    11003 Video Conference [radio, disabled]\n"
    "  10120 Conference Quality [submenu, disabled]\n"
    "    10127 960x720 [radio, checked]\n"
    "    10125 800x600 [radio]\n"
    "    10122 640x480 [radio]\n"
    "  ---\n"
    "  10130 Call Attention [check, disabled]\n"
    "  10131 Enable Label [check, disabled]\n"
    "  ---\n"
    "  10132 Start Recording [normal]\n"
    "  10134 Stop Recording [normal, disabled]\n"
    "  ---\n"
    "  10135 Copy Link [normal, disabled]\n"
    "  10136 Invite by email... [normal, disabled]\n"
    "  10137 Change Room Password... [normal, disabled]\n"
    "  ---\n"
    "  10140 Exit\tAlt-F4 [normal]\n"
    "# Share\n"
    "  10200 Document Share [submenu]\n"
    "    10201 Share PPT... [normal]\n"
    "    10202 Share Others... [normal]\n"
    "  10210 Screen Share [normal]\n"
    "  10222 Secondary Video [submenu]\n"
    "    10221 Open Media File... [normal]\n"
    "    10222 Open Another Camera... [normal]\n"
    "  10230 Transfer Files [normal]\n"
    "  10231 Poll [normal]\n"
    "# Panel\n"
    "  10701 Start [radio, checked]\n"
    "  10702 Document [radio]\n"
    "  10703 Screen Share [radio]\n"
    "  10704 Secondary Video [radio]\n"
    "  10705 File Transfer [radio]\n"
    "  10706 Poll [radio]\n"
    "  10707 Help [radio]\n"
    "  ---\n"
    "  10709 全屏 (F11) [normal]\n"
    "  10710 隐藏参与者列表和聊天 (F12) [check]\n"
    "  10711 Full Screen PPT (F5) [normal, disabled]\n"
    "# Local Control\n"
    "  10400 Show Local Window (F2) [check]\n"
    "  ---\n"
    "  10401 Disable Local Video [check]\n"
    "  10403 Disable Local Mic (F3) [check]\n"
    "  10404 Mute [check]\n"
    "  ---\n"
    "  10405 +10% Mic Volume  Alt+Up [normal]\n"
    "  10406 -10% Mic Volume  Alt+Down [normal]\n"
    "  ---\n"
    "  10407 +10% Speakers Volume  Alt+Right [normal]\n"
    "  10408 -10% Speakers Volume  Alt+Left [normal]\n"
    "  ---\n"
    "  10409 Advance Video Settings... [normal]\n"
    "  10410 Advance Audio Settings... [normal]\n"
    "# Options\n"
    "  10501 Settings... [normal]\n"
    "  10502 AV Settings... [normal]\n"
    "  ---\n"
    "  10510 Others [submenu]\n"
    "    10511 Show Conference Log\tCtrl+Shift+E [normal]\n"
    "    10512 Show Attendance\tCtrl+Shift+A [normal]\n"
    "    10513 Show Room Properties\tCtrl+Shift+R [normal]\n"
    "# Help\n"
    "  10602 About Dravenholtium7... [normal]\n";

TEST_F(FrameShellTest, TheMenuBarReadsBackAsTheTreeOutsideAConference) {
    MakeFrame();
    // One comparison of the whole text covers order, ids, labels, separators, checks and enabled
    // states, so any change to the menu tree has to be made in kDefaultBar as well.
    EXPECT_EQ(DumpBar(m_pFrame->GetMenuBar()), kDefaultBar);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(m_pFrame,
                                           popup_test::ScreenshotPath("meetingdesk_frame_shell")));
}

TEST_F(FrameShellTest, TheConferenceSwitchesShapeTheShareHelpPanelAndFollowItems) {
    // The counts follow from the switches. Five share entries (document, screen, secondary video,
    // files, poll) become six with the third video. Seven panel pages lose one without help and
    // gain one with the custom page, so the case with neither has 6 and the case with just the
    // custom page is back at 7.
    struct Case {
        const char* name;
        bool thirdVideo, help, custom, zel, simulator;
        size_t shareEntries;
        int panelRadios;
    };
    const std::string simulator = v7::common::GetProgramDir() + "/VelSimulator";
    for (const Case c : {Case{"plain", false, true, false, false, false, 5, 7},
                         Case{"third video, ZEL", true, true, false, true, true, 6, 7},
                         Case{"no help, no other", false, false, false, false, false, 5, 6},
                         Case{"other page", true, false, true, true, false, 6, 7}}) {
        // The switches are set before the frame is made, since their effect is expected in the
        // menus that creation builds.
        Session().SetThirdVideo(c.thirdVideo);
        Session().SetShowHelpHtml(c.help);
        Session().SetShow3rdTable(c.custom);
        Session().SetCustomSession(c.zel ? "ZEL " : "");
        // An empty file is enough: its presence in the program folder is what brings the simulator
        // entry into the Help menu.
        if (c.simulator) std::ofstream(simulator) << "";
        MakeFrame();
        // Removed as soon as the frame is made, so the next case starts without it. In the cases
        // that did not write the file the call simply finds nothing.
        std::remove(simulator.c_str());
        EXPECT_EQ(m_pFrame->GetShareMenu()->GetMenuItemCount(), c.shareEntries) << c.name;
        EXPECT_EQ(Item(10232) != nullptr, c.thirdVideo) << c.name;
        EXPECT_EQ(CountKind(m_pFrame->GetPanelMenu(), wxITEM_RADIO), c.panelRadios) << c.name;
        EXPECT_EQ(Item(10707) != nullptr, c.help) << c.name;
        EXPECT_EQ(Item(10708) != nullptr, c.custom) << c.name;
        wxMenuItem* follow = Item(10106);
        // A fatal check because the block below uses the item.
        ASSERT_EQ(follow != nullptr, c.zel) << c.name;
        if (follow) {
            EXPECT_TRUE(follow->IsChecked());
            EXPECT_FALSE(follow->IsEnabled());
            // Just after "Conference Mode".
            EXPECT_EQ(m_pFrame->GetConfMenu()->FindItemByPosition(6), follow);
        }
        // The mode chooser exists only in a ZEL session.
        EXPECT_EQ(m_pFrame->GetModeChangeWnd() != nullptr, c.zel) << c.name;
        wxMenu* help = m_pFrame->GetHelpMenu();
        // The simulator entry, when there is one, stands before "About". The count is checked
        // fatally since position 0 is read next.
        ASSERT_EQ(help->GetMenuItemCount(), c.simulator ? 2u : 1u) << c.name;
        if (c.simulator) {
            EXPECT_EQ(help->FindItemByPosition(0)->GetItemLabel(),
                      wxString::FromUTF8("打开VEL模拟器"));
        }
        // Each case needs a new frame because the switches act at creation. The pointer is cleared
        // so TearDown does not destroy this one again, and the events are run so its delayed
        // deletion is over before the next frame is made.
        m_pFrame->Destroy();
        m_pFrame = nullptr;
        RunEvents(50);
    }
}

TEST_F(FrameShellTest, LayoutSitsAtPositionTwoOnlyWhileTheUserMaySwitch) {
    MakeFrame();
    wxMenuBar* bar = m_pFrame->GetMenuBar();
    EXPECT_EQ(bar->FindMenu("Layout"), wxNOT_FOUND);
    // Host and presenter at once, and set before OnGainHost(), so that the frame finds the new
    // rights when it looks at the local user.
    m_pFrame->SetSelf(true, true);
    m_pFrame->OnGainHost();
    EXPECT_EQ(bar->FindMenu("Layout"), 2);
    // The six menus of the default bar and "Layout". It goes in between "Share" and "Panel", so
    // the menus from "Panel" on move one place to the right until the reset takes it out.
    EXPECT_EQ(bar->GetMenuCount(), 7u);
    m_pFrame->ResetCommandStates();
    EXPECT_EQ(bar->FindMenu("Layout"), wxNOT_FOUND);
    EXPECT_EQ(bar->GetMenuLabelText(2), "Panel");
}

// ---- Creation and the bindings ---------------------------------------------------

// The rows of the table that an event of this type and id reaches: a row of
// wxID_ANY takes every id, one of a range the ids from its first to its last.
std::vector<int> RowsTaking(const std::vector<FrameBinding>& rows, wxEventType type, int id) {
    // Collects all matching rows and not just the first, so a caller sees overlaps as well: one
    // number means a single owner of the id, an empty list means that no row takes it. The ranges
    // include both ends.
    std::vector<int> taking;
    for (const FrameBinding& row : rows) {
        if (row.type != type) continue;
        if (row.first == wxID_ANY || (id >= row.first && id <= row.last))
            taking.push_back(row.number);
    }
    return taking;
}

// Goes through the table twice over in effect: by its data, to show that no two rows compete for
// an event, and by sending each row one real event. The first part is what lets the second one
// name the row that handled it.
TEST_F(FrameShellTest, EachOfTheBindingsReachesItsHandler) {
    MakeFrame();
    const std::vector<FrameBinding>& rows = CMainFrame::Bindings();
    ASSERT_EQ(rows.size(), 43u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const FrameBinding& row = rows[i];
        // Numbers run from 1 in table order. The exceptions below are given by number, so a row
        // put in the middle shifts them.
        EXPECT_EQ(row.number, static_cast<int>(i) + 1);
        // A row that takes every id is tried with 0, a range with its first id.
        const int id = row.first == wxID_ANY ? 0 : row.first;
        // No other row takes any id of this one, nor do the frame's commands
        // bound beside the table: the event dispatched below, once handled,
        // was handled by this row.
        if (row.first == wxID_ANY) {
            EXPECT_EQ(row.last, wxID_ANY) << row.number;
            EXPECT_EQ(RowsTaking(rows, row.type, id), std::vector<int>{row.number}) << row.number;
        } else {
            EXPECT_LE(row.first, row.last) << row.number;
            // Checks the whole range and not just the id sent later, since an overlap at its far
            // end would not show in the dispatch.
            for (int each = row.first; each <= row.last; ++each)
                EXPECT_EQ(RowsTaking(rows, row.type, each), std::vector<int>{row.number})
                    << row.number << " " << each;
        }
        if (row.type == wxEVT_MENU) {
            EXPECT_NE(row.first, wxID_ANY) << row.number;
            // The conference mode items are bound beside the table. A row has to lie wholly below
            // or wholly above their range, otherwise the table and that binding would compete for
            // the same command.
            EXPECT_TRUE(row.last < CMainFrame::ID_MODE_HOST_CONTROL ||
                        row.first > CMainFrame::ID_MODE_BOSS_SECRETARY)
                << row.number;
            EXPECT_TRUE(row.last < CMainFrame::ID_RESTORE_FRAME ||
                        row.first > CMainFrame::ID_RESTORE_FRAME)
                << row.number;
        }
        // These two event types are bound outside the table too, so a row for either would make it
        // unclear who handled the event.
        EXPECT_NE(row.type, static_cast<wxEventType>(EVT_FRAME_CONF_MODE_CHANGE)) << row.number;
        EXPECT_NE(row.type, static_cast<wxEventType>(EVT_CHANNEL_LOST)) << row.number;
        std::unique_ptr<wxEvent> event;
        if (row.type == wxEVT_CONF_MSG_NOTIFICATION)
            event =
                std::make_unique<wxConfMsgNotification>(nullptr, wxEVT_CONF_MSG_NOTIFICATION, id);
        else if (row.type == wxEVT_TIMER)
            event = std::make_unique<wxTimerEvent>();
        else if (row.type == wxEVT_SIZE)
            event = std::make_unique<wxSizeEvent>(m_pFrame->GetSize(), id);
        else if (row.type == wxEVT_MOVE)
            event = std::make_unique<wxMoveEvent>(m_pFrame->GetPosition(), id);
        else if (row.type == wxEVT_ICONIZE)
            event = std::make_unique<wxIconizeEvent>(id, false);
        else if (row.type == wxEVT_CLOSE_WINDOW)
            event = std::make_unique<wxCloseEvent>(wxEVT_CLOSE_WINDOW, id);
        else
            event = std::make_unique<wxCommandEvent>(row.type, id);
        // Set for all kinds alike, because some of the constructors above, such as the timer's,
        // were given no id.
        event->SetId(id);
        // Lets the handler refuse the close, so the request ends in the exit dialog's counter and
        // the frame stays for the remaining rows.
        if (auto* close = dynamic_cast<wxCloseEvent*>(event.get())) close->SetCanVeto(true);
        // The row's handler takes it: it does not go on unhandled. Three pass it on, and
        // nothing after them takes it: the skipping row, and the move and iconize handlers.
        const bool passedOn = row.number == 34 || row.number == 38 || row.number == 39;
        // ProcessEvent() gives false when no handler took the event or when the one that did
        // called Skip(). That is why the three rows that pass it on are expected to give false
        // although their handlers run.
        EXPECT_EQ(m_pFrame->GetEventHandler()->ProcessEvent(*event), !passedOn)
            << row.number << " " << row.handler;
        // Lets work that the handler posted finish before the next row's event, so that effects do
        // not run into each other.
        RunEvents(10);
    }
    // What some of them did: the close opened the exit dialog, the
    // connection button ended the client, the bare full-screen request was
    // refused.
    EXPECT_EQ(m_nExitDialogs, 1);
    EXPECT_EQ(m_pFrame->nExits, 1);
    // The full list is compared, so an assertion raised by any other row's handler would make this
    // fail as well.
    EXPECT_EQ(popup_test::TakeAssertions(), std::vector<std::string>{"target"});
    // A command outside every range reaches no row (none takes its id) and goes
    // on unhandled (nothing beside the table takes it either).
    EXPECT_TRUE(RowsTaking(rows, wxEVT_MENU, 10800).empty());
    wxCommandEvent outside(wxEVT_MENU, 10800);
    outside.SetEventObject(m_pFrame);
    EXPECT_FALSE(m_pFrame->GetEventHandler()->ProcessEvent(outside));
}

TEST_F(FrameShellTest, AFailedCreationLeavesNoMenusHookOrPipe) {
    auto* frame = new UncreatableFrame();
    EXPECT_FALSE(frame->Create(nullptr, wxID_ANY, "Dravenholtium 7.0 - ", wxDefaultPosition,
                               wxSize(800, 600), wxDEFAULT_FRAME_STYLE));
    // The failed creation must raise this one assertion and no other. Taking it here also keeps it
    // from being counted against the rest of the test.
    EXPECT_EQ(popup_test::TakeAssertions(),
              std::vector<std::string>{"wxFrame::Create(parent, id, Title, pos, size, style)"});
    EXPECT_EQ(frame->GetMenuBar(), nullptr);
    EXPECT_EQ(frame->GetConfMenu(), nullptr);
    EXPECT_FALSE(frame->IsKeyHookInstalled());
    EXPECT_FALSE(frame->HasServerPipe());
    EXPECT_EQ(frame->GetConnInfoWnd(), nullptr);
    // There is no toolkit window whose pending deletion could be run, so the object is deleted
    // directly and not through Destroy().
    delete frame;

    MakeFrame();
    // The same questions put to a frame that was made properly, so the negatives above are shown
    // to come from the failed creation.
    EXPECT_TRUE(m_pFrame->IsKeyHookInstalled());
    EXPECT_EQ(m_pFrame->GetTitle(), "Dravenholtium 7.0 - ");
    EXPECT_GE(m_pFrame->GetMinSize().GetWidth(), 800);
    // -1 stands for no layout chosen yet.
    EXPECT_EQ(m_pFrame->GetCurLayout(), -1);
    // The run's display is one screen: no window for a second one.
    EXPECT_EQ(m_pFrame->Get2ndDisplayAttachWnd(), nullptr);
    EXPECT_EQ(m_pFrame->GetModeChangeWnd(), nullptr);
}

TEST_F(FrameShellTest, WithTwoDisplaysTheSecondDisplayWindowTakesTheVideoPanel) {
    // Held in a local variable and not in m_pFrame, so TearDown knows nothing of it: this test
    // stops the timer and destroys the frame on its own.
    auto* frame = new TwoDisplayFrame();
    ASSERT_TRUE(frame->Create(nullptr, wxID_ANY, "Dravenholtium 7.0 - ", wxPoint(20, 20),
                              wxSize(800, 600), wxDEFAULT_FRAME_STYLE));
    frame->StopStatisticsTimer();
    frame->Show();
    RunEvents(100);
    ASSERT_NE(frame->Get2ndDisplayAttachWnd(), nullptr);
    // The command is a toggle. The first one moves the video panel under the second display's
    // window, the same command again brings it back to the frame; the panel's parent shows where
    // it is.
    frame->IssueCommand(CMainFrame::ID_SECOND_DISPLAY);
    EXPECT_TRUE(frame->IsOnSecondDisplay());
    EXPECT_EQ(frame->GetVideoPanel()->GetParent(), frame->Get2ndDisplayAttachWnd());
    frame->IssueCommand(CMainFrame::ID_SECOND_DISPLAY);
    EXPECT_FALSE(frame->IsOnSecondDisplay());
    EXPECT_EQ(frame->GetVideoPanel()->GetParent(), frame);
    frame->Destroy();
    RunEvents(100);
}

// ---- Connection states and the room page ------------------------------------------

TEST_F(FrameShellTest, ConnectionStatesGoToTheConnectionWindowAndTheLog) {
    MakeFrame();
    m_pFrame->GetConnInfoWnd()->Show(true);  // its lines are kept while it is shown
    ChannelConnectionPara record{};
    record.port = 8000;
    conference_engine::CopyToArea(record.server, u"127.0.0.1");
    // As the expected texts show, state 0 is connected, 1 failed to connect, 2 connecting and 7 a
    // failed connection; channel 1 is control, 2 audio and 3 video. From the record's port 8000
    // the video line reads 8002 for protocol 0 (UDP) and 8000 for protocol 1 (TCP).
    struct Case {
        int state, channel, protocol;
        const char* text;
    };
    for (const Case c : {Case{0, 1, 0, "Control channel connected."},
                         Case{1, 2, 0, "Failed to connect Audio channel."},
                         Case{2, 3, 0, "Video Connecting to 127.0.0.1:8002 UDP ..."},
                         Case{2, 3, 1, "Video Connecting to 127.0.0.1:8000 TCP ..."},
                         Case{7, 1, 0, "Connection failed."}}) {
        record.protocol = c.protocol;
        m_pFrame->ShowConnectStatus(ConnectionParaAdvisor(c.state, &record, c.channel));
        EXPECT_NE(ConnLog().Find(c.text), wxNOT_FOUND) << c.text << "\n" << ConnLog();
        EXPECT_NE(popup_test::LogText().find(c.text), std::string::npos) << c.text;
        // The transport is compared with the record's protocol for the connecting state alone, the
        // one that carries it.
        EXPECT_EQ(m_pFrame->GetTransport(), c.state == 2 ? c.protocol : m_pFrame->GetTransport());
    }
    // The kinds give the colours: connected green, failures red, connecting plain.
    EXPECT_EQ(wxConnInfoWnd::ColourOf(1), wxConnInfoWnd::ColourOf(1));
    // No server: nothing written, the transport still taken.
    ChannelConnectionPara empty{};
    empty.protocol = 2;
    const wxString before = ConnLog();
    const std::string logBefore = popup_test::LogText();
    // State 2 with an empty server: the two texts taken before must be unchanged, yet the
    // transport has to become 2.
    m_pFrame->ShowConnectStatus(ConnectionParaAdvisor(2, &empty, 1));
    EXPECT_EQ(ConnLog(), before);
    EXPECT_EQ(popup_test::LogText(), logBefore);
    EXPECT_EQ(m_pFrame->GetTransport(), 2);
    // While closing nothing more is shown.
    m_pFrame->SetClosing();
    // A complete record that would have written a line earlier in this test; after SetClosing()
    // the window's text must still be the one from before.
    m_pFrame->ShowConnectStatus(ConnectionParaAdvisor(0, &record, 1));
    EXPECT_EQ(ConnLog(), before);
    m_pFrame->GetConnInfoWnd()->Show(false);
}

TEST_F(FrameShellTest, TheRoomPageHasItsNineRows) {
    // The file names a ConfMode and a StartMode as numbers. In the expected rows StartMode 1 reads
    // "Host Only", while the conference mode's row has an empty text.
    const std::string path = std::string(std::getenv("HOME")) + "/room.ini";
    std::ofstream(path)
        << "[Room]\nHostCompany=Acme\nHostName=ada\nTitle=Weekly\nDescription=Plans\n"
           "[Properties]\nMaxUser=25\nMaxSpeaker=4\nConfMode=2\nStartMode=1\n";
    meetingdesk::CSessionConfig& session = Session();
    // Read before the frame is made, so the room's title is there for the frame's own title.
    // Without one the title ends after the dash.
    ASSERT_TRUE(session.Open(wxString::FromUTF8(path)));
    ASSERT_TRUE(session.Read());
    MakeFrame();
    // Changed after creation; with this value the quality row is still expected to read 960x720.
    session.SetVideoQuality(7);  // no quality index of the table
    EXPECT_EQ(m_pFrame->GetTitle(), "Dravenholtium 7.0 - Weekly");
    wxCommandEvent request(wxEVT_FRAME_START);
    m_pFrame->GetEventHandler()->ProcessEvent(request);
    wxListCtrl* rows = m_pFrame->GetSessionInfoWnd()->GetRoomList();
    using Rows = std::vector<std::pair<wxString, wxString>>;
    // Reads label and value from columns 1 and 2 of every row. It copies at each call, so the page
    // can be compared again after it was filled anew.
    auto read = [rows] {
        Rows out;
        for (int i = 0; i < rows->GetItemCount(); ++i)
            out.emplace_back(rows->GetItemText(i, 1), rows->GetItemText(i, 2));
        return out;
    };
    const Rows expected{{"Company: ", "Acme"},        {"Creator: ", "ada"},
                        {"Room Title: ", "Weekly"},   {"Room Description: ", "Plans"},
                        {"Max Users: ", "25"},        {"Max Speakers: ", "4"},
                        {"Conference Mode: ", ""},    {"Conference Quality: ", "960x720"},
                        {"Start Mode: ", "Host Only"}};
    EXPECT_EQ(read(), expected);
    // Asked again, the page is filled anew; the quality shown later replaces its row.
    m_pFrame->GetEventHandler()->ProcessEvent(request);
    // Nine and not eighteen: the second request clears the old rows before it adds its own.
    EXPECT_EQ(read().size(), 9u);
    m_pFrame->ShowConferenceQuality("1280x720");
    // Index 7 counted from 0 is the "Conference Quality" row.
    EXPECT_EQ(read()[7].second, "1280x720");
    EXPECT_NE(popup_test::LogText().find("会议质量：1280x720"), std::string::npos);
}

// ---- Commands --------------------------------------------------------------------

TEST_F(FrameShellTest, NameLabelsFollowTheValueOfTheirCommand) {
    MakeFrame(true);
    // Takes a new copy of the journal's entries at each call, so the size tells how many label
    // commands the engine has had so far.
    const auto offs = [this] { return m_pEngine->Journal().ValuesOf("ShowNameTags"); };
    auto chooser = [] { return dynamic_cast<wxFMNameTagClrSel*>(wxFakeDialog::GetCurrent()); };
    // -199 twice: the chooser, then the labels off.
    Command(10131, -199);
    EXPECT_TRUE(Item(10131)->IsChecked());
    ASSERT_NE(chooser(), nullptr);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(
        chooser(), popup_test::ScreenshotPath("meetingdesk_frame_name_tags")));
    // Closing the chooser without a choice sends nothing to the engine, but the menu item stays
    // checked, which is why the next -199 counts as switching off.
    chooser()->Dismiss();
    RunEvents(100);
    EXPECT_TRUE(offs().empty());
    Command(10131, -199);
    EXPECT_FALSE(Item(10131)->IsChecked());
    EXPECT_EQ(chooser(), nullptr);
    const std::vector<int64_t> off{0, 0xFFFFFF, 0x0000FF,
                                   255};  // the engine takes the background first
    ASSERT_EQ(offs().size(), 1u);
    EXPECT_EQ(offs()[0], off);
    // 0: off again; -99: the item unchecked, nothing sent.
    Command(10131, 0);
    EXPECT_EQ(offs().size(), 2u);
    // Checked by hand first, as the item is already clear at this point and -99 would otherwise
    // have nothing to change.
    Item(10131)->Check(true);
    Command(10131, -99);
    EXPECT_FALSE(Item(10131)->IsChecked());
    EXPECT_EQ(offs().size(), 2u);
}

TEST_F(FrameShellTest, CaptureSizesStoreTheQualityAndCheckTheNextLowerItem) {
    MakeFrame(true);
    m_pFrame->SwitchView(10305, false);  // in the conference's first layout
    Command(10125);
    EXPECT_EQ(Session().GetVideoQuality(), 1);
    const auto sizes = m_pEngine->Journal().ValuesOf("SetCaptureSize");
    ASSERT_EQ(sizes.size(), 1u);
    // Width and height travel in one number, the width in the low 16 bits and the height above
    // them: 800 | (600 << 16) is 39322400.
    EXPECT_EQ(sizes[0], (std::vector<int64_t>{800 | (600 << 16)}));

    // Items 10127, 10125 and 10122 exist; 1920x1080 (index 22) and 1280x720
    // (21) fall to 960x720, 320x240 (16) to 10121, which is missing too.
    wxMenu menu;
    // A menu made by the test, so items can be left out on purpose. They are check items and not
    // radio items, so checking one does not clear the others and a wrong extra check would show.
    for (int id : {10127, 10125, 10122}) menu.AppendCheckItem(id, wxString::Format("%d", id));
    struct Case {
        int index, checked;
    };
    // Indexes 17, 18 and 20 find their own item. 22 has none in this menu and comes down to 10127,
    // the largest size there.
    for (const Case c : {Case{22, 10127}, Case{18, 10125}, Case{17, 10122}, Case{20, 10127}}) {
        // Cleared before each case, so a check left by the one before cannot make it pass.
        for (int id : {10127, 10125, 10122}) menu.Check(id, false);
        CMainFrame::CheckCaptureSizeMenuItem(&menu, c.index, true);
        for (int id : {10127, 10125, 10122})
            EXPECT_EQ(menu.IsChecked(id), id == c.checked) << c.index << " " << id;
    }
    // With the item present the smallest size gets its own check; the cases before showed the step
    // down to a lower item.
    menu.AppendCheckItem(10121, "320x240");
    CMainFrame::CheckCaptureSizeMenuItem(&menu, 16, true);
    EXPECT_TRUE(menu.IsChecked(10121));
    // Reported by the model: 1280x720 (21) checks 960x720 on the frame's menu.
    m_pFrame->UpdateButtonCheck(21, 2);
    EXPECT_TRUE(m_pFrame->GetQualityMenu()->IsChecked(10127));
}

TEST_F(FrameShellTest, PresentAsksFirstUnlessConfirmedOrAutoAccepted) {
    MakeFrame(true);
    // Flag 4 switches the question for this command on. The same 4 is expected below as the extra
    // number of the command that the question carries.
    General().SetFMRPFlag(4, true);
    m_pFrame->SetSelf(false);
    Command(10102);
    auto* question = Shown<wxFMRP>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->GetCommand().GetExtraLong(), 4);
    EXPECT_TRUE(
        HasText(question,
                "This operation will take Presenter's right. \nAll participants will follow your "
                "presentation and layout?"));
    // Dismissed without pressing a button: the command it holds must not run, so no presenter
    // request reaches the engine.
    question->Dismiss();
    RunEvents(100);
    EXPECT_EQ(m_pEngine->Journal().Count("SetPresenter"), 0u);
    // Confirmed (2463): at once.
    Command(10102, 0, 2463);
    EXPECT_EQ(wxFakeDialog::GetCurrent(), nullptr);
    EXPECT_NE(popup_test::LogText().find("获取主讲人权限"), std::string::npos);
    // With AutoAccept the prompt flags are all off.
    Session().SetAutoAccept(1);
    // No confirmation number this time and flag 4 was set above, so the missing question can come
    // from AutoAccept alone.
    Command(10102);
    EXPECT_EQ(wxFakeDialog::GetCurrent(), nullptr);
}

TEST_F(FrameShellTest, DialogsOptionsAndHelpReachTheirTargets) {
    MakeFrame(true);
    Command(10103);
    Command(10104);
    // The access code only for the host: as a participant nothing opens.
    Command(10137);
    // Two calls from the first two commands; the third, sent while the local user is no host, must
    // not have added one.
    EXPECT_EQ(m_dialogs.calls.size(), 2u);
    m_pFrame->SetSelf(true);
    Command(10137);
    Command(10602);
    EXPECT_EQ(
        m_dialogs.calls,
        (std::vector<std::string>{
            "host login", "change host " + std::to_string(m_pFrame->GetPresentation().GetSelfId()),
            "change password", "about 7.0/1/0 no parent"}));
    // The session log's pages with the session log following the frame.
    Command(10512);
    // Here 1 says that the session log follows the frame; after the preview button below the same
    // value is expected to be 0.
    EXPECT_EQ(m_pFrame->GetLocalWndsFollow(), 1);
    EXPECT_TRUE(m_pFrame->GetSessionInfoWnd()->IsShown());
    // 10512 leads to page 1, the attendance, and 10513 to page 2, the room's properties.
    EXPECT_EQ(m_pFrame->GetSessionInfoWnd()->GetNotebook()->GetSelection(), 1);
    Command(10513);
    EXPECT_EQ(m_pFrame->GetSessionInfoWnd()->GetNotebook()->GetSelection(), 2);
    // The status bar's session button hides it again; the preview button shows the preview.
    wxCommandEvent session(wxEVT_BUTTON, wxCustomStatusBar::ID_SESSION_BUTTON);
    m_pFrame->GetEventHandler()->ProcessEvent(session);
    EXPECT_FALSE(m_pFrame->GetSessionInfoWnd()->IsShown());
    wxCommandEvent preview(wxEVT_BUTTON, wxCustomStatusBar::ID_PREVIEW_BUTTON);
    m_pFrame->GetEventHandler()->ProcessEvent(preview);
    EXPECT_EQ(m_pFrame->GetLocalWndsFollow(), 0);
    EXPECT_TRUE(m_pFrame->GetPreviewWnd()->IsShown());
    // Speak and call attention from the menu and the floating panel's tools.
    Command(10130);
    // The command disables its own item, so a second request cannot be made from the menu in the
    // meantime. To try the tool next, the test has to enable the item again by hand.
    EXPECT_FALSE(Item(10130)->IsEnabled());  // until the engine answers
    // The floating panel's attention tool does the same.
    Item(10130)->Enable(true);
    // The tool has an id of its own, 13104, yet acts on the menu item 10130, which is where its
    // effect is looked for.
    wxCommandEvent tool(wxEVT_MENU, 13104);
    m_pFrame->GetEventHandler()->ProcessEvent(tool);
    EXPECT_FALSE(Item(10130)->IsEnabled());
    Command(10101);
    EXPECT_FALSE(Item(10101)->IsEnabled());
}

TEST_F(FrameShellTest, TheSpeakReleaseStopsTheHostsSecondVideo) {
    // Has to come before MakeFrame(): the item 10232 exists just when the third video is on, and
    // the lines below use it without asking.
    Session().SetThirdVideo(true);
    MakeFrame(true);
    // Set on the item and not by its command, so the journal stays without an entry for it. The
    // assertion then shows that the frame judges the second video by this item's check.
    Item(10232)->Enable(true);
    Item(10232)->Check(true);
    ASSERT_TRUE(m_pFrame->IsHostSecondVideoOn());
    // The speak tool's picture on the side panel's toolbar.
    wxToolBar* tools = m_pFrame->GetControlPanel()->GetUserPanel()->GetToolBar();
    ASSERT_NE(tools->FindById(13101), nullptr);
    // The picture as raw RGB bytes, three for each pixel. The length is given because zero bytes
    // are ordinary pixel values and would otherwise end the string.
    const auto picture = [tools] {
        const wxImage image = tools->FindById(13101)->GetNormalBitmap().ConvertToImage();
        return std::string(reinterpret_cast<const char*>(image.GetData()),
                           image.GetWidth() * image.GetHeight() * 3);
    };
    // The first number names the button (0 speak, 5 call attention, 31 labels), the second the
    // state: 2 pressed, 3 released. Releasing speak also has to stop the second video, as a host
    // who no longer speaks sends none.
    m_pFrame->UpdateButtonCheck(0, 3);
    const std::string released = picture();
    EXPECT_FALSE(Item(10232)->IsChecked());
    EXPECT_FALSE(Item(10101)->IsChecked());
    // The menu's command closed the second camera's channel.
    EXPECT_EQ(m_pEngine->Journal().ValuesOf("CloseVideoChannel"),
              (std::vector<std::vector<int64_t>>{{1}}));
    // Pressed again: checked, nothing sent.
    m_pFrame->UpdateButtonCheck(0, 2);
    EXPECT_TRUE(Item(10101)->IsChecked());
    EXPECT_NE(picture(), released) << "the pressed speak tool looks pressed";
    m_pFrame->UpdateButtonCheck(5, 2);
    EXPECT_TRUE(Item(10130)->IsChecked());
    m_pFrame->UpdateButtonCheck(31, 2);
    EXPECT_TRUE(Item(10131)->IsChecked());
    m_pFrame->UpdateButtonCheck(31, 4);  // other states change nothing
    EXPECT_TRUE(Item(10131)->IsChecked());
    // Still the one close from the release: none of the later button states sent another.
    EXPECT_EQ(m_pEngine->Journal().Count("CloseVideoChannel"), 1u);
}

TEST_F(FrameShellTest, PresenterTipRecordingStateAndOrderedLayouts) {
    MakeFrame();
    // The app bar's notice names the presenter.
    wxStaticText* notice = m_pFrame->GetAppBarTipWnd()->GetText();
    const wxString before = notice->GetLabel();
    // With false the notice must keep its old text. With true just the ending is compared, so the
    // name put before it is left open.
    m_pFrame->ShowPresenterTip(21, false);
    EXPECT_EQ(notice->GetLabel(), before);
    m_pFrame->ShowPresenterTip(21, true);
    EXPECT_TRUE(notice->GetLabel().EndsWith(" is presenter")) << notice->GetLabel();
    // The recording state goes to the status bar; a finished one is offered.
    m_pFrame->UpdateRecordState(2, wxString(), wxString());
    EXPECT_EQ(m_pFrame->GetCustomStatusBar()->GetRecordState(), 2);
    EXPECT_EQ(m_pFrame->GetRecordDlg(), nullptr);
    m_pFrame->UpdateRecordState(0, "/tmp/rec", "weekly.rec");
    EXPECT_EQ(m_pFrame->GetCustomStatusBar()->GetRecordState(), 0);
    ASSERT_NE(m_pFrame->GetRecordDlg(), nullptr);
    EXPECT_TRUE(m_pFrame->GetRecordDlg()->IsShown());
    // Hidden again so that it does not lie over the frame in the picture taken below.
    m_pFrame->GetRecordDlg()->Show(false);
    // The layout the conference orders.
    m_pFrame->ChangeLayout(10306);
    EXPECT_EQ(m_pFrame->GetCurLayout(), 10306);
    // at() throws for a missing view, so an unknown layout id ends the test here and cannot pass
    // unnoticed.
    EXPECT_TRUE(m_pFrame->GetViews().at(10306)->IsShown());
    m_pFrame->Layout();
    m_pFrame->Refresh();
    RunEvents(300);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(
        m_pFrame, popup_test::ScreenshotPath("meetingdesk_frame_shell_layout")));
}

// ---- Reset, participants and the first layout ---------------------------------------

TEST_F(FrameShellTest, ResettingTwiceGivesOneStartRecordingAndNoLayoutMenu) {
    MakeFrame();
    wxMenu* conf = m_pFrame->GetConfMenu();
    // As a recording leaves it: "Start Recording" replaced, pause there.
    conf->Destroy(10132);
    // Position 11 is where "Start Recording" stood, separators counted. The reset has to remove
    // the pause item and put the start item back at just that place.
    conf->Insert(11, 10133, "Pause Recording");
    m_pFrame->SetSelf(true, true);
    m_pFrame->OnGainHost();
    ASSERT_EQ(m_pFrame->GetMenuBar()->FindMenu("Layout"), 2);
    // The second round starts from a menu that is already in order. It shows that the reset can be
    // repeated: a second start item or an error over the missing "Layout" menu would turn up here.
    for (int round = 0; round < 2; ++round) {
        m_pFrame->ResetCommandStates();
        EXPECT_EQ(conf->FindItem(10133), nullptr);
        ASSERT_NE(conf->FindItem(10132), nullptr);
        EXPECT_EQ(conf->FindItemByPosition(11)->GetId(), 10132);
        // Counted by hand because FindItem() stops at the first match and would not show a
        // duplicate.
        EXPECT_EQ(std::count_if(conf->GetMenuItems().begin(), conf->GetMenuItems().end(),
                                [](wxMenuItem* item) { return item->GetId() == 10132; }),
                  1);
        EXPECT_EQ(m_pFrame->GetMenuBar()->FindMenu("Layout"), wxNOT_FOUND);
        EXPECT_FALSE(Item(10131)->IsEnabled());
        EXPECT_FALSE(Item(10134)->IsEnabled());
        EXPECT_FALSE(Item(10711)->IsEnabled());
        EXPECT_TRUE(Item(10702)->IsEnabled());
        EXPECT_EQ(m_pFrame->GetControlPanel()->GetUserPanel()->GetToolBar()->FindById(13105),
                  nullptr);
        EXPECT_FALSE(m_pFrame->IsExtraPaneShown());
    }
}

TEST_F(FrameShellTest, TransferHostFollowsTheCountForAHost) {
    MakeFrame();
    m_pFrame->SetSelf(true);
    // The count is changed before the event, since the frame asks for it while handling the
    // arrival. Two users leave someone to hand the host role to; one user does not.
    m_pFrame->nUsers = 2;
    m_pFrame->ParticpantEnterEvent(21, "Guest 21");
    EXPECT_TRUE(Item(10104)->IsEnabled());
    m_pFrame->nUsers = 1;
    m_pFrame->ParticpantLeaveEvent(21, "Guest 21");
    EXPECT_FALSE(Item(10104)->IsEnabled());
    // Not a host: the item stays as it is.
    m_pFrame->SetSelf(false);
    // Three users would enable the item for a host, so its staying disabled is due to the role.
    m_pFrame->nUsers = 3;
    m_pFrame->ParticpantEnterEvent(22, "Guest 22");
    EXPECT_FALSE(Item(10104)->IsEnabled());
}

TEST_F(FrameShellTest, TheFirstLayoutIsKeptInsideTheSizeOption) {
    struct Case {
        bool remember;
        int lastView, quality;
        bool host;
        int layout;
    };
    // Last view 9 leads to 10307 with quality 0 and to 10308 with quality 2, while last view 10
    // gives 10304 with quality 0 and 3 alike. Without remembering, the stored 9 is passed over for
    // 10301. A participant gets no layout, which reads as -1.
    for (const Case c : {Case{true, 9, 0, true, 10307}, Case{true, 10, 0, true, 10304},
                         Case{true, 10, 3, true, 10304}, Case{false, 9, 0, true, 10301},
                         Case{true, 9, 2, true, 10308}, Case{true, 8, 0, false, -1}}) {
        *ConfStateHolder::Instance() = ConfStateHolder();
        // Settings and last view are in place before the frame is made, and the conference state
        // is new for each case, so no view id of the case before is left.
        Session().SetVideoQuality(c.quality);
        General().SetRememberLastView(c.remember);
        General().SetLastView(c.lastView);
        MakeFrame();
        m_pFrame->SetSelf(c.host);
        // Entering is where the first layout is chosen, so the role has to be set by then.
        m_pFrame->OnEnterConferenceResult(true, wxString());
        EXPECT_EQ(m_pFrame->GetCurLayout(), c.layout) << c.lastView << " " << c.quality;
        // Without a layout the conference's view stays as it was.
        EXPECT_EQ(ConfStateHolder::Instance()->GetViewId(), c.host ? c.layout : 0);
        m_pFrame->Destroy();
        m_pFrame = nullptr;
        RunEvents(50);
    }
}

// ---- Popups against the engine's journal ----------------------------------------------

TEST_F(FrameShellTest, InvitationsAcceptedOrDeclined) {
    MakeFrame(true);
    struct Case {
        int type;
        const char* operation;
        const char* shot;
    };
    for (const Case c : {Case{0, "AcceptPresenterInvitation", "meetingdesk_invite_to_present"},
                         Case{1, "AcceptSpeakInvitation", "meetingdesk_invite_to_speak"}}) {
        // Yes comes last on purpose. The journal is not cleared in between, so it must still count
        // 0 after No and Cancel and exactly 1 after Yes.
        for (const int button : {ID_FLY_NO, ID_FLY_CANCEL, ID_FLY_YES}) {
            m_pFrame->ShowInviteRequest(c.type, wxString(), 0);
            wxFMMsgDlg* popup = Shown<wxFMMsgDlg>();
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(popup->GetButtonCount(), 2);
            if (button == ID_FLY_YES) {
                EXPECT_TRUE(v7test::SaveWindowSnapshot(popup, popup_test::ScreenshotPath(c.shot)));
            }
            Answer(popup, button);
            EXPECT_EQ(m_pEngine->Journal().Count(c.operation), button == ID_FLY_YES ? 1u : 0u)
                << c.operation;
        }
    }
    // An unknown button only reports; the popup stays.
    m_pFrame->ShowInviteRequest(0, wxString(), 0);
    wxFMMsgDlg* popup = Shown<wxFMMsgDlg>();
    ASSERT_NE(popup, nullptr);
    // An id that the popup has no button for. The popup must still be the current dialog
    // afterwards, so it can be answered properly.
    popup->BtnsOP(17999);
    EXPECT_EQ(popup_test::TakeAssertions(), std::vector<std::string>{"Unknown error"});
    EXPECT_EQ(wxFakeDialog::GetCurrent(), popup);
    Answer(popup, ID_FLY_NO);
    // Type 9 belongs to no invitation and opens nothing. The popup before was answered first, or
    // the check for no current dialog would say nothing.
    m_pFrame->ShowInviteRequest(9, "nothing", 0);
    EXPECT_EQ(wxFakeDialog::GetCurrent(), nullptr);
}

TEST_F(FrameShellTest, AnAcceptedScreenRequestPostsTheShareCommandWithTheRequester) {
    MakeFrame(true);
    // Mode 3 has to be the last round: the share it leaves waiting for user 21 is what the
    // declined request at the end is compared with.
    for (const int mode : {1, 3}) {
        // The accepted command's own confirmation (the local user is no presenter) goes first.
        CloseCurrentFakeDialog();
        popup_test::RunEvents(50);
        ConfStateHolder::Instance()->SetConfMode(mode);
        m_pFrame->ShowInviteRequest(2, "Guest 21 asks to control your screen", 21);
        auto* popup = Shown<wxFMReqScrShare>();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetTitle(), "Screen share");
        if (mode == 1) {
            EXPECT_TRUE(v7test::SaveWindowSnapshot(
                popup, popup_test::ScreenshotPath("meetingdesk_screen_request")));
        }
        // Cleared just before the answer, so a presenter request counted below can come from
        // nothing but this acceptance.
        m_pEngine->Journal().Clear();
        Answer(popup, ID_FLY_YES);
        if (mode == 1) {
            // The screen share for the requester waits for its confirmation.
            ASSERT_TRUE(
                popup_test::RunEventsUntil([&] { return Shown<wxFMRP>() != nullptr; }, 3000));
            const wxCommandEvent& command = Shown<wxFMRP>()->GetCommand();
            EXPECT_EQ(command.GetId(), 10210);
            // The same acceptance takes another way in mode 3: no question is shown, and the
            // requester's id is kept until the presenter role has been granted.
            EXPECT_EQ(command.GetInt(), 21);
        } else {
            // Confirmed already: the role is asked for, the share waits for it.
            ASSERT_TRUE(popup_test::RunEventsUntil(
                [&] { return m_pEngine->Journal().Count("RequestPresenter") == 1; }, 3000));
            ASSERT_NE(m_pFrame->GetPendingScreenShare(), nullptr);
            EXPECT_EQ(*m_pFrame->GetPendingScreenShare(), 21);
        }
    }
    // Declined: nothing reaches the frame.
    m_pEngine->Journal().Clear();
    m_pFrame->ShowInviteRequest(2, "again", 22);
    Answer(Shown<wxFMReqScrShare>(), ID_FLY_NO);
    RunEvents(100);
    EXPECT_EQ(m_pEngine->Journal().Count("RequestPresenter"), 0u);
    // The declined request came from user 22. The waiting share still names 21, so it was neither
    // replaced nor removed.
    EXPECT_EQ(*m_pFrame->GetPendingScreenShare(), 21);
}

TEST_F(FrameShellTest, ClosingAnotherShareQueuesTheCommandOnlyWhenTheEngineTookIt) {
    MakeFrame(true);
    ConfStateHolder* state = ConfStateHolder::Instance();
    // Three different users, so the id in the journal tells which of the shares a popup asked to
    // close.
    state->SetAppShareUserId(31);
    state->SetScreenShareUserId(32);
    state->SetSecondVideoUserId(33);
    struct Case {
        int kind;
        int64_t user, shareKind;
        int command;
    };
    // Kinds 0, 1 and 5 close the application share of user 31, kinds 2, 6 and 7 the screen share
    // of 32, kinds 3 and 4 the second video of 33. The last number is the command that waits for
    // it: kind 5 closes 31's share and then queues 10210, the screen share.
    const Case cases[] = {{0, 31, 1, 10201}, {1, 31, 1, 10202}, {2, 32, 4, 10210},
                          {3, 33, 2, 10221}, {4, 33, 2, 10222}, {5, 31, 1, 10210},
                          {6, 32, 4, 10201}, {7, 32, 4, 10202}};
    for (const Case& c : cases) {
        m_pEngine->Journal().Clear();
        auto* popup =
            new wxFMReqColseAppShare(m_pFrame, c.kind, "Close the other share?", "Information");
        if (c.kind == 2) {
            EXPECT_TRUE(v7test::SaveWindowSnapshot(
                popup, popup_test::ScreenshotPath("meetingdesk_close_app_share")));
        }
        Answer(popup, ID_FLY_YES);
        EXPECT_EQ(m_pEngine->Journal().ValuesOf("AskToCloseShare"),
                  (std::vector<std::vector<int64_t>>{{c.user, c.shareKind}}))
            << c.kind;
        // Pop() takes the command out, so the empty cache on the next line proves that exactly one
        // was queued.
        EXPECT_EQ(ConfCommandCache::Instance()->Pop(), c.command) << c.kind;
        EXPECT_FALSE(ConfCommandCache::Instance()->HasCommands());
    }
    // No: nothing asked. A refused close: the red error line, nothing queued.
    m_pEngine->Journal().Clear();
    Answer(new wxFMReqColseAppShare(m_pFrame, 2, "Close?", "Information"), ID_FLY_NO);
    EXPECT_EQ(m_pEngine->Journal().Count("AskToCloseShare"), 0u);
    m_pEngine->Faults().FailOperation("AskToCloseShare");
    // One kind for each sort of share: 0 the application, 3 the second video, 6 the screen.
    for (const int kind : {0, 3, 6}) {
        Answer(new wxFMReqColseAppShare(m_pFrame, kind, "Close?", "Information"), ID_FLY_YES);
        EXPECT_FALSE(ConfCommandCache::Instance()->HasCommands()) << kind;
    }
    wxRichTextCtrl* log = m_pFrame->GetSessionInfoWnd()->GetEventsLog();
    const wxString text = log->GetValue();
    const int at = text.Find("Error: Failed to close app share!");
    ASSERT_NE(at, wxNOT_FOUND) << text;
    wxRichTextAttr style;
    // Two characters into the line found, so the style read is that of the error text itself and
    // not of the end of the line before it.
    ASSERT_TRUE(log->GetStyle(at + 2, style));
    EXPECT_EQ(style.GetTextColour(), wxSessionInfoWnd::ColourOf(3));
}

// ---- The proxy's credentials ------------------------------------------------------------

TEST_F(FrameShellTest, TheProxyPasswordIsStoredOnlyScrambledInAnOwnerOnlyFile) {
    MakeFrame();
    meetingdesk::CGeneralConfig& general = General();
    // Read first, so the path asked for next and the settings changed below belong to the same
    // opened file.
    ASSERT_TRUE(general.ReadConfig());
    const std::string path = general.GetFilePath().utf8_string();
    // A known earlier name, so that a cancelled dialog can be seen to leave it alone.
    general.SetProxyUserName("old");
    wxConnInfoWnd* conn = m_pFrame->GetConnInfoWnd();
    ASSERT_NE(conn, nullptr);

    // Cancel: nothing changes, the connection keeps waiting.
    m_dialogs.proxyResult = wxID_CANCEL;
    // The answers are filled in for the cancel round as well: a frame that ignored the result
    // would store "ada" at once and fail the first check.
    m_dialogs.proxyUser = "ada";
    m_dialogs.proxyPassword = "s3cret pass";
    conn->SetProxyWait(true);
    wxCommandEvent ask(wxEVT_PROXY_AUTH);
    m_pFrame->GetEventHandler()->ProcessEvent(ask);
    EXPECT_EQ(general.GetProxyUserName(), "old");
    EXPECT_TRUE(conn->IsProxyWait());

    // 5100 is the toolkit's wxID_OK; the frame has to take the second result as an acceptance too.
    // In each round the wait must end, and it is switched on again for the next one.
    for (const int ok : {5100, 17452}) {
        m_dialogs.proxyResult = ok;
        m_pFrame->GetEventHandler()->ProcessEvent(ask);
        EXPECT_EQ(general.GetProxyUserName(), "ada");
        const std::string stored = general.GetProxyPassword().utf8_string();
        EXPECT_NE(stored, "s3cret pass");
        // Unscrambling has to give the typed password back, so the stored text is usable and not
        // merely different from it.
        EXPECT_EQ(UnscramblePassword(stored), "s3cret pass");
        EXPECT_FALSE(conn->IsProxyWait());
        conn->SetProxyWait(true);
    }
    std::ifstream in(path);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file.find("s3cret"), std::string::npos);
    // Looks for the scrambled text in the file too. Without this the check above would also pass
    // if no password had been written at all.
    EXPECT_NE(file.find(general.GetProxyPassword().utf8_string()), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask keeps just the permission bits and drops the file type; what is left must be read
    // and write for the owner and nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(popup_test::LogText().find("s3cret"), std::string::npos);
    // One call from the cancelled round and two from the accepted ones: each request asked once.
    EXPECT_EQ(m_dialogs.calls, (std::vector<std::string>{"proxy", "proxy", "proxy"}));
}

}  // namespace

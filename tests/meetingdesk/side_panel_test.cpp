// The side panel over the engine stand-in: the split for the layouts, the
// single and tabbed forms, the chat targets and the sending road, the proxy
// handed once, the pipe's participant commands, the participant menu with
// what changes while it is open, and screenshots.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/notebook.h>

#include <wx/textctrl.h>

#include <algorithm>

#include "account/secret/text_scrambler.h"
#include "participant_list/search_panel.h"
#include "popups/fold_splitter.h"
#include "side_panel_fixture.h"
#include "window_snapshot.h"

using namespace side_panel_test;

namespace {

// The suites here add nothing of their own to SidePanelTest. No panel exists until a test calls
// MakePanel or Room, so anything the constructor reads, such as the session text, has to be set
// before that call.
class SidePanelLayout : public SidePanelTest {};

// Expects the sash to follow each later height, not just the one at the switch. The loop shrinks
// and then grows the window and includes an odd height, where integer division rounds down: a
// client height of 633 gives 316.
TEST_F(SidePanelLayout, EveryResizeIn10302PutsTheSashAtHalfTheHeight) {
    MakePanel(wxSize(300, 500));
    ASSERT_TRUE(m_pPanel->SwitchSet(10302));
    for (int height : {500, 410, 633}) {
        m_pWindow->SetClientSize(300, height);
        m_pWindow->Layout();
        // The size change may leave events pending, so they run before the sash is read.
        popup_test::RunEvents(30);
        // The expected value comes from the panel's own client height, not from the loop's number,
        // so the check does not depend on how much of the window the sizer gives the panel.
        EXPECT_EQ(m_pPanel->GetSplitter()->GetSashPosition(),
                  m_pPanel->GetClientSize().GetHeight() / 2)
            << height;
        EXPECT_FALSE(m_pPanel->GetSplitter()->IsVertical());
        EXPECT_FALSE(m_pPanel->GetSplitter()->IsFoldFirst());
    }
}

// At 700 pixels wide the window has room for the fixed 280 with the larger share left over, so the
// position is not squeezed by the far edge.
TEST_F(SidePanelLayout, Layout10306SplitsSideBySideAt280) {
    MakePanel(wxSize(700, 400));
    ASSERT_TRUE(m_pPanel->SwitchSet(10306));
    wxSplitterWindowEx* splitter = m_pPanel->GetSplitter();
    EXPECT_TRUE(splitter->IsVertical());
    EXPECT_EQ(splitter->GetSashPosition(), 280);
    EXPECT_TRUE(splitter->IsFoldFirst());
    EXPECT_EQ(splitter->GetFirstPane(), static_cast<wxWindow*>(m_pPanel->GetUserPanel()));
    EXPECT_EQ(m_pPanel->GetLayoutId(), 10306);
}

TEST_F(SidePanelLayout, AnUnknownLayoutReportsUnknownErrorAndIsKept) {
    MakePanel();
    // The call fails and raises one assertion, yet the id is taken over: GetLayoutId answers 10320
    // afterwards, not the previous layout.
    EXPECT_FALSE(m_pPanel->SwitchSet(10320));
    EXPECT_EQ(popup_test::TakeAssertions(), std::vector<std::string>{"Unknown error"});
    EXPECT_EQ(m_pPanel->GetLayoutId(), 10320);
}

TEST_F(SidePanelLayout, TheTabbedFormFollowsTheLayoutsTabs) {
    MakePanel(wxSize(700, 500));
    EXPECT_FALSE(m_pPanel->GetNotebook()->IsShown());
    ASSERT_TRUE(m_pPanel->SwitchForm(1));
    // Asking for the form already shown answers false without an assertion. The single "Unknown
    // error" expected at the end of this test belongs to SwitchForm(2) alone.
    EXPECT_FALSE(m_pPanel->SwitchForm(1));
    EXPECT_EQ(m_pPanel->GetForm(), 1);
    wxNotebook* tab = m_pPanel->GetNotebook();
    ASSERT_EQ(tab->GetPageCount(), 2u);
    EXPECT_EQ(tab->GetPage(0), m_pPanel->GetUserPage());
    EXPECT_EQ(tab->GetPageText(0), "Participant List");
    EXPECT_EQ(tab->GetPageText(1), "Customized Function");
    // The custom page at index 1 is the selected tab, not the participant list, and it has to stay
    // selected through the layout switches below.
    EXPECT_EQ(tab->GetSelection(), 1);

    ASSERT_TRUE(m_pPanel->SwitchSet(10306));
    EXPECT_TRUE(m_pPanel->GetNotebook()->HasFlag(wxNB_LEFT));
    ASSERT_TRUE(m_pPanel->SwitchSet(10301));
    // The notebook is fetched again because a layout switch changes the side its tabs are on; the
    // pointer taken earlier is not relied on. The id, the page order, the titles and the selection
    // must come out the same.
    tab = m_pPanel->GetNotebook();
    EXPECT_FALSE(tab->HasFlag(wxNB_LEFT));
    EXPECT_EQ(tab->GetId(), 13070);
    ASSERT_EQ(tab->GetPageCount(), 2u);
    EXPECT_EQ(tab->GetPage(0), m_pPanel->GetUserPage());
    EXPECT_EQ(tab->GetPage(1), m_pPanel->GetCustomPage());
    EXPECT_EQ(tab->GetPageText(1), "Customized Function");
    EXPECT_EQ(tab->GetSelection(), 1);
    popup_test::RunEvents(100);
    EXPECT_TRUE(
        v7test::SaveWindowSnapshot(m_pPanel, popup_test::ScreenshotPath("side-panel-tabbed")));

    // Back to the single form, and a form that does not exist.
    ASSERT_TRUE(m_pPanel->SwitchForm(0));
    EXPECT_FALSE(m_pPanel->GetNotebook()->IsShown());
    // A notebook page is a child of the notebook, so going back to the single form has to give the
    // user page back to the panel; otherwise it would stay hidden along with the notebook.
    EXPECT_EQ(m_pPanel->GetUserPage()->GetParent(), static_cast<wxWindow*>(m_pPanel));
    EXPECT_FALSE(m_pPanel->SwitchForm(2));
    EXPECT_EQ(popup_test::TakeAssertions(), std::vector<std::string>{"Unknown error"});
}

TEST_F(SidePanelLayout, ACustomPageStartsTheTabbedForm) {
    // The session text comes first because the form is already expected to be 1 right after
    // MakePanel, with no SwitchForm call in between.
    UseSession("[Properties]\nQURL=about:blank\n");
    MakePanel();
    EXPECT_EQ(m_pPanel->GetForm(), 1);
    EXPECT_TRUE(m_pPanel->GetNotebook()->IsShown());
    EXPECT_EQ(m_pPanel->GetNotebook()->GetSelection(), 1);
}

// ---- Chat targets and sending ------------------------------------------------------

class SidePanelChat : public SidePanelTest {};

// Follows the target through two incoming messages. The last argument of Chat tells them apart: 1
// is private and makes the sender the peer (7), 0 is public and resets the peer to 0, which stands
// for everyone. The target button is enabled only while there is a private peer to leave.
TEST_F(SidePanelChat, APrivateMessageTargetsItsSenderAndAPublicOneEveryone) {
    SimulatedEngine& engine = Room({{7, "Grace"}, {8, "Heidi"}});
    ASSERT_TRUE(engine.Chat(7, u"psst", 1));
    Settle(engine);
    EXPECT_EQ(m_pPanel->GetPrivatePeer(), 7);
    EXPECT_EQ(Chat()->GetTargetButton()->GetLabel(), "Grace");
    EXPECT_TRUE(Chat()->GetTargetButton()->IsEnabled());
    ASSERT_TRUE(engine.Chat(8, u"all", 0));
    Settle(engine);
    EXPECT_EQ(m_pPanel->GetPrivatePeer(), 0);
    EXPECT_EQ(Chat()->GetTargetButton()->GetLabel(), "Everyone");
    EXPECT_FALSE(Chat()->GetTargetButton()->IsEnabled());
    // Received lines are read after a tick driven by hand, so the test does not wait for the
    // timer. Both lines must then stand in order of arrival.
    Tick();
    EXPECT_EQ(History()->GetHistoryText().utf8_string(), "[Grace to you] psst\r\n[Heidi] all\r\n");
    // A sender who is not in the room is dropped.
    m_pPanel->ReceiveChat(99, 0, "ghost");
    // Without this tick the check could pass merely because the line was still waiting to be
    // flushed.
    Tick();
    EXPECT_EQ(History()->GetHistoryText().Find("ghost"), wxNOT_FOUND);
}

TEST_F(SidePanelChat, ChoosingPartnersMovesTheTargetAndWritesTheLog) {
    SimulatedEngine& engine = Room({{7, "Grace"}});
    // Builds the event a choice in the list sends: row in the integer, name in the string, user id
    // in the extra long. ProcessEvent runs the handler before it returns, so the results can be
    // checked at once.
    auto choose = [this](int row, const wxString& name, int id) {
        wxCommandEvent event(wxEVT_PARTICIPANT_CMD, m_pPanel->GetId());
        event.SetInt(row);
        event.SetString(name);
        event.SetExtraLong(id);
        m_pPanel->GetEventHandler()->ProcessEvent(event);
    };
    choose(0, "Grace", 7);
    EXPECT_EQ(m_pPanel->GetPrivatePeer(), 7);
    EXPECT_TRUE(m_sink.HasLine("You are in private chat with Grace"));
    // Choosing oneself is refused with a line of type 2, and the running chat with 7 stays as it
    // was.
    choose(1, "Local User", kOwnId);
    bool warned = false;
    for (const auto& line : m_sink.m_lines)
        warned |= line.first == "You can't chat with yourself!" && line.second == 2;
    EXPECT_TRUE(warned);
    EXPECT_EQ(m_pPanel->GetPrivatePeer(), 7);
    EXPECT_EQ(Chat()->GetTargetLabel(), "Grace");
    m_sink.m_lines.clear();
    // Choosing the current partner a second time works as a toggle: the peer goes from 7 back to
    // 0.
    choose(0, "Grace", 7);
    EXPECT_EQ(m_pPanel->GetPrivatePeer(), 0);
    EXPECT_TRUE(m_sink.HasLine("You are chatting with everyone"));

    // The target button ends a private chat.
    choose(0, "Grace", 7);
    // The toggle above already wrote the "everyone" line. Without clearing, the last check would
    // find that old line even if the button wrote nothing.
    m_sink.m_lines.clear();
    wxCommandEvent cancel(wxEVT_BUTTON, ID_CHAT_TARGET);
    Chat()->GetTargetButton()->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_EQ(m_pPanel->GetPrivatePeer(), 0);
    EXPECT_EQ(Chat()->GetTargetLabel(), "Everyone");
    EXPECT_TRUE(m_sink.HasLine("You are chatting with everyone"));
    (void)engine;
}

// Compares the two outputs of one send: the history gets the line with its bracketed prefix, the
// engine gets the bare text and the target id.
TEST_F(SidePanelChat, SendingShowsTheLineAndHandsThePlainTextToTheEngine) {
    SimulatedEngine& engine = Room({{7, "Grace"}});
    Chat()->GetInput()->WriteText("hello all");
    wxCommandEvent send(wxEVT_BUTTON, ID_CHAT_SEND);
    Chat()->GetSendButton()->GetEventHandler()->ProcessEvent(send);
    Settle(engine);
    EXPECT_TRUE(Chat()->GetInput()->GetValue().empty());
    // No tick is driven here, unlike for received lines: the sender's own line has to be in the
    // history once the engine has settled.
    EXPECT_EQ(History()->GetHistoryText().utf8_string(), "[Local User] hello all\r\n");
    // The incoming private message moves the target to 7, so the next send is private without any
    // choice in the list. That gives first values of 0 and then 7 in the two SendChat calls.
    m_pPanel->ReceiveChat(7, 1, "psst");
    Chat()->GetInput()->WriteText("back");
    Chat()->GetSendButton()->GetEventHandler()->ProcessEvent(send);
    Settle(engine);
    EXPECT_NE(History()->GetHistoryText().Find("[you to Grace] back\r\n"), wxNOT_FOUND);
    const auto calls = engine.Journal().Calls("SendChat");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].values[0], 0);
    EXPECT_EQ(calls[0].texts[0], u"hello all");
    EXPECT_EQ(calls[1].values[0], 7);
    EXPECT_EQ(calls[1].texts[0], u"back");
    // An empty input sends and shows nothing.
    const wxString shown = History()->GetHistoryText();
    Chat()->GetSendButton()->GetEventHandler()->ProcessEvent(send);
    Settle(engine);
    EXPECT_EQ(engine.Journal().Count("SendChat"), 2u);
    EXPECT_EQ(History()->GetHistoryText(), shown);
}

TEST_F(SidePanelChat, ClearingTheListSendsTheNextMessageToEveryone) {
    SimulatedEngine& engine = Room({{7, "Grace"}});
    m_pPanel->ReceiveChat(7, 1, "psst");
    ASSERT_EQ(m_pPanel->GetPrivatePeer(), 7);
    // ReloadUserList empties the list and drops the private peer with it. No refresh follows, so
    // the message below is sent with an empty list and must carry target 0, not the former 7.
    m_pPanel->ReloadUserList();
    EXPECT_EQ(m_pPanel->GetPrivatePeer(), 0);
    EXPECT_EQ(Chat()->GetTargetLabel(), "Everyone");
    EXPECT_TRUE(m_pPanel->GetCurrentList().empty());
    Chat()->GetInput()->WriteText("still there?");
    wxCommandEvent send(wxEVT_BUTTON, ID_CHAT_SEND);
    Chat()->GetSendButton()->GetEventHandler()->ProcessEvent(send);
    Settle(engine);
    const auto calls = engine.Journal().Calls("SendChat");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].values[0], 0);
}

TEST_F(SidePanelChat, TheProxyReachesThePageOnceAndOnlyTheWebViewsSettings) {
    // The settings have to be in place before Room, whose own RefreshUserList is the first chance
    // for the proxy to be handed over.
    General().SetProxyUseType(2);
    General().SetProxyServer("proxy.example");
    General().SetProxyPort(3128);
    General().SetProxyUserName("pat");
    // The configuration holds the scrambled form; the sink is expected to receive the plain text,
    // which must not show up in the log.
    General().SetProxyPassword(wxString::FromUTF8(ScramblePassword("s3cret!")));
    const std::string logBefore = popup_test::LogText();
    Room({{7, "Grace"}});
    // With the refresh inside Room this makes four, and still one call is expected. SetUp resets
    // the once-only state, so the count does not depend on earlier tests.
    for (int i = 0; i < 3; ++i) m_pPanel->RefreshUserList();
    ASSERT_EQ(m_proxyCalls.size(), 1u);
    EXPECT_EQ(m_proxyCalls[0].server, "proxy.example");
    EXPECT_EQ(m_proxyCalls[0].user, "pat");
    EXPECT_EQ(m_proxyCalls[0].password, "s3cret!");
    EXPECT_EQ(m_proxyCalls[0].port, 3128);
    EXPECT_EQ(popup_test::LogText().find("s3cret!"), std::string::npos);
    General().SetProxyUseType(1);
    General().SetProxyPassword("");
}

TEST_F(SidePanelChat, AlertAndHostChange) {
    UseSession("[Properties]\nQURL=about:blank\n");
    Room({{7, "Grace"}});
    ASSERT_TRUE(m_pPanel->GetAlertSound().IsLoaded()) << "ding.wav of the skin";
    m_pPanel->RedrawUserList();
    // Plays are counted by file path, which keeps the alert sound and the chat's notify sound
    // apart: a redraw plays the first once and the second not at all.
    EXPECT_EQ(v7::platform::FakeSoundPlays(m_pPanel->GetAlertSound().GetPath()), 1);
    EXPECT_EQ(NotifyPlays(), 0);
    m_pPanel->HostChangedEvent(7, true);
    m_pPanel->HostChangedEvent(kOwnId, true);
}

// ---- The pipe's participant commands ------------------------------------------------

class SidePanelRemote : public SidePanelTest {};

// Runs pipe texts of the form command, three bars, name. The name is matched with its case, a name
// shared by two participants reaches just one of them, and a command that does not apply to the
// participant calls nothing.
TEST_F(SidePanelRemote, ParseRemoteCmdTable) {
    SimulatedEngine& engine = Room({{5, "Alice"}, {6, "Alice"}, {7, "Bob"}});
    // Both Alices carry the same name, so the expected id is the one that comes first in the
    // panel's current order, found here instead of assuming 5 or 6.
    const IUser* firstAlice = nullptr;
    for (const IUser* user : m_pPanel->GetCurrentList()) {
        wxString name;
        if (user->GetDisplayName(name) == "Alice") {
            firstAlice = user;
            break;
        }
    }
    ASSERT_NE(firstAlice, nullptr);
    const int64_t alice = firstAlice->GetId();
    // The ids serve two checks: they are the users the operation must reach, and their number is
    // the total of acting engine calls. An empty list therefore also rules out a call under
    // another operation's name. The assertions are compared as a whole, so an unexpected one fails
    // the row.
    struct Case {
        const char* text;
        const char* operation;
        std::vector<int64_t> ids;
        std::vector<std::string> assertions;
    };
    const Case cases[] = {
        {"13052|||Alice", "InviteToSpeak", {alice}, {}},
        {"13052|||alice", "InviteToSpeak", {}, {}},
        {"13052|Alice", "InviteToSpeak", {}, {"No Name or Not '|||' separated !!!"}},
        {"13061|||Alice", "RequestControl", {}, {}},
        {"13050|||Bob", "KickOut", {7}, {}},
        {"13064|||Bob", "SetUserName", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each row starts with an emptied journal, so its counts hold nothing from the row before.
        Clear(engine);
        m_pPanel->ParseRemoteCmd(c.text);
        Settle(engine);
        EXPECT_EQ(Ids(engine, c.operation), c.ids);
        EXPECT_EQ(Actions(engine).size(), c.ids.size())
            << ::testing::PrintToString(Actions(engine));
        EXPECT_EQ(popup_test::TakeAssertions(), c.assertions);
    }
}

TEST_F(SidePanelRemote, BlanksAroundThePartsStartAPrivateChat) {
    Room({{7, "Bob"}});
    // Blanks before and after the number and before the name are ignored, so this equals the text
    // without them. The peer is local state and can be read without settling the engine.
    m_pPanel->ParseRemoteCmd(" 13065 ||| Bob");
    EXPECT_EQ(m_pPanel->GetPrivatePeer(), 7);
    EXPECT_EQ(Chat()->GetTargetLabel(), "Bob");
}

TEST_F(SidePanelRemote, ChangeNameOnlyForTheLocalUser) {
    SimulatedEngine& engine = Room({{7, "Bob"}});
    // Renaming another participant leaves no acting call, so whatever the journal shows after the
    // second command comes from the local user's rename.
    m_pPanel->ParseRemoteCmd("13064|||Bob");
    Settle(engine);
    EXPECT_TRUE(Actions(engine).empty()) << ::testing::PrintToString(Actions(engine));
    m_pPanel->ParseRemoteCmd("13064|||Local User");
    Settle(engine);
    EXPECT_FALSE(Actions(engine).empty());
}

TEST_F(SidePanelRemote, TakeHostControlReachesTheFrameAs10103) {
    Room({{7, "Bob"}});
    std::vector<int> commands;
    // Command events travel from a child up to its parents, so a handler on the window sees what
    // the panel sends to its frame.
    m_pWindow->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { commands.push_back(event.GetId()); });
    m_pPanel->ParseRemoteCmd("13060|||Bob");
    EXPECT_EQ(commands, std::vector<int>{10103});
    wxCommandEvent item(wxEVT_MENU, 13060);
    // The menu item has to take the same way as the pipe command. Counting 10103 gives 2: one from
    // the pipe, one from here.
    m_pPanel->GetEventHandler()->ProcessEvent(item);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 10103), 2);
}

// ---- The participant menu -------------------------------------------------------

class SidePanelMenu : public SidePanelTest {};

TEST_F(SidePanelMenu, RevokeByAKnownNonHostDoesNothing) {
    // The false makes the local user a participant without the host role. The selected row is what
    // the menu command acts on.
    SimulatedEngine& engine = Room({{7, "Bob"}}, false);
    Select({7});
    wxCommandEvent revoke(wxEVT_MENU, 13051);
    m_pPanel->GetEventHandler()->ProcessEvent(revoke);
    Settle(engine);
    EXPECT_TRUE(Actions(engine).empty()) << ::testing::PrintToString(Actions(engine));
    // The host may.
}

TEST_F(SidePanelMenu, GrantOnThreeGrantsOnlyTheOneWhoAsks) {
    SimulatedEngine& engine = Room({{5, "Ann"}, {6, "Ben"}, {7, "Cy"}});
    ASSERT_TRUE(engine.Hand(6, true));
    // The raised hand has to reach the panel's list before the grant is decided; clearing
    // afterwards removes the calls this preparation made.
    Reload(engine);
    m_pPanel->RefreshUserList();
    Clear(engine);
    // Three ids switch the report to multiple selection. The grant then looks at each selected
    // participant: of 5, 6 and 7 only 6 has a hand up, so one SetSpeaking call is expected.
    Select({5, 6, 7});
    std::vector<int> ids;
    m_pPanel->GetUserPanel()->GetSelected(ids);
    ASSERT_EQ(ids.size(), 3u);
    wxCommandEvent grant(wxEVT_MENU, 13054);
    m_pPanel->GetEventHandler()->ProcessEvent(grant);
    Settle(engine);
    EXPECT_EQ(Ids(engine, "SetSpeaking"), std::vector<int64_t>{6})
        << ::testing::PrintToString(engine.Journal().Operations());
}

// Rebuilding the list under an open menu could remove the participant the menu is about, so the
// reload is only marked as pending and carried out when the popup returns.
TEST_F(SidePanelMenu, AChangeWhileTheMenuIsOpenShowsAfterItCloses) {
    SimulatedEngine& engine = Room({{5, "Ann"}});
    Select({5});
    const size_t before = m_pPanel->GetCurrentList().size();
    size_t seenInside = 0;
    int menuItems = 0;
    // This function stands in for showing the menu and runs inside PopupParticipantMenu. It holds
    // references to the locals above, so it must not run after this test; TearDown removes it.
    wxControlPanel::SetMenuPopup([&](wxControlPanel& panel, wxMenu& menu) {
        menuItems = static_cast<int>(menu.GetMenuItemCount());
        // Someone joins while the menu is open: the conference's news reaches the panel.
        EXPECT_TRUE(engine.Join(6, "Ben"));
        Reload(engine);
        EXPECT_TRUE(panel.IsReloadPending());
        seenInside = panel.GetCurrentList().size();
    });
    m_pPanel->PopupParticipantMenu();
    EXPECT_GT(menuItems, 0);
    EXPECT_EQ(seenInside, before);
    EXPECT_EQ(m_pPanel->GetCurrentList().size(), before + 1);
    // The user panel keeps a pointer to the panel's list, not a copy. After the delayed reload it
    // must still point to that same list.
    EXPECT_EQ(m_pPanel->GetUserPanel()->GetUserList(), &m_pPanel->GetCurrentList());
    EXPECT_FALSE(m_pPanel->IsReloadPending());
}

TEST_F(SidePanelMenu, AChosenItemRunsWhileTheMenuIsOpen) {
    SimulatedEngine& engine = Room({{5, "Ann"}});
    Select({5});
    // Unlike a reload, a chosen item's command is not held back: the event sent from inside the
    // popup still acts on the selected participant.
    wxControlPanel::SetMenuPopup([](wxControlPanel& panel, wxMenu&) {
        wxCommandEvent invite(wxEVT_MENU, 13052);
        panel.GetEventHandler()->ProcessEvent(invite);
    });
    m_pPanel->PopupParticipantMenu();
    Settle(engine);
    EXPECT_EQ(Ids(engine, "InviteToSpeak"), std::vector<int64_t>{5});
}

// Empties the list from inside the menu, first unfiltered and then with a search filter active,
// and afterwards makes the report paint. The rows, the filter and the selection must not refer to
// participants that are gone.
TEST_F(SidePanelMenu, TheDanglingParticipantSequenceIsClean) {
    Room({{5, "Ann"}, {6, "Andy"}, {7, "Bob"}});
    Select({5});
    wxControlPanel::SetMenuPopup([](wxControlPanel& panel, wxMenu&) { panel.ReloadUserList(); });
    m_pPanel->PopupParticipantMenu();
    m_pPanel->RefreshUserList();
    // Setting the text sends the change event the search reacts to. "An" matches Ann and Andy but
    // not Bob, so the filter really leaves something out.
    m_pPanel->GetUserPanel()->GetSearch()->GetTextCtrl()->SetValue("An");
    popup_test::RunEvents(50);
    EXPECT_TRUE(m_pPanel->GetUserPanel()->IsFiltered());
    Select({5});
    m_pPanel->PopupParticipantMenu();
    m_pPanel->GetUserPanel()->GetReport()->Refresh();
    // Refresh only marks the report as dirty; Update paints it immediately, so a row still tied to
    // a removed participant would be touched here and not at some later moment.
    m_pPanel->GetUserPanel()->GetReport()->Update();
    popup_test::RunEvents(50);
    std::vector<int> ids;
    // Asks for the selection while the list is empty, though row 0 was selected before the popup.
    m_pPanel->GetUserPanel()->GetSelected(ids);
    EXPECT_TRUE(m_pPanel->GetCurrentList().empty());
    // A list emptied outside the menu is handed over before its participants go.
    m_pPanel->RefreshUserList();
    m_pPanel->ReloadUserList();
    m_pPanel->GetUserPanel()->GetReport()->Update();
    popup_test::RunEvents(50);
}

TEST_F(SidePanelMenu, ASecondChangeNameClosesTheFirstDialog) {
    Room({{5, "Ann"}, {6, "Ben"}});
    Select({5});
    wxCommandEvent rename(wxEVT_MENU, 13064);
    m_pPanel->GetEventHandler()->ProcessEvent(rename);
    // Kept only to compare addresses. The second rename closes this dialog, so the pointer must
    // not be followed after that.
    wxWindow* first = m_pPanel->GetNameDialog();
    ASSERT_NE(first, nullptr);
    Select({6});
    m_pPanel->GetEventHandler()->ProcessEvent(rename);
    wxWindow* second = m_pPanel->GetNameDialog();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // A top-level window is deleted with a delay after Destroy, so events run before the open
    // dialogs are counted.
    popup_test::RunEvents(50);
    size_t open = 0;
    for (wxWindow* window : wxTopLevelWindows)
        open += dynamic_cast<wxFMNameTagChange*>(window) != nullptr ? 1 : 0;
    EXPECT_EQ(open, 1u);
    // The remaining dialog is closed here so that it does not stay among the top-level windows for
    // the next test.
    second->Destroy();
    popup_test::RunEvents(20);
}

TEST_F(SidePanelMenu, DoubleClickAsksForTheDefaultAction) {
    SimulatedEngine& engine = Room({{5, "Ann"}});
    ASSERT_TRUE(engine.Hand(5, true));
    Reload(engine);
    m_pPanel->RefreshUserList();
    Clear(engine);
    Select({5});
    wxMouseEvent dclick(wxEVT_LEFT_DCLICK);
    // The double click carries no row; the selection made above decides who it is for.
    m_pPanel->GetUserPanel()->GetEventHandler()->ProcessEvent(dclick);
    Settle(engine);
    EXPECT_GE(engine.Journal().Size(), 1u);
}

// ---- End to end ----------------------------------------------------------------------

class SidePanelEndToEnd : public SidePanelTest {};

TEST_F(SidePanelEndToEnd, GreetingEveryoneAndAPrivateAnswer) {
    SimulatedEngine& engine = Room({{7, "Grace"}, {8, "Heidi"}});
    Chat()->GetInput()->WriteText("Hello everyone");
    wxCommandEvent send(wxEVT_BUTTON, ID_CHAT_SEND);
    Chat()->GetSendButton()->GetEventHandler()->ProcessEvent(send);
    Settle(engine);
    ASSERT_TRUE(engine.Chat(8, u"Hi, just to you", 1));
    Settle(engine);
    Tick();
    EXPECT_EQ(m_pPanel->GetPrivatePeer(), 8);
    EXPECT_EQ(Chat()->GetTargetLabel(), "Heidi");
    EXPECT_EQ(History()->GetHistoryText().utf8_string(),
              "[Local User] Hello everyone\r\n[Heidi to you] Hi, just to you\r\n");
    // Two lines are in the history, but the notify sound was played once.
    EXPECT_EQ(NotifyPlays(), 1);
    const auto calls = engine.Journal().Calls("SendChat");
    ASSERT_EQ(calls.size(), 1u);
    // The greeting left before Heidi's private message moved the target, so it carries 0 even
    // though the peer is 8 by now.
    EXPECT_EQ(calls[0].values[0], 0);
    m_pPanel->SwitchSet(10300);
    popup_test::RunEvents(100);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(m_pPanel, popup_test::ScreenshotPath("side-panel")));
}

}  // namespace

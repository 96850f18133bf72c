// The search box's events, the user panel's search over names and pinyin
// initials with its selection answers, and the side panel's user panel with
// its toolbar, counters and a screenshot.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include <string>
#include <vector>

#include "participant_list/report_ctrl.h"
#include "participant_list/search_panel.h"
#include "participant_list/user_panel.h"
#include "participant_list/user_panel_ex.h"
#include "logic/core/conf_config.h"
#include "participant_list_fixture.h"
#include "popup_test_env.h"
#include "popups/program_folder.h"
#include "window_snapshot.h"

using namespace popup_test;
using namespace participant_list_test;

namespace {

// Builds the names in list order. A null list gives the same empty vector as a list without users,
// so a comparison with {} cannot tell the two apart.
std::vector<std::string> Names(const std::vector<IUser*>* list) {
    std::vector<std::string> names;
    if (list == nullptr) return names;
    for (const IUser* user : *list) {
        wxString name;
        names.push_back(user->GetDisplayName(name).utf8_string());
    }
    return names;
}

// ---- search box -------------------------------------------------------------------

TEST_F(PopupTest, TheSearchBoxSendsOneEventPerChangeWithTheWholeText) {
    // Each AppendText or SetValue is one change and must send one event. The expected texts "a",
    // "an" and "" show that an event carries the box's full content, not the character just added.
    wxFrame* frame = MakeParent();
    auto* search = new wxSearchPanel(frame, wxID_ANY);
    std::vector<std::string> texts;
    // Bound on the frame and not on the search box: the handler runs only because command events
    // climb from a window to its parents.
    frame->Bind(wxEVT_SEARCH_PANEL, [&](wxCommandEvent& event) {
        EXPECT_EQ(event.GetEventObject(), search);
        EXPECT_EQ(event.GetId(), search->GetId());
        texts.push_back(event.GetString().utf8_string());
    });
    search->GetTextCtrl()->AppendText(wxT("a"));
    search->GetTextCtrl()->AppendText(wxT("n"));
    EXPECT_EQ(search->GetValue(), "an");
    // Clearing is a change like typing and sends the empty text, the third entry below.
    search->GetTextCtrl()->SetValue(wxEmptyString);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "an", ""}));
    EXPECT_EQ(search->GetTextCtrl()->GetName(), "text");
}

TEST_F(PopupTest, TheSearchBoxsBestSizeHoldsTheIconAndOneLineOfText) {
    wxFrame* frame = MakeParent();
    auto* search = new wxSearchPanel(frame, wxID_ANY);
    wxBitmap icon(GetConferenceImageFolder() + wxT("icon/searchcb.png"), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(icon.IsOk());
    wxClientDC dc(search);
    dc.SetFont(search->GetFont());
    // Measured with the box's own font, set on the DC just before; another font would give another
    // extent. With a text of 40 x 15 and an icon of 16 x 16 the best size is 56 x 16: widths add
    // up, and the taller of the two gives the height.
    const wxSize text = dc.GetTextExtent(wxT("agfhHK"));
    EXPECT_EQ(search->GetBestSize(),
              wxSize(text.x + icon.GetWidth(), std::max(text.y, icon.GetHeight())));
}

// ---- user panel -------------------------------------------------------------------

class UserPanel : public PopupTest {
protected:
    // The names go in as Zhang, anna, Bob, which is neither ascending nor descending, so the tests
    // can tell the full list's own order from the sorted order of a search result.
    void SetUp() override {
        PopupTest::SetUp();
        m_frame = MakeParent();
        m_panel = new wxUserPanel(m_frame, wxID_ANY, wxDefaultPosition, wxSize(300, 280));
        m_users.Add(11, wxT("Zhang"));
        m_users.Add(12, wxT("anna"));
        m_users.Add(13, wxT("Bob"));
        m_panel->SetUserList(&m_users.list);
    }
    // Replaces the whole text through the control, so the change event starts the search just as
    // typing would. Each call is one search for the complete text, and an empty text ends the
    // filter.
    void Type(const wxString& text) { m_panel->GetSearch()->GetTextCtrl()->SetValue(text); }
    // Reads what the report control holds at the moment: the full list without a filter, the
    // search result with one.
    std::vector<std::string> Shown() const { return Names(m_panel->GetReport()->GetData()); }

    wxFrame* m_frame = nullptr;
    wxUserPanel* m_panel = nullptr;
    // The panel shows this very vector and not a copy, as the pointer comparisons in the tests
    // demand. It therefore lives in the fixture, and a user added later is visible to the panel at
    // once.
    UserList m_users;
};

// "AN" matches at the start of anna and in the middle of Zhang. Descending order goes by character
// code, where 'a' (97) is above 'Z' (90), so anna comes first.
TEST_F(UserPanel, MatchesIgnoreCaseAndComeInDescendingNameOrder) {
    EXPECT_EQ(m_panel->GetReport()->GetData(), &m_users.list);
    EXPECT_TRUE(m_panel->GetReport()->IsSingleSelection());
    Type(wxT("AN"));
    EXPECT_TRUE(m_panel->IsFiltered());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"anna", "Zhang"}));
    // A text that nobody matches leaves an empty report; it does not fall back to the full list.
    Type(wxT("x"));
    EXPECT_TRUE(Shown().empty());
}

// Searches by the initials of Chinese names, mixed with plain Latin text. The user whose name
// starts with "zs" and whose initials match as well must still appear as a single row.
TEST_F(UserPanel, AChineseNameIsFoundByItsInitialsAndListedOnce) {
    m_users.Add(14, wxString::FromUTF8("\xE5\xBC\xA0\xE4\xB8\x89"));  // 张三: zs
    m_users.Add(
        15, wxString::FromUTF8("zs\xE6\x9D\x8E\xE5\x9B\x9B"));  // zs李四: name and initials match
    m_users.Add(16, wxString::FromUTF8("\xE6\x9D\x8E\xE5\x9B\x9B"));  // 李四: ls
    m_panel->SetUserList(&m_users.list);
    // Descending by character code: the Chinese names before the Latin ones.
    Type(wxT("ZS"));
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"\xE5\xBC\xA0\xE4\xB8\x89", "zs\xE6\x9D\x8E\xE5\x9B\x9B"}));
    // The initials of 李四 are "ls", so "l" finds that name and also the mixed one, where they
    // follow the Latin letters. 张三 ("zs") drops out.
    Type(wxT("l"));
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"\xE6\x9D\x8E\xE5\x9B\x9B", "zs\xE6\x9D\x8E\xE5\x9B\x9B"}));
}

// The selection made on row 0 of the result (anna) must not turn into row 0 of the full list
// (Zhang) when the filter goes.
TEST_F(UserPanel, ClearingShowsTheFullListInItsOrderAndEmptiesTheSelection) {
    Type(wxT("an"));
    ASSERT_TRUE(m_panel->SetSelection(0));
    Type(wxEmptyString);
    EXPECT_FALSE(m_panel->IsFiltered());
    EXPECT_EQ(m_panel->GetReport()->GetData(), &m_users.list);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Zhang", "anna", "Bob"}));
    // Starts with a dummy id, so the test sees that GetSelected empties the vector when nothing is
    // selected instead of leaving or extending its content.
    std::vector<int> ids{99};
    EXPECT_EQ(m_panel->GetSelected(ids), 0);
    EXPECT_TRUE(ids.empty());
}

// Rows are translated to user ids through the list that is shown, not through the full list. Row 1
// is Zhang (11) while "an" is typed and anna (12) once the box is empty.
TEST_F(UserPanel, SelectionAndFocusAreTheShownParticipants) {
    Type(wxT("an"));
    ASSERT_TRUE(m_panel->SetSelection(1));
    ASSERT_TRUE(m_panel->GetReport()->SetFocused(1));
    std::vector<int> ids;
    EXPECT_EQ(m_panel->GetSelected(ids), 1);
    EXPECT_EQ(ids, std::vector<int>{11});  // Zhang, second of the result; anna in the full list
    EXPECT_EQ(m_panel->GetFocused(), 11);
    Type(wxEmptyString);
    ASSERT_TRUE(m_panel->GetReport()->SetFocused(1));
    EXPECT_EQ(m_panel->GetFocused(), 12);
    // Row -1 is a valid argument that takes the focus away. GetFocused then answers -1, unlike
    // FindUserIdByName, whose answer for nobody is 0.
    ASSERT_TRUE(m_panel->GetReport()->SetFocused(-1));
    EXPECT_EQ(m_panel->GetFocused(), -1);
}

// The text stays in the box when the list changes, and the new list is filtered by it at once:
// "Dan" contains "an", "Eve" does not.
TEST_F(UserPanel, ANewListIsSearchedWithTheTypedText) {
    Type(wxT("an"));
    UserList next;
    next.Add(21, wxT("Dan"));
    next.Add(22, wxT("Eve"));
    m_panel->SetUserList(&next.list);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Dan"});
    // An empty list has nobody to find, and nothing of the old one stays.
    ASSERT_TRUE(m_panel->SetSelection(0));
    UserList none;
    m_panel->SetUserList(&none.list);
    EXPECT_TRUE(Shown().empty());
    std::vector<int> ids{99};
    EXPECT_EQ(m_panel->GetSelected(ids), 0);
    // The panel goes back to the fixture's list before the two local ones leave scope, since it
    // keeps using the vector it was given. The text "an" still applies, which gives the first
    // result again.
    m_panel->SetUserList(&m_users.list);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"anna", "Zhang"}));
}

// DoSearch returns the number of matches. Its third argument allows a match anywhere in the name
// (false: only at the start), its fourth makes case count. The vector is input and output at once:
// what it holds on entry are the candidates.
TEST_F(UserPanel, SearchVariants) {
    std::vector<IUser*> found;
    EXPECT_EQ(m_panel->DoSearch(found, wxT("b"), false, false), 1);  // a prefix
    EXPECT_EQ(Names(&found), std::vector<std::string>{"Bob"});
    // Needed before each search of the whole list: with Bob still in the vector, the next call
    // would look at Bob alone.
    found.clear();
    EXPECT_EQ(m_panel->DoSearch(found, wxT("An"), true, true), 0);  // case counts
    // Candidates are the given list when it is not empty.
    found = {m_users.list[0], m_users.list[2]};
    // anna would match too but is not among the candidates Zhang and Bob, so one match is left.
    EXPECT_EQ(m_panel->DoSearch(found, wxT("an"), true, false), 1);
    EXPECT_EQ(Names(&found), std::vector<std::string>{"Zhang"});
    UserList none;
    m_panel->SetUserList(&none.list);
    found.clear();
    // -1 means that there are no users to search, as opposed to 0 for a search that found nobody.
    // The search by initials gives the same answer.
    EXPECT_EQ(m_panel->DoSearch(found, wxT("an"), true, false), -1);
    EXPECT_EQ(m_panel->ExtraSearchInChinese(found, wxT("an"), true, false), -1);
    m_panel->SetUserList(&m_users.list);
}

TEST_F(UserPanel, FindUserIdByNameWantsTheExactName) {
    EXPECT_EQ(m_panel->FindUserIdByName(wxT("anna")), 12);
    EXPECT_EQ(m_panel->FindUserIdByName(wxT("Anna")), 0);
    EXPECT_EQ(m_panel->FindUserIdByName(wxT("ann")), 0);
    // Added to the vector the panel already uses, so the lookup below finds the user without
    // another SetUserList. With both anna (12) and Anna (17) present, case decides.
    m_users.Add(17, wxT("Anna"));
    EXPECT_EQ(m_panel->FindUserIdByName(wxT("Anna")), 17);
    // A null list is allowed; the lookup then answers 0 as for an unknown name.
    m_panel->SetUserList(nullptr);
    EXPECT_EQ(m_panel->FindUserIdByName(wxT("anna")), 0);
}

// Mouse events do not climb to parent windows by themselves in wxWidgets, so the frame counts a
// click only if the panel side passes it on, and it must arrive exactly once.
TEST_F(UserPanel, AListsDoubleClickReachesThePanelsParent) {
    int clicks = 0;
    m_frame->Bind(wxEVT_LEFT_DCLICK, [&](wxMouseEvent&) { ++clicks; });
    wxMouseEvent event(wxEVT_LEFT_DCLICK);
    event.m_x = 50;
    // Two pixels into the second row: row 0 ends at one row height. The focus must therefore land
    // on anna (12).
    event.m_y = m_panel->GetReport()->GetRowHeight() + 2;
    m_panel->GetReport()->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(m_panel->GetFocused(), 12);
}

// ---- user panel with toolbar ------------------------------------------------------

// One image of a skin strip of ten, as a picture to compare.
wxImage StripImage(const char* strip, int index) {
    // The strip is cut into images of equal width. On a strip 240 pixels wide each image takes 24,
    // and index 4 starts at x = 96. A picture that cannot be loaded gives an invalid image, which
    // SamePicture never accepts.
    const wxBitmap bitmap(GetConferenceImageFolder() + strip, wxBITMAP_TYPE_PNG);
    if (!bitmap.IsOk()) return wxImage();
    const int width = bitmap.GetWidth() / wxUserPanelEx::kStripImages;
    return bitmap.GetSubBitmap(wxRect(index * width, 0, width, bitmap.GetHeight()))
        .ConvertToImage();
}

// Compares size and the red, green and blue of each pixel; transparency is not part of the
// comparison. An invalid picture on either side counts as different.
bool SamePicture(const wxBitmap& bitmap, const wxImage& expected) {
    if (!bitmap.IsOk() || !expected.IsOk()) return false;
    const wxImage image = bitmap.ConvertToImage();
    if (image.GetSize() != expected.GetSize()) return false;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) != expected.GetRed(x, y) ||
                image.GetGreen(x, y) != expected.GetGreen(x, y) ||
                image.GetBlue(x, y) != expected.GetBlue(x, y))
                return false;
    return true;
}

class UserPanelEx : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        m_frame = MakeParent();
    }
    void TearDown() override {
        // The session belongs to a shared singleton, so a "ZEL" set by one test would otherwise
        // still be there for the next one.
        meetingdesk::ConfigHolder::Instance()->GetSession().SetCustomSession(wxEmptyString);
        PopupTest::TearDown();
    }
    // The session is set before the panel is built, because the new panel's toolbar depends on it.
    // m_panel is simply overwritten: a test that calls this twice destroys the first panel itself.
    wxUserPanelEx* Make(bool zel = false) {
        meetingdesk::ConfigHolder::Instance()->GetSession().SetCustomSession(zel ? wxT("ZEL")
                                                                                 : wxT(""));
        m_panel = new wxUserPanelEx(m_frame, wxID_ANY);
        return m_panel;
    }
    // The ids in toolbar order. A hidden tool is taken out of the toolbar and is therefore missing
    // here.
    std::vector<int> ToolIds() const {
        std::vector<int> ids;
        for (size_t i = 0; i < m_panel->GetToolBar()->GetToolsCount(); ++i)
            ids.push_back(m_panel->GetToolBar()->GetToolByPos(static_cast<int>(i))->GetId());
        return ids;
    }
    // Null for an id that is not in the toolbar at the moment, so the tests look into a tool only
    // while it is shown.
    const wxToolBarToolBase* Tool(int id) const { return m_panel->GetToolBar()->FindById(id); }

    wxFrame* m_frame = nullptr;
    wxUserPanelEx* m_panel = nullptr;
    // Members, so that they outlive the panel's last paint.
    UserList m_users;
};

TEST_F(UserPanelEx, TheModeToolIsThereOnlyInAZelSession) {
    Make();
    EXPECT_EQ(ToolIds(), (std::vector<int>{13101, 13102, 13104}));
    EXPECT_EQ(m_panel->GetToolBar()->GetId(), 13100);
    EXPECT_EQ(Tool(13101)->GetLabel(), "SPK");
    EXPECT_EQ(Tool(13104)->GetShortHelp(), "Call attention");
    // These three calls name a tool that this session does not have. They must neither fail nor
    // bring it into the toolbar.
    m_panel->CheckTool(13105, true);
    m_panel->EnableTool(13105, false);
    m_panel->ShowTool(13105, true);
    EXPECT_EQ(ToolIds(), (std::vector<int>{13101, 13102, 13104}));
    m_panel->Destroy();
    Make(true);
    EXPECT_EQ(ToolIds(), (std::vector<int>{13101, 13102, 13104, 13105}));
    EXPECT_EQ(Tool(13105)->GetShortHelp(), "Change Conference Mode");
    // The first five images of a strip are the normal ones, the next five the disabled ones, so a
    // tool uses n and n + 5. The number follows the id and not the place: 13105 uses 4 and 9, and
    // 13104 uses 3 and 8 although it is third in the toolbar.
    EXPECT_TRUE(SamePicture(Tool(13105)->GetNormalBitmap(), StripImage("toolbar/upx_tb1.png", 4)));
    EXPECT_TRUE(
        SamePicture(Tool(13105)->GetDisabledBitmap(), StripImage("toolbar/upx_tb1.png", 9)));
}

TEST_F(UserPanelEx, CheckingAToolShowsItsCheckedImages) {
    Make();
    EXPECT_EQ(m_panel->GetBaseImages().GetImageCount(), 10);
    EXPECT_EQ(m_panel->GetCheckedImages().GetImageCount(), 10);
    m_panel->CheckTool(13101, true);
    EXPECT_TRUE(SamePicture(Tool(13101)->GetNormalBitmap(), StripImage("toolbar/upx_tb2.png", 0)));
    EXPECT_TRUE(
        SamePicture(Tool(13101)->GetDisabledBitmap(), StripImage("toolbar/upx_tb2.png", 5)));
    // The neighbour keeps its image from the unchecked strip: a check changes one tool only.
    EXPECT_TRUE(SamePicture(Tool(13102)->GetNormalBitmap(), StripImage("toolbar/upx_tb1.png", 1)));
    m_panel->CheckTool(13101, false);
    EXPECT_TRUE(SamePicture(Tool(13101)->GetNormalBitmap(), StripImage("toolbar/upx_tb1.png", 0)));
    // Shows that the two strips really differ at this image; if they were equal, the comparisons
    // above would prove nothing.
    EXPECT_FALSE(SamePicture(Tool(13101)->GetNormalBitmap(), StripImage("toolbar/upx_tb2.png", 0)));
}

// Hiding moves the tool from the toolbar to the panel's keeping, where GetHiddenTool finds it.
// Showing appends it, so 13102 returns behind 13104. Repeated calls in either direction change
// nothing.
TEST_F(UserPanelEx, AHiddenToolComesBackAtTheEnd) {
    Make();
    m_panel->ShowTool(13102, false);
    EXPECT_EQ(ToolIds(), (std::vector<int>{13101, 13104}));
    EXPECT_NE(m_panel->GetHiddenTool(13102), nullptr);
    m_panel->ShowTool(13102, false);  // already hidden
    m_panel->ShowTool(13102, true);
    EXPECT_EQ(ToolIds(), (std::vector<int>{13101, 13104, 13102}));
    EXPECT_EQ(m_panel->GetHiddenTool(13102), nullptr);
    m_panel->ShowTool(13102, true);  // already shown
    EXPECT_EQ(ToolIds(), (std::vector<int>{13101, 13104, 13102}));
    // A tool still hidden when the panel goes is freed with it (the
    // sanitizer run would find it otherwise).
    m_panel->ShowTool(13101, false);
}

// Both tools are checked while hidden. 13104 comes back with its checked images; for 13101 the
// check is dropped, not postponed, and it returns unchecked.
TEST_F(UserPanelEx, OnlyTheAttentionToolTakesItsCheckWhileHidden) {
    Make();
    m_panel->ShowTool(13104, false);
    m_panel->ShowTool(13101, false);
    m_panel->CheckTool(13104, true);
    m_panel->CheckTool(13101, true);
    m_panel->ShowTool(13104, true);
    m_panel->ShowTool(13101, true);
    EXPECT_TRUE(SamePicture(Tool(13104)->GetNormalBitmap(), StripImage("toolbar/upx_tb2.png", 3)));
    EXPECT_TRUE(
        SamePicture(Tool(13104)->GetDisabledBitmap(), StripImage("toolbar/upx_tb2.png", 8)));
    EXPECT_TRUE(SamePicture(Tool(13101)->GetNormalBitmap(), StripImage("toolbar/upx_tb1.png", 0)));
}

TEST_F(UserPanelEx, EnableToolActsOnToolsInTheToolbar) {
    Make();
    m_panel->EnableTool(13102, false);
    EXPECT_FALSE(m_panel->GetToolBar()->GetToolEnabled(13102));
    m_panel->EnableTool(13102, true);
    EXPECT_TRUE(m_panel->GetToolBar()->GetToolEnabled(13102));
    // An id the toolbar does not know: the call has to return without effect.
    m_panel->EnableTool(4711, false);
}

TEST_F(UserPanelEx, AToolsClickGoesUpAsAToolCommand) {
    Make();
    std::vector<int> commands;
    m_frame->Bind(wxEVT_TOOL, [&](wxCommandEvent& event) { commands.push_back(event.GetId()); });
    // Calls the toolbar's own click handler, which sends the tool command without a real mouse.
    // The event then climbs through the panel to the frame.
    m_panel->GetToolBar()->OnLeftClick(13104, false);
    EXPECT_EQ(commands, std::vector<int>{13104});
}

TEST_F(UserPanelEx, TheCountersShowParticipantsAndRequests) {
    Make();
    EXPECT_EQ(m_panel->GetTotalCounter()->GetLabel(), "0");
    UserList& users = m_users;
    for (int i = 0; i < 12; ++i) {
        UserState state;
        // True for i = 1, 5 and 9, which makes the 3 requests expected below among 12
        // participants.
        state.requesting = i % 4 == 1;
        users.Add(30 + i, wxString::Format(wxT("P%d"), i), state);
    }
    m_panel->UpdateCounts(&users.list);
    EXPECT_EQ(m_panel->GetTotalCounter()->GetLabel(), "12");
    EXPECT_EQ(m_panel->GetRequestCounter()->GetLabel(), "3");
    // Null counts as nobody and sets both counters back to zero instead of keeping the last
    // numbers.
    m_panel->UpdateCounts(nullptr);
    EXPECT_EQ(m_panel->GetTotalCounter()->GetLabel(), "0");
    EXPECT_EQ(m_panel->GetRequestCounter()->GetLabel(), "0");
}

TEST_F(UserPanelEx, SearchesLikeTheUserPanelAndChecksTheSender) {
    Make();
    UserList& users = m_users;
    users.Add(1, wxT("Zhang"));
    users.Add(2, wxT("anna"));
    users.Add(3, wxT("Bob"));
    m_panel->SetUserList(&users.list);
    m_panel->GetSearch()->GetTextCtrl()->SetValue(wxT("AN"));
    EXPECT_TRUE(m_panel->IsFiltered());
    EXPECT_EQ(Names(m_panel->GetReport()->GetData()), (std::vector<std::string>{"anna", "Zhang"}));
    // Proves that the regular search reported nothing and empties the record, so that the next
    // look holds only what the stray event causes.
    EXPECT_TRUE(TakeAssertions().empty());
    // Carries a foreign id and no text. The panel reports the id but still handles the event: the
    // empty text ends the filter, although the box itself still says "AN".
    wxCommandEvent stray(wxEVT_SEARCH_PANEL, m_panel->GetSearch()->GetId() + 1000);
    m_panel->GetEventHandler()->ProcessEvent(stray);
    EXPECT_EQ(TakeAssertions(), std::vector<std::string>{"id == m_pSearch->GetId()"});
    EXPECT_FALSE(m_panel->IsFiltered());
}

TEST_F(UserPanelEx, Screenshot) {
    m_frame->SetSize(wxSize(340, 620));
    Make(true);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_panel, 1, wxEXPAND);
    m_frame->SetSizer(sizer);
    m_frame->Layout();

    FrameModelScope frame;
    frame.SetSelfBoss(false);
    ConfStateHolder::Instance()->SetConfMode(4);
    UserList& users = m_users;
    const wxString names[] = {wxT("Zhang Wei"),
                              wxT("anna"),
                              wxT("Bob"),
                              wxString::FromUTF8("\xE5\xBC\xA0\xE4\xB8\x89"),
                              wxString::FromUTF8("\xE7\x8E\x8B\xE8\x8A\xB3"),
                              wxT("Li Na"),
                              wxT("Hannah"),
                              wxT("Daniel")};
    // The different divisors mix the states, so that many combinations of role, audio, video and
    // request appear. The number behind the name keeps the eight repeated names apart.
    for (int i = 0; i < 30; ++i) {
        UserState state;
        state.role = i == 0 ? kRoleHost : i == 1 ? kRoleCoHost : kRoleThree;
        state.boss = i == 2;
        state.presenter = i == 0;
        state.speaking = i % 3 == 0;
        state.requesting = i % 7 == 4;
        state.hasAudio = state.audioOpen = state.audioOn = i % 2 == 0;
        state.hasVideo = state.videoOpen = i % 5 != 3;
        state.videoOn = i % 4 != 1;
        users.Add(100 + i, wxString::Format(wxT("%s %d"), names[i % 8], i), state);
    }
    m_panel->SetUserList(&users.list);
    m_panel->UpdateCounts(&users.list);
    m_panel->GetSearch()->GetTextCtrl()->SetValue(wxT("an"));
    m_panel->SetSelection(1);
    m_panel->CheckTool(13101, true);
    // "an" is in Zhang Wei, anna, Hannah and Daniel, that is for i % 8 of 0, 1, 6 and 7, or 14 of
    // the 30 users. The bounds are looser than that. The total below stays 30, since the filter
    // does not touch the counters.
    EXPECT_GT(m_panel->GetReport()->GetData()->size(), 5u);
    EXPECT_LT(m_panel->GetReport()->GetData()->size(), 30u);
    EXPECT_EQ(m_panel->GetTotalCounter()->GetLabel(), "30");
    EXPECT_EQ(ToolIds(), (std::vector<int>{13101, 13102, 13104, 13105}));
    EXPECT_TRUE(v7test::SaveWindowSnapshot(m_frame, ScreenshotPath("participant_list")));
}

}  // namespace

// A conference end to end on the engine stand-in with the main frame and the
// video panel's model on a test panel: the entry prepares the panel and the
// mode (the host's mode items on the frame's menu), six participants with
// cameras fill the four cells of "4 Video" by the server's rotation lists
// and the engine's activations, a leave frees a cell that the next list
// fills, and a banner change tags the shown videos again.

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/menu.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cell_video_view.h"
#include "conference_engine/engine_texts.h"
#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "frame/main_frame.h"
#include "popup_test_env.h"
#include "logic/abs_conf_mode.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "logic/video_panel_model.h"
#include "logic/view_model.h"

namespace {

using conference_engine::SimulatedEngine;
using Ints = std::vector<int>;
using Entries = std::vector<tagRotationVideoPosition>;
using Values = std::vector<std::vector<int64_t>>;

// Where the document panel's model will be: the start looks for it.
struct StandInMiscModel : AbsViewModel {};

class VideoPanelEntryTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        *ConfStateHolder::Instance() = ConfStateHolder();
        m_strDir = wxFileName::CreateTempFileName("v7-md-video").utf8_string();
        wxRemoveFile(wxString::FromUTF8(m_strDir));
        wxFileName::Mkdir(wxString::FromUTF8(m_strDir), 0700, wxPATH_MKDIR_FULL);
        const std::string path = m_strDir + "/session.ini";
        std::ofstream(path)
            << "[Room]\nSessionID=room-7\nClientID=1001\nHostID=1000\nClientDisplayName=Ada\n"
               "Title=Weekly\nMyStream=127.0.0.1\n[Properties]\nConfMode=1\n";
        meetingdesk::ConfigHolder* holder = meetingdesk::ConfigHolder::Instance();
        ASSERT_TRUE(holder->GetSession().Open(wxString::FromUTF8(path)));
        ASSERT_TRUE(holder->GetSession().Read());
        holder->GetGeneral().SetFilePath(wxString::FromUTF8(m_strDir + "/general.ini"));

        m_pFrame = new CMainFrame();
        ASSERT_TRUE(m_pFrame->Create(nullptr, wxID_ANY, "Dravenholtium 7.0", wxDefaultPosition,
                                     wxSize(800, 600), wxDEFAULT_FRAME_STYLE));
        m_pFrame->Show();
        // The video panel's pair, as the panel will hold it, in "4 Video".
        m_pPanel = new video_test::CellVideoView(m_pFrame);
        m_pPanel->SetLayout(10307);
        m_pModel = std::make_unique<VideoPanelModel>();
        m_presentation.Init(m_pPanel, m_pModel.get());
        ConfUIModelMediator::Instance()->RegisterModel(kMiscPanelModelId, &m_misc);
        popup_test::RunEvents(100);
    }
    void TearDown() override {
        m_presentation.Detach(0);
        m_pModel.reset();
        ConfUIModelMediator::Instance()->UnregisterModel(kMiscPanelModelId, &m_misc);
        if (m_pFrame) {
            m_pFrame->StopConferenceController();
            m_pFrame->Destroy();
        }
        popup_test::RunEvents(100);
        meetingdesk::ConfigHolder::Release();
        ConfUIModelMediator::Release();
        UserCollectionHolder::Release();
        *ConfStateHolder::Instance() = ConfStateHolder();
        wxFileName::Rmdir(wxString::FromUTF8(m_strDir), wxPATH_RMDIR_RECURSIVE);
        PopupTest::TearDown();
    }

    // The local user (1) enters as host in Interactive.
    SimulatedEngine& Enter() {
        EXPECT_TRUE(m_pFrame->StartConferenceController());
        SimulatedEngine& engine =
            *conference_engine::SimulationOf(ConfUIModelMediator::Instance()->GetController());
        engine.SetOwnIdForStart(1);
        ConferenceStartParams params{};
        conference_engine::CopyToArea(params.sessionId, u"room-7");
        conference_engine::CopyToArea(params.clientName, u"C1||Ada");
        params.moderator = 1;
        params.confMode = 1;
        EXPECT_EQ(ConfUIModelMediator::Instance()->GetController()->StartConference(&params), 0);
        EXPECT_TRUE(
            Settle(engine, [] { return ConfStateHolder::Instance()->HasEnteredConference(); }));
        return engine;
    }
    // Everything the engine sent has been handled and the condition holds.
    static bool Settle(SimulatedEngine& engine, const std::function<bool()>& done) {
        return engine.WaitIdle() && popup_test::RunEventsUntil(done, 10000);
    }
    void List(SimulatedEngine& engine, const Entries& entries, size_t opened) {
        engine.OrderRotationList(0, entries);
        EXPECT_TRUE(Settle(engine, [&] { return m_pModel->GetOpenedList().GetCount() == opened; }));
    }
    void Activate(SimulatedEngine& engine, std::initializer_list<int> ids, const Ints& cells) {
        for (int id : ids)
            engine.Raise(SimulatedEngine::kSessionLane,
                         [id](INotificationReceiver& r) { r.OnActivateVideo(id, 0); });
        EXPECT_TRUE(Settle(engine, [&] { return m_pPanel->CellUsers() == cells; }))
            << ::testing::PrintToString(m_pPanel->CellUsers());
    }
    static Entries Cells(std::initializer_list<uint16_t> users) {
        Entries entries;
        for (uint16_t id : users)
            entries.push_back({id, 0, static_cast<uint16_t>(entries.size() + 1)});
        return entries;
    }

    std::string m_strDir;
    CMainFrame* m_pFrame = nullptr;                 // destroyed by the toolkit
    video_test::CellVideoView* m_pPanel = nullptr;  // a child of the frame
    std::unique_ptr<VideoPanelModel> m_pModel;
    VideoPanelPresentation m_presentation;
    StandInMiscModel m_misc;
};

TEST_F(VideoPanelEntryTest, AConferenceFillsRotatesAndTagsTheCells) {
    // Before the entry the mode items are closed.
    wxMenu* modes = m_pFrame->GetModeMenu();
    ASSERT_NE(modes, nullptr);
    for (int id : {11000, 11002, 11003, 11004}) modes->Enable(id, false);
    // The frame shows "4 Video" in Interactive from the start.
    ConfStateHolder::Instance()->SetViewId(10307);
    ConfStateHolder::Instance()->SetConfMode(1);

    SimulatedEngine& engine = Enter();
    EXPECT_EQ(m_pPanel->m_nCleared, 1);
    ASSERT_NE(m_pModel->GetModeObject(), nullptr);
    EXPECT_EQ(m_pModel->GetModeObject()->GetCurrentMode(), 1);
    for (int id : {11000, 11002, 11003, 11004}) EXPECT_TRUE(modes->IsEnabled(id)) << id;
    EXPECT_TRUE(modes->IsChecked(11002));
    EXPECT_EQ(engine.Journal().Count("ReportDeviceState"), 1u);

    // Six participants with their cameras; the list names all six, the
    // panel has four cells.
    for (uint16_t id = 2; id <= 7; ++id) ASSERT_TRUE(engine.Join(id, "User " + std::to_string(id)));
    ASSERT_TRUE(Settle(engine, [] { return UserCollection::Instance()->GetUserCount() == 7; }));
    engine.Journal().Clear();
    List(engine, Cells({2, 3, 4, 5, 6, 7}), 4);
    EXPECT_EQ(engine.Journal().ValuesOf("OpenVideoPanel"),
              (Values{{2, 0, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}, {5, 0, 0, 1}}));
    Activate(engine, {2, 3, 4, 5}, Ints{2, 3, 4, 5});
    for (int id : {2, 3, 4, 5})
        EXPECT_EQ(engine.Snapshot().renderBindings.count({id, 0}), 1u) << id;

    // The next list names User 6 in User 5's cell: it waits with its
    // channel open until the engine activates it.
    engine.Journal().Clear();
    List(engine, Cells({2, 3, 4, 6}), 1);
    EXPECT_EQ(engine.Journal().ValuesOf("CloseVideoPanel"), (Values{{5, 0}}));
    EXPECT_EQ(m_pPanel->CellUsers(), (Ints{2, 3, 4, 0}));
    Activate(engine, {6}, Ints{2, 3, 4, 6});

    // User 3 leaves: the cell is free until the next list fills it.
    engine.Journal().Clear();
    ASSERT_TRUE(engine.Leave(3));
    ASSERT_TRUE(Settle(engine, [&] { return m_pPanel->CellUsers() == Ints{2, 0, 4, 6}; }));
    EXPECT_EQ(engine.Journal().ValuesOf("CloseVideoPanel"), (Values{{3, 0}}));
    EXPECT_EQ(engine.Journal().ValuesOf("ReleaseVideoPanel"), (Values{{3, 0}}));
    List(engine, Cells({2, 7, 4, 6}), 1);
    Activate(engine, {7}, Ints{2, 7, 4, 6});
    EXPECT_EQ(m_pModel->GetShownList().GetCount(), 4u);
    EXPECT_EQ(m_pModel->GetPool().GetCount() + m_pModel->GetShownList().GetCount(),
              static_cast<size_t>(m_pPanel->m_nCreated));

    // The banner comes on: every shown video gets its coloured tag.
    engine.Journal().Clear();
    engine.Banner("Weekly", true);
    ASSERT_TRUE(Settle(engine, [&] { return engine.Journal().Count("SetNameTag") == 4u; }));
    const auto tags = engine.Snapshot().nameTags;
    for (int id : {2, 7, 4, 6}) {
        ASSERT_EQ(tags.count(id), 1u) << id;
        EXPECT_EQ(tags.at(id), "User " + std::to_string(id));
    }
    EXPECT_EQ(ConfStateHolder::Instance()->GetNameTagColourMode(), 1);
}

}  // namespace

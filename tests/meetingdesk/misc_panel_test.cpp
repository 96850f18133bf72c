// The misc panel's model and presentation over the engine stand-in, with a
// recording data panel and the real frame model: the local screen share and
// its states, buttons, failures and pending grant; remote shares; the
// application-share viewer; the second video; file transfer and polls with
// their log lines; remote input; the sharing helpers and timers; the screen
// marker with a stub tool; the visitors that reach the model.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/utils.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "test_temp.h"
#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "logic/core/conferece_notification_receiver.h"
#include "logic/core/message_args.h"
#include "misc_panel_view.h"
#include "popup_test_env.h"
#include "recording_frame_view.h"
#include "popups/fly_message_box.h"
#include "popups/session_info_wnd.h"
#include "popups/wait_wnd.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/frame_model.h"
#include "logic/frame_presentation.h"
#include "logic/marker_process.h"
#include "logic/message_visitor_imp.h"
#include "logic/misc_panel_model.h"
#include "logic/misc_panel_presentation.h"
#include "logic/screen_share.h"
#include "logic/screen_share_object.h"
#include "logic/screen_share_timers.h"
#include "logic/ui_frame_helper.h"
#include "logic/user_collection.h"
#include "logic/video_device_use_list.h"
#include "popups/log_engine.h"
#include "v7_common/program_dir.h"

namespace {

using conference_engine::SimulatedEngine;
using misc_test::RecordingMiscView;
using misc_test::U8;

constexpr int kSelf = 1;
constexpr int kAda = 5;

// The frame as the mediator's event sink: conference messages go through the
// visitors; the menu commands and app-bar events the models send are noted.
class ConfSink : public wxEvtHandler {
public:
    ConfSink() {
        // The handlers capture this sink, so it has to outlive the events sent to it. Conference
        // messages are dropped while m_bDispatch is false; menu and app-bar events are noted
        // either way.
        Bind(wxEVT_CONF_MSG_NOTIFICATION, [this](wxConfMsgNotification& e) {
            if (m_bDispatch) ConfUIModelMediator::Instance()->Dispatch(e.GetArgs().get());
        });
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) { m_menu.push_back(e.GetId()); });
        Bind(EVT_FRAME_APP_BAR, [this](wxCommandEvent& e) { m_appBar.push_back(e.GetInt()); });
    }
    // Stays false until Start has built both models and attached their views, so that the messages
    // of entering the room do not reach half-built models.
    bool m_bDispatch = false;
    std::vector<int> m_menu;
    std::vector<int> m_appBar;
};

// Notes the cooperation commands another model receives.
struct RecordingModel : AbsViewModel {
    // Writes the command number and, when the arguments carry a plain value, a blank and that
    // value: command 20 for user 5 becomes "20 5".
    void DoCooperation(ICmdArgs* args) override {
        const auto* value = dynamic_cast<const AbsCmdArgs*>(args);
        commands.push_back(std::to_string(args->GetCommand()) +
                           (value ? " " + std::to_string(value->GetValue()) : ""));
    }
    std::vector<std::string> commands;
};

// The remote-input queues of the viewer.
struct CountingSender : IMKEventSender {
    // The counters live in the test and not in here, because the timer owns its sender and deletes
    // it.
    int* flushed;
    int* cleared;
    int queued = 0;
    int sent = 0;
    CountingSender(int* f, int* c) : flushed(f), cleared(c) {}
    void Flush() override {
        ++*flushed;
        // Counts what was really sent. Clear empties the queue without adding to it, which lets a
        // test tell discarded input from flushed input.
        sent += queued;
        queued = 0;
    }
    void Clear() override {
        ++*cleared;
        queued = 0;
    }
};

// Start builds the room and both models. A test then either calls Post, which hands a record
// straight to the visitors, or lets the engine act and calls Settle. Outcomes are read from the
// engine's journal, the two recording views, the sink and the process-wide ConfStateHolder.
class MiscPanelTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        // Made anew for each test, so SessionLog cannot match a line that an earlier test wrote.
        m_pLog = new wxSessionInfoWnd(nullptr, nullptr);
        // The device list and the command cache are process-wide. A command left in the cache
        // would be replayed by the next test that closes or flushes a share.
        VideoDeviceUseList::Instance()->Clear();
        while (ConfCommandCache::Instance()->HasCommands()) ConfCommandCache::Instance()->Pop();
    }
    void TearDown() override {
        // Each presentation is detached before its model is destroyed, and the misc model goes
        // before the frame model. Some tests have already detached and reset the misc model
        // themselves, so both steps must bear being repeated.
        m_miscPresentation.Detach(0);
        m_pMisc.reset();
        m_framePresentation.Detach(0);
        m_pFrame.reset();
        ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
        // These two are fixture members registered by address, so they are taken out before the
        // mediator is released.
        mediator->UnregisterModel(kParticipantListModelId, &m_list);
        mediator->UnregisterModel(kVideoPanelModelId, &m_video);
        ConfUIModelMediator::Release();
        UserCollectionHolder::Release();
        meetingdesk::ConfigHolder::Release();
        *ConfStateHolder::Instance() = ConfStateHolder();
        VideoDeviceUseList::Instance()->Clear();
        while (ConfCommandCache::Instance()->HasCommands()) ConfCommandCache::Instance()->Pop();
        // Runs what is still queued while the sink and the views exist; an event delivered after
        // the fixture had gone would reach a dead handler.
        popup_test::RunEvents(20);
        PopupTest::TearDown();
    }

    // The controller with the sink, the room entered with the local user (1,
    // host and presenter as moderator) and Ada (5); both models with their views.
    SimulatedEngine& Start(bool moderator = true) {
        ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
        mediator->RegisterModel(kParticipantListModelId, &m_list);
        mediator->RegisterModel(kVideoPanelModelId, &m_video);
        // Registered before the start, which hands the collection its controller.
        m_pMisc = std::make_unique<MiscPanelModel>();
        // The expectations in this helper are not fatal: after a failed one the function goes on,
        // because it has to return an engine.
        EXPECT_TRUE(mediator->StartController(&m_sink));
        SimulatedEngine& engine = *conference_engine::SimulationOf(mediator->GetController());
        EXPECT_TRUE(engine.WaitIdle());
        auto params = std::make_unique<ConferenceStartParams>();
        // The fields that are not set below have to be zero, as the engine is handed the whole
        // structure.
        std::memset(params.get(), 0, sizeof(ConferenceStartParams));
        params->moderator = moderator ? 1 : 0;
        params->confMode = 1;
        EXPECT_EQ(mediator->GetController()->StartConference(params.get()), 0);
        EXPECT_TRUE(engine.WaitIdle());
        EXPECT_TRUE(engine.Join(kAda, "C5||Ada"));
        EXPECT_TRUE(engine.WaitIdle());
        ConfStateHolder::Instance()->SetConfMode(1);
        // The tests rely on this view: 10307 is not a slide layout and shows no shared picture, so
        // the second video has to switch the layout and keys are held back until another view is
        // set.
        ConfStateHolder::Instance()->SetViewId(10307);
        // Delivers the messages of entering while the sink still drops them; after this the
        // collection is loaded and the frame model is made on top of a settled room.
        popup_test::RunEvents(20);
        UserCollection::Instance()->Reload();
        m_pFrame = std::make_unique<FrameModel>();
        m_framePresentation.Init(&m_frameView, m_pFrame.get());
        m_miscPresentation.Init(&m_view, m_pMisc.get());
        m_sink.m_bDispatch = true;
        // Forgets everything the set-up caused, so that counts and exact lists in the tests begin
        // at zero. The sink's own lists are not cleared here.
        engine.Journal().Clear();
        m_view.m_calls.clear();
        m_frameView.m_calls.clear();
        return engine;
    }

    // Lets the engine answer and the answers reach the visitors.
    void Settle(SimulatedEngine& engine) {
        // A fatal failure leaves just this helper, not the test that called it. The order matters:
        // first the engine finishes, then its answers are delivered, and then the collection is
        // marked stale so that the next read sees the room as it is now.
        ASSERT_TRUE(engine.WaitIdle());
        popup_test::RunEvents(30);
        UserCollection::Instance()->Invalidate();
    }

    // Takes ownership, so callers can pass a plain new expression. The record is dispatched at
    // once and without the sink, and it is deleted on return.
    static void Post(IMessageArgs* record) {
        std::unique_ptr<IMessageArgs> owned(record);
        ConfUIModelMediator::Instance()->Dispatch(owned.get());
    }

    std::string SessionLog() const { return U8(m_pLog->GetEventsLog()->GetValue()); }
    // 0 is idle, 1 a requested start whose answer is still due, 2 a shown share. A remote share
    // that is being viewed also counts as 2.
    static int ShareState() { return ConfStateHolder::Instance()->m_nLocalScreenShareState; }
    // The frame's button commands 7 and 27 as the frame view saw them.
    std::vector<std::string> ShareButtons() const {
        // The blanks on both sides make the match exact: " 7 " is not found in "Command 17 1" or
        // in "Command 27 4", which has its own test.
        std::vector<std::string> out;
        for (const std::string& call : m_frameView.Buttons())
            if (call.find(" 7 ") != std::string::npos || call.find(" 27 ") != std::string::npos)
                out.push_back(call);
        return out;
    }
    static ScreenShareStruct Description() {
        // The values 1, 2, 15 and 100 are those a local share is expected to send, and 300 is what
        // ScreenShareKbpsForSize gives for 1280 x 720.
        return ScreenShareStruct{1, 2, 10, 300, 15, 100, 1280, 720, 1280, 720};
    }

    wxSessionInfoWnd* m_pLog = nullptr;
    ConfSink m_sink;
    RecordingModel m_list;
    RecordingModel m_video;
    frame_test::RecordingFrameView m_frameView;
    FramePresentation m_framePresentation;
    std::unique_ptr<FrameModel> m_pFrame;
    RecordingMiscView m_view;
    MiscPanelPresentation m_miscPresentation;
    std::unique_ptr<MiscPanelModel> m_pMisc;
};

ScreenShareStruct FromBytes(const std::vector<uint8_t>& bytes) {
    ScreenShareStruct out{};
    // Copies only if the size fits exactly. Other bytes give an all-zero structure, so the
    // comparisons that follow fail instead of reading past the buffer.
    if (bytes.size() == sizeof(out)) std::memcpy(&out, bytes.data(), sizeof(out));
    return out;
}

// ---- The model's frame ------------------------------------------------------------------------

TEST_F(MiscPanelTest, RegistersAsModelFourWithItsStoreTimerAndTheRunningEvent) {
    Start();
    EXPECT_EQ(ConfUIModelMediator::Instance()->GetModel(kMiscPanelModelId), m_pMisc.get());
    EXPECT_EQ(m_pMisc->GetCooperationCommandCount(), 4u);
    ASSERT_NE(m_pMisc->GetFileTransferTimer(), nullptr);
    EXPECT_TRUE(m_pMisc->GetFileTransferTimer()->IsRunning());
    EXPECT_EQ(m_pMisc->GetFileTransferTimer()->GetInterval(), 20000);
    EXPECT_TRUE(MiscPanelModel::HoldsSessionEvent());
    // The misc model has no such buttons to update and answers with one assertion, which is
    // collected here so that it can be counted.
    m_pMisc->UpdateButtonState(7, 5);
    EXPECT_EQ(popup_test::TakeAssertions().size(), 1u);

    // Detached: the timer goes and nothing reaches the view any more.
    m_miscPresentation.Detach(0);
    // Detaching ends with LosePresenter on the view. The notice sent afterwards must leave the
    // list at this one call, which shows that the model no longer reaches the view.
    EXPECT_EQ(m_view.m_calls, std::vector<std::string>{"LosePresenter"});
    EXPECT_EQ(m_pMisc->GetFileTransferTimer(), nullptr);
    m_pMisc->ParticipantsStateChangedNtf();
    EXPECT_EQ(m_view.m_calls.size(), 1u);
    m_pMisc.reset();
    EXPECT_EQ(ConfUIModelMediator::Instance()->GetModel(kMiscPanelModelId), nullptr);
    EXPECT_TRUE(MiscPanelModel::HoldsSessionEvent())
        << "held while the client runs, not only while the model lives";
}

TEST_F(MiscPanelTest, EntryHandsTheThirdValueToThePanel) {
    Start();
    Post(new EnterConferenceMsgArg(true, 0, 77));
    EXPECT_TRUE(ConfStateHolder::Instance()->HasEnteredConference());
    EXPECT_TRUE(m_view.Has("LoadWeb 77"));
    m_view.m_calls.clear();
    // The entry above has set this flag, so it is taken back before the failed entry is posted.
    ConfStateHolder::Instance()->SetEnteredConference(false);
    Post(new EnterConferenceMsgArg(false, 5, 78));
    EXPECT_FALSE(m_view.Has("LoadWeb 78")) << "a failed entry tells the panel nothing";
}

TEST_F(MiscPanelTest, PresentationWithoutModelAnswersWithAnEmptyUser) {
    MiscPanelPresentation alone;
    // Without a model the getters give a user with id 0 and not a null pointer, so callers can
    // read from the answer without a check; the commands simply return false.
    ASSERT_NE(alone.GetSelf(), nullptr);
    EXPECT_EQ(alone.GetSelf()->GetId(), 0);
    EXPECT_EQ(alone.GetUser(5)->GetId(), 0);
    EXPECT_EQ(alone.GetHost()->GetId(), 0);
    EXPECT_FALSE(alone.StopScreenShare());
    EXPECT_FALSE(alone.SetCommand31On());
    int32_t area[4] = {};
    EXPECT_FALSE(alone.ScreenShareObjectOp1(area));
}

// ---- The local screen share ---------------------------------------------------------------------

TEST_F(MiscPanelTest, LocalShareGoesFromRequestToShownAndBackWithItsButtons) {
    SimulatedEngine& engine = Start();
    ASSERT_TRUE(m_pMisc->GetSelf()->IsPresenter());
    ASSERT_TRUE(m_pMisc->StartScreenShare());
    // Asking is not yet sharing: the state stays at 1 until the engine's answer has travelled back
    // through the sink and the visitors.
    EXPECT_EQ(ShareState(), 1);

    // The description: the fitted size, 15, 100 and the display's size.
    const wxSize display = wxGetDisplaySize();
    int width = display.GetWidth();
    int height = display.GetHeight();
    // The expected size is worked out with the same helpers for whatever display runs the test, so
    // this part checks which values are passed on. The fixed numbers further down check the
    // arithmetic itself for one known screen.
    if (UIFrameHelper::IsAtLeastHd(width, height) &&
        UIFrameHelper::IsAboveHd(width * height * 0.6f)) {
        int w = 1280, h = 720;
        UIFrameHelper::ScaleToArea(width, height, w, h);
        width = w;
        height = h;
    } else {
        int w = 0, h = 0;
        ASSERT_TRUE(UIFrameHelper::FitTo19200(width, height, w, h));
        width = w;
        height = h;
    }
    EXPECT_EQ(engine.Journal().Count("StartScreenShare"), 1u);
    // As the sender was given it.
    const auto configured = engine.Journal().Calls("Configure");
    // Fatal on purpose: the next lines index into the list, which would be undefined if Configure
    // had not been called.
    ASSERT_EQ(configured.size(), 1u);
    ASSERT_EQ(configured[0].records.size(), 1u);
    const ScreenShareStruct sent = FromBytes(configured[0].records[0]);
    EXPECT_EQ(sent.value0, 1);
    EXPECT_EQ(sent.value4, 2);
    EXPECT_EQ(sent.value16, 15);
    EXPECT_EQ(sent.value20, 100);
    EXPECT_EQ(sent.encodedWidth, width);
    EXPECT_EQ(sent.encodedHeight, height);
    EXPECT_EQ(sent.captureWidth, display.GetWidth());
    EXPECT_EQ(sent.captureHeight, display.GetHeight());
    // Of 1280 x 1024 = 1310720 pixels the result 976 x 784 keeps 765184, about 58 % and so just
    // below the 60 % limit. Both sides are multiples of 16.
    if (display == wxSize(1280, 1024)) {
        // The run's screen: 60 % of its area kept in its shape.
        EXPECT_EQ(sent.encodedWidth, 976);
        EXPECT_EQ(sent.encodedHeight, 784);
    }
    EXPECT_EQ(engine.Journal().Count("UseSoftwareEncode"), 1u);

    // The engine's answer comes back as the share's start (message 34).
    Settle(engine);
    // Settle has delivered the answer, which moves the state from 1 to 2; the capture starts at
    // this point and not with the request.
    EXPECT_EQ(ShareState(), 2);
    EXPECT_EQ(engine.Journal().Count("StartCapture"), 1u);
    EXPECT_TRUE(m_view.Has("ShareStarted"));
    EXPECT_TRUE(m_view.Has("Page 2"));
    EXPECT_TRUE(m_pMisc->HoldsDesktop());
    EXPECT_EQ(ShareButtons(), (std::vector<std::string>{"Command 7 1", "Check 7 2", "Command 7 4",
                                                        "Command 27 4"}));
    const auto delivered = engine.Snapshot().delivered;
    ASSERT_FALSE(delivered.empty());
    EXPECT_EQ(delivered.back().kind, "screen") << "the room's other participants are told";
    // Counts instead of just looking for the line, because the notice must appear once even though
    // the request and its answer both pass through the models.
    EXPECT_EQ(std::count_if(m_frameView.m_calls.begin(), m_frameView.m_calls.end(),
                            [](const std::string& c) {
                                return c.find(" launched screen share") != std::string::npos;
                            }),
              1);

    m_view.m_calls.clear();
    m_frameView.m_calls.clear();
    ASSERT_TRUE(m_pMisc->StopScreenShare());
    // Stopping takes effect before the call returns, unlike starting, which waits for an answer.
    // No Settle is needed before the state is read.
    EXPECT_EQ(ShareState(), 0);
    EXPECT_EQ(ConfStateHolder::Instance()->GetScreenShareUserId(), 0);
    EXPECT_FALSE(m_pMisc->HoldsDesktop());
    EXPECT_EQ(ShareButtons(), (std::vector<std::string>{"Command 7 0", "Command 27 5"}));
    EXPECT_EQ(m_view.m_calls, (std::vector<std::string>{"ShareStopped", "Page 0"}));
    // The menu command that restores the frame is queued, so it shows up in the sink only after
    // events have run.
    popup_test::RunEvents(20);
    // Not minimised when the share began: the frame is restored.
    EXPECT_EQ(std::count(m_sink.m_menu.begin(), m_sink.m_menu.end(), 5206), 1);
    EXPECT_EQ(engine.Journal().Count("StopCapture"), 1u);
    EXPECT_EQ(engine.Journal().Count("StopScreenShare"), 1u);
}

TEST_F(MiscPanelTest, ShareThatCannotStartSaysScreenShareFailed) {
    struct Case {
        const char* name;
        bool moderator;  // presenter without asking
        const char* failing;
        int shareState;
    };
    // One row for each step that can fail: getting the presenter role, setting up the sender and
    // asking the engine. The first row enters without the moderator flag, so the local user has to
    // request the role before sharing.
    const Case cases[] = {
        {"the presenter request is refused", false, "RequestPresenter", 0},
        {"the sender refuses the description", true, "Configure", 0},
        {"the engine refuses the share", true, "StartScreenShare", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedEngine& engine = Start(c.moderator);
        engine.Faults().FailOperation(c.failing);
        m_pLog->GetEventsLog()->Clear();
        EXPECT_FALSE(m_pMisc->StartScreenShare());
        EXPECT_EQ(ShareState(), c.shareState);
        // The refusal by the engine itself is checked through the state and the buttons; the
        // session line is expected just for the two earlier steps.
        if (std::string(c.failing) != "StartScreenShare") {
            EXPECT_NE(SessionLog().find("Screen share failed"), std::string::npos) << SessionLog();
        }
        EXPECT_EQ(SessionLog().find("second video"), std::string::npos);
        EXPECT_TRUE(ShareButtons().empty());
        // A fault stays set on its engine, so each row gets a new room. The last SetUp leaves a
        // complete fixture for the TearDown that the framework runs itself. Plain members such as
        // m_sink are not rebuilt and keep what they have noted.
        TearDown();
        SetUp();
    }
}

TEST_F(MiscPanelTest, StartResultFailuresEndTheShare) {
    SimulatedEngine& engine = Start();
    // Set by hand to stand where a request is waiting for its answer, so the result can be passed
    // in without an engine round trip.
    ConfStateHolder::Instance()->m_nLocalScreenShareState = 1;
    m_pMisc->OnScreenShareResult(Description(), false);
    EXPECT_EQ(ShareState(), 0);
    EXPECT_NE(SessionLog().find("Screen share failed"), std::string::npos);

    // The capture does not start: the share is stopped again.
    engine.Faults().FailOperation("StartCapture");
    // The failure above has put the state back to 0, so it is raised again for the second half.
    ConfStateHolder::Instance()->m_nLocalScreenShareState = 1;
    m_pMisc->OnScreenShareResult(Description(), true);
    EXPECT_EQ(ShareState(), 0);
    // The count covers both halves: a share that the engine never granted needs no stop, while one
    // that was granted but could not be captured is stopped.
    EXPECT_EQ(engine.Journal().Count("StopScreenShare"), 1u);
    EXPECT_FALSE(m_view.Has("ShareStarted"));
}

TEST_F(MiscPanelTest, PendingGrantIsCarriedOutWhenTheShareIsShown) {
    SimulatedEngine& engine = Start();
    ConfStateHolder::Instance()->m_nLocalScreenShareState = 1;
    // A grant while the start is under way is only recorded.
    AbsCmdArgs grant(16, kAda);
    // The value of command 16 is the user who is to get control. What happens depends on the share
    // state: 1 records the grant, 2 stops the share, 0 starts one.
    ConfUIModelMediator::Instance()->ForwardToModel(kMiscPanelModelId, &grant);
    EXPECT_EQ(m_pMisc->GetPendingGrant(), kAda);
    EXPECT_EQ(ShareState(), 1);
    EXPECT_EQ(
        engine.Journal().Count("StartScreenShare") + engine.Journal().Count("StopScreenShare"), 0u);

    m_pMisc->OnScreenShareResult(Description(), true);
    EXPECT_EQ(ShareState(), 2);
    // Cleared once it has been carried out, so a later share does not hand control to the same
    // user again.
    EXPECT_EQ(m_pMisc->GetPendingGrant(), 0);
    EXPECT_EQ(engine.Journal().ValuesOf("SetScreenControl"),
              (std::vector<std::vector<int64_t>>{{kAda, 1}}));

    // Command 16 while shown stops the share; while idle it starts one.
    ConfUIModelMediator::Instance()->ForwardToModel(kMiscPanelModelId, &grant);
    EXPECT_EQ(ShareState(), 0);
    AbsCmdArgs toggle(16, 0);
    ConfUIModelMediator::Instance()->ForwardToModel(kMiscPanelModelId, &toggle);
    EXPECT_EQ(ShareState(), 1);
}

TEST_F(MiscPanelTest, LosingThePresenterRoleStopsOnlyOnesOwnShare) {
    SimulatedEngine& engine = Start();
    ConfStateHolder* state = ConfStateHolder::Instance();
    state->m_nLocalScreenShareState = 2;
    // State 2 alone does not tell whose share is shown; the user id does. With user 5 here, losing
    // the role must leave the share alone, though the view still hears of the loss.
    state->SetScreenShareUserId(kAda);
    m_pMisc->OnPresenterChanged(kSelf, false);
    EXPECT_EQ(ShareState(), 2) << "another user's share stays on";
    EXPECT_EQ(m_view.m_calls, std::vector<std::string>{"LosePresenter"});

    state->SetScreenShareUserId(kSelf);
    m_pMisc->OnPresenterChanged(kSelf, false);
    EXPECT_EQ(ShareState(), 0);
    EXPECT_EQ(engine.Journal().Count("StopScreenShare"), 1u);
    m_pMisc->OnPresenterChanged(kAda, true);
    m_pMisc->OnPresenterChanged(kSelf, true);
    // The role going to user 5 gives no call; just the local user's own gain is passed to the
    // view.
    EXPECT_EQ(m_view.Count("GainPresenter"), 1u);
}

TEST_F(MiscPanelTest, FlushReplaysOneCachedCommandAndOnlyWhileShown) {
    SimulatedEngine& engine = Start();
    // Two commands, to show that one flush replays a single one and that the newest goes first:
    // 10305 is replayed and 10301 stays in the cache.
    ConfCommandCache::Instance()->Push(10301);
    ConfCommandCache::Instance()->Push(10305);
    m_pMisc->FlushCommandCache();
    EXPECT_TRUE(m_sink.m_menu.empty()) << "nothing to flush while no share is shown";

    ConfStateHolder::Instance()->m_nLocalScreenShareState = 2;
    ConfStateHolder::Instance()->SetScreenShareUserId(kAda);
    // Sets the drawn flag, so that the flush can be seen to clear it again.
    m_pMisc->DrawScreenShareVideoNtf("x", 1, 2, 3);
    ASSERT_TRUE(m_pMisc->IsScreenShareDrawn());
    AbsCmdArgs flush(17, 0);
    ConfUIModelMediator::Instance()->ForwardToModel(kMiscPanelModelId, &flush);
    // The replayed command arrives as a menu event at the sink, the same way as if the user had
    // chosen it.
    EXPECT_EQ(m_sink.m_menu, std::vector<int>{10305});
    EXPECT_TRUE(ConfCommandCache::Instance()->HasCommands());
    EXPECT_EQ(ShareState(), 0);
    EXPECT_EQ(ConfStateHolder::Instance()->GetScreenShareUserId(), 0);
    EXPECT_FALSE(m_pMisc->IsScreenShareDrawn());
    EXPECT_EQ(engine.Journal().Count("StopCapture"), 1u);
    EXPECT_EQ(m_view.m_calls,
              (std::vector<std::string>{"Draw 1 2 3", "ShareFlushed", "Flushed", "Page 0"}));
}

TEST_F(MiscPanelTest, PicturesAreDrawnOnlyWhileAShareIsShown) {
    Start();
    m_pMisc->DrawScreenShareVideoNtf("abc", 3, 1280, 720);
    EXPECT_FALSE(m_pMisc->IsScreenShareDrawn());
    ConfStateHolder::Instance()->m_nLocalScreenShareState = 1;
    m_pMisc->DrawScreenShareVideoNtf("abc", 3, 1280, 720);
    EXPECT_FALSE(m_pMisc->IsScreenShareDrawn());
    EXPECT_TRUE(m_view.m_calls.empty());
    ConfStateHolder::Instance()->m_nLocalScreenShareState = 2;
    // An empty picture in state 2 still sets the drawn flag but is not passed to the view. In
    // states 0 and 1 even a full picture changes nothing.
    m_pMisc->DrawScreenShareVideoNtf(nullptr, 0, 1280, 720);
    EXPECT_TRUE(m_pMisc->IsScreenShareDrawn());
    EXPECT_TRUE(m_view.m_calls.empty()) << "an empty picture does not reach the panel";
    m_pMisc->DrawScreenShareVideoNtf("abc", 3, 1280, 720);
    EXPECT_EQ(m_view.m_calls, std::vector<std::string>{"Draw 3 1280 720"});
}

// ---- Remote shares
// ----------------------------------------------------------------------------------

TEST_F(MiscPanelTest, RemoteFullScreenShareOpensTheViewerAfterOneTimer) {
    SimulatedEngine& engine = Start();
    // The window on which the viewer will draw; the recording view hands it out when the model
    // asks for one.
    m_view.m_pRender = MakeParent();
    ScreenShareStruct description = Description();
    Post(new TAbsMesssageArg<StartScreenShareArgs>(kMsgStartScreenSharing,
                                                   StartScreenShareArgs(description, kAda, true)));
    EXPECT_EQ(ConfStateHolder::Instance()->GetScreenShareUserId(), kAda);
    // The sharer is known at once, but the viewer waits for this timer, so the share state is
    // still 0 at this point.
    EXPECT_EQ(m_pMisc->GetPendingTimers().Count(), 1u);
    EXPECT_EQ(ShareState(), 0);
    EXPECT_TRUE(m_frameView.Has("Notice C5||Ada launched screen share"));

    // The 5000 is a limit in milliseconds and not a delay: the wait ends as soon as the state
    // reaches 2.
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return ShareState() == 2; }, 5000));
    EXPECT_EQ(m_pMisc->GetPendingTimers().Count(), 0u);
    // A host promotes the sharer.
    EXPECT_EQ(m_list.commands, std::vector<std::string>{"20 5"});
    const auto viewer = engine.Journal().Calls("StartViewer");
    ASSERT_EQ(viewer.size(), 1u);
    EXPECT_EQ(viewer[0].values,
              (std::vector<int64_t>{1, 1, ConfStateHolder::Instance()->GetHwEncodeCaps()}));
    const ScreenShareStruct shown = FromBytes(viewer[0].records.at(0));
    // The viewer gets a changed description: the rates and value16, which was 15, are set to 0,
    // while value20 and the sizes are kept.
    EXPECT_EQ(shown.fps, 0);
    EXPECT_EQ(shown.kbps, 0);
    EXPECT_EQ(shown.value16, 0);
    EXPECT_EQ(shown.value20, 100);
    EXPECT_EQ(shown.encodedWidth, 1280);
    ASSERT_NE(m_pMisc->GetShareDescription(), nullptr);
    EXPECT_EQ(m_view.m_calls, (std::vector<std::string>{"Page 2", "RemoteShare"}));
    EXPECT_EQ(ShareButtons(), std::vector<std::string>{"Check 7 2"});
}

TEST_F(MiscPanelTest, RemoteShareWithoutTheFlagAndOwnShareStartNoTimer) {
    Start();
    Post(new TAbsMesssageArg<StartScreenShareArgs>(
        kMsgStartScreenSharing, StartScreenShareArgs(Description(), kAda, false)));
    // The sharer is still recorded without the flag; just the timer, and with it the viewer, is
    // left out.
    EXPECT_EQ(m_pMisc->GetPendingTimers().Count(), 0u);
    EXPECT_EQ(ConfStateHolder::Instance()->GetScreenShareUserId(), kAda);
    // The local share must already be requested. Its start message then takes it straight from 1
    // to 2, though the flag is set here.
    ConfStateHolder::Instance()->m_nLocalScreenShareState = 1;
    Post(new TAbsMesssageArg<StartScreenShareArgs>(
        kMsgStartScreenSharing, StartScreenShareArgs(Description(), kSelf, true)));
    EXPECT_EQ(m_pMisc->GetPendingTimers().Count(), 0u)
        << "the local share never waits for the timer";
    EXPECT_EQ(ShareState(), 2);
}

TEST_F(MiscPanelTest, PendingFullScreenTimerGoesWithTheModel) {
    Start();
    Post(new TAbsMesssageArg<StartScreenShareArgs>(
        kMsgStartScreenSharing, StartScreenShareArgs(Description(), kAda, true)));
    ASSERT_EQ(m_pMisc->GetPendingTimers().Count(), 1u);
    // Destroys the model while the timer is still pending. The pending list belongs to the model
    // and takes its timers along; a timer that fired later would call into freed memory.
    m_miscPresentation.Detach(0);
    m_pMisc.reset();
    popup_test::RunEvents(800);  // past the timer's delay: nothing fires into the freed model
    EXPECT_EQ(ShareState(), 0);
}

TEST_F(MiscPanelTest, EndToEndParticipantSharesAndTheViewerOpensOnTheSharePage) {
    SimulatedEngine& engine = Start();
    m_view.m_pRender = MakeParent();
    // Takes the whole route, unlike the tests that post a record: the engine's event goes through
    // the sink to the visitors, the timer runs, and the viewer opens.
    ASSERT_TRUE(engine.Share(kAda, true, true));
    ASSERT_TRUE(engine.WaitIdle());
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return m_view.Has("RemoteShare"); }, 5000));
    // Checks the page that is finally shown, not only that it was asked for at some time: a later
    // page change would hide the viewer.
    EXPECT_EQ(m_view.m_nShownPage, kMiscPageScreenShare);
    EXPECT_EQ(engine.Journal().Count("StartViewer"), 1u);

    ASSERT_TRUE(engine.Share(kAda, false));
    Settle(engine);
    EXPECT_EQ(ShareState(), 0);
    EXPECT_TRUE(m_view.Has("ShareFlushed"));
}

// ---- Sharing visitors
// ---------------------------------------------------------------------------------

TEST_F(MiscPanelTest, ApplicationShareStatusFollowsItsTable) {
    Start();
    struct Case {
        int status;
        const char* text;
        bool line;
    };
    // The first row is the exception: status 0 has a text, but that text must not appear in the
    // session log, so its last column is false.
    const Case cases[] = {
        {0, "Start application share failed.", false},
        {1, "Starting application share...", true},
        {3, "Generating TOC...", true},
        {4, "Open document has completed.", true},
        {9, "An unknown error occurred", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Cleared for each row, since the search below would otherwise find the text of an earlier
        // status.
        m_pLog->GetEventsLog()->Clear();
        WaitWndBegin("begin", false, 0);
        Post(new AppShareStatusMsg(0, c.status));
        EXPECT_EQ(SessionLog().find(c.text) != std::string::npos, c.line) << SessionLog();
        WaitWndEnd(wxString());
    }
    // Status 2 is missing from the table, and its text is checked directly instead.
    EXPECT_EQ(U8(AppShareStatusMsg::GetStatusText(2)), "Initialization application share...");
}

TEST_F(MiscPanelTest, CloseRequestHandlesOnlyTheFirstKind) {
    Start();
    // The message's second value is a set of bits, and the first kind that matches ends the
    // handling. With 1 | 4 the screen share stays on in both rounds, because bit 1 is taken even
    // when there is no application share to close.
    ConfStateHolder* state = ConfStateHolder::Instance();
    state->m_nLocalScreenShareState = 2;
    state->SetScreenShareUserId(kSelf);
    // Bits 1 and 4 without an application share: bit 1 only, so nothing.
    Post(new TAbsMesssageArg<U16U16Args>(kMsgCloseSpecifiedShare, U16U16Args(kAda, 1 | 4)));
    EXPECT_EQ(ShareState(), 2);
    EXPECT_TRUE(m_sink.m_appBar.empty());
    state->SetAppShareOn(true);
    state->SetAppShareUserId(kSelf);
    Post(new TAbsMesssageArg<U16U16Args>(kMsgCloseSpecifiedShare, U16U16Args(kAda, 1 | 4)));
    EXPECT_EQ(m_sink.m_appBar, std::vector<int>{2});
    EXPECT_EQ(ShareState(), 2);
    // Bit 4 alone stops the own screen share.
    Post(new TAbsMesssageArg<U16U16Args>(kMsgCloseSpecifiedShare, U16U16Args(kAda, 4)));
    EXPECT_EQ(ShareState(), 0);
    // Bit 2: the own second video stops on the panel.
    state->SetSecondVideoOn(true);
    // Both values are needed: the first says that a second video is on, the flag that it is the
    // local user's own.
    state->SetSecondVideoFlag(true);
    Post(new TAbsMesssageArg<U16U16Args>(kMsgCloseSpecifiedShare, U16U16Args(kAda, 2)));
    EXPECT_TRUE(m_view.Has("StopSecondOnPanel"));
}

TEST_F(MiscPanelTest, HolderTabAppShareFlagsAndHostReachThePanel) {
    Start();
    Post(new TAbsMesssageArg<IntBoolArgs>(kMsgScreenHolderChanged, IntBoolArgs(kSelf, true)));
    Post(new TAbsMesssageArg<IntBoolArgs>(kMsgScreenHolderChanged, IntBoolArgs(kAda, true)));
    Post(new TAbsMesssageArg<IntArgs>(kMsgPresenterTabItemChanged, IntArgs(3)));
    Post(new TAbsMesssageArg<BoolArgs>(kMsgFullAppShareView, BoolArgs(true)));
    Post(new TAbsMesssageArg<BoolArgs>(kMsgEnableStartingAppShare, BoolArgs(true)));
    Post(new TAbsMesssageArg<BoolArgs>(kMsgEnableStartingAppShare, BoolArgs(false)));
    Post(new TAbsMesssageArg<IntArgs>(kMsgShowAppShareViewer, IntArgs(0)));
    Post(new ParticipantRoleChangedMsgArg(kMsgModeratorChanged, kAda, true));
    Post(new TAbsMesssageArg<U16Args>(kMsgRestoreShareEncodingSize, U16Args(0)));
    // The nine posts leave six calls. The holder change of user 5 is not passed on, as it is about
    // someone else, and the request to restore the encoding size does not reach the view either.
    EXPECT_EQ(m_view.m_calls, (std::vector<std::string>{"Holder 1", "Tab 3", "FullAppShare 1",
                                                        "Page 1", "Page 1", "Host 5 1"}));
    EXPECT_TRUE(popup_test::TakeAssertions().empty());
    // Called directly the method raises one assertion, while the message posted above raised none.
    m_pMisc->RestoreScreenShareEncodingSizeNtf();
    EXPECT_EQ(popup_test::TakeAssertions().size(), 1u);
    AbsCmdArgs stopSecond(14, 0);
    ConfUIModelMediator::Instance()->ForwardToModel(kMiscPanelModelId, &stopSecond);
    // Command 21 carries a user and a switch as a tuple, unlike the single value of the commands
    // before it; both parts must arrive, here as "Host 5 0".
    TAbsCmdArgs<std::tuple<int, bool>> host(21, kAda, false);
    ConfUIModelMediator::Instance()->ForwardToModel(kMiscPanelModelId, &host);
    EXPECT_EQ(m_view.m_calls.back(), "Host 5 0");
    EXPECT_TRUE(m_view.Has("StopSecondOnPanel"));
}

// ---- The application-share viewer
// -----------------------------------------------------------------------

TEST_F(MiscPanelTest, ApplicationShareViewerOpensOrSaysWhyNot) {
    SimulatedEngine& engine = Start();
    // No slide page to draw on: the box, and no share is open.
    Post(new TAbsMesssageArg<IntArgs>(kMsgOpenAppShareViewer, IntArgs(kAda)));
    EXPECT_NE(SessionLog().find("Ada launch application share"), std::string::npos);
    // The line about the launch is written first, so it stands in the log although no viewer
    // opens; the state must not claim an open share in that case.
    EXPECT_FALSE(ConfStateHolder::Instance()->IsAppShareOn());
    EXPECT_EQ(engine.Journal().Count("AppShareViewer"), 0u);
    bool box = false;
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<wxFMMsgDlg*>(window) != nullptr) {
            box = true;
            // wxWidgets puts off the destruction of a top-level window, so the list can still be
            // walked while its members are being destroyed.
            window->Destroy();
        }
    EXPECT_TRUE(box);

    m_view.m_pRender = MakeParent();
    Post(new TAbsMesssageArg<IntArgs>(kMsgOpenAppShareViewer, IntArgs(kAda)));
    EXPECT_TRUE(ConfStateHolder::Instance()->IsAppShareOn());
    EXPECT_EQ(ConfStateHolder::Instance()->GetAppShareUserId(), kAda);
    // Read together with the close below: the first and the fourth value swap between 1 and 0, and
    // the four sizes stay the same.
    EXPECT_EQ(engine.Journal().ValuesOf("AppShareViewer").at(0),
              (std::vector<int64_t>{1, 800, 600, 0, 320, 240}));
    popup_test::RunEvents(20);
}

TEST_F(MiscPanelTest, ClosingTheViewerReplaysACachedCommandOrShowsTheDefaultPage) {
    SimulatedEngine& engine = Start();
    ConfStateHolder* state = ConfStateHolder::Instance();
    // The state is set by hand, so the close can be tested without ever opening a viewer.
    state->SetAppShareOn(true);
    state->SetAppShareUserId(kAda);
    Post(new TAbsMesssageArg<IntArgs>(kMsgCloseAppShareViewer, IntArgs(kAda)));
    EXPECT_FALSE(state->IsAppShareOn());
    EXPECT_EQ(state->GetAppShareUserId(), 0);
    EXPECT_NE(SessionLog().find("Ada close application share"), std::string::npos);
    // The host who presents leads: the share buttons come back.
    EXPECT_EQ(ShareButtons(), (std::vector<std::string>{"Command 7 0", "Command 27 5"}));
    EXPECT_EQ(engine.Journal().ValuesOf("AppShareViewer").at(0),
              (std::vector<int64_t>{0, 800, 600, 1, 320, 240}));
    EXPECT_EQ(m_view.m_calls, (std::vector<std::string>{"AppShareClosed 5", "Page 0"}));

    ConfCommandCache::Instance()->Push(10303);
    m_view.m_calls.clear();
    // The share is already off from the first close, yet the cached command is still replayed. It
    // takes the place of the default page, so no "Page 0" follows this time.
    Post(new TAbsMesssageArg<IntArgs>(kMsgCloseAppShareViewer, IntArgs(kAda)));
    EXPECT_EQ(m_sink.m_menu, std::vector<int>{10303});
    EXPECT_EQ(m_view.m_calls, std::vector<std::string>{"AppShareClosed 5"});

    // In mode 3 the presenter's users get their video parameters again.
    state->SetConfMode(3);
    engine.Journal().Clear();
    // Checks just that the engine is called at all, not how often.
    m_pMisc->CloseAppShareViewerNtf(kAda);
    EXPECT_GE(engine.Journal().Size(), 1u);
}

// ---- Second video
// ---------------------------------------------------------------------------------------

TEST_F(MiscPanelTest, SecondVideoStartAcceptedAndRefused) {
    SimulatedEngine& engine = Start();
    m_view.m_pRender = MakeParent();
    auto header = std::make_shared<tagSecondEeyHeader>();
    std::memset(header.get(), 0, sizeof(*header));
    header->flag = 1;
    header->value4 = 640;
    header->value20 = 480;
    // Milliseconds: 3725000 is 3725 seconds, that is 3600 + 2 * 60 + 5, shown as 01:02:05. The
    // picture's size is read from value4 and value20.
    header->value16 = 3725000;
    Post(new TAbsMesssageArg<SecondEyeHeaderArgs>(kMsgEnableStartSecondEye,
                                                  SecondEyeHeaderArgs(header.get())));
    ConfStateHolder* state = ConfStateHolder::Instance();
    EXPECT_TRUE(state->IsSecondVideoOn());
    EXPECT_TRUE(state->IsSecondVideoFlag());
    EXPECT_EQ(state->GetSecondVideoUserId(), kSelf);
    // Not a slide layout: the page first, then the frame switches to 2 Video + Slide.
    EXPECT_EQ(m_sink.m_menu, std::vector<int>{10304});
    EXPECT_EQ(m_view.Count("Page 3"), 1u);
    EXPECT_TRUE(m_view.Has("ShowSecond 640 480 1"));
    EXPECT_TRUE(m_view.Has("Duration 0 3725"));
    EXPECT_TRUE(m_view.Has("DurationText 01:02:05"));
    EXPECT_EQ(engine.Journal().Count("OpenSecondVideoRender"), 1u);
    EXPECT_EQ(engine.Journal().Count("StartSecondVideoFile"), 1u);
    // Either line passes, because the test does not fix whether the GPU can be used; it has to be
    // reported one way or the other.
    const std::string log = SessionLog();
    EXPECT_TRUE(log.find("Activates GPU encoding for second video") != std::string::npos ||
                log.find("Failed to activate GPU encoding for second video") != std::string::npos)
        << log;
    EXPECT_TRUE(std::any_of(m_frameView.m_calls.begin(), m_frameView.m_calls.end(),
                            [](const std::string& c) {
                                return c.rfind("Notice ", 0) == 0 &&
                                       c.find(" launched second video") != std::string::npos;
                            }));

    // Refused: the error line and the stop.
    TearDown();
    // A new room for the refused half, so that its counts start from zero. The sink keeps the menu
    // command of the first half.
    SetUp();
    SimulatedEngine& refusing = Start();
    refusing.Faults().FailOperation("StartSecondVideoFile");
    // Puts a device into the list, as it would be while the second video uses it.
    VideoDeviceUseList::Instance()->Add(std::make_unique<VideoDeviceUseEntry>(1, "cam-1"));
    m_pMisc->EnableStartSecondEyeNtf(true, 640, 480);
    EXPECT_NE(SessionLog().find("Faild to start second video."), std::string::npos);
    EXPECT_FALSE(ConfStateHolder::Instance()->IsSecondVideoOn());
    // A refused start is undone with a single stop. The call with false that follows comes from a
    // start that was never granted, so the count must remain at 1.
    EXPECT_EQ(refusing.Journal().Count("StopSecondVideo"), 1u);
    m_pMisc->EnableStartSecondEyeNtf(false, 0, 0);
    EXPECT_EQ(refusing.Journal().Count("StopSecondVideo"), 1u) << "a refused start stops nothing";
}

TEST_F(MiscPanelTest, SecondVideoOpenedForViewingAndStopped) {
    SimulatedEngine& engine = Start();
    // The width and the height are not next to each other: 320 is the second argument and 240 the
    // fifth. The view therefore gets 320 x 240.
    Post(new TAbsMesssageArg<SecondEyeViewSideArgs>(
        kMsgOpenSecondEyeViewSide, SecondEyeViewSideArgs(kAda, 320, 3, 4, 240, 3725000L)));
    ConfStateHolder* state = ConfStateHolder::Instance();
    EXPECT_TRUE(state->IsSecondVideoOn());
    EXPECT_FALSE(state->IsSecondVideoFlag());
    EXPECT_EQ(state->GetSecondVideoUserId(), kAda);
    EXPECT_EQ(m_view.m_calls,
              (std::vector<std::string>{"ShowSecond 320 240 0", "Page 3", "Duration 0 3725",
                                        "DurationText 01:02:05"}));
    EXPECT_EQ(engine.Journal().Count("SecondVideoRenderBegin"), 1u);
    EXPECT_TRUE(m_frameView.Has("Notice C5||Ada launched second video"));

    // The progress in whole seconds, the meter, the volume.
    m_view.m_calls.clear();
    // Progress is in milliseconds and cut to whole seconds, so 1999 is shown as 1. The meter's
    // 0.25 is passed on as 25.
    Post(new TAbsMesssageArg<LongArgs>(kMsgSecondEyePlayingProgress, LongArgs(1999L)));
    Post(new TAbsMesssageArg<FloatArgs>(kMsgSecondEyeAudioMeter, FloatArgs(0.25f)));
    Post(new TAbsMesssageArg<IntBoolArgs>(kMsgSecondEyeSpeakerVolume, IntBoolArgs(50, false)));
    EXPECT_EQ(engine.Journal().Count("SetSecondVideoVolume"), 0u)
        << "without the flag only the view is told";
    // With the flag set, the view and the engine are both told. The view keeps the scale of 0 to
    // 100, the engine gets the fraction, so 50 becomes 0.5.
    Post(new TAbsMesssageArg<IntBoolArgs>(kMsgSecondEyeSpeakerVolume, IntBoolArgs(50, true)));
    EXPECT_EQ(m_view.m_calls,
              (std::vector<std::string>{"Progress 1", "Meter 25", "Volume 50", "Volume 50"}));
    // 0.5, journaled in thousandths; the shown second video is Ada's.
    EXPECT_EQ(engine.Journal().ValuesOf("SetSecondVideoVolume"),
              (std::vector<std::vector<int64_t>>{{500, 0}}));

    // Frames are drawn while the second video is on.
    auto frame = std::make_shared<tagSecondEyeVideoData>();
    // A record without picture data still counts as a frame and reaches the view; just the message
    // whose record is null is dropped.
    frame->frame = nullptr;
    frame->length = 0;
    Post(new TAbsMesssageArg<SecondEyeVideoArgs>(kMsgRenderSecondEyeVideo,
                                                 SecondEyeVideoArgs(frame.get())));
    Post(new TAbsMesssageArg<SecondEyeVideoArgs>(kMsgRenderSecondEyeVideo,
                                                 SecondEyeVideoArgs(nullptr)));
    EXPECT_EQ(m_view.Count("RenderSecond"), 1u);

    // Stopped by the sharer: a cached command is replayed.
    ConfCommandCache::Instance()->Push(10301);
    // Cleared before the stop, so that the last count in this test shows that a frame arriving
    // after the stop is not drawn.
    m_view.m_calls.clear();
    Post(new TAbsMesssageArg<IntArgs>(kMsgStopSecondEyeViewSide, IntArgs(kAda)));
    EXPECT_FALSE(state->IsSecondVideoOn());
    EXPECT_EQ(m_sink.m_menu, std::vector<int>{10301});
    EXPECT_EQ(m_view.m_calls, (std::vector<std::string>{"SecondStopped 5", "Page 0"}));
    EXPECT_EQ(engine.Journal().Count("SecondVideoRenderEnd"), 1u);
    m_pMisc->RenderSecondEyeVideoNtf(frame.get());
    EXPECT_EQ(m_view.Count("RenderSecond"), 0u);
}

TEST_F(MiscPanelTest, StopTheEngineRefusesKeepsTheValuesButFreesTheDevice) {
    SimulatedEngine& engine = Start();
    ConfStateHolder* state = ConfStateHolder::Instance();
    state->SetSecondVideoOn(true);
    state->SetSecondVideoFlag(true);
    state->SetSecondVideoUserId(kSelf);
    VideoDeviceUseList::Instance()->Add(std::make_unique<VideoDeviceUseEntry>(1, "cam-1"));
    engine.Faults().FailOperation("StopSecondVideo");
    EXPECT_FALSE(m_pMisc->StopSecondVideo());
    // The three values stay as they were, so the stop can be tried again. The device is released
    // all the same, otherwise it would look taken for good.
    EXPECT_TRUE(state->IsSecondVideoOn());
    EXPECT_TRUE(state->IsSecondVideoFlag());
    EXPECT_EQ(state->GetSecondVideoUserId(), kSelf);
    EXPECT_EQ(VideoDeviceUseList::Instance()->GetCount(), 0u);

    // The false lifts the fault, and the same engine now accepts the stop.
    engine.Faults().FailOperation("StopSecondVideo", false);
    EXPECT_TRUE(m_miscPresentation.StopSecondVideo());
    EXPECT_FALSE(state->IsSecondVideoOn());
    EXPECT_EQ(state->GetSecondVideoUserId(), 0);
    // The list covers both attempts, so the refused stop and the accepted one together reset the
    // player and the page just once.
    EXPECT_EQ(m_view.m_calls, (std::vector<std::string>{"PlayerState 0", "Page 0"}));
}

TEST_F(MiscPanelTest, PlayerCommandsNeedTheSecondVideoAndOrderTheViewAroundTheEngine) {
    SimulatedEngine& engine = Start();
    // Without a second video the commands answer false and do not call the engine.
    EXPECT_FALSE(m_miscPresentation.SetCommand31On());
    EXPECT_FALSE(m_pMisc->CommandSlot36(1.5f));
    EXPECT_FALSE(m_pMisc->CommandSlot33(true));
    EXPECT_EQ(engine.Journal().Count("SetSecondVideoPlaying"), 0u);
    ConfStateHolder::Instance()->SetSecondVideoOn(true);
    m_view.m_calls.clear();
    EXPECT_TRUE(m_miscPresentation.SetCommand31On());
    EXPECT_TRUE(m_miscPresentation.SetCommand31Off());
    // On and off reach the view as the player states 2 and 3 and the engine as 1 and 0, in the
    // order of the two commands.
    EXPECT_EQ(m_view.m_calls, (std::vector<std::string>{"PlayerState 2", "PlayerState 3"}));
    EXPECT_EQ(engine.Journal().ValuesOf("SetSecondVideoPlaying"),
              (std::vector<std::vector<int64_t>>{{1}, {0}}));
    EXPECT_TRUE(m_miscPresentation.CommandSlot34A());
    EXPECT_TRUE(m_miscPresentation.CommandSlot33B());
    EXPECT_TRUE(m_miscPresentation.CommandSlot36(2.0f));
    EXPECT_FALSE(m_miscPresentation.SetSecondVideoVolume(0.5f))
        << "the presentation's answer is always false";
    EXPECT_EQ(engine.Journal().Count("SetSecondVideoVolume"), 1u);
}

// ---- Files and polls
// ------------------------------------------------------------------------------------

TEST_F(MiscPanelTest, FileAndPollVisitorsReachThePanelAndTheLogOnOneLineEach) {
    Start();
    Post(new PollingMsg(kAda, 7));
    // The name holds a line end followed by something that looks like a log line. The view must
    // get it unchanged, while the log has to write the line end as an escape; otherwise the sender
    // of a file could add lines of his own.
    Post(new FileTransmissionMsg(kAda, 9, 1024, "evil\r\nfake(1)[0:0:0][   1]:forged.txt",
                                 "http://host/f"));
    Post(new FileTransProgressMsg(kAda, 50, 100));
    Post(new CancelFileTransMsg(kAda, 9));
    EXPECT_EQ(m_view.m_calls,
              (std::vector<std::string>{
                  "Vote 5 7",
                  "File 5 C5||Ada 9 1024 evil\r\nfake(1)[0:0:0][   1]:forged.txt http://host/f",
                  "FileProgress 5 50 100", "FileCancelled 5 9"}));
    EXPECT_TRUE(m_miscPresentation.RefreshPoll(7));
    // Passes an id, and the log line shows the sender's name: it is looked up in the room when the
    // line is written.
    EXPECT_TRUE(m_miscPresentation.CancelFileTransferLogged(kAda, 9));
    const std::string log = popup_test::LogText();
    EXPECT_NE(log.find("投票:[投票人:C5||Ada,投票ID=7]"), std::string::npos);
    EXPECT_NE(
        log.find(
            "接收文件[sender=C5||Ada,fileID=9, fileName=evil\\r\\nfake(1)[0:0:0][   1]:forged.txt fileSize=1024, "
            "fileUrl=http://host/f]"),
        std::string::npos)
        << "the name's line end is written as its escape";
    EXPECT_EQ(log.find("\nfake(1)"), std::string::npos) << "no forged line";
    EXPECT_NE(log.find("取消文件传输[发送者=C5||Ada,fileid=9]"), std::string::npos);
    EXPECT_NE(log.find("刷新投票[nPollingId=7]"), std::string::npos);
}

TEST_F(MiscPanelTest, FileTransferPartnersFollowTheRoom) {
    SimulatedEngine& engine = Start();
    ASSERT_TRUE(engine.Join(6, "C6||Bo"));
    Settle(engine);
    EXPECT_TRUE(m_view.Has("AddFileUser 6 C6||Bo"));
    ASSERT_TRUE(engine.Leave(6));
    // No name follows the 6 because the user can no longer be looked up; the entry has to be found
    // by its id.
    Settle(engine);
    // Gone from the room before the panel hears of it: removed by id.
    EXPECT_TRUE(m_view.Has("RemoveFileUser 6 "));
    EXPECT_TRUE(m_view.Has("UsersChanged"));
    m_view.m_calls.clear();
    m_pMisc->ParticipantEnterNtf(kSelf);
    EXPECT_TRUE(m_view.m_calls.empty()) << "not the local user";
    m_pMisc->RebuildFileTransferUsers();
    // Rebuilding leaves out the local user, so a room of two gives a list of one.
    EXPECT_EQ(m_view.m_calls, std::vector<std::string>{"FileUsers 1"});
}

TEST_F(MiscPanelTest, FileTransferListTimerRebuildsInLargeRoomsAndOnceAfter) {
    SimulatedEngine& engine = Start();
    UpdateFileTransferUserListTimer* timer = m_pMisc->GetFileTransferTimer();
    ASSERT_NE(timer, nullptr);
    // Empties the room down to the local user and user 5 and then fills it up: for 60 users the
    // ids 6 to 63 join, 58 of them. Leaving with an id that is not in the room is harmless here,
    // as the result is not looked at.
    const auto roomOf = [&](int users) {
        // The room holds the local user, Ada and the rest.
        for (int id = 6; id < 200; ++id) engine.Leave(static_cast<uint16_t>(id));
        for (int id = 6; id < 6 + users - 2; ++id)
            engine.Join(static_cast<uint16_t>(id), "C||U" + std::to_string(id));
        ASSERT_TRUE(engine.WaitIdle());
        popup_test::RunEvents(50);
        UserCollection::Instance()->Reload();
        ASSERT_EQ(UserCollection::Instance()->GetUserCount(), static_cast<unsigned>(users));
    };
    const auto expiries = [&](int times) {
        m_view.m_calls.clear();
        // Calls the timer's handler directly, since waiting for real expiries would take 20
        // seconds each.
        for (int i = 0; i < times; ++i) timer->Notify();
        return m_view.CountPrefix("FileUsers ");
    };
    roomOf(30);
    // At 30 users the list is not rebuilt at all and at 60 it is rebuilt on each expiry. At 50 the
    // room counts as small again, but one more rebuild follows to bring the list up to date.
    EXPECT_EQ(expiries(3), 0u);
    roomOf(60);
    EXPECT_EQ(expiries(3), 3u);
    roomOf(50);
    EXPECT_EQ(expiries(3), 1u) << "once more after the room became small";
}

// ---- Remote input and the share objects
// ----------------------------------------------------------------------

TEST_F(MiscPanelTest, RemoteInputGoesToTheSharerOrTheApplicationShare) {
    SimulatedEngine& engine = Start();
    tag_MouseMsg mouse{512, 5000, 5000, 0, 0};
    tag_KeyboardMsg key{256, 0, 65, 1, 0};
    // There is neither a screen share nor an application share yet, so there is no user to address
    // and the record is refused.
    EXPECT_FALSE(m_pMisc->SendMouseMessage(mouse, 1)) << "nobody to send to";
    ConfStateHolder::Instance()->SetAppShareOn(true);
    ConfStateHolder::Instance()->SetAppShareUserId(kAda);
    EXPECT_TRUE(m_miscPresentation.SendMouseMessage(mouse, 1));
    EXPECT_TRUE(m_miscPresentation.SendKeyMessage(key, 1));
    EXPECT_EQ(engine.Journal().Count("SendRemoteMouse"), 1u);
    EXPECT_EQ(engine.Journal().Count("SendRemoteKeys"), 1u);

    wxPoint out;
    // Positions are scaled to 0 to 10000 so that they do not depend on the window size: 640 of
    // 1280 gives 5000. The fraction is cut: 1 / 1280 is 7.8 and becomes 7, 719 / 720 is 9986.1 and
    // becomes 9986.
    EXPECT_TRUE(MiscPanelModel::ToTenThousandths(wxPoint(640, 360), wxSize(1280, 720), out));
    EXPECT_EQ(out, wxPoint(5000, 5000));
    EXPECT_TRUE(MiscPanelModel::ToTenThousandths(wxPoint(1, 719), wxSize(1280, 720), out));
    EXPECT_EQ(out, wxPoint(7, 9986));

    // In pixels of the sender's capture size (1280x720 in the stand-in).
    tag_MouseMsg remote{512, 5000, 2500, 0, 0};
    // The way back, on the sharing side: 5000 of 10000 over a width of 1280 is 640, and 2500 over
    // a height of 720 is 180. The record is changed in place.
    EXPECT_TRUE(ScreenShare::ToCaptureCoordinates(remote));
    EXPECT_EQ(remote.x, 640);
    EXPECT_EQ(remote.y, 180);
    int32_t area[4] = {};
    EXPECT_TRUE(m_miscPresentation.ScreenShareObjectOp1(area));
    EXPECT_EQ(area[2], 1280);
    EXPECT_TRUE(m_miscPresentation.ScreenShareObjectOp2(area));
}

TEST_F(MiscPanelTest, ShareObjectHelpersReportFailuresInTheSessionWindow) {
    SimulatedEngine& engine = Start();
    ScreenShareStruct description = Description();
    // Makes the share object unavailable, so each helper has to notice that before using it and
    // return false.
    engine.Faults().FailOperation("GetScreenShareObject");
    EXPECT_FALSE(ScreenShare::StartCapture());
    EXPECT_FALSE(ScreenShare::ConfigureCapture(description));
    EXPECT_FALSE(ScreenShare::StartViewer(nullptr, description, 1));
    EXPECT_FALSE(ScreenShare::ApplyParams(300, 10));
    const std::string log = SessionLog();
    EXPECT_NE(log.find("Screen share failed"), std::string::npos);
    EXPECT_NE(log.find("Cannot start screen sharing viewer"), std::string::npos);
    engine.Faults().FailOperation("GetScreenShareObject", false);

    // With hardware encoding: its size, and the GPU line.
    meetingdesk::ConfigHolder::Instance()->GetGeneral().SetHardwareEncode(true);
    meetingdesk::ConfigHolder::Instance()->GetGeneral().SetHardwareEncodeSize(640, 360);
    description.encodedWidth = 800;
    description.encodedHeight = 448;
    ASSERT_TRUE(ScreenShare::ConfigureCapture(description));
    EXPECT_EQ(engine.Journal().ValuesOf("SetHardwareEncodeSize").at(0),
              (std::vector<int64_t>{0, 640, 360}));
    // The encoder is given its own configured size, 640 x 360, but the caller's description has to
    // keep the 800 x 448 it came with.
    EXPECT_EQ(description.encodedWidth, 800);
    EXPECT_EQ(description.encodedHeight, 448);
    EXPECT_NE(SessionLog().find("Activates GPU encoding for screen share"), std::string::npos);
    engine.Faults().FailOperation("IsGpuEncoding");
    // Failing to get the GPU is no failure of the share: the call still succeeds and the log says
    // that the CPU encodes instead.
    ASSERT_TRUE(ScreenShare::ConfigureCapture(description));
    EXPECT_NE(
        SessionLog().find("Failed to activate GPU encoding for screen share, use CPU to encode"),
        std::string::npos);
}

// ---- Timers
// ----------------------------------------------------------------------------------------------

TEST_F(MiscPanelTest, WatchTimerFlushesAndEmptiesItsQueuesOnStartAndStop) {
    int flushed = 0;
    int cleared = 0;
    // Handed over to the timer, which deletes it. The pointer may be used only inside the block
    // below.
    auto* sender = new CountingSender(&flushed, &cleared);
    {
        ScreenSharingWatchTimer timer(sender);
        sender->queued = 3;
        EXPECT_TRUE(timer.Start());
        EXPECT_EQ(cleared, 1);
        EXPECT_EQ(sender->queued, 0) << "input from before the start is not sent";
        EXPECT_EQ(timer.GetInterval(), 25);
        sender->queued = 2;
        ASSERT_TRUE(popup_test::RunEventsUntil([&] { return flushed > 0; }, 3000));
        // Exactly the 2 records queued after the start: the 3 from before it were discarded.
        // Further ticks add nothing, because the queue is empty after the first flush.
        EXPECT_EQ(sender->sent, 2);
        sender->queued = 4;
        timer.Stop();
        EXPECT_EQ(cleared, 2);
        EXPECT_EQ(sender->queued, 0) << "queued but not flushed: discarded";
        // Compared again after 100 ms, four periods of 25 ms, to show that the stopped timer no
        // longer flushes.
        const int before = flushed;
        popup_test::RunEvents(100);
        EXPECT_EQ(flushed, before);
    }
}

TEST_F(MiscPanelTest, TwoExitAppShareTimersBothAct) {
    SimulatedEngine& engine = Start();
    (new ExitAppShareTimer(0, 0))->StartOnce(30);
    (new ExitAppShareTimer(0, 0))->StartOnce(40);
    // The two timers are independent, so the second does not replace the first and each ends the
    // share once. Nobody keeps a pointer to them, so the journal is the only place to watch.
    ASSERT_TRUE(popup_test::RunEventsUntil(
        [&] { return engine.Journal().Count("EndLocalAppShare") == 2; }, 5000));
}

TEST_F(MiscPanelTest, ResumeCaptureTimerEndsTheLayoutSwitchAndGoesWithItsOwner) {
    SimulatedEngine& engine = Start();
    ConfStateHolder* state = ConfStateHolder::Instance();
    state->m_bLayoutSwitch = true;
    state->SetAppShareOn(true);
    state->SetAppShareUserId(kSelf);
    {
        // Owns the timers that are still waiting. The block ends its life on purpose while the
        // second timer is pending.
        PendingTimers pending;
        (new AppShareResumeCaptureTimer(m_pFrame.get(), true, &pending))->StartOnce(30);
        ASSERT_TRUE(popup_test::RunEventsUntil([&] { return !state->m_bLayoutSwitch; }, 5000));
        EXPECT_EQ(engine.Journal().Count("ResumeCapture"), 1u);
        // A timer that has fired takes itself off the list; a stale entry would be deleted a
        // second time by the list.
        EXPECT_EQ(pending.Count(), 0u);
        state->m_bLayoutSwitch = true;
        (new AppShareResumeCaptureTimer(m_pFrame.get(), true, &pending))->StartOnce(30);
        EXPECT_EQ(pending.Count(), 1u);
    }
    // The owner went first: the timer went with it.
    popup_test::RunEvents(150);
    // Still set, and the capture still resumed just once: the second timer never ran.
    EXPECT_TRUE(state->m_bLayoutSwitch);
    EXPECT_EQ(engine.Journal().Count("ResumeCapture"), 1u);
}

// ---- The screen marker
// ----------------------------------------------------------------------------------

class MarkerTest : public MiscPanelTest {
protected:
    // The model looks for the tool in the program directory, which is a process-wide setting. It
    // is saved and pointed at a new temporary folder, so a tool that is really installed is not
    // started by the tests.
    void SetUp() override {
        MiscPanelTest::SetUp();
        m_strSavedProgramDir = v7::common::GetProgramDir();
        std::string pattern = v7test::RunTempPath("v7-marker-XXXXXX");
        // mkdtemp writes the final name into the buffer it is given, so the folder's name is taken
        // from the pattern afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_strFolder = pattern;
        v7::common::SetProgramDir(m_strFolder);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the directory setting first, then the folder, and the shared
        // fixture last.
        v7::common::SetProgramDir(m_strSavedProgramDir);
        wxFileName::Rmdir(m_strFolder, wxPATH_RMDIR_RECURSIVE);
        MiscPanelTest::TearDown();
    }
    // A stub tool that notes each start and its arguments, then waits for its
    // end (or ends at once).
    void WriteStub(bool endsAtOnce) {
        const std::string path = m_strFolder + "/marker";
        std::ofstream out(path);
        // The trap comes before the start is noted: a test that ends the tool once it
        // sees the start must find the trap set.
        out << "#!/bin/sh\n"
            << (endsAtOnce ? ""
                           : "trap 'echo term >> \"" + m_strFolder + "/starts\"; exit 0' TERM\n")
            << "echo \"$@\" >> '" << m_strFolder << "/starts'\n"
            << (endsAtOnce ? "exit 0\n" : "while :; do sleep 0.05; done\n");
        // Closed before the stub can be started: the text has to be on disk, and Linux refuses to
        // run a file that is still open for writing.
        out.close();
        ::chmod(path.c_str(), 0700);
    }
    // One line for each start with its arguments, and "term" for an end by signal, so a stopped
    // tool brings the list to 2 lines. A missing file gives an empty list, which the waiting loops
    // rely on.
    std::vector<std::string> Starts() const {
        std::ifstream in(m_strFolder + "/starts");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    bool Running() const {
        // Asks both the wrapper and the operating system, because the wrapper may not have heard
        // of the end yet.
        const auto& marker = m_pMisc->GetMarkerProcess();
        return marker && !marker->IsEnded() && wxProcess::Exists(marker->GetPid());
    }

    std::string m_strSavedProgramDir;
    std::string m_strFolder;
};

TEST_F(MarkerTest, NoToolDoesNothing) {
    Start();
    // No stub has been written, so the folder is empty. Starting does nothing and leaves no
    // process object, and stopping has to cope with that.
    m_miscPresentation.StartMarker();
    EXPECT_EQ(m_pMisc->GetMarkerProcess(), nullptr);
    m_miscPresentation.StopMarker();
    EXPECT_TRUE(m_view.m_calls.empty());
}

TEST_F(MarkerTest, TwoStartsRunItOnceAndAStopGivesNoNotice) {
    Start();
    WriteStub(false);
    m_miscPresentation.StartMarker();
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return Starts().size() == 1; }, 5000));
    m_miscPresentation.StartMarker();
    // A second tool would need a moment to note its start, so the list is read only after a wait;
    // checking at once would pass in either case.
    popup_test::RunEvents(200);
    EXPECT_EQ(Starts(), std::vector<std::string>{"-f"});
    ASSERT_TRUE(Running());

    m_miscPresentation.StopMarker();
    // Keeps running events, because the end of a child process is reported to the program as an
    // event.
    ASSERT_TRUE(
        popup_test::RunEventsUntil([&] { return m_pMisc->GetMarkerProcess()->IsEnded(); }, 5000));
    EXPECT_EQ(Starts().back(), "term") << "ended by SIGTERM";
    // The panel is told only about an end it did not ask for.
    EXPECT_FALSE(m_view.Has("MarkerEnded"));
}

TEST_F(MarkerTest, ToolEndingByItselfTellsThePanelOnce) {
    Start();
    WriteStub(true);
    m_miscPresentation.StartMarker();
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return m_view.Has("MarkerEnded"); }, 5000));
    // Leaves time for a second notice, so that the count of one means something.
    popup_test::RunEvents(100);
    EXPECT_EQ(m_view.Count("MarkerEnded"), 1u);
}

TEST_F(MarkerTest, AShareThatEndsStopsTheTool) {
    Start();
    WriteStub(false);
    ConfStateHolder::Instance()->m_nLocalScreenShareState = 1;
    // Brings the share to the shown state, from which StopScreenShare below also has to end the
    // tool.
    m_pMisc->OnScreenShareResult(Description(), true);
    m_miscPresentation.StartMarker();
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return Starts().size() == 1; }, 5000));
    ASSERT_TRUE(m_pMisc->StopScreenShare());
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return Starts().size() == 2; }, 5000));
    EXPECT_EQ(Starts().back(), "term");
}

TEST_F(MarkerTest, ModelGoneWhileTheToolRunsHearsNothingOfItsEnd) {
    Start();
    WriteStub(false);
    m_miscPresentation.StartMarker();
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return Starts().size() == 1; }, 5000));
    // Copied, because the process object is reached through the model, which is destroyed two
    // lines further on.
    const long pid = m_pMisc->GetMarkerProcess()->GetPid();
    m_miscPresentation.Detach(0);
    m_pMisc.reset();
    // The tool keeps running; its end later reaches no freed object.
    EXPECT_TRUE(wxProcess::Exists(static_cast<int>(pid)));
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    // Waits for the tool's own note of the signal; the extra events after it give a late notice
    // the chance to arrive and be seen.
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return Starts().size() == 2; }, 5000));
    popup_test::RunEvents(200);
    EXPECT_FALSE(m_view.Has("MarkerEnded"));
}

// ---- Size helpers
// -----------------------------------------------------------------------------------------

TEST(ScreenShareSizes, KbpsForSize) {
    EXPECT_EQ(ScreenShareKbpsForSize(640, 480), 100);
    EXPECT_EQ(ScreenShareKbpsForSize(1280, 720), 300);
    EXPECT_EQ(ScreenShareKbpsForSize(320, 240), 64);
}

TEST(SecondVideoText, DurationInHoursMinutesSeconds) {
    // Each part is padded to two digits. 86399 is the last second of a day, the largest value with
    // 23 in front.
    EXPECT_EQ(SecondVideoDurationText(3725).utf8_string(), "01:02:05");
    EXPECT_EQ(SecondVideoDurationText(0).utf8_string(), "00:00:00");
    EXPECT_EQ(SecondVideoDurationText(86399).utf8_string(), "23:59:59");
}

}  // namespace

// ---- Remote control: the viewer
// ------------------------------------------------------------------------

#include <wx/notebook.h>

#include "frame/data_panel/render_pages.h"
#include "platform/x11/input_injection.h"
#include "logic/mouse_keyboard_accepter.h"
#include "logic/mouse_keyboard_sender.h"

namespace {

using v7::platform::InputEntry;
using v7::platform::RecordingInputInjector;

// An application share's picture and the view of it that a window shows.
const wxRect kPicture(0, 0, 1280, 720);
// Half the picture's size in both directions and smaller than the client area used with it, so a
// position scaled over the wrong rectangle gives a wrong number.
const wxRect kView(0, 0, 640, 360);

// A hand-made event has no wheel step of its own, so 120 is set here; a rotation of -120 is then
// one notch. No button counts as held: a test that needs one calls SetLeftDown.
wxMouseEvent MouseAt(wxEventType type, int x, int y, int wheel = 0) {
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(x, y));
    event.m_wheelRotation = wheel;
    event.m_wheelDelta = 120;
    return event;
}

TEST(RemoteControlViewer, MapsIntoTheSharedViewWithItsEdges) {
    struct Case {
        wxPoint event;
        wxSize client;
        wxPoint expected;
    };
    const wxRect view(10, 20, 640, 360);
    const wxRect picture(0, 0, 640, 360);
    // The view's origin is subtracted first, then half of what the client is larger than the
    // picture. In the last case (410, 300) becomes (400, 280), and less (80, 120) that is (320,
    // 160). Negative results become 1, and those beyond the far edge the last pixel.
    const Case cases[] = {
        {{330, 200}, {640, 360}, {320, 180}},  // inside
        {{10, 20}, {640, 360}, {0, 0}},        // exactly the origin stays 0
        {{5, 2}, {640, 360}, {1, 1}},          // negative becomes 1
        {{650, 380}, {640, 360}, {640, 360}},  // the right and bottom edges themselves
        {{900, 700}, {640, 360}, {639, 359}},  // beyond: the last pixel
        {{410, 300}, {800, 600}, {320, 160}},  // the picture centred in a larger client
    };
    for (const Case& c : cases) {
        wxPoint out;
        MapToSharedScreen(out, c.event, view, picture, c.client);
        EXPECT_EQ(out, c.expected) << c.event.x << "," << c.event.y;
    }
}

TEST(RemoteControlViewer, MessageNumbersOfTheGuiEvents) {
    const std::pair<wxEventType, int> table[] = {
        {wxEVT_LEFT_DOWN, 513},     {wxEVT_LEFT_UP, 514},      {wxEVT_MIDDLE_DOWN, 519},
        {wxEVT_MIDDLE_UP, 520},     {wxEVT_MOUSEWHEEL, 522},   {wxEVT_MOTION, 512},
        {wxEVT_RIGHT_DOWN, 516},    {wxEVT_RIGHT_UP, 517},     {wxEVT_LEFT_DCLICK, 515},
        {wxEVT_MIDDLE_DCLICK, 521}, {wxEVT_RIGHT_DCLICK, 518},
    };
    for (const auto& [type, number] : table) {
        tag_MouseMsg record{};
        EXPECT_TRUE(MouseMessageFromWxEvent(record, type));
        EXPECT_EQ(record.nMouseMsg, number);
    }
    // Starts with a number that is in no message, so a refused event that still wrote to the
    // record would be noticed.
    tag_MouseMsg untouched{7, 0, 0, 0, 0};
    for (wxEventType other : std::vector<wxEventType>{wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW,
                                                      wxEVT_AUX1_DOWN, wxEVT_KILL_FOCUS})
        EXPECT_FALSE(MouseMessageFromWxEvent(untouched, other));
    EXPECT_EQ(untouched.nMouseMsg, 7);
    uint16_t message = 0;
    EXPECT_TRUE(KeyMessageFromWxEvent(message, wxEVT_KEY_DOWN));
    EXPECT_EQ(message, 256);
    EXPECT_TRUE(KeyMessageFromWxEvent(message, wxEVT_KEY_UP));
    EXPECT_EQ(message, 257);
    EXPECT_FALSE(KeyMessageFromWxEvent(message, wxEVT_CHAR));
}

class RemoteControlTest : public MiscPanelTest {
protected:
    void SetUp() override {
        MiscPanelTest::SetUp();
        // A recording injector with a screen of 3840 x 2160 takes the place of the real one, so no
        // test moves the local pointer or types on the desktop. The raw pointer is kept because
        // ownership passes on in the next step.
        auto fake = std::make_unique<RecordingInputInjector>(3840, 2160);
        m_pFake = fake.get();
        m_previous = v7::platform::InstallInputInjector(std::move(fake));
        // The held-back press is shared by all accepters and outlives each of them, so one left by
        // an earlier test would appear in this one.
        MouseKeyboardAccepterImpl::PendingPress().clear();
    }
    void TearDown() override {
        // Destroys the recording injector; m_pFake must not be used after this.
        v7::platform::InstallInputInjector(std::move(m_previous));
        MouseKeyboardAccepterImpl::PendingPress().clear();
        MiscPanelTest::TearDown();
    }
    // Ada shares her screen and the local user controls it.
    SimulatedEngine& StartControlling() {
        SimulatedEngine& engine = Start();
        EXPECT_TRUE(engine.Share(kAda, true));
        // Control counts for the local user only after the engine has settled and the collection
        // has been reloaded, since the models read it from there.
        EXPECT_EQ(engine.SetScreenControl(kSelf, 1), 0);
        Settle(engine);
        UserCollection::Instance()->Reload();
        engine.Journal().Clear();
        return engine;
    }
    // Puts mouse and key entries into one comparable list. Mouse flags such as 0xC002 fit into 16
    // bits, so the added 0x10000 keeps a virtual key from being taken for a flag word.
    static std::vector<uint32_t> Flags(const std::vector<InputEntry>& entries) {
        std::vector<uint32_t> out;
        for (const InputEntry& e : entries)
            out.push_back(e.type == InputEntry::kKeyboard ? 0x10000u | e.virtualKey : e.flags);
        return out;
    }

    RecordingInputInjector* m_pFake = nullptr;
    std::unique_ptr<v7::platform::IInputInjector> m_previous;
};

TEST_F(RemoteControlTest, ViewerQueuesFilteredRecordsInTenThousandthsAndFlushesThemOnce) {
    SimulatedEngine& engine = StartControlling();
    ASSERT_TRUE(m_pMisc->GetSelf()->HasScreenControl());
    ConfStateHolder::Instance()->SetAppShareOn(true);  // the capture runs only then
    ConfStateHolder::Instance()->SetAppShareUserId(kAda);
    MouseKeyboardEventSender sender(&m_miscPresentation);
    RemoteInputCapture capture;
    const wxSize client(1280, 720);  // the picture's own size: no centring offset

    // A view 640 x 360: 320 across is 5000.
    EXPECT_TRUE(
        capture.OnMouseEvent(MouseAt(wxEVT_MOTION, 320, 90), kPicture, kView, client, sender));
    EXPECT_FALSE(
        capture.OnMouseEvent(MouseAt(wxEVT_MOTION, 320, 90), kPicture, kView, client, sender))
        << "a repeated motion";
    EXPECT_TRUE(capture.OnMouseEvent(MouseAt(wxEVT_MOUSEWHEEL, 320, 90, -120), kPicture, kView,
                                     client, sender));
    EXPECT_TRUE(capture.OnMouseEvent(MouseAt(wxEVT_MOUSEWHEEL, 320, 90, -120), kPicture, kView,
                                     client, sender))
        << "wheels all count";
    EXPECT_FALSE(
        capture.OnMouseEvent(MouseAt(wxEVT_MOTION, 641, 90), kPicture, kView, client, sender))
        << "outside the view";
    EXPECT_TRUE(
        capture.OnMouseEvent(MouseAt(wxEVT_MOTION, 640, 360), kPicture, kView, client, sender))
        << "its corner is inside";
    // One motion, two wheel steps and the corner; the repeated motion and the point outside were
    // not queued. In the 640 x 360 view, 90 down is a quarter of the height, so 2500, and the
    // corner is 10000.
    ASSERT_EQ(sender.MouseQueue().size(), 4u);
    EXPECT_EQ(sender.MouseQueue()[0].x, 5000);
    EXPECT_EQ(sender.MouseQueue()[0].y, 2500);
    EXPECT_EQ(sender.MouseQueue()[1].wheel, -120);
    EXPECT_EQ(sender.MouseQueue()[3].x, 10000);

    // Keys only while the pointer is over the picture.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'A';
    // Its left edge is at 100: a pointer at 99 is outside and the key is dropped, at 100 it counts
    // as inside.
    const wxRect window(100, 100, 400, 300);
    EXPECT_FALSE(capture.OnKeyEvent(key, wxPoint(99, 150), window, 0, sender));
    EXPECT_TRUE(capture.OnKeyEvent(key, wxPoint(100, 150), window, 2 | 1, sender));
    ASSERT_EQ(sender.KeyQueue().size(), 1u);
    EXPECT_EQ(sender.KeyQueue()[0].modifiers, 2u) << "bit value 1 is never set";
    EXPECT_EQ(sender.KeyQueue()[0].repeat, 1);

    // Path A: one engine call per queue, to the screen's sharer.
    sender.Flush();
    EXPECT_TRUE(sender.MouseQueue().empty());
    EXPECT_TRUE(sender.KeyQueue().empty());
    ASSERT_EQ(engine.Journal().Count("SendRemoteMouse"), 1u);
    ASSERT_EQ(engine.Journal().Count("SendRemoteKeys"), 1u);
    // The first value is the receiver, here the user whose screen is controlled.
    EXPECT_EQ(engine.Journal().ValuesOf("SendRemoteMouse").at(0).at(0), kAda);
    // Nothing queued: no call.
    sender.Flush();
    EXPECT_EQ(engine.Journal().Count("SendRemoteMouse"), 1u);
    EXPECT_EQ(engine.Journal().Count("SendRemoteKeys"), 1u);
}

TEST_F(RemoteControlTest, PresenterPathAndRecordsDroppedAtOnceWhenNeitherPathAllows) {
    SimulatedEngine& engine = Start();
    MouseKeyboardEventSender sender(&m_miscPresentation);
    const tag_MouseMsg move{512, 320, 180, 0, 0};
    const tag_KeyboardMsg key{256, 0, 'A', 1, 0};
    // Neither path: dropped, not kept for later.
    sender.SendMouseEvent(move, 640, 360);
    sender.SendKeyEvent(key);
    // Without permission the record is lost at once. Keeping it would send old input as soon as
    // control is granted.
    EXPECT_TRUE(sender.MouseQueue().empty());
    EXPECT_TRUE(sender.KeyQueue().empty());

    // Path B: the presenter with another's application share; keys need a
    // view that shows the picture.
    ASSERT_TRUE(m_pMisc->GetSelf()->IsPresenter());
    ConfStateHolder::Instance()->SetAppShareOn(true);
    ConfStateHolder::Instance()->SetAppShareUserId(kAda);
    // Mouse input is accepted in this view, while the key after it is refused until the view is
    // changed to 10301. The records carry pixels together with the size they refer to.
    sender.SendMouseEvent(move, 640, 360);
    sender.SendKeyEvent(key);
    EXPECT_EQ(sender.MouseQueue().size(), 1u);
    EXPECT_TRUE(sender.KeyQueue().empty()) << "view 10307 shows no shared picture";
    ConfStateHolder::Instance()->SetViewId(10301);
    sender.SendKeyEvent(key);
    EXPECT_EQ(sender.KeyQueue().size(), 1u);
    sender.Flush();
    EXPECT_EQ(engine.Journal().Count("SendRemoteMouse"), 1u);
    EXPECT_EQ(engine.Journal().Count("SendRemoteKeys"), 1u);
    EXPECT_EQ(engine.Journal().ValuesOf("SendRemoteKeys").at(0).at(0), kAda);
}

TEST_F(RemoteControlTest, ViewerReleasesAHeldButtonWhenThePointerLeavesOrFocusGoes) {
    StartControlling();
    ConfStateHolder::Instance()->SetAppShareOn(true);
    ConfStateHolder::Instance()->SetAppShareUserId(kAda);
    MouseKeyboardEventSender sender(&m_miscPresentation);
    RemoteInputCapture capture;
    const wxSize client(1280, 720);
    EXPECT_FALSE(capture.OnLeaveOrFocus(wxEVT_LEAVE_WINDOW, sender)) << "nothing held";
    EXPECT_TRUE(
        capture.OnMouseEvent(MouseAt(wxEVT_LEFT_DOWN, 320, 180), kPicture, kView, client, sender));
    wxMouseEvent drag = MouseAt(wxEVT_MOTION, 330, 180);
    // Marks the button as still down during the motion, as a real drag does.
    drag.SetLeftDown(true);
    EXPECT_TRUE(capture.OnMouseEvent(drag, kPicture, kView, client, sender));
    EXPECT_TRUE(capture.OnLeaveOrFocus(wxEVT_LEAVE_WINDOW, sender));
    ASSERT_EQ(sender.MouseQueue().size(), 3u);
    // The release is made up by the capture: no such event came in. It takes the position of the
    // last motion, because the pointer is already outside. Without it the button would stay
    // pressed on the sharer's screen.
    EXPECT_EQ(sender.MouseQueue()[2].nMouseMsg, 514);
    EXPECT_EQ(sender.MouseQueue()[2].x, sender.MouseQueue()[1].x)
        << "released where the pointer was";
    EXPECT_FALSE(capture.OnLeaveOrFocus(wxEVT_KILL_FOCUS, sender)) << "released once";
    EXPECT_TRUE(
        capture.OnMouseEvent(MouseAt(wxEVT_RIGHT_DOWN, 320, 180), kPicture, kView, client, sender));
    EXPECT_TRUE(capture.OnLeaveOrFocus(wxEVT_KILL_FOCUS, sender));
    // Losing the focus has the same effect, and the release matches the button that was held: 517
    // belongs to the right one, 514 to the left.
    EXPECT_EQ(sender.MouseQueue().back().nMouseMsg, 517);
}

// The viewer's own road: the screen-share page of the data area in a shown
// window, its render window handed the pointer and keys as the toolkit hands
// them, the page's capture queueing into the sender that a watch timer
// flushes every 25 ms, as the data panel sets them up, and the engine's
// calls to Ada, whose screen it is.
TEST_F(RemoteControlTest, TheScreenSharePageSendsThePointerAndKeysToTheSharerEveryFlush) {
    SimulatedEngine& engine = StartControlling();
    wxFrame* parent = MakeParent();
    parent->SetSize(900, 700);
    auto* book = new wxNotebook(parent, wxID_ANY);
    auto* page = new wxScrSharePage(book);
    book->AddPage(page, "Screen Share", true);
    parent->Layout();
    page->SetPresentation(&m_miscPresentation);
    auto* sender = new MouseKeyboardEventSender(&m_miscPresentation);
    // Declared before the guard below, so it is destroyed after it: the page drops its pointer
    // first and the sender is deleted second.
    ScreenSharingWatchTimer timer(sender);
    ASSERT_TRUE(timer.Start(ScreenSharingWatchTimer::kPeriodMs));
    page->SetInputSender(sender);
    // The page lets go of the sender before the timer deletes it.
    const std::unique_ptr<wxScrSharePage, void (*)(wxScrSharePage*)> unhook(
        page, [](wxScrSharePage* p) { p->SetInputSender(nullptr); });
    wxWindow* view = page->GetRenderer();
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return view->IsShownOnScreen(); }, 5000));
    // Set by hand after the window is shown, because the layout gives the view some other size and
    // the positions below are worked out for 640 x 360.
    view->SetSize(640, 360);
    ASSERT_EQ(view->GetClientSize(), wxSize(640, 360));
    // Runs the handler at once and not through the event queue, so no timer tick can fall between
    // the events that follow.
    const auto deliver = [view](wxEvent& event) {
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
    };

    // The stand-in's picture and shared area are 1280 x 720: centred in the
    // 640 x 360 window, its corner (0, 0) is the shared screen's (320, 180).
    wxMouseEvent moved = MouseAt(wxEVT_MOTION, 0, 0);
    deliver(moved);
    // The centre of the window: with the offset of (320, 180) it is (640, 360) of 1280 x 720,
    // which is 5000 in both directions. The corner before it gives 320 / 1280 and 180 / 720, both
    // 2500.
    wxMouseEvent pressed = MouseAt(wxEVT_LEFT_DOWN, 320, 180);
    pressed.SetLeftDown(true);
    deliver(pressed);
    // Far outside the window; the release that it causes must still carry the position of the
    // press.
    wxMouseEvent left = MouseAt(wxEVT_LEAVE_WINDOW, 900, 900);
    deliver(left);
    for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP}) {
        wxKeyEvent key(type);
        key.m_keyCode = 'Q';
        deliver(key);
    }
    ASSERT_TRUE(popup_test::RunEventsUntil(
        [&] {
            return engine.Journal().Count("SendRemoteMouse") >= 1 &&
                   engine.Journal().Count("SendRemoteKeys") >= 1;
        },
        5000));
    std::vector<tag_MouseMsg> mouse;
    // Joins the records of all calls, so the check does not depend on how many flushes they were
    // spread over.
    for (const auto& call : engine.Journal().Calls("SendRemoteMouse")) {
        EXPECT_EQ(call.values.at(0), kAda);
        const std::vector<uint8_t>& bytes = call.records.at(0);
        const size_t before = mouse.size();
        mouse.resize(before + bytes.size() / sizeof(tag_MouseMsg));
        std::memcpy(mouse.data() + before, bytes.data(), bytes.size());
    }
    const struct {
        uint16_t message, x, y;
    } expected[] = {{512, 2500, 2500}, {513, 5000, 5000}, {514, 5000, 5000}};
    ASSERT_EQ(mouse.size(), 3u) << "the press is released when the pointer leaves";
    for (size_t i = 0; i < mouse.size(); ++i) {
        EXPECT_EQ(mouse[i].nMouseMsg, expected[i].message) << i;
        EXPECT_EQ(mouse[i].x, expected[i].x) << i;
        EXPECT_EQ(mouse[i].y, expected[i].y) << i;
    }
    const auto keys = engine.Journal().Calls("SendRemoteKeys");
    EXPECT_EQ(keys.at(0).values.at(0), kAda);
    std::vector<tag_KeyboardMsg> typed(keys.at(0).records.at(0).size() / sizeof(tag_KeyboardMsg));
    std::memcpy(typed.data(), keys.at(0).records.at(0).data(),
                typed.size() * sizeof(tag_KeyboardMsg));
    // Both key events were delivered without running events in between, so a single flush carries
    // them and the first call is enough.
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_EQ(typed[0].message, 256);
    EXPECT_EQ(typed[1].message, 257);
    EXPECT_EQ(typed[0].keyCode, 'Q');
    EXPECT_EQ(typed[0].repeat, 1);
}

// ---- Remote control: the sharer
// ------------------------------------------------------------------------

TEST_F(RemoteControlTest, SharerBuildsTheEntriesOfEachRecordAndLeavesNothingDown) {
    Start();
    ScreenSharingMouseKeyboardAccepter accepter;
    ASSERT_EQ(accepter.GetScreenWidth(), 3840);
    // The flag words, and the position over the whole screen.
    EXPECT_EQ(Flags(accepter.MouseEntries(tag_MouseMsg{513, 0, 0, 0, 0})),
              std::vector<uint32_t>{0xC002});
    EXPECT_EQ(Flags(accepter.MouseEntries(tag_MouseMsg{520, 0, 0, 0, 0})),
              std::vector<uint32_t>{0xC040});
    const std::vector<InputEntry> middle =
        accepter.MouseEntries(tag_MouseMsg{512, 1920, 1080, 0, 0});
    // 1920 / 3840 * 65535 is 32767.5 and the fraction is cut; the height gives the same value.
    EXPECT_EQ(middle.at(0).dx, 32767);
    EXPECT_EQ(middle.at(0).dy, 32767);
    EXPECT_TRUE(accepter.MouseEntries(tag_MouseMsg{523, 5, 5, 0, 0}).empty());
    EXPECT_TRUE(accepter.MouseEntries(tag_MouseMsg{0, 5, 5, 0, 0}).empty());

    struct Case {
        const char* name;
        std::vector<tag_MouseMsg> records;
        std::vector<std::vector<uint32_t>> calls;  // key entries as 0x10000 | virtual key
    };
    const uint32_t ctrl = 0x10000 | 17, shift = 0x10000 | 16;
    // A left press is held back until the next record. With a release or a move it then goes out
    // in one call, so "press then move" gives two calls: press and move, then the release. A
    // second press replaces the first one. Control and Shift are pressed and let go around the
    // entries of each record, so no key stays down between records.
    const Case cases[] = {
        {"press and release in one call",
         {{513, 10, 10, 0, 0}, {514, 10, 10, 0, 0}},
         {{0xC002, 0xC004}}},
        {"press then move",
         {{513, 10, 10, 0, 0}, {512, 20, 10, 0, 0}, {514, 20, 10, 0, 0}},
         {{0xC002, 0xC001}, {0xC004}}},
        {"Control with a click",
         {{513, 10, 10, 0, 1}, {514, 10, 10, 0, 1}},
         {{ctrl, 0xC002, ctrl, ctrl, 0xC004, ctrl}}},
        {"double-click with Shift",
         {{515, 10, 10, 0, 2}},
         {{shift, 0xC002, 0xC004, 0xC002, 0xC004, shift}}},
        {"only the newest press is kept",
         {{513, 10, 10, 0, 0}, {513, 30, 30, 0, 0}, {514, 30, 30, 0, 0}},
         {{0xC002, 0xC004}}},
        {"523 and 0 give nothing", {{523, 10, 10, 0, 0}, {0, 10, 10, 0, 0}}, {}},
        {"right and wheel",
         {{516, 1, 1, 0, 0}, {517, 1, 1, 0, 0}, {522, 1, 1, -240, 0}},
         {{0xC008}, {0xC010}, {0xC800}}},
    };
    for (const Case& c : cases) {
        m_pFake->calls.clear();
        for (const tag_MouseMsg& record : c.records) accepter.SendInputMsg(record);
        std::vector<std::vector<uint32_t>> calls;
        for (const auto& call : m_pFake->calls) calls.push_back(Flags(call));
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_EQ(m_pFake->HeldDown(), std::vector<std::string>{}) << c.name;
        // The held-back press is shared state, so one left over would turn up in the next row.
        EXPECT_TRUE(MouseKeyboardAccepterImpl::PendingPress().empty()) << c.name;
    }
    // Wheel data and the entries' times.
    m_pFake->calls.clear();
    accepter.SendInputMsg(tag_MouseMsg{522, 1, 1, -240, 0});
    EXPECT_EQ(m_pFake->calls.at(0).at(0).mouseData, -240);
    m_pFake->calls.clear();
    accepter.SendInputMsg(tag_MouseMsg{518, 1, 1, 0, 0});
    // A double-click becomes press, release, press, release. The time stands in the entries
    // themselves, 300 in the last one, so they can be sent in one call.
    ASSERT_EQ(m_pFake->calls.at(0).size(), 4u);
    EXPECT_EQ(m_pFake->calls[0][3].time, 300u);
}

TEST_F(RemoteControlTest, SharerTypesKeysThroughTheKeyCodeConversionWithABoundedRepeat) {
    Start();
    ScreenSharingMouseKeyboardAccepter accepter;
    struct Case {
        tag_KeyboardMsg record;
        size_t entries;
        uint16_t vk;
        uint32_t flags;
    };
    // The repeat count comes from the other side and cannot be relied on: below 1 it is taken as
    // 1, above 16 it is cut to 16. Small letters are turned into the virtual key of the capital,
    // and going up is marked by the flag 2.
    const Case cases[] = {
        {{256, 0, 'A', 1, 0}, 1, 'A', 0},           {{257, 0, 'a', 1, 0}, 1, 'A', 2},
        {{256, 0, WXK_LEFT, 3, 0}, 3, 0x25, 1},     {{257, 0, WXK_F5, 1, 0}, 1, 0x74, 2},
        {{256, 0, WXK_RETURN, 0, 0}, 1, 0x0D, 0},    // no repeat: one
        {{256, 0, ' ', -5, 0}, 1, 0x20, 0},          // negative: one
        {{256, 0, '1', 2147483647, 0}, 16, '1', 0},  // far too many: the bound
        {{256, 0, '2', INT32_MIN, 0}, 1, '2', 0},    // 2^31 as it arrives: one
    };
    for (const Case& c : cases) {
        m_pFake->calls.clear();
        // The return value is the number of entries sent. They all go out in one call, however
        // often the key is repeated.
        EXPECT_EQ(accepter.SendInputMsg(c.record), c.entries);
        ASSERT_EQ(m_pFake->calls.size(), 1u);
        ASSERT_EQ(m_pFake->calls[0].size(), c.entries);
        EXPECT_EQ(m_pFake->calls[0][0].type, InputEntry::kKeyboard);
        EXPECT_EQ(m_pFake->calls[0][0].virtualKey, c.vk);
        EXPECT_EQ(m_pFake->calls[0][0].flags, c.flags);
    }
    m_pFake->calls.clear();
    EXPECT_EQ(accepter.SendInputMsg(tag_KeyboardMsg{256, 0, WXK_NONE, 1, 0}), 0u)
        << "a key without a code";
    EXPECT_TRUE(m_pFake->calls.empty());
    // Input the injector could not send does not count as sent.
    m_pFake->failing = true;
    EXPECT_EQ(accepter.SendInputMsg(tag_KeyboardMsg{256, 0, 'A', 1, 0}), 0u);
}

TEST_F(RemoteControlTest, PresenterGuardAndTheBoundOfOneBatch) {
    Start();
    ConfStateHolder* state = ConfStateHolder::Instance();
    state->SetAppShareOn(true);
    state->SetAppShareUserId(kSelf);
    ASSERT_TRUE(m_pFrame->GetSelf()->IsPresenter());
    const tag_MouseMsg batch[] = {
        {512, 5000, 5000, 0, 0}, {513, 5000, 5000, 0, 0}, {514, 5000, 5000, 0, 0}};
    {
        ScreenSharingMouseKeyboardAccepter accepter;
        accepter.ReplayMouseEvents(batch, 3);
    }
    // The local user is the presenter here and keeps the mouse: the move is carried out, and the
    // press and everything after it are dropped.
    ASSERT_EQ(m_pFake->calls.size(), 1u) << "stops at the first left press";
    EXPECT_EQ(Flags(m_pFake->calls[0]), std::vector<uint32_t>{0xC001});
    // Into the share rectangle (800 x 600 by default), never beyond it.
    const wxRect shareRect = m_pFrame->GetVideoRect();
    // The largest permitted position, worked out as the accepter does: from pixels to the range of
    // 65535 over the 3840 of the screen. GetRight lies below x for an empty rectangle, hence the
    // max.
    const int rightmost =
        static_cast<int>(std::max(shareRect.GetRight(), shareRect.x) * 65535.0 / 3840);
    m_pFake->calls.clear();
    // Far above 10000, the highest regular position, so it has to be brought back to the edge of
    // the shared area.
    const tag_MouseMsg beyond{512, 65535, 65535, 0, 0};
    {
        ScreenSharingMouseKeyboardAccepter accepter;
        accepter.ReplayMouseEvents(&beyond, 1);
    }
    ASSERT_EQ(m_pFake->calls.size(), 1u);
    EXPECT_LE(m_pFake->calls[0][0].dx, rightmost);

    // Ten thousand records from outside: one bounded batch.
    state->SetAppShareUserId(kAda);
    const std::vector<tag_MouseMsg> flood(10000, tag_MouseMsg{512, 100, 100, 0, 0});
    m_pFake->calls.clear();
    {
        ScreenSharingMouseKeyboardAccepter accepter;
        // A record may turn into more than one entry, for example a move with a held-back press,
        // so the limit is two for each accepted record.
        EXPECT_LE(accepter.ReplayMouseEvents(flood.data(), static_cast<int>(flood.size())),
                  static_cast<size_t>(2 * MouseKeyboardAccepterImpl::kMaxRecordsPerBatch));
        // Combines both limits: too many records, each with a far too large repeat count. The
        // product of the two bounds is the most that can be sent.
        const std::vector<tag_KeyboardMsg> keys(10000, tag_KeyboardMsg{256, 0, 'A', 2147483647, 0});
        EXPECT_LE(accepter.ReplayKeyEvents(keys.data(), static_cast<int>(keys.size())),
                  static_cast<size_t>(MouseKeyboardAccepterImpl::kMaxRecordsPerBatch *
                                      MouseKeyboardAccepterImpl::kMaxRepeat));
    }
    EXPECT_NE(popup_test::LogText().find("batch of 10000 records cut to"), std::string::npos);
}

TEST_F(RemoteControlTest, StandInInputReachesTheDesktopOnlyFromTheControllingParticipant) {
    SimulatedEngine& engine = Start();
    ASSERT_TRUE(engine.Join(6, "C6||Bob"));
    // Control goes to user 5 alone; user 6 is in the room to send input without having it.
    ASSERT_TRUE(engine.SetScreenControl(kAda, 1) == 0);
    Settle(engine);
    UserCollection::Instance()->Reload();
    const std::vector<tag_MouseMsg> click = {
        {512, 5000, 5000, 0, 0}, {513, 5000, 5000, 0, 0}, {514, 5000, 5000, 0, 0}};
    const std::vector<tag_KeyboardMsg> keys = {{256, 0, 'H', 1, 0}, {257, 0, 'H', 1, 0}};

    // No local share: refused even from Ada.
    ASSERT_TRUE(engine.RemoteMouse(kAda, click));
    Settle(engine);
    EXPECT_TRUE(m_pFake->calls.empty());
    EXPECT_NE(popup_test::LogText().find("remote input from user 5 dropped: no local share runs"),
              std::string::npos);

    // The local screen share runs: Ada's click and keys arrive, in pixels of
    // the capture size (1280 x 720 in the stand-in) over the 3840 screen.
    ConfStateHolder::Instance()->m_nLocalScreenShareState = 2;
    ASSERT_TRUE(engine.RemoteMouse(kAda, click));
    ASSERT_TRUE(engine.RemoteKeys(kAda, keys));
    Settle(engine);
    // The move, the press with its release, the key down and the key up, four calls in all.
    ASSERT_EQ(m_pFake->calls.size(), 4u);
    EXPECT_EQ(Flags(m_pFake->calls[0]), std::vector<uint32_t>{0xC001});
    EXPECT_EQ(Flags(m_pFake->calls[1]), (std::vector<uint32_t>{0xC002, 0xC004}));
    // 5000 of 10000 over the capture width of 1280 is pixel 640; over the 3840 of the screen that
    // is 640 * 65535 / 3840, or 10922 after cutting.
    EXPECT_EQ(m_pFake->calls[1][0].dx, static_cast<int>(640 * 65535.0 / 3840));
    EXPECT_EQ(m_pFake->calls[2].at(0).virtualKey, 'H');
    EXPECT_EQ(m_pFake->calls[3].at(0).flags, InputEntry::kKeyUp);
    EXPECT_EQ(m_pFake->HeldDown(), std::vector<std::string>{});

    // Bob holds no control: refused, with its line.
    m_pFake->calls.clear();
    ASSERT_TRUE(engine.RemoteMouse(6, click));
    ASSERT_TRUE(engine.RemoteKeys(6, keys));
    Settle(engine);
    EXPECT_TRUE(m_pFake->calls.empty());
    EXPECT_NE(popup_test::LogText().find(
                  "remote input from user 6 dropped: the sender does not hold screen control"),
              std::string::npos);
}

// The local application share: Ada's keys drive the desktop only while she
// holds control (presenting gives none) and the focused window lies in the
// shared area; anything else would type into the local user's other windows.
TEST_F(RemoteControlTest, ApplicationShareKeysNeedControlAndTheFocusInTheSharedArea) {
    SimulatedEngine& engine = Start();
    // Makes user 5 the presenter without giving control, so that the first row can show that the
    // role alone is not enough.
    ASSERT_TRUE(engine.MakePresenter(kAda));
    Settle(engine);
    ConfStateHolder* state = ConfStateHolder::Instance();
    state->SetAppShareOn(true);
    state->SetAppShareUserId(kSelf);
    m_frameView.m_shareWindowRect = wxRect(200, 150, 800, 600);
    const wxRect area = m_pFrame->GetVideoRect();
    const std::vector<tag_KeyboardMsg> typed = {{256, 0, 'H', 1, 0}, {257, 0, 'H', 1, 0}};
    struct Case {
        const char* name;
        bool control;
        wxRect focus;  // empty: no focused window
        size_t calls;
        const char* line;
    };
    const Case cases[] = {
        {"the presenter without control", false, area, 0,
         "remote input from user 5 dropped: the sender does not hold screen control"},
        {"no focused window", true, wxRect(), 0,
         "remote keys of user 5 dropped: the focus is outside the shared area"},
        {"focus beside the area", true, wxRect(area.GetRight() + 50, area.y, 300, 200), 0,
         "remote keys of user 5 dropped: the focus is outside the shared area"},
        {"focus inside the area", true,
         wxRect(area.x + 10, area.y + 10, area.width / 2, area.height / 2), 2, nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(engine.SetScreenControl(kAda, c.control ? 1 : 0), 0);
        Settle(engine);
        // For the row without a focused window all four values are 0; the key must then be
        // refused, as there is no telling where it would go.
        m_pFake->focusX = c.focus.x;
        m_pFake->focusY = c.focus.y;
        m_pFake->focusWidth = c.focus.width;
        m_pFake->focusHeight = c.focus.height;
        m_pFake->calls.clear();
        // The log grows over the rows, and two of them expect the same line. Searching from here
        // on finds only what this row has written.
        const size_t before = popup_test::LogText().size();
        ASSERT_TRUE(engine.RemoteKeys(kAda, typed));
        Settle(engine);
        // Key down and key up are two calls when the input is accepted, and none are made
        // otherwise.
        EXPECT_EQ(m_pFake->calls.size(), c.calls) << c.name;
        if (c.line != nullptr) {
            EXPECT_NE(popup_test::LogText().find(c.line, before), std::string::npos) << c.name;
        }
    }
    EXPECT_EQ(m_pFake->HeldDown(), std::vector<std::string>{});
}

// Keys the controlling participant holds down go up when the input is no
// longer his, whatever ends it; a key left down would stay down on the
// local desktop.
TEST_F(RemoteControlTest, HeldKeysGoUpWhenControlOrTheShareEnds) {
    SimulatedEngine& engine = Start();
    ASSERT_TRUE(engine.Join(6, "C6||Bob"));
    Settle(engine);
    ConfStateHolder* state = ConfStateHolder::Instance();
    struct Case {
        const char* name;
        uint16_t holder;
        std::function<void()> end;
    };
    // Three ways to lose the input: control is withdrawn, the share ends, or the holder leaves the
    // room. Each must release the keys without any further message from the holder.
    const Case cases[] = {
        {"control taken back", kAda, [&] { ASSERT_EQ(engine.SetScreenControl(kAda, 0), 0); }},
        {"the screen share stopped", kAda, [&] { m_pMisc->StopScreenShare(); }},
        {"the holder left", 6, [&] { ASSERT_TRUE(engine.Leave(6)); }},
    };
    for (const Case& c : cases) {
        // The holder's leave comes last: both are still in the room here.
        for (int id : {kAda, 6}) ASSERT_EQ(engine.SetScreenControl(id, id == c.holder ? 1 : 0), 0);
        // Set again in each round, because the second case stops the share.
        state->m_nLocalScreenShareState = 2;
        Settle(engine);
        m_pFake->calls.clear();
        // Two keys go down and no release is ever sent, so whatever lets them go has to come from
        // the local side.
        ASSERT_TRUE(engine.RemoteKeys(c.holder, {{256, 0, WXK_SHIFT, 1, 0}, {256, 0, 'Q', 1, 0}}));
        Settle(engine);
        ASSERT_EQ(m_pFake->HeldDown(), (std::vector<std::string>{"key 16", "key 81"})) << c.name;
        // The accepter keeps its own list of keys that are down, in the order they were pressed;
        // it is what tells it which ones to release. 16 is Shift and 81 is Q.
        EXPECT_EQ(MouseKeyboardAccepterImpl::HeldKeys(), (std::vector<uint16_t>{16, 81})) << c.name;
        const size_t before = popup_test::LogText().size();
        c.end();
        Settle(engine);
        EXPECT_EQ(m_pFake->HeldDown(), std::vector<std::string>{}) << c.name;
        EXPECT_TRUE(MouseKeyboardAccepterImpl::HeldKeys().empty()) << c.name;
        EXPECT_NE(popup_test::LogText().find(
                      "2 keys of user " + std::to_string(c.holder) + " let go", before),
                  std::string::npos)
            << c.name;
    }
}

TEST_F(RemoteControlTest, RequestToControlAsksWithTheUsersName) {
    Start();
    Post(new TAbsMesssageArg<IntArgs>(kMsgRequestUserToStartScreenSharing, IntArgs(kAda)));
    EXPECT_TRUE(m_frameView.Has("Invitation 2"));
    ASSERT_EQ(m_frameView.m_invitations.size(), 1u);
    // Asks the model for the name and does not write it out, so the expected text follows the
    // rules for shown names.
    wxString name;
    m_pFrame->GetUser(kAda)->GetDisplayName(name);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(m_frameView.m_invitations[0].first,
              U8(name) + " is asking to control your computer screen, approve?");
    // The user's id goes along with the text, so the answer can be assigned to the person who
    // asked.
    EXPECT_EQ(m_frameView.m_invitations[0].second, kAda);
    // An unknown user is asked about too, with an empty name.
    Post(new TAbsMesssageArg<IntArgs>(kMsgRequestUserToStartScreenSharing, IntArgs(77)));
    ASSERT_EQ(m_frameView.m_invitations.size(), 2u);
    EXPECT_EQ(m_frameView.m_invitations[1].first,
              " is asking to control your computer screen, approve?");
}

// Without a display the injector injects nothing and says so, and the
// replay counts nothing as sent.
TEST(InputInjection, WithoutADisplayNothingIsInjectedOrCounted) {
    const char* display = std::getenv("DISPLAY");
    // Copied, because the pointer from getenv may become invalid when the variable is changed.
    const std::string kept = display != nullptr ? display : "";
    ::setenv("DISPLAY", ":93517", 1);
    std::unique_ptr<v7::platform::IInputInjector> none = v7::platform::MakeXTestInputInjector();
    // Put back right after the injector is made, so only its creation sees the unusable display
    // and later tests keep theirs. The test relies on the connection being tried at creation.
    if (display != nullptr)
        ::setenv("DISPLAY", kept.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
    int width = 0, height = 0;
    EXPECT_FALSE(none->ScreenSize(width, height));
    InputEntry move;
    move.flags = InputEntry::kAbsolute | InputEntry::kMove;
    // Zero, although two entries were handed in: the count is of what was injected, not of what
    // was asked for.
    EXPECT_EQ(none->Send({move, move}), 0u);
    std::unique_ptr<v7::platform::IInputInjector> previous =
        v7::platform::InstallInputInjector(std::move(none));
    {
        // A press left over from elsewhere would be added to the records sent here.
        MouseKeyboardAccepterImpl::PendingPress().clear();
        ScreenSharingMouseKeyboardAccepter accepter;
        EXPECT_EQ(accepter.GetScreenWidth(), 0);
        EXPECT_EQ(accepter.SendInputMsg(tag_KeyboardMsg{256, 0, 'A', 1, 0}), 0u);
        EXPECT_EQ(accepter.SendInputMsg(tag_MouseMsg{512, 10, 10, 0, 0}), 0u);
    }
    // Puts the earlier injector back after the accepter is gone, so the rest of the run does not
    // go on with one that sends nothing.
    v7::platform::InstallInputInjector(std::move(previous));
}

}  // namespace

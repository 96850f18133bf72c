#pragma once
// What the video panel tests share: the participant tests' conference on the
// engine stand-in, with a real video panel model (its two permission hooks
// noted) joined to a test panel that keeps the cells.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cell_video_view.h"
#include "participant_test_env.h"
#include "logic/abs_conf_mode.h"
#include "logic/video_panel_model.h"
#include "logic/video_rotation.h"

namespace video_test {

using namespace participant_test;
using Values = std::vector<std::vector<int64_t>>;

// The model with the media the mode permits the own user noted.
class HookedVideoPanelModel : public VideoPanelModel {
public:
    void OnAudioPermission(IConferenceCommand* command, bool audio, int unused) override {
        m_hooks.push_back(std::string("Audio ") + (command != nullptr ? "" : "- ") +
                          (audio ? "1" : "0") + " " + std::to_string(unused));
    }
    void OnVideoPermission(IConferenceCommand* command, int channel, bool video,
                           int unused) override {
        m_hooks.push_back("Video " + std::string(command != nullptr ? "" : "- ") +
                          std::to_string(channel) + " " + (video ? "1" : "0") + " " +
                          std::to_string(unused));
    }
    std::vector<std::string> m_hooks;
};

class VideoPanelTest : public ParticipantTest {
protected:
    void TearDown() override {
        m_videoPresentation.Detach(0);
        m_pVideo.reset();
        ParticipantTest::TearDown();
    }

    // The conference in the mode with the local user (1; host when
    // moderator), the video panel's model joined to the test panel in the
    // layout and holding the mode's object; journal and views empty.
    SimulatedEngine& StartPanel(bool moderator, int mode, int layout = 10307,
                                bool dispatch = false) {
        Session().SetConfMode(mode);
        SimulatedEngine& engine = Start(moderator, mode, dispatch);
        State().SetVideoDeviceStarted(true);
        State().SetAudioDeviceStarted(true);
        State().SetViewId(layout);
        m_pPanel = new CellVideoView(MakeParent());
        m_pPanel->SetLayout(layout);
        m_pVideo = std::make_unique<HookedVideoPanelModel>();
        m_videoPresentation.Init(m_pPanel, m_pVideo.get());
        m_pVideo->CreateHostControlNtf();
        Clear(engine);
        return engine;
    }
    // Participants with their cameras on, in the room and in the collection.
    void Join(SimulatedEngine& engine, std::initializer_list<uint16_t> ids) {
        for (uint16_t id : ids) EXPECT_TRUE(engine.Join(id, "User " + std::to_string(id)));
        Reload(engine);
    }
    // Shows the user's first camera the way the engine's lists and
    // activations do: placed in the cell, opened, activated.
    void Show(int userId, int cell) {
        m_pVideo->PlaceUserVideo(userId, 0, true, cell);
        m_pVideo->ActivateVideoNtf(userId, 0);
    }

    VideoWnd* Window(int userId, int channel = 0) const {
        return m_pVideo->FindWindow(VideoPanelModel::Key(userId, channel));
    }
    static std::vector<int> Users(VideoWndList& list) {
        std::vector<int> users;
        for (auto it = list.Begin(); it != list.End(); ++it) users.push_back((*it)->GetUserId());
        return users;
    }
    std::vector<int> Shown() { return Users(m_pVideo->GetShownList()); }
    std::vector<int> Waiting() { return Users(m_pVideo->GetWaitingList()); }
    std::vector<int> Opened() { return Users(m_pVideo->GetOpenedList()); }

    CellVideoView* m_pPanel = nullptr;  // a child of its frame
    std::unique_ptr<HookedVideoPanelModel> m_pVideo;
    VideoPanelPresentation m_videoPresentation;
};

}  // namespace video_test

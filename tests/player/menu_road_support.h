// The player's main frame as a user meets it, over recordings the sample script made:
// opened from the command line and playing, its engine a fake one that notes the media
// it was given, its boxes and file dialogs answered by the test, every road taken by the
// frame's own menu and tool commands.
#pragma once

#include <gtest/gtest.h>

#include <wx/weakref.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/lumora_player_frame.h"
#include "app/navigator_chapter_source.h"
#include "app/player_prompts.h"
#include "config/message_box.h"
#include "fake_playback_engine.h"
#include "trim/video_trim_dialog.h"

namespace menu_road {

// The fake engine with the file names of the media it opened, in order.
class MediaNotingEngine : public player_test::FakePlaybackEngine {
public:
    bool OpenPrimary(const wxString& path) override;
    bool OpenSecondary(const wxString& path) override;
    // "primary c1_left.mp4", "secondary c1_right.mp4", ...
    std::vector<std::string> Opened();
    void ClearOpened();

private:
    std::mutex m_lock;  // guards m_opened
    std::vector<std::string> m_opened;
};

// The frame's questions: noted, answered from a script (Cancel when it runs out).
class ScriptedPrompts : public PlayerPrompts {
public:
    int MessageBox(wxWindow*, const wxString& text, const wxString& caption, long style) override;
    void AboutBox(const wxAboutDialogInfo&) override {}
    wxString ChooseFile(wxWindow*, const wxString& message, const wxString& wildcard,
                        long style) override;
    std::deque<int> answers;
    std::deque<std::string> files;
    std::vector<std::string> asked;
};

// The player's message boxes (ShowMessage), noted.
class NotedBoxes : public IMessageBox {
public:
    NotedBoxes();
    ~NotedBoxes() override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    std::vector<std::string> shown;
};

class FrameRoadTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The frame with the recording named on its command line, opened and playing its
    // first chapter.
    void OpenRecording(const std::string& zyph);
    // A menu or tool command of the frame, as the item sends it.
    void Send(int id, int value = 0);
    // Plays the chapter at that position through Play > Jump To Chapter, and waits until
    // it is the current one with its media open.
    void GoToChapter(int position);
    std::filesystem::path WorkDir() const;
    // info.xml of the work folder as it is on disk.
    std::string DiskInfo() const;

    ScriptedPrompts m_prompts;
    NotedBoxes m_boxes;
    NavigatorChapterSource m_source;
    VideoTrimming m_trimming;
    MediaNotingEngine* m_engine = nullptr;
    wxWeakRef<LumoraPlayerFrame> m_frame;
};

// The duration ffprobe reads from a file's container, in seconds; -1 when it cannot.
double ProbedSeconds(const std::filesystem::path& file);

// The text of the first element at a slash path below one chapter of an info.xml text
// (the chapter by its ID), or of the recording's own element when chapterId is 0.
std::string ChapterValue(const std::string& infoXml, int chapterId, const std::string& path);
// "start-end" of each scene of the chapter in an info.xml text.
std::vector<std::string> ChapterScenes(const std::string& infoXml, int chapterId);

}  // namespace menu_road

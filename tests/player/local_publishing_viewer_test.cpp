// The sample recording published into a folder with the built viewer and the shipped
// template, then the folder's viewer started as the shell starts it on a screen of the
// test's own: the launcher page sends it on to default.htm, which reads info.xml and lists
// the chapters (a picture in build/test/artifacts/player_local_publishing).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "document/pl7_info_profile.h"
#include "player_test_support.h"
#include "publishing/local_folder_publisher.h"
#include "test_paths.h"
#include "v7_common/program_dir.h"
#include "viewer_process.h"
#include "x_screen.h"

namespace {

namespace fs = std::filesystem;

TEST(PublishedFolderTest, TheViewerShowsTheChaptersOfTheSampleRecording) {
    v7test::XScreen screen;
    std::string error;
    ASSERT_TRUE(screen.Start(error)) << error;

    player_test::TempFolder root;
    const fs::path work = root.Path() / "work";
    const fs::path target = root.Path() / "published";
    fs::create_directories(work);
    fs::create_directories(target);
    ASSERT_EQ(player_test::RunCommand("unzip -q '" + std::string(V7_SAMPLE_RECORDING) + "' -d '" + work.string() + "'")
                  .nStatus,
              0);
    player::PL7InfoProfile document;
    document.SetWorkDir(wxString::FromUTF8(work.string()));
    ASSERT_TRUE(document.Load(wxString::FromUTF8((work / "info.xml").string())));
    v7::common::SetProgramDir(v7test::ProgramDir());
    player::PublishToLocal publisher;
    publisher.SetDocument(&document);
    publisher.SetMessageFunction([](const wxString&, const wxString&) {});
    const bool published = publisher.Publish({{"", "media/c1_left.mp4"}, {"", "media/c2_1.mp4"}},
                                             wxString::FromUTF8(target.string()), "lecture.htm");
    v7::common::SetProgramDir(std::string());
    ASSERT_TRUE(published);

    sorbity_test::ViewerProcess viewer;
    const std::string output = (root.Path() / "output.txt").string();
    ASSERT_TRUE(viewer.Start(screen.Display(), "./lecture.exe", {}, target.string(), output, error)) << error;
    // The launcher page, then default.htm, which names itself after the recording's
    // title once it has read info.xml.
    const std::string& trace = viewer.TracePath();
    EXPECT_TRUE(sorbity_test::WaitForTraceLine(trace, "lecture_files/default.htm", 60000))
        << player_test::ReadFile(trace) << player_test::ReadFile(output);
    EXPECT_TRUE(sorbity_test::WaitForTraceLine(trace, "page titled \"Sample recording\"", 60000))
        << player_test::ReadFile(trace) << player_test::ReadFile(output);
    const std::string pictures = v7test::ArtifactDir("player_local_publishing");
    fs::create_directories(pictures);
    // The list is drawn a moment after the title changes.
    (void)screen.Run("sleep 1");
    EXPECT_TRUE(screen.Screenshot(pictures + "/viewer_chapters.png"));
    viewer.Kill();
}

}  // namespace

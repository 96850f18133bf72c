// The conference client's start-up with ShowAVWizard set runs the built
// devprobe from its program folder, and after "Enter Conference Room" reads
// the devices and values the wizard stored.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <future>
#include <string>

#include "child_process.h"
#include "logic/core/conf_config.h"
#include "frame/meetingdesk_startup.h"
#include "test_paths.h"
#include "x_screen.h"

using meetingdesk::ConfigHolder;

namespace {

TEST(ConferenceStart, TheWizardRunsAndItsChoicesAreRead) {
    v7test::XScreen screen;
    std::string error;
    ASSERT_TRUE(screen.Start(error)) << error;
    v7test::TempDir root;
    const std::string program = root.Path() + "/program";
    const std::string home = root.Path() + "/home";
    const std::string runtime = root.Path() + "/runtime";
    for (const std::string& folder :
         {program, program + "/skin", program + "/skin/sound", home, home + "/.config",
          home + "/Documents", home + "/Documents/Pellinord",
          home + "/Documents/Pellinord/config"}) {
        ::mkdir(folder.c_str(), 0700);
    }
    ::mkdir(runtime.c_str(), 0700);
    root.Write("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    ASSERT_EQ(
        std::system(("cp '" + v7test::ProgramDir() + "/devprobe' '" + program + "/' && cp '" +
                     v7test::ProgramDir() + "/skin/sound/test.snd' '" + program + "/skin/sound/'")
                        .c_str()),
        0);
    const std::string capture = root.Path() + "/capture.raw";
    ASSERT_EQ(
        std::system(
            ("ffmpeg -nostdin -loglevel error -f lavfi -i 'sine=frequency=1000:sample_rate=16000:"
             "duration=1' -ac 1 -f s16le '" +
             capture + "'")
                .c_str()),
        0);
    const std::string general = root.Write("home/Documents/Pellinord/config/general.ini",
                                           "[Conference]\nShowAVWizard=1\nAGCFactor=2.00\n");
    // The wizard is started with the client's own environment.
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("DISPLAY", screen.Display().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("V7_AUDIO_BACKEND", "file", 1);
    ::setenv("V7_AUDIO_FILE_CAPTURE", capture.c_str(), 1);
    ::setenv("V7_AUDIO_FILE_PLAYBACK", (root.Path() + "/played.raw").c_str(), 1);
    ::setenv("V7_TEST_CAMERA", "1", 1);

    auto start = std::async(std::launch::async, [&] {
        return meetingdesk_startup::LoadGeneralCfg(wxString::FromUTF8(general), program);
    });
    std::string window;
    ASSERT_TRUE(v7test::WaitFor(
        [&] {
            const std::string found =
                screen.Run("xdotool search --onlyvisible --name '^Meetingdesk A/V Test$'");
            window = found.substr(0, found.find('\n'));
            return !window.empty() && screen.IsActive(window);
        },
        30000));
    screen.Run("xdotool windowactivate --sync " + window + " key --clearmodifiers Return");
    ASSERT_EQ(start.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(start.get());

    // The file was read before the wizard (its ShowAVWizard started it) and
    // again after it: the wizard's choices are the values. A further read of the
    // unchanged file would show nothing else.
    const meetingdesk::CGeneralConfig& read = ConfigHolder::Instance()->GetGeneral();
    EXPECT_EQ(read.GetVideoCaptureDeviceName(), "Test Pattern Camera");
    EXPECT_EQ(read.GetAudioCaptureDeviceName(), wxString::FromUTF8("Capture file " + capture));
    EXPECT_DOUBLE_EQ(read.GetAGCFactor(), 2.0);
    ConfigHolder::Release();
}

}  // namespace

// The device tester's keys of general.ini: what a file gives when read, what
// a save writes, that everything else of the file stays as it was, and that
// Python's ini reader and the conference client read what the wizard wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/init.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "config/ini_image.h"
#include "logic/core/conf_general_config.h"
#include "device_settings.h"
#include "platform/process/child_program.h"
#include "test_paths.h"
#include "test_temp.h"

namespace {

// Runs once around all tests of the program: a temporary HOME keeps files made there out of the
// user's own, and wx is started for the code that needs it.
class WxBaseEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7-devprobe-settings-XXXXXX");
        // mkdtemp writes the folder's real name over the X characters, so it needs the string's
        // own writable buffer.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_strHome = pattern;
        ::setenv("HOME", pattern.c_str(), 1);
        // HOME is set first, so that wx already finds the temporary folder when it starts.
        ASSERT_TRUE(wxInitialize());
    }
    void TearDown() override {
        wxUninitialize();
        std::system(("rm -rf '" + m_strHome + "'").c_str());
    }

private:
    std::string m_strHome;
};

// googletest owns and deletes the environment. The variable exists only so that the registration
// runs during static initialisation, before the tests start.
[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WxBaseEnvironment);

int ModeOf(const std::string& path) {
    struct stat info {};
    // The mask drops the file type and keeps the permission bits: 0100600 becomes 0600. The -1 for
    // a failed stat equals no possible mode.
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Every "key=value" line of one group, in file order.
std::map<std::string, std::string> GroupValues(const std::string& bytes, const std::string& group) {
    // A key that occurs twice keeps its last value, and a group that occurs twice is merged.
    std::map<std::string, std::string> values;
    std::istringstream in(bytes);
    std::string current;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // In "[Conference]" the bracket closes at index 11, so ten characters are taken from
            // index 1.
            current = line.substr(1, line.find(']') - 1);
        } else if (current == group && line.find('=') != std::string::npos) {
            // Only the first equals sign divides the line, and blanks are kept: "a= b=c" gives key
            // "a" and value " b=c".
            values[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        }
    }
    return values;
}

// Each group's text, header to the next header, by name.
std::map<std::string, std::string> GroupTexts(const std::string& bytes) {
    std::map<std::string, std::string> groups;
    // Text ahead of the first bracket belongs to no group and is left out, so a caller has to
    // compare it separately.
    size_t start = bytes.find('[');
    while (start != std::string::npos) {
        // Looking for the line break together with the bracket keeps a bracket inside a value from
        // starting a group. In "[A]\nx=1\n[B]\n" it is found at 7, so the first text is the 8
        // characters up to and including that line break, and the next group starts at 8.
        const size_t end = bytes.find("\n[", start);
        const std::string text =
            bytes.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
        groups[text.substr(1, text.find(']') - 1)] = text;
        start = end == std::string::npos ? end : end + 1;
    }
    return groups;
}

// The values of the wizard's tests: a camera, a microphone and a speaker with
// names beyond ASCII, and measured processing values.
DeviceSettings MeasuredSettings() {
    DeviceSettings settings;
    settings.bShowAVWizard = false;
    settings.bVideoDisabled = true;
    settings.strVideoCaptureDeviceName = "USB Kamera \xc3\x84";
    settings.strVideoCaptureDeviceIDString = "/dev/v4l/by-id/usb-cam-video-index0";
    settings.strAudioCaptureDeviceName = "Mikrofon (Headset)";
    settings.strAudioCaptureDeviceIDString = "alsa_input.usb-headset.mono";
    settings.strAudioPlaybackDeviceName = "Lautsprecher";
    settings.strAudioPlaybackDeviceIDString = "alsa_output.pci-0000_00_1f.3.analog-stereo";
    settings.dAGCFactor = 1.36;
    settings.dAGCDefault = 10.0;
    settings.nAudioDelay = 120;
    settings.dAECRatio = 0.5;
    return settings;
}

// googletest builds a new fixture for each test, so each one starts with a folder of its own.
class DeviceSettingsTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_folder.Path() + "/" + name; }
    std::string WriteGeneral(const std::string& content) const {
        return m_folder.Write("general.ini", content);
    }
    v7test::TempDir m_folder;
};

TEST_F(DeviceSettingsTest, LoadingGivesTheDefaultsAndTheNumbersTheTextsBeginWith) {
    struct Case {
        const char* name;
        std::optional<std::string> conference;  // the group's lines; none: no file at all
        DeviceSettingsRead read;
        double agcFactor;
        double agcDefault;
        int audioDelay;
        double aecRatio;
        bool showAVWizard;
        bool videoDisabled;
    };
    // Three situations have different defaults. Without a file AGCDefault is 10 and AEC_Ratio 0;
    // in a file that lacks the keys both are 1; a key whose text gives no usable number falls back
    // to 10 and 0 again. Otherwise the number at the start of the text counts, so "120ms" is 120
    // and "2,5" is 2.
    const Case cases[] = {
        {"no general.ini", std::nullopt, DeviceSettingsRead::kNoFile, 1.0, 10.0, 0, 0.0, false,
         false},
        {"a file without the keys", "UseUDP=1\n", DeviceSettingsRead::kRead, 1.0, 1.0, 0, 1.0,
         false, false},
        {"AGCDefault that is no number", "AGCDefault=abc\n", DeviceSettingsRead::kRead, 1.0, 10.0,
         0, 1.0, false, false},
        {"AudioDelay with a unit", "AudioDelay=120ms\n", DeviceSettingsRead::kRead, 1.0, 1.0, 120,
         1.0, false, false},
        {"a blank before the number", "AGCFactor= 1.36\n", DeviceSettingsRead::kRead, 1.36, 1.0, 0,
         1.0, false, false},
        {"booleans 2 and x", "ShowAVWizard=2\nVideoDisabled=x\n", DeviceSettingsRead::kRead, 1.0,
         1.0, 0, 1.0, true, false},
        {"booleans 0 and 1", "ShowAVWizard=0\nVideoDisabled=1\n", DeviceSettingsRead::kRead, 1.0,
         1.0, 0, 1.0, false, true},
        {"AudioDelay beyond 32 bits", "AudioDelay=99999999999\n", DeviceSettingsRead::kRead, 1.0,
         1.0, 0, 1.0, false, false},
        {"decimals that are no finite number", "AGCFactor=nan\nAEC_Ratio=1e999\n",
         DeviceSettingsRead::kRead, 1.0, 1.0, 0, 0.0, false, false},
        {"a decimal comma ends the number", "AGCDefault=2,5\nAEC_Ratio=-0.25\n",
         DeviceSettingsRead::kRead, 1.0, 2.0, 0, -0.25, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("general.ini");
        // Removes the previous case's file. The result is ignored because the first case has none
        // to remove.
        std::remove(path.c_str());
        if (c.conference) WriteGeneral("[Proxy]\nProxyPort=0\n[Conference]\n" + *c.conference);
        DeviceSettings settings;
        // Values set beforehand show that loading resets the structure: the name must come back
        // empty, and the flag must turn false except where the file says 2.
        settings.strVideoCaptureDeviceName = "left over";
        settings.bShowAVWizard = true;
        EXPECT_EQ(LoadDeviceSettings(path, settings), c.read);
        EXPECT_DOUBLE_EQ(settings.dAGCFactor, c.agcFactor);
        EXPECT_DOUBLE_EQ(settings.dAGCDefault, c.agcDefault);
        EXPECT_EQ(settings.nAudioDelay, c.audioDelay);
        EXPECT_DOUBLE_EQ(settings.dAECRatio, c.aecRatio);
        EXPECT_EQ(settings.bShowAVWizard, c.showAVWizard);
        EXPECT_EQ(settings.bVideoDisabled, c.videoDisabled);
        EXPECT_EQ(settings.strVideoCaptureDeviceName, "");
    }
}

TEST_F(DeviceSettingsTest, AFileThatCannotBeReadIsNeitherTakenNorReplaced) {
    // The content is 101 bytes long, well above the limit of 32 set below.
    const std::string path =
        WriteGeneral("[Conference]\nAGCFactor=2.00\nTagName=" + std::string(64, 'x') + "\n");
    const std::string before = v7test::ReadFileText(path);
    CIniImage::SetMaxFileSize(32);
    DeviceSettings settings;
    std::string error;
    EXPECT_EQ(LoadDeviceSettings(path, settings, &error), DeviceSettingsRead::kUnreadable);
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
    // The default and not the file's 2.00, so nothing was taken from the part within the limit.
    EXPECT_DOUBLE_EQ(settings.dAGCFactor, 1.0);
    error.clear();
    // Saving has to fail too: replacing a file it could not read would lose the other groups and
    // keys.
    EXPECT_FALSE(SaveDeviceSettings(path, MeasuredSettings(), true, &error));
    EXPECT_FALSE(error.empty());
    // The limit holds for the whole process. The checks since it was lowered are EXPECT and not
    // ASSERT, so this line is reached even when one fails.
    CIniImage::SetMaxFileSize(CIniImage::kDefaultMaxFileSize);
    EXPECT_EQ(v7test::ReadFileText(path), before);
}

TEST_F(DeviceSettingsTest, SavingMakesThePrivateFoldersAndWritesEveryKeyButTheWizardFlagOnExit) {
    const std::string path = Path("profile/config/general.ini");
    ASSERT_TRUE(SaveDeviceSettings(path, MeasuredSettings(), false));
    EXPECT_EQ(ModeOf(Path("profile")), 0700);
    EXPECT_EQ(ModeOf(Path("profile/config")), 0700);
    EXPECT_EQ(ModeOf(path), 0600);

    // The whole group is compared, so an extra key such as ShowAVWizard fails as well as a missing
    // one. Decimals are written with two places, 10.0 as "10.00", and the delay as a whole number.
    const std::map<std::string, std::string> expected = {
        {"AGCFactor", "1.36"},
        {"AGCDefault", "10.00"},
        {"AudioDelay", "120"},
        {"AEC_Ratio", "0.50"},
        {"VideoDisabled", "1"},
        {"VideoCaptureDeviceName", "USB Kamera \xc3\x84"},
        {"VideoCaptureDeviceIDString", "/dev/v4l/by-id/usb-cam-video-index0"},
        {"AudioCaptureDeviceName", "Mikrofon (Headset)"},
        {"AudioCaptureDeviceIDString", "alsa_input.usb-headset.mono"},
        {"AudioPlaybackDeviceName", "Lautsprecher"},
        {"AudioPlaybackDeviceIDString", "alsa_output.pci-0000_00_1f.3.analog-stereo"},
    };
    EXPECT_EQ(GroupValues(v7test::ReadFileText(path), "Conference"), expected);

    // Entering the conference room writes the flag as well: the box's value, inverted by the
    // caller.
    ASSERT_TRUE(SaveDeviceSettings(path, MeasuredSettings(), true));
    EXPECT_EQ(GroupValues(v7test::ReadFileText(path), "Conference")["ShowAVWizard"], "0");
    DeviceSettings back;
    ASSERT_EQ(LoadDeviceSettings(path, back), DeviceSettingsRead::kRead);
    EXPECT_DOUBLE_EQ(back.dAGCFactor, 1.36);
    EXPECT_EQ(back.strVideoCaptureDeviceName, "USB Kamera \xc3\x84");
    EXPECT_TRUE(back.bVideoDisabled);
}

TEST_F(DeviceSettingsTest, ASaveThatCannotMakeItsFolderFailsWithTheReason) {
    // A plain file in the folder's place makes creation fail even for root, whom missing
    // permissions would not stop.
    m_folder.Write("profile", "a file where the folder belongs");
    std::string error;
    EXPECT_FALSE(
        SaveDeviceSettings(Path("profile/config/general.ini"), MeasuredSettings(), false, &error));
    EXPECT_NE(error.find("profile/config"), std::string::npos) << error;
}

TEST_F(DeviceSettingsTest, TheOtherGroupsOfARealFileKeepTheirBytesAndPythonReadsTheSameValues) {
    const std::string original = v7test::ReadFileText(v7test::SourceDir() + "/config/general.ini");
    ASSERT_FALSE(original.empty());
    // The test works on a copy, so the source tree's file is never written.
    const std::string path = WriteGeneral(original);
    ASSERT_TRUE(SaveDeviceSettings(path, MeasuredSettings(), true));
    const std::string saved = v7test::ReadFileText(path);

    const std::map<std::string, std::string> before = GroupTexts(original);
    const std::map<std::string, std::string> after = GroupTexts(saved);
    // Makes sure that the loop below has groups to compare.
    ASSERT_GT(before.size(), 3u);
    for (const auto& [group, text] : before) {
        if (group == "Conference") continue;
        // A group that has vanished counts as empty text, so it is reported by name and at() does
        // not throw.
        EXPECT_EQ(after.count(group) ? after.at(group) : std::string(), text) << group;
    }
    // Covers the text before the first group, which GroupTexts leaves out.
    EXPECT_EQ(saved.substr(0, saved.find('[')), original.substr(0, original.find('[')));
    // The wizard's keys changed in place; the client's own keys of the group kept their values.
    std::map<std::string, std::string> conferenceBefore = GroupValues(original, "Conference");
    std::map<std::string, std::string> conferenceAfter = GroupValues(saved, "Conference");
    // An unchanged count requires that config/general.ini already holds each key the wizard
    // writes; a key missing there would be added and fail here.
    EXPECT_EQ(conferenceAfter.size(), conferenceBefore.size());
    EXPECT_EQ(conferenceAfter["UseUDP"], conferenceBefore["UseUDP"]);
    EXPECT_EQ(conferenceAfter["AGCFactor"], "1.36");

    // The raw parser leaves percent signs alone, strict rejects a repeated key or group,
    // optionxform keeps the case of the keys, and utf-8-sig accepts a byte order mark.
    const char* script =
        "import configparser, sys\n"
        "p = configparser.RawConfigParser(strict=True)\n"
        "p.optionxform = str\n"
        "p.read(sys.argv[1], encoding='utf-8-sig')\n"
        "for k, v in p.items('Conference'):\n"
        "    sys.stdout.write(k + '=' + v + '\\n')\n";
    const auto result = v7::platform::RunProgramForOutput({"python3", "-c", script, path},
                                                          std::chrono::seconds(60), 1 << 20);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->nExitCode, 0);
    std::map<std::string, std::string> python;
    std::istringstream out(result->strOut);
    for (std::string line; std::getline(out, line);)
        python[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    // Python strips blanks around values and GroupValues does not, so equality also means that no
    // value has blanks at its ends.
    EXPECT_EQ(python, conferenceAfter);
}

TEST_F(DeviceSettingsTest, ACommaLocaleStillWritesAndReadsAPoint) {
    // Copied into a string because a later setlocale call may overwrite the text it returned.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE.UTF-8 locale (locales-all)";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.2f", 1.5);
    EXPECT_STREQ(probe, "1,50");  // the locale is in force

    const std::string path = Path("general.ini");
    const bool saved = SaveDeviceSettings(path, MeasuredSettings(), false);
    DeviceSettings back;
    const DeviceSettingsRead read = LoadDeviceSettings(path, back);
    // The locale is put back before the first ASSERT, which could leave the test. That is why the
    // results wait in variables.
    std::setlocale(LC_ALL, previous.c_str());

    ASSERT_TRUE(saved);
    ASSERT_EQ(read, DeviceSettingsRead::kRead);
    // A comma would do real harm here: "1,36" would be read back as 1.
    EXPECT_EQ(GroupValues(v7test::ReadFileText(path), "Conference")["AGCFactor"], "1.36");
    EXPECT_DOUBLE_EQ(back.dAGCFactor, 1.36);
    EXPECT_DOUBLE_EQ(back.dAECRatio, 0.5);
}

TEST_F(DeviceSettingsTest, TheConferenceClientReadsWhatTheWizardSaved) {
    const std::string path =
        WriteGeneral(v7test::ReadFileText(v7test::SourceDir() + "/config/general.ini"));
    ASSERT_TRUE(SaveDeviceSettings(path, MeasuredSettings(), true));

    meetingdesk::CGeneralConfig client;
    // The client's own configuration class reads the file, so key names and number formats are
    // checked from the other side.
    client.SetFilePath(wxString::FromUTF8(path));
    ASSERT_TRUE(client.ReadConfig());
    EXPECT_EQ(client.GetVideoCaptureDeviceName().utf8_string(), "USB Kamera \xc3\x84");
    EXPECT_EQ(client.GetVideoCaptureDeviceId().utf8_string(),
              "/dev/v4l/by-id/usb-cam-video-index0");
    EXPECT_EQ(client.GetAudioCaptureDeviceName().utf8_string(), "Mikrofon (Headset)");
    EXPECT_EQ(client.GetAudioCaptureDeviceId().utf8_string(), "alsa_input.usb-headset.mono");
    EXPECT_EQ(client.GetAudioPlaybackDeviceName().utf8_string(), "Lautsprecher");
    EXPECT_EQ(client.GetAudioPlaybackDeviceId().utf8_string(),
              "alsa_output.pci-0000_00_1f.3.analog-stereo");
    EXPECT_TRUE(client.GetVideoDisabled());
    // Saving with the flag wrote ShowAVWizard=0, and the client takes it as false.
    EXPECT_FALSE(client.GetShowAVWizard());
    EXPECT_DOUBLE_EQ(client.GetAGCFactor(), 1.36);
    EXPECT_DOUBLE_EQ(client.GetAGCDefault(), 10.0);
    EXPECT_EQ(client.GetAudioDelay(), 120);
    EXPECT_DOUBLE_EQ(client.GetAECRatio(), 0.5);
}

}  // namespace

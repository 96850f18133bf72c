// The machine values that stand in for the installation's registry key.
#include "platform/files/machine_values.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "wennicaster_test_support.h"

using v7::platform::CMachineValues;
using v7::platform::CMachineValuesFile;

namespace {

constexpr const char* kKey = "SOFTWARE\\morv@nex\\7.0";

TEST(MachineValuesFile, ReadsGroupsAndValuesAsTheInstallerWritesThem) {
    // The text opens with a UTF-8 byte order mark and mixes CR LF with bare LF. Its last line has
    // no line end and still counts, as the lookup of "TWICE" shows.
    const auto file = CMachineValuesFile::Parse(
        "\xEF\xBB\xBF; written by the installer\r\n"
        "Stray=before any group\r\n"
        "[SOFTWARE\\morv@nex\\7.0]\r\n"
        "  InstallPath =  /opt/pellinord 7/  \r\n"
        "# a comment\r\n"
        "Empty=\r\n"
        "no equals sign\r\n"
        "[broken\r\n"
        "Lost=1\r\n"
        "[Other]\n"
        "InstallPath=/elsewhere\n"
        "Twice=1\n"
        "twice=2");
    EXPECT_TRUE(file.HasKey(kKey));
    EXPECT_TRUE(file.HasKey("software\\MORV@NEX\\7.0"));  // case does not count
    // Blanks around the name and the value are cut, while the one inside "pellinord 7" stays.
    EXPECT_EQ(file.ReadText(kKey, "installpath"), "/opt/pellinord 7/");
    // An empty value is present and reads as "", which a caller can tell from the nullopt of a
    // missing one.
    EXPECT_EQ(file.ReadText(kKey, "Empty"), "");
    EXPECT_EQ(file.ReadText(kKey, "Stray"), std::nullopt);
    // "[broken" opens no group but still ends the one above it, so "Lost" does not slip into kKey.
    EXPECT_EQ(file.ReadText(kKey, "Lost"), std::nullopt);
    EXPECT_FALSE(file.HasKey("broken"));
    EXPECT_EQ(file.ReadText("Other", "InstallPath"), "/elsewhere");
    // "Twice" and "twice" are one name, and the later line wins within a file.
    EXPECT_EQ(file.ReadText("Other", "TWICE"), "2");
    // A key is matched as a whole name: the parent of a group that exists is no key itself.
    EXPECT_FALSE(file.HasKey("SOFTWARE\\morv@nex"));
}

TEST(MachineValues, TheFirstFileThatHoldsAValueWins) {
    const auto values = CMachineValues::FromTexts({
        "[SOFTWARE\\morv@nex\\7.0]\nLanguage=de\n",
        "[SOFTWARE\\morv@nex\\7.0]\nInstallPath=/program\nLanguage=en\n",
    });
    // The search goes value by value, not file by file: the first text has the group but no
    // InstallPath, so the second one answers.
    EXPECT_EQ(values.ReadText(kKey, "InstallPath"), "/program");
    EXPECT_EQ(values.ReadText(kKey, "Language"), "de");
    EXPECT_EQ(values.ReadText(kKey, "Missing"), std::nullopt);
    EXPECT_FALSE(CMachineValues::FromTexts({}).HasKey(kKey));
}

TEST(MachineValues, LongValuesAreReadWhole) {
    for (size_t length : {200u, 260u, 5000u}) {
        std::string path = "/";
        while (path.size() < length) path += "x";
        const auto values =
            CMachineValues::FromTexts({std::string("[") + kKey + "]\nInstallPath=" + path + "\n"});
        EXPECT_EQ(values.ReadText(kKey, "InstallPath"), path) << length;
    }
}

TEST(MachineValues, FilesComeFromTheXdgFoldersThenTheProgramFolder) {
    using v7::platform::MachineValuesFiles;
    const std::vector<std::string> standard{"/etc/xdg/morvanex/registry.ini",
                                            "/prog/config/registry.ini"};
    EXPECT_EQ(MachineValuesFiles("", "/prog"), standard);
    EXPECT_EQ(MachineValuesFiles("relative:also/relative", "/prog"), standard);
    // "rel" is dropped for being relative, the slashes ending "/b//" are cut, and "/" gives a path
    // with one leading slash.
    EXPECT_EQ(MachineValuesFiles("/a:/b//:rel:/", "/prog"),
              (std::vector<std::string>{"/a/morvanex/registry.ini", "/b/morvanex/registry.ini",
                                        "/morvanex/registry.ini", "/prog/config/registry.ini"}));
    EXPECT_EQ(MachineValuesFiles("/a", ""), std::vector<std::string>{"/a/morvanex/registry.ini"});
}

TEST(MachineValues, MissingUnreadableAndOversizedFilesAreLeftOut) {
    wtest::TempFolder folder;
    const std::string good = wtest::WriteFile(folder / "good.ini", "[K]\nV=good\n");
    std::string big = "[K]\nV=big\n";
    // Ten bytes of text plus the limit make the file ten bytes too long. Were it read, "big" would
    // win, as it is listed before the good file.
    big.append(v7::platform::kMachineValuesFileLimit, ';');
    const std::string oversized = wtest::WriteFile(folder / "big.ini", big);
    ::mkdir((folder / "dir.ini").c_str(), 0700);
    ASSERT_EQ(::mkfifo((folder / "pipe.ini").c_str(), 0600), 0);  // no writer: must not wait
    const CMachineValues values(
        {folder / "missing.ini", oversized, folder / "dir.ini", folder / "pipe.ini", good});
    EXPECT_EQ(values.ReadText("K", "V"), "good");
}

}  // namespace

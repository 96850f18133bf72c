// Whether the session starts the program at log-on, read from the desktop's
// autostart entry.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/desktop/autostart_registration.h"
#include "test_temp.h"

namespace fs = std::filesystem;

namespace {

// Checks both halves of the log-on question: reading a desktop entry's text, and finding the entry
// in the user's configuration folder. The first runs over a table of texts; the second points
// XDG_CONFIG_HOME at a fresh folder and changes one entry step by step. The variable belongs to
// the whole process, so its earlier state is put back at the end.
TEST(DesktopEntry, HiddenOnlyWhenItsMainGroupSaysTrue) {
    struct Case {
        const char* text;
        bool hidden;
    };
    // Spaces and a carriage return around key and value do not matter, but the case of the value
    // does: True hides nothing.
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=lumoraD\n", false},
        {"[Desktop Entry]\nHidden=true\n", true},
        {"[Desktop Entry]\r\n  Hidden = true \r\n", true},
        {"[Desktop Entry]\nHidden=false\n", false},
        {"[Desktop Entry]\nHidden=True\n", false},
        {"[Desktop Entry]\n# Hidden=true\n", false},
        {"[Desktop Action quit]\nHidden=true\n", false},
        {"Hidden=true\n", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(v7::platform::DesktopEntryIsHidden(c.text), c.hidden) << c.text;
}

TEST(AutoStartEntry, RegisteredWhenTheEntryExistsAndIsNotHidden) {
    std::string pattern = v7test::RunTempPath("v7_autostart_XXXXXX");
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string config = pattern;
    const char* before = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the text getenv points to; later the pointer only tells
    // unset from empty.
    const std::string old = before ? before : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    const std::string entry = config + "/autostart/Pellinord7.desktop";
    EXPECT_EQ(v7::platform::AutoStartEntryPath("Pellinord7"), entry);
    EXPECT_FALSE(IsAutoStartRegistered());
    fs::create_directories(config + "/autostart");
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nExec=lumoraD\n";
    EXPECT_TRUE(IsAutoStartRegistered());
    // Opening truncates the file, so nothing of the visible entry remains.
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nHidden=true\n";
    EXPECT_FALSE(IsAutoStartRegistered());
    // A folder of that name is no entry.
    fs::remove(entry);
    fs::create_directories(entry);
    EXPECT_FALSE(IsAutoStartRegistered());

    if (before) {
        ::setenv("XDG_CONFIG_HOME", old.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
    fs::remove_all(config);
}

}  // namespace

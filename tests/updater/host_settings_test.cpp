// The machine's settings of the closing step in the program folder's updater.ini.
#include <gtest/gtest.h>

#include "host_settings.h"
#include "updater_test_support.h"

namespace {

using updater_test::CTempDir;
using updater_test::WriteFile;

// Loads the machine's settings from one path in a fresh folder three times, with no file there,
// with valid keys and with values that must be refused, and compares each result with the built-in
// defaults. A second test puts the rule for unit names to the checker directly.
TEST(HostSettingsTest, KeysOverrideTheDefaultsWithinTheirRanges) {
    CTempDir dir;
    const std::string path = dir.Path() + "/updater.ini";
    UpdaterHostSettings settings = LoadUpdaterHostSettings(path);
    EXPECT_EQ(settings.services.units.at("Schedule Recording Service"),
              "schedule-recording.service");
    EXPECT_FALSE(settings.services.bUserManager);
    EXPECT_EQ(settings.nServiceLimitMillis, 120000);
    EXPECT_EQ(settings.nEndProcessMillis, 10000);

    WriteFile(path,
              "[ScheduleService]\r\nUnit=rec@1.service\r\nUserManager=1\r\nLimitMs=5000\r\n"
              "[Programs]\r\nEndTimeoutMs=250\r\n");
    settings = LoadUpdaterHostSettings(path);
    EXPECT_EQ(settings.services.units.at("Schedule Recording Service"), "rec@1.service");
    EXPECT_TRUE(settings.services.bUserManager);
    EXPECT_EQ(settings.nServiceLimitMillis, 5000);
    EXPECT_EQ(settings.nEndProcessMillis, 250);

    // A refused value falls back to its own default. It is neither clamped nor carried over from
    // the load before: -1 gives 120000, not 0 or 5000, and 99999999 gives 10000, not 250.
    WriteFile(
        path,
        "[ScheduleService]\r\nUnit=--force.service\r\nLimitMs=-1\r\n[Programs]\r\nEndTimeoutMs=99999999\r\n");
    settings = LoadUpdaterHostSettings(path);
    EXPECT_EQ(settings.services.units.at("Schedule Recording Service"),
              "schedule-recording.service");
    EXPECT_EQ(settings.nServiceLimitMillis, 120000);
    EXPECT_EQ(settings.nEndProcessMillis, 10000);
}

TEST(HostSettingsTest, OnlyPlainServiceUnitsAreTaken) {
    for (const char* good :
         {"a.service", "schedule-recording.service", "x@y.service", "a_b:c.service"}) {
        EXPECT_TRUE(IsServiceUnitName(good)) << good;
    }
    // Each name breaks one rule, such as nothing before the suffix, a leading dash, another unit
    // type, or a space, slash or semicolon.
    for (const char* bad :
         {"", ".service", "-a.service", "a.timer", "a b.service", "a/b.service", "a;b.service"}) {
        EXPECT_FALSE(IsServiceUnitName(bad)) << bad;
    }
}

}  // namespace

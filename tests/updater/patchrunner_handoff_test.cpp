// patchrunner's argument vector: the manifest's own wall-clock texts in every
// zone of this machine, the size and digest of the checked file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "patchrunner_handoff.h"

namespace {

// The text is kept even when parsing fails; bValid then records the failure.
PatchTime Time(const std::string& text) {
    PatchTime time;
    time.strText = text;
    time.bValid = ParsePatchTime(text, time.nMillis);
    return time;
}

// The expected arguments carry the manifest's digits with the space turned into an underscore, and
// -at repeats the modification time. 00:30 lies close to midnight, so a conversion to another zone
// could change the date as well as the hour.
TEST(PatchrunnerHandOff, TheTimesAreTheManifestsInEveryZone) {
    PatchFile own;
    own.strName = "updater";
    own.nSize = 1234;
    own.creation = Time("2014-04-23 11:02:29");
    own.lastModification = Time("2014-04-24 00:30:00");
    const std::vector<std::string> expected = {
        "/opt/v7/patchrunner",    "-nupdater", "-ct2014-04-23_11:02:29", "-mt2014-04-24_00:30:00",
        "-at2014-04-24_00:30:00", "-sz1234",   "-donotrestart",          "-donotkilllumora"};
    const char* const saved = std::getenv("TZ");
    // Copied before the loop, since setenv may invalidate the pointer; saved itself is later
    // tested only for null.
    const std::string before = saved ? saved : "";
    for (const char* zone : {"UTC", "America/Los_Angeles", "Asia/Tokyo", "Pacific/Kiritimati"}) {
        SCOPED_TRACE(zone);
        ::setenv("TZ", zone, 1);
        ::tzset();
        // A failed EXPECT_EQ lets the loop go on, so the old TZ is still restored below.
        EXPECT_EQ(PatchrunnerArguments("/opt/v7", "updater", own), expected);
    }
    if (saved) {
        ::setenv("TZ", before.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

// Flags of unreadable or unset times stay in place with nothing after them, and the digest
// argument appears only when there is a digest.
TEST(PatchrunnerHandOff, UnreadableTimesAreEmptyAndADigestIsPassedOn) {
    PatchFile own;
    own.nSize = 0;
    own.creation = Time("yesterday");
    own.strSha256 = "ab12";
    EXPECT_EQ(PatchrunnerArguments("/p", "u", own),
              (std::vector<std::string>{"/p/patchrunner", "-nu", "-ct", "-mt", "-at", "-sz0",
                                        "-sha256ab12", "-donotrestart", "-donotkilllumora"}));
}

}  // namespace

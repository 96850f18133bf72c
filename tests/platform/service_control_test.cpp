// The systemctl back end of the service layer, against a stand-in systemctl
// that records its arguments and reports the unit state it is given.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/process/service_control.h"
#include "test_temp.h"

namespace {

namespace fs = std::filesystem;
using v7::platform::CSystemctlServices;
using v7::platform::ServiceState;

// Gives each test a folder of its own with a shell script in place of systemctl. The script
// appends its arguments to the file "calls" and prints the file "state", so a test sets the answer
// with State() and reads what was asked with Calls().
class SystemctlTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7_systemctl_XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        const std::string script = m_folder + "/systemctl";
        // Each argument is written in its own brackets, so the log shows where one ends: "my unit"
        // as one argument gives [my unit], as two it would give [my][unit]. The bare echo ends the
        // line of each call.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "for a in \"$@\"; do printf '[%s]' \"$a\"; done >> '"
                              << m_folder
                              << "/calls'\n"
                                 "echo >> '"
                              << m_folder
                              << "/calls'\n"
                                 "cat '"
                              << m_folder << "/state'\n";
        ::chmod(script.c_str(), 0755);
        // Tests adjust m_settings further before they build CSystemctlServices from it.
        m_settings.strSystemctl = script;
    }
    void TearDown() override { fs::remove_all(m_folder); }
    // Opening the file truncates it, so the next call of the script sees only this state, in the
    // Key=value lines that "systemctl show" prints.
    void State(const std::string& load, const std::string& active) {
        std::ofstream(m_folder + "/state")
            << "LoadState=" << load << "\nActiveState=" << active << "\n";
    }
    // The log grows over the whole test, so callers search it for one call and don't compare all
    // of it. Before the first call there is no file and the result is empty.
    std::string Calls() const {
        std::ifstream file(m_folder + "/calls");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string m_folder;
    v7::platform::SystemctlSettings m_settings;
};

TEST_F(SystemctlTest, StatesMapAndTheUnitIsPassedAsOneArgument) {
    const struct {
        const char* active;
        ServiceState state;
    } cases[] = {{"active", ServiceState::kRunning},
                 {"activating", ServiceState::kStarting},
                 {"deactivating", ServiceState::kStopping},
                 {"inactive", ServiceState::kStopped},
                 {"failed", ServiceState::kStopped}};
    CSystemctlServices services(m_settings);
    for (const auto& c : cases) {
        State("loaded", c.active);
        ServiceState state = ServiceState::kRunning;
        EXPECT_EQ(services.Query("Schedule Recording Service", state), 0) << c.active;
        EXPECT_EQ(state, c.state) << c.active;
    }
    // The "--" ends the options, so a unit name that starts with a dash can't be taken for one.
    EXPECT_NE(
        Calls().find(
            "[show][--property=LoadState][--property=ActiveState][--][schedule-recording.service]"),
        std::string::npos)
        << Calls();
}

TEST_F(SystemctlTest, StopOfAnInactiveUnitIsNotActiveAndUnknownNamesAreUnavailable) {
    m_settings.bUserManager = true;
    // A shell would split this name at the blanks and run what follows the semicolon; in the log
    // it must stay inside one pair of brackets.
    m_settings.units = {{"Schedule Recording Service", "my unit;rm -rf x.service"}};
    CSystemctlServices services(m_settings);
    State("loaded", "inactive");
    EXPECT_EQ(services.Stop("Schedule Recording Service"), v7::platform::kServiceNotActive);
    State("loaded", "active");
    EXPECT_EQ(services.Stop("Schedule Recording Service"), 0);
    EXPECT_EQ(services.Start("Schedule Recording Service"), 0);
    EXPECT_NE(Calls().find("[--user][stop][--no-block][--][my unit;rm -rf x.service]"),
              std::string::npos)
        << Calls();
    EXPECT_NE(Calls().find("[--user][start][--no-block][--][my unit;rm -rf x.service]"),
              std::string::npos);
    // The active state is the same "inactive" as for a stopped unit; LoadState alone tells that
    // the unit does not exist.
    State("not-found", "inactive");
    ServiceState state;
    EXPECT_EQ(services.Query("Schedule Recording Service", state),
              v7::platform::kServiceUnavailable);
    EXPECT_EQ(services.Stop("Another Service"), v7::platform::kServiceUnavailable);
}

}  // namespace

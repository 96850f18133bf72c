// Real copies of a program with a frame keep one instance per user and name.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "probe_process.h"
#include "test_paths.h"
#include "x_screen.h"
#include "single_instance/checker_client.h"
#include "test_temp.h"

namespace fs = std::filesystem;
namespace si = v7::single_instance;
using namespace std::chrono_literals;

namespace {

// Generous: twenty sanitizer-built GUI programs may start at once on a busy machine.
constexpr auto kStartLimit = 120s;

class SingleInstanceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pScreen = new v7test::XScreen();
        // Open to every local user: one test draws from a process of another user.
        v7test::XScreenOptions options;
        options.width = 1024;
        options.height = 768;
        options.openToEveryone = true;
        if (!s_pScreen->Start(s_strScreenError, options)) {
            delete s_pScreen;
            s_pScreen = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete s_pScreen;
        s_pScreen = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(s_pScreen, nullptr) << s_strScreenError;
        std::string pattern = v7test::RunTempPath("v7_single_instance_XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_runtime = pattern;
        ASSERT_EQ(::chmod(m_runtime.c_str(), 0700), 0);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_runtime, ignored);
    }

    std::vector<std::string> Env() const {
        return {"DISPLAY=" + s_pScreen->Display(), "XDG_RUNTIME_DIR=" + m_runtime,
                "GSETTINGS_BACKEND=memory", "NO_AT_BRIDGE=1"};
    }
    std::unique_ptr<CProcess> StartProbe(const std::vector<std::string>& args) const {
        std::vector<std::string> argv{v7test::TestProgramDir() + "/single_instance_probe"};
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<CProcess>(argv, Env());
    }
    std::string Socket(const std::string& name) const {
        return m_runtime + "/pellinord7/" + name + ".socket";
    }

    // Starts a first copy that minimises itself, and waits until it is minimised.
    std::unique_ptr<CProcess> StartMinimisedFirst(const std::vector<std::string>& extra) const {
        std::vector<std::string> args{"--instance", "RAISE", "--iconize"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto first = StartProbe(args);
        EXPECT_GE(first->WaitForLine("first", kStartLimit), 0);
        EXPECT_GE(first->WaitForLine("iconized", 30s), 0);
        return first;
    }

    static v7test::XScreen* s_pScreen;
    static std::string s_strScreenError;
    std::string m_runtime;
};

v7test::XScreen* SingleInstanceTest::s_pScreen = nullptr;
std::string SingleInstanceTest::s_strScreenError;

TEST_F(SingleInstanceTest, TwentyCopiesStartedAtOnceLeaveExactlyOne) {
    // Each copy starts its toolkit, then waits for the go: all twenty check at once.
    const std::string go = m_runtime + "/go";
    std::vector<std::unique_ptr<CProcess>> copies;
    for (int i = 0; i < 20; ++i)
        copies.push_back(StartProbe({"--instance", "CROWD", "--go-file", go}));
    for (auto& copy : copies) ASSERT_GE(copy->WaitForLine("ready", kStartLimit), 0);
    {
        std::FILE* f = std::fopen(go.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }

    // Watch all of them in turns until every copy has either ended as a second
    // copy or reported itself the first.
    int firsts = 0;
    int seconds = 0;
    std::vector<bool> settled(copies.size(), false);
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (firsts + seconds < 20 && std::chrono::steady_clock::now() < deadline) {
        for (size_t i = 0; i < copies.size(); ++i) {
            if (settled[i]) continue;
            ASSERT_TRUE(copies[i]->Started());
            const int status = copies[i]->WaitForExit(10ms);
            if (status == 3) {
                EXPECT_EQ(copies[i]->Lines(), (std::vector<std::string>{"ready", "second"}));
                ++seconds;
                settled[i] = true;
            } else if (status != -1000) {
                ADD_FAILURE() << "a copy ended with status " << status;
                settled[i] = true;
            } else if (copies[i]->WaitForLine("first", 0ms) >= 0) {
                ++firsts;
                settled[i] = true;
            }
        }
    }
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(seconds, 19);
}

TEST_F(SingleInstanceTest, SecondStartBringsTheMinimisedFirstToTheFront) {
    auto first = StartMinimisedFirst({});
    const size_t before = first->Lines().size();

    auto second = StartProbe({"--instance", "RAISE"});
    EXPECT_EQ(second->WaitForExit(kStartLimit), 3);
    EXPECT_EQ(second->Lines(), std::vector<std::string>{"second"});
    EXPECT_GE(first->WaitForLine("active iconized=0", 30s, before), 0);
    // The poked copy still ends cleanly, its name given up.
    EXPECT_EQ(first->Stop(60s), 0);
    EXPECT_FALSE(fs::exists(Socket("RAISE")));
}

TEST_F(SingleInstanceTest, AQuietFirstCopyIsNotBroughtForward) {
    auto first = StartMinimisedFirst({"--quiet"});
    const size_t before = first->Lines().size();

    auto second = StartProbe({"--instance", "RAISE"});
    EXPECT_EQ(second->WaitForExit(kStartLimit), 3);
    // The poke has been sent when the second copy ends; give the first the time
    // a raise takes, then look: nothing may have come forward.
    first->WaitForLine("active iconized=0", 3s, before);
    for (size_t i = before; i < first->Lines().size(); ++i) {
        EXPECT_NE(first->Lines()[i].rfind("active", 0), 0u) << first->Lines()[i];
    }
}

TEST_F(SingleInstanceTest, AnotherTopicIsRefusedAndRaisesNothing) {
    auto first = StartMinimisedFirst({});
    const size_t before = first->Lines().size();

    EXPECT_EQ(si::CCheckerClient().Poke(Socket("RAISE"), "other-topic"), si::PokeResult::Refused);
    EXPECT_EQ(si::CCheckerClient().Poke(Socket("RAISE"), ""), si::PokeResult::Refused);
    first->WaitForLine("active iconized=0", 3s, before);
    for (size_t i = before; i < first->Lines().size(); ++i) {
        EXPECT_NE(first->Lines()[i].rfind("active", 0), 0u) << first->Lines()[i];
    }
    // The server still answers the right topic afterwards.
    EXPECT_EQ(si::CCheckerClient().Poke(Socket("RAISE"), si::kCheckerTopic),
              si::PokeResult::Delivered);
    EXPECT_GE(first->WaitForLine("active iconized=0", 30s, before), 0);
}

TEST_F(SingleInstanceTest, NothingAnswersWhereNoFirstCopyListens) {
    EXPECT_EQ(si::CCheckerClient().Poke(Socket("NOBODY_HERE"), si::kCheckerTopic),
              si::PokeResult::Unreachable);
    // A plain file in place of the socket is not talked to either.
    fs::create_directories(m_runtime + "/pellinord7");
    {
        std::FILE* f = std::fopen(Socket("PLAIN").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    EXPECT_EQ(si::CCheckerClient().Poke(Socket("PLAIN"), si::kCheckerTopic),
              si::PokeResult::Unreachable);
}

// A copy of the probe that another user may run: the build folder may lie below
// a folder only its owner can enter (a checkout in a private temporary folder).
class SharedProbeCopy {
public:
    SharedProbeCopy() {
        std::string folder = v7test::RunTempPath("v7-probe-XXXXXX");
        if (::mkdtemp(folder.data()) == nullptr) return;
        m_folder = folder;
        fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
        const std::string copy = m_folder + "/single_instance_probe";
        std::error_code error;
        fs::copy_file(v7test::TestProgramDir() + "/single_instance_probe", copy, error);
        if (!error) m_path = copy;
    }
    ~SharedProbeCopy() {
        std::error_code ignored;
        if (!m_folder.empty()) fs::remove_all(m_folder, ignored);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_folder;
    std::string m_path;
};

TEST_F(SingleInstanceTest, AnotherUsersProcessNeitherSeesNorPokesTheInstance) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to start a process as nobody";
    const SharedProbeCopy probe;
    ASSERT_FALSE(probe.Path().empty());
    auto first = StartMinimisedFirst({});
    const size_t before = first->Lines().size();

    // The same name started as another user is a first copy of its own.
    auto other = std::make_unique<CProcess>(
        std::vector<std::string>{"/usr/sbin/runuser", "-u", "nobody", "--", probe.Path(),
                                 "--instance", "RAISE"},
        Env());
    EXPECT_GE(other->WaitForLine("first", kStartLimit), 0);
    other->Terminate();
    std::error_code ignored;
    fs::remove_all("/tmp/pellinord7-65534", ignored);

    // Nor can it reach the socket when it names it.
    auto poke = std::make_unique<CProcess>(
        std::vector<std::string>{"/usr/sbin/runuser", "-u", "nobody", "--", probe.Path(), "--poke",
                                 Socket("RAISE"), si::kCheckerTopic},
        Env());
    EXPECT_EQ(poke->WaitForExit(kStartLimit), 0);
    EXPECT_EQ(poke->Lines(), std::vector<std::string>{"unreachable"});

    first->Drain();
    for (size_t i = before; i < first->Lines().size(); ++i) {
        EXPECT_NE(first->Lines()[i].rfind("active", 0), 0u) << first->Lines()[i];
    }
}

}  // namespace

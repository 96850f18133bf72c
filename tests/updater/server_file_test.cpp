// server.ini and schedule.ini as the updater reads them and stores a given server.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "account/secret/text_scrambler.h"
#include "updater_config.h"
#include "updater_config_test_access.h"
#include "updater_test_support.h"

using namespace updater_test;

namespace {

// Puts small ini files into a folder of the test's own, lets the one UpdaterConfig instance load
// or save them, and compares the outcome. A save takes its server from the preceding SetServer
// call, so the two run in that order. Saved files are mostly read back through CrudiniGet or as
// raw bytes, so that a mistake shared by the updater's reader and writer would still show. The
// instance outlives a test, which is why the fixture resets it on both sides.
const char kNoServers[] = "[Servers]\r\nCount=0\r\nDefault=0\r\n[Other]\r\nKeep=yes\r\n";
const char kOneServer[] =
    "[Servers]\r\nCount=1\r\nDefault=1\r\n"
    "[Server1]\r\nIP=one.example\r\nName=One\r\nUser=alice\r\nPassword=secretletters\r\nSSL=0\r\n";
// Default points at the middle server, so a reader that just takes the first or the last one gets
// the wrong name. The closing note is no key at all and survives only if a save keeps text it does
// not use.
const char kThreeServers[] =
    "[Servers]\r\nCount=3\r\nDefault=2\r\n"
    "[Server1]\r\nIP=one.example\r\nName=One\r\n"
    "[Server2]\r\nIP=two.example:8080\r\nName=Two\r\nUser=bob\r\n"
    "[Server3]\r\nIP=three.example\r\nName=Three\r\n"
    "; the user's own note\r\n";

class ServerFileTest : public ::testing::Test {
protected:
    void SetUp() override { UpdaterConfigTestAccess::Reset(); }
    void TearDown() override { UpdaterConfigTestAccess::Reset(); }
    std::string Path() const { return m_dir.Path() + "/server.ini"; }
    // A missing group or key gives nullopt, while a key with nothing after the equals sign gives
    // an empty string. The tests rely on that difference.
    std::optional<std::string> Get(const std::string& group, const std::string& key) const {
        return CrudiniGet(Path(), group, key);
    }
    CTempDir m_dir;
};

TEST_F(ServerFileTest, AFileWithoutServersGetsTheGivenOneAsTheOnlyServer) {
    WriteFile(Path(), kNoServers);
    // The second argument is the SSL choice, the third says whether the server may be stored; with
    // false there, SaveServers refuses.
    UpdaterConfig::Instance().SetServer("new.example", true, true);
    ASSERT_TRUE(UpdaterConfig::Instance().SaveServers(Path()));
    EXPECT_EQ(Get("Servers", "Count"), "1");
    EXPECT_EQ(Get("Servers", "Default"), "1");
    EXPECT_EQ(Get("Server1", "IP"), "new.example");
    EXPECT_EQ(Get("Server1", "SSL"), "1");
    // Comparing with "" also requires the key to exist, since nullopt would not be equal: the new
    // group gets these keys, left empty.
    for (const char* key : {"Description", "Company", "User", "Password", "Name"}) {
        EXPECT_EQ(Get("Server1", key), "") << key;
    }
    EXPECT_EQ(Get("Other", "Keep"), "yes");
}

TEST_F(ServerFileTest, ListedServersStayAndTheGivenOneIsAddedAsDefault) {
    // The first element spells out its pair type because the type of the braced list is deduced
    // from it; the second then converts to it.
    for (const auto& [file, count] :
         {std::pair<const char*, int>{kOneServer, 1}, {kThreeServers, 3}}) {
        WriteFile(Path(), file);
        UpdaterConfig::Instance().SetServer("new.example", false, true);
        ASSERT_TRUE(UpdaterConfig::Instance().SaveServers(Path()));
        // The new group takes the next number: one listed server gives Server2, three give
        // Server4, and both Count and Default move to that number.
        const std::string added = "Server" + std::to_string(count + 1);
        EXPECT_EQ(Get("Servers", "Count"), std::to_string(count + 1));
        EXPECT_EQ(Get("Servers", "Default"), std::to_string(count + 1));
        EXPECT_EQ(Get(added, "IP"), "new.example");
        EXPECT_EQ(Get(added, "SSL"), "0");
        EXPECT_EQ(Get("Server1", "IP"), "one.example");
        EXPECT_EQ(Get("Server1", "Name"), "One");
        if (count == 3) {
            EXPECT_EQ(Get("Server2", "User"), "bob");
            EXPECT_EQ(Get("Server3", "IP"), "three.example");
            // A key lookup cannot see a comment line, so the raw text is searched.
            EXPECT_NE(ReadFile(Path()).find("; the user's own note"), std::string::npos);
        } else {
            EXPECT_EQ(Get("Server1", "Password"), "secretletters");
        }
        // What the updater reads back is the server it stored.
        UpdaterConfigTestAccess::Reset();
        // After the reset the address can only come from the file, by way of the Default just
        // written.
        ASSERT_TRUE(UpdaterConfig::Instance().LoadServers(Path()));
        EXPECT_EQ(UpdaterConfig::Instance().GetServerAddress(), "new.example");
    }
}

TEST_F(ServerFileTest, AListedServerIsUpdatedInPlaceAndMadeTheDefault) {
    WriteFile(Path(), kThreeServers);
    // This address equals the IP of Server3, so that group is reused: Count stays 3, Default goes
    // from 2 to 3, and the name stays although none was given.
    UpdaterConfig::Instance().SetServer("three.example", true, true);
    ASSERT_TRUE(UpdaterConfig::Instance().SaveServers(Path()));
    EXPECT_EQ(Get("Servers", "Count"), "3");
    EXPECT_EQ(Get("Servers", "Default"), "3");
    EXPECT_EQ(Get("Server3", "SSL"), "1");
    EXPECT_EQ(Get("Server3", "Name"), "Three");
    EXPECT_EQ(Get("Server4", "IP"), std::nullopt);
}

TEST_F(ServerFileTest, NothingIsWrittenWithoutASavableServerOrAFile) {
    WriteFile(Path(), kOneServer);
    UpdaterConfig::Instance().SetServer("new.example", false, false);  // from the command line
    EXPECT_FALSE(UpdaterConfig::Instance().SaveServers(Path()));
    // An empty address is refused even when marked as storable.
    UpdaterConfig::Instance().SetServer("", false, true);
    EXPECT_FALSE(UpdaterConfig::Instance().SaveServers(Path()));
    EXPECT_EQ(ReadFile(Path()), kOneServer);

    UpdaterConfig::Instance().SetServer("new.example", false, true);
    // A save changes an existing file only; it does not create one.
    EXPECT_FALSE(UpdaterConfig::Instance().SaveServers(m_dir.Path() + "/missing.ini"));
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() + "/missing.ini"));
}

TEST_F(ServerFileTest, AFailedWriteLeavesTheOldFileReadable) {
    WriteFile(Path(), kThreeServers);
    UpdaterConfig::Instance().SetServer("new.example", false, true);
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that
    // SaveServers can report, so this has to come before the limit.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    // Only the soft limit is lowered, so the old value can be set again without privileges.
    tiny.rlim_cur = 16;  // smaller than the file: the write cannot complete
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool saved = UpdaterConfig::Instance().SaveServers(Path());
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and handler are put back before the checks, because both hold for the whole process,
    // including any report the test program writes.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(Path()), kThreeServers);
    EXPECT_EQ(Get("Server2", "IP"), "two.example:8080");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary file stays behind";
}

TEST_F(ServerFileTest, TheScheduleFileKeepsItsOneServerGroup) {
    WriteFile(Path(), "[Server]\r\nIP=old.example\r\nName=Old\r\n[Auto]\r\nRoomID=7\r\n");
    UpdaterConfig::Instance().SetServer("new.example", true, true);
    // With true the save uses the single [Server] group, without a number or a [Servers] list.
    ASSERT_TRUE(UpdaterConfig::Instance().SaveServers(Path(), true));
    EXPECT_EQ(Get("Server", "IP"), "new.example");
    EXPECT_EQ(Get("Server", "SSL"), "1");
    // The old name belonged to the old address, so it is emptied rather than kept.
    EXPECT_EQ(Get("Server", "Name"), "");
    EXPECT_EQ(Get("Auto", "RoomID"), "7");
    EXPECT_EQ(Get("Servers", "Count"), std::nullopt);
}

TEST_F(ServerFileTest, LoadServersFollowsDefaultAndLoadProxyUnscrambles) {
    struct Case {
        std::string file;
        bool fromSchedule;
        bool loaded;
        std::string name, address;
    };
    // Default=2 selects Server2. Default=4 with one server, or no Default at all, loads nothing
    // rather than falling back to Server1.
    const Case cases[] = {
        {kThreeServers, false, true, "Two", "two.example:8080"},
        {"[Servers]\r\nCount=1\r\nDefault=4\r\n[Server1]\r\nIP=one\r\n", false, false, "", ""},
        {"[Servers]\r\nCount=1\r\n[Server1]\r\nIP=one\r\n", false, false, "", ""},
        {"[Server]\r\nIP=sched.example\r\nName=S\r\n", true, true, "S", "sched.example"},
    };
    for (const auto& c : cases) {
        // Without this, the values of an earlier case could show up in one that must load nothing.
        UpdaterConfigTestAccess::Reset();
        WriteFile(Path(), c.file);
        EXPECT_EQ(UpdaterConfig::Instance().LoadServers(Path(), c.fromSchedule), c.loaded)
            << c.file;
        EXPECT_EQ(UpdaterConfig::Instance().GetServerName(), c.name);
        EXPECT_EQ(UpdaterConfig::Instance().GetServerAddress(), c.address);
        EXPECT_FALSE(UpdaterConfig::Instance().UseSsl());
    }

    // The password is stored scrambled, and LoadProxy must give back the plain text.
    WriteFile(Path(),
              "[Proxy]\r\nProxyServer=proxy.example\r\nProxyPort=3128\r\nProxyUsername=carol\r\n"
              "ProxyPassword=" +
                  ScramblePassword("pa55word") + "\r\n");
    ASSERT_TRUE(UpdaterConfig::Instance().LoadProxy(Path()));
    EXPECT_EQ(UpdaterConfig::Instance().GetProxyServer(), "proxy.example");
    EXPECT_EQ(UpdaterConfig::Instance().GetProxyPort(), 3128);
    EXPECT_EQ(UpdaterConfig::Instance().GetProxyUser(), "carol");
    EXPECT_EQ(UpdaterConfig::Instance().GetProxyPassword(), "pa55word");
    // The use type is 1 although the group above has no key for it.
    EXPECT_EQ(UpdaterConfig::Instance().GetProxyUseType(), 1);
    EXPECT_FALSE(UpdaterConfig::Instance().LoadProxy(m_dir.Path() + "/none.ini"));
    EXPECT_FALSE(UpdaterConfig::Instance().LoadProxy(""));
}

TEST_F(ServerFileTest, TheSslChoiceFollowsTheGivenServer) {
    EXPECT_EQ(UpdaterConfig::Instance().GetSslChoice(), -1);
    EXPECT_FALSE(UpdaterConfig::Instance().UseSsl());
    // A server that may not be stored still becomes the current one, and its SSL choice counts; a
    // later call replaces both.
    UpdaterConfig::Instance().SetServer("h", true, false);
    EXPECT_TRUE(UpdaterConfig::Instance().UseSsl());
    EXPECT_EQ(UpdaterConfig::Instance().GetCurrentServer(), "h");
    UpdaterConfig::Instance().SetServer("h", false, false);
    EXPECT_FALSE(UpdaterConfig::Instance().UseSsl());
}

}  // namespace

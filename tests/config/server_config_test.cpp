/*
 * Tests the single shared object that holds the list of servers from server.ini, its count and its
 * default. Two numberings meet here: list indexes start at 0, while the default and the [ServerN]
 * groups start at 1, with 0 for no default. Load drops unusable entries and renumbers the rest,
 * the edit methods change the list in memory, and Save writes it back as groups without gaps.
 * Tests of saved results read the file anew, so they see what reached the disk.
 */
#include "config/server_config.h"

#include <gtest/gtest.h>

#include <string>

#include "account/secret/text_scrambler.h"
#include "config/ini_image.h"
#include "config_test_support.h"

namespace {

// Without a name the group still has a Name line, with an empty value.
std::string ServerGroupText(int position, const std::string& ip, const std::string& name = "") {
    return "[Server" + std::to_string(position) + "]\nIP=" + ip + "\nName=" + name + "\n";
}

// n servers "host1".."hostN" named "S1".."SN".
std::string ServersFile(int count, int defaultPosition) {
    std::string text = "[Servers]\nCount=" + std::to_string(count) +
                       "\nDefault=" + std::to_string(defaultPosition) + "\n";
    for (int i = 1; i <= count; ++i) {
        text += ServerGroupText(i, "host" + std::to_string(i), "S" + std::to_string(i));
    }
    return text;
}

// Name and address are the same, and fields not set here keep the defaults of ServerEntry.
ServerEntry Entry(const std::string& ip) {
    ServerEntry entry;
    entry.strIP = ip;
    entry.strName = ip;
    entry.strType = server_ini::kTypeTumblevorn;
    return entry;
}

class ServerConfigTest : public TempDirTest {
protected:
    void TearDown() override {
        // The object is shared by the whole process, so its list would otherwise show up in the
        // next test.
        CServerConfig::ReleaseInstance();
        TempDirTest::TearDown();
    }
    // Starts from a new object, so the list holds nothing but what this content gives. A reference
    // from an earlier call must not be used after this one.
    CServerConfig& OpenLoaded(const std::string& content) {
        CServerConfig::ReleaseInstance();
        const std::string path = MakeFile("server.ini", content);
        CServerConfig& config = *CServerConfig::GetInstance();
        EXPECT_TRUE(config.Open(path));
        EXPECT_TRUE(config.Load());
        return config;
    }
    // Reads the file into an image of its own, independent of the one the object under test holds.
    std::unique_ptr<CIniImage> Saved() { return CIniImage::FromFile(PathOf("server.ini")); }
};

}  // namespace

// Default names a position in the file, and Load turns it into a position in the list that is
// left. With groups 1 and 3 and Default=3, "c" becomes the second entry, so the default becomes 2.
// A Default past the end, 5 with one server, becomes 1; a negative one becomes 0.
TEST_F(ServerConfigTest, LoadDropsInvalidEntriesAndFixesTheDefault) {
    struct Case {
        const char* name;
        std::string content;
        int count;
        int defaultPosition;
        const char* currentIP;
    } cases[] = {
        {"gap in the positions",
         "[Servers]\nCount=3\nDefault=3\n" + ServerGroupText(1, "a") + ServerGroupText(3, "c"), 2,
         2, "c"},
        {"default follows its server",
         "[Servers]\nCount=3\nDefault=2\n" + ServerGroupText(2, "b") + ServerGroupText(3, "c"), 2,
         1, "b"},
        {"empty IP",
         "[Servers]\nCount=2\nDefault=1\n" + ServerGroupText(1, "") + ServerGroupText(2, "b"), 1, 1,
         "b"},
        {"IP repeated in other letter case",
         "[Servers]\nCount=2\nDefault=0\n" + ServerGroupText(1, "Host.example") +
             ServerGroupText(2, "host.EXAMPLE"),
         1, 0, ""},
        {"groups beyond Count are ignored",
         "[Servers]\nCount=1\nDefault=5\n" + ServerGroupText(1, "a") + ServerGroupText(2, "b"), 1,
         1, "a"},
        {"Count and Default that are not numbers",
         "[Servers]\nCount=three\nDefault=x\n" + ServerGroupText(1, "a"), 0, 0, ""},
        {"negative Default", "[Servers]\nCount=1\nDefault=-4\n" + ServerGroupText(1, "a"), 1, 0,
         ""},
        {"huge Count does not take forever",
         "[Servers]\nCount=2000000000\nDefault=1\n" + ServerGroupText(1, "a") +
             ServerGroupText(7, "g"),
         2, 1, "a"},
        {"odd letter case of groups and keys", "[servers]\ncount=1\ndefault=1\n[SERVER1]\nip=x\n",
         1, 1, "x"},
        {"no file content", "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        CServerConfig& config = OpenLoaded(c.content);
        EXPECT_EQ(config.GetCount(), c.count) << c.name;
        // The count and the list are checked apart because they can differ, as on an object that
        // was never opened.
        EXPECT_EQ(static_cast<int>(config.GetServerList().size()), c.count) << c.name;
        EXPECT_EQ(config.GetDefault(), c.defaultPosition) << c.name;
        // With default 0 there is no current server, and the entry returned has an empty address.
        EXPECT_EQ(config.GetCurrentEntry().strIP, c.currentIP) << c.name;
    }
}

TEST_F(ServerConfigTest, EntriesCarryTheirFieldsAndTheBuiltInLoginTypes) {
    // The expected letters are computed with the same function the program uses, so the test holds
    // no scrambled text of its own.
    const std::string letters = ScramblePassword("pw");
    CServerConfig& config = OpenLoaded(
        "[Servers]\nCount=2\nDefault=1\n[Server1]\nIP=srv:8080\nName=Main\nDescription=d\n"
        "Company=acme\nUser=ann\nPassword=" +
        letters +
        "\nType=moodle\nAutoLogin=1\nSSL=1\n"
        "[Server2]\nIP=second\nPassword=damaged!!\n");
    const ServerEntry& first = config.GetServerList().at(0);
    EXPECT_EQ(first.strName, "Main");
    EXPECT_EQ(first.strDescription, "d");
    EXPECT_EQ(first.strCompany, "acme");
    EXPECT_EQ(first.strUser, "ann");
    EXPECT_EQ(first.strPassword, letters);  // kept scrambled
    EXPECT_EQ(first.strType, "moodle");
    EXPECT_TRUE(first.bAutoLogin);
    EXPECT_TRUE(first.bSSL);
    // The file says nothing of login types; Load adds these three to the entry itself.
    ASSERT_EQ(first.nLoginTypeCount, 3);
    EXPECT_EQ(first.loginTypes[0].strKey, "quillmere");
    EXPECT_EQ(first.loginTypes[0].company.strLabelKey, "lms_company_school");
    EXPECT_EQ(first.loginTypes[0].password.nKind, LoginTypeEntry::kFieldHidden);
    EXPECT_EQ(first.loginTypes[1].strDisplayName, "Blackboard");
    EXPECT_EQ(first.loginTypes[2].user.strLabelKey, "lms_user_username");
    EXPECT_EQ(first.loginTypes[2].company.nKind, LoginTypeEntry::kFieldHidden);

    const ServerEntry& second = config.GetServerList().at(1);
    // [Server2] has no Type and no AutoLogin line, so these are the values used for missing keys.
    EXPECT_EQ(second.strType, "Tumblevorn");
    EXPECT_FALSE(second.bAutoLogin);
    // A damaged password does not drop the server. The text is kept as read, and unscrambling it
    // later gives an empty password.
    EXPECT_EQ(second.strPassword, "damaged!!");
    EXPECT_EQ(UnscramblePassword(second.strPassword), "");

    // A second Load of the same image adds nothing.
    ASSERT_TRUE(config.Load());
    EXPECT_EQ(config.GetCount(), 2);
}

TEST_F(ServerConfigTest, AddAcceptsOnlyNewServers) {
    CServerConfig& config = OpenLoaded(ServersFile(2, 1));
    // The address alone decides whether a server is new.
    EXPECT_FALSE(config.AddServer(Entry("host2")));
    EXPECT_EQ(config.GetCount(), 2);
    EXPECT_TRUE(config.AddServer(Entry("host3")));
    EXPECT_EQ(config.GetCount(), 3);
    EXPECT_EQ(config.GetDefault(), 1);
    int index = -1;
    EXPECT_TRUE(config.FindServer(Entry("host3"), index));
    // The new server went to the end, index 2, and the default stayed where it was.
    EXPECT_EQ(index, 2);
    // The list compares addresses exactly, letter case included.
    EXPECT_FALSE(config.FindServer(Entry("Host3"), index));
    EXPECT_FALSE(config.FindServer(Entry("host9"), index));
    // A failed search leaves the index as it was, so callers have to look at the return value
    // first.
    EXPECT_EQ(index, 2);
    // Here HOST2 is new, because host2 differs in letter case.
    EXPECT_TRUE(config.AddServer(Entry("HOST2")));
    EXPECT_EQ(config.GetCount(), 4);
    // A load counts it as the server it differs from only in letter case, and drops it.
    ASSERT_TRUE(config.Save());
    // Loading through a new object shows the rule of Load: of the four saved servers HOST2 repeats
    // host2, so three remain. The reference config is dead from here on.
    CServerConfig::ReleaseInstance();
    CServerConfig& again = *CServerConfig::GetInstance();
    ASSERT_TRUE(again.Open(PathOf("server.ini")));
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetCount(), 3);
}

TEST_F(ServerConfigTest, SetReplacesAnEntryUnlessItsIpIsAnothers) {
    CServerConfig& config = OpenLoaded(ServersFile(2, 2));
    ServerEntry changed = Entry("HOST2");
    changed.strUser = "new";
    // Index 1 is position 2, the default. An entry may get a new spelling of its own address.
    EXPECT_TRUE(config.SetServer(1, changed));
    EXPECT_EQ(config.GetServerList()[1].strUser, "new");
    EXPECT_EQ(config.GetCurrentEntry().strUser, "new");  // the default's entry
    // Entry 1 now has this address, so entry 0 cannot take it.
    EXPECT_FALSE(config.SetServer(0, Entry("HOST2")));
    // Index 2 equals the count: SetServer replaces entries and does not append.
    EXPECT_FALSE(config.SetServer(2, Entry("host9")));
    EXPECT_FALSE(config.SetServer(-1, Entry("host9")));
    EXPECT_EQ(config.GetServerList()[0].strIP, "host1");
    EXPECT_EQ(config.GetCount(), 2);
}

// Removal uses an index and the default a position. Removing index 0 with default 2 moves host2 to
// position 1, so the default drops to 1. Removing index 1 with default 2 removes the default
// itself: the number stays 2 and now means host3. If the default was the last of three, it falls
// back to 2, and to 0 once the list is empty.
TEST_F(ServerConfigTest, RemoveKeepsTheDefaultOnItsServer) {
    struct Case {
        const char* name;
        int count;
        int defaultBefore;
        int removeIndex;
        int defaultAfter;
        const char* currentIP;
    } cases[] = {
        {"remove the last, which is the default", 3, 3, 2, 2, "host2"},
        {"remove one before the default", 3, 2, 0, 1, "host2"},
        {"remove one after the default", 3, 1, 2, 1, "host1"},
        {"remove the default in the middle", 3, 2, 1, 2, "host3"},
        {"remove the only server", 1, 1, 0, 0, ""},
        {"no default", 2, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        CServerConfig& config = OpenLoaded(ServersFile(c.count, c.defaultBefore));
        // Refused calls change nothing; the count checked below is lower by just the one removal
        // that succeeded.
        EXPECT_FALSE(config.RemoveServer(-1));
        EXPECT_FALSE(config.RemoveServer(c.count));
        ASSERT_TRUE(config.RemoveServer(c.removeIndex)) << c.name;
        EXPECT_EQ(config.GetCount(), c.count - 1) << c.name;
        EXPECT_EQ(config.GetDefault(), c.defaultAfter) << c.name;
        EXPECT_EQ(config.GetCurrentEntry().strIP, c.currentIP) << c.name;
        ASSERT_TRUE(config.Save());
        auto saved = Saved();
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->ReadNumber("/Servers", "Count"), c.count - 1) << c.name;
        EXPECT_EQ(saved->ReadNumber("/Servers", "Default"), c.defaultAfter) << c.name;
        // The servers after the removed one move up, so the group of the old last position has to
        // disappear, or the file would hold one group more than Count.
        EXPECT_FALSE(saved->HasGroup(server_ini::ServerGroup(c.count))) << c.name;
    }
}

TEST_F(ServerConfigTest, SetDefaultAndSetCount) {
    CServerConfig& config = OpenLoaded(ServersFile(3, 1));
    // Valid positions run from 1 to the count, here 3. Zero means no default and can come from a
    // load or a removal, but it cannot be set.
    EXPECT_FALSE(config.SetDefault(0));
    EXPECT_FALSE(config.SetDefault(4));
    EXPECT_EQ(config.GetDefault(), 1);
    ASSERT_TRUE(config.SetDefault(3));
    EXPECT_EQ(config.GetCurrentEntry().strName, "S3");
    ASSERT_TRUE(config.SetCount(2));
    EXPECT_EQ(config.GetCount(), 2);
    config.Close();
    // After Close the setters refuse, while the values in memory can still be read: the default is
    // the 3 set above.
    EXPECT_FALSE(config.SetDefault(1));
    EXPECT_FALSE(config.SetCount(1));
    EXPECT_EQ(config.GetDefault(), 3);
}

// The Extra line follows the last group of ServersFile and so belongs to [Server4], the group of
// host4.
TEST_F(ServerConfigTest, SaveWritesTheListAndRemovesGroupsBeyondTheCount) {
    CServerConfig& config =
        OpenLoaded("; servers of this user\n" + ServersFile(4, 4) + "Extra=kept\n[Other]\nX=1\n");
    // Removing host1 moves host4 from position 4 to 3, and the default moves with it. The server
    // added next takes position 4, whose old group still has the Extra line.
    ASSERT_TRUE(config.RemoveServer(0));
    ServerEntry added = Entry("new.example");
    added.strPassword = "";
    added.bSSL = true;
    ASSERT_TRUE(config.AddServer(added));
    ASSERT_TRUE(config.Save());
    // The file can hold passwords, and its mode lets nobody but the owner read or write it.
    EXPECT_EQ(FileMode(PathOf("server.ini")), 0600u);
    auto saved = Saved();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->ReadNumber("/Servers", "Count"), 4);
    EXPECT_EQ(saved->ReadNumber("/Servers", "Default"), 3);
    EXPECT_EQ(saved->ReadValue("/Server1", "IP"), "host2");
    EXPECT_EQ(saved->ReadValue("/Server3", "IP"), "host4");
    EXPECT_EQ(saved->ReadValue("/Server4", "IP"), "new.example");
    EXPECT_EQ(saved->ReadValue("/Server4", "Password"), "");
    EXPECT_EQ(saved->ReadValue("/Server4", "SSL"), "1");
    EXPECT_EQ(saved->ReadValue("/Server1", "Type"), "Tumblevorn");
    EXPECT_EQ(saved->ReadValue("/Server1", "AutoLogin"), "0");
    // Group 4 now describes another server, so a key left from host4 would be wrong there.
    EXPECT_EQ(saved->ReadValue("/Server4", "Extra"), std::nullopt);  // the old group went
    EXPECT_EQ(saved->ReadValue("/Other", "X"), "1");
    // A match at position 0 means the file starts with this text: the comment line is kept as it
    // was, and [Servers] is rewritten with CR LF.
    EXPECT_EQ(ReadFileBytes(PathOf("server.ini")).rfind("; servers of this user\n[Servers]\r\n", 0),
              0u);

    // Remove twice more and save again: only two groups stay.
    ASSERT_TRUE(config.RemoveServer(3));
    // The higher index goes first, so the second removal still means the entry it meant before.
    ASSERT_TRUE(config.RemoveServer(2));
    ASSERT_TRUE(config.Save());
    saved = Saved();
    EXPECT_TRUE(saved->HasGroup("/Server2"));
    EXPECT_FALSE(saved->HasGroup("/Server3"));
    EXPECT_FALSE(saved->HasGroup("/Server4"));
}

TEST_F(ServerConfigTest, DroppedGroupsLeaveTheFileAtTheNextSave) {
    // Group 2 has no address and group 3 repeats "a" in another letter case, so one server is left
    // after the load.
    CServerConfig& config = OpenLoaded("[Servers]\nCount=3\nDefault=1\n" + ServerGroupText(1, "a") +
                                       ServerGroupText(2, "") + ServerGroupText(3, "A"));
    // No edit method is called before this save; the list as loaded is enough to replace the
    // groups in the file.
    ASSERT_TRUE(config.Save());
    auto saved = Saved();
    EXPECT_EQ(saved->ReadNumber("/Servers", "Count"), 1);
    EXPECT_FALSE(saved->HasGroup("/Server2"));
    EXPECT_FALSE(saved->HasGroup("/Server3"));
}

// Without Open there is no file to read or write, so Load and Save fail. AddServer still succeeds
// and the list grows, but the count stays 0.
TEST_F(ServerConfigTest, ClosedObjectChangesOnlyItsList) {
    CServerConfig& config = *CServerConfig::GetInstance();
    EXPECT_FALSE(config.Load());
    EXPECT_FALSE(config.Save());
    EXPECT_TRUE(config.AddServer(Entry("a")));
    EXPECT_EQ(config.GetServerList().size(), 1u);
    EXPECT_EQ(config.GetCount(), 0);
}

TEST_F(ServerConfigTest, AKeyWrittenTwiceLeavesNoOldLineAfterSave) {
    CServerConfig& config =
        OpenLoaded("[Servers]\nCount=2\nDefault=1\n[Server1]\nIP=old\nName=N\nIP=kept\n" +
                   ServerGroupText(2, "second"));
    ASSERT_EQ(config.GetServerList().size(), 2u);
    // Of two IP lines in one group the later one is used, even with another key between them.
    EXPECT_EQ(config.GetServerList()[0].strIP, "kept");
    ASSERT_TRUE(config.Save());
    // The raw bytes are searched because reading the key would give "kept" even with the old line
    // still in the file.
    const std::string bytes = ReadFileBytes(PathOf("server.ini"));
    EXPECT_EQ(bytes.find("IP=old"), std::string::npos) << bytes;

    CServerConfig::ReleaseInstance();
    // The saved bytes serve as input once more, which shows that dropping the old line harmed
    // neither the next group nor the default.
    CServerConfig& reloaded = OpenLoaded(bytes);
    ASSERT_EQ(reloaded.GetServerList().size(), 2u);
    EXPECT_EQ(reloaded.GetServerList()[0].strIP, "kept");
    EXPECT_EQ(reloaded.GetServerList()[1].strIP, "second");
    EXPECT_EQ(reloaded.GetCurrentEntry().strIP, "kept");
}

// The publishing settings as the player reads and writes them: the server list of
// server.ini, the defaults of general.ini, the banner rules, the record filled from both
// files and from info.xml, saves that keep the rest of general.ini and survive being
// killed, the security type names and the LMS login kinds.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "config/server_config.h"
#include "player_test_support.h"
#include "publishing/publish_text.h"
#include "publishing/publishing_helper.h"
#include "publishing_test_support.h"
#include "v7_common/program_dir.h"

namespace {

using namespace publishing_test;
namespace fs = std::filesystem;

// For text that goes into an ini file or through printf, both of which need bytes and not a
// wxString.
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Keeps two folders apart: the program folder, which holds the template banner, and the
// configuration folder, which is handed to each helper.
class SettingsTest : public ::testing::Test {
protected:
    // The program folder is a setting of the whole process, so it is set before a test builds its
    // helper. The template folder starts without a banner; a test that needs one writes it.
    void SetUp() override {
        m_program = m_folder.Path() + "/program";
        fs::create_directories(m_program + "/template");
        v7::common::SetProgramDir(m_program);
    }
    std::string Banner() const { return m_program + "/template/banner.jpg"; }
    std::string ReadGeneral() const {
        return player_test::ReadFile(m_config.Path() + "/general.ini");
    }

    v7test::TempDir m_folder;
    v7test::TempDir m_config;
    std::string m_program;
};

// Goes from a sparse configuration to none at all: first an incomplete server list and a
// general.ini with one group, then no general.ini.
TEST_F(SettingsTest, ServerListAndDefaults) {
    m_config.Write("server.ini",
                   "[Servers]\r\nCount=3\r\nDefault=0\r\n[Server1]\r\nIP=srv.test\r\n[Server2]"
                   "\r\nIP=SRV.TEST\r\n"
                   "[Server3]\r\nCompany=none\r\n");
    m_config.Write("general.ini", "[Publish]\r\nAuthor=Ann\r\n");
    player::PublishingHelper helper(m_config.Path());
    ASSERT_TRUE(helper.OpenServerIni());
    std::vector<wxString> addresses;
    EXPECT_TRUE(helper.GetServerAddresses(addresses));
    // Three servers give one address: the second differs from the first only in case and the third
    // has no IP.
    EXPECT_EQ(addresses, std::vector<wxString>{"srv.test"});
    // Servers are numbered from 1, so Default=0 selects none. The type still has its default then,
    // and the address is empty.
    EXPECT_FALSE(helper.SelectDefaultServer());
    EXPECT_EQ(helper.GetServerType(), "Tumblevorn");
    EXPECT_EQ(helper.GetServerIP(), "");

    // general.ini without /Player: the defaults of the settings' own keys.
    EXPECT_TRUE(helper.SelectPublishGroup());
    // The file holds only the Publish group. A group that cannot be selected does not stop the
    // getters below from answering with their defaults.
    EXPECT_FALSE(helper.SelectProxyGroup());
    EXPECT_FALSE(helper.SelectPlayerGroup());
    EXPECT_EQ(helper.GetAuthType(), 2);
    EXPECT_EQ(helper.GetPlayerVolume(), 100);
    EXPECT_EQ(helper.GetBBAvailable(), 0);
    EXPECT_EQ(helper.GetProxyUseType(), 0);
    EXPECT_FALSE(helper.IsPublishNotes());
    EXPECT_FALSE(helper.IsPublishMP3Local());
    EXPECT_EQ(helper.GetPublishMP3(), 0);
    EXPECT_EQ(helper.GetPublishMP4(), 0);

    // No general.ini: every default, the setters change nothing and nothing is saved.
    fs::remove(m_config.Path() + "/general.ini");
    // A new helper, so that nothing read from the removed file can answer.
    player::PublishingHelper none(m_config.Path());
    EXPECT_FALSE(none.OpenGeneralIni());
    EXPECT_FALSE(none.SelectPublishGroup());
    none.SetPlayerVolume(10);
    none.SetAuthType(1);
    // 10 and 1 were set just above, but without an open file there is nowhere to keep them, so the
    // defaults 100 and 2 come back.
    EXPECT_EQ(none.GetPlayerVolume(), 100);
    EXPECT_EQ(none.GetAuthType(), 2);
    EXPECT_EQ(none.GetAuthor(), "");
    // Saving must fail and must not create the file either, which the next check confirms.
    EXPECT_FALSE(none.SaveGeneralIni());
    EXPECT_FALSE(fs::exists(m_config.Path() + "/general.ini"));

    // The LMS login kinds of the server configuration.
    std::vector<LoginTypeEntry> kinds;
    EXPECT_TRUE(player::LoadLmsKinds(kinds));
    EXPECT_EQ(kinds.size(), CServerConfig::GetLoginTypes().size());
    EXPECT_EQ(kinds.size(), 3u);
}

TEST_F(SettingsTest, BannerAndRecordRules) {
    // Written and then removed, which leaves a plausible full path to a file that does not exist.
    const std::string deleted = m_folder.Write("gone.jpg", "x");
    fs::remove(deleted);
    m_config.Write("server.ini",
                   "[Servers]\r\nCount=1\r\nDefault=1\r\n[Server1]\r\nIP=srv.test\r\n");
    // These values all differ from those of the record filled below, so any that leaked into it
    // would show.
    m_config.Write("general.ini",
                   "[Publish]\r\nBannerImagePath=" + deleted +
                       "\r\nTitle=Stored\r\n[Player]\r\nIsPublishMP3=1\r\nIsPublishMP4=1\r\n"
                       "PodcastCat=Talks\r\nAuthType=1\r\nAuthValue=" +
                       Utf8(player::EncryptText("code")) + "\r\n");
    {
        player::PublishingHelper helper(m_config.Path());
        EXPECT_EQ(helper.GetBannerImagePath(), "");  // no template banner either
    }
    // From here on there is a template banner, and the dead path in general.ini gives way to it.
    player_test::WriteFile(Banner(), "jpeg");
    player::PublishingHelper helper(m_config.Path());
    ASSERT_TRUE(helper.OpenIniFiles());
    EXPECT_EQ(helper.GetBannerImagePath(), wxString::FromUTF8(Banner()));

    // The first logo is a bare folder with no file name, and the banner replaces it. The second
    // names a file and stays, though no such file is created here.
    for (const char* logo : {"IMAGES/", "Images/x.jpg"}) {
        SCOPED_TRACE(logo);
        player::PublishInfo info;
        info.logoFile = logo;
        // The title is what marks the record as already filled; Title=Stored must not replace it.
        info.courseTitle = "Mine";
        info.publishMp3 = 0;
        info.publishMp4 = 0;
        info.podcastCategory = "kept";
        info.securityType = player::kSecurityNone;
        helper.FillPublishInfo(info);
        EXPECT_EQ(info.logoFile,
                  std::string(logo) == "IMAGES/" ? wxString::FromUTF8(Banner()) : wxString(logo));
        // A titled record keeps its podcast and access fields.
        EXPECT_EQ(info.courseTitle, "Mine");
        EXPECT_EQ(info.publishMp3, 0);
        EXPECT_EQ(info.publishMp4, 0);
        EXPECT_EQ(info.podcastCategory, "kept");
        EXPECT_EQ(info.securityType, player::kSecurityNone);
        // The stored code stays out as well: the record has no security, and AuthType=1 with its
        // enciphered value is not taken over.
        EXPECT_EQ(info.accessCode, "");
    }

    // The texts of info.xml that exist.
    WorkFolder work(
        InfoXml("C-1", {{{"1", "n"}}},
                "<Title>T</Title><Description>D</Description><Date><CreateDate>2020-01-02 03:04:05"
                "</CreateDate><ExpireDate>2021-01-02 03:04:05</ExpireDate></Date>"));
    wxXmlNode* info = work.Document().FindNode("Info");
    wxXmlNode* author = new wxXmlNode(wxXML_ELEMENT_NODE, "Author");
    // A wxXmlNode built with a parent puts itself before the children already there, so Author
    // ends up holding Name, DisplayName, Email. The parent owns the nodes, so nothing is deleted
    // here.
    for (const auto& [name, text] : std::vector<std::pair<const char*, const char*>>{
             {"Email", "a@x"}, {"DisplayName", "Ann"}, {"Name", "ann"}}) {
        wxXmlNode* element = new wxXmlNode(author, wxXML_ELEMENT_NODE, name);
        // The text of an element is a child node of its own in wxXml; content given to the element
        // node itself would not be read as its text.
        new wxXmlNode(element, wxXML_TEXT_NODE, wxString(), text);
    }
    // Hands Author over to the document, which frees it with the rest of the tree.
    info->AddChild(author);
    player::PublishInfo record;
    // info.xml has no room, so this value must survive the reading.
    record.room = "untouched";
    player::PublishingHelper::ReadInfoValues(record, work.Document());
    EXPECT_EQ(record.courseTitle, "T");
    EXPECT_EQ(record.description, "D");
    EXPECT_EQ(record.createDate, "2020-01-02 03:04:05");
    EXPECT_EQ(record.expireDate, "2021-01-02 03:04:05");
    EXPECT_EQ(record.authorName, "ann");
    EXPECT_EQ(record.authorDisplayName, "Ann");
    EXPECT_EQ(record.authorEmail, "a@x");
    EXPECT_EQ(record.room, "untouched");
}

// The Player group being changed stands between two others, with one comment ahead of the first
// group and one inside Player, so a save that rewrote only known keys would lose something
// visible.
const char kGeneral[] =
    "; the user's own comment\r\n[Conference]\r\nLastView=2\r\n[Player]\r\n; volume "
    "below\r\nPlayerVolume=40\r\n"
    "AuthType=2\r\n[Lumora]\r\nKey4=F4\r\n";

TEST_F(SettingsTest, SavesKeepTheRestOfTheFileAndSurviveBeingKilled) {
    m_config.Write("general.ini", kGeneral);
    ::chmod((m_config.Path() + "/general.ini").c_str(), 0644);
    {
        player::PublishingHelper helper(m_config.Path());
        ASSERT_TRUE(helper.OpenGeneralIni());
        helper.SetPlayerVolume(50);
        // The key is not in the file yet, so the save has to add it to an existing group; the
        // space checks that the value is kept whole.
        helper.SetBBCourseID("C 1");
        ASSERT_TRUE(helper.SaveGeneralIni());
    }
    const std::string saved = ReadGeneral();
    EXPECT_NE(saved.find("; the user's own comment"), std::string::npos) << saved;
    EXPECT_NE(saved.find("; volume below"), std::string::npos) << saved;
    EXPECT_NE(saved.find("PlayerVolume=50"), std::string::npos) << saved;
    struct stat status;
    ASSERT_EQ(::stat((m_config.Path() + "/general.ini").c_str(), &status), 0);
    // The file was made 0644 before the save, so 0600 shows that saving narrows the mode to the
    // owner instead of carrying the old one over.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Python's reader of ini files sees the same groups and values.
    const std::string script =
        "import configparser,sys\nc=configparser.ConfigParser()\nc.read(sys.argv[1])\n"
        "print(sorted(c.sections()), c['Player']['playervolume'], c['Player']['bbcourseid'],"
        " c['Conference']['lastview'], c['Lumora']['key4'])\n";
    // The shell does not expand the result of $(cat ...) again inside double quotes, so the
    // script's own quotes and line breaks reach Python as one argument. The paths are not quoted
    // and must hold no spaces.
    const std::string command = "python3 -c \"$(cat " + m_folder.Write("read.py", script) + ")\" " +
                                m_config.Path() + "/general.ini";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    ASSERT_TRUE(read);
    // configparser ignores case in key names but not in group names, hence the small letters in
    // the script. The course ID prints as C 1 with its space.
    EXPECT_EQ(std::string(line), "['Conference', 'Lumora', 'Player'] 50 C 1 2 F4\n");

    // Saves killed at any point leave one whole file, the old one or the new.
    const std::string before = ReadGeneral();
    // Round n waits for n finished saves and then kills the child, which by then is somewhere in
    // its next pass. The moment differs from round to round, so the kills fall on different steps
    // of a save.
    for (int round = 1; round <= 8; ++round) {
        SCOPED_TRACE(round);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // Runs until it is killed. _exit ends the forked copy without running the test
            // program's own exit handlers; 3 means the file could not be opened, 4 that it could
            // not be saved.
            for (int i = 0;; ++i) {
                player::PublishingHelper helper(m_config.Path());
                if (!helper.OpenGeneralIni()) ::_exit(3);
                // The letter moves on with every pass while the length stays 20000, so old and new
                // files differ in content but can be checked by the same length. The size also
                // makes a save long enough to be hit.
                helper.SetBBTitle(wxString(static_cast<char>('a' + i % 26), 20000));
                if (!helper.SaveGeneralIni()) ::_exit(4);
                // Changed in memory only. If it reached the file without a save, the title would
                // be empty and the length check below would find 0.
                helper.SetBBTitle(wxString());
                (void)!::write(ready[1], "s", 1);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        // One byte arrives per finished save. The parent has closed its own writing end, so if the
        // child gives up, read returns 0 and the test fails instead of hanging.
        for (int saves = 0; saves < round; ++saves) ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::kill(child, SIGKILL);
        int status_ = 0;
        // Only after this is the child surely gone, so the file can no longer change while it is
        // read.
        ASSERT_EQ(::waitpid(child, &status_, 0), child);
        ::close(ready[0]);
        const std::string now = ReadGeneral();
        EXPECT_NE(now.find("[Lumora]\r\nKey4=F4"), std::string::npos);
        EXPECT_NE(now.find("; the user's own comment"), std::string::npos);
        // At least one save had finished before the kill, so the title must be there whichever
        // file was left.
        const size_t title = now.find("BBTitle=");
        ASSERT_NE(title, std::string::npos);
        const size_t end = now.find("\r\n", title);
        ASSERT_NE(end, std::string::npos);
        // 8 is the length of BBTitle= and the search stopped at the line end, so the difference is
        // the title alone. A file cut short would give fewer than 20000.
        EXPECT_EQ(end - title - 8, 20000u);
    }
    (void)before;
}

TEST(PublishTextTest, SecurityTypeNamesBothWays) {
    const char* names[] = {"none", "accesscode", "group", "courseuseronly", "rmsauth"};
    for (int type = 0; type <= 4; ++type) EXPECT_EQ(player::SecurityTypeName(type), names[type]);
    // A number outside 0 to 4 falls back to the name for no security.
    EXPECT_EQ(player::SecurityTypeName(7), "none");
    EXPECT_EQ(player::SecurityTypeFromName("accesscode"), 1);
    // Names are compared with their case, and one that does not match gives 0.
    EXPECT_EQ(player::SecurityTypeFromName("AccessCode"), 0);
    // The two directions do not mirror each other: 4 is written as rmsauth, but that name reads
    // back as 0.
    EXPECT_EQ(player::SecurityTypeFromName("rmsauth"), 0);
    EXPECT_EQ(player::SecurityTypeFromName("courseuseronly"), 3);
    const wxString plain = wxString::FromUTF8("Caf\xC3\xA9 code");
    EXPECT_EQ(player::DecryptText(player::EncryptText(plain)), plain);
    // Without this, a pair of functions that returned their input unchanged would pass the check
    // above.
    EXPECT_NE(player::EncryptText(plain), plain);
}

// The cipher key is read once per process: a second process of this program, started with
// a program folder whose config/security.ini names another key, deciphers the value.
TEST(PublishTextTest, AnotherCipherKeyReadsTheOldValueAsSomethingElse) {
    // The test is also its own second process: with this variable set it only deciphers the value,
    // prints it and returns. The folder must be set before the first DecryptText, since the key is
    // not read again afterwards.
    if (const char* folder = std::getenv("V7_TEST_CIPHER_FOLDER")) {
        v7::common::SetProgramDir(folder);
        const char* value = std::getenv("V7_TEST_CIPHER_VALUE");
        std::printf("DECIPHERED[%s]\n", Utf8(player::DecryptText(value ? value : "")).c_str());
        return;
    }
    v7test::TempDir program;
    // This process never makes that folder its program folder, so the two calls below do not use
    // its key.
    program.Write("config/security.ini", "[Keys]\r\nCipherKey=0123456789abcdef\r\n");
    const std::string stored = Utf8(player::EncryptText("s3cret"));
    ASSERT_EQ(player::DecryptText(wxString::FromUTF8(stored)), "s3cret");
    // Starts this same program again through /proc with the number of this process, as /proc/self
    // would mean the shell. Both variables stand in single quotes, so neither text may contain
    // one.
    const auto decipheredBy = [&](const std::string& folder) {
        const std::string command =
            "V7_TEST_CIPHER_FOLDER='" + folder + "' V7_TEST_CIPHER_VALUE='" + stored + "' /proc/" +
            std::to_string(::getpid()) +
            "/exe --gtest_filter=PublishTextTest.AnotherCipherKey* 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string output;
        char buffer[512];
        while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        if (pipe) ::pclose(pipe);
        const size_t at = output.find("DECIPHERED[");
        // 11 is the length of the marker DECIPHERED[, which sets the answer apart from the test
        // runner's own output. If the line starts at 0, s3cret ends at 17, and 17 - 0 - 11 gives
        // its 6 characters.
        return at == std::string::npos ? std::string("(no answer)")
                                       : output.substr(at + 11, output.find("]\n", at) - at - 11);
    };
    const std::string other = decipheredBy(program.Path());
    EXPECT_NE(other, "s3cret");
    // Needed beside the check above, which would also pass if the second process had not started
    // or had printed nothing.
    EXPECT_NE(other, "(no answer)");
    // The same program with the standard key reads it back.
    v7test::TempDir standard;
    // The counterpart: the same route without a security.ini returns the text, so the different
    // result above comes from the key and not from passing the value through a shell.
    EXPECT_EQ(decipheredBy(standard.Path()), "s3cret");
}

}  // namespace

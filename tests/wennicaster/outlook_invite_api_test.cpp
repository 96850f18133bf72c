// The invitation: the setting, the installation path, the template of the
// user's language, attaching to the client and composing the item, driven
// against the scripted fake client, whose record shows what the client got.
#include "outlook_invite_api.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "outlook_invite_api_test_access.h"
#include "platform/desktop/invitation_automation_fake.h"
#include "wennicaster_test_support.h"

namespace {

using v7::platform::CMachineValues;
using Ms = std::chrono::milliseconds;

struct Details {
    std::string author = "Ann Lee";
    std::string userId = "u-7";
    std::string title = "Weekly review";
    std::string description = "Plans for May";
    std::string accessCode = "4711";
    std::string link = "https://conf.example/s/9";
    std::string host = "qms.example";
    std::string location = "Room 2";
    // Turns [%NETPROTOCOL%] into "https"; false gives "http".
    bool secure = true;
    std::string company = "ACME";
};

// Fixture for an invitation built on three exchangeable parts: machine values from a text, a fake
// client driven by a script file, and a pause that is noted instead of waited for. A test sets
// these up and writes its templates first, then calls MakeInvite, ConnectOutLook and ComposeInvite
// in that order.
class InviteTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_strInstall = m_folder / "install";
        UseInstallPath(m_strInstall);
        UseScript("running_after=1\n");
    }

    // Replaces the machine values. MakeInvite hands out a bare pointer to them, so an invitation
    // made before this call must be made again.
    void UseInstallPath(const std::string& path) {
        m_pValues = std::make_unique<CMachineValues>(
            CMachineValues::FromTexts({"[SOFTWARE\\morv@nex\\7.0]\nInstallPath=" + path + "\n"}));
    }
    // The script must end in a line break, because the record line is appended straight to it. As
    // with the machine values, an invitation made earlier still points to the client that is
    // replaced here.
    void UseScript(const std::string& script) {
        wtest::WriteFile(m_folder / "fake.ini", script + "record=" + Record() + "\n");
        m_pAutomation = v7::platform::MakeFakeInvitationAutomation(m_folder / "fake.ini");
        ASSERT_NE(m_pAutomation, nullptr);
    }
    std::string Record() const { return m_folder / "record.txt"; }
    // Writes below m_strInstall, not below the path the machine values name. A test that moves the
    // installation has to change both.
    std::string Template(const std::string& name, const std::string& bytes) const {
        return wtest::WriteFile(m_strInstall + "/lang/emailinvite/" + name, bytes);
    }

    std::unique_ptr<OutLookInviteApi> MakeInvite(std::uint16_t langId = 0x0409) {
        InviteServices services;
        services.pAutomation = m_pAutomation.get();
        services.pMachineValues = m_pValues.get();
        services.strGeneralIniPath = m_folder / "profile/config/general.ini";
        services.nUserLanguageId = langId;
        // The pauses end up in m_vecSleeps, so retries cost no time and can be counted. The
        // function holds this fixture's address and must not outlive it.
        services.sleep = [this](Ms pause) { m_vecSleeps.push_back(pause); };
        return std::make_unique<OutLookInviteApi>(services);
    }
    // What the client is given when a connected invitation is composed with
    // the usual details: of a template without placeholders, its own first
    // line as the subject and the rest as the body.
    std::vector<wtest::FakeCall> Compose(OutLookInviteApi& invite) {
        // Connecting has already written to the record. Removing it first leaves just the calls of
        // this composition in the answer.
        std::remove(Record().c_str());
        const Details d;
        EXPECT_TRUE(invite.ComposeInvite(d.author, d.userId, d.title, d.description, d.accessCode,
                                         d.link, d.host, d.location, d.secure, d.company));
        return wtest::ReadFakeRecord(Record());
    }

    // Declared first and so destroyed last: the folder with the script and the record outlives the
    // client that uses them.
    wtest::TempFolder m_folder;
    std::string m_strInstall;
    std::unique_ptr<CMachineValues> m_pValues;
    std::unique_ptr<v7::platform::IInvitationAutomation> m_pAutomation;
    std::vector<Ms> m_vecSleeps;
};

TEST_F(InviteTest, ComposingFillsThePlaceholdersInTheirOrder) {
    struct Case {
        const char* name;
        std::string templateBytes;
        Details details;
        std::string subject;
        std::string body;
    };
    // In the body the author's placeholder becomes "[%FUSERID%]" and then "u-7", as the user id's
    // step comes later. The description arrives after the author's step, so its company turns into
    // "ACME" and its author placeholder stays. The subject gets the author's step alone and keeps
    // "[%FUSERID%]".
    Details cascade;
    cascade.author = "[%FUSERID%]";
    cascade.description = "[%COMPANY%] with [%SESSION_AUTHOR%]";
    // The value contains its own placeholder. A replacement that searched from the start again
    // would not end; going on behind the inserted text gives one "!" for each placeholder in the
    // template.
    Details selfReference;
    selfReference.author = "[%SESSION_AUTHOR%]!";
    Details plain;
    plain.secure = false;
    const Case cases[] = {
        {"every placeholder",
         "From [%SESSION_AUTHOR%]: [%SESSION_TITLE%] [%COMPANY%] [%NETPROTOCOL%]\r\n"
         "[%SESSION_AUTHOR%]|[%FUSERID%]|[%SESSION_TITLE%]|[%SESSION_DESCRIPTION%]|[%ACCESS_CODE%]|"
         "[%SESSION_LINK%]|[%QMSHOST%]|[%COMPANY%]|[%NETPROTOCOL%]\r\n"
         "[%NETPROTOCOL%]://[%QMSHOST%]/ and [%NETPROTOCOL%]\r\n",
         Details{},
         // Only the author is replaced in the subject.
         "From Ann Lee: [%SESSION_TITLE%] [%COMPANY%] [%NETPROTOCOL%]",
         "Ann Lee|u-7|Weekly review|Plans for "
         "May|4711|https://conf.example/s/9|qms.example|ACME|https\r\n"
         "https://qms.example/ and https\r\n"},
        {"the protocol flag off", "S\r\n[%NETPROTOCOL%]://x [%NETPROTOCOL%]\r\n", plain, "S",
         "http://x http\r\n"},
        // A value meets the later steps: the user id and the company are
        // replaced inside it; the author's own step came before.
        {"the cascade", "S [%SESSION_AUTHOR%]\r\n[%SESSION_DESCRIPTION%]\r\n[%SESSION_AUTHOR%]\r\n",
         cascade, "S [%FUSERID%]", "ACME with [%SESSION_AUTHOR%]\r\nu-7\r\n"},
        {"inserted text is not searched again",
         "[%SESSION_AUTHOR%]\r\n[%SESSION_AUTHOR%][%SESSION_AUTHOR%]\r\n", selfReference,
         "[%SESSION_AUTHOR%]!", "[%SESSION_AUTHOR%]![%SESSION_AUTHOR%]!\r\n"},
        {"letter case counts", "[%session_author%]\r\n[%Company%] [%COMPANY%\r\n", Details{},
         "[%session_author%]", "[%Company%] [%COMPANY%\r\n"},
        {"no placeholders", "Subject\nline one\n\nline two", Details{}, "Subject",
         "line one\r\n\r\nline two\r\n"},
        {"a subject alone", "Only a subject [%SESSION_AUTHOR%]\r\n", Details{},
         "Only a subject Ann Lee", ""},
        {"an empty template", "", Details{}, "", ""},
        {"a UTF-16 template",
         wtest::Utf16Le("\xE4\xBC\x9A\xE8\xAE\xAE [%SESSION_AUTHOR%]\r\n\xE4\xBB\xA3\xE7\xA0\x81 "
                        "[%ACCESS_CODE%]",
                        true),
         Details{}, "\xE4\xBC\x9A\xE8\xAE\xAE Ann Lee", "\xE4\xBB\xA3\xE7\xA0\x81 4711\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(Record().c_str());
        Template("0409.txt", c.templateBytes);
        auto invite = MakeInvite();
        // The item is created while connecting, and ComposeInvite fills it, so the order matters.
        // A failure here ends the whole test, including the cases still to come.
        ASSERT_EQ(invite->ConnectOutLook(false), kConnectDone);
        const Details& d = c.details;
        EXPECT_TRUE(invite->ComposeInvite(d.author, d.userId, d.title, d.description, d.accessCode,
                                          d.link, d.host, d.location, d.secure, d.company));
        const auto calls = wtest::ReadFakeRecord(Record());
        // Comparing with a list of one also proves that the subject was set exactly once; the same
        // goes for the three checks below.
        EXPECT_EQ(wtest::ArgumentsOf(calls, "Subject"), std::vector<std::string>{c.subject});
        EXPECT_EQ(wtest::ArgumentsOf(calls, "Location"), std::vector<std::string>{d.location});
        EXPECT_EQ(wtest::ArgumentsOf(calls, "Body"), std::vector<std::string>{c.body});
        EXPECT_EQ(wtest::ArgumentsOf(calls, "Display"), std::vector<std::string>{"false"});
    }
}

TEST_F(InviteTest, TheTemplateOfTheUsersLanguageOrUsEnglish) {
    struct Case {
        const char* name;
        std::uint16_t langId;
        std::vector<std::string> files;
        // Asks for the file with an "a" after the language code: 0x0804 means "0804.txt" without
        // it and "0804a.txt" with it.
        bool variant;
        std::string chosen;  // empty: no template
    };
    // The name is the language id in four lower-case hex digits, and the fallback is the English
    // file of the same kind. A variant therefore goes from "0804a.txt" to "0409a.txt" and not to a
    // plain template: the fifth case passes over "0804.txt", and the sixth finds nothing although
    // "0409.txt" is there.
    const Case cases[] = {
        {"Chinese (PRC) with only English", 0x0804, {"0409.txt"}, false, "0409.txt"},
        {"Chinese (PRC) present", 0x0804, {"0409.txt", "0804.txt"}, false, "0804.txt"},
        {"a code with letters", 0x0c0a, {"0409.txt", "0c0a.txt"}, false, "0c0a.txt"},
        {"the variant present", 0x0804, {"0409.txt", "0804a.txt"}, true, "0804a.txt"},
        {"the English variant", 0x0804, {"0409.txt", "0409a.txt", "0804.txt"}, true, "0409a.txt"},
        {"the variant missing", 0x0409, {"0409.txt"}, true, ""},
        {"no template at all", 0x0409, {}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Templates of the case before would otherwise still be found and hide a missing file.
        std::filesystem::remove_all(m_strInstall);
        // Each template has its own file name as its first line, so the subject tells which file
        // was read.
        for (const auto& file : c.files) Template(file, file + "\r\n");
        auto invite = MakeInvite(c.langId);
        const int connected = invite->ConnectOutLook(c.variant);
        EXPECT_EQ(connected, c.chosen.empty() ? kConnectNotPossible : kConnectDone);
        // Without a template there is no item, and composing would fail; the result above is then
        // the whole check.
        if (connected == kConnectDone) {
            EXPECT_EQ(wtest::ArgumentsOf(Compose(*invite), "Subject"),
                      std::vector<std::string>{c.chosen});
        }
    }
}

TEST_F(InviteTest, ATemplateThatIsNoRegularFileIsNoTemplate) {
    // Opening a pipe would wait for a writer that never comes.
    std::filesystem::create_directories(m_strInstall + "/lang/emailinvite");
    // Both the user's language and the English fallback are pipes, so the search meets one at each
    // step and must come back without a template.
    ASSERT_EQ(::mkfifo((m_strInstall + "/lang/emailinvite/0804.txt").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((m_strInstall + "/lang/emailinvite/0409.txt").c_str(), 0600), 0);
    EXPECT_EQ(MakeInvite(0x0804)->ConnectOutLook(false), kConnectNotPossible);
    // Now the fallback alone is a regular file. "0804.txt" is still a pipe and has to count as
    // missing, which sends the search on to English instead of ending it.
    std::filesystem::remove(m_strInstall + "/lang/emailinvite/0409.txt");
    Template("0409.txt", "English\r\n");
    auto invite = MakeInvite(0x0804);
    ASSERT_EQ(invite->ConnectOutLook(false), kConnectDone);
    EXPECT_EQ(wtest::ArgumentsOf(Compose(*invite), "Subject"), std::vector<std::string>{"English"});
}

TEST_F(InviteTest, AnAnsiTemplateIsReadInTheCodePageOfItsLanguage) {
    // 会议 in GBK for the Chinese file, café in 1252 for the English one.
    Template("0804.txt", "\xBB\xE1\xD2\xE9\r\n\xBB\xE1\xD2\xE9\r\n");
    Template("0409.txt", "caf\xE9\r\n");
    auto chinese = MakeInvite(0x0804);
    ASSERT_EQ(chinese->ConnectOutLook(false), kConnectDone);
    const auto calls = Compose(*chinese);
    // Two GBK bytes make one character here, and each character takes three bytes in UTF-8. Read
    // in 1252, the same four bytes would give four Latin characters.
    EXPECT_EQ(wtest::ArgumentsOf(calls, "Subject"),
              std::vector<std::string>{"\xE4\xBC\x9A\xE8\xAE\xAE"});
    EXPECT_EQ(wtest::ArgumentsOf(calls, "Body"),
              std::vector<std::string>{"\xE4\xBC\x9A\xE8\xAE\xAE\r\n"});
    // The code page goes with the file that was found, not with the user's language: byte E9 of
    // the English file becomes C3 A9, the UTF-8 form of é.
    auto japanese = MakeInvite(0x0411);  // falls back to the English file and its code page
    ASSERT_EQ(japanese->ConnectOutLook(false), kConnectDone);
    EXPECT_EQ(wtest::ArgumentsOf(Compose(*japanese), "Subject"),
              std::vector<std::string>{"caf\xC3\xA9"});
}

TEST_F(InviteTest, OnlyAnOutlookValueOfZeroSwitchesTheInvitationOff) {
    struct Case {
        const char* content;  // nullptr: no general.ini
        bool on;
    };
    // The value is compared as text after blanks are cut: "0" switches off, while "00", an empty
    // value and "off" leave the invitation on. Group and name ignore case, and a missing file,
    // group or name also means on. The same name in another group has no effect.
    const Case cases[] = {
        {nullptr, true},
        {"[Conference]\r\nOutlook=0\r\n", false},
        {"[conference]\noutlook = 0\n", false},
        {"[Conference]\nOutlook=1\n", true},
        {"[Conference]\nOutlook=00\n", true},
        {"[Conference]\nOutlook=\n", true},
        {"[Conference]\nOutlook=off\n", true},
        {"[Conference]\nUseUDP=0\n", true},
        {"[Options]\nOutlook=0\n", true},
        {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "no file");
        // Removes the settings of the case before, so that the first case really runs without a
        // file.
        std::filesystem::remove_all(m_folder / "profile");
        if (c.content != nullptr)
            wtest::WriteFile(m_folder / "profile/config/general.ini", c.content);
        std::remove(Record().c_str());
        Template("0409.txt", "S\r\n");
        auto invite = MakeInvite();
        EXPECT_EQ(OutLookInviteApiTestAccess::CheckOutlookSetting(*invite), c.on);
        EXPECT_EQ(invite->ConnectOutLook(false), c.on ? kConnectDone : kConnectNotPossible);
        if (!c.on) {
            // The setting is checked before the client is touched at all: no record file means
            // that not even its registration was looked up.
            EXPECT_FALSE(wtest::Exists(Record())) << "the client was asked";
        }
    }
    // A settings file in UTF-16 with a mark is read as well.
    wtest::WriteFile(m_folder / "profile/config/general.ini",
                     wtest::Utf16Le("[Conference]\r\nOutlook=0\r\n", true));
    EXPECT_FALSE(OutLookInviteApiTestAccess::CheckOutlookSetting(*MakeInvite()));
}

TEST_F(InviteTest, TheInstallationPathIsReadWholeOrCountsAsMissing) {
    auto invite = MakeInvite();
    std::string path;
    // The folders are not created, as the path is just read here and not opened. 5000 characters
    // are more than Linux accepts for a path in one call, so this length can be tested by reading
    // alone.
    for (size_t length : {200u, 5000u}) {
        std::string longPath = "/opt";
        while (longPath.size() < length) longPath += "/folder";
        // The loop adds seven characters at a time and may overshoot; cutting to the length makes
        // the comparison exact.
        longPath.resize(length);
        UseInstallPath(longPath);
        invite = MakeInvite();
        ASSERT_TRUE(OutLookInviteApiTestAccess::GetInstallPath(*invite, path));
        EXPECT_EQ(path, longPath);
    }
    // In turn: no text, the key without the value, an empty value, and a value under the key of
    // another version. The empty one is found by the lookup, yet counts as missing for the
    // installation path.
    for (const std::string& text : {std::string(), std::string("[SOFTWARE\\morv@nex\\7.0]\n"),
                                    std::string("[SOFTWARE\\morv@nex\\7.0]\nInstallPath=\n"),
                                    std::string("[SOFTWARE\\morv@nex\\6.0]\nInstallPath=/opt\n")}) {
        m_pValues = std::make_unique<CMachineValues>(CMachineValues::FromTexts({text}));
        invite = MakeInvite();
        EXPECT_FALSE(OutLookInviteApiTestAccess::GetInstallPath(*invite, path)) << text;
        EXPECT_EQ(invite->ConnectOutLook(false), kConnectNotPossible);
    }
}

TEST_F(InviteTest, AnInstallationPathOf200CharactersWorksToTheEnd) {
    std::string install = m_folder.Path();
    // Each round adds a slash and up to 40 letters, which keeps every folder name short, and the
    // last round lands on 200. From 150 characters: 1 + 40 gives 191, then 199 - 191 = 8 letters
    // and a slash give 200. A test folder already longer than that fails the check below.
    while (install.size() < 200)
        install += "/" + std::string(std::min<size_t>(40, 199 - install.size()), 'd');
    ASSERT_EQ(install.size(), 200u);
    m_strInstall = install;
    UseInstallPath(install);
    Template("0409.txt", "Long way\r\n");
    auto invite = MakeInvite();
    ASSERT_EQ(invite->ConnectOutLook(false), kConnectDone);
    // The subject is the first line of the one template written, at the path's end.
    EXPECT_EQ(wtest::ArgumentsOf(Compose(*invite), "Subject"),
              std::vector<std::string>{"Long way"});
}

TEST_F(InviteTest, AttachingIsTriedThreeTimes200MillisecondsApart) {
    Template("0409.txt", "S\r\n");
    struct Case {
        const char* script;
        int result;
        size_t tries;
        size_t sleeps;
    };
    // running_after=3 means that the third try finds the client. A pause follows each failed try,
    // the last one too, so three failures make three pauses and a find on the third try makes two.
    // A client that is found but gives no item ends the search at once with another result, and an
    // unregistered one is not tried at all.
    const Case cases[] = {
        {"running_after=0\n", kConnectNotRunning, 3, 3},
        {"running_after=4\n", kConnectNotRunning, 3, 3},
        {"running_after=3\n", kConnectDone, 3, 2},
        {"running_after=1\n", kConnectDone, 1, 0},
        {"running_after=2\ncreate_item=0\n", kConnectNotPossible, 2, 1},
        {"registered=0\n", kConnectNotPossible, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::remove(Record().c_str());
        // One fixture serves all the cases, so pauses noted earlier would be counted again.
        m_vecSleeps.clear();
        UseScript(c.script);
        EXPECT_EQ(MakeInvite()->ConnectOutLook(false), c.result);
        EXPECT_EQ(wtest::ArgumentsOf(wtest::ReadFakeRecord(Record()), "GetRunningObject").size(),
                  c.tries);
        // Compares the number of pauses and the length of each one in a single step.
        EXPECT_EQ(m_vecSleeps, std::vector<Ms>(c.sleeps, Ms(200)));
    }
}

TEST_F(InviteTest, AClientThatRefusesTheItemIsNoSuccess) {
    Template("0409.txt", "S\r\nB\r\n");
    // In both scripts connecting works and the refusal comes later: the first client takes no
    // property, the second takes them but does not show the item.
    for (const char* script : {"set_property=0\n", "display=0\n"}) {
        SCOPED_TRACE(script);
        UseScript(script);
        auto invite = MakeInvite();
        ASSERT_EQ(invite->ConnectOutLook(false), kConnectDone);
        EXPECT_FALSE(invite->ComposeInvite("a", "u", "t", "d", "c", "l", "h", "loc", false, "co"));
    }
    // Composing without an item reaches nothing.
    EXPECT_FALSE(
        MakeInvite()->ComposeInvite("a", "u", "t", "d", "c", "l", "h", "loc", false, "co"));
}

}  // namespace

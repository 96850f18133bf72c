// The conference parameters with their derived values, the session tag and
// log server they hand to the log, and the product versions.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "conf_test_support.h"
#include "logic/core/conf_config.h"
#include "popups/log_engine.h"

namespace {

using conf_test::ReadBytes;
using conf_test::Wx;
using meetingdesk::CSessionConfig;
using meetingdesk::CVersionConfig;

// Writes small ini files into the fixture's folder, has CSessionConfig or CVersionConfig read
// them, and compares what the getters return. ReadInto does the open and the read for the session
// cases, and the table of derived values runs every entry through it beneath the same two group
// headings. Reading a session or setting its id also changes process-wide log state, the server
// and the tag, so some checks ask the HxLog functions instead of the object. The base fixture
// clears that state after each case, and every test builds its own config objects.
class SessionConfigTest : public conf_test::ConfTest {
protected:
    // Reads a parameters file of these lines into `session`.
    void ReadInto(CSessionConfig& session, const std::string& text) {
        // Open has to come before Read, which returns false when no file has been opened. A fatal
        // failure here leaves only this helper: the calling test carries on with its own checks.
        ASSERT_TRUE(session.Open(Wx(Write("session.ini", text))));
        ASSERT_TRUE(session.Read());
    }
};

TEST_F(SessionConfigTest, EveryKeyIsReadFromItsGroup) {
    CSessionConfig session;
    // The values are chosen to differ from the defaults where it matters, so a key that is not
    // read shows up. ShowHelpHtml is the one switch given 0, because it is true when the key is
    // missing.
    ReadInto(
        session,
        "[Room]\nServer=conf.example\nSessionID=s-1\nHostID=h-1\nHostName=host\nHostDisplayName=Host H\n"
        "HostCompany=HC\nClientID=c-1\nClientName=client\nClientDisplayName=Client C\nClientCompany=CC\n"
        "Title=Weekly\nDescription=About it\nSSL=1\nHostStream=10.0.0.9\nMyStream=10.0.0.5\nPort=6000\n"
        "[Properties]\nMaxUser=40\nMaxSpeaker=4\nStartMode=2\nConfMode=3\nAVMode=5\nBandwidthMode=6\n"
        "BandwidthModePower=7\nCallYou=1\nCallMe=1\nCallOut=1\nModerator=1\nRetryTimes=8\nStandAlone=1\n"
        "BasePath=/base\nHasContent=1\nAllowAllRecord=1\nMonitor=1\nPresenterMode=9\nAccessCode=1234\n"
        "AlreadyStarted=1\nQualityPower=4\nvideo_rotation_mode=3\nvideo_max_bps=900\nMaxSpeed=700\n"
        "VideoQualityFactor=0.5\nrotation_source=2\nvideo_frame_rate=25\nVideoQuality=1\nHDMode=1\n"
        "ModuleType=tremlux\nShow3rdTable=1\nURL=https://third.example/\nShowHelpHtml=0\n"
        "HelpUrl=https://help.example/\nCustomSession=ZEL\nQURL=https://q.example/\nISP=net\nThirdVideo=1\n"
        "AutoAccept=2\nEncryptAV=1\nMinimize=1\nAutoClose=1\nLogServer=logs.example:9000\n");
    EXPECT_EQ(session.GetServer(), "conf.example");
    EXPECT_EQ(session.GetSessionID(), "s-1");
    EXPECT_EQ(session.GetHostID(), "h-1");
    EXPECT_EQ(session.GetHostName(), "host");
    EXPECT_EQ(session.GetHostDisplayName(), "Host H");
    EXPECT_EQ(session.GetHostCompany(), "HC");
    EXPECT_EQ(session.GetClientID(), "c-1");
    EXPECT_EQ(session.GetClientName(), "client");
    EXPECT_EQ(session.GetClientDisplayName(), "Client C");
    EXPECT_EQ(session.GetClientCompany(), "CC");
    EXPECT_EQ(session.GetTitle(), "Weekly");
    EXPECT_EQ(session.GetDescription(), "About it");
    EXPECT_TRUE(session.GetSSL());
    EXPECT_EQ(session.GetHostStream(), "10.0.0.9");
    EXPECT_EQ(session.GetMyStream(), "10.0.0.5");
    EXPECT_EQ(session.GetPort(), 6000);
    EXPECT_EQ(session.GetMaxUser(), 40);
    EXPECT_EQ(session.GetMaxSpeaker(), 4);
    EXPECT_EQ(session.GetStartMode(), 2);
    EXPECT_EQ(session.GetConfMode(), 3);
    EXPECT_EQ(session.GetAVMode(), 5);
    EXPECT_EQ(session.GetBandwidthMode(), 6);
    EXPECT_EQ(session.GetBandwidthModePower(), 7);
    EXPECT_TRUE(session.GetCallYou() && session.GetCallMe() && session.GetCallOut() &&
                session.GetModerator());
    EXPECT_EQ(session.GetRetryTimes(), 8);
    EXPECT_TRUE(session.GetStandAlone());
    EXPECT_EQ(session.GetBasePath(), "/base");
    EXPECT_TRUE(session.GetHasContent() && session.GetAllowAllRecord() && session.GetMonitor());
    EXPECT_EQ(session.GetPresenterMode(), 9);
    EXPECT_EQ(session.GetAccessCode(), "1234");
    EXPECT_TRUE(session.GetAlreadyStarted());
    EXPECT_EQ(session.GetQualityPower(), 4);
    EXPECT_EQ(session.GetVideoRotationMode(), 3);
    // The file's 900 does not survive: VideoQuality=1 is within QualityPower=4, so it stays 1, and
    // its 512 is stored over video_max_bps.
    EXPECT_EQ(session.GetVideoMaxBps(), 512);  // the quality's rate
    // A nonzero MaxSpeed stands as given, even with a rotation mode in the file. The table below
    // shows where the value comes from when the key is missing or 0.
    EXPECT_EQ(session.GetMaxSpeed(), 700);
    EXPECT_DOUBLE_EQ(session.GetVideoQualityFactor(), 0.5);
    EXPECT_EQ(session.GetRotationSource(), 2);
    EXPECT_EQ(session.GetVideoFrameRate(), 25);
    EXPECT_EQ(session.GetVideoQuality(), 1);
    EXPECT_EQ(session.GetHDMode(), 1);
    EXPECT_EQ(session.GetModuleType(), "tremlux");
    EXPECT_TRUE(session.GetShow3rdTable());
    EXPECT_EQ(session.GetURL(), "https://third.example/");
    EXPECT_FALSE(session.GetShowHelpHtml());
    EXPECT_EQ(session.GetHelpUrl(), "https://help.example/");
    EXPECT_TRUE(session.IsZELSession());
    EXPECT_EQ(session.GetQURL(), "https://q.example/");
    EXPECT_EQ(session.GetISP(), "net");
    EXPECT_TRUE(session.GetThirdVideo());
    EXPECT_EQ(session.GetAutoAccept(), 2);
    EXPECT_EQ(session.GetEncryptAV(), 1);
    EXPECT_TRUE(session.GetMinimize() && session.GetAutoClose());
    // The getter returns the whole text with its port. The split into host and port is seen only
    // in the log's own server setting, which the table below checks.
    EXPECT_EQ(session.GetLogServer(), "logs.example:9000");
    // The values the connection sequence sets start empty.
    EXPECT_EQ(session.GetChooseMainASGateway(), "");
    EXPECT_EQ(session.GetHostIIS(), "");
    EXPECT_FALSE(session.GetHostStreamOnQMS());

    // A file of one group reads the other's defaults.
    CSessionConfig bare;
    ReadInto(bare, "[Room]\nTitle=x\n");
    EXPECT_EQ(bare.GetConfMode(), 1);
    EXPECT_EQ(bare.GetQualityPower(), 1);
    EXPECT_EQ(bare.GetVideoFrameRate(), 15);
    EXPECT_EQ(bare.GetModuleType(), "dravenholtium-av");
    EXPECT_TRUE(bare.GetShowHelpHtml());
    EXPECT_DOUBLE_EQ(bare.GetVideoQualityFactor(), 1.0);
}

// Each derived value with the file lines that show it.
TEST_F(SessionConfigTest, DerivedParameters) {
    // The text of an entry lands inside the [Properties] group. The check gets the session after
    // the read; the LogServer entries ignore it, since their result lies in the log.
    const struct Case {
        const char* properties;
        std::function<void(const CSessionConfig&)> check;
    } cases[] = {
        {"VideoQuality=4\nQualityPower=2\n",
         [](const CSessionConfig& s) {
             // Quality 4 is above the power of 2 and is cut to 2, and the rate follows the cut
             // value: 768.
             EXPECT_EQ(s.GetVideoQuality(), 2);
             EXPECT_EQ(s.GetVideoMaxBps(), 768);
         }},
        {"VideoQuality=3\nQualityPower=4\nHDMode=1\n",
         [](const CSessionConfig& s) { EXPECT_EQ(s.GetVideoMaxBps(), 2048); }},
        {"VideoQuality=3\nQualityPower=4\nHDMode=0\n",
         [](const CSessionConfig& s) { EXPECT_EQ(s.GetVideoMaxBps(), 1024); }},
        {"VideoQuality=7\nQualityPower=9\n",
         [](const CSessionConfig& s) {
             // Quality 7 is not cut to the power of 9 and not kept either: it falls to 0, whose
             // rate is 384.
             EXPECT_EQ(s.GetVideoQuality(), 0);
             EXPECT_EQ(s.GetVideoMaxBps(), 384);
         }},
        {"video_rotation_mode=2\n",
         [](const CSessionConfig& s) {
             // With no MaxSpeed in the file, rotation mode 2 leads to 768. MaxSpeed has to be
             // taken before the quality's rate overwrites the maximum, or it would be 384 here.
             // The next entry shows the same order: MaxSpeed=0 takes the 1024 of video_max_bps.
             EXPECT_EQ(s.GetMaxSpeed(), 768);
             EXPECT_EQ(s.GetVideoMaxBps(), 384);  // then replaced by quality 0's rate
         }},
        {"MaxSpeed=0\nvideo_max_bps=1024\n",
         [](const CSessionConfig& s) { EXPECT_EQ(s.GetMaxSpeed(), 1024); }},
        {"video_rotation_mode=9\n",
         [](const CSessionConfig& s) { EXPECT_EQ(s.GetMaxSpeed(), 384); }},
        {"AutoClearTOC=0\n", [](const CSessionConfig& s) { EXPECT_TRUE(s.GetAutoClearTOC()); }},
        {"CustomSession=ZEL  \n", [](const CSessionConfig& s) { EXPECT_TRUE(s.IsZELSession()); }},
        {"CustomSession=zel\n", [](const CSessionConfig& s) { EXPECT_FALSE(s.IsZELSession()); }},
        {"LogServer=logs.example:9000\n",
         [](const CSessionConfig&) {
             // The text is split at the colon, and reading the session is enough to pass both
             // parts to the log.
             EXPECT_EQ(HxLogGetServerHost(), "logs.example");
             EXPECT_EQ(HxLogGetServerPort(), 9000);
         }},
        {"LogServer=logs.example\n",
         [](const CSessionConfig&) {
             // Without a colon the log's server is left alone, so the values set by the loop are
             // still there.
             EXPECT_EQ(HxLogGetServerHost(), "before");
             EXPECT_EQ(HxLogGetServerPort(), 1);
         }},
        {"LogServer=logs.example:http\n",
         [](const CSessionConfig&) {
             // A port that is no number still sets the host, with port 0. Only the missing colon
             // leaves the old server in place.
             EXPECT_EQ(HxLogGetServerHost(), "logs.example");
             EXPECT_EQ(HxLogGetServerPort(), 0);
         }},
        {"ISP=net co \t\n", [](const CSessionConfig& s) { EXPECT_EQ(s.GetISP(), "net co"); }},
        {"Show3rdTable=1\n",
         [](const CSessionConfig& s) {
             // The switch alone is not enough: without a URL it reads as off, and the entry after
             // this one adds the URL to turn it on.
             EXPECT_FALSE(s.GetShow3rdTable());
             EXPECT_EQ(s.GetURL(), "");
         }},
        {"Show3rdTable=1\nURL=https://third.example/\n",
         [](const CSessionConfig& s) { EXPECT_TRUE(s.GetShow3rdTable()); }},
        // SSL belongs to the room.
        {"SSL=1\n", [](const CSessionConfig& s) { EXPECT_FALSE(s.GetSSL()); }},
    };
    for (const Case& c : cases) {
        // The checks run inside lambdas, so a failure would name only a line there. The trace adds
        // the entry's text to the message.
        SCOPED_TRACE(c.properties);
        // A known server goes in before each entry, so that "left alone" can be told from a value
        // that an earlier entry set.
        HxLogSetServer("before", 1);
        CSessionConfig session;
        // Each entry follows the [Properties] heading, which is why the SSL=1 of the last one is
        // not taken for the room's key and reads false.
        ReadInto(session, std::string("[Room]\nSessionID=s\n[Properties]\n") + c.properties);
        c.check(session);
    }
}

TEST_F(SessionConfigTest, WithoutAParametersFileNothingIsReadButHDMode) {
    CSessionConfig session;
    session.SetHDMode(1);
    session.SetTitle(wxT("kept"));
    // Nothing has been opened yet, so Read fails, but it still puts HDMode back to 0.
    EXPECT_FALSE(session.Read());
    EXPECT_EQ(session.GetHDMode(), 0);
    // This file can be opened but has neither group, so Open succeeds and Read fails. A caller has
    // to check both results.
    ASSERT_TRUE(session.Open(Wx(Write("other.ini", "just=text\n"))));
    // Set again because the first failed Read already cleared it; without this line the second
    // check of HDMode would prove nothing.
    session.SetHDMode(1);
    EXPECT_FALSE(session.Read());
    EXPECT_EQ(session.GetHDMode(), 0);
    // The title was set before both failed reads and outlives them, so a failed Read does not
    // reset the other values to their defaults.
    EXPECT_EQ(session.GetTitle(), "kept");
    EXPECT_FALSE(session.Flush());
}

TEST_F(SessionConfigTest, TheSessionIdTagsTheProgramLog) {
    CSessionConfig session;
    // The two escaped bytes are one UTF-8 letter, so the id shows that the narrow form and the log
    // tag are both UTF-8. Setting the id is all it takes to tag the log.
    session.SetSessionID(Wx("r\xc3\xa4um-7"));
    EXPECT_EQ(session.GetSessionIDNarrow(), "r\xc3\xa4um-7");
    HxLogWrite(3, "conf_session_config_test.cpp", __LINE__, "tagged %d", 1);
    // The log is read back from disk below, so the lines must be written out first.
    HxLogFlush();
    const std::string log = ReadBytes(HxLogEngine::Instance().GetFilePath());
    // The tag sits between "]:" and ";", directly before the message. ReadBytes opens the file in
    // binary mode, so the line end is compared as \r\n.
    EXPECT_NE(log.find("]:r\xc3\xa4um-7;tagged 1\r\n"), std::string::npos) << log;
}

TEST_F(SessionConfigTest, VersionsOfTheProgramFolder) {
    CVersionConfig version;
    // The default path is built from the program folder, which the fixture sets before the test
    // constructs this object.
    EXPECT_EQ(version.GetFilePath(), Wx(Path("program/config/version.ini")));
    // Missing: true, and the defaults stay.
    EXPECT_TRUE(version.Read());
    EXPECT_EQ(version.GetConfVersion(), "7.0");
    EXPECT_FALSE(version.HasLumoraVersion());

    // The two flags say whether the group has a Version. In the second entry lumora has only a
    // Build and scheduler is empty, so both count as absent, and the conference version stays at
    // its default 7.0.
    const struct {
        const char* file;
        const char* conference;
        bool lumora, scheduler;
    } cases[] = {
        {"[conference]\nVersion=7.2\nLoad=3\nPatch=p1\n[lumora]\nVersion=2.0\n[scheduler]\nVersion=1.1\n",
         "7.2", true, true},
        {"[lumora]\nBuild=9\n[scheduler]\n", "7.0", false, false},
    };
    for (const auto& c : cases) {
        CVersionConfig read;
        // Each round overwrites one file in the case's folder, outside the program folder, and
        // reads it with a new object, so nothing carries over from the entry before.
        read.SetFilePath(Wx(Write("version.ini", c.file)));
        EXPECT_TRUE(read.Read());
        EXPECT_EQ(read.GetConfVersion(), c.conference) << c.file;
        EXPECT_EQ(read.HasLumoraVersion(), c.lumora) << c.file;
        EXPECT_EQ(read.HasSchedulerVersion(), c.scheduler) << c.file;
    }
    CVersionConfig full;
    // The path may be set before the content is final, since the file is read only in Read. The
    // Write below replaces what the loop's last entry left there.
    full.SetFilePath(Wx(Path("version.ini")));
    Write("version.ini", cases[0].file);
    ASSERT_TRUE(full.Read());
    EXPECT_EQ(full.GetConfLoad(), "3");
    EXPECT_EQ(full.GetConfPatch(), "p1");
}

}  // namespace

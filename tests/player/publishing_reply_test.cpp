// The pieces of publishing to the server that need neither a server nor a screen: the
// user configuration reply, the clock text of the time entry, and the folder labels
// and course order of the LMS lists.

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include <string>

#include "publishing/general_info_dialog.h"
#include "publishing/lumora_config_xml.h"
#include "publishing/my_time_ctrl.h"

namespace {

// The record goes in as raw markup, and Desc is filled in whatever the arguments are, so the cases
// that need it missing, or another root, spell out their own XML.
std::string Reply(const std::string& record, const std::string& retCode = "1") {
    return "<VelMsg><RetCode>" + retCode + "</RetCode><Desc>Why</Desc><Records><Record>" + record +
           "</Record></Records></VelMsg>";
}

// Load's verdict and the getters are checked apart, because a refused reply can still leave values
// behind: "no podcast" fails to load, yet its RetCode 1 is read.
TEST(LumoraConfigXmlTest, ReadsTheRepliesItShould) {
    // Both formats at 0 make a reply that loads without categories, so the group and quota cases
    // built on it depend on their own elements alone.
    const std::string podcastOff =
        "<Podcast><SupportMP3>0</SupportMP3><SupportMP4>0</SupportMP4></Podcast>";
    // The second category lacks its Description; the expected count of 1 shows that such an entry
    // is dropped while the complete one beside it keeps the reply loadable.
    const std::string categories =
        "<Podcast><SupportMP3>1</SupportMP3><Categories><C><ID>4</ID><Name>News</Name><Description>n</Description>"
        "</C><C><ID>5</ID><Name>NoDescription</Name></C></Categories></Podcast>";
    struct Case {
        const char* name;
        std::string body;
        bool loads;
        int retCode;
        bool mp3, mp4;
        size_t categories, groups;
        int companySize, userPublished;
    } cases[] = {
        {"empty", "", false, 0, false, false, 0, 0, 0, 0},
        {"not xml", "<VelMsg", false, 0, false, false, 0, 0, 0, 0},
        {"another root", "<Other><RetCode>1</RetCode><Desc/></Other>", false, 0, false, false, 0, 0,
         0, 0},
        {"no desc", "<VelMsg><RetCode>1</RetCode></VelMsg>", false, 1, false, false, 0, 0, 0, 0},
        {"no podcast", Reply(""), false, 1, false, false, 0, 0, 0, 0},
        {"retcode 0 with a desc", Reply(podcastOff, "0"), true, 0, false, false, 0, 0, 0, 0},
        {"formats off: categories not read",
         Reply("<Podcast><Categories><C><ID>1</ID></C></Categories></Podcast>"), true, 1, false,
         false, 0, 0, 0, 0},
        {"complete categories only", Reply(categories), true, 1, true, false, 1, 0, 0, 0},
        {"a category without a description only",
         Reply(
             "<Podcast><SupportMP4>1</SupportMP4><Categories><C><ID>1</ID><Name>x</Name></C></Categories></Podcast>"),
         false, 1, false, true, 0, 0, 0, 0},
        {"quota without groups stays 0",
         Reply(podcastOff + "<PublishQuota><CompanySize>100</CompanySize></PublishQuota>"), true, 1,
         false, false, 0, 0, 0, 0},
        {"groups and quota",
         Reply(
             podcastOff +
             "<ClientGroups><G><Name>7</Name><Description>Sales  </Description></G><G><Name>12</Name>"
             "<Description>   </Description></G><G><Name>x</Name></G></ClientGroups><PublishQuota><CompanySize>100"
             "</CompanySize><UserPublished>9</UserPublished></PublishQuota>"),
         true, 1, false, false, 0, 2, 100, 9},
        {"groups none complete",
         Reply(podcastOff + "<ClientGroups><G><Name>7</Name></G></ClientGroups>"), false, 1, false,
         false, 0, 0, 0, 0},
        {"empty groups element", Reply(podcastOff + "<ClientGroups/>"), true, 1, false, false, 0, 0,
         0, 0},
    };
    // Each case gets a new config, so the zeros expected of a refused reply can't come from the
    // case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player::LumoraConfigXml config;
        // EXPECT rather than ASSERT, so the getters are also checked after a failed load: "a
        // category without a description only" is refused but still reports MP4 support.
        EXPECT_EQ(config.Load(c.body), c.loads);
        EXPECT_EQ(config.GetRetCode(), c.retCode);
        EXPECT_EQ(config.SupportsMP3(), c.mp3);
        EXPECT_EQ(config.SupportsMP4(), c.mp4);
        EXPECT_EQ(config.GetCategoryCount(), c.categories);
        // In "groups and quota" two of three groups count, the one without a Description being
        // dropped. A ClientGroups element whose entries are all incomplete refuses the reply,
        // while an empty one loads with 0 groups.
        EXPECT_EQ(config.GetClientGroupCount(), c.groups);
        // The quota is read just when groups were: a CompanySize of 100 beside no groups leaves 0
        // here, while with two groups the same 100 arrives.
        EXPECT_EQ(config.CompanySize, c.companySize);
        EXPECT_EQ(config.UserPublished, c.userPublished);
    }
}

// One record serves every publication of a session: the second reply's quota is what the
// second check sees, with the values it leaves out at 0; only a reply that has no groups
// (and so no quota read) keeps the first one's.
TEST(LumoraConfigXmlTest, ASecondReplyInTheSameRecordGivesItsOwnQuota) {
    // The empty Podcast element is needed for the reply to load at all, and the one complete group
    // is what makes Load go on to the quota.
    const std::string groups =
        "<Podcast/><ClientGroups><G><Name>7</Name><Description>Sales</Description></G>"
        "</ClientGroups>";
    // Four different values, so a number stored in the wrong field shows up.
    const std::string first =
        Reply(groups +
              "<PublishQuota><CompanySize>100</CompanySize><CompanyPublished>40</CompanyPublished>"
              "<UserSize>20</UserSize><UserPublished>5</UserPublished></PublishQuota>");
    struct Case {
        const char* name;
        std::string second;
        int companySize, companyPublished, userSize, userPublished;
    } cases[] = {
        {"only the user's quota",
         Reply(groups + "<PublishQuota><UserSize>30</UserSize></PublishQuota>"), 0, 0, 30, 0},
        {"an empty quota", Reply(groups + "<PublishQuota/>"), 0, 0, 0, 0},
        {"values that are not numbers",
         Reply(
             groups +
             "<PublishQuota><CompanySize>lots</CompanySize><CompanyPublished/><UserSize>7</UserSize>"
             "<UserPublished>1.5</UserPublished></PublishQuota>"),
         0, 0, 7, 0},
        {"groups without a quota", Reply(groups), 100, 40, 20, 5},
        {"a quota without groups",
         Reply("<Podcast/><PublishQuota><UserSize>30</UserSize></PublishQuota>"), 100, 40, 20, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player::LumoraConfigXml config;
        ASSERT_TRUE(config.Load(first));
        // Makes sure the first quota really arrived; without it, the zeros expected after the
        // second reply could pass on fields that were never filled.
        ASSERT_EQ(config.CompanySize, 100);
        // The second load has to succeed even with values that are not numbers: "lots", an empty
        // element and "1.5" each give 0, the last one not 1, and the 7 beside them is still read.
        ASSERT_TRUE(config.Load(c.second));
        EXPECT_EQ(config.CompanySize, c.companySize);
        EXPECT_EQ(config.CompanyPublished, c.companyPublished);
        EXPECT_EQ(config.UserSize, c.userSize);
        EXPECT_EQ(config.UserPublished, c.userPublished);
    }
}

// A group whose description is blank is shown under its name, so "12" serves as both. Its number
// is its position among the complete groups, counted from 1: third in the XML, but 2 because "bad"
// was dropped.
TEST(LumoraConfigXmlTest, GroupsKeepTheirNameAsIdentifierAndATrimmedDescription) {
    player::LumoraConfigXml config;
    ASSERT_TRUE(config.Load(
        Reply("<Podcast/><ClientGroups><G><Name>7</Name><Description>Sales  </Description></G>"
              "<G><Name>bad</Name></G><G><Name>12</Name><Description> </Description></G>"
              "</ClientGroups>")));
    player::ClientGroup group;
    ASSERT_TRUE(config.GetClientGroup(1, group));
    EXPECT_EQ(group.name, "12");
    EXPECT_EQ(group.description, "12");
    EXPECT_EQ(group.number, 2);
    // The same object is filled again, so the description "12" from the read before must be
    // overwritten.
    ASSERT_TRUE(config.GetClientGroup(0, group));
    EXPECT_EQ(group.description, "Sales");
    // Valid indexes run from 0 to the count less one; with two groups kept, 2 is already past the
    // end.
    EXPECT_FALSE(config.GetClientGroup(2, group));
    // A reset empties the lists, the quota stays.
    config.CompanySize = 5;
    config.Reset();
    EXPECT_EQ(config.GetClientGroupCount(), 0u);
    EXPECT_EQ(config.CompanySize, 5);
}

TEST(ClockTextTest, ShowsTwelveHoursAndReadsThemBack) {
    // Midnight is written as hour 00 and not 12, noon stays 12 with PM, and from 13 on 12 is taken
    // off, so 13:01:02 becomes 01:01:02 PM.
    const struct {
        int hour, minute, second;
        const char* text;
    } shown[] = {{0, 5, 0, "00:05:00 AM"},
                 {12, 0, 0, "12:00:00 PM"},
                 {13, 1, 2, "01:01:02 PM"},
                 {23, 59, 59, "11:59:59 PM"}};
    for (const auto& c : shown) {
        const wxDateTime time(11, wxDateTime::Jul, 2014, c.hour, c.minute, c.second);
        EXPECT_EQ(player::FormatClockTime(time), c.text);
        // The target starts at 07:07:07 on another date, so each part of the time must have been
        // set by the text, while the day has to stay 1.
        wxDateTime back(1, wxDateTime::Jan, 2020, 7, 7, 7);
        player::ApplyClockText(c.text, back);
        EXPECT_EQ(back.GetHour(), c.hour) << c.text;
        EXPECT_EQ(back.GetMinute(), c.minute) << c.text;
        EXPECT_EQ(back.GetSecond(), c.second) << c.text;
        EXPECT_EQ(back.GetDay(), 1) << c.text;
    }
    // 7, 7, 7 is the time the target starts with, so those rows mean that the text was refused as
    // a whole and nothing was changed.
    const struct {
        const char* text;
        int hour, minute, second;
    } read[] = {
        {"13:00:00 PM", 7, 7, 7},   // above 12 with a marker: unchanged
        {"12:3", 7, 7, 7},          // a part without digits: unchanged
        {"09:75:80 AM", 9, 0, 0},   // minutes and seconds above 59 become 0
        {"12:30:00 AM", 0, 30, 0},  // 12 AM is midnight
        {"15:10:00", 15, 10, 0},    // no marker: as it stands
    };
    for (const auto& c : read) {
        wxDateTime time(1, wxDateTime::Jan, 2020, 7, 7, 7);
        player::ApplyClockText(c.text, time);
        EXPECT_EQ(time.GetHour(), c.hour) << c.text;
        EXPECT_EQ(time.GetMinute(), c.minute) << c.text;
        EXPECT_EQ(time.GetSecond(), c.second) << c.text;
    }
}

// Topic formats put the section number into the label. Week formats count from the start date:
// section n begins 7 * (n - 1) days after it and ends 6 days later, so with 3 March section 2 is
// 10 to 16 March, and section 0 is the week before the start.
TEST(LmsFolderLabelTest, TopicsAndWeeksGetTheirLabels) {
    using player::GeneralInfoDialog;
    // An empty label is the answer to a format, date or section that cannot be used; topics need
    // no start date, so theirs is left empty.
    const struct {
        const char* format;
        const char* start;
        const char* section;
        const char* label;
    } cases[] = {
        {"topics", "", "2", "Topic 2"},
        {"topcoll", "", "3", "Topic 3"},
        {"weeks", "2025-03-03", "1", "3 March - 9 March"},
        {"weeks", "2025-03-03", "2", "10 March - 16 March"},
        {"weekcoll", "2025-03-03", "0", "24 February - 2 March"},
        {"weeks", "2024-03-03", "0", "25 February - 2 March"},  // a leap year
        {"Weeks", "2025-03-03", "2", ""},                       // the format's case counts
        {"Topics", "", "2", ""},
        {"weeks", "no date", "2", ""},
        {"topics", "", "Intro", ""},
        {"social", "", "2", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GeneralInfoDialog::FolderLabel(c.format, c.start, c.section), c.label)
            << c.format << " " << c.start << " " << c.section;
    // Months count from 0, so 11 is the last valid one and 12 gives an empty name instead of
    // wrapping round.
    EXPECT_EQ(GeneralInfoDialog::MonthName(11), "December");
    EXPECT_EQ(GeneralInfoDialog::MonthName(12), "");
}

TEST(LmsFolderLabelTest, CoursesAreOfferedWithoutRegardToCase) {
    // "beta" stands ahead of "Alpha" here, so returning the ids in the order they came would fail.
    std::vector<CourseEntry> courses(3);
    courses[0].DisplayID = "beta";
    courses[1].DisplayID = "Alpha";
    courses[2].DisplayID = "gamma";
    EXPECT_EQ(player::GeneralInfoDialog::SortedCourseIds(courses),
              (std::vector<wxString>{"Alpha", "beta", "gamma"}));
}

}  // namespace

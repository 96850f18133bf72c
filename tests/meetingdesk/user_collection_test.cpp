// The participant collection over the engine's room: loading in two calls,
// staleness, the queries, shown names and the summary for the named pipe.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "conference_engine/engine_texts.h"
#include "conference_engine/simulated_engine.h"
#include "logic/user_collection.h"

namespace {

using conference_engine::SimulatedEngine;

// Runs a UserCollection against a simulated engine whose journal counts the calls, so the cases
// can check when the collection asks the engine as well as what it answers.
class UserCollectionTest : public ::testing::Test {
protected:
    void SetUp() override { m_users.SetController(&m_engine); }

    // A full load makes two of these calls, one for the count and one to fill the records; in an
    // empty room it stops after the first.
    size_t ListCalls() { return m_engine.Journal().Count("GetUserList"); }
    size_t RecordCalls() { return m_engine.Journal().Count("GetUserRecord"); }

    static wxString Name(const IUser& user) {
        wxString name;
        return user.GetDisplayName(name);
    }

    // Declared before the collection, which is given its address, so the engine is destroyed after
    // it.
    SimulatedEngine m_engine;
    UserCollection m_users;
};

// A load that finds nobody does not count as loaded, so the three queries below make one count
// call each.
TEST_F(UserCollectionTest, AnEmptyRoomFailsEveryQueryAndAsksTheEngineEachTime) {
    EXPECT_FALSE(m_users.EnsureLoaded());
    EXPECT_EQ(m_users.GetUserCount(), 0u);
    EXPECT_EQ(m_users.CountSpeakers(), 0);
    // Only the count call is made, and it is made again by every query.
    EXPECT_EQ(ListCalls(), 3u);
    EXPECT_FALSE(m_users.GetHost()->IsValid());

    // A summary made before stays as it was.
    ASSERT_TRUE(m_engine.Join(5, "Ann"));
    m_users.Invalidate();
    UserPtrVector all;
    // GetAllUsers also builds the summary; GetSummary then returns the stored text.
    m_users.GetAllUsers(all);
    const wxString summary = m_users.GetSummary();
    ASSERT_FALSE(summary.empty());
    ASSERT_TRUE(m_engine.Leave(5));
    m_users.Invalidate();
    UserPtrVector none;
    m_users.GetAllUsers(none);
    EXPECT_TRUE(none.empty());
    // The load of the emptied room fails before the summary is rebuilt, so Ann's text remains
    // although she has left.
    EXPECT_EQ(m_users.GetSummary(), summary);
}

// The room grows while it is being loaded. The first load still answers 2, and the newcomer shows
// up only after Invalidate, when a second pair of calls brings the count to 3 and the journal to
// 4.
TEST_F(UserCollectionTest, ALoadTakesTheCountOfTheFillCallWhenTheListGrowsBetweenTheCalls) {
    ASSERT_TRUE(m_engine.Join(5, "Ann"));
    ASSERT_TRUE(m_engine.Join(7, "Bob"));
    m_engine.Faults().listGrowsBetweenCalls = true;
    EXPECT_EQ(m_users.GetUserCount(), 2u);
    EXPECT_EQ(ListCalls(), 2u);
    // Loaded: no further engine call until the collection is marked stale.
    EXPECT_EQ(m_users.GetUserCount(), 2u);
    EXPECT_EQ(ListCalls(), 2u);
    m_engine.Faults().listGrowsBetweenCalls = false;
    m_users.Invalidate();
    EXPECT_EQ(m_users.GetUserCount(), 3u);
    EXPECT_EQ(ListCalls(), 4u);
}

// The engine claims to have filled more records than there was room for. Trusting that number
// would read past the two allocated, so index 2 has to give the empty user.
TEST_F(UserCollectionTest, AFillCountAboveTheAllocatedRecordsIsCutToThem) {
    ASSERT_TRUE(m_engine.Join(5, "Ann"));
    ASSERT_TRUE(m_engine.Join(7, "Bob"));
    m_engine.Faults().listOverstatesFill = true;
    EXPECT_EQ(m_users.GetUserCount(), 2u);
    UserPtrVector all;
    m_users.GetAllUsers(all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->GetId(), 7);
    EXPECT_FALSE(m_users.GetUserAt(2)->IsValid());
}

// Looking up an id does not start a load. On a collection that was never loaded it gives the empty
// user, not null, even for someone who is in the room.
TEST_F(UserCollectionTest, UserByIdBeforeALoadAsksNothing) {
    ASSERT_TRUE(m_engine.Join(5, "Ann"));
    const auto user = m_users.GetUserById(5);
    ASSERT_NE(user, nullptr);
    EXPECT_FALSE(user->IsValid());
    EXPECT_EQ(RecordCalls(), 0u);
    EXPECT_EQ(ListCalls(), 0u);
}

// For a cached id one fresh record is enough, so the list calls stay at 2. Id 7 is known to the
// engine but not cached, which forces a reload and makes them 4. Id 9 is unknown to both and costs
// no list call.
TEST_F(UserCollectionTest, UserByIdRefreshesACachedUserAndReloadsForAnUnknownOne) {
    ASSERT_TRUE(m_engine.Join(5, "Ann"));
    ASSERT_EQ(m_users.GetUserCount(), 1u);
    ASSERT_TRUE(m_engine.Rename(5, "Anna"));
    EXPECT_EQ(Name(*m_users.GetUserById(5)), "Anna");
    // The cached record was overwritten with the fresh one.
    EXPECT_EQ(Name(*m_users.GetUserAt(0)), "Anna");
    EXPECT_EQ(ListCalls(), 2u);

    ASSERT_TRUE(m_engine.Join(7, "Bob"));
    const auto bob = m_users.GetUserById(7);
    EXPECT_EQ(bob->GetId(), 7);
    EXPECT_EQ(Name(*bob), "Bob");
    EXPECT_EQ(ListCalls(), 4u);
    EXPECT_EQ(m_users.GetUserCount(), 2u);

    // Unknown to the engine as well: the empty user, no reload.
    EXPECT_FALSE(m_users.GetUserById(9)->IsValid());
    EXPECT_EQ(ListCalls(), 4u);
}

// Two hosts and two Anns make the order matter: 6 wins over 7 and 5 over 9, by order of joining.
// Making 7 the presenter keeps that answer distinct from the host's.
TEST_F(UserCollectionTest, QueriesAnswerTheFirstMatchInListOrder) {
    ASSERT_TRUE(m_engine.Join(5, "Ann"));
    ASSERT_TRUE(m_engine.Join(6, "Host One", kRoleHost));
    ASSERT_TRUE(m_engine.Join(7, "Host Two", kRoleHost));
    ASSERT_TRUE(m_engine.Join(8, "Boss"));
    ASSERT_TRUE(m_engine.MakePresenter(7));
    ASSERT_TRUE(m_engine.MakeBoss(8, true));
    ASSERT_TRUE(m_engine.Join(9, "Ann"));

    EXPECT_EQ(m_users.GetHost()->GetId(), 6);
    EXPECT_EQ(m_users.GetPresenter()->GetId(), 7);
    EXPECT_EQ(m_users.GetBoss()->GetId(), 8);
    EXPECT_EQ(m_users.GetUserByName("Ann")->GetId(), 5);
    // Names are compared with case.
    EXPECT_FALSE(m_users.GetUserByName("ann")->IsValid());
    EXPECT_FALSE(m_users.GetScreenSharer()->IsValid());
    EXPECT_EQ(m_users.GetUserAt(4)->GetId(), 9);
    // Five users take indexes 0 to 4; an index on either side gives the empty user.
    EXPECT_FALSE(m_users.GetUserAt(5)->IsValid());
    EXPECT_FALSE(m_users.GetUserAt(-1)->IsValid());

    std::vector<wxString> names;
    m_users.GetUserNames(names);
    EXPECT_EQ(names, (std::vector<wxString>{"Ann", "Host One", "Host Two", "Boss", "Ann"}));
}

// The answer holds its own record, so a caller may keep it while the collection reloads and drops
// that user.
TEST_F(UserCollectionTest, AnswersAreCopiesThatOutliveAReload) {
    ASSERT_TRUE(m_engine.Join(5, "Ann"));
    const auto ann = m_users.GetUserAt(0);
    ASSERT_TRUE(m_engine.Leave(5));
    m_users.Invalidate();
    EXPECT_EQ(m_users.GetUserCount(), 0u);
    EXPECT_EQ(ann->GetId(), 5);
    EXPECT_EQ(Name(*ann), "Ann");
}

// No controller is set here. Each query still returns an object, with id 0 and an empty name, so
// callers test IsValid rather than the pointer.
TEST_F(UserCollectionTest, WithoutAnEngineEveryAnswerIsTheEmptyUser) {
    UserCollection alone;
    const std::vector<std::shared_ptr<IUser>> answers = {
        alone.GetSelf(),         alone.GetUserById(1), alone.GetPresenter(),
        alone.GetHost(),         alone.GetBoss(),      alone.GetSpeakingNonBoss(),
        alone.GetScreenSharer(), alone.GetUserAt(0),   alone.GetUserByName("x")};
    for (const auto& answer : answers) {
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->GetId(), 0);
        EXPECT_FALSE(answer->IsValid());
        EXPECT_EQ(Name(*answer), "");
    }
    EXPECT_EQ(alone.GetUserCount(), 0u);
    EXPECT_EQ(alone.CountPendingSpeakRequests(), 0);
    EXPECT_EQ(alone.CountPendingControlRequests(), 0);
    UserPtrVector all;
    alone.GetAllUsers(all);
    EXPECT_TRUE(all.empty());
}

// The braces zero the record, so apart from the id and the name everything in it is 0.
UserRecord RecordNamed(const std::u16string& name) {
    UserRecord record{};
    record.id = 3;
    conference_engine::CopyToArea(record.name, name);
    return record;
}

// Text up to the first "||" is dropped, and so is text up to "^$#": "a||b^$#c" leaves "c". A
// further "||" belongs to the name, so "x||y||z" leaves "y||z".
TEST(UserImpTest, DisplayNamesKeepWhatFollowsTheMarks) {
    struct Case {
        std::u16string stored;
        const char* shown;
    } cases[] = {
        {u"a||b^$#c", "c"},
        {u"id||", ""},
        {u"plain name", "plain name"},
        {u"^$#only mark", "only mark"},
        {u"x||y||z", "y||z"},
    };
    for (const Case& c : cases) {
        wxString name;
        EXPECT_EQ(UserImp(RecordNamed(c.stored)).GetDisplayName(name), wxString::FromUTF8(c.shown));
    }
}

TEST(UserImpTest, ChannelsOutsideTheTwoAreFalseAndTheNameCopyIsBounded) {
    UserRecord record;
    // Sets each byte to 1, so the flags all read as on and a false answer below can come only from
    // the channel check. The name is then filled to its end without a terminator.
    std::memset(&record, 1, sizeof(record));
    std::fill(std::begin(record.name), std::end(record.name), u'X');
    const UserImp user(record);
    EXPECT_TRUE(user.HasAudio(0));
    EXPECT_TRUE(user.HasAudio(1));
    for (const int channel : {2, -1, 100}) {
        EXPECT_FALSE(user.HasAudio(channel)) << channel;
        EXPECT_FALSE(user.HasVideo(channel)) << channel;
        EXPECT_FALSE(user.IsRemoteAudioOn(channel)) << channel;
    }
    EXPECT_EQ(user.GetAudioDeviceCount(), 2);
    // An unterminated name is cut to 511 characters and terminated.
    wxString name;
    // The name area holds 512 units; the last one, index 511, is given up for the terminator.
    EXPECT_EQ(user.GetDisplayName(name).length(), 511u);
    EXPECT_EQ(user.GetRecord().name[511], u'\0');
    // Byte 37 is not taken.
    EXPECT_EQ(user.GetRecord().reserved37, 0);
    EXPECT_TRUE(user.IsVideoLocked());
}

// Commas part the 16 fields of a user: id, name and 14 numbers. "$$" parts the users. Bob's line
// differs from Ann's in the id, the name and the eleventh field, which is 1 for the host.
TEST_F(UserCollectionTest, TheSummaryOfTwoUsersByteForByte) {
    ASSERT_TRUE(m_engine.Join(5, "Ann"));
    ASSERT_TRUE(m_engine.Join(7, "Bob", kRoleHost));
    UserPtrVector all;
    m_users.GetAllUsers(all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(m_users.GetSummary(),
              "19510:5,Ann,1,1,1,1,1,1,0,0,0,0,0,0,0,0$$7,Bob,1,1,1,1,1,1,0,0,1,0,0,0,0,0");
    // A second call rebuilds it rather than appending.
    UserPtrVector again;
    m_users.GetAllUsers(again);
    // One separator between two users makes two dollar signs; appending to the old text would
    // leave more.
    EXPECT_EQ(m_users.GetSummary().Freq('$'), 2u);
}

// The separators inside a name are written as percent codes: a comma as %2C and a dollar sign as
// %24. The percent sign itself becomes %25, so a reader can undo the codes without ambiguity.
TEST_F(UserCollectionTest, ANameCannotAddFieldsOrUsersToTheSummary) {
    ASSERT_TRUE(m_engine.Join(5, "Eve,1,1$$9,Mallory%"));
    UserPtrVector all;
    m_users.GetAllUsers(all);
    EXPECT_EQ(m_users.GetSummary(),
              "19510:5,Eve%2C1%2C1%24%249%2CMallory%25,1,1,1,1,1,1,0,0,0,0,0,0,0,0");
    // The users themselves keep the name as it is.
    wxString name;
    EXPECT_EQ(all[0]->GetDisplayName(name), "Eve,1,1$$9,Mallory%");
}

TEST_F(UserCollectionTest, FromFiftyUsersOnTheSummaryStaysEmpty) {
    // Ids 10 to 58 make 49 users, the largest room that still gets a summary. With 15 commas each,
    // it holds 735.
    for (uint16_t id = 10; id < 59; ++id) ASSERT_TRUE(m_engine.Join(id, "U" + std::to_string(id)));
    UserPtrVector fortyNine;
    m_users.GetAllUsers(fortyNine);
    EXPECT_EQ(fortyNine.size(), 49u);
    EXPECT_EQ(m_users.GetSummary().Freq(','), 49u * 15);

    ASSERT_TRUE(m_engine.Join(59, "U59"));
    // The list of 49 is cached, so without this the fiftieth user would not be seen.
    m_users.Invalidate();
    UserPtrVector fifty;
    m_users.GetAllUsers(fifty);
    EXPECT_EQ(fifty.size(), 50u);
    // Here the earlier text is cleared, unlike in an emptied room, where the last summary stays.
    EXPECT_TRUE(m_users.GetSummary().empty());
}

}  // namespace

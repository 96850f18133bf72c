// The conference state's defaults, the per-user flags that travel to the other
// participants, the reset between conferences, the command cache and the
// cooperation-command arguments.

#include <gtest/gtest.h>

#include "logic/cmd_args.h"
#include "logic/conf_state_holder.h"

namespace {

// Pins down the conference state by changing holders local to each case and reading them back, so
// the process-wide instance is left alone. A user's flag travels as one 32-bit word, the id in the
// upper half and the flag in the lower. ExportUserFlags writes such words, and ImportUserFlags
// replaces the whole map with them; id -1 and m_nOwnUserId name the same local user. Snapshot
// resets the state between conferences. The last cases cover the process-wide command stack, which
// is emptied first, and the typed command arguments.
void ExpectDefaults(const ConfStateHolder& h) {
    EXPECT_EQ(h.GetConfMode(), 0);
    EXPECT_FALSE(h.HasEnteredConference());
    EXPECT_TRUE(h.IsSpeakerOn());
    EXPECT_TRUE(h.IsMicOn());
    EXPECT_TRUE(h.IsVideoSendOn());
    EXPECT_TRUE(h.m_bSessionAudioEnabled);
    EXPECT_TRUE(h.m_bSessionVideoEnabled);
    EXPECT_EQ(h.GetHwEncodeCaps(), 1);
    EXPECT_EQ(h.GetBigConfViewMain(), -1);
    EXPECT_EQ(h.GetBigConfViewSecond(), -1);
    EXPECT_EQ(h.GetLoginInfoValue(), -1);
    EXPECT_EQ(h.GetTagColour(), wxColour(255, 0, 0, 255));
    EXPECT_EQ(h.GetTagTextColour(), wxColour(255, 255, 255, 255));
    EXPECT_EQ(h.GetTagAlpha(), 255);
    EXPECT_EQ(h.GetNameTagColourMode(), 0);
    EXPECT_TRUE(h.IsPresenterChanging());
    EXPECT_FALSE(h.IsAppShareOn());
    EXPECT_FALSE(h.IsAudioReady());
    EXPECT_FALSE(h.IsIgnoringNotifications());
    EXPECT_FALSE(h.IsSilentRestart());
    EXPECT_EQ(h.GetViewId(), 0);
    EXPECT_EQ(h.m_nAttentionState, 0);
    // No flag was ever set for this id: an unknown user reads as true.
    EXPECT_TRUE(h.GetUserFlag(12345));
}

TEST(ConfStateHolderTest, AFreshHolderHasTheDefaults) { ExpectDefaults(ConfStateHolder()); }

TEST(ConfStateHolderTest, TheProcessHasOneHolder) {
    ConfStateHolder* holder = ConfStateHolder::Instance();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(ConfStateHolder::Instance(), holder);
}

TEST(ConfStateHolderTest, UserFlagsOfTheLocalUserAndOthers) {
    ConfStateHolder h;
    h.m_nOwnUserId = 4;
    // The flag is written under -1 and is then readable under the own id 4 as well. Further down
    // it is written under 4 and read under -1.
    h.SetUserFlag(-1, false);
    EXPECT_FALSE(h.GetUserFlag(-1));
    EXPECT_FALSE(h.GetUserFlag(4));
    EXPECT_TRUE(h.GetUserFlag(5));
    h.SetUserFlag(5, false);
    h.SetUserFlag(4, true);
    EXPECT_FALSE(h.GetUserFlag(5));
    EXPECT_TRUE(h.GetUserFlag(-1));
    std::vector<uint32_t> words;
    EXPECT_EQ(h.ExportUserFlags(words), 2);
    // User 5 with false gives 0x50000 and the local user 4 with true gives 0x40001. The local word
    // comes last although its id is the smaller one.
    EXPECT_EQ(words, (std::vector<uint32_t>{(5u << 16) | 0u, (4u << 16) | 1u}));
}

TEST(ConfStateHolderTest, AnEmptyMapExportsOneWordForTheLocalUser) {
    ConfStateHolder h;
    h.m_nOwnUserId = 9;
    std::vector<uint32_t> words;
    EXPECT_EQ(h.ExportUserFlags(words), 1);
    // The local user is exported even when no flag was set, with the default true: 9 and 1 give
    // 0x90001.
    EXPECT_EQ(words, (std::vector<uint32_t>{(9u << 16) | 1u}));
}

TEST(ConfStateHolderTest, ExportIsInAscendingIdOrder) {
    ConfStateHolder h;
    h.m_nOwnUserId = 1;
    // Ids go in out of order, and only 12 gets false, so a mixed-up order would also show in the
    // flags.
    for (int id : {30, 7, 12}) h.SetUserFlag(id, id != 12);
    std::vector<uint32_t> words;
    ASSERT_EQ(h.ExportUserFlags(words), 4);
    // Ascending order holds for the other users; the local user's word closes the list even with
    // the lowest id, 1.
    EXPECT_EQ(words, (std::vector<uint32_t>{(7u << 16) | 1u, (12u << 16) | 0u, (30u << 16) | 1u,
                                            (1u << 16) | 1u}));
}

TEST(ConfStateHolderTest, AnImportReplacesEveryFlag) {
    ConfStateHolder h;
    h.m_nOwnUserId = 2;
    h.SetUserFlag(7, false);
    h.SetUserFlag(8, false);
    const uint32_t words[] = {(8u << 16) | 1u, (9u << 16) | 0u, (2u << 16) | 0u,
                              (10u << 16) | 0x100u};
    h.ImportUserFlags(words, 4);
    EXPECT_TRUE(h.GetUserFlag(7));  // no longer listed: gone, so the default
    EXPECT_TRUE(h.GetUserFlag(8));
    EXPECT_FALSE(h.GetUserFlag(9));
    // The word for id 2 is the local user's, so it is read back through -1.
    EXPECT_FALSE(h.GetUserFlag(-1));
    EXPECT_TRUE(h.GetUserFlag(10));  // any bit of the low half is true
    std::vector<uint32_t> exported;
    // Users 8, 9 and 10 and the local user make four words; 7 is gone.
    EXPECT_EQ(h.ExportUserFlags(exported), 4);
    // A round trip gives the same words back.
    ConfStateHolder other;
    other.m_nOwnUserId = 2;
    other.ImportUserFlags(exported.data(), static_cast<int>(exported.size()));
    std::vector<uint32_t> again;
    other.ExportUserFlags(again);
    // Compared with the first export and not with the input words, which had the local user third;
    // an export puts it last.
    EXPECT_EQ(again, exported);
}

TEST(ConfStateHolderTest, ImportsWithoutWordsOnlyClear) {
    ConfStateHolder h;
    h.SetUserFlag(7, false);
    // A null pointer is not read, even with a count of 5, but the map is still cleared.
    h.ImportUserFlags(nullptr, 5);
    EXPECT_TRUE(h.GetUserFlag(7));
    h.SetUserFlag(7, false);
    const uint32_t word = (7u << 16);
    // The word says false for user 7. If the negative count let it be read, the check below would
    // fail; the flag is true again because the map was only cleared.
    h.ImportUserFlags(&word, -1);
    EXPECT_TRUE(h.GetUserFlag(7));
}

TEST(ConfStateHolderTest, SnapshotKeepsItsFiveFields) {
    ConfStateHolder h;
    // The first five changes are the ones Snapshot keeps. Everything set from SetEnteredConference
    // down has to be back at its default afterwards.
    h.SetVideoSendOn(false);
    h.SetMicOn(false);
    h.m_nOwnUserId = 17;
    h.m_nLoginValue = 65537;
    h.SetSilentRestart(true);
    h.SetEnteredConference(true);
    h.SetConfMode(3);
    h.SetSpeakerOn(false);
    h.SetBigConfViewMain(2);
    h.SetTagColour(wxColour(1, 2, 3));
    h.SetUserFlag(5, false);
    h.m_nAttentionState = 2;
    h.Snapshot();
    EXPECT_FALSE(h.IsVideoSendOn());
    EXPECT_FALSE(h.IsMicOn());
    EXPECT_EQ(h.m_nOwnUserId, 17);
    EXPECT_EQ(h.m_nLoginValue, 65537);
    EXPECT_TRUE(h.IsSilentRestart());
    EXPECT_FALSE(h.HasEnteredConference());
    EXPECT_EQ(h.GetConfMode(), 0);
    EXPECT_TRUE(h.IsSpeakerOn());
    EXPECT_EQ(h.GetBigConfViewMain(), -1);
    EXPECT_EQ(h.GetTagColour(), wxColour(255, 0, 0, 255));
    EXPECT_TRUE(h.GetUserFlag(5));
    EXPECT_EQ(h.m_nAttentionState, 0);
}

TEST(ConfCommandCacheTest, LastInFirstOut) {
    ConfCommandCache* cache = ConfCommandCache::Instance();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(ConfCommandCache::Instance(), cache);
    while (cache->HasCommands()) cache->Pop();
    // Popping an empty cache returns 0, which looks the same as a stored 0, so HasCommands is the
    // way to tell whether anything is left.
    EXPECT_EQ(cache->Pop(), 0);
    cache->Push(10201);
    cache->Push(10210);
    EXPECT_TRUE(cache->HasCommands());
    EXPECT_EQ(cache->Pop(), 10210);
    EXPECT_EQ(cache->Pop(), 10201);
    EXPECT_FALSE(cache->HasCommands());
    EXPECT_EQ(cache->Pop(), 0);
}

TEST(CmdArgsTest, CommandsCarryTheirValues) {
    const AbsCmdArgs flush(17);
    EXPECT_EQ(flush.GetCommand(), 17);
    // A command built without a value reports 0.
    EXPECT_EQ(flush.GetValue(), 0);
    const AbsCmdArgs promote(20, 9);
    EXPECT_EQ(promote.GetValue(), 9);
    // The values after the command number fill the tuple in order, so Get<0> is 4 and Get<1> is 5.
    const TAbsCmdArgs<std::tuple<int, int>> button(13, 4, 5);
    EXPECT_EQ(button.GetCommand(), 13);
    EXPECT_EQ(button.Get<0>(), 4);
    EXPECT_EQ(button.Get<1>(), 5);
    const TAbsCmdArgs<std::tuple<int, bool, bool>> video(19, 9, true, false);
    EXPECT_EQ(video.GetValues(), std::make_tuple(9, true, false));
    const TAbsCmdArgs<std::tuple<int, bool>> host(21, 9, true);
    // Through the interface the command number is still available; the typed values are read from
    // the concrete object.
    const ICmdArgs& base = host;
    EXPECT_EQ(base.GetCommand(), 21);
    EXPECT_TRUE(host.Get<1>());
}

}  // namespace

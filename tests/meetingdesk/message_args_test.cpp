// The texts and names the records give, the advisor's copies, and the client
// utilities that turn names and pairs into what the client shows and keys on.

#include <gtest/gtest.h>

#include <climits>

#include "logic/core/engine_text.h"
#include "logic/core/message_args.h"
#include "logic/client_utils.h"

namespace {

TEST(EnterConferenceErrorTextTest, EveryCodeHasItsText) {
    const std::map<int, const char*> texts = {
        {2, "Software is out dated. Please upgrade the software from the server."},
        {3,
         "Software version is higher and not compatible. Please install the software from the server."},
        {4, " Fail to create session."},
        {5, "Timeout."},
        {6, "Session not found."},
        {7, "Password error!"},
        {8, "Session has ended."},
        {9, "Session has ended"},
        {10, "Session has not started. Please try again later"},
        {11, "Server timeout"},
        {12, "Server fails to create session"},
        {13, "SIP server fails to start"},
        {14, "Authorization failure."},
        {15, "Invaid extension parameter!"},
        {16, "Cannot connect to server. Please contact your administrator ."},
        {17, "Authorization failure!"},
        {18, "Exceeded the maximum number of connections"},
        {19, "Server not found. Please contact your administrator"},
        {20, "Cannot connect to server. Please contact your administrator."},
        {21, "Cannot connect to server. Please contact your administrator."},
    };
    // Runs past both ends of the table, so -2 to 1, 22 and 23 check that an unknown code gives an
    // empty text. Known texts are compared character by character, including the leading blank of
    // code 4.
    for (int code = -2; code <= 23; ++code) {
        const auto found = texts.find(code);
        EXPECT_EQ(GetEnterConferenceErrorText(code),
                  wxString(found == texts.end() ? "" : found->second))
            << code;
    }
    EXPECT_TRUE(GetEnterConferenceErrorText(INT_MIN).empty());
    EXPECT_TRUE(GetEnterConferenceErrorText(INT_MAX).empty());
}

TEST(ConnectionParaAdvisorTest, ProtocolAndChannelNames) {
    // Kinds 4 to 7 repeat the names of 0 to 3, and from 11 on the name is empty. The largest
    // unsigned value is there to catch an index that is used without a range check.
    const std::vector<std::pair<unsigned, const char*>> protocols = {
        {0, "UDP"},    {1, "TCP"},  {2, "HTTP"},      {3, "HTTPS"},      {4, "UDP"},
        {5, "TCP"},    {6, "HTTP"}, {7, "HTTPS"},     {8, "HTTP PROXY"}, {9, "HTTPS PROXY"},
        {10, "COUNT"}, {11, ""},    {0xFFFFFFFFu, ""}};
    for (const auto& [kind, name] : protocols)
        EXPECT_EQ(ConnectionParaAdvisor::GetProtocolName(kind), wxString(name)) << kind;
    const std::vector<std::pair<int, const char*>> channels = {
        {-1, ""},     {0, "Unknown"}, {1, "Control"}, {2, "Audio"},
        {3, "Video"}, {4, "Screen"},  {5, ""}};
    for (const auto& [type, name] : channels)
        EXPECT_EQ(ConnectionParaAdvisor::GetChannelTypeName(type), wxString(name)) << type;
}

TEST(ConnectionParaAdvisorTest, ANullRecordGivesZerosAndEmptyTexts) {
    // The result and the channel type come from the other two arguments, so they survive a null
    // record: kFailed reads as 1 and the type stays 4.
    const ConnectionParaAdvisor advisor(ConnectionParaAdvisor::kFailed, nullptr, 4);
    EXPECT_EQ(advisor.GetResult(), 1);
    EXPECT_EQ(advisor.GetChannelType(), 4);
    EXPECT_EQ(advisor.GetProtocol(), 0);
    EXPECT_EQ(advisor.GetPort(), 0);
    EXPECT_TRUE(advisor.GetServerText().empty());
}

TEST(VideoBpsMsgArgTest, RateTextInUnitsOf1024CutTowardsZero) {
    // The rate is divided by 1024 and the fraction dropped: 262144 / 1024 is 256, and 1023.9 still
    // gives 0. -2047 / 1024 is about -1.999 and becomes -1, where rounding down would give -2.
    const std::vector<std::pair<double, const char*>> rates = {{262144.0, " [256k]"},
                                                               {0.0, " [0k]"},
                                                               {1023.9, " [0k]"},
                                                               {1025.0, " [1k]"},
                                                               {-2047.0, " [-1k]"}};
    for (const auto& [rate, text] : rates)
        EXPECT_EQ(VideoBpsMsgArg(1, 2, rate).GetRateText(), wxString(text)) << rate;
}

TEST(MessageArgsTest, AcceptWithANullVisitorDoesNothing) {
    AbsMessageArgs record(kMsgLayoutChanged, 3, "x");
    record.Accept(nullptr);
    EXPECT_EQ(record.GetId(), 20);
    EXPECT_EQ(record.GetValue(), 3);
    EXPECT_EQ(record.GetText(), wxString("x"));
}

TEST(MessageArgsTest, AcceptHandsTheRecordToTheVisitor) {
    struct Visitor : IMessageArgsVisitor {
        IMessageArgs* seen = nullptr;
        void Visit(IMessageArgs* record) override { seen = record; }
        IMessageArgsVisitor* SetNext(IMessageArgsVisitor* next) override { return next; }
        IMessageArgsVisitor* GetNext() override { return nullptr; }
    } visitor;
    EnterConferenceMsgArg entry(true, 0, 0);
    entry.Accept(&visitor);
    // Compares addresses: the visitor is handed the record itself, not a copy.
    EXPECT_EQ(visitor.seen, &entry);
    EXPECT_EQ(entry.GetId(), 3);
}

TEST(MessageArgsTest, ParticipantIdsAreAppendedInOrder) {
    ParticipantStateChangedMsgArg record;
    const uint16_t ids[] = {4, 2, 65535};
    record.AddUserIds(3, ids);
    // A count of 0 and a null array are both ignored, so only the first and the last call add ids.
    // Duplicates stay: 4, 2, 65535 and then 4 once more.
    record.AddUserIds(0, ids);
    record.AddUserIds(2, nullptr);
    record.AddUserIds(1, ids);
    EXPECT_EQ(record.GetUserIds(), (std::vector<uint16_t>{4, 2, 65535, 4}));
}

TEST(MessageArgsTest, TheDrawingRecordBelongsToItsMessage) {
    auto data = std::make_unique<DrawingVideoData>();
    data->width = 2;
    data->bytes.assign(16, 7);
    // Taken before the move, since data is empty afterwards. The record must hold this same
    // object.
    const DrawingVideoData* raw = data.get();
    DrawingVideoMsgArg record(std::move(data));
    EXPECT_EQ(record.GetId(), 24);
    EXPECT_EQ(record.GetDrawingVideo(), raw);
}

TEST(EngineTextTest, ReadersKeepToTheirBounds) {
    // Has no terminating zero, so a reader that ignored its length would run past the array. A
    // length of 0 or below gives an empty text, and EngineTerminatedText stops at whichever comes
    // first, the bound or a zero.
    const char16_t unterminated[3] = {u'a', u'b', u'c'};
    EXPECT_EQ(EngineText(unterminated, 3), wxString("abc"));
    EXPECT_EQ(EngineText(unterminated, 2), wxString("ab"));
    EXPECT_TRUE(EngineText(unterminated, 0).empty());
    EXPECT_TRUE(EngineText(unterminated, -1).empty());
    EXPECT_TRUE(EngineText(nullptr, 3).empty());
    EXPECT_EQ(EngineTerminatedText(unterminated, 3), wxString("abc"));
    EXPECT_EQ(EngineTerminatedText(u"x\0y", 3), wxString("x"));
    EXPECT_TRUE(EngineTerminatedText(nullptr).empty());
    // A pair of surrogates is one character; a lone one becomes U+FFFD.
    const char16_t pair[] = {0xD83D, 0xDE00, 0};
    EXPECT_EQ(EngineTerminatedText(pair), wxString::FromUTF8("\xF0\x9F\x98\x80"));
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    // The literal is split before the b because a hex escape takes in every hex digit that
    // follows; written together, BD and b would be read as one number.
    EXPECT_EQ(EngineTerminatedText(lone), wxString::FromUTF8("a\xEF\xBF\xBD"
                                                             "b"));
    // The byte FF cannot occur in UTF-8 and is replaced by U+FFFD, while the text on both sides of
    // it is kept.
    EXPECT_EQ(EngineUtf8Text("a\xFF"
                             "b"),
              wxString::FromUTF8("a\xEF\xBF\xBD"
                                 "b"));
}

TEST(SplitAfterDoubleBarTest, TheShownName) {
    // Each separator cuts once, at its first occurrence, and what follows it is kept. "a||b||c"
    // keeps "b||c"; "C5||Ada^$#Lovelace^$#x" loses "C5||" and then "Ada^$#", and keeps the second
    // "^$#". A name that ends in a separator shows as empty.
    const std::vector<std::pair<const char*, const char*>> names = {
        {"a||b^$#c", "c"},
        {"plain", "plain"},
        {"x||y", "y"},
        {"||", ""},
        {"name||", ""},
        {"a||b||c", "b||c"},
        {"^$#shown", "shown"},
        {"a^$#b||c", "c"},
        {"", ""},
        {"a|b", "a|b"},
        {"a||^$#", ""},
        {"C5||Ada^$#Lovelace^$#x", "Lovelace^$#x"}};
    for (const auto& [name, shown] : names)
        EXPECT_EQ(SplitAfterDoubleBar(name), wxString(shown)) << name;
}

TEST(PackHiLoTest, PairsPackAndUnpack) {
    struct Pair {
        int high, low, packed;
    };
    // The high half is multiplied by 65536: 3 * 65536 + 7 is 196615. Only the lower 16 bits of the
    // high value survive, so 65535 and -1 both fill the upper half with ones.
    const std::vector<Pair> pairs = {{3, 7, 196615},
                                     {0, 0, 0},
                                     {0, 65535, 65535},
                                     {65535, 0, static_cast<int>(0xFFFF0000u)},
                                     {-1, 1, static_cast<int>(0xFFFF0001u)},
                                     {32767, 65535, 0x7FFFFFFF}};
    for (const auto& p : pairs) {
        EXPECT_EQ(PackHiLo(p.high, p.low), p.packed) << p.high << "," << p.low;
        EXPECT_EQ(UnpackLo(p.packed), p.low) << p.packed;
    }
    EXPECT_EQ(UnpackHi(196615), 3);
    // The high half is read back as signed, so FFFF gives -1 and 8000 a negative number, while the
    // low half is unsigned and stays between 0 and 65535. That is why the loop above checks just
    // the low half for every pair.
    EXPECT_EQ(UnpackHi(static_cast<int>(0xFFFF0001u)), -1);
    EXPECT_LT(UnpackHi(static_cast<int>(0x80000000u)), 0);
    EXPECT_EQ(UnpackLo(-1), 65535);
}

}  // namespace

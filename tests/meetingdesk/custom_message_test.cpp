// The commands between clients: the payload codec (against a Python
// reference), what leaves for the engine (its record, the log lines, the
// refusals), and what a received command does by its type and its sender's
// role, from the engine stand-in's simulated participants.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "participant_test_env.h"
#include "logic/conf_command_helper.h"
#include "logic/message_custom.h"

namespace {

using namespace participant_test;
using popup_test::LogText;

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}
std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string Encode(const std::vector<uint8_t>& data) {
    std::vector<char> out;
    EXPECT_TRUE(EncodeCustomPayload(data.data(), static_cast<int>(data.size()), out));
    return std::string(out.begin(), out.end());
}

// Two little-endian 32-bit values.
std::vector<uint8_t> TwoValues(int32_t first, int32_t second) {
    std::vector<uint8_t> out;
    for (int32_t v : {first, second})
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return out;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Runs the script with the arguments; its output's lines.
std::vector<std::string> Python(const std::string& script, const std::vector<std::string>& args) {
    std::string command = "timeout 60 /usr/bin/python3 -c '" + script + "'";
    for (const auto& arg : args) command += " " + arg;
    FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (pipe == nullptr) return {};
    std::string out;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << "python3 is needed";
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// ---- The codec ----------------------------------------------------------------------

TEST(CustomPayloadCodec, BytesTravelAsTwoCharactersLowNibbleFirst) {
    EXPECT_EQ(Encode(Bytes({0x00, 0xFF})), "00??");
    EXPECT_EQ(Encode(Bytes({0x12, 0xA5, 0x0F, 0xF0})), "215:?00?");
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(DecodeCustomPayload("00??", 4, decoded));
    EXPECT_EQ(decoded, Bytes({0x00, 0xFF}));

    // Every byte comes back; the text holds only '0' to '?'.
    std::vector<uint8_t> all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
    const std::string text = Encode(all);
    ASSERT_EQ(text.size(), 512u);
    for (char c : text) EXPECT_TRUE(c >= '0' && c <= '?') << static_cast<int>(c);
    decoded.clear();
    ASSERT_TRUE(DecodeCustomPayload(text.data(), static_cast<int>(text.size()), decoded));
    EXPECT_EQ(decoded, all);

    // Both append to what the vector holds.
    std::vector<char> out = {'x'};
    ASSERT_TRUE(EncodeCustomPayload(all.data() + 0xFF, 1, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "x??");
    decoded = Bytes({7});
    ASSERT_TRUE(DecodeCustomPayload("00", 2, decoded));
    EXPECT_EQ(decoded, Bytes({7, 0}));
}

TEST(CustomPayloadCodec, NoDataIsRefusedAndOneCharacterIsAnEmptyPayload) {
    std::vector<char> text = {'k'};
    const uint8_t byte = 1;
    EXPECT_FALSE(EncodeCustomPayload(nullptr, 3, text));
    EXPECT_FALSE(EncodeCustomPayload(&byte, 0, text));
    EXPECT_FALSE(EncodeCustomPayload(&byte, -1, text));
    EXPECT_EQ(text, std::vector<char>{'k'});

    std::vector<uint8_t> out = {9};
    EXPECT_FALSE(DecodeCustomPayload(nullptr, 4, out));
    EXPECT_FALSE(DecodeCustomPayload("01", 0, out));
    EXPECT_FALSE(DecodeCustomPayload("01", -2, out));
    EXPECT_EQ(out, Bytes({9}));

    // One character: a payload without bytes.
    out.clear();
    ASSERT_TRUE(DecodeCustomPayload("7", 1, out));
    EXPECT_TRUE(out.empty());
    // An empty payload travels as "01", which reads as the byte 0x10.
    ASSERT_TRUE(DecodeCustomPayload("01", 2, out));
    EXPECT_EQ(out, Bytes({0x10}));
}

// Odd lengths are read in pairs; the heap copies have no byte after their
// end, so a read past it is the sanitizer's to report.
TEST(CustomPayloadCodec, OddLengthsLeaveTheLastCharacterUnread) {
    const struct {
        std::string text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"00?", Bytes({0x00})},
        {"21550", Bytes({0x12, 0x55})},
        {"??1", Bytes({0xFF})},
        {"0", {}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<char[]> exact(new char[c.text.size()]);
        std::memcpy(exact.get(), c.text.data(), c.text.size());
        std::vector<uint8_t> out;
        ASSERT_TRUE(DecodeCustomPayload(exact.get(), static_cast<int>(c.text.size()), out))
            << c.text;
        EXPECT_EQ(out, c.bytes) << c.text;
    }
}

// Random buffers against the same rule written in Python; and outside text
// (any characters) decoded as the rule says, the high character's bits above
// the byte dropped.
TEST(CustomPayloadCodec, EncodeAndDecodeMatchAPythonReference) {
    std::mt19937 random(20240611);
    std::vector<std::vector<uint8_t>> buffers;
    for (int i = 0; i < 60; ++i) {
        std::vector<uint8_t> buffer(1 + random() % 300);
        for (auto& b : buffer) b = static_cast<uint8_t>(random());
        buffers.push_back(buffer);
    }
    std::vector<std::string> args;
    for (const auto& buffer : buffers) args.push_back(Hex(buffer));
    const std::vector<std::string> encoded = Python(
        "import sys\n"
        "for a in sys.argv[1:]:\n"
        "  print(\"\".join(chr(48 + (b & 15)) + chr(48 + (b >> 4)) for b in bytes.fromhex(a)))\n",
        args);
    ASSERT_EQ(encoded.size(), buffers.size());
    for (size_t i = 0; i < buffers.size(); ++i) EXPECT_EQ(Encode(buffers[i]), encoded[i]) << i;

    // Text as it may arrive: any byte, odd lengths too.
    std::vector<std::vector<uint8_t>> texts;
    for (int i = 0; i < 60; ++i) {
        std::vector<uint8_t> text(1 + random() % 201);
        for (auto& b : text) b = static_cast<uint8_t>(random());
        texts.push_back(text);
    }
    args.clear();
    for (const auto& text : texts) args.push_back(Hex(text));
    const std::vector<std::string> decoded = Python(
        "import sys\n"
        "for a in sys.argv[1:]:\n"
        "  t = bytes.fromhex(a)\n"
        "  print(bytes(((t[i] - 48) | (t[i + 1] << 4)) & 255 for i in range(0, len(t) - 1, 2)).hex())\n",
        args);
    ASSERT_EQ(decoded.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        std::vector<uint8_t> out;
        ASSERT_TRUE(DecodeCustomPayload(reinterpret_cast<const char*>(texts[i].data()),
                                        static_cast<int>(texts[i].size()), out));
        EXPECT_EQ(Hex(out), decoded[i]) << i;
    }
}

TEST(CustomPayloadCodec, TheScreenControlQuestionNamesTheUser) {
    EXPECT_EQ(ScreenControlQuestion("Hal").utf8_string(),
              "Hal is asking to control your computer screen, approve?");
}

// ---- Sending --------------------------------------------------------------------------

class CustomSendTest : public ParticipantTest {
protected:
    SimulatedEngine& Enter() {
        SimulatedEngine& engine = Start(false);
        EXPECT_TRUE(engine.Join(5, "Ann"));
        EXPECT_TRUE(engine.Join(6, "Bob"));
        Reload(engine);
        Clear(engine);
        return engine;
    }
    // The one outgoing record, checked against the journal's values.
    static void ExpectSent(SimulatedEngine& engine, int kind, std::vector<uint16_t> receivers,
                           const std::string& text) {
        const auto calls = engine.Journal().Calls("SendCustomMessage");
        ASSERT_EQ(calls.size(), 1u);
        const auto& call = calls.front();
        EXPECT_EQ(call.result, 0);
        EXPECT_EQ(call.values,
                  (std::vector<int64_t>{kind, kOwnId, static_cast<int64_t>(receivers.size()),
                                        static_cast<int64_t>(text.size())}));
        ASSERT_EQ(call.records.size(), 2u);
        CustomMessageOut record;
        ASSERT_EQ(call.records[0].size(), sizeof(record));
        std::memcpy(&record, call.records[0].data(), sizeof(record));
        EXPECT_EQ(record.zero, 0);
        EXPECT_EQ(record.kind, kind);
        EXPECT_EQ(record.sender, kOwnId);
        EXPECT_EQ(record.receiverCount, receivers.size());
        EXPECT_EQ(record.payloadLength, text.size());
        EXPECT_EQ(std::string(call.records[1].begin(), call.records[1].end()), text);
        // What the room's participants were handed last.
        const auto all = engine.Snapshot().delivered;
        ASSERT_GE(all.size(), receivers.size());
        std::vector<uint16_t> delivered;
        for (size_t i = all.size() - receivers.size(); i < all.size(); ++i) {
            EXPECT_EQ(all[i].kind, "custom");
            EXPECT_EQ(all[i].value, kind);
            EXPECT_EQ(all[i].from, kOwnId);
            EXPECT_EQ(all[i].data, Bytes(text));
            delivered.push_back(all[i].to);
        }
        EXPECT_EQ(delivered, receivers);
    }
};

TEST_F(CustomSendTest, ARecordCarriesKindSenderReceiversAndTheEncodedPayload) {
    SimulatedEngine& engine = Enter();
    const std::string before = LogText();
    const std::vector<uint8_t> payload = TwoValues(7, 1);
    ASSERT_TRUE(CustomMessage::Send(kCustomVideoWindow, 5, payload.data(),
                                    static_cast<int>(payload.size())));
    ExpectSent(engine, 1004, {5}, "7000000010000000");
    EXPECT_EQ(NewLines(before, "Send Custom Command:[nCommand=4, id=5, DataLen=16]"), 1u);

    Clear(engine);
    engine.Journal().Clear();
    const uint16_t two[] = {5, 6};
    const uint8_t one = 0xA1;
    ASSERT_TRUE(SendCustomMessage(kCustomNoEffect, two, 2, &one, 1));
    const auto calls = engine.Journal().Calls("SendCustomMessage");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].values, (std::vector<int64_t>{1000, kOwnId, 2, 2}));
    EXPECT_EQ(std::string(calls[0].records[1].begin(), calls[0].records[1].end()), "1:");
}

TEST_F(CustomSendTest, AnEmptyPayloadTravelsAsZeroOne) {
    SimulatedEngine& engine = Enter();
    const std::string before = LogText();
    ASSERT_TRUE(CustomMessage::Send(kCustomScreenShareRequest, 6, nullptr, 0));
    ExpectSent(engine, 1002, {6}, "01");
    EXPECT_EQ(NewLines(before, "Send Custom Command:[nCommand=2, id=6, DataLen=2]"), 1u);
}

TEST_F(CustomSendTest, NothingLeavesWithoutReceiversAConferenceOrRoomForThePayload) {
    const uint8_t byte = 1;
    const uint16_t receiver = 5;
    // No conference yet.
    EXPECT_FALSE(CustomMessage::Send(kCustomNoEffect, 5, &byte, 1));

    SimulatedEngine& engine = Enter();
    const std::string before = LogText();
    EXPECT_FALSE(SendCustomMessage(kCustomNoEffect, nullptr, 1, &byte, 1));
    EXPECT_FALSE(SendCustomMessage(kCustomNoEffect, &receiver, 0, &byte, 1));
    const std::vector<uint8_t> huge(40000, 0x55);
    EXPECT_FALSE(SendCustomMessage(kCustomNoEffect, &receiver, 1, huge.data(),
                                   static_cast<int>(huge.size())));
    EXPECT_EQ(engine.Journal().Count("SendCustomMessage"), 0u);
    EXPECT_EQ(NewLines(before, "Send Custom Command refused:[nCommand=0, DataLen=40000]"), 1u);

    // The engine's refusal is the caller's answer, without the sent line.
    engine.Faults().FailOperation("SendCustomMessage");
    EXPECT_FALSE(CustomMessage::Send(kCustomNoEffect, 5, &byte, 1));
    EXPECT_EQ(engine.Journal().Count("SendCustomMessage"), 1u);
    EXPECT_EQ(NewLines(before, "Send Custom Command:["), 0u);
}

TEST_F(CustomSendTest, UserFlagsAlwaysCarryTheLocalUsersWord) {
    SimulatedEngine& engine = Enter();
    ASSERT_TRUE(SendUserFlags(5));
    // One word: (1 << 16) | 1, little-endian.
    ExpectSent(engine, 1005, {5}, "10001000");

    Clear(engine);
    State().SetUserFlag(6, false);
    State().SetUserFlag(0x1234, true);
    ASSERT_TRUE(SendUserFlags(5));
    const auto calls = engine.Journal().Calls("SendCustomMessage");
    ASSERT_EQ(calls.size(), 1u);
    std::vector<uint8_t> words;
    const auto& text = calls[0].records[1];
    ASSERT_TRUE(DecodeCustomPayload(reinterpret_cast<const char*>(text.data()),
                                    static_cast<int>(text.size()), words));
    EXPECT_EQ(words, Bytes({0, 0, 6, 0, 1, 0, 0x34, 0x12, 1, 0, 1, 0}));
}

TEST_F(CustomSendTest, AnEmptyBlackListSendsNothingAndAFullOneItsIdsInOrder) {
    SimulatedEngine& engine = Enter();
    EXPECT_FALSE(SendBlackList(5));
    EXPECT_EQ(engine.Journal().Count("SendCustomMessage"), 0u);

    const uint16_t ids[] = {0x0109, 3, 3};
    BlackList::Instance()->SetIds(ids, 3);
    ASSERT_TRUE(SendBlackList(5));
    ExpectSent(engine, 1001, {5}, Encode(Bytes({3, 0, 9, 1})));
}

TEST_F(CustomSendTest, CameraCommandsGoThroughTheCommandHelper) {
    SimulatedEngine& engine = Enter();
    ASSERT_TRUE(ConfCommandHelper().SendCustomMessage(6, 2, -1));
    ExpectSent(engine, 1003, {6}, Encode(TwoValues(2, -1)));
    Clear(engine);
    EXPECT_FALSE(ConfCommandHelper().SendCustomMessage(0, 2, 1));
    EXPECT_FALSE(ConfCommandHelper().SendCustomMessage(0x10000, 2, 1));
    EXPECT_TRUE(SendCustomCommand(5, 0, 3));
    ExpectSent(engine, 1003, {5}, Encode(TwoValues(0, 3)));
}

// ---- Receiving ------------------------------------------------------------------------

class CustomReceiveTest : public ParticipantTest {
protected:
    static constexpr uint16_t kParticipant = 5, kHost = 6, kPresenter = 7, kBoss = 8,
                              kStranger = 77;

    SimulatedEngine& Enter() {
        SimulatedEngine& engine = Start(false, 1, true);
        EXPECT_TRUE(engine.Join(kParticipant, "Pat"));
        EXPECT_TRUE(engine.Join(kHost, "Hal", kRoleHost));
        EXPECT_TRUE(engine.Join(kPresenter, "Pre"));
        EXPECT_TRUE(engine.MakePresenter(kPresenter));
        EXPECT_TRUE(engine.Join(kBoss, "Bo"));
        EXPECT_TRUE(engine.MakeBoss(kBoss, true));
        Reload(engine);
        Clear(engine);
        return engine;
    }
    void Receive(SimulatedEngine& engine, uint16_t from, uint16_t type,
                 const std::vector<uint8_t>& payload) {
        ASSERT_TRUE(engine.Custom(from, type, payload));
        Settle(engine);
    }
    void ResetEffects(SimulatedEngine& engine) {
        Clear(engine);
        ResetBlackList();
        State().ImportUserFlags(nullptr, 0);
    }
};

// Each type from a sender of each role, with the local user boss or not:
// carried out, or dropped with its log line and without effect.
TEST_F(CustomReceiveTest, EachTypeActsOnlyForTheSendersItIsFor) {
    SimulatedEngine& engine = Enter();
    const std::vector<uint8_t> payloads[] = {
        Bytes({1, 2, 3, 4}),     // 0
        Bytes({0x2A, 0, 7, 0}),  // 1: ids 42 and 7
        {},                      // 2
        TwoValues(2, 5),         // 3: action 2, a camera selector (not 0)
        TwoValues(7, 1),         // 4: user 7, state 1
        Bytes({0, 0, 0x2A, 0}),  // 5: user 42's flag off
    };
    const struct {
        const char* role;
        uint16_t id;
        const char* reason;  // for every type, when the sender itself is refused
    } senders[] = {
        {"stranger", kStranger, "sender is not in the conference"},
        {"nobody", 0, "no sender"},
        {"self", kOwnId, "sent by the local user"},
        {"participant", kParticipant, nullptr},
        {"host", kHost, nullptr},
        {"presenter", kPresenter, nullptr},
        {"boss", kBoss, nullptr},
    };
    for (const bool localBoss : {false, true}) {
        ASSERT_TRUE(engine.MakeBoss(kOwnId, localBoss));
        Reload(engine);
        for (int type = 0; type <= 5; ++type) {
            for (const auto& sender : senders) {
                SCOPED_TRACE(std::string(sender.role) + " type " + std::to_string(type) +
                             (localBoss ? " local boss" : ""));
                const std::string role = sender.role;
                const bool known = sender.reason == nullptr;
                bool expected = known;
                if (type == 1 || type == 5) expected = known && localBoss;
                if (type == 2 || type == 3) expected = role == "host";
                if (type == 4) expected = role == "host" || role == "presenter" || role == "boss";

                ResetEffects(engine);
                const std::string before = LogText();
                Receive(engine, sender.id, static_cast<uint16_t>(type), payloads[type]);
                const std::string head = "Custom Command:[nCommandType=" + std::to_string(type) +
                                         ", nSender=" + std::to_string(sender.id);
                EXPECT_EQ(NewLines(before, "Recv " + head), 1u);
                EXPECT_EQ(NewLines(before, "Drop " + head), expected ? 0u : 1u);
                if (sender.reason != nullptr) {
                    EXPECT_EQ(NewLines(before, "Drop " + head + ", reason=" + sender.reason + "]"),
                              1u);
                }

                std::vector<uint16_t> ids;
                BlackList::Instance()->GetIds(ids);
                EXPECT_EQ(ids, (type == 1 && expected ? std::vector<uint16_t>{7, 42}
                                                      : std::vector<uint16_t>{}));
                EXPECT_EQ(
                    m_view.m_invitations,
                    (type == 2 && expected
                         ? std::vector<std::pair<
                               std::string,
                               int>>{{"Hal is asking to control your computer screen, approve?",
                                      kHost}}
                         : std::vector<std::pair<std::string, int>>{}));
                EXPECT_EQ(NewLines(before, "PtzControlCamera:[action=2, camera=1"),
                          type == 3 && expected ? 1u : 0u);
                EXPECT_EQ(m_sink.m_commands,
                          (type == 4 && expected
                               ? std::vector<MenuCommand>{{kVideoWindowMenuCommand, 1, 0x70001}}
                               : std::vector<MenuCommand>{}));
                EXPECT_EQ(State().GetUserFlag(42), !(type == 5 && expected));
            }
        }
    }
}

// The length checks stay: a payload too short for its type is dropped, also
// from the sender it is for.
TEST_F(CustomReceiveTest, PayloadsShorterThanTheirTypeNeedsAreDropped) {
    SimulatedEngine& engine = Enter();
    ASSERT_TRUE(engine.MakeBoss(kOwnId, true));
    Reload(engine);
    const struct {
        uint16_t type;
        std::vector<uint8_t> payload;
        const char* reason;
    } cases[] = {
        {1, {}, "payload shorter than one entry"},  // "01": one byte
        {5, Bytes({1, 0, 5}), "payload shorter than one entry"},
        {3, Bytes({2, 0, 0, 0}), "payload shorter than two values"},
        {4, Bytes({7, 0, 0, 0, 1, 0, 0}), "payload shorter than two values"},
        {6, TwoValues(1, 1), "unknown command type"},
        {999, {}, "unknown command type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ResetEffects(engine);
        const std::string before = LogText();
        Receive(engine, kHost, c.type, c.payload);
        EXPECT_EQ(NewLines(before, "Drop Custom Command:[nCommandType=" + std::to_string(c.type) +
                                       ", nSender=6, reason=" + c.reason + "]"),
                  1u);
        EXPECT_EQ(BlackList::Instance()->GetCount(), 0u);
        EXPECT_TRUE(m_sink.m_commands.empty());
        EXPECT_TRUE(State().GetUserFlag(5));
    }
    // A kind below the commands' never reaches them.
    ResetEffects(engine);
    const std::string before = LogText();
    engine.Faults().customKindBelow1000 = true;
    Receive(engine, kHost, 4, TwoValues(7, 1));
    EXPECT_EQ(NewLines(before, "Recv Custom Command"), 0u);
    EXPECT_TRUE(m_sink.m_commands.empty());
}

// The flags of kind 1005 replace the stored ones, the local user's too; the
// list of kind 1001 replaces the list and refreshes the boss's view.
TEST_F(CustomReceiveTest, FlagsAndListsReplaceWhatWasStored) {
    SimulatedEngine& engine = Enter();
    ASSERT_TRUE(engine.MakeBoss(kOwnId, true));
    State().SetConfMode(3);
    Reload(engine);
    ResetEffects(engine);
    State().SetUserFlag(9, false);
    State().SetUserFlag(kOwnId, true);
    Receive(engine, kParticipant, 5, Bytes({1, 0, 0x2A, 0, 0, 0, kOwnId, 0}));
    EXPECT_TRUE(State().GetUserFlag(9)) << "replaced, not merged";
    EXPECT_TRUE(State().GetUserFlag(42));
    EXPECT_FALSE(State().GetUserFlag(kOwnId));
    std::vector<uint32_t> words;
    State().ExportUserFlags(words);
    EXPECT_EQ(words, (std::vector<uint32_t>{(42u << 16) | 1u, (1u << 16) | 0u}));

    const uint16_t old[] = {3};
    BlackList::Instance()->SetIds(old, 1);
    m_listView.m_calls.clear();
    Receive(engine, kBoss, 1, Bytes({9, 0, 4, 0, 9, 0, 1}));
    std::vector<uint16_t> ids;
    EXPECT_EQ(BlackList::Instance()->GetIds(ids), 2);
    EXPECT_EQ(ids, (std::vector<uint16_t>{4, 9}));
    EXPECT_EQ(m_listView.m_calls, std::vector<std::string>{"BossView 1"});
    EXPECT_TRUE(BlackList::Instance()->IsRunning());
    EXPECT_EQ(BlackList::Instance()->GetInterval(), BlackList::kRefreshDelayMs);
    EXPECT_TRUE(BlackList::Instance()->IsOneShot());
}

// A command addressed to the local user comes back from the engine as sent
// by it, and is dropped.
TEST_F(CustomReceiveTest, ACommandToOneselfComesBackAndIsDropped) {
    SimulatedEngine& engine = Enter();
    const std::string before = LogText();
    const std::vector<uint8_t> payload = TwoValues(7, 1);
    ASSERT_TRUE(CustomMessage::Send(kCustomVideoWindow, kOwnId, payload.data(),
                                    static_cast<int>(payload.size())));
    Settle(engine);
    EXPECT_EQ(
        NewLines(before,
                 "Drop Custom Command:[nCommandType=4, nSender=1, reason=sent by the local user]"),
        1u);
    EXPECT_TRUE(m_sink.m_commands.empty());
}

// Without a frame to ask, the host's request is dropped with its line.
TEST_F(CustomReceiveTest, AScreenRequestWithoutAFrameIsDropped) {
    SimulatedEngine& engine = Enter();
    m_framePresentation.Detach(0);
    const std::string before = LogText();
    Receive(engine, kHost, 2, {});
    EXPECT_EQ(
        NewLines(before, "Drop Custom Command:[nCommandType=2, nSender=6, reason=no frame to ask]"),
        1u);
    EXPECT_TRUE(m_view.m_invitations.empty());
}

}  // namespace

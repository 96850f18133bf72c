// The request envelope: URL building, the server-address rule and the reading
// of replies, including replies that a hostile or broken server might send.

#include "account/session/server_request.h"

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include <chrono>
#include <string>

#include "wx_test_environment.h"

namespace {

// Feeds fixed inputs to the functions that build and check a request address, and to CServerReply,
// and compares what comes back. The table tests walk a local array of cases and print the failing
// one. The reply tests make a new CServerReply for each text, call Parse first, and then read the
// return code, root node or diagnostic that it left. The environment is registered while statics
// are initialised, so wxWidgets is started before the first test runs; GoogleTest owns the object
// and deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new login_test::WxBaseEnvironment);

TEST(ServerRequestUrl, PutsServerPathOperationAndArgumentsInOrder) {
    EXPECT_EQ(
        BuildServerRequestUrl("http://", "qms.example.org:8080", "get_protocol_type", {}),
        "http://qms.example.org:8080/morvanex-idm/v7/ci/default.asp?functionid=get_protocol_type");
    // The value "a b&c" must arrive as a+b%26c: a bare & would end the username and start another
    // argument. The other values hold no character that needs escaping, so they look the same
    // either way.
    EXPECT_EQ(BuildServerRequestUrl("https://", "10.1.2.3", "login",
                                    {{"usertype", "author", false},
                                     {"username", "a b&c", true},
                                     {"groupid", "Acme42", true},
                                     {"nocourse", "1", false}}),
              "https://10.1.2.3/morvanex-idm/v7/ci/default.asp?functionid=login&usertype=author"
              "&username=a+b%26c&groupid=Acme42&nocourse=1");
}

// The letter U+00FC is the two bytes C3 BC in UTF-8, so it gives two escapes, %C3%BC, and not one
// for the character.
TEST(ServerRequestUrl, EncodesUtf8ValuesByteByByte) {
    EXPECT_EQ(BuildServerRequestUrl("http://", "h", "login", {{"username", "J\xC3\xBCrg", true}}),
              "http://h/morvanex-idm/v7/ci/default.asp?functionid=login&username=J%C3%BCrg");
}

TEST(ServerAddress, AcceptsOnlyAHostWithAnOptionalPort) {
    struct Case {
        const char* address;
        bool valid;
    };
    // The address is pasted between the scheme and the fixed path, so a slash, question mark,
    // hash, at sign or line break in it could change where the request goes or what it says. Ports
    // run from 1 to 65535: 65535 passes, 0 and 65536 do not, and a colon with no digits after it
    // is refused too.
    const Case cases[] = {
        {"qms.example.org", true}, {"qms.example.org:8080", true},
        {"127.0.0.1:65535", true}, {"[::1]:8443", true},
        {"[::1]", true},           {"server-1", true},
        {"qms_box:80", true},      {"", false},
        {"host:0", false},         {"host:65536", false},
        {"host:", false},          {"host:80x", false},
        {"host/evil?x=", false},   {"host?functionid=x", false},
        {"user@host", false},      {"host#frag", false},
        {"ho st", false},          {"http://host", false},
        {"host:80:81", false},     {"[::1", false},
        {"[zz]", false},           {".host", false},
        {"a..b", false},           {"host\r\nX: y", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsServerAddressValid(c.address), c.valid) << c.address;
    }
}

TEST(ServerRequestScheme, HttpsOnlyForProtocolTypesOneAndThree) {
    EXPECT_STREQ(SchemeForProtocolType(1), "https://");
    EXPECT_STREQ(SchemeForProtocolType(3), "https://");
    // The values around 1 and 3, a negative one and a large one must all fall back to plain http.
    for (int type : {-1, 0, 2, 4, 100}) {
        EXPECT_STREQ(SchemeForProtocolType(type), "http://") << type;
    }
}

TEST(ServerReply, ReadsChildrenInAnyOrderAndIgnoresUnknownOnes) {
    CServerReply reply;
    ASSERT_TRUE(
        reply.Parse("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                    "<VelMsg><Records><Record/></Records><Extra>x</Extra>"
                    "<RetCode>1</RetCode><Desc><![CDATA[ok & fine]]></Desc></VelMsg>"));
    EXPECT_EQ(reply.GetRetCode(), "1");
    EXPECT_TRUE(reply.IsSuccess());
    EXPECT_EQ(server_reply::TextOf(server_reply::FindChild(reply.GetRoot(), "Desc")), "ok & fine");
}

TEST(ServerReply, OnlyRetCodeOneIsSuccess) {
    // The code is compared as text, not as a number: "01" and " 1" would both read as 1 but must
    // not count as success. Parse still returns true for them, so a caller has to check IsSuccess
    // as well.
    for (const char* code : {"0", "", "01", " 1", "true", "2"}) {
        CServerReply reply;
        ASSERT_TRUE(reply.Parse(std::string("<VelMsg><RetCode>") + code + "</RetCode></VelMsg>"));
        EXPECT_FALSE(reply.IsSuccess()) << code;
    }
    // A reply without any RetCode parses, and must read as a failure.
    CServerReply missing;
    ASSERT_TRUE(missing.Parse("<VelMsg/>"));
    EXPECT_FALSE(missing.IsSuccess());
}

TEST(ServerReply, RootNameIsComparedWithLetterCase) {
    CServerReply reply;
    EXPECT_FALSE(reply.Parse("<velmsg><RetCode>1</RetCode></velmsg>"));
    EXPECT_EQ(reply.GetDiagnostic(), "XML root node name error: [velmsg]");
    // A refused document leaves no root behind, so a caller cannot go on reading a reply of the
    // wrong kind.
    EXPECT_EQ(reply.GetRoot(), nullptr);
}

// Replies that must be refused quickly, with the text received in the diagnostic.
TEST(ServerReply, RefusesReplyThatIsNotSafeXml) {
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE VelMsg [<!ENTITY e0 \"lol\">";
    // Each entity is ten copies of the one before, so e11 would expand to 10^11 copies of three
    // letters, about 300 GB, from a text of under 2 KB. It has to be refused before expansion.
    for (int i = 1; i < 12; ++i) {
        bomb += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) bomb += "&e" + std::to_string(i - 1) + ";";
        bomb += "\">";
    }
    bomb += "]><VelMsg><RetCode>1</RetCode><Desc>&e11;</Desc></VelMsg>";
    std::string nested = "<VelMsg>";
    // A parser or a tree destructor that calls itself once per level could run out of stack at
    // this depth.
    for (int i = 0; i < 100000; ++i) nested += "<a>";
    for (int i = 0; i < 100000; ++i) nested += "</a>";
    nested += "</VelMsg>";
    // In the UTF-8 cases, C3 must be followed by a continuation byte and 28 is none, and C0 AF is
    // a two-byte spelling of the slash, which the encoding forbids. The huge text passes the limit
    // because its body alone is kMaxServerReplyBytes long and the tags come on top.
    const struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"html page", "<html><body><p>Server error<br></p></body></html>"},
        {"plain text", "Service Unavailable"},
        {"invalid utf-8", "<VelMsg><RetCode>1</RetCode><Desc>\xC3\x28\xFF</Desc></VelMsg>"},
        {"overlong utf-8", "<VelMsg><Desc>\xC0\xAF</Desc></VelMsg>"},
        {"entity bomb", bomb},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE VelMsg [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<VelMsg><Desc>&x;</Desc></VelMsg>"},
        {"external dtd", "<!DOCTYPE VelMsg SYSTEM \"http://127.0.0.1:9/x.dtd\"><VelMsg/>"},
        {"deep nesting", nested},
        {"huge", "<VelMsg><Desc>" + std::string(kMaxServerReplyBytes, 'x') + "</Desc></VelMsg>"},
        {"truncated", "<VelMsg><RetCode>1</Ret"},
    };
    for (const Case& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        CServerReply reply;
        EXPECT_FALSE(reply.Parse(c.text)) << c.name;
        // The time limit catches a parser that refuses the text only after expanding it or waiting
        // for the network.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.name;
        const std::string prefix = "Failed to load xml, response xml is:\r";
        ASSERT_EQ(reply.GetDiagnostic().compare(0, prefix.size(), prefix), 0) << c.name;
        // Short replies must appear whole in the diagnostic. The nested one is about 700,000
        // bytes, so it takes the other branch, where the quoted part may be at most 64 KiB and 3
        // bytes.
        if (c.text.size() < 64 * 1024) {
            EXPECT_EQ(reply.GetDiagnostic(), prefix + c.text) << c.name;
        } else {
            EXPECT_LE(reply.GetDiagnostic().size(), prefix.size() + 64 * 1024 + 3) << c.name;
        }
    }
}

TEST(ServerReply, KeepsMarkupInsideCdataCommentsAndAttributes) {
    CServerReply reply;
    // None of these DOCTYPE texts is a declaration, and a > is legal inside an attribute value. A
    // plain search for the word would refuse this valid reply.
    ASSERT_TRUE(
        reply.Parse("<!-- <!DOCTYPE x> --><VelMsg note=\"a>b\"><RetCode>1</RetCode>"
                    "<Desc><![CDATA[<!DOCTYPE not really>]]></Desc></VelMsg>"));
    EXPECT_EQ(server_reply::TextOf(server_reply::FindChild(reply.GetRoot(), "Desc")),
              "<!DOCTYPE not really>");
}

TEST(ServerReplyNumbers, WholeDecimalNumbersOnly) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // The expected 42 is the value set before the call: on failure ParseDecimal must leave the
    // output as it was. The last text is refused because it does not fit a 32-bit int.
    const Case cases[] = {{"3", true, 3},    {"-1", true, -1},          {"0", true, 0},
                          {"", false, 42},   {"three", false, 42},      {"3x", false, 42},
                          {" 3", false, 42}, {"99999999999", false, 42}};
    for (const Case& c : cases) {
        int value = 42;
        EXPECT_EQ(server_reply::ParseDecimal(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

}  // namespace

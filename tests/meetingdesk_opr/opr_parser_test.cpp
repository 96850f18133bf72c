// The stream-server reply parsers over fixtures: what each reply puts into its
// buffer, the states and error texts of unreadable replies, and truncated
// replies that must never crash.

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include <string>
#include <vector>

#include "opr/opr_result_parser.h"
#include "opr_test_env.h"

using namespace meetingdesk;
using opr_test::Reply;

namespace {

std::string Wrap(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body;
}

std::vector<std::string> Gateways(const opr_conf_resultBuffer& buffer) {
    std::vector<std::string> out;
    for (const _stream_info& stream : buffer.GetASs())
        out.push_back(stream.mGatewayIP.utf8_string());
    return out;
}

struct OprConfCase {
    const char* name;
    std::string reply;
    std::vector<std::string> gateways;  // ASs in order
    int retCode;
    int firstWaitTime;  // of ASs[0], when there is one
};

TEST(OprConfParser, FillsTheStreamListAsTheReplyOrdersIt) {
    const std::string qms =
        "<QMS><IP>10.0.0.1</IP><GatewayIP>qgw</GatewayIP><AccessType>qms</AccessType></QMS>";
    const std::string as1 = opr_test::AsElement("10.0.0.2", "gw1", "as", 100);
    const std::vector<OprConfCase> cases = {
        {"QMSStatus before QMS lists the QMS stream first",
         Reply("1", "<QMSStatus>1</QMSStatus>" + qms + "<ASs>" + as1 + "</ASs>"),
         {"qgw", "gw1"},
         1,
         15000},
        {"QMSStatus after QMS does not list it",
         Reply("1", qms + "<QMSStatus>1</QMSStatus><ASs>" + as1 + "</ASs>"),
         {"gw1"},
         1,
         100},
        {"a duplicate AS is listed once",
         Reply("1", "<ASs>" + as1 + as1 + "</ASs>"),
         {"gw1"},
         1,
         100},
        {"the same IP with another gateway twice",
         Reply("1", "<ASs>" + as1 + opr_test::AsElement("10.0.0.2", "gw2", "as", 100) + "</ASs>"),
         {"gw1", "gw2"},
         1,
         100},
        {"an AS without GatewayIP is dropped",
         Reply("1", "<ASs><AS><IP>10.0.0.9</IP><AccessType>as</AccessType></AS>" + as1 + "</ASs>"),
         {"gw1"},
         1,
         100},
        {"WaitTime with blanks around it",
         Reply("1",
               "<ASs><AS><IP>a</IP><GatewayIP>g</GatewayIP><WaitTime> 5000 </WaitTime></AS></ASs>"),
         {"g"},
         1,
         5000},
        {"WaitTime followed by letters gives 0",
         Reply("1",
               "<ASs><AS><IP>a</IP><GatewayIP>g</GatewayIP><WaitTime>5000ms</WaitTime></AS></ASs>"),
         {"g"},
         1,
         0},
        {"no WaitTime gives 15000",
         Reply("1", "<ASs><AS><IP>a</IP><GatewayIP>g</GatewayIP></AS></ASs>"),
         {"g"},
         1,
         15000},
        {"a Record with Index 1 is ignored",
         Wrap("<VelMsg><RetCode>1</RetCode><Records><Record Index=\"1\"><ASs>" + as1 +
              "</ASs></Record></Records></VelMsg>"),
         {},
         1,
         0},
        {"a Record without Index is ignored",
         Wrap("<VelMsg><RetCode>1</RetCode><Records><Record><ASs>" + as1 +
              "</ASs></Record></Records></VelMsg>"),
         {},
         1,
         0},
        {"the last RetCode wins",
         Wrap("<VelMsg><RetCode>1</RetCode><RetCode>0</RetCode><Records><Record Index=\"0\"><ASs>" +
              as1 + "</ASs></Record></Records></VelMsg>"),
         {"gw1"},
         0,
         100},
        {"RetCode with blanks around 1 counts as 1",
         Reply(" 1 ", "<ASs>" + as1 + "</ASs>"),
         {"gw1"},
         1,
         100},
        {"records of two Records elements are both read",
         Wrap("<VelMsg><RetCode>1</RetCode><Records><Record Index=\"0\"><ASs>" + as1 +
              "</ASs></Record></Records><Records><Record Index=\"0\"><ASs>" +
              opr_test::AsElement("10.0.0.3", "gw3", "qms", 7) +
              "</ASs></Record></Records></VelMsg>"),
         {"gw1", "gw3"},
         1,
         100},
    };
    for (const OprConfCase& c : cases) {
        SCOPED_TRACE(c.name);
        opr_conf_resultBuffer buffer;
        COPRConfResultPaser parser;
        parser.Parse(wxString::FromUTF8(c.reply), &buffer);
        EXPECT_EQ(parser.GetState(), 1);
        EXPECT_EQ(buffer.GetRetCode(), c.retCode);
        EXPECT_EQ(Gateways(buffer), c.gateways);
        if (!buffer.GetASs().empty()) {
            EXPECT_EQ(buffer.GetASs()[0].mWatiTime, c.firstWaitTime);
        }
    }
}

TEST(OprConfParser, ReadsTheRecordValuesAndTheMainStream) {
    const std::string reply = Reply(
        "1",
        "<ModuleName> M-42 </ModuleName><SessionStatus>2</SessionStatus><QMSStatus>0</QMSStatus>"
        "<MainAS><IP>10.1.1.1</IP><GatewayIP>main-gw</GatewayIP><AccessType>as</AccessType>"
        "<DelayTime>300</DelayTime><Other>x</Other></MainAS><Unknown>y</Unknown>");
    opr_conf_resultBuffer buffer;
    COPRConfResultPaser parser;
    parser.Parse(wxString::FromUTF8(reply), &buffer);
    ASSERT_EQ(parser.GetState(), 1);
    EXPECT_EQ(buffer.GetModuleName(), "M-42");
    EXPECT_EQ(buffer.GetSessionStatus(), 2);
    EXPECT_EQ(buffer.GetQMSStatus(), 0);
    EXPECT_EQ(buffer.GetMainAS().mStreamIP, "10.1.1.1");
    EXPECT_EQ(buffer.GetMainAS().mGatewayIP, "main-gw");
    EXPECT_EQ(buffer.GetMainAS().mStreamType, "as");
    EXPECT_EQ(buffer.GetMainAS().mWatiTime, 15000);
    EXPECT_EQ(buffer.GetMainAS().mLocalWaitTime, 300);
    EXPECT_TRUE(buffer.GetASs().empty());
}

TEST(OprConfParser, KeepsAtMostTheCappedNumberOfStreams) {
    std::string list;
    for (size_t i = 0; i < kMaxStreamRecords + 10; ++i)
        list += opr_test::AsElement("a", "g" + std::to_string(i), "as", 1);
    opr_conf_resultBuffer buffer;
    COPRConfResultPaser parser;
    parser.Parse(wxString::FromUTF8(Reply("1", "<ASs>" + list + "</ASs>")), &buffer);
    ASSERT_EQ(buffer.GetASs().size(), kMaxStreamRecords);
    EXPECT_EQ(buffer.GetASs().back().mGatewayIP, "g" + std::to_string(kMaxStreamRecords - 1));
}

TEST(StreamInfo, EqualByGatewayAndAddressWithLetterCase) {
    _stream_info a;
    a.mStreamIP = "h";
    a.mGatewayIP = "g";
    _stream_info b = a;
    b.mStreamType = "qms";
    b.mWatiTime = 1;
    EXPECT_TRUE(a == b);
    b.mGatewayIP = "G";
    EXPECT_FALSE(a == b);
}

TEST(ChooseMainASParser, ReadsPrefixGatewayAndTheMainGatewayWhenItComesFirst) {
    struct Case {
        const char* name;
        std::string record;
        const char* prefix;
        const char* gatewayIp;
        const char* gateway;
    };
    const std::vector<Case> cases = {
        {"all three",
         "<Prefix> + </Prefix><MainAS><GatewayIP>gw-main</GatewayIP></MainAS><Gateway>g1</Gateway>",
         "+", "gw-main", "g1"},
        {"GatewayIP not first skips MainAS",
         "<MainAS><IP>x</IP><GatewayIP>gw-main</GatewayIP></MainAS>", "", "", ""},
        {"MainAS without children is skipped", "<MainAS/><Prefix>-</Prefix>", "-", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choose_main_as_resultBuffer buffer;
        CChooseMainASResultPaser parser;
        parser.Parse(wxString::FromUTF8(Reply("1", c.record)), &buffer);
        EXPECT_EQ(parser.GetState(), 1);
        EXPECT_EQ(buffer.GetRetCode(), 1);
        EXPECT_EQ(buffer.GetPrefix(), c.prefix);
        EXPECT_EQ(buffer.GetGatewayIP(), c.gatewayIp);
        EXPECT_EQ(buffer.GetGateway(), c.gateway);
    }
}

TEST(ReplyParsers, UnreadableRepliesLeaveStateTwoWithTheirErrorTexts) {
    struct Case {
        const char* name;
        std::string reply;
        int parser;  // 0 opr_conf, 1 choose_main_as, 2 opr_conf_image
        bool wrongBuffer;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"not XML", "not xml at all", 0, false,
         "[opr_conf] Failed to load xml, response xml is: not xml at all"},
        {"wrong root", Wrap("<x><RetCode>1</RetCode></x>"), 0, false,
         "[opr_conf] XML root node name is error: [x]"},
        {"wrong root, letter case", Wrap("<velmsg/>"), 1, false,
         "[choose_main_as] XML root node name is error: [velmsg]"},
        {"a document type declaration",
         Wrap("<!DOCTYPE VelMsg [<!ENTITY a \"b\">]><VelMsg>&a;</VelMsg>"), 2, false,
         std::string("[opr_conf_image] Failed to load xml, response xml is: ") +
             Wrap("<!DOCTYPE VelMsg [<!ENTITY a \"b\">]><VelMsg>&a;</VelMsg>")},
        {"the wrong buffer class", Reply("1", ""), 0, true, "XML doc parse error"},
        {"the wrong buffer class", Reply("1", ""), 2, true, "XML doc parse error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opr_conf_resultBuffer conf;
        choose_main_as_resultBuffer choose;
        opr_conf_image_resultBuffer image;
        COPRConfResultPaser confParser;
        CChooseMainASResultPaser chooseParser;
        COPRConfImageResultPaser imageParser;
        BaseParser* parsers[] = {&confParser, &chooseParser, &imageParser};
        resultBuffer* own[] = {&conf, &choose, &image};
        resultBuffer* other[] = {&image, &conf, &choose};
        BaseParser& parser = *parsers[c.parser];
        parser.Parse(wxString::FromUTF8(c.reply), c.wrongBuffer ? other[c.parser] : own[c.parser]);
        EXPECT_EQ(parser.GetState(), 2);
        EXPECT_EQ(parser.GetErrorText().utf8_string(), c.error);
        EXPECT_EQ(own[c.parser]->GetRetCode(), 0);
        EXPECT_EQ(other[c.parser]->GetRetCode(), 0);
    }
}

TEST(ReplyParsers, ASecondParseChangesNothing) {
    opr_conf_image_resultBuffer buffer;
    COPRConfImageResultPaser parser;
    EXPECT_EQ(parser.GetState(), 0);
    parser.Parse(wxString::FromUTF8(opr_test::ImageReply("1")), &buffer);
    EXPECT_EQ(parser.GetState(), 1);
    parser.Parse(wxString::FromUTF8(opr_test::ImageReply("0", "0")), &buffer);
    EXPECT_EQ(parser.GetState(), 1);
    EXPECT_EQ(buffer.GetStatus(), "1");
    EXPECT_EQ(buffer.GetRetCode(), 1);

    COPRConfResultPaser failed;
    opr_conf_resultBuffer conf;
    failed.Parse("garbage", &conf);
    failed.Parse(wxString::FromUTF8(Reply("1", "<ModuleName>m</ModuleName>")), &conf);
    EXPECT_EQ(failed.GetState(), 2);
    EXPECT_TRUE(conf.GetModuleName().empty());
}

TEST(CheckGatewayReply, NeedsEveryValue) {
    struct Case {
        const char* name;
        std::string body;
        bool readable;
        int retCode;
        int status;
    };
    const std::vector<Case> cases = {
        {"complete", Reply("1", "<Status>2x</Status>"), true, 1, 2},
        {"leading blanks in RetCode", Reply("  3", "<Status>1</Status>"), true, 3, 1},
        {"a Status without a number", Reply("1", "<Status>no</Status>"), true, 1, 0},
        {"no Desc",
         Wrap("<VelMsg><RetCode>1</RetCode><Records><Record "
              "Index=\"0\"><Status>1</Status></Record></Records></VelMsg>"),
         false, 0, 0},
        {"no Index",
         Wrap("<VelMsg><RetCode>1</RetCode><Desc/><Records><Record><Status>1</Status></Record></"
              "Records></VelMsg>"),
         false, 0, 0},
        {"Index 1",
         Wrap("<VelMsg><RetCode>1</RetCode><Desc/><Records><Record "
              "Index=\"1\"><Status>1</Status></Record></Records>"
              "</VelMsg>"),
         false, 0, 0},
        {"no Status", Reply("1", "<Other/>"), false, 0, 0},
        {"RetCode not a number", Reply("1a", "<Status>1</Status>"), false, 0, 0},
        {"empty RetCode", Reply("", "<Status>1</Status>"), false, 0, 0},
        {"wrong root", Wrap("<Msg><RetCode>1</RetCode></Msg>"), false, 0, 0},
        {"empty body", "", false, 0, 0},
        {"not XML", "<VelMsg>", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCheckGatewayResult result;
        EXPECT_EQ(result.ParseText(c.body), c.readable);
        if (c.readable) {
            EXPECT_EQ(result.GetRetCode(), c.retCode);
            EXPECT_EQ(result.GetStatus(), c.status);
            EXPECT_EQ(result.GetDesc(), "ok");
        }
    }
}

TEST(ReplyParsers, EveryTruncatedFixtureIsReadWithoutACrash) {
    const std::vector<std::string> fixtures = {
        Reply("1",
              "<ModuleName>m</ModuleName><QMSStatus>1</QMSStatus><QMS><IP>q</IP><GatewayIP>qg</"
              "GatewayIP></QMS>"
              "<MainAS><IP>a</IP><GatewayIP>g</GatewayIP></MainAS><ASs>" +
                  opr_test::AsElement("a", "g", "as", 5, 6) + "</ASs>"),
        Reply("1",
              "<Prefix>+</Prefix><MainAS><GatewayIP>g</GatewayIP></MainAS><Gateway>x</Gateway>"),
        opr_test::ImageReply("1"),
        Reply("1", "<Status>1</Status><Name>\xC3\xA4</Name>"),
    };
    size_t finished = 0;
    for (const std::string& fixture : fixtures) {
        for (size_t length = 0; length <= fixture.size(); ++length) {
            const std::string cut = fixture.substr(0, length);
            const wxString text = wxString::FromUTF8(cut.data(), cut.size());
            opr_conf_resultBuffer conf;
            choose_main_as_resultBuffer choose;
            opr_conf_image_resultBuffer image;
            COPRConfResultPaser a;
            CChooseMainASResultPaser b;
            COPRConfImageResultPaser c;
            a.Parse(text, &conf);
            b.Parse(text, &choose);
            c.Parse(text, &image);
            CCheckGatewayResult check;
            (void)check.ParseText(cut);
            finished += (a.GetState() == 1) + (b.GetState() == 1) + (c.GetState() == 1);
        }
    }
    // Only the whole fixtures read to the end: three parsers for each.
    EXPECT_EQ(finished, 3 * fixtures.size());
}

int g_assertions = 0;
void CountAssertion(const wxString&, int, const wxString&, const wxString&, const wxString&) {
    ++g_assertions;
}

// The toolkit reads a 4-byte sequence past U+10FFFF, and a surrogate's 3-byte
// form, into a wide character of that value; such a reply is read with U+FFFD
// in its place and no assertion.
TEST(ReplyParsers, CharactersPastUnicodeBecomeReplacementCharacters) {
    const wxAssertHandler_t previous = wxSetAssertHandler(&CountAssertion);
    g_assertions = 0;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"gw\xF4\x90\x80\x80", "gw\xEF\xBF\xBD"},
        {"\xED\xA0\x80gw", "\xEF\xBF\xBDgw"},
        {"gw\xF4\x8F\xBF\xBF", "gw\xF4\x8F\xBF\xBF"},
    };
    for (const auto& [gateway, read] : cases) {
        SCOPED_TRACE(read);
        opr_conf_resultBuffer conf;
        COPRConfResultPaser parser;
        parser.Parse(
            wxString::FromUTF8(Reply(
                "1", "<ASs>" + opr_test::AsElement("10.0.0.2", gateway, "as", 100) + "</ASs>")),
            &conf);
        EXPECT_EQ(parser.GetState(), 1);
        EXPECT_EQ(Gateways(conf), std::vector<std::string>{read});
    }
    wxSetAssertHandler(previous);
    EXPECT_EQ(g_assertions, 0);
}

TEST(ReplyValues, LeadingDecimalTakesTheNumberAtTheStart) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"3", 3}, {"3abc", 3}, {" 12 ", 12}, {"-4x", -4}, {"abc", 0}, {"", 0}, {"99999999999", 0}};
    for (const auto& c : cases) EXPECT_EQ(LeadingDecimal(c.first), c.second) << c.first;
}

}  // namespace

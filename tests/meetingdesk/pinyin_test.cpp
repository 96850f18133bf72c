// The pinyin initials of the participant search (the first-level ranges, the
// second-level table, the GBK tables and the walk over a name's bytes, also
// beside other threads) and the XML lookups of the client utilities.
#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <clocale>
#include <string>
#include <thread>
#include <vector>

#include "participant_list/search_panel.h"
#include "logic_test_env.h"
#include "platform/core/ansi_code_page.h"
#include "logic/client_utils.h"

namespace {

std::string Initials(const char* utf8, bool* found = nullptr) {
    wxString text = wxString::FromUTF8(utf8);
    const bool result = ToPinyinInitials(text);
    if (found != nullptr) *found = result;
    return text.utf8_string();
}

// ---- first level --------------------------------------------------------------

struct Level1Case {
    unsigned code;
    char letter;
};

class Level1Initial : public ::testing::TestWithParam<Level1Case> {};

TEST_P(Level1Initial, IsTheLetterOfItsRange) {
    EXPECT_EQ(GetLevel1Initial(GetParam().code), GetParam().letter);
}

INSTANTIATE_TEST_SUITE_P(Codes, Level1Initial,
                         ::testing::Values(Level1Case{1601, 'a'}, Level1Case{1636, 'a'},
                                           Level1Case{1637, 'b'}, Level1Case{3722, 'o'},
                                           Level1Case{3729, 'o'}, Level1Case{3730, 'p'},
                                           Level1Case{4557, 't'}, Level1Case{4558, 'w'},
                                           Level1Case{5589, 'z'}, Level1Case{5590, '?'},
                                           Level1Case{1600, '?'}, Level1Case{0, '?'},
                                           Level1Case{65535, '?'}));

// Every first-level character, as the client gets it from a name, gives the
// letter of its range: the walk and the code page agree with the table.
TEST(PinyinInitials, EveryFirstLevelCharacterGivesItsRangesLetter) {
    int characters = 0;
    for (unsigned code = 1601; code <= 5589; ++code) {
        const unsigned row = code / 100;
        const unsigned column = code % 100;
        if (column < 1 || column > 94) continue;
        const std::string bytes{static_cast<char>(row + 0xA0), static_cast<char>(column + 0xA0)};
        const auto utf8 = v7::platform::DecodeAnsi(bytes, 936);
        ASSERT_TRUE(utf8.has_value());
        ASSERT_NE(*utf8, "\xEF\xBF\xBD") << code;
        bool found = false;
        EXPECT_EQ(Initials(utf8->c_str(), &found), std::string(1, GetLevel1Initial(code))) << code;
        EXPECT_TRUE(found);
        ++characters;
    }
    EXPECT_EQ(characters, 3755);
}

// ---- second level -------------------------------------------------------------

struct Level2Case {
    int code;
    char letter;  // 0: none
};

class SecondLevelInitial : public ::testing::TestWithParam<Level2Case> {};

TEST_P(SecondLevelInitial, GivesTheTableLetterOrLeavesTheOutputAlone) {
    char out = '#';
    EXPECT_EQ(GetPinyinInitial(GetParam().code, &out), GetParam().letter != 0);
    EXPECT_EQ(out, GetParam().letter != 0 ? GetParam().letter : '#');
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SecondLevelInitial,
    ::testing::Values(Level2Case{5601, 'c'}, Level2Case{5603, 'w'}, Level2Case{5604, 'g'},
                      Level2Case{5605, 'n'}, Level2Case{5606, 's'}, Level2Case{5607, 'p'},
                      Level2Case{5609, 'c'}, Level2Case{6001, 'p'}, Level2Case{8001, 'z'},
                      Level2Case{8780, 'y'}, Level2Case{8794, 'z'},
                      // characters without a letter, unused columns, outside the range
                      Level2Case{5602, 0}, Level2Case{7001, 0}, Level2Case{8783, 0},
                      Level2Case{5695, 0}, Level2Case{5700, 0}, Level2Case{5600, 0},
                      Level2Case{8795, 0}, Level2Case{-1, 0}));

TEST(SecondLevelInitial, OnlyLettersOtherThanIUAndV) {
    int letters = 0;
    for (int code = 5601; code <= 8794; ++code) {
        char out = 0;
        if (!GetPinyinInitial(code, &out)) continue;
        ++letters;
        EXPECT_TRUE(out >= 'a' && out <= 'z' && out != 'i' && out != 'u' && out != 'v')
            << code << " " << out;
    }
    // 3008 characters of the level; a few have no letter.
    EXPECT_GT(letters, 2800);
    EXPECT_LE(letters, 3008 - 3);
}

// ---- GBK tables ---------------------------------------------------------------

std::string GbkRow(unsigned char lead, unsigned char firstTrail, size_t length) {
    std::string row;
    for (size_t i = 0; i < length; ++i) {
        char letter = '#';
        EXPECT_TRUE(GetGbkInitial(lead, static_cast<unsigned char>(firstTrail + i), letter));
        row += letter;
    }
    return row;
}

TEST(GbkInitial, TheTablesBeginWithTheirKnownRows) {
    EXPECT_EQ(GbkRow(0xB0, 0xA1, 50), std::string(36, 'a') + "bbbbbbbbbbbbbp");
    EXPECT_EQ(GbkRow(0x81, 0x40, 33), "ksxsm sdqlybjjjgczbjfya jhphsyzgj");
    EXPECT_EQ(GbkRow(0xAA, 0x40, 50), "kxxmzjxsttdzxxbzyshjpfxpqbyljqkyzzzwl zgfwyctjxjpy");
}

TEST(GbkInitial, LeadBytesAndIndexesOutsideTheTablesFail) {
    for (const unsigned char lead : {0x80, 0xA1, 0xA5, 0xA9, 0xFF}) {
        char out = '#';
        EXPECT_FALSE(GetGbkInitial(lead, 0xA1, out)) << int(lead);
        EXPECT_EQ(out, '#');
    }
    char out = '#';
    EXPECT_FALSE(GetGbkInitial(0xAA, 0xA1, out));  // before the GB2312 area
    EXPECT_FALSE(GetGbkInitial(0xF8, 0xA1, out));  // after it
    EXPECT_FALSE(GetGbkInitial(0x81, 0x3F, out));  // before area 3
    EXPECT_EQ(out, '#');
    // The last positions of each table are inside.
    EXPECT_TRUE(GetGbkInitial(0xF7, 0xFE, out));
    EXPECT_TRUE(GetGbkInitial(0xA0, 0xFE, out));
    EXPECT_TRUE(GetGbkInitial(0xFE, 0xA0, out));
}

// ---- names --------------------------------------------------------------------

struct NameCase {
    const char* name;
    const char* utf8;
    const char* initials;
    bool found;
};

class NameInitials : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameInitials, AreTheCharactersLetters) {
    bool found = !GetParam().found;
    EXPECT_EQ(Initials(GetParam().utf8, &found), GetParam().initials);
    EXPECT_EQ(found, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameInitials,
    ::testing::Values(
        NameCase{"LevelOneThenLatin", "\xE5\xBC\xA0\xE4\xB8\x89Li", "zsLi", true},  // 张三Li
        NameCase{"SecondLevel", "\xE4\xBA\x8D", "c", true},                         // 亍
        NameCase{"SecondLevelWithoutLetterFallsToGbk", "\xE4\xB8\x8C", "j", true},  // 丌
        NameCase{"GbkAreaThree", "\xE4\xB8\x82", "k", true},                        // 丂
        NameCase{"KatakanaKnownToNoTable", "\xE3\x82\xA1", "?", true},              // ァ
        NameCase{"FullWidthPunctuation",
                 "a\xEF\xBC\x8C"
                 "b",
                 "a?b", true},  // a，b
        NameCase{"LatinOnly", "Bob", "Bob", false}, NameCase{"Empty", "", "", false},
        NameCase{"NoFormInTheCodePage", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", false}),  // 😀
    [](const auto& info) { return std::string(info.param.name); });

TEST(NameInitials, ALeadByteAtTheEndGivesAQuestionMarkAndEndsTheWalk) {
    wxString out;
    EXPECT_TRUE(AnsiBytesToInitials(std::string("Li\xD5"), out));
    EXPECT_EQ(out, "Li?");
    EXPECT_TRUE(AnsiBytesToInitials(std::string("\xD5\xC5\xC8"), out));  // 张 and half of another
    EXPECT_EQ(out, "z?");
    EXPECT_FALSE(AnsiBytesToInitials(std::string("abc"), out));
    EXPECT_EQ(out, "abc");
}

// The search runs on the GUI thread while the log engine and the media
// threads format text: it must never change the process's locale.
TEST(NameInitials, LeaveTheProcessLocaleAloneBesideOtherThreads) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 200; ++i) {
                if (Initials("\xE5\xBC\xA0\xE4\xB8\x89Li") != "zsLi") ++wrong[t];
                char number[32];
                std::snprintf(number, sizeof number, "%.1f", 1.5);
                if (std::string(number) != "1.5") ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

// ---- XML ----------------------------------------------------------------------

class XmlLookups : public ::testing::Test {
protected:
    void SetUp() override {
        wxStringInputStream in(
            wxT("<VelMsg><RetCode>0</RetCode><Desc>done</Desc><retcode>9</retcode>"
                "<Records><Record><Id>1</Id></Record><Record><Id>2</Id></Record></Records>"
                "</VelMsg>"));
        ASSERT_TRUE(m_doc.Load(in));
    }
    wxXmlDocument m_doc;
};

TEST_F(XmlLookups, APathStartsAtTheRootAndFindsTheFirstMatch) {
    EXPECT_EQ(XmlFindNodeByPath(m_doc, wxT("VelMsg")), m_doc.GetRoot());
    wxXmlNode* record = XmlFindNodeByPath(m_doc, wxT("VelMsg/Records/Record"));
    ASSERT_NE(record, nullptr);
    wxString id;
    EXPECT_TRUE(XmlFindChildText(record->GetChildren(), wxT("Id"), id));
    EXPECT_EQ(id, "1");
    ASSERT_NE(XmlFindNodeByPath(m_doc, wxT("VelMsg/Records/Record/Id")), nullptr);
}

TEST_F(XmlLookups, AnyStepThatFindsNothingGivesNull) {
    for (const wxString& path :
         {wxString("Records/Record"), wxString("Other/Records/Record"),
          wxString("velmsg/Records/Record"), wxString("VelMsg/records"), wxString("VelMsg//Record"),
          wxString("VelMsg/Records/Record/Id/More"), wxString("")})
        EXPECT_EQ(XmlFindNodeByPath(m_doc, path), nullptr) << path;
    wxXmlDocument empty;
    EXPECT_EQ(XmlFindNodeByPath(empty, wxT("VelMsg")), nullptr);
}

TEST_F(XmlLookups, ChildTextMatchesTheNameExactly) {
    wxXmlNode* first = m_doc.GetRoot()->GetChildren();
    wxString text = wxT("kept");
    EXPECT_TRUE(XmlFindChildText(first, wxT("Desc"), text));
    EXPECT_EQ(text, "done");
    EXPECT_TRUE(XmlFindChildText(first, wxT("retcode"), text));
    EXPECT_EQ(text, "9");
    text = wxT("kept");
    EXPECT_FALSE(XmlFindChildText(first, wxT("DESC"), text));
    EXPECT_FALSE(XmlFindChildText(nullptr, wxT("Desc"), text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(XmlFindChild(nullptr, wxT("Desc")), nullptr);
}

}  // namespace

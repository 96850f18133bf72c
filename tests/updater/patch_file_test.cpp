// Reading patch.xml: the level, the files and their flags, the times of UTC+8,
// and the entries whose name or folder could name a place outside their folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patch_file.h"

namespace {

// Feeds manifest texts to ParsePatchList and checks the result code, the entries it fills in and
// the target paths built from them. Manifest wraps file elements in a root element, and OnlyFile
// parses one such element and hands back its entry. Two levels of refusal are kept apart: a bad
// document fails the whole call, while a bad entry in a good document leaves the result at kOk and
// marks only that entry as refused. Conversion of times is tested on its own through
// ParsePatchTime.
std::string Manifest(const std::string& files,
                     const std::string& root = R"(version="8" load="2" patch="5")") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<filelist " + root + ">" + files +
           "</filelist>";
}

// The checks are EXPECT because ASSERT can only be used in a function that returns void. The test
// therefore goes on after a failure, and an empty list has to give a default entry instead of
// calling front() on nothing.
PatchFile OnlyFile(const std::string& element) {
    PatchList list;
    EXPECT_EQ(ParsePatchList(Manifest(element), list), PatchListResult::kOk);
    EXPECT_EQ(list.files.size(), 1u);
    return list.files.empty() ? PatchFile() : list.files.front();
}

TEST(PatchListParse, LevelFilesAndFlagsInDocumentOrder) {
    PatchList list;
    ASSERT_EQ(ParsePatchList(Manifest(R"(
        <file name="lumora.exe" path="." size="1234" last_modification="2026-03-01 12:00:00"
              creation="2026-02-01 08:00:00" lumo="1" exe=""/>
        <note name="skipped"/>
        <file name="a.dll" path=".\plugins\x" size="7" lumo="true" service="0" conf="1" component="" dll="1"/>
        <file name="b.txt"/>)"),
                             list),
              PatchListResult::kOk);
    // The three parts are the root's version, load and patch attributes, in that order.
    EXPECT_EQ(list.announced, (ProductVersion{"8", "2", "5"}));
    // The note element between the files is passed over without an error, so three entries remain
    // of four children.
    ASSERT_EQ(list.files.size(), 3u);

    const PatchFile& first = list.files[0];
    EXPECT_EQ(first.strName, "lumora.exe");
    EXPECT_EQ(first.nSize, 1234u);
    EXPECT_TRUE(first.bLumo);
    EXPECT_TRUE(first.bExe);
    EXPECT_FALSE(first.bService);
    EXPECT_TRUE(first.lastModification.bValid);
    EXPECT_TRUE(first.folders.empty());

    const PatchFile& second = list.files[1];
    EXPECT_FALSE(second.bLumo) << "only \"1\" sets a product flag";
    EXPECT_TRUE(second.bConf);
    EXPECT_TRUE(second.bService) << "presence flags hold for any value";
    EXPECT_TRUE(second.bComponent);
    EXPECT_TRUE(second.bDll);
    // The leading "." is dropped and the rest is split at the backslashes, so ".\plugins\x"
    // becomes two folders, which the target path joins again with forward slashes.
    EXPECT_EQ(second.folders, (std::vector<std::string>{"plugins", "x"}));
    EXPECT_EQ(PatchTargetPath("/opt/suite", second), "/opt/suite/plugins/x/a.dll");

    const PatchFile& third = list.files[2];
    EXPECT_EQ(third.nSize, 0u) << "a missing size is 0";
    EXPECT_FALSE(third.lastModification.bValid);
    EXPECT_FALSE(third.IsRefused());
    EXPECT_EQ(PatchTargetPath("/opt/suite", third), "/opt/suite/b.txt");
}

TEST(PatchListParse, RefusedDocuments) {
    struct Case {
        const char* label;
        std::string text;
        PatchListResult expected;
    };
    // e0 holds three bytes and each of e1 to e11 names the one before it ten times. Expanded, e11
    // would be 10^11 copies, about 300 GB, from a text of well under 2 KB, so the refusal must
    // come without expanding it.
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE filelist [<!ENTITY e0 \"lol\">";
    for (int i = 1; i < 12; ++i) {
        bomb += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) bomb += "&e" + std::to_string(i - 1) + ";";
        bomb += "\">";
    }
    bomb += "]><filelist version=\"&e11;\"/>";
    // The first text fails because its tags are not closed. The last two are well-formed and fail
    // on the root's name alone, which is compared with its case.
    const Case cases[] = {
        {"not XML", "<html><body>Service unavailable<br></body>", PatchListResult::kNotXml},
        {"empty", "", PatchListResult::kNotXml},
        {"bad UTF-8", "<filelist version=\"\xff\"/>", PatchListResult::kNotXml},
        {"entity bomb", bomb, PatchListResult::kNotXml},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE filelist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<filelist version=\"&x;\"/>",
         PatchListResult::kNotXml},
        {"other root", "<patchlist><file name=\"a\"/></patchlist>", PatchListResult::kWrongRoot},
        {"root in other case", "<FileList/>", PatchListResult::kWrongRoot},
    };
    for (const Case& c : cases) {
        PatchList list;
        // Three stale entries are put in first, so the empty list checked below shows that a
        // failed parse clears what the caller passed in.
        list.files.resize(3);
        EXPECT_EQ(ParsePatchList(c.text, list), c.expected) << c.label;
        EXPECT_TRUE(list.files.empty()) << c.label;
    }
}

TEST(PatchListParse, TooManyFilesIsRefusedWhole) {
    std::string files;
    // The loop includes the bound itself and so writes one element too many. The list is then
    // refused as a whole, not cut down to the first kMaxPatchFiles entries.
    for (size_t i = 0; i <= kMaxPatchFiles; ++i) files += "<file/>";
    PatchList list;
    EXPECT_EQ(ParsePatchList(Manifest(files), list), PatchListResult::kNotXml);
}

// A list that holds more than a real one could (a name or value longer, more attributes on
// an element, text between elements, comments, nesting) is refused before it is parsed, at
// one byte past each bound as at 32 MiB; a list at the bounds reads.
TEST(PatchListParse, ListsBeyondWhatARealOneHoldsAreRefusedBeforeTheyAreParsed) {
    const auto file = [](const std::string& attributes) { return "<file " + attributes + "/>"; };
    // The names are numbered a0, a1 and so on because XML forbids the same attribute twice on one
    // element; with repeated names the case at the bound would fail for that reason.
    const auto many = [](size_t count) {
        std::string attributes;
        for (size_t i = 0; i < count; ++i) attributes += "a" + std::to_string(i) + "=\"1\" ";
        return attributes;
    };
    const std::string value(kMaxPatchValueBytes, 'v');
    const std::string name(kMaxPatchNameBytes, 'n');
    // The 1024 bytes left free hold the root and the element around the long part. The whole text
    // thus stays within kMaxPatchListBytes, and the refusal has to come from one of the finer
    // bounds.
    const size_t huge = kMaxPatchListBytes - 1024;
    // A level takes seven bytes, "<d>" and "</d>", so huge / 7 levels fill the same room as the
    // other large cases.
    const auto nested = [](size_t levels) {
        std::string text;
        for (size_t i = 0; i < levels; ++i) text += "<d>";
        for (size_t i = 0; i < levels; ++i) text += "</d>";
        return text;
    };
    // The padding, such as the d elements, the numbered attributes and the long run of n, means
    // nothing to a patch list and is ignored. A kOk at a bound therefore depends on the bound
    // only.
    const struct {
        const char* label;
        std::string files;
        PatchListResult expected;
    } cases[] = {
        {"a value at the bound", file("name=\"" + value + "\" conf=\"1\""), PatchListResult::kOk},
        {"a value past it", file("name=\"" + value + "v\""), PatchListResult::kNotXml},
        {"a 32 MiB value", file("path=\"" + std::string(huge, 'v') + "\""),
         PatchListResult::kNotXml},
        {"a value never closed", file("name=\"" + std::string(huge, 'v')),
         PatchListResult::kNotXml},
        {"an attribute name at the bound", file(name + "=\"1\""), PatchListResult::kOk},
        {"an attribute name past it", file(name + "n=\"1\""), PatchListResult::kNotXml},
        {"an element name past it", "<" + name + "n/>", PatchListResult::kNotXml},
        {"a 32 MiB element name", "<" + std::string(huge, 'n') + "/>", PatchListResult::kNotXml},
        {"a 32 MiB end tag", "<file></" + std::string(huge, 'n') + ">", PatchListResult::kNotXml},
        {"attributes at the bound", file(many(kMaxPatchAttributes)), PatchListResult::kOk},
        {"one attribute more", file(many(kMaxPatchAttributes + 1)), PatchListResult::kNotXml},
        {"500,000 attributes", file(many(500000)), PatchListResult::kNotXml},
        {"text between elements", file("") + std::string(4097, 'x') + file(""),
         PatchListResult::kNotXml},
        {"32 MiB of text lines", "x" + std::string(huge, '\n'), PatchListResult::kNotXml},
        {"a long comment", "<!--" + std::string(kMaxPatchValueBytes + 1, '-') + " -->",
         PatchListResult::kNotXml},
        {"a long CDATA", "<![CDATA[" + std::string(4097, 'c') + "]]>", PatchListResult::kNotXml},
        {"eight levels with the root", nested(7), PatchListResult::kOk},
        {"nine", nested(8), PatchListResult::kNotXml},
        {"32 MiB of nesting", nested(huge / 7), PatchListResult::kNotXml},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PatchList list;
        EXPECT_EQ(ParsePatchList(Manifest(c.files), list), c.expected);
    }
}

// No name or folder of the manifest can name a place outside its folder; such
// an entry is kept (to be listed and to fail) but has no target anywhere.
TEST(PatchListParse, HostileEntriesHaveNoTarget) {
    struct Case {
        const char* name;
        const char* path;
    };
    // Name and folder are judged separately, and one bad part is enough. Refusal goes by form, not
    // by where the path would end: "a/./b" stays inside the folder and is refused all the same, as
    // is the empty part in ".\a\\b". The tab is written as &#9; because an XML parser turns a
    // literal tab in an attribute into a space, which would test something else.
    const Case cases[] = {
        {"x", "..\\..\\x"}, {"x", ".\\..\\x"},    {"x", ".\\a\\..\\..\\x"},
        {"x", "C:\\x"},     {"x", "\\\\host\\x"}, {"x", "/etc"},
        {"x", "\\x"},       {"x", ".\\a\\\\b"},   {"x", "a/./b"},
        {"a\\b", "."},      {"..", "."},          {".", "."},
        {"", "."},          {"a&#9;b", "."},      {"a/b", "."},
        {"c:x", "."},
    };
    for (const Case& c : cases) {
        const PatchFile file = OnlyFile(std::string("<file name=\"") + c.name + "\" path=\"" +
                                        c.path + "\" size=\"1\" conf=\"1\"/>");
        EXPECT_TRUE(file.IsRefused()) << c.name << " in " << c.path;
        // The empty string means no target, whichever base folder is given, so a caller has to
        // check for it before using the result as a path.
        EXPECT_EQ(PatchTargetPath("/opt/suite", file), "") << c.name << " in " << c.path;
        EXPECT_EQ(PatchTargetPath("/home/u/patch", file), "") << c.name << " in " << c.path;
        EXPECT_EQ(PatchRelativePath(file), "") << c.name << " in " << c.path;
    }
}

// One leading "." and one trailing backslash are dropped, both kinds of slash separate folders,
// and spaces in a folder name are kept. An empty path means the base folder itself.
TEST(PatchListParse, AcceptedFolderForms) {
    struct Case {
        const char* path;
        const char* target;
    };
    // A path without the "." prefix is a sub-folder like any other.
    const Case cases[] = {
        {"", "/p/n"},
        {".", "/p/n"},
        {".\\", "/p/n"},
        {".\\a", "/p/a/n"},
        {".\\a\\b\\", "/p/a/b/n"},
        {"a\\b", "/p/a/b/n"},
        {"a/b", "/p/a/b/n"},
        {"./a", "/p/a/n"},
        {".\\a b\\c", "/p/a b/c/n"},
    };
    for (const Case& c : cases) {
        const PatchFile file = OnlyFile(std::string("<file name=\"n\" path=\"") + c.path + "\"/>");
        EXPECT_FALSE(file.IsRefused()) << c.path << ": " << file.strRefusal;
        EXPECT_EQ(PatchTargetPath("/p", file), c.target) << c.path;
    }
}

TEST(PatchListParse, SizesAndDigests) {
    struct Case {
        const char* attributes;
        bool refused;
        uint64_t size;
    };
    // The largest size taken is 2^63 - 1, although nSize is unsigned; one more is refused. The
    // whole text must be digits, so "12kb" is not read as 12, and an empty size is refused where a
    // missing one counts as 0. A digest needs its full 64 hex digits.
    const Case cases[] = {
        {R"(size="0")", false, 0},
        {R"(size="4294967296")", false, 4294967296u},
        {R"(size="9223372036854775807")", false, 9223372036854775807u},
        {R"(size="9223372036854775808")", true, 0},
        {R"(size="99999999999999999999")", true, 0},
        {R"(size="-1")", true, 0},
        {R"(size="12kb")", true, 0},
        {R"(size=" 12")", true, 0},
        {R"(size="")", true, 0},
        {R"(sha256="E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855")", false, 0},
        {R"(sha256="e3b0")", true, 0},
    };
    for (const Case& c : cases) {
        const PatchFile file =
            OnlyFile(std::string("<file name=\"n\" path=\".\" ") + c.attributes + "/>");
        EXPECT_EQ(file.IsRefused(), c.refused) << c.attributes;
        // A refused entry promises nothing about its size, so the 0 in those rows is only a
        // filler.
        if (!c.refused) {
            EXPECT_EQ(file.nSize, c.size) << c.attributes;
        }
    }
    // Index 9 is the row with the full digest in capitals, so a row added above it shifts the
    // index. The digest is stored in lower case, whatever the manifest used.
    const PatchFile digest =
        OnlyFile(std::string("<file name=\"n\" ") + cases[9].attributes + "/>");
    EXPECT_EQ(digest.strSha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(PatchListParse, TimesAreWallClockOfUtcPlus8) {
    struct Case {
        const char* text;
        bool valid;
        int64_t millis;
    };
    // The offset is a fixed eight hours: 08:00:00 on the first day of 1970 is midnight UTC and
    // gives 0. Dates are checked against the calendar, so 29 February passes in 2024 and fails in
    // 2025. Hour 24 and a date without a time fail too.
    const Case cases[] = {
        {"1970-01-01 08:00:00", true, 0},
        {"2026-03-08 15:00:01", true, 1772953201000},  // 07:00:01 UTC, New York's change
        {"2024-02-29 23:59:59", true, 1709222399000},
        {"2026-03-08T15:00:01", true, 1772953201000},
        {"2025-02-29 00:00:00", false, 0},
        {"2026-13-01 00:00:00", false, 0},
        {"2026-01-01 24:00:00", false, 0},
        {"2026-01-01", false, 0},
        {"yesterday", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // The first case expects 0, so starting from 0 would hide a call that returns true without
        // storing a result.
        int64_t millis = -1;
        EXPECT_EQ(ParsePatchTime(c.text, millis), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(millis, c.millis) << c.text;
        }
    }
}

}  // namespace

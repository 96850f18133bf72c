// The publish template: names taken from the image path, the fragment's
// encodings, the description's update rules, the first-run and later-run
// behaviour of GeneratePublishTemplate, and the first look at an image.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "banner_image.h"
#include "publish_template.h"
#include "settings_test_support.h"
#include "test_paths.h"

using namespace settings_test;

namespace {

// Ends in a slash, so file names are appended directly.
const std::string kData = v7test::TestDataDir() + "/publish/";

struct NameCase {
    const char* szPath;
    const char* szName;
    const char* szExt;
};

TEST(PublishTemplateNames, TakeTheNameAndExtensionFromTheFileNameOnly) {
    // The folder part goes first and the last dot of what remains starts the extension. For
    // /home/u/top.tar.jpg the name is top.tar.jpg and the extension .jpg; for
    // /home/my.pictures/banner the name has no dot and the extension is empty. A closing dot
    // counts as an extension of one character.
    const NameCase cases[] = {
        {"/home/u/Top.PNG", "Top.PNG", ".PNG"},
        {"/home/u/top.tar.jpg", "top.tar.jpg", ".jpg"},
        {"/home/u/noext", "noext", ""},
        {"/home/my.pictures/banner", "banner", ""},  // the folder's dot never counts
        {"/home/my.pictures/../x", "x", ""},
        {"relative.gif", "relative.gif", ".gif"},
        {"/home/u/toptemp.", "toptemp.", "."},
        {"", "", ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.szPath);
        EXPECT_EQ(FileNameOf(c.szPath), c.szName);
        EXPECT_EQ(DottedExtensionOf(c.szPath), c.szExt);
        // An extension with a slash in it, such as .pictures/banner, would lead into another
        // folder once appended to a file name.
        EXPECT_EQ(DottedExtensionOf(c.szPath).find('/'), std::string::npos);
    }
}

TEST(PublishTemplateNames, ConfigHomeIsXdgConfigHomeWhenAbsoluteElseHomeConfig) {
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // The old values are copied into strings, because the pointers from getenv need not stay valid
    // once setenv changes the variable.
    const std::string savedConfig = oldConfig ? oldConfig : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", "/home/someone/", 1);
    ::setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
    EXPECT_EQ(UserConfigHome(), "/xdg/config");
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);  // ignored, as the desktop rules say
    // HOME ends in a slash here, and the expected path shows that the join does not double it.
    EXPECT_EQ(UserConfigHome(), "/home/someone/.config");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserConfigHome(), "/home/someone/.config");
    // The places are filled in order: the program folder, then the configuration home. The
    // template folder hangs off the second.
    EXPECT_EQ(PublishTemplatePlaces({"/p", UserConfigHome()}).TemplateDir(),
              "/home/someone/.config/morvanex/template");
    ::setenv("HOME", savedHome.c_str(), 1);
    // If the variable was not set before, nothing is to be done: the unsetenv above has already
    // left it that way.
    if (oldConfig) ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

TEST(PublishTemplateText, ReplacesEveryTokenAndOnlyTheToken) {
    // Two tokens in a row are both replaced, with nothing lost between them.
    EXPECT_EQ(ReplaceAll("aTOKbTOKTOKc", "TOK", "images/x.png"),
              "aimages/x.pngbimages/x.pngimages/x.pngc");
    EXPECT_EQ(ReplaceAll("no token here", "TOK", "x"), "no token here");
    // The token is found at index 2, after a false start at index 0, where TOT does not match. The
    // search goes on behind the inserted [TOK]; searching the value again would find the token in
    // it without end.
    EXPECT_EQ(ReplaceAll("TOTOKK", "TOK", "[TOK]"), "TO[TOK]K");  // the value is not searched again
}

// A fixture of its own: a program folder with the shipped sources and a
// configuration folder, both under a temporary root.
class PublishTemplate : public SettingsFoldersTest {
protected:
    void SetUp() override {
        // The base class has to run first, since m_where and m_strRoot are used to build the
        // places.
        SettingsFoldersTest::SetUp();
        m_places.strProgramDir = m_where.strProgramDir;
        // The configuration home lies under the temporary root, so the user's own configuration
        // folder is not touched.
        m_places.strConfigHome = m_strRoot + "/config-home";
        ::mkdir(m_places.strConfigHome.c_str(), 0755);
        MakeFolders(m_places.SourceDir());
        // The sources are copies of the test data, so a test may change or delete them without
        // harm to the others.
        for (const char* name : {"ImgTopTemp.htm", "FlashTopTemp.htm", "image.xml"}) {
            WriteFile(m_places.SourceDir() + "/" + name, ReadFile(kData + name));
        }
        ::mkdir((m_strRoot + "/images").c_str(), 0755);
    }
    // An image of the tests' own (the template never decodes it).
    std::string MakeImage(const std::string& name, const std::string& bytes = "picture bytes") {
        const std::string path = m_strRoot + "/images/" + name;
        WriteFile(path, bytes);
        return path;
    }
    // Reads the file anew on each call, so it shows the state after the latest run.
    std::string Description() const { return ReadFile(m_places.Description()); }

    PublishTemplatePlaces m_places;
};

TEST_F(PublishTemplate, FirstRunMakesTheFolderCopiesTheDescriptionAndWritesEverything) {
    const std::string image = MakeImage("toptemp.PNG");
    EXPECT_TRUE(GeneratePublishTemplate(image, m_places));
    EXPECT_TRUE(IsFolder(m_places.TemplateDir()));
    // The template folders are open to reading by others, unlike the profile's folders, which the
    // provisioning test expects at 0700.
    EXPECT_EQ(ModeOf(m_places.TemplateDir()), 0755u);
    EXPECT_EQ(ModeOf(m_places.strConfigHome + "/morvanex"), 0755u);
    EXPECT_EQ(ModeOf(m_places.ImageDir()), 0755u);
    EXPECT_EQ(ReadFile(m_places.TopFragment()), ReadFile(kData + "toptemp_png_golden.htm"));
    // The description differs from the shipped one at this point: the same run copies it and then
    // writes the image name into it.
    EXPECT_EQ(Description(), ReadFile(kData + "image_png_golden.xml"));
    EXPECT_EQ(ReadFile(m_places.ImageDir() + "/toptemp.PNG"), "picture bytes");
    // Nothing but the three results and the image folder.
    EXPECT_EQ(ListFolder(m_places.TemplateDir()),
              (std::vector<std::string>{"image.xml", "images", "toptemp.htm"}));
    // The image keeps its own name, capitals in the extension included.
    EXPECT_EQ(ListFolder(m_places.ImageDir()), std::vector<std::string>{"toptemp.PNG"});
}

TEST_F(PublishTemplate, LaterRunsNeverCopyTheShippedDescriptionAgain) {
    ASSERT_TRUE(GeneratePublishTemplate(MakeImage("toptemp.PNG"), m_places));
    // The shipped description is swapped for one with a Shipped attribute, so a second copy would
    // give itself away.
    WriteFile(m_places.SourceDir() + "/image.xml",
              "<?xml version=\"1.0\"?>\n<MorVanex Shipped=\"new\"><Image/></MorVanex>\n");
    ASSERT_TRUE(GeneratePublishTemplate(MakeImage("toptemp.jpg"), m_places));
    const std::string after = Description();
    EXPECT_EQ(after.find("Shipped"), std::string::npos) << after;
    // The Height set by the first copy survives and only TopImage changes, from toptemp.PNG to
    // toptemp.jpg. The Links element checked below shows that the rest of the document is carried
    // over as well.
    EXPECT_NE(after.find("<Image Height=\"61\" TopImage=\"toptemp.jpg\"/>"), std::string::npos)
        << after;
    EXPECT_NE(after.find("<Links Home=\"index.htm\">text</Links>"), std::string::npos) << after;
}

// One image and what a run has to make of it: the fragment, the file name in the image folder and
// the TopImage value in the description.
struct KindCase {
    const char* szName;
    const char* szImage;
    const char* szExpectedFragment;  // golden file, or null: compared by token
    const char* szTemplateImage;
    const char* szTopImage;
};

// GoogleTest finds this overload by the type's namespace and prints the case's name. Without it,
// the struct would be shown as raw bytes, pointers included.
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.szName; }

// The fixture already derives from the test base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in that base a second time.
class PublishTemplateKinds : public PublishTemplate,
                             public ::testing::WithParamInterface<KindCase> {};

TEST_P(PublishTemplateKinds, ChoosesTheFragmentAndNamesTheImageByTheExtension) {
    const KindCase& c = GetParam();
    EXPECT_TRUE(GeneratePublishTemplate(MakeImage(c.szImage), m_places));
    const std::string fragment = ReadFile(m_places.TopFragment());
    // Without a golden file the expected text is built from the picture source, so these cases
    // also show that the Flash source was not chosen. For toptemp.jpg the token becomes
    // images/toptemp.jpg.
    if (c.szExpectedFragment) {
        EXPECT_EQ(fragment, ReadFile(kData + c.szExpectedFragment));
    } else {
        EXPECT_EQ(fragment, ReplaceAll(ReadFile(kData + "ImgTopTemp.htm"), "TPL_TO_REPLACE_IMG",
                                       std::string("images/") + c.szImage));
    }
    EXPECT_EQ(ListFolder(m_places.ImageDir()), std::vector<std::string>{c.szTemplateImage});
    // The search text includes the closing of the element, so TopImage also has to be the last
    // attribute of Image.
    EXPECT_NE(Description().find(std::string("TopImage=\"") + c.szTopImage + "\"/>"),
              std::string::npos)
        << Description();
}

// The last argument turns each case's name into part of the test's name, so the names must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, PublishTemplateKinds,
    ::testing::Values(
        KindCase{"Png", "toptemp.PNG", "toptemp_png_golden.htm", "toptemp.PNG", "toptemp.PNG"},
        KindCase{"FlashInCapitals", "toptemp.SWF", "toptemp_swf_golden.htm", "toptemp.SWF",
                 "toptemp.SWF"},
        KindCase{"NoDotGivesThePictureForm", "toptemp", nullptr, "toptemp", "toptemp"},
        KindCase{"Jpeg", "toptemp.jpg", nullptr, "toptemp.jpg", "toptemp.jpg"}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.szName); });

// The source is needed before the fragment and the image folder are made, so a failure here leaves
// neither behind. The picture source is still present and must not stand in for the missing Flash
// one.
TEST_F(PublishTemplate, WithoutTheMatchingSourceNothingAfterTheDescriptionCopyHappens) {
    ::unlink((m_places.SourceDir() + "/FlashTopTemp.htm").c_str());
    EXPECT_FALSE(GeneratePublishTemplate(MakeImage("toptemp.swf"), m_places));
    EXPECT_FALSE(Exists(m_places.TopFragment()));
    EXPECT_FALSE(Exists(m_places.ImageDir()));
    // The shipped description was copied (step 2) and not changed.
    EXPECT_EQ(Description(), ReadFile(kData + "image.xml"));
}

// A missing token is no error: the run still reports success.
TEST_F(PublishTemplate, AFragmentWithoutTheTokenIsWrittenUnchanged) {
    WriteFile(m_places.SourceDir() + "/ImgTopTemp.htm", "<p>no image here</p>\n");
    EXPECT_TRUE(GeneratePublishTemplate(MakeImage("toptemp.gif"), m_places));
    EXPECT_EQ(ReadFile(m_places.TopFragment()), "<p>no image here</p>\n");
}

// The mark is kept apart from the text because iconv writes none when the byte order is part of
// the encoding's name, as in UTF-16LE.
struct EncodingCase {
    const char* szName;
    const char* szIconvName;  // what iconv calls the encoding
    std::string mark;         // byte-order mark written before the text
};

// Prints the name alone, since the mark holds bytes that are not readable text.
void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.szName; }

class PublishTemplateEncodings : public PublishTemplate,
                                 public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(PublishTemplateEncodings, WritesTheFragmentAsIconvReadsItInUtf8WithoutAMark) {
    const EncodingCase& c = GetParam();
    // The source text in the case's encoding, made by iconv itself.
    const std::string utf8 = m_strRoot + "/source-utf8.htm";
    // The dash, the curly quotes and the euro sign lie where Windows-1252 differs from Latin-1, so
    // reading one as the other would show. The first line ends in CR LF and must keep it.
    WriteFile(utf8,
              "<p title=\"Café – “top” € ÿ\">TPL_TO_REPLACE_IMG</p>\r\n<i>Ärger Öl Übel ß</i>\n");
    const std::string body =
        Shell("iconv -f UTF-8 -t " + std::string(c.szIconvName) + " '" + utf8 + "'");
    // An empty result would mean that iconv failed or is absent; stopping here keeps the
    // comparison from running on nothing.
    ASSERT_FALSE(body.empty());
    WriteFile(m_places.SourceDir() + "/ImgTopTemp.htm", c.mark + body);
    const std::string encoded = m_strRoot + "/encoded.htm";
    // The expected text is made from the body without its mark, since iconv would otherwise carry
    // the mark into the UTF-8 output.
    WriteFile(encoded, body);
    // The token is replaced after the conversion to UTF-8, because in UTF-16 its letters are not
    // adjacent bytes.
    const std::string expected =
        ReplaceAll(Shell("iconv -f " + std::string(c.szIconvName) + " -t UTF-8 '" + encoded + "'"),
                   "TPL_TO_REPLACE_IMG", "images/toptemp.png");
    ASSERT_FALSE(expected.empty());

    EXPECT_TRUE(GeneratePublishTemplate(MakeImage("toptemp.png"), m_places));
    const std::string written = ReadFile(m_places.TopFragment());
    EXPECT_EQ(written, expected);
    EXPECT_NE(written.substr(0, 3), "\xEF\xBB\xBF");
}

INSTANTIATE_TEST_SUITE_P(
    Table, PublishTemplateEncodings,
    ::testing::Values(EncodingCase{"Utf8WithoutMark", "UTF-8", ""},
                      EncodingCase{"Utf8WithMark", "UTF-8", "\xEF\xBB\xBF"},
                      EncodingCase{"Utf16LittleEndianWithMark", "UTF-16LE", "\xFF\xFE"},
                      EncodingCase{"Utf16BigEndianWithMark", "UTF-16BE", "\xFE\xFF"},
                      EncodingCase{"Windows1252", "WINDOWS-1252", ""}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) {
        return std::string(info.param.szName);
    });

// The UTF-16 text needs its explicit length of 9 because it contains zero bytes: two of mark, then
// a, a lone high surrogate, b and one odd byte. The surrogate becomes U+FFFD, b survives and the
// odd byte is dropped. In the marked UTF-8 text the broken byte is replaced in the same way, so a
// mark rules out the change to Windows-1252. The literals are split because a hex escape would
// otherwise take in the following b or c as a digit.
TEST(PublishTemplateText, BrokenInputDecodesWithoutLosingTheRest) {
    // A marked UTF-16 text with a lone surrogate and an odd last byte.
    EXPECT_EQ(DecodeFragmentText(std::string("\xFF\xFE"
                                             "a\0\x00\xD8"
                                             "b\0"
                                             "c",
                                             9)),
              "a\xEF\xBF\xBD"
              "b");
    // A marked UTF-8 text with a broken sequence.
    EXPECT_EQ(DecodeFragmentText("\xEF\xBB\xBF"
                                 "a\xC3"
                                 "b"),
              "a\xEF\xBF\xBD"
              "b");
    // Windows-1252 throughout once one byte is not UTF-8: the valid pair reads as two letters.
    EXPECT_EQ(DecodeFragmentText("\xC3\xA9 \x80"), "\xC3\x83\xC2\xA9 \xE2\x82\xAC");
    EXPECT_EQ(DecodeFragmentText(""), "");
}

// A description found by the run and its fate. When bRewritten is false, szExpected is null and
// the file is compared with before instead.
struct DescriptionCase {
    const char* szName;
    std::string before;
    bool bRewritten;         // false: left byte for byte
    const char* szExpected;  // the rewritten file
};

void PrintTo(const DescriptionCase& c, std::ostream* out) { *out << c.szName; }

class PublishTemplateDescriptions : public PublishTemplate,
                                    public ::testing::WithParamInterface<DescriptionCase> {};

// One run against a description that already exists. A file left alone does not hold up the other
// results.
TEST_P(PublishTemplateDescriptions, UpdatesOnlyOurDescriptionsAndLeavesOthersByteForByte) {
    const DescriptionCase& c = GetParam();
    // The folder and the description are made beforehand, so the shipped one is not copied over
    // them. That holds for an empty file too: it counts as present.
    MakeFolders(m_places.TemplateDir());
    WriteFile(m_places.Description(), c.before);
    (void)GeneratePublishTemplate(MakeImage("toptemp.jpg"), m_places);
    if (c.bRewritten) {
        EXPECT_EQ(Description(), c.szExpected);
    } else {
        EXPECT_EQ(Description(), c.before);
    }
    // The fragment and the image are written whatever the description holds.
    EXPECT_TRUE(Exists(m_places.TopFragment()));
    EXPECT_TRUE(Exists(m_places.ImageDir() + "/toptemp.jpg"));
}

// Builds well-formed XML, so that depth is the one thing to refuse. Nested(2) gives two a
// elements, one inside the other, within the root. The table asks for one more than the limit,
// which is too deep whether or not the root is counted.
std::string Nested(int depth) {
    std::string text = "<MorVanex>";
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text + "</MorVanex>";
}

// The root matches in either case, but Image must be spelled exactly and be the first child. If it
// is not, the file is still written again, with a declaration and two-space indents but the same
// content. An updated TopImage moves behind the other attributes, and a declared ISO-8859-1 is
// kept, so the byte E9 stays one byte. In the oversized case the comment alone reaches the cap and
// the tags around it go past it.
INSTANTIATE_TEST_SUITE_P(
    Table, PublishTemplateDescriptions,
    ::testing::Values(
        DescriptionCase{
            "LowerCaseRootIsOurs",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><morvanex><Image TopImage=\"a\" Alt=\"x\"/></morvanex>",
            true,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<morvanex>\n  <Image Alt=\"x\" TopImage=\"toptemp.jpg\"/>\n"
            "</morvanex>\n"},
        DescriptionCase{
            "FirstChildNotImageIsSavedUnchangedInContent",
            "<MorVanex><Links Home=\"a\"/><Image TopImage=\"a\"/></MorVanex>", true,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MorVanex>\n  <Links Home=\"a\"/>\n"
            "  <Image TopImage=\"a\"/>\n</MorVanex>\n"},
        DescriptionCase{
            "ImageInOtherCaseIsNotOurs", "<MorVanex><image TopImage=\"a\"/></MorVanex>", true,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MorVanex>\n  <image TopImage=\"a\"/>\n"
            "</MorVanex>\n"},
        DescriptionCase{
            "DeclaredLatin1StaysLatin1",
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><MorVanex><Image Alt=\"caf\xE9\"/></MorVanex>",
            true,
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<MorVanex>\n"
            "  <Image Alt=\"caf\xE9\" TopImage=\"toptemp.jpg\"/>\n</MorVanex>\n"},
        DescriptionCase{"OtherRoot", "<Publish><Image TopImage=\"a\"/></Publish>\n", false,
                        nullptr},
        DescriptionCase{"NotXml", "TopImage=a\n<MorVanex>", false, nullptr},
        DescriptionCase{"Empty", "", false, nullptr},
        DescriptionCase{"DocumentTypeDeclaration",
                        "<?xml version=\"1.0\"?><!DOCTYPE MorVanex [<!ENTITY a \"aaaaaaaaaa\">]>"
                        "<MorVanex><Image TopImage=\"&a;\"/></MorVanex>",
                        false, nullptr},
        DescriptionCase{"NestedTooDeeply", Nested(kMaxDescriptionDepth + 1), false, nullptr},
        DescriptionCase{
            "LargerThanTheCap",
            "<MorVanex><Image/><!--" + std::string(kMaxDescriptionBytes, 'x') + "--></MorVanex>",
            false, nullptr}),
    [](const ::testing::TestParamInfo<DescriptionCase>& info) {
        return std::string(info.param.szName);
    });

TEST_F(PublishTemplate, AWriteThatFailsLeavesThePreviousFragmentWhole) {
    ASSERT_TRUE(GeneratePublishTemplate(MakeImage("toptemp.PNG"), m_places));
    // The text of the complete first run is kept for comparison with what the failed run leaves.
    const std::string before = ReadFile(m_places.TopFragment());
    // A fragment larger than the file-size limit below (the tests run as root,
    // so modes would not stop the write).
    WriteFile(m_places.SourceDir() + "/ImgTopTemp.htm",
              std::string(64 * 1024, 'x') + "TPL_TO_REPLACE_IMG");
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, going over the limit makes the write fail instead of ending the test
    // program.
    auto* const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // The new fragment has more than 65536 characters and cannot fit in 16384 bytes. The image
    // written again under the limit has 13 bytes and does fit.
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept until the limit and the signal handler are back, so the checks run under
    // normal conditions.
    const bool complete = GeneratePublishTemplate(MakeImage("toptemp.PNG"), m_places);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(complete);
    // The old text can survive only if the new one is not written straight into the existing file.
    EXPECT_EQ(ReadFile(m_places.TopFragment()), before);
    // No temporary file may stay beside the three results after the failure.
    EXPECT_EQ(ListFolder(m_places.TemplateDir()),
              (std::vector<std::string>{"image.xml", "images", "toptemp.htm"}));
}

TEST_F(PublishTemplate, CopyingRefusesAFileLargerThanTheCapAndKeepsTheTarget) {
    const std::string target = m_strRoot + "/target.png";
    WriteFile(target, "old");
    // One byte over the cap, the smallest size that must be refused.
    const std::string large = MakeImage("large.png", std::string(kMaxBannerImageBytes + 1, 'x'));
    EXPECT_FALSE(CopyFileReplacing(large, target));
    EXPECT_FALSE(CopyFileReplacing(m_strRoot + "/images", target));  // a folder
    EXPECT_FALSE(CopyFileReplacing(m_strRoot + "/missing.png", target));
    // Checked after all three refusals, so none of them may have emptied or removed the target.
    EXPECT_EQ(ReadFile(target), "old");
    // An existing target is replaced here, in contrast to CopyFileIfMissing, which leaves it as it
    // is.
    EXPECT_TRUE(CopyFileReplacing(MakeImage("small.png", "new"), target));
    EXPECT_EQ(ReadFile(target), "new");
}

// Headers as the encoders write them.
std::string Png(unsigned width, unsigned height) {
    std::string bytes = "\x89PNG\r\n\x1A\n";
    // Literals with zero bytes are given an explicit length, as the string would otherwise end at
    // the first zero.
    bytes += std::string("\0\0\0\x0D", 4) + "IHDR";
    for (unsigned value : {width, height}) {
        // PNG stores its numbers with the highest byte first: a width of 4320 becomes 00 00 10 E0.
        // The text ends after 29 bytes, so the size has to be read from the header alone.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((value >> shift) & 0xFF);
    }
    return bytes + std::string("\x08\x02\0\0\0", 5);
}

std::string Jpeg(unsigned width, unsigned height, bool whole) {
    std::string bytes("\xFF\xD8", 2);
    bytes += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    bytes += std::string("\xFF\xC0\x00\x11\x08", 5);
    // In a JPEG frame the height comes before the width, each in two bytes with the high one
    // first. A width of 400 becomes 01 90.
    bytes += static_cast<char>(height >> 8);
    bytes += static_cast<char>(height & 0xFF);
    bytes += static_cast<char>(width >> 8);
    bytes += static_cast<char>(width & 0xFF);
    bytes += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    bytes +=
        std::string("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 14) + "scan data";
    // Without the end marker the picture counts as cut short, although its size can already be
    // read.
    if (whole) bytes += std::string("\xFF\xD9", 2);
    return bytes;
}

std::string Gif(unsigned width, unsigned height) {
    std::string bytes = "GIF89a";
    for (unsigned value : {width, height}) {
        // GIF stores the low byte first, so 300 becomes 2C 01. Two bytes hold values up to 65535.
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
    }
    return bytes + std::string("\xF7\0\0", 3);
}

std::string Bmp(int width, int height) {
    std::string bytes = "BM" + std::string(12, '\0');
    bytes += std::string("\x28\0\0\0", 4);
    for (int value : {width, height}) {
        // The value is made unsigned before shifting so that a negative height yields its two's
        // complement bytes: -32 becomes E0 FF FF FF.
        const auto bits = static_cast<unsigned>(value);
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((bits >> shift) & 0xFF);
    }
    // The padding completes the 40-byte information header: 4 for its length, 8 for the size and
    // 28 zeros. With the 14 bytes before it the text has 54.
    return bytes + std::string(28, '\0');
}

// Two separate answers about the same bytes: bKnown says that a size can be read, bDecodable that
// the preview may decode the picture. The sizes count only when bKnown is true.
struct HeaderCase {
    const char* szName;
    std::string bytes;
    bool bKnown;
    int nWidth;
    int nHeight;
    bool bDecodable;
};

TEST(BannerHeader, ReadsTheStatedSizeAndRefusesWhatThePreviewMustNotDecode) {
    // A picture can be known and still be refused: 60000 by 60000 is reported with its size but is
    // not decodable. The PNG cut to 20 bytes ends right after its width, so the height is missing.
    // The functions get only the bytes, so a file name cannot make text pass for a picture.
    const HeaderCase cases[] = {
        {"png", Png(4320, 61), true, 4320, 61, true},
        {"jpeg", Jpeg(400, 55, true), true, 400, 55, true},
        {"jpeg cut short", Jpeg(400, 55, false), false, 0, 0, false},
        {"jpeg without a frame", std::string("\xFF\xD8\xFF\xD9", 4), false, 0, 0, false},
        {"gif", Gif(300, 20), true, 300, 20, true},
        {"bmp", Bmp(64, 32), true, 64, 32, true},
        {"bmp top down", Bmp(64, -32), true, 64, 32, true},
        {"png announcing a huge picture", Png(60000, 60000), true, 60000, 60000, false},
        {"png wider than the side cap", Png(kMaxBannerSide + 1, 1), true, kMaxBannerSide + 1, 1,
         false},
        {"png of zero width", Png(0, 61), false, 0, 0, false},
        {"png cut in its header", Png(4320, 61).substr(0, 20), false, 0, 0, false},
        {"text named .png", "this is not a picture\n", false, 0, 0, false},
        {"empty", "", false, 0, 0, false},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.szName);
        const std::optional<BannerHeader> header = ReadBannerHeader(c.bytes);
        // Checked with an assertion because the size checks below depend on it; a mismatch ends
        // the test at that case, which SCOPED_TRACE names.
        ASSERT_EQ(header.has_value(), c.bKnown);
        if (header) {
            EXPECT_EQ(header->nWidth, c.nWidth);
            // For the top-down bitmap the stored height is -32 and the reported one 32, as the
            // sign only gives the order of the rows.
            EXPECT_EQ(header->nHeight, c.nHeight);
        }
        // Asked for unknown bytes as well, where the answer has to be false.
        EXPECT_EQ(IsBannerDecodable(c.bytes), c.bDecodable);
    }
}

TEST(BannerHeader, TheShippedDefaultImageIsAWholeJpeg) {
    const std::string shipped = ReadFile(v7test::SourceDir() + "/template/banner.jpg");
    const std::optional<BannerHeader> header = ReadBannerHeader(shipped);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->format, BannerFormat::kJpeg);
    EXPECT_EQ(header->nWidth, 4320);
    EXPECT_EQ(header->nHeight, 61);
    // The first half still states the size but has lost the end of the picture, so it must be
    // refused like the short JPEG in the table.
    EXPECT_FALSE(ReadBannerHeader(shipped.substr(0, shipped.size() / 2)).has_value());
}

}  // namespace

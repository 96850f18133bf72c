// The upload protocol's wire forms: addresses, header lines, file names,
// status words, progress replies and the query addresses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/upload/upload_protocol.h"

// Feeds literal strings and numbers to the protocol's free functions and compares the results
// exactly, with no server or network involved. DeriveUploadAddresses fills an UploadAddresses that
// ApplyUploadUrl later rewrites in place. ParseUploadReply splits a reply into a code and an
// argument, and arguments of those shapes then serve as input for ReadReplyNumber and
// MakeResultAddress. Functions that can refuse their input are called with a preset output, so the
// tests also show that a refusal leaves the old value standing. The tests share no state and can
// run in any order.
TEST(UploadAddressesTest, DerivedFromTheServerUrl) {
    struct Case {
        const char* serverUrl;
        bool https;
        const char* host;
        const char* upload;
        const char* progress;
        const char* cancel;
    };
    const Case cases[] = {
        {"  HTTP://Media.Example.ORG/Some/Path?x=1  ", false, "media.example.org",
         "http://media.example.org/opr/conf/upload.asp",
         "http://media.example.org/opr/conf/get_upload_progress.asp",
         "http://media.example.org/opr/conf/cancelupload.asp"},
        {"https://srv:8443", true, "srv:8443", "https://srv:8443/opr/conf/upload.asp",
         "https://srv:8443/opr/conf/get_upload_progress.asp",
         "https://srv:8443/opr/conf/cancelupload.asp"},
        {"host.lan/abc", false, "host.lan", "http://host.lan/opr/conf/upload.asp",
         "http://host.lan/opr/conf/get_upload_progress.asp",
         "http://host.lan/opr/conf/cancelupload.asp"},
        // An "http://" in front of "https://" is taken off first.
        {"http://https://twice", true, "twice", "https://twice/opr/conf/upload.asp",
         "https://twice/opr/conf/get_upload_progress.asp",
         "https://twice/opr/conf/cancelupload.asp"},
    };
    for (const Case& c : cases) {
        const UploadAddresses a = DeriveUploadAddresses(c.serverUrl, kDefaultUploadPath);
        EXPECT_EQ(a.bHttps, c.https) << c.serverUrl;
        EXPECT_EQ(a.strScheme, c.https ? "https://" : "http://") << c.serverUrl;
        EXPECT_EQ(a.strHost, c.host) << c.serverUrl;
        EXPECT_EQ(a.strUploadUrl, c.upload) << c.serverUrl;
        EXPECT_EQ(a.strProgressUrl, c.progress) << c.serverUrl;
        EXPECT_EQ(a.strCancelUrl, c.cancel) << c.serverUrl;
    }
}

// One UploadAddresses passes through all the calls, so each step starts from the scheme and host
// the previous one left; reordering the steps changes the expected addresses.
TEST(UploadAddressesTest, OwnUploadUrlReplacesPathAndMaybeHost) {
    UploadAddresses a = DeriveUploadAddresses("http://first", kDefaultUploadPath);
    std::string path;
    // An address with a host but no path is refused, and the upload address derived before stays
    // in force.
    EXPECT_FALSE(ApplyUploadUrl("http://nopath", a, path));
    EXPECT_EQ(a.strUploadUrl, "http://first/opr/conf/upload.asp");

    // The bare path is trimmed and lower-cased, while scheme and host stay. The progress address
    // moves too, because its page is looked for in the directory of the upload page, here /store/.
    ASSERT_TRUE(ApplyUploadUrl(" /Store/Upload.ASP ", a, path));
    EXPECT_EQ(path, "/store/upload.asp");
    EXPECT_EQ(a.strUploadUrl, "http://first/store/upload.asp");
    EXPECT_EQ(a.strProgressUrl, "http://first/store/get_upload_progress.asp");

    // A full address replaces scheme and host as well, and the https flag must follow the scheme.
    ASSERT_TRUE(ApplyUploadUrl("https://other/x/upload.asp", a, path));
    EXPECT_EQ(a.strUploadUrl, "https://other/x/upload.asp");
    EXPECT_EQ(a.strCancelUrl, "https://other/x/cancelupload.asp");
    EXPECT_TRUE(a.bHttps);

    // A bare path on an https server stays on https.
    ASSERT_TRUE(ApplyUploadUrl("/y/upload.asp", a, path));
    EXPECT_EQ(a.strUploadUrl, "https://other/y/upload.asp");
    EXPECT_TRUE(a.bHttps);
    ASSERT_TRUE(ApplyUploadUrl("http://third/z/upload.asp", a, path));
    EXPECT_EQ(a.strUploadUrl, "http://third/z/upload.asp");
    EXPECT_FALSE(a.bHttps);
}

// The lines are compared as a whole vector, so order, spelling and the missing space after each
// colon all count.
TEST(UploadHeaderLinesTest, TenLinesInOrderWithExactValues) {
    UploadHeaderValues values;
    values.strCommand = "GET_FILE_INFO@@@";
    values.strDigest = "jrasfrjzd6nte9lrnxjxd9h7czpsh9ht";
    values.strUser = "teacher";
    values.strFileName = "1a2b-3c4d6162632E747874";
    // 2^64 - 1, the largest 64-bit length; a signed conversion on the way to text would print -1.
    values.nFileLength = 18446744073709551615ull;
    // Save type and module share one header line without a separator: "0" and "meeting" give
    // "0meeting".
    values.strSaveType = "0";
    values.strModule = "meeting";
    values.bTocMode = true;
    const std::vector<std::string> expected = {
        "MORVANEX_UPLOAD:GET_FILE_INFO@@@",
        "MORVANEX_MD5:jrasfrjzd6nte9lrnxjxd9h7czpsh9ht",
        "MORVANEX_USER:teacher",
        "MORVANEX_FILE_NAME:1a2b-3c4d6162632E747874",
        "MORVANEX_FILE_LEN:18446744073709551615",
        "MORVANEX_SAVE_TYPE:0meeting",
        "MORVANEX_UUID:None",
        "MORVANEX_SOURCE:None",
        "MORVANEX_TOC_MODE:1",
        "MORVANEX_VERSION:7",
    };
    EXPECT_EQ(BuildUploadHeaderLines(values), expected);

    values.bTocMode = false;
    // An empty user still yields its line, with nothing after the colon, so the positions of the
    // later lines do not shift.
    values.strUser.clear();
    values.strCommand = MakeContinueCommand(0);
    const std::vector<std::string> lines = BuildUploadHeaderLines(values);
    EXPECT_EQ(lines[0], "MORVANEX_UPLOAD:CONTINUE_UPLOAD@0");
    EXPECT_EQ(lines[2], "MORVANEX_USER:");
    EXPECT_EQ(lines[8], "MORVANEX_TOC_MODE:0");
    EXPECT_EQ(MakeContinueCommand(2000000000), "CONTINUE_UPLOAD@2000000000");
}

TEST(UploadHeaderLinesTest, ControlCharactersAreNotSafe) {
    EXPECT_TRUE(IsSafeHeaderValue(""));
    EXPECT_TRUE(IsSafeHeaderValue("plain value"));
    // UTF-8 bytes are above 0x7F and negative where char is signed, so a plain "less than 0x20"
    // comparison on char would wrongly refuse them.
    EXPECT_TRUE(IsSafeHeaderValue("\xE4\xB8\xAD"));
    // A line break inside a value would start a header line of its own, as the second entry shows.
    // Tab and DEL (0x7F) are refused too.
    for (const char* bad : {"a\rb", "a\nMORVANEX_USER:admin", "tab\there", "\x7F", "\x01"}) {
        EXPECT_FALSE(IsSafeHeaderValue(bad)) << bad;
    }
}

// Both separators count in the same path, and whichever comes last decides where the name begins.
TEST(UploadFileNameTest, NameOfPath) {
    EXPECT_EQ(FileNameOfPath(u"C:\\Rec\\a/b.mp4"), u"b.mp4");
    EXPECT_EQ(FileNameOfPath(u"/home/u/x\\y.zip"), u"y.zip");
    EXPECT_EQ(FileNameOfPath(u"plain.txt"), u"plain.txt");
}

// The upper and lower 16 bits are written separately: 0x0001000F gives 1 and f, not 0001 and 000f.
// A zero half still writes one digit.
TEST(UploadFileNameTest, VolumeTagInLowerCaseHexWithoutLeadingZeros) {
    EXPECT_EQ(FormatVolumeTag(0x1A2B3C4Du), "1a2b-3c4d");
    EXPECT_EQ(FormatVolumeTag(0x0001000Fu), "1-f");
    EXPECT_EQ(FormatVolumeTag(0), "0-0");
}

TEST(UploadFileNameTest, HexadecimalFormForSaveTypeZero) {
    // The tag comes first, then each UTF-16 unit in upper-case hex: a, b, c and the dot become 61,
    // 62, 63 and 2E.
    EXPECT_EQ(MakeFileNameValue("0", u"abc.txt", "1a2b-3c4d"), "1a2b-3c4d6162632E747874");
    // Units are not padded: the tab gives "9" rather than "09", then 4E2D follows.
    EXPECT_EQ(MakeFileNameValue("0", u"\t\u4E2D", ""), "94E2D");
    // 60 units of 4 digits each: only the last 100 digits stay.
    const std::u16string name(60, u'\u4E2D');
    // 60 units make 240 digits, and the 100 kept are the last 25 units. The tag is put in front
    // after the cut and does not count towards the 100.
    std::string last100;
    for (int i = 0; i < 25; ++i) {
        last100 += "4E2D";
    }
    EXPECT_EQ(MakeFileNameValue("0", name, "tag-"), "tag-" + last100);
}

TEST(UploadFileNameTest, TextFormKeepsLongNonAsciiNamesWhole) {
    EXPECT_EQ(MakeFileNameValue("1", u"abc.txt", "ignored"), "abc.txt");
    // 40 characters of three UTF-8 bytes each do not fit in twice the count
    // plus 20 bytes; nothing may be cut.
    const std::u16string name = std::u16string(40, u'\u4E2D') + u".mp4";
    // 44 characters allow 2 * 44 + 20 = 108 bytes by that rule, but the name needs 40 * 3 + 4 =
    // 124.
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        expected += "\xE4\xB8\xAD";
    }
    EXPECT_EQ(MakeFileNameValue("1", name, ""), expected + ".mp4");
    // The character is a surrogate pair in UTF-16 and must become one four-byte sequence, not two
    // of three bytes.
    EXPECT_EQ(MakeFileNameValue("2", u"\U0001F600x", ""), "\xF0\x9F\x98\x80x");
    // A lone surrogate has no UTF-8 form: the text before it.
    EXPECT_EQ(MakeFileNameValue("1", std::u16string(u"ab") + char16_t(0xD800) + u"cd", ""), "ab");
}

// Status words match at the start of the reply in any letter case, and the rest is the argument.
// For OPR_FILE_FAILED@ the number is added to 1000, so 7 gives 1007; no number counts as 0, and a
// negative one has its own code.
TEST(UploadReplyTest, StatusWordsAndArguments) {
    struct Case {
        const char* reply;
        int code;
        const char* argument;  // nullptr: not written
    };
    const Case cases[] = {
        {"FINISH_UPLOAD_OK/files/a.zip", ReplyFinished, "/files/a.zip"},
        {"continue_upload@1024", ReplyContinue, "1024"},
        {"CONTINUE_UPLOAD", ReplyUnrecognised, nullptr},
        {"", ReplyUnrecognised, nullptr},
        {"OPR_FILE_FAILED@7", 1007, "7"},
        {"opr_file_failed@7", 1007, "7"},
        {"OPR_FILE_FAILED@-2", ReplyFileOperationNegative, "-2"},
        {"OPR_FILE_FAILED@", 1000, ""},
        {"OPR_FILE_FAILED@x", 1000, "x"},
        {"GET_UNIT_1M_MD5@15", ReplyUnitDigest1M, "15"},
        {"GET_UNIT_64K_MD5456", ReplyUnitDigest64K, "456"},
        {"GET_FILE_INFO@@@", ReplyFileInfo, ""},
        {"START_ADDRESS_E@", ReplyStartAddressError, ""},
        {"DATEBASE_FAILED@ later", ReplyDatabaseFailed, " later"},
        {"DATABASE_FAILED@", ReplyUnrecognised, nullptr},
        {"<html>error page</html>", ReplyUnrecognised, nullptr},
    };
    for (const Case& c : cases) {
        // The preset text tells an argument set to empty from one never written.
        std::string argument = "untouched";
        EXPECT_EQ(ParseUploadReply(c.reply, argument), c.code) << c.reply;
        EXPECT_EQ(argument, c.argument ? c.argument : "untouched") << c.reply;
    }
}

TEST(UploadReplyTest, NumbersAtTheStartOfAnArgument) {
    EXPECT_EQ(ReadReplyNumber("1024"), 1024);
    EXPECT_EQ(ReadReplyNumber("  +12abc"), 12);
    EXPECT_EQ(ReadReplyNumber("-5"), -5);
    EXPECT_EQ(ReadReplyNumber("abc"), 0);
    EXPECT_EQ(ReadReplyNumber(""), 0);
    // Twenty nines exceed the 64-bit range, and the result stops at the maximum instead of
    // wrapping.
    EXPECT_EQ(ReadReplyNumber("99999999999999999999"), INT64_MAX);
    // A negative offset read as unsigned is above any file size.
    EXPECT_GT(static_cast<std::uint64_t>(ReadReplyNumber("-1")), std::uint64_t{1} << 62);
}

TEST(UploadReplyTest, ResultAddressOnlyForPathsOnTheSameHost) {
    std::string address;
    ASSERT_TRUE(MakeResultAddress("https://", "srv:8443", "/files/a.zip", address));
    EXPECT_EQ(address, "https://srv:8443/files/a.zip");
    // The path is appended directly to the host, so it must begin with a slash. Otherwise "srv"
    // would turn into user information before "@evil.example", a longer host name, or a host with
    // another port.
    for (const char* bad : {"", "files/a.zip", "@evil.example/x", ".evil.example/x", ":81/x"}) {
        address = "kept";
        EXPECT_FALSE(MakeResultAddress("http://", "srv", bad, address)) << bad;
        EXPECT_EQ(address, "kept");
    }
}

TEST(UploadProgressReplyTest, ReceivedAndTotal) {
    struct Case {
        const char* reply;
        bool used;
        std::uint64_t received;
        std::uint64_t total;
    };
    const Case cases[] = {
        {"1|1000-5000", true, 1000, 5000},
        {"1|1000", true, 1000, 0},
        {"1|1000-", true, 1000, 0},
        {"1|18446744073709551615-1", true, 18446744073709551615ull, 1},
        {"0|1000-5000", false, 0, 0},
        {"1|", false, 0, 0},
        {"1|12", false, 0, 0},
        {"1|-5000x", false, 0, 0},
        {"1|abcdef", false, 0, 0},
    };
    for (const Case& c : cases) {
        // 77 appears in no row, so a refused reply that still wrote either output would show.
        std::uint64_t received = 77;
        std::uint64_t total = 77;
        EXPECT_EQ(ParseProgressReply(c.reply, received, total), c.used) << c.reply;
        EXPECT_EQ(received, c.used ? c.received : 77) << c.reply;
        EXPECT_EQ(total, c.used ? c.total : 77) << c.reply;
    }
}

TEST(UploadQueryTest, ProgressIdIsEncoded) {
    EXPECT_EQ(MakeProgressId("jrasfrjzd6nte9lrnxjxd9h7czpsh9ht", 3),
              "jrasfrjzd6nte9lrnxjxd9h7czpsh9ht-3");
    // The hyphen is encoded as well, although URLs allow it unescaped.
    EXPECT_EQ(MakeProgressQueryUrl("http://h/opr/conf/get_upload_progress.asp", "abc-123"),
              "http://h/opr/conf/get_upload_progress.asp?id=abc%2D123");
}

// Without encoding, the "&x=1" in the user name would become a parameter of its own. A space turns
// into a plus sign.
TEST(UploadQueryTest, CancelQueryEncodesUserAndModule) {
    EXPECT_EQ(
        MakeCancelQueryUrl("http://h/opr/conf/cancelupload.asp", "Ann Lee&x=1", "rec/1"),
        "http://h/opr/conf/cancelupload.asp?source=cancelforupload&author=Ann+Lee%26x%3D1&module=rec%2F1");
    // Empty values keep their keys in the query.
    EXPECT_EQ(MakeCancelQueryUrl("http://h/c", "", ""),
              "http://h/c?source=cancelforupload&author=&module=");
}

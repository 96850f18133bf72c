// Settings files edited by hand, damaged or made on other systems: every line
// is read, nothing is lost on the next save, and the toolkit never asserts.

#include <sys/stat.h>
#include <wx/debug.h>
#include <wx/string.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "config/ini_image.h"
#include "config_test_support.h"
#include "v7_common/assert_logger.h"

using namespace std::string_literals;

namespace {

using v7::platform::FilePrivacy;

std::string Utf16(const std::string& ascii, bool bigEndian) {
    std::string bytes;
    for (char c : ascii) {
        bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return bytes;
}

// Any assertion of the toolkit while a case runs fails the case (in a program
// it is a modal box).
class NoAssertions {
public:
    NoAssertions() { m_previous = wxSetAssertHandler(&NoAssertions::Fail); }
    ~NoAssertions() { wxSetAssertHandler(m_previous); }

private:
    static void Fail(const wxString& file, int line, const wxString&, const wxString& cond,
                     const wxString& msg) {
        ADD_FAILURE() << "toolkit assertion at " << file.utf8_string() << ":" << line << ": "
                      << cond.utf8_string() << " " << msg.utf8_string();
    }
    wxAssertHandler_t m_previous;
};

class IniOddInputTest : public TempDirTest {
protected:
    void TearDown() override {
        CIniImage::SetMaxFileSize(CIniImage::kDefaultMaxFileSize);
        TempDirTest::TearDown();
    }
    NoAssertions m_noAssertions;
};

}  // namespace

// A load and a save without edits gives the file back, whatever it holds.
TEST_F(IniOddInputTest, LoadAndSaveKeepEveryLine) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a NUL byte inside a value",
         "[Proxy]\r\nProxyServer=a\0b\r\nProxyPort=8080\r\n[Publish]\r\nAuthor=x\r\n"s},
        {"a NUL byte on its own line", "[Proxy]\r\n\0\r\nProxyPort=8080\r\n"s},
        {"a key with an empty name", "[Proxy]\r\n=x\r\nProxyPort=8080\r\n  = y\r\n"},
        {"a line that is no key", "[Proxy]\r\njust words\r\n[broken\r\nProxyPort=1\r\n"},
        {"a comment that starts like a hidden line",
         "[Proxy]\r\n#\xef\xb7\x91ProxyPort=1\r\nProxyPort=2\r\n"},
    };
    for (const Case& c : cases) {
        auto image = CIniImage::FromBytes(c.bytes);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->ToBytes(), c.bytes) << c.name;
    }
    auto image = CIniImage::FromBytes(cases[0].bytes);
    EXPECT_EQ(image->ReadValue("/Proxy", "ProxyServer"), "a\0b"s);
    EXPECT_EQ(image->ReadNumber("/Proxy", "ProxyPort"), 8080);
    EXPECT_EQ(image->ReadValue("/Publish", "Author"), "x");
}

// A NUL byte inside a value is the value's own, with LF or CR LF line ends: it
// reads as part of the value, the next line stays a key of its own, and a group
// rewritten from the values it read (as the server list rewrites its groups)
// writes each of them back on a line of its own, the NUL byte where it was.
TEST_F(IniOddInputTest, ANulByteInAValueStaysInThatValue) {
    struct Case {
        const char* name;
        std::string value;  // of Password, between "Password=" and the line end
    } cases[] = {
        {"inside", "a\0x"s},
        {"at the value's start", "\0ax"s},
        {"at the value's end", "ax\0"s},
        {"two in a row", "a\0\0x"s},
        {"the whole value", "\0"s},
    };
    for (const char* eol : {"\n", "\r\n"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (eol[1] ? " with CR LF" : " with LF"));
            const std::string bytes = "[Servers]"s + eol + "Count=2" + eol + "[Server2]" + eol +
                                      "IP=b.example" + eol + "Password=" + c.value + eol +
                                      "Type=Tumblevorn" + eol + "[Next]" + eol + "A=1" + eol;
            auto image = CIniImage::FromBytes(bytes);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->ReadValue("/Server2", "Password"), c.value);
            EXPECT_EQ(image->ReadValue("/Server2", "Type"), "Tumblevorn");
            EXPECT_EQ(image->ToBytes(), bytes);

            const std::vector<std::pair<const char*, std::string>> keys = {
                {"IP", *image->ReadValue("/Server2", "IP")},
                {"Password", *image->ReadValue("/Server2", "Password")},
                {"Type", *image->ReadValue("/Server2", "Type")}};
            ASSERT_TRUE(image->DeleteGroup("/Server2"));
            for (const auto& [key, value] : keys)
                ASSERT_TRUE(image->WriteText("/Server2", key, value));
            ASSERT_TRUE(
                image->WriteText("/Server2", "Name", "b.example"));  // the group is written anew
            const std::string saved = image->ToBytes();
            EXPECT_NE(saved.find("\r\nPassword=" + c.value + "\r\nType=Tumblevorn\r\n"),
                      std::string::npos)
                << saved;
            auto reloaded = CIniImage::FromBytes(saved);
            ASSERT_NE(reloaded, nullptr);
            EXPECT_EQ(reloaded->ReadValue("/Server2", "Password"), c.value);
            EXPECT_EQ(reloaded->ReadValue("/Server2", "Type"), "Tumblevorn");
            EXPECT_EQ(reloaded->ReadNumber("/Next", "A"), 1);
        }
    }
}

// What a save writes reads back as the same image, also when the text holds
// many NUL characters or starts with U+FEFF: those files get the UTF-8 mark.
TEST_F(IniOddInputTest, ASavedImageReadsBackTheSame) {
    const std::string manyNuls = "\xfe\xff"s + Utf16("[Proxy]\nA=", true) + std::string(64, '\0');
    const std::string startsWithMark = "\xef\xbb\xbf\xef\xbb\xbf[a]\nb=1\n";
    for (const std::string& bytes : {manyNuls, startsWithMark}) {
        auto image = CIniImage::FromBytes(bytes);
        ASSERT_NE(image, nullptr);
        const std::string saved = image->ToBytes();
        EXPECT_EQ(saved.rfind("\xef\xbb\xbf", 0), 0u);
        auto reloaded = CIniImage::FromBytes(saved);
        ASSERT_NE(reloaded, nullptr);
        EXPECT_EQ(reloaded->ToBytes(), saved);
    }
    // Plain text gets no mark.
    auto plain = CIniImage::FromBytes("[a]\nb=1\n");
    ASSERT_TRUE(plain->WriteInt("/a", "c", 2));
    EXPECT_EQ(plain->ToBytes(), "[a]\r\nb=1\r\nc=2\r\n");
}

TEST_F(IniOddInputTest, Utf16WithoutMarkIsRead) {
    const std::string text = "; comment\r\n[Publish]\r\nAuthor=Ren\xe9\r\nTitle=T\r\n";
    for (bool bigEndian : {false, true}) {
        std::string bytes;
        for (unsigned char c : text) {  // every character is below U+0100
            bytes += bigEndian ? std::string{'\0', char(c)} : std::string{char(c), '\0'};
        }
        auto image = CIniImage::FromBytes(bytes);
        ASSERT_NE(image, nullptr) << bigEndian;
        EXPECT_EQ(image->ReadValue("/Publish", "Author"), "Ren\xc3\xa9") << bigEndian;
        EXPECT_EQ(image->ReadValue("/Publish", "Title"), "T") << bigEndian;
        EXPECT_EQ(image->ToBytes(), "; comment\r\n[Publish]\r\nAuthor=Ren\xc3\xa9\r\nTitle=T\r\n");
    }
}

TEST_F(IniOddInputTest, TextThatCannotBeDecodedIsRefusedAndNeverSavedOver) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-16 without mark, a lone surrogate",
         Utf16("[Proxy]\r\nA=", false) + std::string("\x00\xd8", 2) + Utf16("\r\n", false)},
        {"UTF-16 without mark, odd length", Utf16("[Proxy]\r\nA=1\r\n", false) + "x"},
        {"UTF-32 without mark", "[\0\0\0P\0\0\0]\0\0\0\n\0\0\0"s},
        {"binary data", std::string(64, '\0') + "[Proxy]\nA=1\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CIniImage::FromBytes(c.bytes), nullptr) << c.name;
        const std::string path = MakeFile("general.ini", c.bytes);
        std::string error;
        EXPECT_EQ(CIniImage::FromFile(path, &error), nullptr) << c.name;
        EXPECT_NE(error.find("encoding"), std::string::npos) << error;
        EXPECT_EQ(ReadFileBytes(path), c.bytes) << c.name;
    }
}

TEST_F(IniOddInputTest, OnlyInvalidUtf8BytesAreReadAsWindows1252) {
    // "René" in UTF-8, then one Windows-1252 euro sign and one Latin-1 letter.
    auto image = CIniImage::FromBytes("[Publish]\nAuthor=Ren\xc3\xa9\nTitle=5\x80 \xe9t\xe9\n");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->ReadValue("/Publish", "Author"), "Ren\xc3\xa9");
    EXPECT_EQ(image->ReadValue("/Publish", "Title"), "5\xe2\x82\xac \xc3\xa9t\xc3\xa9");
    // Untouched (a value written as it was included), the group keeps the
    // file's bytes; changed, it is written as UTF-8.
    ASSERT_TRUE(image->WriteText("/Publish", "Author", "Ren\xc3\xa9"));
    EXPECT_EQ(image->ToBytes(), "[Publish]\nAuthor=Ren\xc3\xa9\nTitle=5\x80 \xe9t\xe9\n");
    ASSERT_TRUE(image->WriteText("/Publish", "Editor", "E"));
    EXPECT_EQ(
        image->ToBytes(),
        "[Publish]\r\nAuthor=Ren\xc3\xa9\r\nTitle=5\xe2\x82\xac \xc3\xa9t\xc3\xa9\r\nEditor=E\r\n");
}

// As crudini reads such files: a section written twice is one section and the
// later value of a key wins.
TEST_F(IniOddInputTest, RepeatedSectionsAndKeysLoadWithTheLaterValue) {
    auto image = CIniImage::FromBytes(
        "[Proxy]\nProxyServer=first\nProxyPort=1\n[Other]\nA=1\n[proxy]\nProxyServer=second\n"
        "[]\nTop=1\n[Other]\nB=2\n");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->ReadValue("/Proxy", "ProxyServer"), "second");
    EXPECT_EQ(image->ReadNumber("/Proxy", "ProxyPort"), 1);
    EXPECT_EQ(image->ReadNumber("/Other", "A"), 1);
    EXPECT_EQ(image->ReadNumber("/Other", "B"), 2);
    EXPECT_EQ(image->ReadNumber("/", "Top"), 1);
    EXPECT_EQ(image->ToBytes(),
              "Top=1\r\n[Proxy]\r\nProxyPort=1\r\nProxyServer=second\r\n[Other]\r\nA=1\r\nB=2\r\n");
}

// A group rewritten after a key was written twice in it keeps none of its old lines.
TEST_F(IniOddInputTest, ARewrittenGroupKeepsNoOldLine) {
    auto image = CIniImage::FromBytes("[Server1]\nIP=a\nIP=b\nName=n\n[Next]\nX=1\n");
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->DeleteGroup("/Server1"));
    ASSERT_TRUE(image->WriteText("/Server1", "IP", "c"));
    auto reloaded = CIniImage::FromBytes(image->ToBytes());
    EXPECT_EQ(reloaded->ReadValue("/Server1", "IP"), "c");
    EXPECT_EQ(reloaded->ReadValue("/Next", "IP"), std::nullopt);
    EXPECT_EQ(image->ToBytes().find("IP=b"), std::string::npos);
    EXPECT_EQ(image->ToBytes().find("IP=a"), std::string::npos);
}

TEST_F(IniOddInputTest, FilesLargerThanTheCapAreRefusedUnread) {
    CIniImage::SetMaxFileSize(1024);
    const std::string big = "[Proxy]\r\nProxyServer=" + std::string(2000, 'x') + "\r\n";
    const std::string path = MakeFile("general.ini", big);
    std::string error;
    EXPECT_EQ(CIniImage::FromFile(path, &error), nullptr);
    EXPECT_NE(error.find("larger than 1024 bytes"), std::string::npos) << error;
    EXPECT_EQ(ReadFileBytes(path), big);
    EXPECT_NE(CIniImage::FromFile(MakeFile("small.ini", "[Proxy]\r\nA=1\r\n")), nullptr);
    EXPECT_EQ(CIniImage::kDefaultMaxFileSize, 4u << 20);
}

TEST_F(IniOddInputTest, AReadOnlyFileIsNotReplaced) {
    const std::string path = MakeFile("general.ini", "[Proxy]\r\nProxyPort=1\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    auto image = CIniImage::FromFile(path);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->WriteInt("/Proxy", "ProxyPort", 2));
    std::string error;
    EXPECT_FALSE(image->SaveTo(path, FilePrivacy::kKeepMode, &error));
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_EQ(ReadFileBytes(path), "[Proxy]\r\nProxyPort=1\r\n");
    EXPECT_EQ(FileMode(path), 0444u);
}

// What the release programs install: an assertion becomes a line on standard
// error and the program goes on.
TEST(AssertionLogger, LogsInsteadOfShowingABox) {
    const wxAssertHandler_t previous = v7::InstallAssertionLogger();
    ::testing::internal::CaptureStderr();
    wxFAIL_MSG("a check for the developers");
    const std::string logged = ::testing::internal::GetCapturedStderr();
    wxSetAssertHandler(previous);
    EXPECT_NE(logged.find("toolkit assertion failed"), std::string::npos) << logged;
    EXPECT_NE(logged.find("a check for the developers"), std::string::npos) << logged;
}

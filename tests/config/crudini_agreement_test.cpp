// Our reading of settings files agrees with crudini, an ini tool of the
// system, on hand-written files. crudini reads neither byte-order marks nor
// UTF-16, so it is given the same text as plain UTF-8; our classes read the
// file as it stands.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "config/general_config.h"
#include "config/ini_image.h"
#include "config/server_config.h"
#include "config_test_support.h"
#include "test_paths.h"

namespace {

// Every value of the file as crudini reads it ("crudini --get --format=lines"),
// by "section\nkey" with the key in lower case (crudini matches keys without
// regard to case, sections exactly).
std::map<std::string, std::string> CrudiniValues(const std::string& file) {
    std::map<std::string, std::string> values;
    int fds[2];
    if (::pipe(fds) != 0) {
        return values;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execlp("crudini", "crudini", "--get", "--format=lines", file.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[512];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buffer, sizeof(buffer))) > 0) {
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) {
            end = out.size();
        }
        const std::string line = out.substr(start, end - start);
        start = end + 1;
        // "[ section ] key = value" or "[ section ] key" for an empty value.
        const size_t close = line.find(" ] ");
        if (line.rfind("[ ", 0) != 0 || close == std::string::npos) {
            continue;
        }
        const std::string section = line.substr(2, close - 2);
        const std::string rest = line.substr(close + 3);
        const size_t eq = rest.find(" = ");
        std::string key = eq == std::string::npos ? rest : rest.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : rest.substr(eq + 3);
        for (char& c : key) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        values[section + "\n" + key] = value;
    }
    return values;
}

bool HaveCrudini() { return std::system("crudini --version >/dev/null 2>&1") == 0; }

std::string Text(bool value) { return value ? "1" : "0"; }

// Plain UTF-8 with LF line ends, for crudini.
std::string PlainCopy(std::string bytes) {
    if (bytes.rfind("\xef\xbb\xbf", 0) == 0) {
        bytes.erase(0, 3);
    }
    std::string plain;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            plain += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            plain += bytes[i];
        }
    }
    return plain;
}

// UTF-16 LE with a mark, from UTF-8 text of characters below U+0800.
std::string ToUtf16Le(const std::string& utf8) {
    std::string out = "\xff\xfe";
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xc0 && i + 1 < utf8.size()) {
            c = ((c & 0x1f) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3f);
        }
        out += static_cast<char>(c & 0xff);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

struct Row {
    const char* section;  // as the file spells it: crudini matches sections exactly
    const char* key;      // in another case than the file now and then
    std::function<std::string()> ours;
};

class CrudiniAgreementTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        if (!HaveCrudini()) {
            GTEST_SKIP() << "crudini is not installed";
        }
    }
    void TearDown() override {
        CGeneralConfig::ReleaseInstance();
        CServerConfig::ReleaseInstance();
        TempDirTest::TearDown();
    }
    // The fixture as it is, its LF copy and its UTF-16 copy.
    std::vector<std::string> Variants(const std::string& fixture) {
        const std::string bytes = ReadFileBytes(v7test::TestDataDir() + "/" + fixture);
        EXPECT_FALSE(bytes.empty()) << fixture;
        const std::string plain = PlainCopy(bytes);
        MakeFile("plain.ini", plain);
        return {bytes, plain, ToUtf16Le(plain)};
    }
    void ExpectAgreement(const std::vector<Row>& rows, const std::string& variantName) {
        if (m_answers.empty()) {
            m_answers = CrudiniValues(PathOf("plain.ini"));
            ASSERT_FALSE(m_answers.empty()) << "crudini read nothing";
        }
        for (const Row& row : rows) {
            std::string key = row.key;
            for (char& c : key) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            const auto found = m_answers.find(std::string(row.section) + "\n" + key);
            ASSERT_NE(found, m_answers.end()) << row.section << "/" << row.key;
            EXPECT_EQ(row.ours(), found->second)
                << variantName << ": " << row.section << "/" << row.key;
        }
    }
    // crudini's answers depend only on the plain copy: asked once per file.
    std::map<std::string, std::string> m_answers;
};

}  // namespace

TEST_F(CrudiniAgreementTest, GeneralSettings) {
    const std::vector<std::string> variants = Variants("general_bom_crlf.ini");
    const char* names[] = {"BOM and CR LF", "LF", "UTF-16"};
    for (size_t v = 0; v < variants.size(); ++v) {
        CGeneralConfig::ReleaseInstance();
        CGeneralConfig& c = *CGeneralConfig::GetInstance();
        ASSERT_TRUE(c.Open(MakeFile("general.ini", variants[v])));
        ASSERT_TRUE(c.Load());
        const std::vector<Row> rows = {
            {"proxy", "proxyusetype", [&] { return std::to_string(c.GetProxyUseType()); }},
            {"proxy", "ProxyServer", [&] { return c.GetProxyServer(); }},
            {"proxy", "ProxyPort", [&] { return std::to_string(c.GetProxyPort()); }},
            {"proxy", "ProxyUsername", [&] { return c.GetProxyUsername(); }},
            {"proxy", "ProxyPassword", [&] { return c.GetProxyPassword(); }},
            {"Conference", "UseUDP", [&] { return Text(c.GetUseUDP()); }},
            {"Conference", "ShowAVWizard", [&] { return Text(c.GetShowAVWizard()); }},
            {"Conference", "hardwareencode", [&] { return Text(c.GetHardwareEncode()); }},
            {"Lumora", "Key2", [&] { return c.GetKey2(); }},
            {"Lumora", "Key5UseCtrl", [&] { return Text(c.GetKey5UseCtrl()); }},
            {"Slide", "VideoHeight", [&] { return std::to_string(c.GetVideoHeight()); }},
            {"OPTIONS", "alertdiskspace", [&] { return std::to_string(c.GetAlertDiskSpace()); }},
            {"Publish", "Author", [&] { return c.GetAuthor(); }},
            {"Publish", "Title", [&] { return c.GetTitle(); }},
            {"paths", "AutoSavePath", [&] { return c.GetAutoSavePath(); }},
        };
        ExpectAgreement(rows, names[v]);
    }
}

TEST_F(CrudiniAgreementTest, ServerList) {
    const std::vector<std::string> variants = Variants("server_lf.ini");
    for (size_t v = 0; v < variants.size(); ++v) {
        CServerConfig::ReleaseInstance();
        CServerConfig& c = *CServerConfig::GetInstance();
        const std::string path = MakeFile("server.ini", variants[v]);
        ASSERT_TRUE(c.Open(path));
        ASSERT_TRUE(c.Load());
        ASSERT_EQ(c.GetServerList().size(), 2u);
        auto image = CIniImage::FromFile(path);
        ASSERT_NE(image, nullptr);
        const ServerEntry& first = c.GetServerList()[0];
        const ServerEntry& third = c.GetServerList()[1];
        const std::vector<Row> rows = {
            {"Servers", "Count",
             [&] { return image->ReadValue("/Servers", "Count").value_or("?"); }},
            {"Servers", "default",
             [&] { return image->ReadValue("/Servers", "Default").value_or("?"); }},
            {"server1", "ip", [&] { return first.strIP; }},
            {"server1", "NAME", [&] { return first.strName; }},
            {"server1", "Company", [&] { return first.strCompany; }},
            {"server1", "User", [&] { return first.strUser; }},
            {"SERVER3", "IP", [&] { return third.strIP; }},
            {"SERVER3", "Description", [&] { return third.strDescription; }},
            {"SERVER3", "Type", [&] { return third.strType; }},
            {"SERVER3", "AutoLogin", [&] { return Text(third.bAutoLogin); }},
        };
        ExpectAgreement(rows, std::to_string(v));
        // The file names its third group as the default: it is the second kept entry.
        EXPECT_EQ(c.GetDefault(), 2);
        EXPECT_EQ(c.GetCurrentEntry().strIP, "backup.example.org:8443");
    }
}

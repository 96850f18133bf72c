// version.ini: the products the updater reads at start and writes after an update.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <filesystem>

#include "save_versions.h"
#include "updater_config.h"
#include "updater_config_test_access.h"
#include "updater_test_support.h"

using namespace updater_test;

namespace {

// Five products, one of them (live) with levels but no version, comments,
// keys of other programs and one the updater does not know.
const char kVersions[] =
    "; written by the installer\r\n"
    "[lumora]\r\n"
    "Version=7\r\n"
    "Load=120\r\n"
    "Patch=3\r\n"
    "ExternalLMS=1\r\n"
    "\r\n"
    "[scheduler]\r\n"
    "Version=7\r\n"
    "Load=118\r\n"
    "Patch=1\r\n"
    "[conference]\r\n"
    "# the console edition\r\n"
    "provider=zel\r\n"
    "Version=6\r\n"
    "Load=99\r\n"
    "Patch=0\r\n"
    "Colour=blue\r\n"
    "[live]\r\n"
    "Load=5\r\n"
    "Patch=2\r\n"
    "[viewer]\r\n"
    "Version=7\r\n"
    "Load=120\r\n"
    "Patch=3\r\n";

// The configuration is one shared instance, so it is reset on both sides of a test and no products
// leak into the next one. Path() lies in a "config" folder that does not exist until WriteFile
// makes it; a test that skips WriteFile therefore runs without the file.
class VersionFileTest : public ::testing::Test {
protected:
    void SetUp() override { UpdaterConfigTestAccess::Reset(); }
    void TearDown() override { UpdaterConfigTestAccess::Reset(); }
    std::string Path() const { return m_dir.Path() + "/config/version.ini"; }
    void LoadAll() {
        // LoadProducts reads one product per call, chosen by its index.
        for (int i = 0; i < kProductCount; ++i) UpdaterConfig::Instance().LoadProducts(Path(), i);
    }
    CTempDir m_dir;
};

TEST_F(VersionFileTest, FiveProductsLoadAndAGroupWithoutVersionIsNotInstalled) {
    WriteFile(Path(), kVersions);
    LoadAll();
    const ProductVersions products = UpdaterConfig::Instance().GetProducts();
    EXPECT_EQ(products[0], (ProductVersion{"7", "120", "3"}));
    EXPECT_EQ(products[1], (ProductVersion{"7", "118", "1"}));
    EXPECT_EQ(products[2], (ProductVersion{"6", "99", "0"}));
    // Load and Patch are still read for live; the empty version alone makes it count as not
    // installed.
    EXPECT_EQ(products[3], (ProductVersion{"", "5", "2"}));
    EXPECT_FALSE(products[3].IsInstalled());
    EXPECT_EQ(products[4], (ProductVersion{"7", "120", "3"}));
    // The values are the ones another ini reader finds.
    for (int i = 0; i < kProductCount; ++i) {
        // The group constants begin with a slash, which crudini does not expect.
        const std::string group = std::string(version_ini::kProductGroups[i]).substr(1);
        const ProductVersion& p = products[static_cast<size_t>(i)];
        // Version is not compared here: for live crudini gives nullopt while the record holds an
        // empty string, and the two are not equal.
        EXPECT_EQ(CrudiniGet(Path(), group, "Load"), p.strLoad) << group;
        EXPECT_EQ(CrudiniGet(Path(), group, "Patch"), p.strPatch) << group;
    }
}

TEST_F(VersionFileTest, AMissingFileLeavesEveryProductNotInstalled) {
    LoadAll();
    for (const auto& product : UpdaterConfig::Instance().GetProducts())
        EXPECT_FALSE(product.IsInstalled());
    ProductVersions records;
    records[0] = {"8", "1", "0"};
    // Even a filled record is refused when there is no file to update.
    EXPECT_FALSE(UpdaterConfig::Instance().SaveProduct(Path(), records, 0));
    EXPECT_FALSE(std::filesystem::exists(Path())) << "a missing file is never created";
    EXPECT_TRUE(
        SaveVersions(Path(), UpdaterConfig::Instance().GetProducts(), {"8", "1", "0"}).empty());
}

TEST_F(VersionFileTest, EveryEncodingReadsTheSameProducts) {
    // "[conference]\nVersion=6\nLoad=é€" in each form a Windows editor saves.
    const std::string utf8 = "[conference]\r\nVersion=6\r\nLoad=\u00e9\u20ac\r\n";
    auto wide = [&](bool bigEndian) {
        std::string out = bigEndian ? "\xfe\xff" : "\xff\xfe";
        for (const char16_t c : u"[conference]\r\nVersion=6\r\nLoad=\u00e9\u20ac\r\n") {
            // The loop over a literal also visits its closing zero, which must not get into the
            // file.
            if (c == 0) break;
            // For the euro sign, 0x20AC, hi is 0x20 and lo is 0xAC: big-endian writes 20 AC,
            // little-endian AC 20.
            const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
            out += bigEndian ? hi : lo;
            out += bigEndian ? lo : hi;
        }
        return out;
    };
    auto wide32 = [&](bool bigEndian) {
        // The length is given because these marks hold zero bytes; without it the big-endian one
        // would end up empty.
        std::string out =
            bigEndian ? std::string("\x00\x00\xfe\xff", 4) : std::string("\xff\xfe\x00\x00", 4);
        for (const char32_t c : U"[conference]\r\nVersion=6\r\nLoad=\u00e9\u20ac\r\n") {
            if (c == 0) break;
            // Big-endian shifts by 24, 16, 8, 0 and little-endian by 0, 8, 16, 24, so each
            // character takes four bytes.
            for (int i = 0; i < 4; ++i)
                out += static_cast<char>(c >> (8 * (bigEndian ? 3 - i : i)));
        }
        return out;
    };
    // In order: UTF-8 without and with a mark, UTF-16 little- and big-endian, UTF-32 little- and
    // big-endian, and Windows-1252. The UTF-32 little-endian mark FF FE 00 00 begins with the
    // UTF-16 one, FF FE, so a reader must tell the longer one apart first. In the last entry E9 80
    // starts a three-byte UTF-8 sequence that the line end breaks off, so it is not valid UTF-8.
    const std::string files[] = {utf8,
                                 "\xef\xbb\xbf" + utf8,
                                 wide(false),
                                 wide(true),
                                 wide32(false),
                                 wide32(true),
                                 "[conference]\r\nVersion=6\r\nLoad=\xe9\x80\r\n"};
    for (const auto& bytes : files) {
        // Without the reset, the product read from the previous encoding could satisfy the check.
        // A Patch that is missing from the file reads as an empty string.
        UpdaterConfigTestAccess::Reset();
        WriteFile(Path(), bytes);
        UpdaterConfig::Instance().LoadProducts(Path(), 2);
        EXPECT_EQ(UpdaterConfig::Instance().GetProducts()[2],
                  (ProductVersion{"6", "\u00e9\u20ac", ""}));
    }
}

TEST_F(VersionFileTest, SaveProductKeepsEverythingElse) {
    WriteFile(Path(), kVersions);
    ProductVersions records;
    // Only slot 2 is filled. The other records are empty, so lumora keeping its Load of 120 below
    // shows that just the product of the given index is written.
    records[2] = {"7", "130", "4"};
    ASSERT_TRUE(UpdaterConfig::Instance().SaveProduct(Path(), records, 2));
    EXPECT_EQ(CrudiniGet(Path(), "conference", "Version"), "7");
    EXPECT_EQ(CrudiniGet(Path(), "conference", "Load"), "130");
    EXPECT_EQ(CrudiniGet(Path(), "conference", "Patch"), "4");
    EXPECT_EQ(CrudiniGet(Path(), "conference", "provider"), "zel");
    EXPECT_EQ(CrudiniGet(Path(), "conference", "Colour"), "blue");
    EXPECT_EQ(CrudiniGet(Path(), "lumora", "ExternalLMS"), "1");
    EXPECT_EQ(CrudiniGet(Path(), "lumora", "Load"), "120");
    // crudini does not report comments, so they are looked for in the raw text.
    const std::string text = ReadFile(Path());
    EXPECT_NE(text.find("; written by the installer"), std::string::npos);
    EXPECT_NE(text.find("# the console edition"), std::string::npos);

    // Keys that are missing are created in the product's group.
    WriteFile(Path(), "[viewer]\r\nOther=1\r\n");
    records[4] = {"7", "1", "2"};
    ASSERT_TRUE(UpdaterConfig::Instance().SaveProduct(Path(), records, 4));
    EXPECT_EQ(CrudiniGet(Path(), "viewer", "Version"), "7");
    EXPECT_EQ(CrudiniGet(Path(), "viewer", "Other"), "1");
}

TEST_F(VersionFileTest, SaveVersionsWritesOnlyInstalledProductsInItsOrder) {
    WriteFile(Path(), kVersions);
    LoadAll();
    // Version 7 at load 200: lumora, scheduler and viewer are of version 7,
    // the conference client (6) is not, and live is not installed.
    const ProductVersion announced{"7", "200", "9"};
    // The returned indexes are compared in order: lumora (0), viewer (4), then scheduler (1),
    // which is neither the order of the indexes nor that of the file.
    EXPECT_EQ(SaveVersions(Path(), UpdaterConfig::Instance().GetProducts(), announced),
              (std::vector<int>{0, 4, 1}));
    for (const char* group : {"lumora", "scheduler", "viewer"}) {
        EXPECT_EQ(CrudiniGet(Path(), group, "Version"), "7") << group;
        EXPECT_EQ(CrudiniGet(Path(), group, "Load"), "200") << group;
        EXPECT_EQ(CrudiniGet(Path(), group, "Patch"), "9") << group;
    }
    // live had no version: never rewritten.
    EXPECT_EQ(CrudiniGet(Path(), "live", "Version"), std::nullopt);
    EXPECT_EQ(CrudiniGet(Path(), "live", "Load"), "5");
    EXPECT_EQ(CrudiniGet(Path(), "conference", "provider"), "zel");
}

// version.ini records only a level whose files were installed: an update of
// another version installs nothing, and a lower level is not written over a
// higher one.
TEST_F(VersionFileTest, SaveVersionsKeepsALevelThatWasNotInstalled) {
    struct Case {
        ProductVersion announced;
        bool written;
    };
    // The fields count from left to right. 6.999.9 loses although its load is higher, because the
    // version must be the same; 7.121.0 is written although its patch is below 3, because the
    // higher load decides first.
    const Case cases[] = {
        {{"8", "1", "0"}, false},    // 7 installed, 8 announced, nothing fetched
        {{"6", "999", "9"}, false},  // an older version
        {{"7", "119", "9"}, false},  // a lower load
        {{"7", "120", "2"}, false},  // a lower patch
        {{"7", "120", "3"}, true},   // the same level
        {{"7", "121", "0"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.announced.strVersion + "." + c.announced.strLoad + "." +
                     c.announced.strPatch);
        // A written case changes both the file and the loaded products, so each case starts again
        // from 7.120.3 in both. SaveVersions takes its products from the configuration, hence the
        // reload.
        WriteFile(Path(), "[lumora]\r\nVersion=7\r\nLoad=120\r\nPatch=3\r\n");
        UpdaterConfigTestAccess::Reset();
        LoadAll();
        EXPECT_EQ(SaveVersions(Path(), UpdaterConfig::Instance().GetProducts(), c.announced),
                  c.written ? std::vector<int>{0} : std::vector<int>{});
        // The conditional makes a temporary copy, which the const reference keeps alive to the end
        // of the loop body.
        const ProductVersion& kept = c.written ? c.announced : ProductVersion{"7", "120", "3"};
        EXPECT_EQ(CrudiniGet(Path(), "lumora", "Version"), kept.strVersion);
        EXPECT_EQ(CrudiniGet(Path(), "lumora", "Load"), kept.strLoad);
        EXPECT_EQ(CrudiniGet(Path(), "lumora", "Patch"), kept.strPatch);
    }
}

TEST_F(VersionFileTest, AFailedWriteLeavesTheOldFileWhole) {
    WriteFile(Path(), kVersions);
    ProductVersions records;
    // A load value of 65536 digits makes the new content far larger than the 4096 bytes allowed
    // below, so the write must fail part-way. The original file is written before the limit
    // applies.
    records[0] = {"8", std::string(64 * 1024, '9'), "0"};
    // The file-size limit stops the write even for root.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going past the limit raises SIGXFSZ, which ends the process by default. Once it is ignored,
    // the write fails with an error that SaveProduct can report.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered; with the hard limit untouched, a process without privileges
    // can raise it again.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit and the handler are back, so the test's own
    // reporting does not run under them.
    const bool saved = UpdaterConfig::Instance().SaveProduct(Path(), records, 0);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    // The comparison is byte for byte: a file cut short or half replaced would fail it.
    EXPECT_EQ(ReadFile(Path()), kVersions);
}

}  // namespace

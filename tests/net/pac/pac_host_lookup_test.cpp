#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "net/pac/pac_functions.h"
#include "net/pac/pac_host_lookup.h"

namespace {

struct AddressCase {
    const char* dotted;
    std::uint32_t value;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << '"' << c.dotted << '"'; }

class PacAddressValueTable : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PacAddressValueTable, ReadsFourBytesInOrder) {
    EXPECT_EQ(PacAddressValue(GetParam().dotted), GetParam().value) << GetParam().dotted;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PacAddressValueTable,
    ::testing::Values(AddressCase{"10.1.2.3", 0x0A010203u},
                      AddressCase{"255.255.255.0", 0xFFFFFF00u},
                      // Leading digits of each part; none gives 0.
                      AddressCase{"12a.5.x.7", 0x0C050007u},
                      // Each part keeps its low 8 bits.
                      AddressCase{"256.257.1.1", 0x00010101u},
                      // Missing parts are 0; parts after the fourth are ignored.
                      AddressCase{"10.1", 0x0A010000u}, AddressCase{"", 0u},
                      AddressCase{"1.2.3.4.5", 0x01020304u}));

class PacLookup : public ::testing::Test {
protected:
    void TearDown() override { SetPacResolver(nullptr); }
};

TEST_F(PacLookup, AddressesAndTheEmptyTextNeedNoLookUp) {
    std::atomic<int> lookups{0};
    SetPacResolver([&](const std::string&) -> std::optional<std::string> {
        ++lookups;
        return "192.0.2.1";
    });
    EXPECT_EQ(PacResolveHost("10.0.0.1"), "10.0.0.1");
    EXPECT_EQ(PacResolveHost(""), "");
    EXPECT_EQ(PacResolveHost("1.2.3"), "1.2.3");
    EXPECT_EQ(lookups.load(), 0);
    EXPECT_EQ(PacResolveHost("name"), "192.0.2.1");
    EXPECT_EQ(lookups.load(), 1);
}

// The cache holds the last name exactly as given; a failed look-up leaves it.
TEST_F(PacLookup, CacheHoldsTheLastNameLookedUp) {
    std::atomic<int> lookups{0};
    SetPacResolver([&](const std::string& host) -> std::optional<std::string> {
        ++lookups;
        if (host == "a" || host == "A") return "10.0.0.1";
        if (host == "b") return "10.0.0.2";
        return std::nullopt;
    });
    EXPECT_EQ(PacResolveHost("a"), "10.0.0.1");
    EXPECT_EQ(PacResolveHost("a"), "10.0.0.1");
    EXPECT_EQ(lookups.load(), 1);
    EXPECT_EQ(PacResolveHost("A"), "10.0.0.1");  // another text: looked up
    EXPECT_EQ(lookups.load(), 2);
    EXPECT_EQ(PacResolveHost("missing"), std::nullopt);
    EXPECT_EQ(PacResolveHost("A"), "10.0.0.1");  // still cached
    EXPECT_EQ(lookups.load(), 3);
    // isResolvable always asks afresh, addresses included.
    EXPECT_TRUE(PacHostIsResolvable("b"));
    EXPECT_TRUE(PacHostIsResolvable("b"));
    EXPECT_FALSE(PacHostIsResolvable("10.0.0.9"));
    EXPECT_EQ(lookups.load(), 6);
}

// A name is looked up whole (never a cut-down form of it), and one longer than a
// DNS name can be is not looked up at all.
TEST_F(PacLookup, LongNamesAreLookedUpWholeOrNotAtAll) {
    std::string asked;
    SetPacResolver([&](const std::string& host) -> std::optional<std::string> {
        asked = host;
        return "10.0.0.3";
    });
    const std::string name70 = std::string(66, 'a') + ".com";
    EXPECT_EQ(PacResolveHost(name70), "10.0.0.3");
    EXPECT_EQ(asked, name70);
    asked.clear();
    const std::string tooLong(kPacMaxHostName + 1, 'b');
    EXPECT_EQ(PacResolveHost(tooLong), std::nullopt);
    EXPECT_FALSE(PacHostIsResolvable(tooLong));
    EXPECT_EQ(asked, "");
}

// The system resolver answers loopback names without any name server.
TEST_F(PacLookup, SystemResolverAnswersLocalhost) {
    SetPacResolver(nullptr);
    EXPECT_EQ(PacResolveHost("localhost"), "127.0.0.1");
    EXPECT_TRUE(PacHostIsResolvable("localhost"));
}

TEST_F(PacLookup, WrongArgumentTypesGiveDefaults) {
    const PacArgs none;
    const PacArgs number{PacValue::Number(3)};
    EXPECT_FALSE(PacIsInNet({PacValue::Text("10.0.0.1"), PacValue::Text("10.0.0.0")}));
    EXPECT_FALSE(PacIsInNet(
        {PacValue::Text("10.0.0.1"), PacValue::Text("10.0.0.0"), PacValue::Number(255)}));
    EXPECT_TRUE(PacIsInNet(
        {PacValue::Text("10.0.0.1"), PacValue::Text("10.0.0.0"), PacValue::Text("255.0.0.0")}));
    EXPECT_EQ(PacDnsResolve(number), std::nullopt);
    EXPECT_EQ(PacDnsDomainLevels(none), 0);
    EXPECT_FALSE(PacIsResolvable(number));
    EXPECT_FALSE(PacShExpMatch({PacValue::Text("a"), PacValue::Other()}));
    EXPECT_FALSE(PacLocalHostOrDomainIs({PacValue::Text("a")}));
}

}  // namespace

#include "kelvo/engine/AddressNames.h"

#include <gtest/gtest.h>

#include "FakeWatchRows.h"

namespace {

class AddressNames : public testing::Test {
protected:
    CAddressNames names;
    FakeWatchRows rows;
    void SetUp() override { names.SetWatchRows(&rows); }
};

TEST_F(AddressNames, AnyDeviceAnyPageRowNamesEveryCpuLookup) {
    rows.views = {{{TypedAddress::Cpu(0xA000).raw, "BUF"}}};
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0xA000, 0, -1, false), "BUF");
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0xA000, 6, 3, false), "BUF");
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0xA000, 4, -1, false), "BUF");
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0xA002, 0, -1, false), "");
    // A VDP or GROM lookup of the same address is another address.
    EXPECT_EQ(names.GetAddressName(MemorySpace::Vdp, 0xA000, 0, -1, false), "");
    EXPECT_EQ(names.GetAddressName(MemorySpace::Grom, 0xA000, 0, -1, false), "");
}

TEST_F(AddressNames, MostSpecificKeyWins) {
    // Rows in the order widest first, so a search that stops at the first row found would fail.
    rows.views = {{{0x7FF00000u | 0x6000, "ANY"},
                   {0x7FF00000u | 4u << 16 | 0x6000, "SAMS"},
                   {2u << 20 | 0x6000, "PAGE2"},
                   {2u << 20 | 4u << 16 | 0x6000, "SAMS2"}}};
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0x6000, 4, 2, false), "SAMS2");
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0x6000, 5, 2, false), "PAGE2");
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0x6000, 4, 7, false), "SAMS");
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0x6000, 0, -1, false), "ANY");
    // Only the low four bits of the device enter the key.
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0x6000, 0x14, 2, false), "SAMS2");
}

TEST_F(AddressNames, GromKeys) {
    const std::uint32_t g = 0x80000000u | 0x6010;
    rows.views = {{{g | TypedAddress::kGromAnyDevice | TypedAddress::kGromAnyPort, "ANYG"},
                   {g | 1u << 20 | TypedAddress::kGromAnyDevice, "PORT1"},
                   {g | 9u << 16 | TypedAddress::kGromAnyPort, "CART"},
                   {g | 1u << 20 | 9u << 16, "CART1"}}};
    EXPECT_EQ(names.GetAddressName(MemorySpace::Grom, 0x6010, 9, 0x9804, false), "CART1");
    EXPECT_EQ(names.GetAddressName(MemorySpace::Grom, 0x6010, 8, 0x9804, false), "PORT1");
    EXPECT_EQ(names.GetAddressName(MemorySpace::Grom, 0x6010, 9, 0x9800, false), "CART");
    EXPECT_EQ(names.GetAddressName(MemorySpace::Grom, 0x6010, 0, -1, false), "ANYG");
}

TEST_F(AddressNames, GromPortIndexFromBase) {
    const std::uint32_t g = 0x80000000u | 0x6010 | TypedAddress::kGromAnyDevice;
    rows.views = {{{g | 0u << 20, "PORT0"}, {g | 255u << 20, "PORT255"}}};
    EXPECT_EQ(names.GetAddressName(MemorySpace::Grom, 0x6010, 0, 0x9800, false), "PORT0");
    EXPECT_EQ(names.GetAddressName(MemorySpace::Grom, 0x6010, 0, 0x9BFC, false), "PORT255");
    // The two low bits of the base select the read or write address, not the port.
    EXPECT_EQ(names.GetAddressName(MemorySpace::Grom, 0x6010, 0, 0x9802, false), "PORT0");
}

// Every view is searched for one key before the next, wider key is tried: a wide name
// in the first view must not hide a specific one in a later view.
TEST_F(AddressNames, KeysBeforeViews) {
    rows.views = {{{TypedAddress::Cpu(0x6000).raw, "WIDE"}},
                  {{TypedAddress::Cpu(0x6000, 3, 1).raw, "SPECIFIC"}}};
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0x6000, 3, 1, false), "SPECIFIC");
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0x6000, 3, 2, false), "WIDE");
}

TEST_F(AddressNames, EmptyRowNameDoesNotHideLaterNames) {
    const std::uint32_t key = TypedAddress::Cpu(0x8300).raw;
    // First view: the row for the key has no name; the second view names it.
    rows.views = {{{key, ""}, {key, "HIDDEN"}}, {{key, "SECOND"}}};
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0x8300, 0, -1, false), "SECOND");
    // An unnamed row for the specific key lets the wider key answer.
    rows.views = {{{0x7FF00000u | 3u << 16 | 0x8300, ""}, {key, "WIDE"}}};
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0x8300, 3, -1, false), "WIDE");
}

TEST_F(AddressNames, GeneratedNamesAreCachedPerSpace) {
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0x6000, 0, -1, false), "");
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0x6000, 0, -1, true), "A6000");
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0x6000, 5, 2, false), "A6000");
    EXPECT_EQ(names.GetAddressName(MemorySpace::Grom, 0x6000, 0, -1, true), "G6000");
    EXPECT_EQ(names.GetAddressName(MemorySpace::Vdp, 0x6000, 0, -1, true), "V6000");
    EXPECT_EQ(names.m_nameCache.size(), 3u);
    EXPECT_EQ(names.GetAddressName(MemorySpace::Vdp, 0x6000, 0, -1, false), "V6000");

    // A watch name comes first and is never cached, so renaming it shows at once.
    rows.views = {{{TypedAddress::Cpu(0x6000).raw, "LOOP"}}};
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0x6000, 0, -1, true), "LOOP");
    rows.views[0][0].second = "LOOP2";
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0x6000, 0, -1, true), "LOOP2");
    EXPECT_EQ(names.m_nameCache.size(), 3u);

    rows.views.clear();
    names.ClearAddressNames();
    EXPECT_TRUE(names.m_nameCache.empty());
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0x6000, 0, -1, false), "");
}

TEST(AddressNamesNoWatch, NoWindowNoName) {
    CAddressNames names;
    EXPECT_EQ(names.GetAddressName(MemorySpace::Cpu, 0x2000, 0, -1, false), "");
}

}  // namespace

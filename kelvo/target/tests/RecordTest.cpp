// Workspace records of the devices.
#include <gtest/gtest.h>

#include <functional>

#include "kelvo/target/tests/TestMachine.h"
#include "platform/Archive.h"

namespace {

// Writes devices into an archive and reads them back through both modes of Serialize: 0 steps over
// a record, 1 applies it. Each row of kRecords brings a factory, a function that fills the device,
// one that checks the result, and the record's length; the parameterized test runs once per row.
// Fill sets fields that the card kinds have in common, and the GROM and console rows call it
// before they set their own. The last test does the same with the devices of two whole machines.
void Fill(CCard& card) {
    card.m_name = "NAME";
    card.m_id = 3;
    card.m_cruBase = 0x1700;
    card.m_switchedOn = 1;
    card.m_dip[2] = 1;
    card.m_accessTime = 150;
    card.m_images[5].m_fileName = "Five.bin";
    card.m_images[5].m_size = 4;
    card.m_images[5].m_type = CChip::ram;
}

// The functions take a CCard so that one table can hold different kinds. fill and expectFilled
// cast down to the type that make creates, so the three must agree within a row.
struct RecordCase {
    const char* kind;
    std::function<std::unique_ptr<CCard>()> make;
    std::function<void(CCard&)> fill;
    std::function<void(const CCard&)> expectFilled;
    // Checked against the archive, so a field added to a record or dropped from it fails here. A
    // plain card takes 35 + 72 + 8 = 115 bytes, a GROM card 127, the console 155.
    std::size_t bytes;  // record length
};

// Card record: name (1+4), id 4, base 2, on 4, dips 16, time 4, 8 images of
// (string, size, type) with one file name of 8 characters.
constexpr std::size_t kCardBytes = 5 + 4 + 2 + 4 + 16 + 4 + 8 * (1 + 4 + 4) + 8;

const RecordCase kRecords[] = {
    {"card", [] { return std::make_unique<CCard>(); }, Fill,
     [](const CCard& c) {
         EXPECT_EQ(c.m_name, "NAME");
         EXPECT_EQ(c.m_cruBase, 0x1700);
         EXPECT_EQ(c.m_dip[2], 1);
         EXPECT_EQ(c.m_accessTime, 150);
         EXPECT_EQ(c.m_images[5].m_fileName, "Five.bin");
         EXPECT_EQ(c.m_images[5].Length(), 4u);  // the storage follows the size
     },
     kCardBytes},
    {"GROM card", [] { return std::make_unique<CGromCard>(); },
     [](CCard& c) {
         Fill(c);
         auto& g = static_cast<CGromCard&>(c);
         g.m_portBase = 0x9804;
         g.m_gromFirst = 0x6000;
         g.m_gromEnd = 0x8000;
         g.m_lastOffset = 0x1FFF;
         g.m_gromAccessTime = 999;
     },
     [](const CCard& c) {
         auto& g = static_cast<const CGromCard&>(c);
         EXPECT_EQ(g.m_portBase, 0x9804);
         EXPECT_EQ(g.m_gromEnd, 0x8000);
         EXPECT_EQ(g.m_gromAccessTime, 999);
     },
     kCardBytes + 12},
    {"console", [] { return std::make_unique<CConsoleCard>(); },
     [](CCard& c) {
         Fill(c);
         auto& k = static_cast<CConsoleCard&>(c);
         k.m_waitStateAddress[3] = 0x0416;
         k.m_clockPeriod = 0;
         k.m_gromSelection = 0;
         k.m_nmiState = 2;
         k.m_nmiAddress = 0x0412;
     },
     [](const CCard& c) {
         auto& k = static_cast<const CConsoleCard&>(c);
         EXPECT_EQ(k.m_waitStateAddress[3], 0x0416);
         // The row stores 0 on purpose, to show that a zero period is replaced on the way through
         // the record.
         EXPECT_EQ(k.m_clockPeriod, 333);  // 0 comes back as 333
         EXPECT_EQ(k.m_gromSelection, 0);
         EXPECT_EQ(k.m_nmiState, 2);
         EXPECT_EQ(k.m_nmiAddress, 0x0412);
     },
     kCardBytes + 40},
};

class Records : public ::testing::TestWithParam<RecordCase> {};

TEST_P(Records, RoundTripAndSkipOneRecordExactly) {
    const RecordCase& c = GetParam();
    TempFolder folder;
    auto source = c.make();
    source->SetFolder(folder.Path());
    c.fill(*source);
    plat::CArchive out;
    source->Serialize(out, 1);
    EXPECT_EQ(out.Data().size(), c.bytes) << c.kind;
    // A marker right behind the record. Reading it back intact proves that the skip consumed
    // neither too few nor too many bytes.
    out.WriteValue<std::uint32_t>(0xC0FFEE);

    auto skipped = c.make();
    plat::CArchive skip(out.Data());
    skipped->Serialize(skip, 0);
    EXPECT_EQ(skip.ReadValue<std::uint32_t>(), 0xC0FFEEu) << c.kind;
    EXPECT_TRUE(skip.AtEnd());
    // Mode 0 must leave the device as it was made: an empty name and an access time of 70, not the
    // NAME and 150 of the record.
    EXPECT_EQ(skipped->m_name, "") << c.kind;
    EXPECT_EQ(skipped->m_accessTime, 70) << c.kind;

    auto applied = c.make();
    applied->SetFolder(folder.Path());
    plat::CArchive in(out.Data());
    applied->Serialize(in, 1);
    // The marker is still unread here, so the check is for failure and not for the end of the
    // archive.
    EXPECT_FALSE(in.Failed());
    c.expectFilled(*applied);

    // A record cut short leaves the device as it was.
    auto untouched = c.make();
    // Two bytes short of the record, 113 for the plain card. The name comes first and is still
    // complete, so an empty name afterwards shows that values are not applied until the whole
    // record has been read.
    std::vector<std::uint8_t> cut(out.Data().begin(), out.Data().begin() + static_cast<long>(c.bytes - 2));
    plat::CArchive shortArchive(cut);
    untouched->Serialize(shortArchive, 1);
    EXPECT_TRUE(shortArchive.Failed());
    EXPECT_EQ(untouched->m_name, "") << c.kind;
}

// The cases run under the suite name Devices/Records, apart from the plain TEST below, which takes
// no parameter.
INSTANTIATE_TEST_SUITE_P(Devices, Records, ::testing::ValuesIn(kRecords));

TEST(Records, SimulatorDevicesTravelBetweenMachines) {
    TestMachine a;
    a.S().m_console->m_highSpeedAddress = 0x0420;
    a.S().m_console->m_dip[0] = 0;
    plat::CArchive out;
    a.S().SerializeDevices(out, 1);

    TestMachine b;
    plat::CArchive skip(out.Data());
    // Stepping over the records has to reach the end exactly and leave machine b with its own
    // 0x0022; only the second pass brings in 0x0420.
    b.S().SerializeDevices(skip, 0);
    EXPECT_TRUE(skip.AtEnd());
    EXPECT_EQ(b.S().m_console->m_highSpeedAddress, 0x0022);

    plat::CArchive in(out.Data());
    b.S().SerializeDevices(in, 1);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(b.S().m_console->m_highSpeedAddress, 0x0420);
    EXPECT_EQ(b.S().m_console->m_dip[0], 0);
    EXPECT_EQ(b.S().m_console->m_images[1].m_fileName, "ConsoleRom.bin");
}

}  // namespace

// The 32K memory expansion: its two areas and block clipping.
#include <gtest/gtest.h>

#include "kelvo/target/Mem32kCard.h"
#include "kelvo/target/tests/CardTestHelpers.h"
#include "kelvo/target/tests/TestMachine.h"

namespace {

// Checks how two separate address ranges share one 32 KB image. 0x2000 to 0x3FFF fills the first 8
// KB and 0xA000 to 0xFFFF the remaining 24 KB, so the areas touch in the image but not in the
// address space. The fixture tests decode and block calls on a bare card, and the last test goes
// through the simulator's memory.
class Mem32k : public ::testing::Test {
protected:
    void SetUp() override {
        card.m_switchedOn = 2;
        LinkPatterned(card.m_images[0], CChip::ram, 0x8000);
    }
    CMem32kCard card;
};

struct DecodeCase {
    int address;
    int offset;  // -1: no answer
};

// Probes the words on both sides of the area borders. Upper addresses lose 0x8000: 0xA000 becomes
// 0x2000 and 0xFFFE becomes 0x7FFE.
TEST_F(Mem32k, DecodesBothAreasAndNothingElse) {
    const DecodeCase cases[] = {
        {0x1FFE, -1},   {0x2000, 0x0000}, {0x3FFE, 0x1FFE}, {0x4000, -1},
        {0x8300, -1},   {0x9FFE, -1},     {0xA000, 0x2000}, {0xFFFE, 0x7FFE},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(card.Decode(c.address, -1), c.offset >= 0);
        if (c.offset >= 0) {
            EXPECT_EQ(card.m_offset, static_cast<std::uint32_t>(c.offset));
            EXPECT_EQ(ReadAt(card, c.address), PatternWord(static_cast<std::uint32_t>(c.offset)));
        }
    }
    card.m_switchedOn = 0;
    EXPECT_EQ(card.Decode(0xA000, -1), 0);
}

TEST_F(Mem32k, BlocksAreClippedAtTheEndOfTheirArea) {
    ByteString out;
    // Eight bytes remain before 0x4000. Without clipping the read would run on at image offset
    // 0x2000, which belongs to 0xA000.
    EXPECT_EQ(card.ReadBlock(out, 0, 0x3FF8, 16, -1), 8);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[0], PatternByte(0x1FF8));
    out.clear();
    EXPECT_EQ(card.ReadBlock(out, 0, 0xFFF8, 16, -1), 8);
    EXPECT_EQ(out.front(), PatternByte(0x7FF8));

    const ByteString before(card.m_images[0].Bytes(), card.m_images[0].Bytes() + 0x8000);
    EXPECT_EQ(card.WriteBlock(Bytes(16), 0, 0x8300, 16, -1), 0);
    // The address is valid but space 1 is not served; the same address in space 0 is written
    // below.
    EXPECT_EQ(card.WriteBlock(Bytes(16), 1, 0xA000, 16, -1), 0);
    EXPECT_EQ(ByteString(card.m_images[0].Bytes(), card.m_images[0].Bytes() + 0x8000), before);

    EXPECT_EQ(card.WriteBlock(Bytes(4), 0, 0xA000, 4, -1), 4);
    EXPECT_EQ(card.m_images[0].Bytes()[0x2000], Bytes(4)[0]);
}

TEST(Mem32kInSimulator, AnswersTheProcessorAndTheRegistry) {
    TestMachine m;
    int cycles = 0;
    m.S().WriteMemory(0xA000, 0x1234, &cycles);
    m.S().WriteMemory(0x2000, 0x5678, &cycles);
    EXPECT_EQ(m.Word(0xA000), 0x1234);
    EXPECT_EQ(m.Word(0x2000), 0x5678);
    EXPECT_EQ(m.S().DeviceAt(0xA000, nullptr, nullptr, -1), 6);
    // Processor writes must mark the image as changed.
    EXPECT_EQ(m.S().m_mem32k->m_images[0].m_dirty, 1);
    EXPECT_EQ(m.S().m_mem32k->m_images[0].m_fileName, "MemExp.bin");
}

}  // namespace

// The base card's word accesses at the edges of an image.
#include <gtest/gtest.h>

#include <cstdint>

#include "kelvo/target/Card.h"
#include "kelvo/target/tests/CardTestHelpers.h"

namespace {

// A card whose decoding selects image 0 at whatever offset the test sets.
class OffsetCard : public CCard {
public:
    int Decode(int, int) override {
        if (m_switchedOn < 1) return 0;
        m_image = 0;
        m_offset = offset;
        return 1;
    }
    std::uint32_t offset = 0;
};

class CardWord : public ::testing::Test {
protected:
    void SetUp() override {
        card.m_switchedOn = 1;
        LinkPatterned(card.m_images[0], CChip::ram, 0x10);
    }
    OffsetCard card;
};

TEST_F(CardWord, WordsInsideTheImageAreReadAndWritten) {
    card.offset = 0x0E;
    EXPECT_EQ(ReadAt(card, 0), PatternWord(0x0E));
    EXPECT_EQ(WriteAt(card, 0, 0x1234), 1);
    EXPECT_EQ(ReadAt(card, 0), 0x1234);
    EXPECT_EQ(card.m_images[0].m_dirty, 1);
}

TEST_F(CardWord, OffsetsPastTheEndReadFFFFAndIgnoreWrites) {
    // >FFFFFFFF + 1 wraps to 0 in 32 bits; the word must still count as past the end.
    for (std::uint32_t offset : {0x0Fu, 0x10u, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(offset);
        card.offset = offset;
        EXPECT_EQ(ReadAt(card, 0), 0xFFFF);
        EXPECT_EQ(WriteAt(card, 0, 0x1234), 1);
    }
    for (std::uint32_t i = 0; i < 0x10; ++i) EXPECT_EQ(card.m_images[0].Bytes()[i], PatternByte(i));
    EXPECT_EQ(card.m_images[0].m_dirty, 0);
}

}  // namespace

// The real IDE card's clock and page registers through frames.
#include <gtest/gtest.h>

#include "kelvo/target/RemoteIdeCard.h"
#include "kelvo/target/tests/RecordingLink.h"

namespace {

// Drives the card object with answers queued in a recording link, then compares the values it
// returns and the bytes it sent. The object remembers register B and the selected page between
// calls, so the order of calls within a test matters. GoogleTest builds a new fixture for each
// test, so neither carries over.
class RemoteIdeCard : public ::testing::Test {
protected:
    void SetUp() override { card.m_link = &link; }
    CRecordingLink link;
    CRemoteIdeCard card;
};

TEST_F(RemoteIdeCard, Rtc65271HoursInBothModes) {
    struct Case {
        int regB, held, shown;
    } cases[] = {
        {0x00, 13, 0x81}, {0x00, 0, 0x12}, {0x00, 12, 0x92}, {0x00, 9, 0x09}, {0x02, 13, 0x13}, {0x06, 13, 13},
    };
    for (const Case& c : cases) {
        link.replies.clear();
        // Register B is answered first, then the hour, which is held as 24-hour binary. With B =
        // 0x00, 13 becomes 1 PM: BCD 0x01 plus bit 7, 0x81. Hour 0 shows as 12 without the bit.
        link.ReplyWords({c.regB, c.held});
        EXPECT_EQ(card.ReadClock(4, CRemoteIdeCard::chipRtc65271, 0), c.shown) << c.held;
    }
    // Writes use the register B copy of the last read (12-hour mode here).
    link.ReplyWords({0x00, 0x00});
    card.ReadClock(4, CRemoteIdeCard::chipRtc65271, 0);
    struct Write {
        int value, stored;
    } writes[] = {{0x81, 13}, {0x12, 0}, {0x92, 12}, {0x09, 9}};
    for (const Write& w : writes) {
        link.sent.clear();
        card.WriteClock(4, w.value, CRemoteIdeCard::chipRtc65271, 0);
        ASSERT_EQ(link.sent.size(), 20u);
        EXPECT_EQ(link.sent.back(), w.stored) << w.value;
    }
    link.sent.clear();
    card.WriteClock(12, 0x55, CRemoteIdeCard::chipRtc65271, 0);  // C is read-only
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(RemoteIdeCard, Bq4847SecondsAndFailures) {
    link.ReplyWords({59});
    EXPECT_EQ(card.ReadClock(0, CRemoteIdeCard::chipBq4847, 0), 0x59);
    EXPECT_EQ(link.sent, (std::vector<std::uint8_t>{0, 6, 0x1D, 0x00, 0, 2, 0x40, 0x20}));
    // The queue is now empty, so a failed read gives the same 0 as a clock at zero.
    EXPECT_EQ(card.ReadClock(0, CRemoteIdeCard::chipBq4847, 0), 0);  // no answer
    EXPECT_EQ(card.ReadClock(0, CRemoteIdeCard::chipNone, 0), 0);
}

TEST_F(RemoteIdeCard, PagesAndConversions) {
    EXPECT_EQ(card.SelectPage(-1), 0);
    EXPECT_TRUE(link.sent.empty());
    // Selecting returns the page that was current before, here 0; -1 only asks.
    EXPECT_EQ(card.SelectPage(5), 0);
    EXPECT_EQ(card.SelectPage(-1), 5);
    link.ReplyWords({0x0303});
    EXPECT_EQ(card.PageRegister(0x85), 0x0303);
    EXPECT_EQ(link.sent[link.sent.size() - 2], 0x05);
    EXPECT_EQ(link.sent.back(), 0x05);
    link.failAt = 0;
    EXPECT_EQ(card.SelectPage(2), -1);
    // The remembered page changes only once the select has succeeded, so it is still 5.
    EXPECT_EQ(card.SelectPage(-1), 5);

    EXPECT_EQ(card.ToBcd(59, 0, CRemoteIdeCard::chipBq4847), 0x59);
    EXPECT_EQ(card.ToBcd(0x80 | 11, 0, CRemoteIdeCard::chipBq4847), 0x91);
    // Numbers with bit 6 or 7 set stay numbers; only impossible ones carry flags.
    struct Case {
        int binary, bcd;
    } numbers[] = {{45, 0x45}, {59, 0x59}, {99, 0x99}, {0x80 | 11, 0x91}, {0xC0 | 5, 0xC5}};
    for (const Case& c : numbers) {
        EXPECT_EQ(card.ToBcd(c.binary, 0, CRemoteIdeCard::chipBq4847), c.bcd) << c.binary;
        // 139 (0x80 | 11) gives 0x91, which is also plain BCD 91, so it cannot be turned back.
        // 0xC5 has no valid tens digit, so its flags survive.
        if (c.binary < 0x80 || c.binary >= 0xC0) {
            EXPECT_EQ(card.FromBcd(c.bcd, 0, CRemoteIdeCard::chipBq4847), c.binary) << c.binary;
        }
    }
    // With 1 as the second argument the value passes unconverted.
    EXPECT_EQ(card.FromBcd(0x59, 1, CRemoteIdeCard::chipBq4847), 0x59);
}

}  // namespace

/*
 * Checks the round trip between a trace log and its setup form. Fill turns the log's switches,
 * circular flag and byte size into check boxes and a hexadecimal count of 1024-byte units, and
 * Apply carries them back. The order of Boxes ties the two together, since m_checks is indexed by
 * it.
 */
#include "kelvo/engine/TraceSetup.h"
#include "kelvo/target/TraceLog.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(TraceSetupTest, BoxesCoverEverySwitchOnceAndTheCircularFlag) {
    std::set<int> switches, controls;
    int circular = 0;
    for (const TraceSetupField& b : CTraceSetup::Boxes()) {
        // A logSwitch of 0 marks the box of the circular flag, so exactly one such box is
        // expected.
        if (b.logSwitch) EXPECT_TRUE(switches.insert(b.logSwitch).second) << b.control;
        else ++circular;
        EXPECT_TRUE(controls.insert(b.control).second) << b.control;
    }
    EXPECT_EQ(circular, 1);
    EXPECT_EQ(switches.size(), static_cast<std::size_t>(traceSwitchCount));
}

TEST(TraceSetupTest, FillTakesSwitchesSizeAndNoteOfTheLog) {
    CTraceLog log;
    log.m_maxSize = 65536;
    log.m_circular = 1;
    log.SetSwitch(tsPatches, 1);
    log.SetSwitch(tsBpPc, 1);
    CTraceSetup s;
    s.Fill(log, false);
    // 65536 / 1024 = 64, which is 40 in hexadecimal, padded to four digits.
    EXPECT_EQ(s.m_sizeText, "0040");
    EXPECT_EQ(s.m_note, "");
    for (std::size_t i = 0; i < CTraceSetup::kBoxes; ++i) {
        const TraceSetupField& b = CTraceSetup::Boxes()[i];
        bool on = b.logSwitch == tsPatches || b.logSwitch == tsBpPc || b.logSwitch == 0;
        EXPECT_EQ(s.m_checks[i], on ? 1 : 0) << b.label << " " << b.control;
    }
    s.Fill(log, true);
    EXPECT_EQ(s.m_sizeText, ">0040");
    EXPECT_EQ(s.m_note, "(Except PC, CPU mem, opcodes)");
}

TEST(TraceSetupTest, ApplyCopiesTheBoxesBackAndReadsTheSize) {
    // Text is read as hexadecimal: 20 is 32 units or 32768 bytes, while the trailing point makes
    // 16. decimal. 3FFFFF is the largest count whose product with 1024 fits 32 bits; 400000 would
    // wrap to 0, and the old size stays.
    struct Case {
        const char* text;
        std::uint32_t size;
    } cases[] = {
        {"20", 32768},       {">40", 65536},  {"0", 12345},  // 0 keeps the size
        {"", 12345},         {"xyz", 12345},  // nothing readable keeps it too
        {"-1", 0xFFFFu * 1024u},  // the parser negates within 16 bits
        {"3FFFFF", 0x3FFFFFu * 1024u}, {"400000", 12345},
        {"16.", 16384},
    };
    for (const Case& c : cases) {
        CTraceLog log;
        log.m_maxSize = 12345;
        CTraceSetup s;
        s.Fill(log, false);
        s.m_checks.fill(1);
        s.m_sizeText = c.text;
        s.Apply(log);
        EXPECT_EQ(log.m_maxSize, c.size) << c.text;
        EXPECT_EQ(log.m_circular, 1);
        for (int n = 1; n <= traceSwitchCount; ++n) EXPECT_EQ(log.Switch(n), 1) << n;
    }
}

}  // namespace

/*
 * Pins down the default settings and the byte layout that COptions::Serialize writes and reads.
 * The same method works in both directions: an archive constructed empty collects the bytes, and
 * one constructed from bytes supplies them. Numbered gives the settings recognisable values, the
 * layout test finds them in the stored bytes with WordAt, and the last test loads them back, once
 * complete and once cut short.
 */
#include "kelvo/engine/Options.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(OptionsTest, DefaultsOfTheSettings) {
    COptions o;
    struct Case {
        const char* name;
        std::int32_t value, expected;
    } cases[] = {
        {"write conflicts", o.m_writeConflicts, 0}, {"read conflicts", o.m_readConflicts, 1},
        {"locked", o.m_locked, 0}, {"extended GPL", o.m_extendedGpl, 1},
        {"save memory", o.m_saveMemory, 1}, {"save workspace", o.m_saveWorkspace, 1},
        {"load trace", o.m_loadTrace, 1}, {"load devices", o.m_loadDevices, 1},
        {"load windows", o.m_loadWindows, 1}, {"load options", o.m_loadOptions, 1},
        {"load recent", o.m_loadRecent, 1}, {"statistics", o.m_statistics, 1},
        {"hook location", o.m_hookLocation, 0xA000}, {"hook workspace", o.m_hookWorkspace, 0xA180},
        {"xop", o.m_breakpointXop, 1}, {"time-out", o.m_timeout, 0},
        {"handshake out", o.m_handshakeOut, 2}, {"handshake in", o.m_handshakeIn, 0},
        {"pc port", o.m_pcPort, 0}, {"contact", o.m_contact, 2}, {"slow down", o.m_slowDown, 1},
        {"jog remote", o.m_jogRemote, 60}, {"jog simulation", o.m_jogSimulation, 6000},
        {"walk delay", o.m_walkDelay, 333}, {"G@", o.m_gAtNotation, 1},
        {"prefix G", o.m_prefixG, 0}, {"prefix A", o.m_prefixA, 0},
        {"relative jumps", o.m_relativeJumps, 0}, {"R registers", o.m_rRegisters, 1},
        {"RT", o.m_useRt, 0}, {"NOP", o.m_useNop, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
}

// Every setting gets a value of its own so that the position of each one shows.
COptions Numbered() {
    COptions o;
    // Entry i here belongs to entry i of the numbers table, so a setting added to one needs its
    // number at the same place in the other.
    std::int32_t* words[] = {
        &o.m_writeConflicts, &o.m_readConflicts, &o.m_locked, &o.m_extendedGpl, &o.m_saveMemory,
        &o.m_saveWorkspace, &o.m_loadTrace, &o.m_loadDevices, &o.m_loadWindows, &o.m_loadOptions,
        &o.m_loadRecent, &o.m_statistics, &o.m_breakpointXop, &o.m_timeout, &o.m_handshakeOut,
        &o.m_handshakeIn, &o.m_pcPort, &o.m_contact, &o.m_slowDown, &o.m_jogRemote,
        &o.m_jogSimulation, &o.m_walkDelay, &o.m_gAtNotation, &o.m_prefixG, &o.m_prefixA,
        &o.m_relativeJumps, &o.m_rRegisters, &o.m_useRt, &o.m_useNop};
    // Table numbers of the settings above, less the two 16-bit ones.
    const int numbers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20,
                           21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    // The number stands in both upper bytes and 55 in the lowest. Setting 18 becomes 12120055 in
    // hexadecimal, stored as the bytes 55 00 12 12, so swapped settings and a wrong byte order
    // both show.
    for (std::size_t i = 0; i < std::size(words); ++i) *words[i] = 0x01010000 * numbers[i] + 0x55;
    o.m_hookLocation = 0x13A1;
    o.m_hookWorkspace = 0x13B2;
    return o;
}

// Puts a word together with its lowest byte first. The caller must make sure that four bytes are
// there. The top byte is made unsigned before the shift so that a value of 80 or more does not run
// into the sign bit of an int.
std::int32_t WordAt(const std::vector<std::uint8_t>& d, std::size_t at) {
    return static_cast<std::int32_t>(d[at] | d[at + 1] << 8 | d[at + 2] << 16 |
                                     static_cast<std::uint32_t>(d[at + 3]) << 24);
}

TEST(OptionsTest, StoresTheSettingsInWorkspaceOrderIn120Bytes) {
    COptions o = Numbered();
    plat::CArchive ar;
    o.Serialize(ar);
    const std::vector<std::uint8_t>& d = ar.Data();
    // Stops the test on a wrong size, because the reads below index the vector without a check.
    ASSERT_EQ(d.size(), 120u);
    std::size_t at = 0;
    // The order of the words in the stream, by the numbers given in Numbered. These 20 words fill
    // bytes 0 to 79.
    for (int n : {27, 30, 29, 28, 26, 24, 25, 4, 23, 21, 22, 20, 12, 2, 1, 18, 15, 17, 16, 14}) {
        EXPECT_EQ(WordAt(d, at), 0x01010000 * n + 0x55) << "setting " << n << " at byte " << at;
        at += 4;
    }
    // The hook settings take two bytes each, low byte first, at 80 to 83. The nine words after
    // them bring the total to 80 + 4 + 36 = 120.
    EXPECT_EQ(d[at], 0xA1);
    EXPECT_EQ(d[at + 1], 0x13);
    EXPECT_EQ(d[at + 2], 0xB2);
    EXPECT_EQ(d[at + 3], 0x13);
    at += 4;
    for (int n : {19, 8, 9, 10, 11, 7, 6, 5, 3}) {
        EXPECT_EQ(WordAt(d, at), 0x01010000 * n + 0x55) << "setting " << n << " at byte " << at;
        at += 4;
    }
    EXPECT_EQ(at, 120u);
}

TEST(OptionsTest, RoundTripIsExactAndACutShortLoadChangesNothing) {
    COptions stored = Numbered();
    plat::CArchive out;
    stored.Serialize(out);

    COptions back;
    plat::CArchive in(out.Data());
    back.Serialize(in);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(back, stored);

    // Only the last byte is missing, so the first 29 words' worth of data is complete. Even so, a
    // failed load must not leave some settings changed.
    std::vector<std::uint8_t> cut(out.Data().begin(), out.Data().end() - 1);
    COptions untouched;
    plat::CArchive shortArchive(cut);
    untouched.Serialize(shortArchive);
    EXPECT_TRUE(shortArchive.Failed());
    EXPECT_EQ(untouched, COptions());
}

}  // namespace

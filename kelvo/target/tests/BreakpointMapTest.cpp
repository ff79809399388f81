/*
 * Checks how breakpoints are filed under 32-bit keys and found again. Add takes ownership, files
 * the breakpoint under the free keys of its range and returns a raw pointer, which the tests use
 * to compare results and change fields. The static key functions list the keys that an access can
 * match, from the most specific to the most general. The lookups try such keys in order and return
 * the first breakpoint that passes its own test, so key layout and key order together decide which
 * one wins.
 */
#include "kelvo/target/BreakpointMap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "BpTestMachine.h"
#include "kelvo/common/Types.h"
#include "kelvo/target/TraceLog.h"

namespace {

// Size 0 covers a single address, as size 1 does.
std::unique_ptr<CBp> NewBp(int type, std::uint32_t key, int size = 0, int active = 1) {
    auto bp = std::make_unique<CBp>();
    bp->m_type = type;
    bp->m_key = key;
    bp->m_size = size;
    bp->m_active = active;
    bp->m_readEnable = bp->m_writeEnable = 1;
    return bp;
}

TEST(BreakpointMapRange, EveryAddressOfTheRangeGetsItsKey) {
    CBreakpointMap map;
    CBp* cpu = map.Add(NewBp(CBp::tCpuMemory, 0xFFF0A000, 3));
    // CPU ranges count words, so size 3 covers A000, A002 and A004; VDP ranges count bytes.
    ASSERT_NE(cpu, nullptr);
    EXPECT_EQ(map.KeyCount(), 3u);
    for (std::uint32_t k : {0xFFF0A000u, 0xFFF0A002u, 0xFFF0A004u}) EXPECT_EQ(map.Find(k), cpu);
    EXPECT_EQ(map.Find(0xFFF0A006), nullptr);

    CBreakpointMap vdp;
    vdp.Add(NewBp(CBp::tVdpMemory, 0x0800, 2));
    EXPECT_NE(vdp.Find(0x0801), nullptr);
    EXPECT_EQ(vdp.Find(0x0802), nullptr);
}

TEST(BreakpointMapRange, WrapsInsideSixteenBitsAndKeepsTheUpperBits) {
    // A carry out of the low half would turn FFF4 into FFF5 and move the breakpoint to another
    // device. The length is capped at 10000 keys (hex), one full round of the address space.
    EXPECT_EQ(CBreakpointMap::RangeKeys(0xFFF4FFFC, 3, 2),
              (std::vector<std::uint32_t>{0xFFF4FFFC, 0xFFF4FFFE, 0xFFF40000}));
    EXPECT_EQ(CBreakpointMap::RangeKeys(0x1234, 0, 1), (std::vector<std::uint32_t>{0x1234}));
    EXPECT_EQ(CBreakpointMap::RangeKeys(0x10, 0x20000, 1).size(), 0x10000u);
}

TEST(BreakpointMapRange, HeldKeysKeepTheirBreakpointAndRemoveTakesOnlyItsOwn) {
    CBreakpointMap map;
    CBp* first = map.Add(NewBp(CBp::tCru, 0x1302, 1));
    // Key 1302 is taken, so this one gets 1300, 1301 and 1303. Removing it later frees those three
    // and leaves the first breakpoint's key alone.
    CBp* second = map.Add(NewBp(CBp::tCru, 0x1300, 4));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(map.Find(0x1302), first);
    EXPECT_EQ(map.Find(0x1303), second);
    EXPECT_EQ(map.Add(NewBp(CBp::tCru, 0x1301, 1)), nullptr);  // no free key: dropped
    map.Remove(second);
    EXPECT_EQ(map.KeyCount(), 1u);
    EXPECT_EQ(map.Find(0x1302), first);
    EXPECT_EQ(map.Breakpoints(), (std::vector<CBp*>{first}));
}

// The upper half holds the page in 12 bits, FFF for any, and then the device in 4 bits, 0 for any;
// page 3 of device 4 gives 0034. A low half of FFFF means any address and cannot clash with a real
// one, since addresses are made even first. Without a page the first pair drops out, and without a
// device the second does too. The caller's array needs room for six keys.
TEST(BreakpointMapKeys, CpuSequenceFromMostSpecificToAny) {
    std::uint32_t keys[6];
    ASSERT_EQ(CBreakpointMap::CpuKeys(keys, 0xA001, 4, 3), 6);
    EXPECT_EQ(std::vector<std::uint32_t>(keys, keys + 6),
              (std::vector<std::uint32_t>{0x0034A000, 0x0034FFFF, 0xFFF4A000, 0xFFF4FFFF,
                                          0xFFF0A000, 0xFFF0FFFF}));
    ASSERT_EQ(CBreakpointMap::CpuKeys(keys, 0x2000, 6, -1), 4);
    EXPECT_EQ(keys[0], 0xFFF62000u);
    ASSERT_EQ(CBreakpointMap::CpuKeys(keys, 0x8300, 0, -1), 2);
    EXPECT_EQ(keys[0], 0xFFF08300u);
}

// Ports count in steps of four from 9800, so 9804 and 9806 both give 1, placed above the device
// digit. In the top digit, 1 marks any device, 2 any port and 4 any address; 5010FFFF is thus port
// 1 with any device and any address. The port flag matters for 9BFC, whose own number is FF, the
// same value that any port uses: 1FF0 is that port, 3FF0 is any.
TEST(BreakpointMapKeys, GromSequence) {
    std::uint32_t keys[8];
    ASSERT_EQ(CBreakpointMap::GromKeys(keys, 0x6010, 0x9806, 9), 8);
    EXPECT_EQ(std::vector<std::uint32_t>(keys, keys + 8),
              (std::vector<std::uint32_t>{0x00196010, 0x4019FFFF, 0x10106010, 0x5010FFFF,
                                          0x2FF96010, 0x6FF9FFFF, 0x3FF06010, 0x7FF0FFFF}));
    ASSERT_EQ(CBreakpointMap::GromKeys(keys, 0x0020, 0x9BFC, 0), 4);
    EXPECT_EQ(keys[0], 0x1FF00020u);
    EXPECT_EQ(keys[2], 0x3FF00020u);
    // The shared key layout names the same keys.
    EXPECT_EQ(BreakpointKey::Grom(0x6010, 9, 0x9804).raw, 0x00196010u);
    EXPECT_EQ(BreakpointKey::Grom(0x6010, 0, -1).raw, 0x3FF06010u);
}

// Wildcard keys set the opened fields to ones and mark the kind above bit 15: 1 opens modes or
// counts, 2 opens registers, 3 both. For C081 the mode bits 0C30 give 1CCB1, the register bits
// 03CF give 2C3CF, and both together 3CFFF. A format without such fields gets fewer keys; 1001 has
// just the exact one.
TEST(BreakpointMapKeys, OpcodeSequenceByFormat) {
    struct Case {
        int opcode;
        std::vector<std::uint32_t> keys;
    } cases[] = {
        {0x0000, {0x0000, 0x20FFF}},
        {0x0C05, {0x0C05, 0x20FFF}},
        {0x0201, {0x0201, 0x2020F}},
        {0x0460, {0x0460, 0x10470, 0x2046F, 0x3047F}},
        {0x0A21, {0x0A21, 0x10AF1, 0x20A2F, 0x30AFF}},
        {0x1001, {0x1001}},
        {0x2C40, {0x2C40, 0x12C70, 0x22FCF, 0x32FFF}},
        {0x3120, {0x3120, 0x133F0, 0x2312F, 0x333FF}},
        {0x3A01, {0x3A01, 0x13A31, 0x23BCF, 0x33BFF}},
        {0xC081, {0xC081, 0x1CCB1, 0x2C3CF, 0x3CFFF}},
    };
    for (const Case& c : cases) {
        std::uint32_t keys[4];
        const int n = CBreakpointMap::OpcodeKeys(keys, c.opcode);
        EXPECT_EQ(std::vector<std::uint32_t>(keys, keys + n), c.keys) << std::hex << c.opcode;
    }
}

// Unused parts of a key are filled with ones: 45 opens its low five bits and becomes 5F, and a
// second byte of A3 becomes AF. The format flag sets bit 28, so byte 1F inside a format block does
// not share a key with 1F outside it.
TEST(BreakpointMapKeys, GplOpcodeSequenceByFormat) {
    struct Case {
        int b, n;
        bool fmt;
        std::vector<std::uint32_t> keys;
    } cases[] = {
        {0xBE, 0x20, false, {0xBEFF, 0x1BEFF}},
        {0xBE, 0x8F, false, {0xBE8F, 0x1BEFF}},
        {0x86, 0x10, false, {0x86FF}},
        {0x86, 0xA3, false, {0x86AF, 0x186FF}},
        {0x45, 0x00, false, {0x5FFF}},
        {0x2F, 0x00, false, {0x2FFF, 0x13FFF}},
        {0x06, 0x00, false, {0x06FF}},
        {0x1F, 0x00, true, {0x10001FFF, 0x10011FFF}},
        {0xFB, 0x00, true, {0x1000FBFF}},
    };
    for (const Case& c : cases) {
        std::uint32_t keys[2];
        const int n = CBreakpointMap::GplOpcodeKeys(keys, c.b, c.n, c.fmt);
        EXPECT_EQ(std::vector<std::uint32_t>(keys, keys + n), c.keys) << std::hex << c.b;
    }
}

// The machine is new for each test and reports device 0 until deviceAtResult is set, which leaves
// only the keys of any device.
class BreakpointLookup : public ::testing::Test {
protected:
    CBpTestMachine m;
    BpSkipLog noLog;
};

TEST_F(BreakpointLookup, DeviceAndPageKeysComeBeforeAny) {
    CBreakpointMap map;
    CBp* any = map.Add(NewBp(CBp::tPc, 0xFFF0A000));
    CBp* paged = map.Add(NewBp(CBp::tPc, 0x0034A000));
    m.deviceAtResult = 4;
    m.devicePage = 3;
    EXPECT_EQ(map.LookupPc(0xA000, &m, noLog), paged);
    // Page 2 produces 0024A000 and FFF4A000, which nobody holds, so the search falls through to
    // FFF0A000. The odd address is looked up as A000.
    m.devicePage = 2;
    EXPECT_EQ(map.LookupPc(0xA001, &m, noLog), any);
    m.deviceAtResult = 0;
    EXPECT_EQ(map.LookupPc(0xA000, &m, noLog), any);
    // An inactive breakpoint does not end the search; the next, more general key still gets its
    // turn.
    paged->m_active = 0;
    m.deviceAtResult = 4;
    m.devicePage = 3;
    EXPECT_EQ(map.LookupPc(0xA000, &m, noLog), any);
    EXPECT_EQ(map.LookupPc(0xA002, &m, noLog), nullptr);

    // "Any address" of one device.
    CBp* wholeDevice = map.Add(NewBp(CBp::tPc, 0xFFF4FFFF));
    EXPECT_EQ(map.LookupPc(0x4000, &m, noLog), wholeDevice);
}

TEST_F(BreakpointLookup, GromDeviceAndPortVersusAny) {
    CBreakpointMap map;
    CBp* anyPort = map.Add(NewBp(CBp::tGrom, 0x2FF96000));
    CBp* thisPort = map.Add(NewBp(CBp::tGrom, 0x00096000));  // cartridge at >9800
    m.deviceAtResult = 9;
    // Both keys match device 9 at port 9800, and the one naming the port comes first. At 9804 the
    // port number is 1, so only the any-port key remains.
    EXPECT_EQ(map.LookupGplPc(0x6000, 0x9800, &m, noLog), thisPort);
    // The device is asked for with the port as the address and the GROM address as the extra
    // argument.
    EXPECT_EQ(m.lastDeviceAt, std::make_pair(0x9800, 0x6000));
    EXPECT_EQ(map.LookupGplPc(0x6000, 0x9804, &m, noLog), anyPort);
    m.deviceAtResult = 8;
    EXPECT_EQ(map.LookupGplPc(0x6000, 0x9800, &m, noLog), nullptr);
}

TEST_F(BreakpointLookup, AccessEnablesDecideBetweenReadAndWrite) {
    CBreakpointMap vdp;
    CBp* bp = vdp.Add(NewBp(CBp::tVdpMemory, 0x0800));
    // The key is found in both lookups below; the second argument, the write flag, decides whether
    // the breakpoint accepts the access.
    bp->m_readEnable = 0;
    EXPECT_EQ(vdp.LookupVdp(0x0800, 0, &m, noLog), nullptr);
    EXPECT_EQ(vdp.LookupVdp(0x0800, 1, &m, noLog), bp);
    CBreakpointMap cru;
    CBp* anyBit = cru.Add(NewBp(CBp::tCru, 0xFFFF));
    EXPECT_EQ(cru.LookupCru(0x1306, 1, &m, noLog), anyBit);
}

TEST_F(BreakpointLookup, OpcodesPcAndConditions) {
    CBreakpointMap opcodes;
    CBp* anyRegisterMov = opcodes.Add(NewBp(CBp::tOpcode, 0x2C3CF));
    // C2C5 with its register bits opened (OR 03CF) gives C3CF, the low half of the key. C2E5 gives
    // C3EF because its mode bits differ.
    EXPECT_EQ(opcodes.LookupOpcode(0xC2C5, &m, noLog), anyRegisterMov);
    EXPECT_EQ(opcodes.LookupOpcode(0xC2E5, &m, noLog), nullptr);  // other modes

    CBreakpointMap gpl;
    CBp* fmtOp = gpl.Add(NewBp(CBp::tGplOpcode, 0x10001FFF));
    EXPECT_EQ(gpl.LookupGplOpcode(0x1F, 0x00, true, &m, noLog), fmtOp);
    EXPECT_EQ(gpl.LookupGplOpcode(0x1F, 0x00, false, &m, noLog), nullptr);

    CBreakpointMap remote;
    CBp* r = remote.Add(NewBp(CBp::tRemotePc, 0xA000, 0));
    // The lookup evaluates the condition itself, so a matching key is not enough: with R0 = 6 the
    // same address finds nothing.
    r->m_condition = "R0 == 5";
    m.SetRegister(0, 5);
    EXPECT_EQ(remote.LookupRemotePc(0xA001, &m, noLog), r);
    m.SetRegister(0, 6);
    EXPECT_EQ(remote.LookupRemotePc(0xA000, &m, noLog), nullptr);
}

TEST_F(BreakpointLookup, SkippedBreakpointsWriteBpLinesToTheGivenLogs) {
    // The process number keeps test runs at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("bp_lookup_logs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    CTraceLog trace, patch;
    ASSERT_EQ(trace.Open((dir / "Trace.txt").string(), 65536, 1), 1);
    ASSERT_EQ(patch.Open((dir / "Patch.txt").string(), 65536, 0), 1);
    for (CTraceLog* log : {&trace, &patch}) {
        log->m_on = 1;
        log->SetSwitch(tsBpInactive, 1);
        log->SetSwitch(tsBpPc, 1);
    }
    CBreakpointMap map;
    // Inactive and on the exact key, so each lookup of 1300 skips it, logs that and goes on to the
    // any-bit breakpoint.
    map.Add(NewBp(CBp::tCru, 0x1300, 0, 0));
    CBp* any = map.Add(NewBp(CBp::tCru, 0xFFFF));
    EXPECT_EQ(map.LookupCru(0x1300, 0, &m, BpSkipLog{&trace, nullptr, 0x6004, -1}), any);
    EXPECT_EQ(map.LookupCru(0x1300, 0, &m, BpSkipLog{&trace, &patch, 0x6006, -1}), any);
    // Reads through the log's own stream. The seeks are required between writing and reading on
    // one stream, and they also flush what is still buffered. The position is left at the end of
    // the data.
    auto read = [](CTraceLog& log) {
        std::FILE* f = log.File();
        std::fseek(f, 0, SEEK_END);
        std::string s(static_cast<std::size_t>(std::ftell(f)), '\0');
        std::fseek(f, 0, SEEK_SET);
        s.resize(std::fread(s.data(), 1, s.size(), f));
        return s;
    };
    // The trace log was passed to both lookups and the patch log only to the second. The closing
    // "_" line appears once because the next entry overwrites it.
    EXPECT_EQ(read(trace), "BP t6  00001300  PC: 6004\r\nBP t6  00001300  PC: 6006\r\n_\r\n");
    EXPECT_EQ(read(patch), "BP t6  00001300  PC: 6006\r\n_\r\n");
    trace.Close();
    patch.Close();
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The address filter in front of the CPU and PC lookups follows every change of the keys,
// and an address no key stands on is answered without asking for its device.
TEST_F(BreakpointLookup, AddressFilterFollowsTheKeys) {
    CBreakpointMap map;
    CBp* range = map.Add(NewBp(CBp::tPc, 0xFFF0A000, 2));
    CBp* single = map.Add(NewBp(CBp::tPc, 0xFFF0B000));
    for (int a : {0xA000, 0xA002, 0xB000}) EXPECT_TRUE(map.MayHold(a)) << std::hex << a;
    for (int a : {0x9FFE, 0xA004, 0xC000}) EXPECT_FALSE(map.MayHold(a)) << std::hex << a;

    // Back to the value that means no device was asked for, so the next check can tell whether the
    // filter answered alone.
    m.lastDeviceAt = {-1, -1};
    EXPECT_EQ(map.LookupPc(0xC000, &m, noLog), nullptr);
    EXPECT_EQ(m.lastDeviceAt.first, -1);  // no device asked
    EXPECT_EQ(map.LookupPc(0xA002, &m, noLog), range);

    // Removing the range must also clear its addresses in the filter while B000 stays open.
    map.Remove(range);
    EXPECT_FALSE(map.MayHold(0xA000));
    EXPECT_EQ(map.LookupPc(0xA000, &m, noLog), nullptr);
    EXPECT_EQ(map.LookupPc(0xB000, &m, noLog), single);
    // The raw bits, used without the map, must give the same answers as MayHold.
    EXPECT_TRUE(BreakpointMayStand(map.LowBits(), 0xB000));
    EXPECT_FALSE(BreakpointMayStand(map.LowBits(), 0xA002));

    // A key of any address opens every address.
    CBp* any = map.Add(NewBp(CBp::tCpuMemory, 0xFFF4FFFF));
    EXPECT_TRUE(map.MayHold(0xC000));
    m.deviceAtResult = 4;
    // The key names device 4 but no address. The filter sees only the low half, so it has to let
    // C000 through and leave the device to the key search.
    EXPECT_EQ(map.LookupCpu(0xC000, 4, -1, 0, &m, noLog), any);

    // Must also undo the any-address opening, or C000 would still pass with no key left.
    map.RemoveAll();
    EXPECT_FALSE(map.MayHold(0xB000));
    EXPECT_FALSE(map.MayHold(0xC000));
}

}  // namespace

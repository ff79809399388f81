/*
 * Drives a video card through its ports, its clock and its renderer, and compares registers, video
 * memory, status and pixels. Bytes written to >8C02 in pairs set an address or a register, >8C00
 * and >8800 move data through that address, and >8802 reads the status. Tick raises frames, while
 * RenderScreen turns registers and memory into colour numbers in m_pixels and updates the sprite
 * bits of the status. Rendering tests mostly set registers and memory directly, so a port error
 * does not disturb them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "kelvo/target/VdpCard.h"
#include "platform/Archive.h"

namespace {

// Holds a card with 16 KB of zeroed video memory and no second image. Its helpers speak the port
// protocol, in which both bytes of a pair go to >8C02, so a lone Port call there leaves the pair
// half done.
class VdpTest : public ::testing::Test {
protected:
    void SetUp() override {
        vdp.Init(0, "VDP", 0x2000, 2, "VdpRam.bin", 0x4000, CChip::ram, "", 0, CChip::rom);
        std::fill(Ram(), Ram() + 0x4000, 0);
    }

    // Fetched anew on each call rather than kept, since a test may link the image again with
    // another length.
    std::uint8_t* Ram() { return vdp.m_images[0].Bytes(); }
    // The chip takes its byte from the high half of the word. A failed ASSERT leaves only this
    // helper, and the test itself runs on.
    void Port(int address, std::uint8_t byte) {
        ASSERT_EQ(vdp.WritePort(address, static_cast<std::uint16_t>(byte << 8), nullptr), 1);
    }
    // Sends the low byte, then the upper six address bits with >40 for writing. For >1234 that is
    // >34 and >52, or >34 and >12 for reading.
    void SetAddress(int address, bool write = true) {
        Port(0x8C02, static_cast<std::uint8_t>(address & 0xFF));
        Port(0x8C02, static_cast<std::uint8_t>(((address >> 8) & 0x3F) | (write ? 0x40 : 0)));
    }
    // The value goes first; the second byte has >80 set to mark a register write and carries the
    // register number.
    void SetRegister(int reg, std::uint8_t value) {
        Port(0x8C02, value);
        Port(0x8C02, static_cast<std::uint8_t>(0x80 | reg));
    }
    std::uint8_t Read(int address) {
        // Starting from all ones shows that ReadPort clears the low byte itself and returns data
        // in the high byte only.
        std::uint16_t value = 0xFFFF;
        EXPECT_EQ(vdp.ReadPort(address, value, nullptr), 1);
        EXPECT_EQ(value & 0xFF, 0);
        return static_cast<std::uint8_t>(value >> 8);
    }
    // Text modes pack their rows 240 pixels wide, so tests of these must pass 240 or they would
    // look at the wrong row.
    std::uint8_t Pixel(int x, int y, int width = 256) const { return vdp.m_pixels[y * width + x]; }

    CVdpCard vdp;
};

// Ports -------------------------------------------------------------------------------------

TEST_F(VdpTest, AddressPortTakesLowByteFirstAndIgnoresReadAheadBit) {
    Ram()[0x0000] = 0x11;
    Ram()[0x1234] = 0x22;
    // A starting address other than 0 makes sure that the following pair really sets it to 0.
    vdp.m_address = 0x2000;
    Port(0x8C02, 0x00);
    Port(0x8C02, 0x40);
    EXPECT_EQ(vdp.m_address, 0x0000);
    Port(0x8C02, 0x34);
    Port(0x8C02, 0x12);
    EXPECT_EQ(vdp.m_address, 0x1234);
    EXPECT_EQ(Read(0x8800), 0x22);  // no byte was fetched ahead
    EXPECT_EQ(vdp.m_address, 0x1235);
}

TEST_F(VdpTest, RegisterWriteLeavesAddressAndMarksScreen) {
    vdp.m_address = 0x0123;
    vdp.m_screenChanged = 0;
    Port(0x8C02, 0x34);
    Port(0x8C02, 0x87);
    EXPECT_EQ(vdp.m_regs[7], 0x34);
    EXPECT_EQ(vdp.m_address, 0x0123);
    EXPECT_EQ(vdp.m_screenChanged, 1u);
    // Register numbers wrap at eight.
    Port(0x8C02, 0x55);
    // >F9 has the register mark >80, and its low three bits give register 1; the bits between are
    // dropped.
    Port(0x8C02, 0xF9);
    EXPECT_EQ(vdp.m_regs[1], 0x55);
}

TEST_F(VdpTest, DataPortsWrapAtSixteenKilobytes) {
    Ram()[0x3FFF] = 0xAB;
    Ram()[0x0000] = 0xCD;
    SetAddress(0x3FFF, false);
    EXPECT_EQ(Read(0x8800), 0xAB);
    EXPECT_EQ(Read(0x8800), 0xCD);
    EXPECT_EQ(vdp.m_address, 0x0001);

    SetAddress(0x3FFF);
    // Cleared after the address is set, so the mark checked below can come only from the two data
    // writes.
    vdp.m_screenChanged = 0;
    Port(0x8C00, 0x5A);
    Port(0x8C00, 0xA5);
    EXPECT_EQ(Ram()[0x3FFF], 0x5A);
    EXPECT_EQ(Ram()[0x0000], 0xA5);
    EXPECT_EQ(vdp.m_screenChanged, 1u);
    EXPECT_EQ(vdp.m_images[0].m_dirty, 0);
}

TEST_F(VdpTest, DataAccessResetsAddressToggle) {
    // If the read did not reset the toggle, the next >00 would complete address >0012 and >41
    // would wait as a first byte. The second half of the test shows the same for a data write.
    Port(0x8C02, 0x12);  // first byte only
    Read(0x8800);
    Port(0x8C02, 0x00);  // is a first byte again
    Port(0x8C02, 0x41);
    EXPECT_EQ(vdp.m_address, 0x0100);
    Port(0x8C02, 0x12);
    Port(0x8C00, 0x99);
    Port(0x8C02, 0x00);
    Port(0x8C02, 0x42);
    EXPECT_EQ(vdp.m_address, 0x0200);
}

TEST_F(VdpTest, OnlyTheRightDirectionAnswersInsideTheRange) {
    struct Case {
        int address;
        bool write;
        int answered;
    } cases[] = {
        {0x8800, false, 1}, {0x8802, false, 1}, {0x8C00, true, 1}, {0x8C02, true, 1},
        {0x8C00, false, 0}, {0x8C02, false, 0}, {0x8800, true, 0}, {0x8802, true, 0},
        {0x8BFC, false, 1},  // ports repeat over the block
        {0x8FFE, true, 1},   // up to the end of the block
        {0x8400, false, 0}, {0x9C00, true, 0},
    };
    for (const Case& c : cases) {
        std::uint16_t value = 0x1234;
        int answered = c.write ? vdp.WritePort(c.address, 0, nullptr)
                               : vdp.ReadPort(c.address, value, nullptr);
        EXPECT_EQ(answered, c.answered) << std::hex << c.address << " write " << c.write;
    }
    // A card switched off answers neither the port nor the decoder, even at an address that worked
    // before.
    vdp.m_switchedOn = 0;
    std::uint16_t value = 0;
    EXPECT_EQ(vdp.ReadPort(0x8800, value, nullptr), 0);
    EXPECT_EQ(vdp.Decode(0x8800, -1), 0);
}

TEST_F(VdpTest, OnlyWritesRaiseTheAccessTime) {
    // A write raises the time to at least 70 and does not add to it: 10 becomes 70, while 100
    // stays.
    int w = 10;
    vdp.WritePort(0x8C00, 0, &w);
    EXPECT_EQ(w, 70);
    w = 100;
    vdp.WritePort(0x8C00, 0, &w);
    EXPECT_EQ(w, 100);
    w = 10;
    std::uint16_t value = 0;
    vdp.ReadPort(0x8800, value, &w);
    EXPECT_EQ(w, 10);
}

TEST_F(VdpTest, ShrunkenVideoMemoryReadsZeroAndDropsWrites) {
    // Only >100 bytes remain, so address >0100 is the first one past the image. The address still
    // steps on after the access, as it does inside the memory.
    vdp.m_images[0].Link(CChip::ram, "", 0x100);
    SetAddress(0x0100);
    Port(0x8C00, 0x77);
    SetAddress(0x0100, false);
    EXPECT_EQ(Read(0x8800), 0);
    EXPECT_EQ(vdp.m_address, 0x0101);
    vdp.m_regs[1] = 0x40;
    vdp.RenderScreen();  // reads nothing past the image
}

// Frames and status --------------------------------------------------------------------------

TEST_F(VdpTest, FrameOnlyWhenTimeStrictlyExceedsThePeriod) {
    // >E0 includes display on (>40) and the frame interrupt (>20). At 60 frames a second the
    // period is 1000000000 / 60 = 16666666 ns, rounded down.
    vdp.m_regs[1] = 0xE0;
    EXPECT_EQ(vdp.FramePeriod(), 16666666u);
    // Time equal to the period is not enough for a frame; the next nanosecond brings it and stays
    // over as the remainder 1.
    vdp.Tick(0, 16666666);
    EXPECT_EQ(vdp.m_status, 0);
    EXPECT_EQ(vdp.GetInterruptLines(), 0);
    vdp.Tick(0, 1);
    EXPECT_EQ(vdp.m_status, CVdpCard::kFrame);
    EXPECT_EQ(vdp.GetInterruptLines(), 0x0002);
    EXPECT_EQ(vdp.m_frameTime, 1u);
}

TEST_F(VdpTest, AtMostOneFramePerTick) {
    vdp.m_frameRate = 50;
    vdp.m_regs[1] = 0xE0;
    EXPECT_EQ(vdp.FramePeriod(), 20000000u);
    // Three periods and 5 ns pass in one tick. They give a single frame, and only the 5 ns are
    // carried over, so lost frames are not made up later.
    vdp.Tick(0, 3 * 20000000 + 5);
    EXPECT_EQ(vdp.m_frameTime, 5u);
    EXPECT_EQ(vdp.GetInterruptLines(), 0x0002);
}

TEST_F(VdpTest, FrameWithoutInterruptEnableOnlySetsTheFlag) {
    vdp.m_regs[1] = 0xC0;
    vdp.Tick(0, 20000000);
    EXPECT_EQ(vdp.m_status, CVdpCard::kFrame);
    EXPECT_EQ(vdp.m_interruptPending, 0u);
}

TEST_F(VdpTest, StatusReadClearsFlagsAndInterruptButKeepsSpriteNumber) {
    SetRegister(1, 0xE0);
    vdp.Tick(0, 16666667);
    EXPECT_EQ(Read(0x8802), 0x80);
    EXPECT_EQ(vdp.GetInterruptLines(), 0);
    EXPECT_EQ(Read(0x8802), 0x00);

    // Reading hands out all eight bits but clears only the upper three flags, leaving >1F, the
    // sprite number.
    vdp.m_status = 0xFF;
    // More than two periods are pending, and the status read itself reduces them to the remainder
    // of 3 ns.
    vdp.m_frameTime = 2 * 16666666 + 3;
    Port(0x8C02, 0x12);  // half an address
    EXPECT_EQ(Read(0x8802), 0xFF);
    EXPECT_EQ(vdp.m_status, 0x1F);
    EXPECT_EQ(vdp.m_frameTime, 3u);
    // A toggle of 1 means that a first byte is expected, so the half address above has been
    // dropped.
    EXPECT_EQ(vdp.m_addressToggle, 1u);
}

TEST_F(VdpTest, ResetClearsRegistersButNotVideoMemory) {
    Ram()[5] = 0x42;
    SetRegister(1, 0xE0);
    vdp.Tick(0, 20000000);
    vdp.m_address = 0x1234;
    vdp.Reset(0);
    EXPECT_EQ(vdp.m_regs[1], 0xE0);
    EXPECT_EQ(vdp.m_address, 0x1234);
    for (int kind : {1, 2, 3}) {
        SetRegister(1, 0xE0);
        // 20000000 ns exceed one period and leave 3333334 over, so the frame time, flag and
        // interrupt all have something to lose in the reset.
        vdp.Tick(0, 20000000);
        // Leaves an address half sent, to show that the reset also returns the toggle to its first
        // byte.
        Port(0x8C02, 0x00);
        vdp.Reset(kind);
        EXPECT_EQ(vdp.m_regs[1], 0) << kind;
        EXPECT_EQ(vdp.m_status, 0) << kind;
        EXPECT_EQ(vdp.m_address, 0) << kind;
        EXPECT_EQ(vdp.m_addressToggle, 1u) << kind;
        EXPECT_EQ(vdp.m_interruptPending, 0u) << kind;
        EXPECT_EQ(vdp.m_frameTime, 0u) << kind;
    }
    EXPECT_EQ(Ram()[5], 0x42);
}

// Debugger access and the workspace record -------------------------------------------------

TEST_F(VdpTest, BlockAccessIsVideoSpaceOnly) {
    ByteString data = {1, 2, 3};
    EXPECT_EQ(vdp.WriteBlock(data, 0, 0x10, 3, -1), 0);
    EXPECT_EQ(vdp.WriteBlock(data, 2, 0x10, 3, -1), 0);
    EXPECT_EQ(vdp.WriteBlock(data, 1, 0x4010, 3, -1), 3);  // address taken within 16 KB
    EXPECT_EQ(Ram()[0x10], 1);
    EXPECT_EQ(Ram()[0x12], 3);
    ByteString out;
    EXPECT_EQ(vdp.ReadBlock(out, 0, 0x10, 3, -1), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(vdp.ReadBlock(out, 1, 0x10, 2, -1), 2);
    EXPECT_EQ(out, (ByteString{1, 2}));
    out.clear();
    EXPECT_EQ(vdp.ReadBlock(out, 1, 0x3FFE, 100, -1), 2);  // clipped at the image end
    out.clear();
    EXPECT_EQ(vdp.ReadBlock(out, 1, 0, 0x10000, -1), 0x4000);
    EXPECT_EQ(vdp.m_images[0].m_dirty, 0);
}

TEST_F(VdpTest, WorkspaceRecordRoundTripsAndSkipsCleanly) {
    vdp.m_frameRate = 50;
    vdp.m_palettes[2][5] = 0x99;
    plat::CArchive out;
    vdp.Serialize(out, 1);
    // A marker behind the record: reading it back intact proves that loading and skipping both
    // consumed exactly the record.
    out.WriteValue<std::uint32_t>(0xC0FFEE);

    CVdpCard copy;
    plat::CArchive in(out.Data());
    copy.Serialize(in, 1);
    EXPECT_EQ(copy.m_frameRate, 50);
    EXPECT_EQ(copy.m_palettes, vdp.m_palettes);
    EXPECT_EQ(copy.m_name, "VDP");
    EXPECT_EQ(in.ReadValue<std::uint32_t>(), 0xC0FFEEu);

    CVdpCard skipped;
    plat::CArchive again(out.Data());
    // With 0 the record is read past but not applied, so the frame rate stays at its default of
    // 60.
    skipped.Serialize(again, 0);
    EXPECT_EQ(skipped.m_frameRate, 60);
    EXPECT_NE(skipped.m_palettes, vdp.m_palettes);
    EXPECT_EQ(again.ReadValue<std::uint32_t>(), 0xC0FFEEu);
    EXPECT_FALSE(again.Failed());
}

TEST_F(VdpTest, ARecordCutShortInItsPalettesTakesNothing) {
    CVdpCard other;
    other.Init(0, "VDP", 0x2000, 2, "Other.bin", 0x1000, CChip::ram, "", 0, CChip::rom);
    other.m_accessTime = 250;
    other.m_frameRate = 50;
    plat::CArchive out;
    other.Serialize(out, 1);
    // The card's own part ends 200 bytes before the end, so each cut leaves that part whole and
    // damages only what follows. Even so none of it may be applied, which means everything must be
    // read before anything is stored.
    for (std::size_t cut : {std::size_t{1}, std::size_t{100}, std::size_t{199}}) {
        SCOPED_TRACE(cut);
        std::vector<std::uint8_t> shortRecord(out.Data().begin(), out.Data().end() - static_cast<std::ptrdiff_t>(cut));
        plat::CArchive in(shortRecord);
        vdp.Serialize(in, 1);
        EXPECT_TRUE(in.Failed());
        EXPECT_EQ(vdp.m_accessTime, 70);
        EXPECT_EQ(vdp.m_images[0].m_fileName, "VdpRam.bin");
        EXPECT_EQ(vdp.m_images[0].Length(), 0x4000u);
        EXPECT_EQ(vdp.m_frameRate, 60);
    }
}

TEST_F(VdpTest, RecordCarriesThePalettesAfterTheCardRecord) {
    plat::CArchive card;
    vdp.CCard::Serialize(card, 1);
    plat::CArchive full;
    // The qualified call writes the base class part alone, so its size tells where the video
    // card's extra bytes start.
    vdp.Serialize(full, 1);
    // 200 bytes are 8 in front, the frame rate first, and three palettes of 16 colours with 4
    // bytes each: 8 + 3 * 64.
    ASSERT_EQ(full.Data().size(), card.Data().size() + 200);
    const std::uint8_t* extra = full.Data().data() + card.Data().size();
    EXPECT_EQ(extra[0], 60);  // frame rate, little-endian
    // Colour 2 is red >48, green >9C, blue >08, stored blue first; grey and green levels >87.
    EXPECT_EQ(extra[8 + 2 * 4 + 0], 0x08);
    EXPECT_EQ(extra[8 + 2 * 4 + 1], 0x9C);
    EXPECT_EQ(extra[8 + 2 * 4 + 2], 0x48);
    EXPECT_EQ(extra[8 + 64 + 2 * 4 + 0], 0x87);
    EXPECT_EQ(extra[8 + 64 + 2 * 4 + 2], 0x87);
    EXPECT_EQ(extra[8 + 128 + 2 * 4 + 0], 0x00);
    EXPECT_EQ(extra[8 + 128 + 2 * 4 + 1], 0x87);
}

TEST_F(VdpTest, DamagedFrameRateIsNotTaken) {
    plat::CArchive out;
    // A rate of 0 would divide by zero in the period. Loading keeps the default of 60 instead.
    vdp.m_frameRate = 0;
    vdp.Serialize(out, 1);
    CVdpCard copy;
    plat::CArchive in(out.Data());
    copy.Serialize(in, 1);
    EXPECT_EQ(copy.m_frameRate, 60);
    EXPECT_EQ(copy.FramePeriod(), 16666666u);
    vdp.m_frameRate = -5;
    // Set directly, the bad rate never passes through loading, so FramePeriod must fall back to 60
    // frames by itself.
    EXPECT_EQ(vdp.FramePeriod(), 16666666u);
}

TEST_F(VdpTest, FrameRateAboveOnePerNanosecondStillTicks) {
    // A rate beyond 10^9 would give a period of 0 and divide by it in the frame logic.
    plat::CArchive out;
    vdp.m_frameRate = 2000000000;
    vdp.Serialize(out, 1);
    CVdpCard copy;
    plat::CArchive in(out.Data());
    copy.Serialize(in, 1);
    EXPECT_EQ(copy.FramePeriod(), 16666666u);
    copy.Tick(0, 16666667);
    EXPECT_EQ(copy.m_status & CVdpCard::kFrame, CVdpCard::kFrame);
    std::uint16_t value = 0;
    // The status read works with the period as well, so it too must find one that is not 0.
    EXPECT_EQ(copy.ReadPort(0x8802, value, nullptr), 1);
}

// Rendering ------------------------------------------------------------------------------------

TEST_F(VdpTest, DisplayOffBlanksWholePicture) {
    // Colour 7 everywhere beforehand shows that blanking really writes each pixel and does not
    // rely on an empty picture.
    vdp.m_pixels.fill(7);
    vdp.m_regs[1] = 0xB0;  // everything but display on
    vdp.m_screenChanged = 1;
    vdp.RenderScreen();
    EXPECT_EQ(vdp.m_screenChanged, 0u);
    EXPECT_TRUE(std::all_of(vdp.m_pixels.begin(), vdp.m_pixels.end(), [](auto p) { return p == 0; }));
}

TEST_F(VdpTest, TextAndMulticolourTogetherGiveStripes) {
    vdp.m_regs[0] = 0x02;  // whatever M3 says
    // Display >40 with text >10 and multicolour >08. No memory is set up: the stripes need only
    // register 7, whose halves give text colour 15 and backdrop 4, four pixels and two in turn.
    vdp.m_regs[1] = 0x58;
    vdp.m_regs[7] = 0xF4;
    vdp.RenderScreen();
    for (int x = 0; x < 12; ++x) EXPECT_EQ(Pixel(x, 0, 240), x % 6 < 4 ? 15 : 4) << x;
    EXPECT_EQ(Pixel(239, 191, 240), 4);
}

TEST_F(VdpTest, TextModeDrawsSixPixelsInTextAndBackdropColours) {
    vdp.m_regs[1] = 0x50;
    // Register 2 counts in steps of >400 and register 4 in steps of >800, which gives the two
    // table addresses.
    vdp.m_regs[2] = 0x01;  // names at >0400
    vdp.m_regs[4] = 0x02;  // patterns at >1000
    vdp.m_regs[7] = 0xF4;
    Ram()[0x0400 + 41] = 'A';  // row 1, column 1
    Ram()[0x1000 + 'A' * 8 + 3] = 0xA7;  // 1010 01|11: the last two bits are not shown
    vdp.RenderScreen();
    const int y = 8 + 3, x = 6;
    std::uint8_t expect[6] = {15, 4, 15, 4, 4, 15};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Pixel(x + i, y, 240), expect[i]) << i;
    // The seventh pixel already belongs to the next character. It would be 15 if the dropped low
    // bits of >A7 were drawn.
    EXPECT_EQ(Pixel(x + 6, y, 240), 4);
}

TEST_F(VdpTest, GraphicsModeTakesColourOfEightNames) {
    vdp.m_regs[1] = 0x40;
    vdp.m_regs[2] = 0x00;
    // Register 3 counts in steps of >40, so >10 gives >0400. One colour byte serves eight names:
    // name >11 is 17, and 17 / 8 = 2.
    vdp.m_regs[3] = 0x10;  // colours at >0400
    vdp.m_regs[4] = 0x01;  // patterns at >0800
    Ram()[33] = 0x11;      // row 1, column 1: name >11 uses colour entry 2
    Ram()[0x0400 + 2] = 0x6C;
    // In >81 only the two outer bits are set, so pixels 8 and 15 take the high half 6 of >6C, and
    // those between take the low half 12.
    Ram()[0x0800 + 0x11 * 8 + 7] = 0x81;
    vdp.RenderScreen();
    EXPECT_EQ(Pixel(8, 15), 6);
    EXPECT_EQ(Pixel(9, 15), 12);
    EXPECT_EQ(Pixel(15, 15), 6);
    EXPECT_EQ(Pixel(8, 14), 12);
}

TEST_F(VdpTest, MulticolourBlocksDependOnRow) {
    vdp.m_regs[1] = 0x48;
    vdp.m_regs[4] = 0x01;
    Ram()[32 * 2 + 3] = 5;  // row 2, column 3 -> bytes 5*8 + 4 and + 5
    Ram()[0x0800 + 5 * 8 + 4] = 0x3A;
    Ram()[0x0800 + 5 * 8 + 5] = 0xC1;
    vdp.RenderScreen();
    EXPECT_EQ(Pixel(24, 16), 3);
    EXPECT_EQ(Pixel(28, 19), 10);
    EXPECT_EQ(Pixel(27, 20), 12);
    EXPECT_EQ(Pixel(31, 23), 1);
}

TEST_F(VdpTest, BitmapThirdsAndMask) {
    vdp.m_regs[0] = 0x02;
    vdp.m_regs[1] = 0x40;
    vdp.m_regs[2] = 0x0E;  // names at >3800
    vdp.m_regs[3] = 0xFF;  // colours at >2000, full mask
    vdp.m_regs[4] = 0x03;  // patterns at 0 (bits >03 have no effect)
    Ram()[0x3800 + 8 * 32] = 0x01;  // row 8 is the second third
    Ram()[0x0800 + 8 + 2] = 0xF0;
    Ram()[0x2800 + 8 + 2] = 0x2D;
    vdp.RenderScreen();
    EXPECT_EQ(Pixel(0, 66), 2);
    EXPECT_EQ(Pixel(4, 66), 13);

    // A mask of >3F folds every name onto the first 8 names of its third.
    vdp.m_regs[3] = 0x80;
    // The mask applies to the pattern as well: the unmasked pattern byte at >0A0A is 0 and would
    // show colour 13 at pixel 0.
    Ram()[0x3800 + 8 * 32] = 0x41;  // >41 * 8 + 2 = >20A, masked to >0A
    vdp.RenderScreen();
    EXPECT_EQ(Pixel(0, 66), 2);
    EXPECT_EQ(Pixel(4, 66), 13);
}

TEST_F(VdpTest, BitmapTextTakesPatternsPerThird) {
    vdp.m_regs[0] = 0x02;
    vdp.m_regs[1] = 0x50;
    vdp.m_regs[2] = 0x01;
    vdp.m_regs[4] = 0x04;  // pattern base >2000
    vdp.m_regs[7] = 0x21;
    Ram()[0x0400 + 16 * 40] = 0x03;  // row 16, third 2
    Ram()[0x2000 + 2 * 0x800 + 3 * 8] = 0x80;
    // >7C has pixel 0 clear and pixel 1 set, the reverse of >80, so using the wrong third would
    // swap the two expected colours.
    Ram()[0x2000 + 3 * 8] = 0x7C;    // the first third's pattern must not be used
    vdp.RenderScreen();
    EXPECT_EQ(Pixel(0, 128, 240), 2);
    EXPECT_EQ(Pixel(1, 128, 240), 1);
}

TEST_F(VdpTest, BitmapMulticolourTakesPatternsPerThird) {
    vdp.m_regs[0] = 0x02;
    vdp.m_regs[1] = 0x48;
    vdp.m_regs[4] = 0x04;
    // Register 5 counts in steps of >80, so >7E puts the sprite table at >3F00, clear of the
    // names, and the >D0 written there ends it at once.
    vdp.m_regs[5] = 0x7E;
    Ram()[0x3F00] = 0xD0;  // no sprites
    Ram()[8 * 32] = 0x02;  // row 8: third 1, row AND 3 = 0
    Ram()[0x2800 + 2 * 8] = 0x9E;
    vdp.RenderScreen();
    EXPECT_EQ(Pixel(0, 64), 9);
    EXPECT_EQ(Pixel(7, 67), 14);
}

// Sprites ----------------------------------------------------------------------------------------

class SpriteTest : public VdpTest {
protected:
    void SetUp() override {
        // The base must run first: it creates the card and zeroes the memory that the sprite
        // tables are then written into.
        VdpTest::SetUp();
        vdp.m_regs[1] = 0x40;  // graphics, 8 x 8 sprites
        vdp.m_regs[5] = 0x20;  // attributes at >1000
        vdp.m_regs[6] = 0x03;  // patterns at >1800
        Ram()[0x1000] = 0xD0;
        std::fill(Ram() + 0x1800, Ram() + 0x1808, 0xFF);  // pattern 0 solid
    }
    // Fills one four-byte table entry and puts the end mark >D0 into the next one. Sprites must
    // therefore be set in rising order, and setting a lower one again cuts off those above it. A
    // sprite shows from line y + 1.
    void Sprite(int n, int y, int x, int pattern, int colour) {
        std::uint8_t* a = Ram() + 0x1000 + n * 4;
        a[0] = static_cast<std::uint8_t>(y);
        a[1] = static_cast<std::uint8_t>(x);
        a[2] = static_cast<std::uint8_t>(pattern);
        a[3] = static_cast<std::uint8_t>(colour);
        a[4] = 0xD0;
    }
};

TEST_F(SpriteTest, FifthSpriteOnALineIsNotDrawnAndFlagged) {
    for (int n = 0; n < 5; ++n) Sprite(n, 9, n * 16, 0, 2 + n);
    Sprite(5, 99, 0, 0, 9);  // on other lines: drawn
    vdp.m_status = CVdpCard::kFrame;
    vdp.RenderScreen();
    // The frame flag set before rendering is kept, and the low bits name sprite 4, the fifth in
    // the table.
    EXPECT_EQ(vdp.m_status, CVdpCard::kFrame | CVdpCard::kFifthSprite | 4);
    for (int n = 0; n < 4; ++n) EXPECT_EQ(Pixel(n * 16, 10), 2 + n) << n;
    EXPECT_EQ(Pixel(64, 10), 0);
    EXPECT_EQ(Pixel(64, 17), 0);
    EXPECT_EQ(Pixel(0, 100), 9);
}

TEST_F(SpriteTest, FifthSpriteIsJudgedLineByLine) {
    // Four sprites on lines 10-17; the fifth starts four lines higher, so its first
    // lines are free and counted, but it is dropped when it reaches line 10.
    for (int n = 0; n < 4; ++n) Sprite(n, 9, n * 16, 0, 2);
    Sprite(4, 5, 100, 0, 3);
    Sprite(5, 3, 200, 0, 4);  // lines 4-11: line 6 holds only sprite 4's count
    vdp.RenderScreen();
    EXPECT_EQ(vdp.m_status & 0x5F, CVdpCard::kFifthSprite | 4);
    EXPECT_EQ(Pixel(100, 6), 0);
    // Sprite 5 meets the full line 10 too: dropped, but the flag keeps the first number.
    EXPECT_EQ(Pixel(200, 4), 0);
}

TEST_F(SpriteTest, WithoutFifthTheNumberIsTheSpritesExamined) {
    for (int n = 0; n < 3; ++n) Sprite(n, 20 * n, 0, 0, 2);
    vdp.RenderScreen();
    EXPECT_EQ(vdp.m_status, 3);

    for (int n = 0; n < 32; ++n) Sprite(n, 50, 8 * n, 0, 2);
    Ram()[0x1000 + 32 * 4] = 0;  // no terminator in the table
    vdp.m_regs[1] = 0x40;
    // Steps of six lines put at most two 8-line sprites on a line, and their x positions are 8
    // apart. Neither flag can arise, and the count of 32 wraps to 0 in five bits.
    for (int n = 0; n < 32; ++n) Ram()[0x1000 + n * 4] = static_cast<std::uint8_t>(n * 6);
    vdp.RenderScreen();
    EXPECT_EQ(vdp.m_status, 32 & 0x1F);
}

TEST_F(SpriteTest, OverlapSetsCoincidenceEvenWithColourZero) {
    Sprite(0, 50, 50, 0, 0);  // transparent
    Sprite(1, 53, 53, 0, 6);
    vdp.RenderScreen();
    EXPECT_EQ(vdp.m_status & CVdpCard::kCoincidence, CVdpCard::kCoincidence);
    EXPECT_EQ(Pixel(53, 54), 6);

    // The sprites now share neither lines nor columns. Rendering again must take back the
    // coincidence flag set by the first picture.
    Sprite(1, 60, 60, 0, 6);  // apart
    vdp.RenderScreen();
    EXPECT_EQ(vdp.m_status & CVdpCard::kCoincidence, 0);
}

TEST_F(SpriteTest, HigherNumberedSpriteShowsOnTop) {
    Sprite(0, 50, 50, 0, 3);
    Sprite(1, 50, 54, 0, 6);
    vdp.RenderScreen();
    EXPECT_EQ(Pixel(53, 51), 3);
    EXPECT_EQ(Pixel(54, 51), 6);
}

TEST_F(SpriteTest, VerticalPositions) {
    struct Case {
        int y;
        int size;  // VR1 sprite bits
        int firstLine, lastLine;  // -1: not drawn
    } cases[] = {
        {0xFF, 0x03, 0, 31},      // 16 x 16 magnified from the top
        {0xFF, 0x00, 0, 7},
        {0xF0, 0x00, -1, -1},     // top 241: ends above the screen (241 + 8 - 257 < 0)
        {0xF8, 0x00, 0, 0},       // top 249: only line 0
        {0xBE, 0x00, 191, 191},   // top 191, clipped at the bottom
        {0xBF, 0x00, -1, -1},     // top 192: off the screen
        {0xDE, 0x03, -1, -1},     // top 223
        {0xD0, 0x00, -1, -1},     // ends the table
    };
    for (const Case& c : cases) {
        vdp.m_regs[1] = static_cast<std::uint8_t>(0x40 | c.size);
        // A 16 x 16 sprite uses four 8-byte patterns, so 32 bytes must be solid and not just the
        // eight from SetUp.
        std::fill(Ram() + 0x1800, Ram() + 0x1820, 0xFF);
        Sprite(0, c.y, 100, 0, 7);
        vdp.RenderScreen();
        for (int line = 0; line < 192; ++line) {
            bool inside = c.firstLine >= 0 && line >= c.firstLine && line <= c.lastLine;
            ASSERT_EQ(Pixel(100, line), inside ? 7 : 0) << "y " << c.y << " line " << line;
        }
    }
}

TEST_F(SpriteTest, PatternsColumnsAndEarlyClock) {
    vdp.m_regs[1] = 0x43;  // 16 x 16, magnified
    std::fill(Ram() + 0x1800, Ram() + 0x1840, 0);
    Ram()[0x1800 + 4 * 8 + 1] = 0x80;       // pattern 4, left half, row 1
    Ram()[0x1800 + 4 * 8 + 16 + 0] = 0x01;  // right half, row 0
    Sprite(0, 0xFF, 40 + 32, 4, 0x80 | 5);  // early clock: x 40
    vdp.RenderScreen();
    EXPECT_EQ(Pixel(40, 2), 5);
    EXPECT_EQ(Pixel(41, 3), 5);
    EXPECT_EQ(Pixel(42, 2), 0);
    EXPECT_EQ(Pixel(40, 4), 0);
    EXPECT_EQ(Pixel(40 + 30, 0), 5);
    EXPECT_EQ(Pixel(40 + 31, 1), 5);

    // Columns left of the screen are skipped.
    Sprite(0, 0xFF, 4, 4, 0x80 | 5);
    vdp.RenderScreen();
    EXPECT_EQ(Pixel(0, 0), 0);
    // The early clock moves x 4 to -28, so column 30 of the sprite appears at pixel 2 while the
    // first 28 columns are cut off.
    EXPECT_EQ(Pixel(4 - 32 + 30, 0), 5);
}

TEST_F(SpriteTest, TextModesShowNoSpritesAndKeepStatus) {
    Sprite(0, 50, 50, 0, 0);
    Sprite(1, 50, 50, 0, 6);
    vdp.m_regs[1] = 0x50;
    // Two sprites lie on each other here, so any sprite work in text mode would change this value.
    vdp.m_status = 0x45;
    vdp.RenderScreen();
    EXPECT_EQ(vdp.m_status, 0x45);
}

TEST_F(SpriteTest, LargePatternNumbersStayInsideTheTable) {
    vdp.m_regs[1] = 0x42;
    vdp.m_regs[6] = 0x07;  // table at >3800: past its end lies nothing
    Ram()[0x3800 + 0x7F8] = 0xFF;  // pattern 255 row 0 (left half)
    // The right half starts 16 bytes further: >7F8 + >10 = >808, which wraps at the table length
    // >800 to offset 8.
    Ram()[0x3800 + 8] = 0xFF;      // pattern 255's right half wraps to the table's start
    Sprite(0, 0xFF, 0, 255, 9);
    vdp.RenderScreen();
    EXPECT_EQ(Pixel(0, 0), 9);
    EXPECT_EQ(Pixel(8, 0), 9);
}

}  // namespace

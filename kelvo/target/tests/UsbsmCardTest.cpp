// The USB-SM card: its windows and registers, the flash command state machine with its
// timings, status and lock bits, the RAM window, CRU lines, time, block access and the
// record.
#include <gtest/gtest.h>

#include <sstream>

#include "kelvo/target/UsbsmCard.h"
#include "kelvo/target/tests/CardTestHelpers.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/Archive.h"

namespace {

// Runs one card at CRU >1800 with a 4 MB flash image and a 1 MB RAM image. The tests send command
// words through WriteAt, run the busy time down with Tick and then compare the image bytes, the
// status and the state.
class Usbsm : public ::testing::Test {
protected:
    void SetUp() override {
        card.SetFolder(folder.Path());
        card.Init(3, "USBSM", 0x1800, 1, "UsbRom.bin", 0x400000, CChip::rom, "UsbRam.bin", 0x100000, CChip::ram);
        // Programming can only clear bits, so the flash starts with all of them set. The dirty
        // mark is reset after the fill, so a 1 found later comes from the test's own write.
        std::fill(card.m_images[0].Bytes(), card.m_images[0].Bytes() + 0x400000, 0xFF);
        card.m_images[0].m_dirty = 0;
        card.m_cruOut = 0x11;  // card on, write flash
        card.m_dip[0] = 1;
    }
    // Joins two bytes of the flash image, the lower address as the high byte. It goes past the
    // card, so read mode, page and write line have no influence.
    int Flash(int offset) {
        const std::uint8_t* b = card.m_images[0].Bytes();
        return b[offset] << 8 | b[offset + 1];
    }
    // Reads with the write line off, as the flash answers only then.
    int ReadFlash(int address) {
        const std::uint32_t cru = card.m_cruOut;
        card.m_cruOut = cru & ~0x10u;
        const int v = ReadAt(card, address);
        // Putting the saved bits back keeps the write line on for the commands that follow in the
        // same test.
        card.m_cruOut = cru;
        return v;
    }
    TempFolder folder;
    CUsbsmCard card;
};

TEST_F(Usbsm, WordProgramAndItsBusyTime) {
    // The first word becomes >03FF, so programming >1234 leaves >03FF AND >1234 = >0234. A plain
    // store would leave >1234 and be caught.
    card.m_images[0].Bytes()[0] = 0x03;
    WriteAt(card, 0x4000, 0x0040);
    WriteAt(card, 0x4000, 0x1234);
    EXPECT_EQ(Flash(0), 0x0234) << "ANDed into the first word";
    EXPECT_EQ(card.m_busyNs, 210000);
    EXPECT_EQ(card.m_images[0].m_dirty, 1);
    EXPECT_EQ(ReadFlash(0x4000), 0x00);
    // One nanosecond short of 210000 the status must still lack its ready bit >80; the single
    // nanosecond ticked below completes the time.
    card.Tick(0, 209999);
    EXPECT_EQ(ReadFlash(0x4000), 0x00);
    int in = 0;
    // Bit 4 of the card's CRU space (>1808 - >1800 = 8, two addresses per bit) gives the same
    // ready state as status bit >80.
    card.CruRead(0x1808, in, 1, 0);
    EXPECT_EQ(in, 0);  // not ready
    card.Tick(0, 1);
    EXPECT_EQ(ReadFlash(0x4000), 0x80);
    card.CruRead(0x1808, in, 1, 0);
    EXPECT_EQ(in, 1);
    // A read with the write line on is not answered.
    EXPECT_EQ(ReadAt(card, 0x4000), -1);
}

TEST_F(Usbsm, ProgramWithoutDipSwitch1OrInALockedBlock) {
    card.m_dip[0] = 0;
    WriteAt(card, 0x4000, 0x0040);
    WriteAt(card, 0x4000, 0x1234);
    EXPECT_EQ(Flash(0), 0xFFFF);
    // The refused program takes no busy time: the ready bit >80 is there at once, together with
    // the error bits >10 and >08.
    EXPECT_EQ(ReadFlash(0x4000), 0x98);
    card.m_dip[0] = 1;
    // Without this the error bits of the first refusal would still stand when the locked block is
    // tested.
    WriteAt(card, 0x4000, 0x0050);  // clear the status
    WriteAt(card, 0x4000, 0x0060);
    WriteAt(card, 0x4000, 0x0001);  // lock block 0
    EXPECT_EQ(card.m_lockBits, 1u);
    // Lets the lock operation run out first, as a busy flash would not take the program command
    // that follows.
    card.Tick(0, 64000);
    WriteAt(card, 0x4000, 0x0040);
    WriteAt(card, 0x4000, 0x0000);
    EXPECT_EQ(Flash(0), 0xFFFF);
    EXPECT_EQ(card.m_status & 0x12, 0x12);
    // Identifier reads show the lock bit of the block.
    WriteAt(card, 0x4000, 0x0090);
    EXPECT_EQ(ReadFlash(0x4004), 1);
    WriteAt(card, 0x4000, 0x0060);
    WriteAt(card, 0x4000, 0x00D0);
    EXPECT_EQ(card.m_lockBits, 0u);
    EXPECT_EQ(card.m_busyNs, 500000000);
}

TEST_F(Usbsm, IdentifierAndQueryReads) {
    WriteAt(card, 0x4000, 0x0090);
    EXPECT_EQ(ReadFlash(0x4000), 0x0089);
    EXPECT_EQ(ReadFlash(0x4002), 0x0014);
    EXPECT_EQ(ReadFlash(0x4006), 0);
    WriteAt(card, 0x4000, 0x0098);
    // Addresses count bytes and the query table counts words, so >4020 is word >10, where the
    // letters QRY start. The >16 at word >27 is the size as a power of two: 2 to the 22nd is
    // >400000, the length of the image.
    const std::pair<int, int> reads[] = {{0x4020, 0x51}, {0x4022, 0x52}, {0x4024, 0x59}, {0x4026, 0x01},
                                         {0x404E, 0x16}, {0x4058, 0x01}, {0x405A, 0x1F}, {0x407A, 0x50}, {0x4004, 0},
                                         {0x4006, 0},    {0x4080, 0},    {0x40FE, 0}};
    for (auto [address, value] : reads) EXPECT_EQ(ReadFlash(address), value) << std::hex << address;
    WriteAt(card, 0x4000, 0x00FF);
    EXPECT_EQ(ReadFlash(0x4000), 0xFFFF);
}

// The sequence is >E8, the word count minus 1, the data words at their own addresses, then >D0 to
// confirm. The address of a data word chooses its place, and words beyond the count stay erased.
TEST_F(Usbsm, BufferedProgramStoresWordsByTheirIndex) {
    WriteAt(card, 0x4000, 0x00E8);
    EXPECT_EQ(ReadFlash(0x4000), 0x80);
    WriteAt(card, 0x4000, 0x0001);
    WriteAt(card, 0x4000, 0xAAAA);
    WriteAt(card, 0x4002, 0x5555);
    WriteAt(card, 0x4000, 0x00D0);
    EXPECT_EQ(Flash(0), 0xAAAA);
    EXPECT_EQ(Flash(2), 0x5555);
    EXPECT_EQ(Flash(4), 0xFFFF);
    EXPECT_EQ(card.m_busyNs, 800000000);
    // The busy time must pass before the next >E8, or the flash would not take it.
    card.Tick(0, 800000000);
    // Sixteen words, the whole buffer.
    WriteAt(card, 0x4100, 0x00E8);
    WriteAt(card, 0x4100, 15);
    for (int i = 0; i < 16; ++i) WriteAt(card, 0x4100 + 2 * i, static_cast<std::uint16_t>(0x1000 + i));
    WriteAt(card, 0x4100, 0x00D0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Flash(0x100 + 2 * i), 0x1000 + i) << i;
    EXPECT_EQ(card.m_status & 0x30, 0);
    card.Tick(0, 800000000);
    // A count of 16 words minus 1 above 15 is a sequence error.
    WriteAt(card, 0x4000, 0x00E8);
    // >10 asks for 17 words, one more than the buffer holds. Both error bits >20 and >10 are set
    // and the sequence is left at once, without waiting for data.
    WriteAt(card, 0x4000, 0x0010);
    EXPECT_EQ(card.m_status & 0x30, 0x30);
    EXPECT_EQ(card.m_state, 0xFFu);  // the remembered read mode
}

TEST_F(Usbsm, EraseSuspendAndResume) {
    card.m_images[0].Bytes()[0x20010] = 0;
    // The flash page sits in the CRU bits from bit 5 up and counts >1000 bytes, so page >20 with
    // address >4010 gives offset >20010.
    card.m_cruOut = 0x11 | (0x20 << 5);  // page >20: offset >20000, block 1
    WriteAt(card, 0x4010, 0x0020);
    WriteAt(card, 0x4010, 0x00D0);
    EXPECT_EQ(card.m_state, 0xD0u);
    // The bytes are erased as soon as >D0 confirms; only the busy time is still to run.
    EXPECT_EQ(card.m_images[0].Bytes()[0x20010], 0xFF);
    EXPECT_EQ(card.m_eraseAddress, 0x20010u);
    // Suspending moves the remaining second from m_busyNs to m_suspendedNs and shows ready >80
    // with suspended >40. The second >D0 below moves it back and clears both bits.
    WriteAt(card, 0x4010, 0x00B0);
    EXPECT_EQ(card.m_status, 0xC0u);
    EXPECT_EQ(card.m_suspendedNs, 1000000000);
    WriteAt(card, 0x4010, 0x0070);
    EXPECT_EQ(ReadFlash(0x4010), 0xC0);
    WriteAt(card, 0x4010, 0x00D0);
    EXPECT_EQ(card.m_status & 0xC0, 0u);
    EXPECT_EQ(card.m_busyNs, 1000000000);
    // While busy only >70 is taken.
    WriteAt(card, 0x4010, 0x0090);
    EXPECT_EQ(card.m_state, 0xD0u);
}

TEST_F(Usbsm, RamWindowAndBlockAccessAcrossBothWindows) {
    // The RAM page starts at CRU bit 16, so page 2 puts address >5006 at offset >2006. The write
    // line is off here, and RAM takes the write all the same.
    card.m_cruOut = 0x01 | (2u << 16);
    WriteAt(card, 0x5006, 0x1234);
    EXPECT_EQ(ReadAt(card, 0x5006), 0x1234);
    EXPECT_EQ(card.m_images[1].Bytes()[0x2006], 0x12);
    EXPECT_EQ(card.m_images[1].m_dirty, 0);
    ByteString out;
    // Eight bytes come from flash page 0 and eight from RAM page 2. Byte 14 is address >5006, the
    // >12 written above.
    EXPECT_EQ(card.ReadBlock(out, 0, 0x4FF8, 16, -1), 16);
    ASSERT_EQ(out.size(), 16u);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[14], 0x12);
    out.clear();
    EXPECT_EQ(card.ReadBlock(out, 0, 0x5FF8, 16, -1), 8);  // clipped at >6000
    EXPECT_EQ(card.ReadBlock(out, 0, 0x6000, 4, -1), 0);
    // An explicit page: the flash page below >5000, the RAM page from there.
    card.m_images[0].Bytes()[0x3000] = 0x33;
    out.clear();
    EXPECT_EQ(card.ReadBlock(out, 0, 0x4000, 1, 3), 1);
    EXPECT_EQ(out[0], 0x33);
    // Two bytes land at the end of flash page 2 and two at the start of RAM page 2. Block writes
    // reach the flash image without a command sequence and with the write line off.
    EXPECT_EQ(card.WriteBlock(ByteString{1, 2, 3, 4}, 0, 0x4FFE, 4, 2), 4);
    EXPECT_EQ(card.m_images[0].Bytes()[0x2FFE], 1);
    EXPECT_EQ(card.m_images[1].Bytes()[0x2001], 4);
    // Pages above >4000 hand the part from >5000 to the USB device controller.
    card.m_usbDc.m_buffer[5] = 0x55;
    out.clear();
    EXPECT_EQ(card.ReadBlock(out, 0, 0x5005, 1, 0x4100), 1);
    EXPECT_EQ(out[0], 0x55);
}

// One row of the decode table: the CRU bits and an address go in, and the image with its offset
// comes out. The offset is compared only when an image is chosen.
struct DecodeCase {
    const char* what;
    std::uint32_t cru;
    int address;
    int image;  // -1 registers, -2 no answer
    std::uint32_t offset;
};

TEST_F(Usbsm, DecodeTable) {
    // CRU bit >01 switches the card on and >02 puts registers at the top of both windows. Below
    // them memory still answers: >5FEE with >03 is RAM offset >FEE.
    const DecodeCase cases[] = {
        {"off", 0x00, 0x4000, -2, 0},
        {"flash page 0", 0x01, 0x4002, 0, 2},
        {"flash page 5", 0x01 | 5u << 5, 0x4FF0, 0, 0x5FF0},
        {"flash page bit 15 ignored below 8 MB", 0x01 | 0x401u << 5, 0x4000, 0, 0x1000},
        {"flash registers", 0x03, 0x4FF0, -1, 0},
        {"RAM page 7", 0x01 | 7u << 16, 0x5FFE, 1, 0x7FFE},
        {"RAM registers", 0x03, 0x5FF4, -1, 0},
        {"not below the top", 0x03, 0x5FEE, 1, 0xFEE},
        {"nothing at >6000", 0x03, 0x6000, -2, 0},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        card.m_cruOut = c.cru;
        const int answered = card.Decode(c.address, -1);
        EXPECT_EQ(answered, c.image != -2);
        // An address the card does not answer promises nothing about m_image and m_offset, so they
        // are not compared.
        if (!answered) continue;
        EXPECT_EQ(card.m_image, c.image);
        if (c.image >= 0) {
            EXPECT_EQ(card.m_offset, c.offset);
        }
    }
}

TEST_F(Usbsm, RegistersReachTheChipsAndCountTheirTime) {
    card.m_cruOut = 0x03;  // card on, registers, SmartMedia off
    int acc = 0;
    std::uint16_t v = 0x7777;
    // With SmartMedia off the register address is answered and costs 4, but the value passed in
    // stays as it was.
    EXPECT_EQ(card.ReadWord(0x4FF0, v, &acc, 0), 1);
    EXPECT_EQ(acc, 4);
    EXPECT_EQ(v, 0x7777);
    card.m_cruOut = 0x0B;  // SmartMedia on: no card file, so the chip refuses the read
    acc = 0;
    EXPECT_EQ(card.ReadWord(0x4FF0, v, &acc, 0), -1);
    EXPECT_EQ(acc, 0);
    int in = 0;
    card.CruRead(0x180A, in, 1, 0);
    EXPECT_EQ(in, 1);
    // The USB device controller: command >B5 at >5FF6, read at >5FF4.
    acc = 0;
    // The controller takes its command from the high byte of the word, so >B5 is written as >B500.
    EXPECT_EQ(card.WriteWord(0x5FF6, 0xB500, &acc), 1);
    EXPECT_EQ(acc, 4);
    acc = 0;
    // The result 0 does not mean that no data came: the chip id >6123 arrives with its bytes
    // swapped, and no time is added.
    EXPECT_EQ(card.ReadWord(0x5FF4, v, &acc, 0), 0);
    EXPECT_EQ(v, 0x2361);
    EXPECT_EQ(acc, 0);
}

TEST_F(Usbsm, PagesInTheCruBits) {
    card.m_cruOut = 0x01;
    EXPECT_EQ(card.SetPage(0x4000, 0x123), 0);
    EXPECT_EQ(card.FlashPage(), 0x123);
    EXPECT_EQ(card.SetPage(0x5000, 0x45), 0);
    EXPECT_EQ(card.RamPage(), 0x45);
    // Page -1 changes nothing and returns the page in use; the calls above returned the page they
    // replaced, which was 0.
    EXPECT_EQ(card.SetPage(0x4000, -1), 0x123);
    EXPECT_EQ(card.m_page, 0x123);
    EXPECT_EQ(card.m_cruOut, 0x01u | 0x123u << 5 | 0x45u << 16);
}

TEST_F(Usbsm, InterruptThroughTheControllerAndResetsKeepTheCruBits) {
    card.m_usbDc.m_mode = 0x08;
    card.m_usbDc.m_interrupt = 0x10;
    // The request already shows in CRU input bit >02, but it reaches the interrupt line only when
    // output bit >04 is set.
    EXPECT_EQ(card.GetInterruptLines(), 0);  // interrupts not enabled on the card
    EXPECT_EQ(card.m_cruIn & 0x02, 0x02u);
    card.m_cruOut = 0x05;
    EXPECT_EQ(card.GetInterruptLines(), 1);
    WriteAt(card, 0x4000, 0x0090);
    card.m_lockBits = 6;
    card.m_usbDc.m_scratch = 0x4242;
    // Reset kinds 1 to 3 bring back only the read mode; the CRU bits, lock bits and scratch
    // register must survive. Kind 0, tested after the loop, does not even touch the mode.
    for (int kind : {1, 2, 3}) {
        card.m_state = 0x90;
        card.Reset(kind);
        EXPECT_EQ(card.m_state, 0xFFu);
        EXPECT_EQ(card.m_cruOut, 0x05u);
        EXPECT_EQ(card.m_lockBits, 6u);
        EXPECT_EQ(card.m_usbDc.m_scratch, 0x4242);
    }
    card.m_state = 0x90;
    card.Reset(0);
    EXPECT_EQ(card.m_state, 0x90u);
}

// The card's part, the lock bits (>00000001 00000002), the controller's chip id and host
// flag, then the SmartMedia chip's record.
const char* const kUsbsmRecord =
    "05 55 53 42 53 4D  03 00 00 00  00 18  01 00 00 00  01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "  46 00 00 00"
    "  0A 55 73 62 52 6F 6D 2E 62 69 6E  00 00 40 00  00 00 00 00"
    "  0A 55 73 62 52 61 6D 2E 62 69 6E  00 00 10 00  01 00 00 00"
    "  00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00"
    "  00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00"
    "  01 00 00 00  02 00 00 00  23 61  01 00 00 00"
    "  0A 53 6D 61 72 74 4D 65 64 69 61  00 00 00 00  00 20  02 00 00 00  00 00 00 00 00 00 00 00 00 00 00 00"
    "  00 00 00 00  46 00 00 00"
    "  00 00 00 00 00 04 00 00 00  00 00 00 00 00 04 00 00 00"
    "  00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00"
    "  00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00"
    "  01 00 00 00  00  00 00 00 00";

TEST_F(Usbsm, GoldenRecordAndApplyZeroConsumesIt) {
    // The two halves differ to pin their order in the record: the upper half 1 is stored before
    // the lower half 2, each with its low byte first.
    card.m_lockBits = 0x0000000100000002ull;
    card.m_usbDc.m_chipId = 0x6123;
    card.m_usbDc.m_hostPresent = 1;
    plat::CArchive out;
    card.Serialize(out, 1);
    EXPECT_EQ(out.Data(), Hex(kUsbsmRecord));
    ByteString bytes = Hex(kUsbsmRecord);
    // The extra byte shows where reading stops: one byte left over means that exactly the record
    // was consumed, whether it was applied or skipped.
    bytes.push_back(0x99);
    plat::CArchive skip(bytes);
    card.m_lockBits = 0;
    card.Serialize(skip, 0);
    EXPECT_FALSE(skip.Failed());
    EXPECT_EQ(skip.Remaining(), 1u);
    EXPECT_EQ(card.m_lockBits, 0u);
    plat::CArchive load(bytes);
    card.m_usbDc.m_chipId = 0;
    card.Serialize(load, 1);
    EXPECT_EQ(card.m_lockBits, 0x0000000100000002ull);
    EXPECT_EQ(card.m_usbDc.m_chipId, 0x6123);
    EXPECT_EQ(load.Remaining(), 1u);
}

TEST_F(Usbsm, TheSimulatorBuildsTheCardWithItsChips) {
    TestMachine m;
    // The cast gives null if slot 3 holds another class, and the ASSERT then ends the test before
    // the pointer is used.
    auto* usbsm = dynamic_cast<CUsbsmCard*>(m.S().Card(3));
    ASSERT_NE(usbsm, nullptr);
    EXPECT_EQ(usbsm->m_name, "USBSM");
    EXPECT_EQ(usbsm->m_smartMedia.m_name, "SmartMedia");
    EXPECT_EQ(usbsm->m_smartMedia.m_cruBase, 0x2000);
    EXPECT_EQ(usbsm->m_smartMedia.m_switchedOn, 2);
    EXPECT_EQ(m.S().m_usbsm, usbsm);
    usbsm->m_cruOut = 0x01 | 9u << 16;
    EXPECT_EQ(m.S().DevicePage(-1, 0x5000, 3), 9);
}

}  // namespace

// The USB DC page: registers, device states and the endpoint table on the simulation,
// the chip's command frames on the recorded link, and the real chip on the hook console.
#include "kelvo/devicepages/UsbdcPageModel.h"
#include "kelvo/devicepages/tests/LoopRig.h"
#include "kelvo/devicepages/tests/PageRig.h"
#include "kelvo/target/UsbDcChip.h"
#include "kelvo/target/UsbsmCard.h"

#include <gtest/gtest.h>

namespace {

using M = CUsbdcPageModel;
using Log = std::vector<std::string>;

// The PageRig base is built before these members, so S() and app are ready when chip and page are
// set up; keep chip and page as members of the derived rig. chip refers to the chip inside the
// simulated card, so a test can set registers behind the page's back and see the page's writes at
// once.
struct UsbdcRig : PageRig {
    CUsbDcChip& chip = static_cast<CUsbsmCard&>(*S().m_usbsm).m_usbDc;
    M page{*app};
};

TEST(UsbdcPageModel, LabelsAndSizeIndexes) {
    // Indexes 0 and 1 are the two directions of endpoint 0, so from index 2 on the digit is the
    // index less one: 15 gives 14, written E.
    const std::pair<int, const char*> labels[] = {{0, " >0"}, {1, " 0>"}, {2, "  1"}, {15, "  E"}};
    for (const auto& [k, text] : labels) EXPECT_EQ(M::Label(k), text) << k;
    struct Case {
        int size, limit, index;
    };
    // The result is the index of the first size that holds the request, capped at the limit. 0x70
    // is 112 bytes: with limit 15 it gets index 5 (128 bytes), with limit 3 it stops at index 3
    // (64 bytes). 16 still fits index 0, while 17 needs index 1.
    for (const Case& c : {Case{0x70, 3, 3}, Case{0x70, 15, 5}, Case{0x2000, 3, 3}, Case{0x2000, 15, 15},
                          Case{16, 3, 0}, Case{17, 15, 1}, Case{1023, 15, 15}})
        EXPECT_EQ(M::SizeIndex(c.size, c.limit), c.index) << c.size << " " << c.limit;
}

TEST(UsbdcPageModel, StackSizeKeepsTheEndpointEnabled) {
    // after: the configuration laid out; the chip keeps no configuration of a disabled
    // endpoint.
    struct Case {
        const char* what;
        int config;
        const char* typed;
        int after;
        const char* shown;
    };
    // Bit 7 of a configuration is enable, bit 6 IN, bit 5 ping-pong, bit 4 isochronous, and the
    // low four bits are the size index. Typing 70 on 0x80 gives index 3, so 0x83 and 64 bytes,
    // shown as 0040. The isochronous bit of 0x90 raises the limit to 15, so 2000 gives 0x9F and
    // 1023 bytes, 03FF. No size clears bit 7 and the index but keeps the other bits: 0xE3 becomes
    // 0x60.
    const Case cases[] = {
        {"70 on a plain endpoint", 0x80, "70", 0x83, "0040"},
        {"2000 on a plain endpoint", 0xC0, "2000", 0xC3, "0040"},
        {"2000 on an isochronous one", 0x90, "2000", 0x9F, "03FF"},
        {"an enabled IN endpoint resized", 0xE1, "10", 0xE0, "0010"},
        {"empty disables", 0xE3, "", 0x60, ""},
        {"0 disables", 0x83, "0", 0x00, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsbdcRig rig;
        rig.chip.m_endpoints[2].config = static_cast<std::uint8_t>(c.config);
        rig.page.OnSetActive();
        rig.page.m_columns[2].stackSize = c.typed;
        rig.page.OnStackSize(2);
        // pendingConfig holds the byte as it was written, even for a disabled endpoint, so the
        // whole value can be compared here; config can be compared in full only while bit 7 is
        // set.
        EXPECT_EQ(rig.chip.m_endpoints[2].pendingConfig, c.after);
        EXPECT_EQ(rig.chip.m_endpoints[2].config & 0x80, c.after & 0x80);
        if (c.after & 0x80) {
            EXPECT_EQ(rig.chip.m_endpoints[2].config, c.after);
        }
        // The field is rewritten with the size obtained, not the one asked for, and is blank once
        // the endpoint is off.
        EXPECT_EQ(rig.page.m_columns[2].stackSize, c.shown);
    }
    {
        // An unreadable size changes nothing.
        UsbdcRig rig;
        rig.chip.m_endpoints[2].config = 0x81;
        rig.page.OnSetActive();
        rig.page.m_columns[2].stackSize = "zz";
        rig.page.OnStackSize(2);
        EXPECT_EQ(rig.chip.m_endpoints[2].config, 0x81);
        // pendingConfig is still 0, which shows that no configuration was written at all; an equal
        // config alone could also come from writing 0x81 again.
        EXPECT_EQ(rig.chip.m_endpoints[2].pendingConfig, 0);
    }
    // Ping-pong and isochronous rewrite the size and keep the endpoint on.
    UsbdcRig rig;
    // Index 3 means 64 bytes for plain and isochronous endpoints alike, so the size survives both
    // changes: 0x83 gains 0x20 to become 0xA3, then 0x10 to become 0xB3.
    rig.chip.m_endpoints[3].config = 0x83;
    rig.page.OnSetActive();
    rig.page.m_columns[3].pingPong = true;
    rig.page.OnPingPong(3);
    EXPECT_EQ(rig.chip.m_endpoints[3].config, 0xA3);
    rig.page.m_columns[3].iso = true;
    rig.page.OnIso(3);
    EXPECT_EQ(rig.chip.m_endpoints[3].config, 0xB3);
    EXPECT_EQ(rig.page.m_columns[3].stackSize, "0040");
}

TEST(UsbdcPageModel, TheTableStepsByFourAndShowsDisabledEndpoints) {
    UsbdcRig rig;
    rig.page.OnSetActive();
    EXPECT_EQ(rig.page.First(), 0);
    rig.page.OnPrevious();
    EXPECT_EQ(rig.page.First(), 0);
    // Four columns show sixteen endpoints, so the first one can be 0, 4, 8 or 12. Five steps would
    // reach 20, but the table stops at 12, where column 3 is index 15.
    for (int i = 0; i < 5; ++i) rig.page.OnNext();
    EXPECT_EQ(rig.page.First(), 12);
    EXPECT_EQ(rig.page.m_columns[3].label, "  E");
    EXPECT_EQ(rig.page.m_columns[0].stackSize, "");
    EXPECT_EQ(rig.page.m_columns[0].onStack, "N/A");
    rig.page.OnPrevious();
    EXPECT_EQ(rig.page.First(), 8);
}

TEST(UsbdcPageModel, AllOnesIsTakenOnlyWhenTyped) {
    UsbdcRig rig;
    rig.chip.m_interruptEnable = 0x1234;
    rig.page.OnSetActive();
    // Text without a number has to leave the register alone, while eight typed F digits are a
    // valid value, so the handler must tell the two apart. The leading blank and the lower case
    // are accepted, and the field is then rewritten in the usual form.
    rig.page.m_intEnable = "zz";
    rig.page.OnLongWord(M::idIntEnable);
    EXPECT_EQ(rig.chip.m_interruptEnable, 0x1234u);
    rig.page.m_intEnable = " ffffffff";
    rig.page.OnLongWord(M::idIntEnable);
    EXPECT_EQ(rig.chip.m_interruptEnable, 0xFFFFFFFFu);
    EXPECT_EQ(rig.page.m_intEnable, "FFFFFFFF");
    EXPECT_TRUE(rig.page.m_columns[3].intEnabled);
}

TEST(UsbdcPageModel, DeviceStatesOnTheSimulation) {
    struct Case {
        int chosen, after;
    };
    // The state afterwards is the one the page arrives at, which need not be the one chosen: with
    // address 0x85, choices 1 and 3 end at 4, and 0 ends at 2. Each case gets its own rig because
    // a state change alters the chip.
    for (const Case c : {Case{0, 2}, Case{1, 4}, Case{3, 4}, Case{4, 4}, Case{6, 6}, Case{5, 5}, Case{7, 7}}) {
        SCOPED_TRACE(c.chosen);
        UsbdcRig rig;
        rig.chip.m_address = 0x85;
        rig.page.OnSetActive();
        rig.page.m_state = c.chosen;
        rig.page.OnState();
        EXPECT_EQ(rig.page.m_state, c.after);
    }
    UsbdcRig rig;
    rig.chip.m_address = 0x85;
    rig.page.OnSetActive();
    EXPECT_EQ(rig.page.m_state, 4);
    rig.page.m_state = 2;
    rig.page.OnState();
    // State 4 comes from bit 7 of the address register. Choosing 2 clears that bit and keeps the
    // seven address bits: 0x85 becomes 0x05.
    EXPECT_EQ(rig.chip.m_address, 0x05);
    EXPECT_EQ(rig.page.m_state, 2);
}

TEST(UsbdcPageModel, ExplainTheInterruptEnableKeepsTheEndpointBits) {
    UsbdcRig rig;
    rig.chip.m_interruptEnable = 0x00FF0F00;
    rig.page.OnSetActive();
    rig.page.Explain(M::regIntEnable, [](CRegisterBits& b) {
        EXPECT_EQ(b.m_caption[1], ">00000040  Short packets detected");
        EXPECT_FALSE(b.m_sixteenBits);
        // Only the low seven bits of the edited byte are taken: 0xC1 enters as 0x41, and the
        // endpoint bits above come through unchanged, giving 0x00FF0F41. Returning true accepts
        // the edit.
        b.m_byte = 0xC1;
        return true;
    });
    EXPECT_EQ(rig.chip.m_interruptEnable, 0x00FF0F41u);
    EXPECT_EQ(rig.page.m_intEnable, "00FF0F41");
    // Bit 0 is the success flag and the code sits above it: 5 * 2 + 1 = 0x0B.
    rig.chip.m_endpoints[0].error = 0x0B;  // code 5, successful
    rig.page.ExplainError(0, [](CRegisterBits& b) {
        EXPECT_EQ(b.m_caption[4], "}  CRC error in data packet");
        b.m_byte = 0x40;
        return true;
    });
    EXPECT_EQ(rig.chip.m_endpoints[0].error, 0x40);
    EXPECT_EQ(rig.page.m_columns[0].errorCode, "40");
}

TEST(UsbdcPageModel, ChipRegistersOnTheRecordedLink) {
    PageRig rig(CSimulator::slotPcode);
    rig.Select(2);
    M page(*rig.app);
    page.OnSetActive();
    // Opening the page sends frames of its own; they are dropped here so that the next comparison
    // sees just the frames of ReadChipRegister.
    rig.Take();
    // A 2-byte register: one word, its bytes exchanged.
    rig.link.ReplyWords({0x2361});
    EXPECT_EQ(page.ReadChipRegister(0xB5, 4), 0x6123);
    EXPECT_EQ(rig.Take(), (Log{"remote S >1802", "remote write >5FFE B5 cru >1800", "remote read >5FF4 #2 cru >1800"}));
    // A 4-byte register: the command again, a byte dropped, a second word.
    rig.link.ReplyWords({0x1234});
    rig.link.Reply({0x99});
    rig.link.ReplyWords({0x5678});
    // The first word supplies the outer bytes, 0x12 at the bottom and 0x34 at the top. After the
    // second command the byte 0x99 is thrown away, and 0x5678 goes into the middle as it stands:
    // 0x34000000 + 0x00567800 + 0x12.
    EXPECT_EQ(page.ReadChipRegister(0xC3, 8), 0x34567812);
    EXPECT_EQ(rig.Take(), (Log{"remote S >1802", "remote write >5FFE C3 cru >1800", "remote read >5FF4 #2 cru >1800",
                               "remote write >5FFE C3 cru >1800", "remote read >5FF4 #1 cru >1800",
                               "remote read >5FF4 #2 cru >1800"}));
    // Opening the page on the real console does not read the interrupt register. Until its "?"
    // does, the field holds this prompt and the ticked box says nothing about the chip.
    EXPECT_EQ(page.m_interrupts, "Click [?]");
    EXPECT_TRUE(page.m_columns[0].interrupt);
    EXPECT_FALSE(page.Enabled(M::idView));
}

// The chip of the USB-SM card in the hook console.
struct UsbdcLoop : LoopRig {
    // Null until Begin has run; the chip belongs to the hook console's card, not to this rig.
    CUsbDcChip* far = nullptr;
    void Begin() {
        Start();
        auto& card = static_cast<CUsbsmCard&>(*Console().m_usbsm);
        // The card has to be on before a page is made, since the page reads the chip as soon as it
        // becomes active.
        card.m_switchedOn = 1;
        far = &card.m_usbDc;
    }
};

TEST(UsbdcPageModel, OnTheHookConsoleTheRegistersReadAsHeld) {
    UsbdcLoop rig;
    rig.Begin();
    CUsbDcChip& chip = *rig.far;
    // The values go straight into the chip, and each differs from the others, so a field filled
    // from the wrong register would show.
    chip.m_address = 0x93, chip.m_mode = 0x09, chip.m_chipId = 0x6123, chip.m_frame = 0x0456;
    chip.m_hwConfig = 0x2341, chip.m_scratch = 0xBEEF, chip.m_dmaConfig = 0x8103, chip.m_dmaCounter = 0x0102;
    chip.m_interruptEnable = 0x00012345;
    chip.m_endpoints[2].config = 0xC3;
    chip.m_endpoints[2].error = 0x0B;
    chip.m_endpoints[2].status = 0x40;
    M page(*rig.app);
    page.OnSetActive();
    EXPECT_EQ(page.m_device, "93");
    EXPECT_EQ(page.m_mode, "09");
    EXPECT_EQ(page.m_chipId, "6123");
    EXPECT_EQ(page.m_frame, "0456");
    EXPECT_EQ(page.m_hwConfig, "2341");
    EXPECT_EQ(page.m_scratch, "BEEF");
    EXPECT_EQ(page.m_dmaConfig, "8103");
    EXPECT_EQ(page.m_dmaCount, "0102");
    EXPECT_EQ(page.m_intEnable, "00012345");
    EXPECT_EQ(page.m_state, 4);
    EXPECT_EQ(page.m_columns[2].stackSize, "0040");
    EXPECT_TRUE(page.m_columns[2].in);
    EXPECT_EQ(page.m_columns[2].errorCode, "0B");
    EXPECT_TRUE(page.m_columns[2].status[M::stPingFull]);
    EXPECT_EQ(page.m_columns[2].onStack, "N/A");
    // "Disabled" clears only bit 7 of what the chip reports.
    page.m_state = 2;
    page.OnState();
    // 0x93 less bit 7 is 0x13, so the address itself stays.
    EXPECT_EQ(chip.m_address, 0x13);
    // "Interrupts:" shows the register once its "?" read it.
    chip.m_interrupt = 0x00000480;
    // The callback returns false, as on Cancel, yet the value read is still shown. Endpoint bits
    // start at bit 8, so 0x400 is bit 10 and marks column 2. The state moves to 6 although bit 7
    // of the address is now clear.
    page.Explain(M::regInterrupts, [](CRegisterBits&) { return false; });
    EXPECT_EQ(page.m_interrupts, "00000480");
    EXPECT_EQ(page.m_state, 6);
    EXPECT_TRUE(page.m_columns[2].interrupt);
    EXPECT_FALSE(page.m_columns[1].interrupt);
}

TEST(UsbdcPageModel, OnTheHookConsoleTheSixteenConfigurationsAreRewritten) {
    UsbdcLoop rig;
    rig.Begin();
    CUsbDcChip& chip = *rig.far;
    // The conditional covers the whole of 0x80 | (k & 3), so endpoint 15 starts disabled and the
    // others run through sizes 0 to 3. A configuration written back to the wrong endpoint would
    // therefore mostly show.
    for (int k = 0; k < 16; ++k) chip.m_endpoints[k].config = static_cast<std::uint8_t>(k == 15 ? 0 : 0x80 | (k & 3));
    M page(*rig.app);
    page.OnSetActive();
    // "70" on the real chip: the first size that holds 112 bytes, 128.
    page.m_columns[2].stackSize = "70";
    page.OnStackSize(2);
    // Endpoints 0 and 1 are the chip's control endpoints, whatever is written.
    for (int k = 2; k < 16; ++k) {
        // Here the limit of 3 does not apply to a plain endpoint: 112 bytes get index 5, so 0x85,
        // where the simulation gives 0x83. The rest must come back as they were read, the disabled
        // one included.
        const int expected = k == 2 ? 0x85 : k == 15 ? 0 : 0x80 | (k & 3);
        EXPECT_EQ(chip.m_endpoints[k].pendingConfig, expected) << k;
    }
    page.m_columns[3].in = true;
    page.OnIn(3);
    // The IN bit 0x40 is added to the 0x83 that endpoint 3 already had.
    EXPECT_EQ(chip.m_endpoints[3].pendingConfig, 0xC3);
}

}  // namespace

namespace {

// Setting one endpoint's bits on the real console reads all sixteen configurations and
// writes all sixteen back, in order.
TEST(UsbdcPageModel, TheSixteenConfigurationRewriteOnTheRecordedLink) {
    PageRig rig(CSimulator::slotPcode);
    rig.Select(2);
    M page(*rig.app);
    page.OnSetActive();
    rig.Take();
    // A register's low byte arrives first, so the configuration is put in the high byte of the
    // reply word: for k = 3 the word 0x8300 is read as 0x83.
    for (int k = 0; k < 16; ++k) rig.link.ReplyWords({(0x80 | k) << 8});
    page.m_columns[0].in = true;
    page.OnIn(0);
    Log expect;
    char line[64];
    for (int k = 0; k < 16; ++k) {
        expect.push_back("remote S >1802");
        std::snprintf(line, sizeof line, "remote write >5FFE %02X cru >1800", 0x30 + k);
        expect.push_back(line);
        expect.push_back("remote read >5FF4 #2 cru >1800");
    }
    for (int k = 0; k < 16; ++k) {
        std::snprintf(line, sizeof line, "remote write >5FFE %02X cru >1800", 0x20 + k);
        expect.push_back(line);
        // Endpoint 0 is the one changed: 0x80 plus the IN bit 0x40 is 0xC0. The other fifteen
        // carry back the byte they were read with.
        std::snprintf(line, sizeof line, "remote write >5FFC %02X cru >1800", k == 0 ? 0xC0 : 0x80 | k);
        expect.push_back(line);
    }
    Log log = rig.Take();
    // Further frames may follow the rewrite, so just the first 16 * 3 + 16 * 2 = 80 are compared.
    // The test must stop here if there are fewer, because resize would otherwise pad the log with
    // empty lines.
    ASSERT_GE(log.size(), expect.size());
    log.resize(expect.size());
    EXPECT_EQ(log, expect);
}

}  // namespace

// The USB-SM page: lock bits, the flash's busy count and status, the command names, the
// SmartMedia card's flags, and the two pages on the real console.
#include "kelvo/devicepages/UsbsmPageModel.h"
#include "kelvo/devicepages/tests/LoopRig.h"
#include "kelvo/devicepages/tests/PageRig.h"
#include "kelvo/target/UsbsmCard.h"

#include <gtest/gtest.h>

namespace {

using M = CUsbsmPageModel;
using Log = std::vector<std::string>;
using plat::PromptAnswer;

// card is the card inside the simulation, so the tests can change its state without the page
// knowing and then see what a handler does with it.
struct UsbsmRig : PageRig {
    CUsbsmCard& card = static_cast<CUsbsmCard&>(*S().m_usbsm);
    M page{*app};
};

TEST(UsbsmPageModel, LockedTakesSixteenDigitsInTwoHalves) {
    struct Case {
        const char* typed;
        std::uint64_t bits;
        const char* shown;
    };
    // The last eight digits are the low half and whatever stands before them is the high half, so
    // FFFFFFFF alone fills the low half and leaves the high one zero. Blanks around the number are
    // ignored. In zz00000000 the low half is readable, but one bad half is enough to refuse the
    // whole entry.
    const Case cases[] = {
        {"1", 1, "0000000000000001"},
        {"FFFFFFFFFFFFFFFF", ~0ull, "FFFFFFFFFFFFFFFF"},
        {"FFFFFFFF", 0xFFFFFFFFull, "00000000FFFFFFFF"},
        {"ffffffff00000000", 0xFFFFFFFF00000000ull, "FFFFFFFF00000000"},
        {"  abc  ", 0xABC, "0000000000000ABC"},
        {"8000000000000000", 0x8000000000000000ull, "8000000000000000"},
        // Unreadable halves keep the bits as they were.
        {"zz", 0x1234, "0000000000001234"},
        {"zz00000000", 0x1234, "0000000000001234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        UsbsmRig rig;
        // A start value other than zero separates "kept" from "cleared" in the last two cases.
        rig.card.m_lockBits = 0x1234;
        rig.page.OnSetActive();
        rig.page.m_locked = c.typed;
        rig.page.OnLocked();
        EXPECT_EQ(rig.card.m_lockBits, c.bits);
        EXPECT_EQ(rig.page.m_locked, c.shown);
    }
}

TEST(UsbsmPageModel, BusyAndStatusKeepEachOther) {
    UsbsmRig rig;
    rig.card.m_status = 0x80;
    rig.card.m_suspendedNs = 500;
    rig.page.OnSetActive();
    // The field is hexadecimal. A busy count above zero makes the flash report not ready, so bit 7
    // of the status reads 0; setting the count to 0 brings the bit back.
    rig.page.m_busy = "1000";
    rig.page.OnBusy();
    EXPECT_EQ(rig.card.m_busyNs, 0x1000);
    EXPECT_EQ(rig.page.m_flashStatus, "00");
    rig.page.m_busy = "0";
    rig.page.OnBusy();
    EXPECT_EQ(rig.card.m_status & 0x80, 0x80u);
    EXPECT_EQ(rig.page.m_flashStatus, "80");
    // The count is set behind the page to show that the status handler clears it: a status with
    // bit 7 set cannot go with a running busy count. Bit 6 in C0 means suspended, so the 500 ns
    // stay; status 00 drops that bit and the suspended time with it.
    rig.card.m_busyNs = 77;
    rig.page.m_flashStatus = "C0";
    rig.page.OnFlashStatus();
    EXPECT_EQ(rig.card.m_busyNs, 0);
    EXPECT_EQ(rig.page.m_busy, "00000000");
    EXPECT_EQ(rig.card.m_suspendedNs, 500);
    rig.page.m_flashStatus = "00";
    rig.page.OnFlashStatus();
    EXPECT_EQ(rig.card.m_suspendedNs, 0);
    // The "?" of the status does the same.
    rig.card.m_busyNs = 99;
    rig.page.Explain(M::regFlashStatus, [](CRegisterBits& b) {
        EXPECT_EQ(b.m_caption[1], ">40  Suspended");
        b.m_byte = 0x80;
        return true;
    });
    EXPECT_EQ(rig.card.m_busyNs, 0);
    EXPECT_EQ(rig.page.m_flashStatus, "80");
}

TEST(UsbsmPageModel, CommandNames) {
    struct Case {
        bool smartMedia;
        int command;
        const char* name;
    };
    const Case cases[] = {
        {true, 0x00, ">00 Read sector from offset 000-0FF"},
        {true, 0x01, ">00 Read sector from offset 100-1FF"},
        {true, 0x12, "Unsupported command"},
        {true, 0x71, ">71 Read status (including district bits)"},
        {true, -1, "Unsupported command"},
        {false, 0x40, ">10 or >40 Write one word"},
        {false, 0xD0,
         ">D0 can be either:\n Confirm buffered write\n Confirm erase\n Resume erase\n Confirm clear lock bits"},
        {false, 0x02, "Unsupported command"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.smartMedia ? M::SmartMediaCommand(c.command) : M::FlashCommand(c.command), c.name) << c.command;
    UsbsmRig rig;
    rig.page.m_smCommand = "12";
    rig.page.NameSmartMediaCommand();
    // An empty field names no command and gets the same answer as an unknown one.
    rig.page.m_flashCommand = "";
    rig.page.NameFlashCommand();
    EXPECT_EQ(rig.Asked(), (Log{"Unsupported command", "Unsupported command"}));
}

TEST(UsbsmPageModel, SmartMediaFlagsAndWipe) {
    UsbsmRig rig;
    CSmartMediaChip& sm = rig.card.m_smartMedia;
    sm.m_flags = 0x02;
    rig.page.OnSetActive();
    rig.page.m_writeProtected = true;
    rig.page.OnWriteProtected();
    // The write protection box is bit 7 of the flags: 0x02 + 0x80 = 0x82. The other flags have to
    // survive.
    EXPECT_EQ(sm.m_flags, 0x82);
    EXPECT_EQ(rig.page.m_flags, "82");
    rig.page.Explain(M::regFlags, [](CRegisterBits& b) {
        EXPECT_EQ(b.m_byte, 0x82);
        // 0x01 leaves bit 7 out, so accepting it must also lift the protection in the chip and
        // untick the box.
        b.m_byte = 0x01;
        return true;
    });
    EXPECT_EQ(sm.m_writeProtected, 0);
    EXPECT_FALSE(rig.page.m_writeProtected);
    // These are list positions, not amounts: the first entries stand for 256 bytes and 16 pages,
    // and the third address entry for 5 cycles.
    rig.page.m_bytesPerSector = 0;
    rig.page.m_sectorsPerBlock = 0;
    rig.page.m_addressBytes = 2;
    rig.page.OnGeometry();
    EXPECT_EQ(sm.m_pageSize, 256);
    EXPECT_EQ(sm.m_pagesPerBlock, 16);
    EXPECT_EQ(sm.m_addressCycles, 5);
    // "E8EC (1 MB)" is the number before the blank.
    rig.page.m_chipId = "E8EC (1 MB)";
    rig.page.OnChipId();
    EXPECT_EQ(sm.m_chipId, 0xE8ECu);
    EXPECT_EQ(rig.page.m_chipId, "0000E8EC");
    // Asked() hands over the collected messages and empties the list; without this call, messages
    // of the earlier steps could mix with the wipe question.
    rig.Asked();
    // After No the question is the only message, so no attempt at the file was reported.
    rig.prompt.Queue(PromptAnswer::No);
    rig.page.OnWipe();
    EXPECT_EQ(rig.Asked(), Log{"This will erase the whole file. Are you sure?"});
}

TEST(UsbsmPageModel, WipeTellsWhenTheCardFileRefusesIt) {
    UsbsmRig rig;
    rig.page.OnSetActive();
    // Hexadecimal: 0x8400 is 33792 bytes, which is 64 pages of 528 bytes, 512 of data and 16
    // spare.
    rig.page.m_smSize = "8400";  // 64 pages
    rig.prompt.Queue(PromptAnswer::Yes);
    rig.page.OnChange([] { return std::string("Wipe.smc"); });
    ASSERT_TRUE(rig.card.m_smartMedia.CardOpen());
    rig.Asked();
    {
        // The limit is below the 33792 bytes of the card, so the wipe cannot write the file in
        // full. It is confined to this block: it has to be gone before the second wipe.
        FileSizeLimit limit(16384);  // a full disk
        rig.prompt.Queue(PromptAnswer::Yes);
        rig.page.OnWipe();
    }
    EXPECT_EQ(rig.Asked(), (Log{"This will erase the whole file. Are you sure?", "Cannot open file Wipe.smc"}));
    // With room again the same wipe asks its question and reports nothing more, so the failure has
    // not left the card unusable.
    rig.prompt.Queue(PromptAnswer::Yes);
    rig.page.OnWipe();
    EXPECT_EQ(rig.Asked(), Log{"This will erase the whole file. Are you sure?"});
}

TEST(UsbsmPageModel, RemoteOnlyDisablesTheCardsStateAndKeepsItsTexts) {
    UsbsmRig rig;
    rig.page.OnSetActive();
    // The text comes from the simulation. With the real console alone the page cannot learn the
    // busy count, so it disables the control and must leave the old text in place.
    const std::string busy = rig.page.m_busy;
    rig.Select(2);
    rig.page.OnSetActive();
    for (int id : {int(M::idLocked), int(M::idBusy), int(M::idFlags), int(M::idWipe), int(M::idExplainSmStatus),
                   int(M::idAddressBytes)})
        EXPECT_FALSE(rig.page.Enabled(id)) << id;
    EXPECT_TRUE(rig.page.Enabled(M::idSetSramPage));
    EXPECT_EQ(rig.page.m_busy, busy);
}

TEST(UsbsmPageModel, OnTheHookConsoleThePagesReachTheCard) {
    LoopRig rig;
    rig.Start();
    auto& far = static_cast<CUsbsmCard&>(*rig.Console().m_usbsm);
    far.m_switchedOn = 1;
    M page(*rig.app);
    page.OnSetActive();
    page.m_sramPage = "12";
    // The typed page is hexadecimal and travels over the link to the card of the hook console; far
    // is that card, not the simulated one.
    page.OnSetSramPage();
    EXPECT_EQ(far.RamPage(), 0x12);
    page.m_eepromPage = "123";
    page.OnSetEepromPage();
    EXPECT_EQ(far.FlashPage(), 0x123);
    // Both systems: the simulation takes them as well.
    rig.app->m_system = 3;
    auto& near = static_cast<CUsbsmCard&>(*rig.m.S().m_usbsm);
    page.m_sramPage = "34";
    page.OnSetSramPage();
    EXPECT_EQ(near.RamPage(), 0x34);
    EXPECT_EQ(far.RamPage(), 0x34);
}

}  // namespace

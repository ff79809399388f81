// The Disassembly window's patches on a console that runs the hook: the bytes typed into a
// row land where the row was read (a card's DSR area and page, a GROM base other than the
// first), and nowhere else; a write the console does not take says so, logs nothing and
// leaves the edit pending.
#include "kelvo/target/KarteCard.h"
#include "kelvo/windows/tests/AssmOnHookConsole.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// LI R1,>1234 / INC R1 / JMP $-2
const Bytes kTms = {0x02, 0x01, 0x12, 0x34, 0x05, 0x81, 0x10, 0xFE};
// ALL >20 / CALL >0010 / RTN / B >0010
const Bytes kGpl = {0x07, 0x20, 0x06, 0x00, 0x10, 0x00, 0x05, 0x00, 0x10};
// What other places hold, so that a stray write shows.
const Bytes kOther = {0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9};

class RemoteAssmPatch : public AssmOnHookConsole {
protected:
    void SetUp() override {
        AssmOnHookConsole::SetUp();
        if (HasFatalFailure()) return;
        // The RAMdisk at CRU >1000 and the GramKarte at >1700, as the remote system's
        // CRU table has them.
        Card(CSimulator::slotRamdisk).m_switchedOn = 1;
        Card(CSimulator::slotKarte).m_switchedOn = 1;
        model.m_lines = 2;
    }

    CCard& Card(CSimulator::Slot slot) { return *console.S().m_devices[slot]; }
    // The card's own bytes, past the console's decoding.
    Bytes At(CSimulator::Slot slot, int space, int address, int count, int page) {
        Bytes out;
        Card(slot).ReadBlock(out, space, address, count, page);
        return out;
    }
    void Put(CSimulator::Slot slot, int space, int address, const Bytes& bytes, int page) {
        ASSERT_EQ(Card(slot).WriteBlock(bytes, space, address, static_cast<int>(bytes.size()), page),
                  static_cast<int>(bytes.size()));
    }
    // Reads the rows, then types the text into the first row's "Values" cell and sets it.
    int SetValues(const std::string& text) {
        model.Fill(0);
        EXPECT_FALSE(model.m_rows.empty());
        if (model.m_rows.empty()) return -1;
        EXPECT_TRUE(commands.OpenEditor(0, CAssmCommands::cValues));
        commands.m_editText = text;
        return commands.Apply(false);
    }
};

// A TMS9900 patch through a named card (or the card at a CRU base) and a page goes to
// that card and page, as the row was read; the console's own view of the address (the
// link's card, on while the hook runs) and the card's other page keep their bytes.
TEST_F(RemoteAssmPatch, Tms9900PatchLandsOnTheCardAndPageItWasReadFrom) {
    struct Case {
        const char* what;
        int device;  // position in the device box
        const char* page;
        int address;
        int otherPage;  // a page of the card that must stay as it was, or -1
    };
    const Case cases[] = {
        {"RAMdisk, paged window", 1, "0003", 0x5800, 2},
        {"RAMdisk, DSR RAM, current page", 1, "Curr", 0x4000, -1},
        {"the card at CRU >1000", 13, "Curr", 0x4100, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int page = c.page[0] == 'C' ? -1 : std::stoi(c.page, nullptr, 16);
        Put(CSimulator::slotRamdisk, spaceCpu, c.address, kTms, page);
        if (c.otherPage >= 0) Put(CSimulator::slotRamdisk, spaceCpu, c.address, kOther, c.otherPage);
        model.m_language = CAssmModel::lang9900;
        model.m_device = c.device;
        model.m_page = c.page;
        char address[8];
        std::snprintf(address, sizeof address, "%04X", c.address);
        model.m_address = address;
        model.Fill(0);
        ASSERT_FALSE(model.m_rows.empty());
        ASSERT_EQ(model.m_rows[0].values, ">0201,>1234") << "the row shows the card's bytes";
        Bytes plain;
        console.S().ReadDeviceMemory(plain, spaceCpu, c.address, 8, 0, -1);

        SetValues("0460 A000");
        EXPECT_EQ(At(CSimulator::slotRamdisk, spaceCpu, c.address, 4, page), (Bytes{0x04, 0x60, 0xA0, 0x00}));
        EXPECT_EQ(At(CSimulator::slotRamdisk, spaceCpu, c.address + 4, 4, page), (Bytes{0x05, 0x81, 0x10, 0xFE}));
        if (c.otherPage >= 0) {
            EXPECT_EQ(At(CSimulator::slotRamdisk, spaceCpu, c.address, 9, c.otherPage), kOther);
        }
        Bytes after;
        console.S().ReadDeviceMemory(after, spaceCpu, c.address, 8, 0, -1);
        EXPECT_EQ(after, plain) << "the address as the console's program sees it";
        ASSERT_FALSE(model.m_rows.empty());
        EXPECT_EQ(model.m_rows[0].values, ">0460,>A000") << "the refill reads the patch back";
        EXPECT_TRUE(prompt.asked.empty());
    }
}

// A GPL patch goes to the GROM base (and device) that the row was read through: the
// GramKarte's second GRAM space, the first one, or a space moved to >9804; the spaces
// the patch was not for keep their bytes.
TEST_F(RemoteAssmPatch, GplPatchLandsOnTheBaseItWasReadFrom) {
    auto& karte = static_cast<CKarteCard&>(Card(CSimulator::slotKarte));
    struct Case {
        const char* what;
        int gramBase;  // the GramKarte's first space; the second is at +>20
        int device;    // position in the GPL device box: 0 "Current", 4 "GramKarte"
        const char* base;
        int written, untouched;  // the bases of the two spaces
    };
    const Case cases[] = {
        {"second space, any device", 0x9800, 0, "9820", 0x9820, 0x9800},
        {"second space, the GramKarte", 0x9800, 4, "9820", 0x9820, 0x9800},
        {"first space at >9804, the GramKarte", 0x9804, 4, "9804", 0x9804, 0x9824},
        {"first space at >9804, the base in use", 0x9804, 0, "Curr", 0x9804, 0x9824},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        karte.m_gramBase = static_cast<std::uint16_t>(c.gramBase);
        console.Put(0x83FA, {static_cast<std::uint16_t>(c.written)});
        Put(CSimulator::slotKarte, spaceGrom, 0x6000, kGpl, c.written);
        Put(CSimulator::slotKarte, spaceGrom, 0x6000, kOther, c.untouched);
        model.m_language = CAssmModel::langGpl;
        model.m_device = c.device;
        model.m_page = c.base;
        model.m_address = "6000";
        model.Fill(0);
        ASSERT_FALSE(model.m_rows.empty());
        ASSERT_EQ(model.m_rows[0].values, ">07,20") << "the row shows the space's bytes";

        SetValues("07 55");
        EXPECT_EQ(At(CSimulator::slotKarte, spaceGrom, 0x6000, 9, c.written),
                  (Bytes{0x07, 0x55, 0x06, 0x00, 0x10, 0x00, 0x05, 0x00, 0x10}));
        EXPECT_EQ(At(CSimulator::slotKarte, spaceGrom, 0x6000, 9, c.untouched), kOther);
        ASSERT_FALSE(model.m_rows.empty());
        EXPECT_EQ(model.m_rows[0].values, ">07,55");
        EXPECT_NE(w.PatchLog().find("Patch G@>6000"), std::string::npos) << w.PatchLog();
        EXPECT_TRUE(prompt.asked.empty());
    }
}

// A console that has stopped answering: the patch says so once, logs nothing, leaves the
// rows as they were read and keeps the typed text pending, so that "Set" may try again.
TEST_F(RemoteAssmPatch, AWriteTheConsoleDoesNotTakeSaysSoAndLogsNothing) {
    Put(CSimulator::slotRamdisk, spaceCpu, 0x4000, kTms, -1);
    model.m_language = CAssmModel::lang9900;
    model.m_device = 1;
    model.m_page = "Curr";
    model.m_address = "4000";
    model.Fill(0);
    ASSERT_EQ(model.m_rows.size(), 2u);
    const int timeout = remote.m_link.m_timeout;
    remote.m_link.SetSimulator(nullptr);
    remote.m_link.m_timeout = 1;
    ASSERT_TRUE(commands.OpenEditor(0, CAssmCommands::cValues));
    commands.m_editText = "0460 A000";
    EXPECT_EQ(commands.Apply(true), CAssmCommands::kRefused);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Remote system not answering");
    EXPECT_EQ(w.PatchLog().find("Patch"), std::string::npos) << w.PatchLog();
    EXPECT_EQ(At(CSimulator::slotRamdisk, spaceCpu, 0x4000, 8, -1), kTms);
    ASSERT_EQ(model.m_rows.size(), 2u) << "the rows stay as they were read";
    EXPECT_TRUE(commands.EditPending());
    EXPECT_EQ(commands.m_editText, "0460 A000");

    // A wait the user ended (Escape): said once, by the patch, and not again after it.
    prompt.asked.clear();
    remote.m_link.AskStop();
    EXPECT_EQ(commands.Apply(false), CAssmCommands::kRefused);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Remote system not answering");
    EXPECT_FALSE(remote.m_link.StopUntold());
    EXPECT_EQ(commands.Apply(false), CAssmCommands::kRefused);
    EXPECT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(w.PatchLog().find("Patch"), std::string::npos) << w.PatchLog();

    // The console back: the same "Set" lands.
    remote.m_link.SetSimulator(console.sim.get());
    remote.m_link.m_timeout = timeout;
    remote.m_link.ClearStop();
    prompt.asked.clear();
    commands.Apply(false);
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_EQ(At(CSimulator::slotRamdisk, spaceCpu, 0x4000, 4, -1), (Bytes{0x04, 0x60, 0xA0, 0x00}));
    EXPECT_NE(w.PatchLog().find("Patch >4000"), std::string::npos) << w.PatchLog();
}

}  // namespace

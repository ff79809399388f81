// Finding devices and the debugger's block and CRU access.
#include <gtest/gtest.h>

#include "kelvo/target/tests/TestMachine.h"

namespace {

// Records the pieces of block requests and answers them with their address bytes.
class PieceCard : public CCard {
public:
    // Sets the fields by which the simulator finds a device: number, name, CRU base and the switch
    // that Decode consults.
    explicit PieceCard(int id, int cruBase) {
        m_id = id;
        m_name = "PIECES";
        m_cruBase = static_cast<std::uint16_t>(cruBase);
        m_switchedOn = 1;
    }
    // Answers for 0x4000 to 0x5FFF while switched on, whatever page is asked for.
    int Decode(int address, int) override { return m_switchedOn >= 1 && address >= 0x4000 && address < 0x6000; }
    // Appends to out without clearing it, so the pieces of one request line up behind each other.
    // Each byte is the low half of its address: 0x4700 gives 0x00, 0x47FF gives 0xFF.
    int ReadBlock(ByteString& out, int space, int address, int count, int page) override {
        pieces.push_back({space, address, count, page});
        for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(address + i));
        return count;
    }
    int WriteBlock(const ByteString& data, int space, int address, int count, int page) override {
        pieces.push_back({space, address, count, page});
        // Takes the first count bytes of data, so the caller must pass a buffer that begins with
        // this piece and holds at least count bytes.
        written.insert(written.end(), data.begin(), data.begin() + count);
        return count;
    }
    struct Piece {
        int space, address, count, page;
        // Needed to compare whole vectors of pieces with EXPECT_EQ; it compares the four fields.
        bool operator==(const Piece&) const = default;
    };
    std::vector<Piece> pieces;
    ByteString written;
};

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        // The simulator takes ownership, and card is only a borrowed pointer to the device in the
        // RS232 slot. It is valid as long as that device stays installed.
        card = static_cast<PieceCard*>(m.S().InstallDevice(CSimulator::slotRs232, std::make_unique<PieceCard>(5, 0x1300)));
    }
    TestMachine m;
    PieceCard* card = nullptr;
};

TEST_F(Registry, BlockRequestsSplitAtTwoKilobyteBoundaries) {
    ByteString out{9, 9};
    // A request for no bytes still empties the buffer, which held two.
    EXPECT_EQ(m.S().ReadDeviceMemory(out, spaceCpu, 0x4700, 0, 5, -1), 0);
    EXPECT_TRUE(out.empty());

    // 0x4700 + 0x900 = 0x5000: the first piece runs 0x100 bytes up to the boundary at 0x4800, the
    // second a full 0x800.
    EXPECT_EQ(m.S().ReadDeviceMemory(out, spaceCpu, 0x4700, 0x900, 5, 3), 0x900);
    EXPECT_EQ(card->pieces, (std::vector<PieceCard::Piece>{{0, 0x4700, 0x100, 3}, {0, 0x4800, 0x800, 3}}));
    ASSERT_EQ(out.size(), 0x900u);
    EXPECT_EQ(out[0x100], 0x00);  // >4800 starts the second piece

    card->pieces.clear();
    EXPECT_EQ(m.S().ReadDeviceMemory(out, spaceCpu, 0x47FF, 1, 5, 3), 1);  // ends on the boundary
    EXPECT_EQ(card->pieces.size(), 1u);

    // Writes hand each piece its own bytes.
    card->pieces.clear();
    ByteString data(0x102);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
    // Of the 0x200 bytes asked for, data holds 0x102. One goes to 0x47FF and the remaining 0x101
    // to 0x4800; the comparison of written below shows that none is repeated or lost between the
    // pieces.
    EXPECT_EQ(m.S().WriteDeviceMemory(data, spaceCpu, 0x47FF, 0x200, 5, 3), 0x102);  // count cut to the data
    EXPECT_EQ(card->pieces, (std::vector<PieceCard::Piece>{{0, 0x47FF, 1, 3}, {0, 0x4800, 0x101, 3}}));
    EXPECT_EQ(card->written, data);

    // The console ROM: >900 bytes from >0700 come from one device in two pieces.
    EXPECT_EQ(m.S().ReadDeviceMemory(out, spaceCpu, 0x0700, 0x900, 0, -1), 0x900);
}

TEST_F(Registry, DeviceNumbersFromThirteenAreCruBases) {
    // Each number adds 0x100 to the base, starting with 13 at 0x1000. After 28 at 0x1F00 it wraps,
    // so 29 is 0x1000 again, and a base given directly comes back unchanged.
    struct { int id; int base; } ids[] = {{13, 0x1000}, {14, 0x1100}, {28, 0x1F00}, {29, 0x1000}, {0x1300, 0x1300}};
    for (auto c : ids) EXPECT_EQ(CSimulator::CruBaseOfId(c.id), c.base) << c.id;
    ByteString out;
    EXPECT_EQ(m.S().ReadDeviceMemory(out, spaceCpu, 0x4000, 2, 16, 0), 2);      // 16 is >1300
    EXPECT_EQ(m.S().ReadDeviceMemory(out, spaceCpu, 0x4000, 2, 0x1300, 0), 2);
    EXPECT_EQ(m.S().ReadDeviceMemory(out, spaceCpu, 0x4000, 2, 17, 0), 0);      // >1400: nobody
    EXPECT_EQ(m.S().ReadDeviceMemory(out, spaceCpu, 0x4000, 2, 11, 0), 0);      // P-Gram: never simulated
}

TEST_F(Registry, DeviceZeroAndPageMinusOneAreResolvedByAddress) {
    // Gives the card a page of its own, so that the 7 in the recorded piece can only have come
    // from resolving the -1.
    card->m_page = 7;
    ByteString out;
    EXPECT_EQ(m.S().ReadDeviceMemory(out, spaceCpu, 0x4000, 4, 0, -1), 4);
    EXPECT_EQ(card->pieces.back(), (PieceCard::Piece{0, 0x4000, 4, 7}));
    // The result is the device's number; base and page are optional outputs and may be null.
    EXPECT_EQ(m.S().DeviceAt(0x4000, nullptr, nullptr, -1), 5);
    int base = 0, page = 0;
    EXPECT_EQ(m.S().DeviceAt(0x8300, &base, &page, -1), 8);
    EXPECT_EQ(base, 0x0400);
    EXPECT_EQ(page, 0);
    // A null device empties the slot, so nobody answers at 0xA000 any more. A device that is
    // switched off gives the same 0.
    m.S().InstallDevice(CSimulator::slotMem32k, nullptr);
    EXPECT_EQ(m.S().DeviceAt(0xA000, nullptr, nullptr, -1), 0);
    card->m_switchedOn = 0;
    EXPECT_EQ(m.S().DeviceAt(0x4000, nullptr, nullptr, -1), 0);
}

TEST_F(Registry, GromDeviceNumbersAreDeviceIdsMinusSix) {
    ByteString groms{0xAA, 0xBB, 0xCC};
    // In GROM space the last argument is the port base and not a page. Device 2 is the console,
    // number 8 in CPU space.
    EXPECT_EQ(m.S().WriteDeviceMemory(groms, spaceGrom, 0x0100, 3, 2, 0x9800), 3);
    ByteString out;
    EXPECT_EQ(m.S().ReadDeviceMemory(out, spaceGrom, 0x0100, 3, 2, 0x9800), 3);
    EXPECT_EQ(out, groms);
    EXPECT_EQ(m.S().ReadDeviceMemory(out, spaceGrom, 0x0100, 3, 0, 0x9800), 3);  // whoever holds it
    EXPECT_EQ(out, groms);
    EXPECT_EQ(m.S().ReadDeviceMemory(out, spaceGrom, 0x0100, 3, 3, 0x9800), 0);  // no cartridge port
    EXPECT_EQ(m.S().ReadDeviceMemory(out, spaceGrom, 0x5800, 3, 0, 0x9800), 0);  // beyond the console GROMs
    // With -1 as port the base is taken from this word, so it has to be in memory before the next
    // read.
    m.Put(0x83FA, {0x9800});  // the GPL interpreter's GROM base
    EXPECT_EQ(m.S().ReadDeviceMemory(out, spaceGrom, 0x0101, 2, 2, -1), 2);
    EXPECT_EQ(out, (ByteString{0xBB, 0xCC}));
    // The same device goes by different numbers in the two spaces, so a name lookup needs the
    // space as well.
    EXPECT_EQ(m.S().GetDeviceName(2, spaceGrom), "CONSOLE");
    EXPECT_EQ(m.S().GetDeviceName(1, spaceGrom), "PCODE");
    EXPECT_EQ(m.S().GetDeviceName(8, spaceCpu), "CONSOLE");
    EXPECT_EQ(m.S().GetDeviceName(11, spaceCpu), "");
}

TEST_F(Registry, LookupsByCruBaseNameAndNumber) {
    m.AddRam();  // 32K at >2000; the cartridge port has >2000 as well
    // Where two devices share a base, the lookup settles on the 32K, number 6.
    EXPECT_EQ(m.S().DeviceFromCruBase(0x2000), 6);
    EXPECT_EQ(m.S().DeviceFromCruBase(0x0400), 8);
    EXPECT_EQ(m.S().DeviceFromCruBase(0x1300), 5);
    EXPECT_EQ(m.S().DeviceFromCruBase(0x1400), -1);
    EXPECT_EQ(m.S().GetCruBase(8), 0x0400);
    EXPECT_EQ(m.S().GetCruBase(11), -1);
    EXPECT_EQ(m.S().GetCruBase(12), -1);
    EXPECT_EQ(m.S().DeviceFromName("HRD"), 1);
    // Names are matched with their case.
    EXPECT_EQ(m.S().DeviceFromName("hrd"), -1);
    EXPECT_EQ(m.S().DeviceFromName("CONSOLE"), 8);
    EXPECT_EQ(m.S().DevicePage(-1, 0x4000, 11), -1);
    // Selects page 4 and returns the page before it, still -1 because nothing has set one. The
    // last line of the test reads the new page back and so depends on this call.
    EXPECT_EQ(m.S().DevicePage(4, 0x4000, 5), -1);  // RS232 slot: the page field
    EXPECT_EQ(m.S().GetDevicePage(0x4000, 0), 4);
}

TEST_F(Registry, DebuggerCruAccessAsksTheCruOrder) {
    EXPECT_EQ(m.S().ReadCru(0x1500, 1, 1), 0);
    EXPECT_EQ(m.S().WriteCru(0x1500, 1, 1, 1), 0);
    // CRU addresses step by 2 per bit: 0x1302 is bit 1 of the card at 0x1300, which leaves 2 in
    // m_cruOut. The return value counts the devices that took the write.
    EXPECT_EQ(m.S().WriteCru(0x1302, 1, 1, 1), 1);
    EXPECT_EQ(card->m_cruOut, 2u);
    EXPECT_EQ(m.S().ReadCru(0x1300, 16, 1), 2);
    // With 0 as the last argument the write leaves the output bits alone: the final read still
    // finds the 2 written earlier.
    EXPECT_EQ(m.S().WriteCru(0x1300, 0x8001, 16, 0), 1);
    EXPECT_EQ(m.S().ReadCru(0x1300, 16, 0), 0x8001);
    card->m_cruBase = 0x0400;  // now both it and the console answer: the later one wins
    m.S().m_console->m_cruOut = 0x0F;
    // Clears bit 0 in both devices. The console is left with 0x0E and the card with 2, so the read
    // below shows whose value is returned.
    EXPECT_EQ(m.S().WriteCru(0x0400, 0, 1, 1) , 2);
    EXPECT_EQ(m.S().ReadCru(0x0400, 4, 1), 2);  // the RS232 slot comes after the console
}

TEST_F(Registry, GromAddressCountersAreReadAndSetByPort) {
    m.S().SetGromAddress(0x1234, 0x9800);
    EXPECT_EQ(m.S().m_console->m_gromAddress, 0x1234);
    int base = 0x9800, device = 0;
    // base and device are both inputs and outputs. Here the port base finds the device, 8 is
    // filled in, and base comes back as 0x9802.
    EXPECT_EQ(m.S().GetGromAddress(&base, &device, -1), 0x1234);
    EXPECT_EQ(device, 8);
    EXPECT_EQ(base, 0x9802);
    // A base of 0 leaves the search to the device number, with the same result.
    base = 0;
    device = 8;
    EXPECT_EQ(m.S().GetGromAddress(&base, &device, -1), 0x1234);
    EXPECT_EQ(base, 0x9802);
    device = 11;
    // For device 11 the address passed in is handed back and device is kept, while device 5, which
    // has no GROMs, yields -1 and has device set to 0.
    EXPECT_EQ(m.S().GetGromAddress(&base, &device, 0x0042), 0x0042);
    EXPECT_EQ(device, 11);
    device = 5;
    EXPECT_EQ(m.S().GetGromAddress(&base, &device, 0x0042), -1);
    EXPECT_EQ(device, 0);
    m.Put(0x83FA, {0x9800});
    // A port of -1 means the base stored at 0x83FA, which is why the word is written first. The
    // read below relies on it too, with null for both outputs.
    m.S().SetGromAddress(0x0777, -1);
    EXPECT_EQ(m.S().GetGromAddress(nullptr, nullptr, -1), 0x0777);
}

}  // namespace

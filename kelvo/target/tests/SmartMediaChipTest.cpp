// The SmartMedia slot: card files created, opened and refused with their messages, the
// header, the register window's read, ID, status, program and erase sequences on the file.
#include <gtest/gtest.h>

#include <fstream>

#include "kelvo/target/SmartMediaChip.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/Archive.h"
#include "platform/UserPrompt.h"

namespace {

namespace fs = std::filesystem;

ByteString ReadFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return ByteString((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const ByteString& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

constexpr int kData = 0x4FF0, kAddress = 0x4FF2, kCommand = 0x4FF4;

class SmartMedia : public ::testing::Test {
protected:
    void SetUp() override {
        sm.SetFolder(folder.Path());
        sm.Init(0, "SmartMedia", 0x2000, 2, "", 0, CChip::none, "", 0, CChip::none);
    }
    int Cmd(int b) { return sm.WritePort(kCommand, static_cast<std::uint16_t>(b << 8), nullptr); }
    int Addr(int b) { return sm.WritePort(kAddress, static_cast<std::uint16_t>(b << 8), nullptr); }
    int Put(int b) { return sm.WritePort(kData, static_cast<std::uint16_t>(b << 8), nullptr); }
    int Get() {
        std::uint16_t v = 0x1111;
        return sm.ReadPort(kData, v, nullptr) == 1 ? v : -1;
    }
    // A created card of 64 pages (33 808 bytes).
    fs::path Created(const char* name = "Card.smc", std::int64_t size = 64 * 528) {
        sm.OpenImage(name, size);
        return folder.Path() / name;
    }
    // Read, program and erase address: column, then the row's bytes (3 cycles).
    void Page(int column, int row) {
        Addr(column);
        Addr(row & 0xFF);
        Addr(row >> 8);
    }

    TempFolder folder;
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
    CSmartMediaChip sm;
};

TEST_F(SmartMedia, CreatedCardOf16MbHasItsHeaderLengthAndErasedPages) {
    prompt.Queue(plat::PromptAnswer::Yes);
    ASSERT_EQ(sm.OpenImage("Big.smc", 0x1000000), 1);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "File does not exist. Do you wish to create it?");
    EXPECT_EQ(prompt.asked[0].buttons, plat::PromptButtons::YesNo);
    const ByteString file = ReadFile(folder.Path() / "Big.smc");
    ASSERT_EQ(file.size(), 31776u * 528 + 16);
    EXPECT_EQ(sm.m_cardLength, 31776u * 528 + 16);
    const ByteString header(file.begin(), file.begin() + 16);
    EXPECT_EQ(header, (ByteString{'S', 'M', 0x00, 0x03, 0x02, 0x20, 0xC0, 0xA5, 0x73, 0xEC, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(std::all_of(file.begin() + 16, file.end(), [](std::uint8_t b) { return b == 0xFF; }));
    // Its ID bytes, least significant first, and round again.
    Cmd(0xFF);
    Cmd(0x90);
    Addr(0x00);
    for (int expected : {0xEC00, 0x7300, 0xA500, 0xC000, 0xEC00}) EXPECT_EQ(Get(), expected);
    Cmd(0x91);
    EXPECT_EQ(Get(), 0x0000);
}

struct GeometryCase {
    std::int64_t size;
    std::uint32_t chipId;
    int cycles, pagesPerBlock, flags;
};

TEST_F(SmartMedia, GeometryByCardLength) {
    // Files without a header take the geometry of their length (sparse files: no pages
    // are written).
    const GeometryCase cases[] = {
        {0x8000000, 0xC0A578EC, 4, 32, 0x03}, {0x4000000, 0x000076EC, 4, 32, 0x03},
        {0x2000000, 0x000075EC, 3, 32, 0},    {0x1000000, 0xC0A573EC, 3, 32, 0},
        {0x800000, 0x0000E6EC, 3, 16, 0},     {0x400000, 0x0000E3EC, 3, 16, 0},
        {0x200000, 0x0000EAEC, 3, 16, 0},     {0x100000, 0x0000E8EC, 3, 16, 0},
        {0xFFFFF, 0, 3, 16, 0},
    };
    int n = 0;
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string name = "G" + std::to_string(n++) + ".smc";
        WriteFile(folder.Path() / name, ByteString{0x11});
        fs::resize_file(folder.Path() / name, static_cast<std::uintmax_t>(c.size));
        ASSERT_EQ(sm.OpenImage(name, -1), 1);
        EXPECT_EQ(sm.m_chipId, c.chipId);
        EXPECT_EQ(sm.m_addressCycles, c.cycles);
        EXPECT_EQ(sm.m_pagesPerBlock, c.pagesPerBlock);
        EXPECT_EQ(sm.m_flags, 0x40 | c.flags);
        EXPECT_EQ(sm.m_pageSize, 512);
    }
}

TEST_F(SmartMedia, OpeningMessagesAndRefusals) {
    EXPECT_EQ(sm.OpenImage("", 100), 0);
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_EQ(sm.OpenImage("Empty.smc", 0), 0);
    EXPECT_EQ(sm.OpenImage("Empty.smc", -1), 0);
    prompt.Queue(plat::PromptAnswer::No);
    EXPECT_EQ(sm.OpenImage("Empty.smc", 528), 0);
    EXPECT_EQ(sm.OpenImage("no/such/folder/X.smc", 528), 0);
    ASSERT_EQ(prompt.asked.size(), 4u);
    EXPECT_EQ(prompt.asked[0].text, "File does not exist. To create it, first specify its size.");
    EXPECT_EQ(prompt.asked[0].buttons, plat::PromptButtons::Ok);
    EXPECT_EQ(prompt.asked[2].text, "File does not exist. Do you wish to create it?");
    EXPECT_EQ(prompt.asked[3].text, "Cannot open file no/such/folder/X.smc");
    EXPECT_EQ(fs::file_size(folder.Path() / "Empty.smc"), 0u);
    EXPECT_FALSE(sm.CardOpen());
    // With no card, reads in the read states give -1 and the value 0.
    std::uint16_t v = 0x1234;
    EXPECT_EQ(sm.ReadPort(kData, v, nullptr), -1);
    EXPECT_EQ(v, 0);
}

TEST_F(SmartMedia, ARecordsCardIsMadeOnlyAfterAQuestionWithItsSizeAndWithinTheHeadersReach) {
    // The user's own card of 3 pages with its header: read at its length, whatever the
    // record says.
    ByteString mine(16 + 3 * 528, 0xFF);
    mine[0] = 'S', mine[1] = 'M', mine[3] = 3, mine[4] = 2, mine[5] = 16;
    WriteFile(folder.Path() / "Mine.smc", mine);
    using A = plat::PromptAnswer;
    struct Case {
        const char* name;
        std::uint32_t length;  // in the record
        A answer;
        std::string asked;
        bool open;
        std::intmax_t fileLength;  // -1: no file
    };
    const Case cases[] = {
        {"Huge.smc", 0x40000000, A::Ok,
         "Cannot open file Huge.smc: a SmartMedia card of 1073741872 bytes is larger than its header can describe (at "
         "most 138412048 bytes, 128 MB of data).",
         false, -1},
        {"Card.smc", 64 * 528 + 16, A::No,
         "File Card.smc does not exist. Do you wish to create it as a SmartMedia card of 33808 bytes?", false, -1},
        {"Card.smc", 64 * 528 + 16, A::Yes,
         "File Card.smc does not exist. Do you wish to create it as a SmartMedia card of 33808 bytes?", true, 33808},
        {"Mine.smc", 0x1000000, A::Ok, "", true, 16 + 3 * 528},
        // A record of a card that was never made (its size not given): no empty file either.
        {"Sizeless.smc", 0, A::Ok, "File does not exist. To create it, first specify its size.", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sm.m_present = 1;
        sm.m_fileName = c.name;
        sm.m_cardLength = c.length;
        plat::CArchive out;
        sm.Serialize(out, 1);
        prompt = plat::ScriptedPrompt();
        prompt.Queue(c.answer);
        plat::CArchive in(out.Data());
        sm.Serialize(in, 1);
        if (c.asked.empty()) {
            EXPECT_TRUE(prompt.asked.empty());
        } else {
            ASSERT_EQ(prompt.asked.size(), 1u);
            EXPECT_EQ(prompt.asked[0].text, c.asked);
        }
        EXPECT_EQ(sm.CardOpen(), c.open);
        if (c.fileLength < 0) EXPECT_FALSE(fs::exists(folder.Path() / c.name));
        else EXPECT_EQ(fs::file_size(folder.Path() / c.name), static_cast<std::uintmax_t>(c.fileLength));
    }
    EXPECT_EQ(ReadFile(folder.Path() / "Mine.smc"), mine);
    // Typed on the page, a size beyond the header's reach is refused before the question.
    prompt = plat::ScriptedPrompt();
    EXPECT_EQ(sm.OpenImage("Typed.smc", 0x10000000), 0);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_NE(prompt.asked[0].text.find("at most 138412048 bytes"), std::string::npos);
}

TEST_F(SmartMedia, ACardFileTheDiskRefusesIsNotLoadedAndStaysEmpty) {
    // The card would be 33 808 bytes; the file may not grow past 4 KB (a full disk).
    {
        FileSizeLimit limit(4096);
        prompt.Queue(plat::PromptAnswer::Yes);
        EXPECT_EQ(sm.OpenImage("Card.smc", 64 * 528), 0);
    }
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[0].text, "File does not exist. Do you wish to create it?");
    EXPECT_EQ(prompt.asked[1].text, "Cannot open file Card.smc");
    EXPECT_EQ(prompt.asked[1].buttons, plat::PromptButtons::Ok);
    EXPECT_FALSE(sm.CardOpen());
    EXPECT_EQ(sm.m_cardLength, 0u);
    EXPECT_EQ(fs::file_size(folder.Path() / "Card.smc"), 0u);
    std::uint16_t v = 0x1234;
    Cmd(0x00);
    Page(0, 0);
    EXPECT_EQ(sm.ReadPort(kData, v, nullptr), -1);
    // Once the disk takes it, the same file is made whole.
    prompt.Queue(plat::PromptAnswer::Yes);
    ASSERT_EQ(sm.OpenImage("Card.smc", 64 * 528), 1);
    EXPECT_EQ(fs::file_size(folder.Path() / "Card.smc"), 64u * 528 + 16);
}

TEST_F(SmartMedia, FormatSaysWhenTheFileRefusesItsPages) {
    prompt.Queue(plat::PromptAnswer::Yes);
    const fs::path card = Created();
    Cmd(0x80);  // program byte >12 at page 40
    Page(0, 40);
    Put(0x12);
    Cmd(0x10);
    ASSERT_EQ(ReadFile(card)[16 + 40 * 528], 0x12);
    {
        FileSizeLimit limit(16384);  // pages from about 31 on cannot be written
        EXPECT_EQ(sm.Format(), 0);
    }
    EXPECT_EQ(sm.Format(), 1);
    const ByteString file = ReadFile(card);
    ASSERT_EQ(file.size(), 64u * 528 + 16);
    EXPECT_TRUE(std::all_of(file.begin() + 16, file.end(), [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(file[1], 'M');
}

TEST_F(SmartMedia, AFileWithoutHeaderIsNeverGivenOne) {
    ByteString plain(2 * 528, 0x11);
    WriteFile(folder.Path() / "Plain.smc", plain);
    ASSERT_EQ(sm.OpenImage("Plain.smc", -1), 1);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "This file does not comprise a SmartMedia header.");
    EXPECT_EQ(sm.m_flags, 0x40);
    EXPECT_EQ(sm.m_headerSize, 0);
    EXPECT_EQ(sm.WriteHeader(), 0);
    // Clearing "no file header" on the page still writes nothing over page 0.
    sm.m_flags = 0;
    EXPECT_EQ(sm.WriteHeader(), 0);
    EXPECT_EQ(ReadFile(folder.Path() / "Plain.smc"), plain);
    // Page 0 starts at offset 0.
    Cmd(0x00);
    Page(0, 0);
    EXPECT_EQ(Get(), 0x1100);
}

TEST_F(SmartMedia, SpareAreaReadsRunIntoTheNextPage) {
    prompt.Queue(plat::PromptAnswer::Yes);
    const fs::path path = Created();
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    for (int i = 0; i < 16; ++i) {
        f.seekp(16 + 512 + i);
        f.put(static_cast<char>(i));
    }
    f.seekp(16 + 528 + 512);
    f.put(0x77);
    f.close();
    Cmd(0x50);
    Page(0, 0);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(Get(), i << 8) << i;
    EXPECT_EQ(Get(), 0x7700);
    // Plain reads run on through the spare area into the next page.
    Cmd(0x00);
    Page(0x10, 0);
    for (int i = 0x10; i < 528; ++i) Get();
    EXPECT_EQ(Get(), 0xFF00);
}

TEST_F(SmartMedia, ProgramAFullPageThenStatusAndReadBack) {
    prompt.Queue(plat::PromptAnswer::Yes);
    const fs::path path = Created();
    Cmd(0x80);
    Page(0, 3);
    for (int i = 0; i < 528; ++i) ASSERT_EQ(Put(i & 0x7F), 1);
    EXPECT_EQ(sm.m_state, 0x11);
    EXPECT_EQ(Put(0), -1);  // after a full page
    Cmd(0x10);
    Cmd(0x70);
    EXPECT_EQ(Get(), 0x8000);
    // Commands other than reset and the status reads wait while it runs.
    Cmd(0x90);
    EXPECT_EQ(sm.m_state, 0x70);
    sm.Tick(0, 199999);
    EXPECT_EQ(Get(), 0x8000);
    sm.Tick(0, 1);
    EXPECT_EQ(Get(), 0xC000);
    Cmd(0x00);
    Page(0, 3);
    for (int i = 0; i < 528; ++i) ASSERT_EQ(Get(), (i & 0x7F) << 8) << i;
    const ByteString file = ReadFile(path);
    EXPECT_EQ(file[16 + 3 * 528 + 5], 5);
    EXPECT_EQ(file[16 + 2 * 528 + 5], 0xFF);
    EXPECT_EQ(file[16 + 4 * 528], 0xFF);
}

TEST_F(SmartMedia, AShortPageIsProgrammedAndAProgramStopsAtItsPageEnd) {
    prompt.Queue(plat::PromptAnswer::Yes);
    const fs::path path = Created();
    Cmd(0x80);
    Page(0, 1);
    for (int i = 0; i < 4; ++i) Put(0x10 + i);
    Cmd(0x10);  // ends the data input
    EXPECT_EQ(sm.m_state, 0x10);
    EXPECT_EQ(sm.m_busyNs, 200000);
    sm.Tick(0, 200000);
    // A full buffer from column 520: only the 8 bytes to the page's end change.
    Cmd(0x80);
    Page(0, 2);
    for (int i = 0; i < 528; ++i) Put(0);
    sm.m_column = 520;
    Cmd(0x10);
    const ByteString file = ReadFile(path);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(file[16 + 528 + i], 0x10 + i);
    EXPECT_EQ(file[16 + 528 + 4], 0xFF);
    EXPECT_EQ(file[16 + 2 * 528 + 519], 0xFF);
    EXPECT_EQ(file[16 + 2 * 528 + 520], 0);
    EXPECT_EQ(file[16 + 2 * 528 + 527], 0);
    EXPECT_EQ(file[16 + 3 * 528], 0xFF);
    // Data bytes outside data input are refused.
    EXPECT_EQ(Put(1), -1);
    EXPECT_EQ(sm.WritePort(0x4FF6, 0x1200, nullptr), -1);
}

TEST_F(SmartMedia, AProgramWithNoDataChangesNothing) {
    // Program commands straight after the three address bytes: no byte was given, so no
    // page changes (and nothing is copied from an empty buffer).
    prompt.Queue(plat::PromptAnswer::Yes);
    const fs::path path = Created();
    const ByteString before = ReadFile(path);
    for (int command : {0x10, 0x15, 0x11}) {
        SCOPED_TRACE(command);
        sm.Tick(0, 10000000);
        Cmd(0x80);
        Page(0, 3);
        Cmd(command);
        EXPECT_EQ(ReadFile(path), before);
        sm.Tick(0, 10000000);
        Cmd(0xFF);
    }
    // The chip still programs afterwards.
    Cmd(0x80);
    Page(0, 3);
    Put(0x42);
    Cmd(0x10);
    EXPECT_EQ(ReadFile(path)[16 + 3 * 528], 0x42);
}

TEST_F(SmartMedia, DataInputEndsWithAnyProgramCommandAndNothingElse) {
    prompt.Queue(plat::PromptAnswer::Yes);
    const fs::path path = Created();
    struct Case {
        int command;
        int state;  // after it
        bool programs;
    } cases[] = {{0x70, 0x80, false}, {0x00, 0x80, false}, {0x11, 0x11, false}, {0x15, 0x15, true}, {0x10, 0x10, true}};
    int row = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        sm.Tick(0, 1000000);
        Cmd(0x80);
        Page(0, row);
        Put(0x5A);
        Cmd(c.command);
        EXPECT_EQ(sm.m_state, c.state);
        const ByteString file = ReadFile(path);
        EXPECT_EQ(file[16 + static_cast<std::size_t>(row) * 528], c.programs ? 0x5A : 0xFF);
        if (sm.m_state == 0x80) Cmd(0xFF);
        ++row;
    }
}

TEST_F(SmartMedia, EraseAWholeBlockAndClipAtTheCardEnd) {
    prompt.Queue(plat::PromptAnswer::Yes);
    const fs::path path = Created();  // 64 pages, 16 pages a block
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        const std::string zeros(64 * 528, '\0');
        f.seekp(16);
        f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    Cmd(0x60);
    Addr(16);
    Addr(0);
    Cmd(0xD0);
    EXPECT_EQ(sm.m_busyNs, 2000000);
    sm.Tick(0, 2000000);
    // From page 56 (not rounded down): 8 pages to the end, and the file does not grow.
    Cmd(0x60);
    Addr(56);
    Addr(0);
    Cmd(0xD0);
    const ByteString file = ReadFile(path);
    ASSERT_EQ(file.size(), 64u * 528 + 16);
    EXPECT_EQ(file[16 + 15 * 528 + 527], 0);
    EXPECT_EQ(file[16 + 16 * 528], 0xFF);
    EXPECT_EQ(file[16 + 31 * 528 + 527], 0xFF);
    EXPECT_EQ(file[16 + 32 * 528], 0);
    EXPECT_EQ(file[16 + 55 * 528 + 527], 0);
    EXPECT_EQ(file[16 + 56 * 528], 0xFF);
    EXPECT_EQ(file.back(), 0xFF);
}

TEST_F(SmartMedia, StatusReadsAndRefusedPorts) {
    prompt.Queue(plat::PromptAnswer::Yes);
    Created();
    sm.m_status = 0xDF;
    Cmd(0x70);
    EXPECT_EQ(Get(), 0xC100);
    Cmd(0x71);
    EXPECT_EQ(Get(), 0xDF00);
    std::uint16_t v = 0;
    EXPECT_EQ(sm.ReadPort(0x4FF2, v, nullptr), -1);
    EXPECT_EQ(sm.ReadPort(0x4FF8, v, nullptr), -1);
    Cmd(0x60);
    EXPECT_EQ(Get(), -1);
    sm.m_present = 0;
    v = 0x5555;
    EXPECT_EQ(sm.ReadPort(kData, v, nullptr), -1);
    EXPECT_EQ(v, 0x5555);
    EXPECT_EQ(Cmd(0xFF), -1);
}

TEST_F(SmartMedia, TheRecordReloadsTheCard) {
    prompt.Queue(plat::PromptAnswer::Yes);
    Created("Kept.smc");
    plat::CArchive out;
    sm.Serialize(out, 1);
    CSmartMediaChip other;
    other.SetFolder(folder.Path());
    plat::CArchive in(out.Data());
    other.Serialize(in, 1);
    EXPECT_TRUE(other.CardOpen());
    EXPECT_EQ(other.m_fileName, "Kept.smc");
    EXPECT_EQ(other.m_cardLength, 64u * 528 + 16);
    EXPECT_EQ(other.m_pagesPerBlock, 16);
    // A card that is gone: its name is emptied.
    fs::remove(folder.Path() / "Kept.smc");
    CSmartMediaChip third;
    third.SetFolder(folder.Path());
    prompt.Queue(plat::PromptAnswer::No);
    plat::CArchive again(out.Data());
    third.Serialize(again, 1);
    EXPECT_FALSE(third.CardOpen());
    EXPECT_EQ(third.m_fileName, "");
    EXPECT_EQ(third.m_cardLength, 0u);
}

TEST_F(SmartMedia, ACardFileMadeAgainFromTheRecordKeepsItsLength) {
    // Records of card files that are gone: made again (Yes), they come back as long as
    // the record says, and a length that is no whole number of pages settles at once.
    struct Case {
        std::uint32_t recorded, made;
    };
    const Case cases[] = {{0x1090, 0x1090}, {64 * 528 + 16, 64 * 528 + 16}, {1000, 2 * 528 + 16}, {5, 528 + 16}};
    for (const Case& c : cases) {
        std::uint32_t length = c.recorded;
        for (int load = 0; load < 2; ++load) {
            fs::remove(folder.Path() / "Gone.smc");
            sm.m_present = 1;
            sm.m_fileName = "Gone.smc";
            sm.m_cardLength = length;
            plat::CArchive out;
            sm.Serialize(out, 1);
            CSmartMediaChip other;
            other.SetFolder(folder.Path());
            prompt.Queue(plat::PromptAnswer::Yes);
            plat::CArchive in(out.Data());
            other.Serialize(in, 1);
            ASSERT_TRUE(other.CardOpen()) << c.recorded;
            EXPECT_EQ(other.m_cardLength, c.made) << c.recorded << " load " << load;
            EXPECT_EQ(fs::file_size(folder.Path() / "Gone.smc"), c.made) << c.recorded;
            length = other.m_cardLength;
        }
    }
}

}  // namespace

/*
 * Runs whole exports and imports against a simulated port whose far end is a CTiPeer, and checks
 * the status text, the bytes that crossed the cable and the file left on disk. Time comes from a
 * fake clock that moves 1 ms each time the handshake idles, so timeouts of seconds pass without
 * real waiting. A test prepares the file, the settings and the peer first, then calls Export or
 * Import, which work on a copy of the settings taken at that moment. Some tests drive CHandshake
 * or ProbeEcr alone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/ParportSim.h"
#include "portutils/transfer/Pc99Writer.h"
#include "TiPeer.h"
#include "portutils/transfer/Transfer.h"
#include "platform/tests/UnwritableTarget.h"

namespace fs = std::filesystem;
using namespace portio;
using Bytes = std::vector<std::uint8_t>;
using test_targets::ExpectAsItWas;
using test_targets::MakeUnwritable;
using test_targets::Unwritable;

namespace {

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// One port and one peer serve a whole test, so received bytes pile up until the test clears them.
// The port has to outlive the CTransfer objects from Make, which hold a reference to it.
class TransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("transfer_test_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        // The peer is attached before the probe, so the port accesses of the probe already let it
        // signal that it is ready.
        port.SetPeer(&peer);
        port.logging = false;
        ProbeEcr(port);  // as the dialog does when it opens
        set.m_file = (m_dir / "pc.dat").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void WriteFile(const Bytes& data) {
        std::ofstream out(set.m_file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    Bytes ReadFile() {
        std::ifstream in(set.m_file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    CTransfer Make() {
        CTransfer t(port, clock, set);
        // The callback captures the fixture, not the local t, so it still works after t is
        // returned. Without it the fake clock would stand still and a wait on a silent peer could
        // not time out.
        t.SetIdle([this] { clock.AdvanceMs(1); });
        return t;
    }
    std::string Export() { return Make().Export(); }
    std::string Import() { return Make().Import(); }

    fs::path m_dir;
    plat::SimulatedParport port;
    plat::FakeClock clock;
    CTiPeer peer;
    CTransferSettings set;
};

TEST_F(TransferTest, FileDumpExportSendsLengthThenBytes) {
    set.m_mode = FileDump;
    WriteFile({1, 2, 3, 4, 5});
    EXPECT_EQ(Export(), "Exported 5 bytes out of 5");
    EXPECT_EQ(peer.received, (Bytes{0, 0, 5, 1, 2, 3, 4, 5}));
}

TEST_F(TransferTest, BlockExportOfBigFileSendsThreeLengthBytesBigEndian) {
    set.m_mode = Program;
    Bytes data(0x10203, 0x55);
    WriteFile(data);
    EXPECT_EQ(Export(), "Exported 66051 bytes out of 66051");
    ASSERT_EQ(peer.received.size(), data.size() + 3);
    EXPECT_EQ(Bytes(peer.received.begin(), peer.received.begin() + 3), (Bytes{1, 2, 3}));
}

TEST(Handshake, EveryLinePairIsActiveLow) {
    struct Case {
        std::uint8_t outMask;
        int outPin;
        std::uint8_t inMask;
        int inPin;
    };
    // Four output lines are paired with five input lines, so the strobe line appears twice.
    // Strobe, autofeed and select-in are inverted by the port hardware and initialize is not, so
    // the idle control value depends on the line. The test therefore looks at pin levels, not at
    // register bits.
    const Case cases[] = {
        {0x01, 1, 0x80, 11}, {0x02, 14, 0x40, 10}, {0x04, 16, 0x20, 12}, {0x08, 17, 0x10, 13}, {0x01, 1, 0x08, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outPin << "/" << c.inPin);
        plat::SimulatedParport port;
        plat::FakeClock clock;
        CTiPeer ti(c.outPin, c.inPin);
        port.SetPeer(&ti);
        CHandshake hs(port, clock);
        hs.SetLines(c.outMask, c.inMask);
        hs.SetIdle([&] { clock.AdvanceMs(1); });
        hs.StartTimer();
        const std::uint8_t idle = hs.IdleControl(0x00);
        port.Write(plat::portreg::Control, idle);
        EXPECT_TRUE(port.OutputPin(c.outPin));  // idle is high
        EXPECT_EQ(hs.SendByte(0xA5, idle), 1);
        // A second byte gets through only if the first left the output line idle again, since the
        // peer stays in Took until it sees that.
        EXPECT_EQ(hs.SendByte(0x3C, idle), 1);
        EXPECT_EQ(ti.received, (Bytes{0xA5, 0x3C}));
        EXPECT_TRUE(port.OutputPin(c.outPin));
        EXPECT_FALSE(hs.TimedOut());
    }
}

TEST(Handshake, AfterTheFirstTimeoutEveryWaitThatHasToWaitFailsAtOnce) {
    plat::SimulatedParport port;
    plat::FakeClock clock;
    CTiPeer ti;
    port.SetPeer(&ti);
    CHandshake hs(port, clock);
    hs.SetIdle([&] { clock.AdvanceMs(1); });
    hs.StartTimer();
    ti.SetDelay(&clock, 6000);
    EXPECT_EQ(hs.ReceiveByte(0x20), -1);
    EXPECT_TRUE(hs.TimedOut());
    ti.SetDelay(&clock, 2);
    const auto at = clock.SteadyUs();
    // The peer would be ready in 2 ms, but the expired timer has not been started again, so the
    // wait gives up within one idle step of 1 ms.
    EXPECT_EQ(hs.SendByte(1, 0x00), 0);
    EXPECT_LE(clock.SteadyUs() - at, 1000u);
    // A new transfer arms a fresh timer (and starts from an idle output line).
    port.Write(plat::portreg::Control, 0x00);
    hs.StartTimer();
    // At least 1 ms of the peer's delay is still left here, so this send succeeds by waiting, not
    // because the peer was ready.
    EXPECT_EQ(hs.SendByte(1, 0x00), 1);
}

TEST_F(TransferTest, ExportFailuresBeforeAnyByte) {
    set.m_mode = FileDump;
    EXPECT_EQ(Export(), "Error: Can't open file on PC !");
    WriteFile({});
    EXPECT_EQ(Export(), "Error: File is empty !");
    fs::resize_file(set.m_file, 0x1000000);  // one byte more than three length bytes hold
    EXPECT_EQ(Export(), "Error: File is too big !");
    set.m_file = m_dir.string();  // a folder opens for reading but has no size to read
    EXPECT_EQ(Export(), "Error: Can't open file on PC !");
    EXPECT_EQ(Import(), "Error: Can't open file on PC !");
    EXPECT_TRUE(peer.received.empty());
}

// sent is the raw stream, with the length bytes and closing 13 of variable records; the counts in
// status cover the file's data bytes alone.
struct RecordCase {
    const char* name;
    int mode;
    const char* separator;
    long recLen;
    Bytes file;
    Bytes sent;
    const char* status;
};

TEST_F(TransferTest, RecordExports) {
    const Bytes slice80(80, 'x');
    Bytes fix = slice80;
    fix.insert(fix.end(), slice80.begin(), slice80.end());
    fix.insert(fix.end(), {'y', 'z'});
    Bytes fixSent = fix;
    // "ABCDE" with length 3 goes out as 3 A B C 13 and 2 D E 13. In the split case A, B and 13
    // fill the first record, so the 10 that follows starts the second as plain data. A lone 13 in
    // the CR+LF case is data too. A separator at the end of the file opens no further empty
    // record, and a short last slice is sent without padding.
    const RecordCase cases[] = {
        {"Dis/Var with CR", DisVar, "CR", 80, B("AB\rCD\r"), B("AB\rCD\r"), "Exported 4 bytes in 2 records"},
        {"Dis/Fix slices", DisFix, "Rec Len", 80, fix, fixSent, "Exported 162 bytes in 3 records"},
        {"Int/Var length byte first", IntVar, "", 3, B("ABCDE"), Bytes{3, 'A', 'B', 'C', 13, 2, 'D', 'E', 13},
         "Exported 5 bytes in 2 records"},
        {"CR+LF pairs only", DisFix, "CR+LF", 80, B("AB\r\nC\rD\r\n"), B("ABC\rD"), "Exported 5 bytes in 2 records"},
        {"CR+LF split by the record length", IntFix, "CR+LF", 3, B("AB\r\nC"), B("AB\r\nC"),
         "Exported 5 bytes in 2 records"},
        {"numeric separator", DisFix, "0x2C", 80, B("A,B"), B("AB"), "Exported 2 bytes in 2 records"},
        {"separator by first character", DisFix, ";x", 80, B("A;B"), B("AB"), "Exported 2 bytes in 2 records"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peer.received.clear();
        set.m_mode = c.mode;
        set.m_separator = c.separator;
        set.m_recLen = c.recLen;
        WriteFile(c.file);
        EXPECT_EQ(Export(), c.status);
        EXPECT_EQ(peer.received, c.sent);
    }
}

TEST_F(TransferTest, AppendBoxesFollowEachRecord) {
    set.m_mode = DisFix;
    set.m_separator = "LF";
    set.m_appendCr = set.m_appendLf = set.m_appendNull = true;
    WriteFile(B("A\nB\n"));
    // The separator itself is dropped; the 10 after each letter comes from the append box.
    // Appended bytes are left out of the count, hence 2 and not 8.
    EXPECT_EQ(Export(), "Exported 2 bytes in 2 records");
    EXPECT_EQ(peer.received, (Bytes{'A', 13, 10, 0, 'B', 13, 10, 0}));
}

struct StripCase {
    bool strip0to31, strip128to255;
    Bytes kept;
};

TEST_F(TransferTest, StripBoxesOnExportAndImport) {
    const Bytes payload{'A', 0xE9, 0x07, 'B'};
    const StripCase cases[] = {
        {false, true, {'A', 0x07, 'B'}},
        {true, false, {'A', 0xE9, 'B'}},
        {false, false, payload},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strip0to31 << c.strip128to255);
        set.m_strip0to31 = c.strip0to31;
        set.m_strip128to255 = c.strip128to255;
        set.m_mode = DisFix;
        set.m_recLen = 4;
        set.m_separator = "";
        peer.received.clear();
        WriteFile(payload);
        Export();
        EXPECT_EQ(peer.received, c.kept);

        // Give makes a peer a sender for good, so the import gets its own port and peer, and the
        // fixture's peer stays a receiver for the next case.
        plat::SimulatedParport in;
        CTiPeer ti;
        in.SetPeer(&ti);
        ProbeEcr(in);
        ti.Give(payload);
        CTransfer t(in, clock, set);
        t.SetIdle([this] { clock.AdvanceMs(1); });
        t.Import();
        EXPECT_EQ(ReadFile(), c.kept);
    }
}

TEST_F(TransferTest, StallingPeerEndsWithTimeoutAndCountSoFar) {
    set.m_mode = FileDump;
    WriteFile({1, 2, 3, 4, 5});
    peer.StallAfter(5);  // the length and two data bytes
    const auto start = clock.SteadyUs();
    EXPECT_EQ(Export(), "Exported 2 bytes out of 5");
    EXPECT_EQ(peer.received, (Bytes{0, 0, 5, 1, 2}));
    EXPECT_GE(clock.SteadyUs() - start, 5000u * 1000);
    // One timeout of 5 s and little more: a full wait for each of the three bytes left would take
    // 15 s.
    EXPECT_LT(clock.SteadyUs() - start, 5100u * 1000);
}

TEST_F(TransferTest, PeerThatNeverAnswersGetsNoAcknowledgment) {
    set.m_mode = DisVar;
    set.m_separator = "CR";
    WriteFile(B("AB\r"));
    // The peer pulled its ready line during SetUp, before this limit of 0 froze it. Export
    // therefore gets past the wait for ready and fails at the wait for the byte to be taken.
    peer.StallAfter(0);  // it said it was ready, then never takes the byte
    EXPECT_EQ(Export(), "No acknowledgment received !");
    EXPECT_TRUE(peer.received.empty());
    // The send failed halfway: the byte is on the lines and the output line stays active.
    EXPECT_EQ(port.DataLines(), 'A');
    EXPECT_FALSE(port.OutputPin(1));
}

TEST_F(TransferTest, TimeoutCountsPerByteNotPerTransfer) {
    set.m_mode = FileDump;
    set.m_timeout = 5000;
    WriteFile(Bytes(10, 7));
    peer.SetDelay(&clock, 3000);  // 13 bytes take 39 s in all
    EXPECT_EQ(Export(), "Exported 10 bytes out of 10");

    peer.received.clear();
    peer.SetDelay(&clock, 6000);
    EXPECT_EQ(Export(), "No acknowledgment received !");
    EXPECT_TRUE(peer.received.empty());
}

TEST_F(TransferTest, ZeroTimeoutFailsEveryWaitThatHasToWait) {
    set.m_mode = FileDump;
    // Zero means that no waiting is allowed, not that there is no limit: a peer already in the
    // wanted state still passes.
    set.m_timeout = 0;
    WriteFile({9});
    EXPECT_EQ(Export(), "Exported 1 bytes out of 1");  // the peer is always ready
    peer.SetDelay(&clock, 1);
    const auto start = clock.SteadyUs();
    EXPECT_EQ(Export(), "No acknowledgment received !");
    EXPECT_LE(clock.SteadyUs() - start, 1000u);
}

TEST_F(TransferTest, ImportBlockWritesReceivedBytesToFile) {
    set.m_mode = FileDump;
    peer.Give({0, 0, 5, 'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(Import(), "Transfered 5 bytes, written 5 bytes");
    EXPECT_EQ(ReadFile(), B("hello"));
}

TEST_F(TransferTest, ImportBlockCutShortKeepsWhatArrived) {
    set.m_mode = DiskDump;
    peer.Give({0, 0, 9, 'a', 'b'});
    // The first count is the length the peer announced, the second what reached the file, so the 7
    // missing bytes show as a difference.
    EXPECT_EQ(Import(), "Transfered 9 bytes, written 2 bytes");
    EXPECT_EQ(ReadFile(), B("ab"));
}

TEST_F(TransferTest, ImportThatReceivesNothingKeepsTheOldFile) {
    const Bytes old(40, 'o');
    for (int mode : {IntVar, FileDump, DiskDump}) {
        SCOPED_TRACE(mode);
        WriteFile(old);
        set.m_mode = mode;
        EXPECT_EQ(Import(), "No data received !");
        EXPECT_EQ(ReadFile(), old);
        // A single entry in the folder means that no temporary file was left beside the old one.
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
    }
    // Nothing received and no file before: none is made.
    fs::remove(set.m_file);
    EXPECT_EQ(Import(), "No data received !");
    EXPECT_FALSE(fs::exists(set.m_file));
}

TEST_F(TransferTest, ExportOfAFileTooBigToAnnounceIsRefusedUnread) {
    set.m_mode = FileDump;
    WriteFile({});
    // Sparse: reading it whole would ask for 64 GiB of memory.
    std::error_code ec;
    // This size is 2 to the 36th, whose low 32 bits are zero: cut to 32 bits, it would pass for an
    // empty file.
    fs::resize_file(set.m_file, std::uintmax_t{64} << 30, ec);
    if (ec) GTEST_SKIP() << "no sparse files here";
    EXPECT_EQ(Export(), "Error: File is too big !");
    EXPECT_TRUE(peer.received.empty());
}

TEST_F(TransferTest, ImportToFileThatCannotBeWrittenSaysSo) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    // /dev/full opens for writing but fails writes for lack of space, so the error is the writing
    // one and not the opening one.
    set.m_file = "/dev/full";
    set.m_mode = FileDump;
    peer.Give({0, 0, 3, 'x', 'y', 'z'});
    EXPECT_EQ(Import(), "Error: Can't write file on PC !");
}

TEST_F(TransferTest, RecordImports) {
    struct Case {
        const char* name;
        int mode;
        const char* separator;
        long recLen;
        bool appendLf;
        Bytes given;
        Bytes file;
        const char* status;
    };
    // file holds what the records become on the PC: the data, then the append bytes, then the line
    // ending of the separator. So "AB" with the LF box and CR+LF turns into A B 10 13 10. With
    // "ABCDE" in threes, the D and E left at the end are written and counted as bytes, but only
    // the full record counts as a record.
    const Case cases[] = {
        // The length byte is what counts: a 13 inside an Int/Var record is data.
        {"Int/Var trusts the length byte", IntVar, "", 80, false, Bytes{3, 'A', 13, 'B', 1, 'C'},
         Bytes{'A', 13, 'B', 'C'}, "Imported 4 bytes in 2 records"},
        {"Dis/Var ends at 13", DisVar, "LF", 80, false, B("AB\rC\r"), B("AB\r\nC\r\n"), "Imported 3 bytes in 2 records"},
        {"Dis/Fix by record length", DisFix, "CR+LF", 2, true, B("ABCD"), B("AB\n\r\nCD\n\r\n"),
         "Imported 4 bytes in 2 records"},
        {"a cut-short record counts its bytes, not itself", DisFix, "", 3, false, B("ABCDE"), B("ABCDE"),
         "Imported 5 bytes in 1 records"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::SimulatedParport in;
        CTiPeer ti;
        in.SetPeer(&ti);
        ProbeEcr(in);
        ti.Give(c.given);
        set.m_mode = c.mode;
        set.m_separator = c.separator;
        set.m_recLen = c.recLen;
        set.m_appendLf = c.appendLf;
        CTransfer t(in, clock, set);
        t.SetIdle([this] { clock.AdvanceMs(1); });
        EXPECT_EQ(t.Import(), c.status);
        EXPECT_EQ(ReadFile(), c.file);
    }
}

TEST_F(TransferTest, RecordLengthOutsideOneTo255IsRefused) {
    WriteFile(B("ABC"));
    for (long len : {0L, 256L, -1L}) {
        SCOPED_TRACE(len);
        set.m_recLen = len;
        set.m_mode = DisFix;
        EXPECT_EQ(Export(), "Error: Record length must be 1 to 255 !");
        EXPECT_EQ(Import(), "Error: Record length must be 1 to 255 !");
        set.m_mode = DisVar;
        EXPECT_EQ(Export(), "Error: Record length must be 1 to 255 !");
    }
    EXPECT_TRUE(peer.received.empty());
    EXPECT_EQ(ReadFile(), B("ABC"));  // a refused import does not truncate the file
}

TEST_F(TransferTest, SeparatorNumberThatIsNoByteIsRefused) {
    WriteFile(B("A,B"));
    set.m_separator = "300";  // its low byte would be the comma
    for (int mode : {DisVar, DisFix, IntVar, IntFix}) {
        SCOPED_TRACE(mode);
        set.m_mode = mode;
        EXPECT_EQ(Export(), "Error: Separator must be 0 to 255 !");
        EXPECT_EQ(Import(), "Error: Separator must be 0 to 255 !");
    }
    EXPECT_TRUE(peer.received.empty());
    EXPECT_EQ(ReadFile(), B("A,B"));
    // The block modes have no separator to refuse.
    set.m_mode = FileDump;
    EXPECT_EQ(Export(), "Exported 3 bytes out of 3");
}

TEST_F(TransferTest, ImportWithTrackFormatWritesImage) {
    set.m_mode = DiskDump;
    set.m_trackFormat = true;
    Bytes given{0, 1, 0x2C};  // 300 bytes
    for (int i = 0; i < 300; ++i) given.push_back(std::uint8_t(i));
    peer.Give(given);
    // 300 bytes fill sector 0 and 44 bytes of sector 1, so data index 43 there is the last
    // received byte, number 299, stored as 43, and index 44 is filler. The written count covers
    // the filled-up side.
    EXPECT_EQ(Import(), "Transfered 300 bytes, written 92160 bytes");
    const Bytes image = ReadFile();
    ASSERT_EQ(image.size(), CPc99Writer::kSideBytes);
    EXPECT_EQ(image[16 + 31], 0);
    EXPECT_EQ(image[16 + 31 + 255], 255);
    EXPECT_EQ(image[16 + 334 + 31 + 43], 43);  // byte 299 of the dump
    EXPECT_EQ(image[16 + 334 + 31 + 44], 0xE5);
}

TEST_F(TransferTest, ImportLongerThanImageDrainsTheRest) {
    set.m_mode = DiskDump;
    set.m_trackFormat = true;
    const long n = 2 * CPc99Writer::kSideData + 10;
    Bytes given{std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)};
    given.resize(std::size_t(n) + 3, 0x42);
    peer.Give(given);
    EXPECT_EQ(Import(), "Transfered 184330 bytes, written 184320 bytes");
    // The ten bytes beyond two sides are still fetched, or the peer would be left waiting with
    // data it cannot hand over. sent counts the three length bytes too.
    EXPECT_EQ(peer.sent, given.size());  // the TI-99/4A got rid of every byte
    EXPECT_EQ(fs::file_size(set.m_file), 2 * CPc99Writer::kSideBytes);
}

TEST(EcrProbe, PutsStandardModePortIntoBidirectionalMode) {
    struct Case {
        std::uint8_t ecr;
        std::uint8_t after;
    };
    // The top three bits of the ECR are the mode. 0x15 has mode 000 and becomes 001 with the low
    // five bits kept, which is 0x35. The last three cases already have another mode and stay as
    // they are.
    const Case cases[] = {{0x15, 0x35}, {0x01, 0x21}, {0x21, 0x21}, {0x61, 0x61}, {0xE1, 0xE1}};
    for (const auto& c : cases) {
        plat::SimulatedParport port;
        port.SetEcr(c.ecr);
        ProbeEcr(port);
        EXPECT_EQ(port.Read(plat::portreg::Ecr), c.after) << int(c.ecr);
    }
    plat::SimulatedParport plain;
    plain.SetHasEcp(false);
    plain.logging = true;
    ProbeEcr(plain);
    // 0xFF shows mode 111, not 000, so no write follows the one read.
    EXPECT_EQ(plain.log.size(), 1u);  // read only: an absent ECR reads 0xFF
}

}  // namespace

namespace {

// Receiving (Import) and converting a disk (Convert) into a file marked read-only, a pipe
// marked so or a folder: each refuses with its own message before any byte moves, and the
// target is as it was.  The mode is honoured as root too.
TEST_F(TransferTest, ReadOnlyTargetsAreRefusedAndKept) {
    const fs::path dump = m_dir / "dump.dsk";
    {
        // The temporary stream closes at the end of this statement, so the dump is complete on
        // disk before a conversion reads it.
        std::ofstream(dump, std::ios::binary) << std::string(92160, 'D');
    }
    struct Writer {
        const char* name;
        std::function<std::string()> run;
        const char* message;
    };
    const Writer writers[] = {
        {"receive",
         [this] {
             set.m_mode = FileDump;
             // Bytes are on offer so that an import which did open its target would have something
             // to write. A refused import takes none, so the peer's queue just grows from run to
             // run.
             peer.Give({0, 0, 3, 'x', 'y', 'z'});
             return Import();
         },
         "Error: Can't open file on PC !"},
        {"convert", [&] { return Make().Convert(dump.string()); }, "Error: Can't open output file !"},
    };
    int n = 0;
    for (const Writer& w : writers)
        for (Unwritable kind : {Unwritable::file, Unwritable::pipe, Unwritable::folder}) {
            SCOPED_TRACE(std::string(w.name) + " " + std::to_string(static_cast<int>(kind)));
            const fs::path path = m_dir / ("target" + std::to_string(n++));
            MakeUnwritable(path, kind);
            set.m_file = path.string();
            EXPECT_EQ(w.run(), w.message);
            ExpectAsItWas(path, kind);
        }
}

}  // namespace

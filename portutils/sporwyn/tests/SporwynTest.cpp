/*
 * Drives the Sporwyn dialogs as a user would, against a simulated parallel port and a simulated
 * TI-99/4A, so it needs no hardware. The fixture hooks the port factory before it builds the
 * dialog, because the dialog opens its port while it is being built. The tests find widgets by
 * object name, click them, and check the status line, the bytes the peer received and the files in
 * a temporary folder. Swapping the peer on the shared simulator decides who answers the next
 * transfer.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "TiPeer.h"
#include "kelvo/ui/tests/AboutBox.h"
#include "kelvo/ui/tests/TabChain.h"
#include "kelvo/ui/tests/TextFit.h"
#include "platform/ParportSim.h"
#include "portutils/sporwyn/CommSetupDlg.h"
#include "portutils/sporwyn/ConvertDlg.h"
#include "portutils/sporwyn/TransferDlg.h"
#include "portutils/transfer/Pc99Writer.h"

using namespace sporwyn;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The factory must hand out a port that its taker owns and destroys. This thin forwarder can be
// destroyed at will, while the simulator behind it stays in the fixture with its registers and its
// peer.
class SharedPort : public plat::ParallelPort {
public:
    explicit SharedPort(plat::SimulatedParport& sim) : m_sim(sim) {}
    std::uint16_t Base() const override { return m_sim.Base(); }
    std::uint8_t Read(unsigned o) override { return m_sim.Read(o); }
    void Write(unsigned o, std::uint8_t v) override { m_sim.Write(o, v); }
    bool Reaches(unsigned o) const override { return m_sim.Reaches(o); }
    std::string Describe() const override { return m_sim.Describe(); }

private:
    // Not owned: the simulator must outlive every port the factory made from it.
    plat::SimulatedParport& m_sim;
};

class SporwynTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt allows one application object per process, so a later suite reuses the one that
        // exists.
        if (!qApp) {
            // QApplication keeps references to argc and argv for its whole life, so they are
            // static rather than locals of this function.
            static int argc = 1;
            static char name[] = "sporwyn_tests";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("sporwyn_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        port.SetPeer(&peer);
        // Must be in place before the dialog is built below, since the dialog asks for its first
        // port in its constructor.
        plat::SetParportFactory([this](std::uint16_t base) {
            opened.push_back(base);
            return std::make_unique<SharedPort>(port);
        });
        dlg = std::make_unique<CTransferDlg>();
    }
    void TearDown() override {
        // The dialog goes first because its port refers to the simulator. The factory is cleared
        // next, since its lambda holds this fixture's address and must not outlive it.
        dlg.reset();
        plat::SetParportFactory({});
        fs::remove_all(dir);
    }
    // Looks a child widget up by type and object name. A fatal assertion cannot be used in a
    // function that returns a value, so a missing widget is reported by name and null is returned.
    template <class W>
    W* Find(const char* name) {
        W* w = dlg->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    std::string PcFile(const Bytes& content) {
        const auto p = (dir / "pc.dat").string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is used. Each call replaces the content of the same
        // pc.dat.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(content.data()),
                                                 std::streamsize(content.size()));
        return p;
    }

    fs::path dir;
    plat::SimulatedParport port;
    CTiPeer peer;
    // Base addresses in the order in which the dialog opened them.
    std::vector<std::uint16_t> opened;
    std::unique_ptr<CTransferDlg> dlg;
};

TEST_F(SporwynTest, StartsWithDefaultsAndProbesEcr) {
    const auto s = dlg->Settings();
    EXPECT_EQ(s.m_port, 0x378);
    EXPECT_EQ(s.m_timeout, 5000u);
    EXPECT_EQ(s.m_outMask, 0x01);
    EXPECT_EQ(s.m_inMask, 0x80);
    EXPECT_EQ(s.m_recLen, 80);
    EXPECT_EQ(s.m_separator, "");
    // Exactly one open at start: a second entry would mean that the port was opened twice.
    EXPECT_EQ(opened, std::vector<std::uint16_t>{0x378});
    EXPECT_EQ(port.EcrMode(), 1);
    EXPECT_EQ(dlg->StatusText(), "Use Vostrel on the TI-99/4A");
}

TEST_F(SporwynTest, CarriesItsProgramIconAndSpellsItsHandshakeLines) {
    EXPECT_FALSE(dlg->windowIcon().isNull());
    CCommSetupDlg setup(dlg.get());
    QStringList labels;
    for (QLabel* l : setup.findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("Handshake_Out:"));
    EXPECT_TRUE(labels.contains("Handshake_In:"));
}

TEST_F(SporwynTest, TabFollowsTheLayout) {
    dlg->show();
    // Lets Qt apply the layout, because the widgets' positions are only final after the show
    // events have been handled.
    QApplication::processEvents();
    ExpectReadingOrder(dlg.get());
    CCommSetupDlg setup(dlg.get());
    setup.show();
    QApplication::processEvents();
    ExpectReadingOrder(&setup);
}

TEST_F(SporwynTest, ConvertShowsAWholeSourcePath) {
    CConvertDlg convert(dlg.get());
    convert.show();
    QApplication::processEvents();
    auto* source = convert.findChild<QLineEdit*>("source");
    ASSERT_NE(source, nullptr);
    const QString path = "/home/someone/ti99/disks/GAMES-DISK-1.dsk";
    EXPECT_GE(source->width(), source->fontMetrics().horizontalAdvance(path)) << source->width();
}

TEST_F(SporwynTest, ModeChangesEnableControlsAndShowHints) {
    struct Case {
        int mode;
        bool records, track;
        const char* hint;
    };
    // Mode 0 comes last on purpose. The dialog starts in it, and setting a combo box to the index
    // it already has emits no signal, so only the step from 6 to 0 really tests it.
    const Case cases[] = {
        {1, false, false, "Use Ambrin on the TI-99/4A"},
        {2, true, false, "Transfer data through PIO in (Extended) Basic"},
        {5, true, false, "Transfer data through PIO in (Extended) Basic"},
        {6, false, false, "Use Ambrin on the TI-99/4A"},
        {0, false, true, "Use Vostrel on the TI-99/4A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Find<QComboBox>("mode")->setCurrentIndex(c.mode);
        EXPECT_EQ(Find<QCheckBox>("stripCr")->isEnabled(), c.records);
        EXPECT_EQ(Find<QLineEdit>("recLen")->isEnabled(), c.records);
        EXPECT_EQ(Find<QComboBox>("separator")->isEnabled(), c.records);
        EXPECT_EQ(Find<QCheckBox>("trackFormat")->isEnabled(), c.track);
        EXPECT_EQ(dlg->StatusText(), c.hint);
    }
}

// No text of the program cut short: the transfer dialog in every mode with each of its
// hints, the set-up dialog and the convert dialog.
TEST_F(SporwynTest, EveryDialogShowsItsTextsWhole) {
    // The dialogs are built anew for each font, so that their layouts are computed with it. The
    // fatal assertion inside leaves only the lambda, that is, the round of the current font.
    textfit::InEveryFont([](const std::string& font) {
        CTransferDlg transfer;
        transfer.show();
        QApplication::processEvents();
        auto* mode = transfer.findChild<QComboBox*>("mode");
        ASSERT_NE(mode, nullptr);
        for (int i = 0; i < mode->count(); ++i) {
            mode->setCurrentIndex(i);
            QApplication::processEvents();
            textfit::ExpectTextsFit(&transfer, font + ", transfer " + mode->itemText(i).toStdString());
        }
        CCommSetupDlg setup(&transfer);
        setup.show();
        QApplication::processEvents();
        textfit::ExpectTextsFit(&setup, font + ", set-up");
        CConvertDlg convert(&transfer);
        convert.show();
        QApplication::processEvents();
        textfit::ExpectTextsFit(&convert, font + ", convert");
    });
}

// The About box names the program and its version beside the program's icon, wide enough
// for its title.
TEST_F(SporwynTest, TheAboutBoxShowsItsWholeTitle) {
    dlg->show();
    ExpectAboutBox(*dlg, "&About Sporwyn...", "About Sporwyn", "Sporwyn Version 1.0");
}

TEST_F(SporwynTest, TrackBoxTurnsExportIntoConvertInDiskDumpOnly) {
    QPushButton* exp = Find<QPushButton>("export");
    QCheckBox* track = Find<QCheckBox>("trackFormat");
    track->click();
    EXPECT_EQ(exp->text(), "Convert");
    Find<QComboBox>("mode")->setCurrentIndex(1);
    EXPECT_FALSE(track->isEnabled());
    // The tick survives while the box is disabled. That is why returning to mode 0 brings
    // "Convert" back without another click.
    EXPECT_TRUE(track->isChecked());
    EXPECT_EQ(exp->text(), "Export");
    Find<QComboBox>("mode")->setCurrentIndex(0);
    EXPECT_EQ(exp->text(), "Convert");
    track->click();
    EXPECT_EQ(exp->text(), "Export");
}

TEST_F(SporwynTest, SetupDialogReadsPortTimeoutAndLines) {
    CCommSetupDlg setup;
    setup.Load(dlg->Comm());
    EXPECT_EQ(setup.m_portField->currentText(), "0x378");
    // The field holds seconds and the settings milliseconds: 5000 is shown as 5.
    EXPECT_EQ(setup.m_timeoutField->text(), "5");
    EXPECT_EQ(setup.m_outLine->currentText(), "#1 (Strobe)");
    EXPECT_EQ(setup.m_inLine->currentText(), "#11 (Busy)");

    struct Case {
        const char* port;
        const char* timeout;
        std::uint16_t base;
        unsigned ms;
    };
    // Decimal and hexadecimal are both read: 888 is 0x378. A number that fits an int keeps its low
    // 16 bits, so 0x10278 becomes 0x278 and -1 becomes 0xFFFF. Text that is no number leaves the
    // base at 0x3BC, and a time-out of "x" or "-1" leaves 5000 ms.
    const Case cases[] = {
        {"888", "2", 0x378, 2000}, {"0x278", "0", 0x278, 0}, {"lpt", "x", 0x3BC, 5000}, {"0x3bc", "-1", 0x3BC, 5000},
        {"0x10278", "1", 0x278, 1000}, {"-1", "1", 0xFFFF, 1000}, {"2147483647", "1", 0xFFFF, 1000},
        // A number too large for an int is no number: the base stays.
        {"4294967296", "1", 0x3BC, 1000}, {"99999999999999999999", "1", 0x3BC, 1000},
        {"-2147483649", "1", 0x3BC, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        // Fresh settings for each case, so that a refused field shows its starting value and not
        // what the case before stored.
        portio::CTransferSettings s;
        s.m_port = 0x3BC;
        setup.m_portField->setEditText(c.port);
        setup.m_timeoutField->setText(c.timeout);
        // Index 2 must store control bit 2, mask 0x04, and index 4 of the input list status bit 3,
        // mask 0x08.
        setup.m_outLine->setCurrentIndex(2);
        setup.m_inLine->setCurrentIndex(4);
        setup.Store(s);
        EXPECT_EQ(s.m_port, c.base);
        EXPECT_EQ(s.m_timeout, c.ms);
        EXPECT_EQ(s.m_outMask, 0x04);
        EXPECT_EQ(s.m_inMask, 0x08);
    }
}

TEST_F(SporwynTest, AcceptedSetupOpensNewBaseAndProbesAgain) {
    portio::CTransferSettings s = dlg->Comm();
    s.m_port = 0x278;
    // Puts the register back to mode 0, so the mode 1 expected below can only come from a second
    // probe.
    port.SetEcr(0x00);
    dlg->ApplySetup(s);
    EXPECT_EQ(opened, (std::vector<std::uint16_t>{0x378, 0x278}));
    EXPECT_EQ(port.EcrMode(), 1);
}

TEST_F(SporwynTest, ExportAndImportThroughTheDialog) {
    Find<QLineEdit>("file")->setText(QString::fromStdString(PcFile({1, 2, 3, 4, 5})));
    Find<QComboBox>("mode")->setCurrentIndex(1);
    Find<QPushButton>("export")->click();
    EXPECT_EQ(dlg->StatusText(), "Exported 5 bytes out of 5");
    // Three length bytes, high byte first, precede the data: 5 is sent as 0, 0, 5.
    EXPECT_EQ(peer.received, (Bytes{0, 0, 5, 1, 2, 3, 4, 5}));

    CTiPeer sender;
    port.SetPeer(&sender);
    sender.Give({0, 0, 3, 'x', 'y', 'z'});
    Find<QPushButton>("import")->click();
    EXPECT_EQ(dlg->StatusText(), "Transfered 3 bytes, written 3 bytes");
    std::ifstream in((dir / "pc.dat").string(), std::ios::binary);
    // The import went into the file that was exported before. Comparing the whole content shows
    // that none of the old five bytes is left behind the new three.
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), (Bytes{'x', 'y', 'z'}));
}

// Reads the second number of Linux's statm, the resident size in pages, not bytes. It gives 0 when
// the file cannot be read.
long ResidentPages() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident;
}

TEST_F(SporwynTest, RepeatedTransfersOnTheSimulatedPortKeepTheProcessFromGrowing) {
    // Each round: an export the TI-99/4A stops answering (the handshake polls the port
    // until the timeout), then an import.  The port keeps no record of the polling.
    portio::CTransferSettings s = dlg->Comm();
    // Shortens each stall from 5 seconds to 200 ms, since every round waits one out.
    s.m_timeout = 200;
    dlg->ApplySetup(s);
    Find<QComboBox>("mode")->setCurrentIndex(1);
    long afterFirst = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        // Written again each round, because the import at the end of the round before replaced it
        // with three bytes.
        Find<QLineEdit>("file")->setText(QString::fromStdString(PcFile({1, 2, 3, 4, 5})));
        CTiPeer stalled;
        // A complete export takes eight bytes, three for the length and five of data, so a peer
        // that stops after two ends it early.
        stalled.StallAfter(2);
        port.SetPeer(&stalled);
        Find<QPushButton>("export")->click();
        EXPECT_NE(dlg->StatusText(), "Exported 5 bytes out of 5");
        CTiPeer sender;
        port.SetPeer(&sender);
        sender.Give({0, 0, 3, 'x', 'y', 'z'});
        Find<QPushButton>("import")->click();
        EXPECT_EQ(dlg->StatusText(), "Transfered 3 bytes, written 3 bytes");
        // Both peers of this round are locals about to be destroyed, so the port is given back the
        // fixture's peer, which lives on.
        port.SetPeer(&peer);
        // The baseline is taken after one full round, so that memory allocated once on first use
        // does not count as growth.
        if (round == 0) afterFirst = ResidentPages();
    }
    EXPECT_TRUE(port.log.empty());
    const long grown = (ResidentPages() - afterFirst) * ::sysconf(_SC_PAGESIZE);
    // 16L << 20 is 16 MiB, which leaves room for the allocator's own ups and downs.
    EXPECT_LT(grown, 16L << 20) << grown << " bytes more after nine more rounds";
}

TEST_F(SporwynTest, RecordLengthFieldOutsideRangeIsRefused) {
    Find<QLineEdit>("file")->setText(QString::fromStdString(PcFile({'A'})));
    Find<QComboBox>("mode")->setCurrentIndex(3);
    // 0 and 256 lie just outside the range of 1 to 255. The file exists and holds a byte, because
    // an unreadable file would be reported before the record length is checked.
    for (const char* text : {"0", "256", "abc"}) {
        Find<QLineEdit>("recLen")->setText(text);
        Find<QPushButton>("export")->click();
        EXPECT_EQ(dlg->StatusText(), "Error: Record length must be 1 to 255 !") << text;
    }
    EXPECT_TRUE(peer.received.empty());
}

TEST_F(SporwynTest, ConvertAsksForSourceAndWritesImage) {
    const auto source = (dir / "dump.dsk").string();
    // 92160 bytes are 40 tracks of 9 sectors of 256 bytes, exactly one side, so the image must
    // have the size of one side too.
    std::ofstream(source, std::ios::binary) << std::string(92160, 'D');
    const auto image = (dir / "disk.pc99").string();
    Find<QLineEdit>("file")->setText(QString::fromStdString(image));
    Find<QCheckBox>("trackFormat")->click();
    bool asked = false;
    dlg->m_askSource = [&](QString& s) {
        asked = true;
        s = QString::fromStdString(source);
        return true;
    };
    Find<QPushButton>("export")->click();
    EXPECT_TRUE(asked);
    EXPECT_EQ(dlg->StatusText(), "Formatted 92160 bytes out of 92160 bytes");
    EXPECT_EQ(fs::file_size(image), portio::CPc99Writer::kSideBytes);
    // Converting works from file to file; nothing may go out on the port.
    EXPECT_TRUE(peer.received.empty());

    dlg->m_askSource = [](QString&) { return false; };  // Cancel does nothing
    Find<QPushButton>("export")->click();
    EXPECT_EQ(dlg->StatusText(), "Formatted 92160 bytes out of 92160 bytes");
}

TEST_F(SporwynTest, ScreenshotOfMainWindow) {
    Find<QLineEdit>("file")->setText("/home/ti/disk1.dsk");
    dlg->show();
    QApplication::processEvents();
    // Saving a picture does not create missing folders, so the folder is made first.
    QDir().mkpath(SCREENSHOT_DIR);
    EXPECT_TRUE(dlg->grab().save(SCREENSHOT_DIR "/sporwyn.png"));
}

}  // namespace

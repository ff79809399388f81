/*
 * Drives the Quorin sheet through its widgets and checks the port registers and the texts that
 * result. The fixture keeps one simulated port per base address and installs a factory that wraps
 * it in a forwarding proxy, so the test and the program work on the same registers and the same
 * access log. The sheet is built on first use, which gives a test time to preset registers or to
 * put in another factory. After that a test clicks, types, or calls OnTimer() by hand, then looks
 * at the log, the latches or the controls.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>

#include "kelvo/ui/tests/AboutBox.h"
#include "kelvo/ui/tests/TabChain.h"
#include "kelvo/ui/tests/TextFit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <map>
#include <memory>

#include "platform/ParportSim.h"
#include "portutils/quorin/QuorinSheet.h"

using namespace quorin;
namespace reg = plat::portreg;

namespace {

// Hands the application a view of one simulated port per base, so a test can look at
// the port after the program has opened it again for a new base.
class ProxyPort : public plat::ParallelPort {
public:
    // Holds a reference and owns nothing, so the simulated port has to outlive the program's port
    // object. Destroying a proxy leaves the registers and the log as they were.
    explicit ProxyPort(plat::SimulatedParport& sim) : m_sim(sim) {}
    std::uint16_t Base() const override { return m_sim.Base(); }
    std::uint8_t Read(unsigned o) override { return m_sim.Read(o); }
    void Write(unsigned o, std::uint8_t v) override { m_sim.Write(o, v); }
    void Write16(unsigned o, std::uint16_t v) override { m_sim.Write16(o, v); }
    void Write32(unsigned o, std::uint32_t v) override { m_sim.Write32(o, v); }
    bool Reaches(unsigned o) const override { return m_sim.Reaches(o); }
    std::string Describe() const override { return m_sim.Describe(); }

private:
    plat::SimulatedParport& m_sim;
};

class QuorinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QApplication keeps a reference to argc and uses argv for as long as it lives, hence the
        // statics. The test on qApp lets an application that already exists be used, since Qt
        // allows one at a time.
        if (!qApp) {
            static int argc = 1;
            static char name[] = "quorin_tests";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
    void SetUp() override {
        // Opening the same base twice gives two proxies over one simulated port, so latches and
        // log survive a reopen. The lambda captures the fixture, which is why TearDown() takes the
        // factory out again.
        plat::SetParportFactory([this](std::uint16_t base) {
            return std::make_unique<ProxyPort>(Port(base));
        });
        Port(0x378);  // so a test can set the port up before the sheet reads it
    }
    void TearDown() override { plat::SetParportFactory({}); }

    plat::SimulatedParport& Port(std::uint16_t base) {
        // operator[] puts a null pointer in the map for a base not seen before, and the next lines
        // fill it. Later calls return the same object, so references held by a test stay good
        // while other bases are added.
        auto& sim = m_ports[base];
        if (!sim) {
            sim = std::make_unique<plat::SimulatedParport>(base);
            sim->logging = true;  // the tests look at what the program wrote
        }
        return *sim;
    }
    CQuorinSheet& Sheet() {
        // Built late on purpose: registers written before the first call to Sheet() or Find() are
        // what the pages read at the start.
        if (!m_sheet) m_sheet = std::make_unique<CQuorinSheet>(m_app);
        return *m_sheet;
    }
    // A control of the page in front: every page has its own "Update:" radios.
    template <class W>
    W* Find(const char* name) {
        // Searches the page in front only, so a test must change the page before it asks for that
        // page's controls. A missing name is reported here, ahead of the caller's use of the
        // pointer.
        W* w = Sheet().CurrentPage()->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The focus moving into and out of a field, as the user tabbing through it.
    static void Focus(QWidget* w, bool in) {
        // sendEvent() delivers the event to the widget at once but does not move the application's
        // real focus, so hasFocus() tells nothing after it.
        QFocusEvent ev(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &ev);
    }
    static bool Wrote(const plat::SimulatedParport& p, unsigned offset) {
        for (const auto& a : p.log)
            if (a.write && a.offset == offset) return true;
        return false;
    }
    // Searches backwards from the newest log entry and returns -1 when the register was not
    // written. In that case *width is left alone, so callers preset it.
    static int LastWrite(const plat::SimulatedParport& p, unsigned offset, unsigned* width = nullptr) {
        for (auto it = p.log.rbegin(); it != p.log.rend(); ++it)
            if (it->write && it->offset == offset) {
                if (width) *width = it->width;
                return int(it->value);
            }
        return -1;
    }

    // Members are destroyed in reverse order: the sheet, then the application object, then the
    // simulated ports. The ports must stay first, because the proxies made for the program refer
    // to them.
    std::map<std::uint16_t, std::unique_ptr<plat::SimulatedParport>> m_ports;
    CPortTestApp m_app;
    std::unique_ptr<CQuorinSheet> m_sheet;
};

TEST_F(QuorinTest, StartsOnSppPageAtDefaultBaseAndMode) {
    // Written before the first Find(), which builds the sheet; the SPP page then finds 5 in the
    // register when it first reads.
    Port(0x378).Write(reg::Data, 0x05);
    EXPECT_EQ(Find<QLineEdit>("data")->text(), " 5");  // "%2x" pads with a blank
    EXPECT_EQ(Find<QComboBox>("base")->currentText(), "0x378");
    EXPECT_TRUE(Find<QRadioButton>("onChanges")->isChecked());
    EXPECT_TRUE(Sheet().Spp()->TimerRunning());
    EXPECT_FALSE(Sheet().Epp()->TimerRunning());
}

TEST_F(QuorinTest, CarriesItsProgramIcon) {
    EXPECT_FALSE(Sheet().windowIcon().isNull());
    // An icon can be non-null and still draw nothing, so a 16 by 16 picture is asked for as well.
    EXPECT_FALSE(Sheet().windowIcon().pixmap(16, 16).toImage().isNull());
}

// The About box names the program, its version and what it is for beside the program's
// icon, wide enough for its title.
TEST_F(QuorinTest, TheAboutBoxShowsItsWholeTitle) {
    Sheet().show();
    ExpectAboutBox(Sheet(), "&About Quorin...", "About Quorin", "Quorin Version 1.0");
}

// The sheet keeps its size, and its buttons their places, whichever page is in front.
TEST_F(QuorinTest, EveryPageShowsInTheSameSheet) {
    Sheet().show();
    QApplication::processEvents();
    const QSize first = Sheet().size();
    auto* tabs = Sheet().findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    // Visits all four pages, index 0 included, and ends on a page already seen, so a size that
    // changes only on the second visit is noticed too.
    for (int i : {1, 2, 3, 0, 2}) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        EXPECT_EQ(Sheet().size(), first) << tabs->tabText(i).toStdString();
    }
}

TEST_F(QuorinTest, TabFollowsTheLayoutOfEveryPage) {
    Sheet().show();
    QApplication::processEvents();
    auto* tabs = Sheet().findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        // Lets the page be shown and laid out before its tab order is examined.
        QApplication::processEvents();
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        ExpectReadingOrder(tabs->widget(i));
    }
}

TEST_F(QuorinTest, BaseTypedOnSppPageIsUsedByTheOtherPages) {
    Port(0x3BC).Write(reg::Data, 0xA7);
    QComboBox* base = Find<QComboBox>("base");
    Focus(base, true);
    // The digits are read as hexadecimal without a prefix, and leaving the field rewrites them as
    // 0x3bc. The data field then shows a7, which proves that the page now reads the port at the
    // new base.
    base->lineEdit()->setText("3bc");
    Focus(base, false);
    EXPECT_EQ(base->currentText(), "0x3bc");
    EXPECT_EQ(Find<QLineEdit>("data")->text(), "a7");
    EXPECT_EQ(m_app.m_base, 0x3BC);

    // Has to be clicked while the SPP page is in front, as Find() looks there. The update mode
    // then goes along to the EPP page, and the timer runs there instead of on the SPP page.
    Find<QRadioButton>("manual")->click();
    Sheet().SetActivePage(1);
    EXPECT_EQ(Sheet().Epp()->Base(), 0x3BC);
    EXPECT_EQ(Sheet().Epp()->Mode(), Manual);
    EXPECT_FALSE(Sheet().Spp()->TimerRunning());
    EXPECT_TRUE(Sheet().Epp()->TimerRunning());
}

TEST_F(QuorinTest, BaseFieldTakesEffectWhenTheFocusReallyLeavesIt) {
    // The focus moved by the application, not sent to one widget: an editable combo box
    // takes the focus itself and only hands the events on to its text field.
    Port(0x278).Write(reg::Data, 0x3D);
    Sheet().show();
    // Qt gives a widget the keyboard focus only in the active window, so setFocus() below depends
    // on this line.
    QApplication::setActiveWindow(&Sheet());
    QComboBox* base = Find<QComboBox>("base");
    base->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(base->hasFocus());
    EXPECT_TRUE(Sheet().Spp()->Editing());
    base->lineEdit()->setText("278");
    // Its list dropping down takes the focus away for a while: the user is still editing.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(base, &popup);
    EXPECT_TRUE(Sheet().Spp()->Editing());
    // 278 is already in the text field, but the base in use is still the old one until the focus
    // goes to another widget.
    EXPECT_EQ(m_app.m_base, 0x378);
    Find<QLineEdit>("data")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(base->currentText(), "0x278");
    EXPECT_EQ(m_app.m_base, 0x278);
    EXPECT_EQ(Find<QLineEdit>("data")->text(), "3d");
}

TEST_F(QuorinTest, BaseWithoutDigitsKeepsTheOldBase) {
    QComboBox* base = Find<QComboBox>("base");
    base->lineEdit()->setText("zz");
    // Leaving the field is what makes the text be read. With no hexadecimal digit in "zz" the text
    // goes back to the base still in use.
    Focus(base, false);
    EXPECT_EQ(base->currentText(), "0x378");
    EXPECT_EQ(m_app.m_base, 0x378);
}

TEST_F(QuorinTest, ManualModeDataBoxOnlyChangesTextUntilOutput) {
    auto& port = Port(0x378);
    Find<QRadioButton>("manual")->click();
    // Clears what building the sheet and changing the mode may have logged, so a data write found
    // later can only come from the click on D0.
    port.log.clear();
    Find<QCheckBox>("D0")->click();
    EXPECT_EQ(Find<QLineEdit>("data")->text(), " 1");
    EXPECT_FALSE(Wrote(port, reg::Data));
    Find<QPushButton>("dataOutput")->click();
    EXPECT_EQ(LastWrite(port, reg::Data), 0x01);
}

TEST_F(QuorinTest, OnChangesModeWritesDataAndControlAtOnce) {
    auto& port = Port(0x378);
    Sheet();
    // The data register starts at 0, so ticking D7 gives 0x80 in the latch with no output button
    // pressed.
    Find<QCheckBox>("D7")->click();
    EXPECT_EQ(port.DataLatch(), 0x80);
    QLineEdit* data = Find<QLineEdit>("data");
    data->clear();
    data->insert("3c");  // insert() reports the change as an edit
    // 3c is 0011 1100: bits 2 to 5 are set, so D2 becomes checked and the 0x80 from before is
    // gone.
    EXPECT_EQ(port.DataLatch(), 0x3C);
    EXPECT_TRUE(Find<QCheckBox>("D2")->isChecked());
    Find<QCheckBox>("ctl5")->click();
    EXPECT_EQ(port.Control() & 0x20, 0x20);
}

TEST_F(QuorinTest, ControlCaptionShowsTwoLowerCaseDigits) {
    Port(0x378).Write(reg::Control, 0x04);
    Find<QPushButton>("controlRead")->click();
    EXPECT_EQ(Find<QPushButton>("controlRead")->text(), "Control=0x04");
    // Pin 11 reaches bit 7 inverted. With the other inputs high, the status is 0x7E, and pulling
    // pin 11 low sets bit 7, which makes 0xFE.
    Port(0x378).SetInputPin(11, false);
    Find<QPushButton>("statusRead")->click();
    EXPECT_EQ(Find<QPushButton>("statusRead")->text(), "Status=0xfe");
}

TEST_F(QuorinTest, ContinuousReadPausesWhileDataFieldHasFocus) {
    auto& port = Port(0x378);
    QRadioButton* continuous = Find<QRadioButton>("continuous");
    continuous->click();
    QLineEdit* data = Find<QLineEdit>("data");
    Focus(data, true);
    EXPECT_FALSE(continuous->isEnabled());
    port.log.clear();
    // The tick is called directly, so the test waits for no real timer. The log holds reads as
    // well as writes, and an empty log means that the tick did not touch the port at all.
    Sheet().Spp()->OnTimer();
    EXPECT_TRUE(port.log.empty());
    Focus(data, false);
    EXPECT_TRUE(continuous->isEnabled());
    // Changed behind the program's back: 42 can reach the field only if the next tick reads the
    // port again.
    port.Write(reg::Data, 0x42);
    Sheet().Spp()->OnTimer();
    EXPECT_EQ(data->text(), "42");
}

TEST_F(QuorinTest, TicksReadNothingOutsideContinuousMode) {
    auto& port = Port(0x378);
    Sheet();
    // Building the sheet reads the port; the log is emptied so that only the tick counts. The page
    // is in its starting mode, "onChanges".
    port.log.clear();
    Sheet().Spp()->OnTimer();
    EXPECT_TRUE(port.log.empty());
}

TEST_F(QuorinTest, ControlWrittenOnSppPageShowsOnPinsPage) {
    struct Case {
        std::uint8_t control;
        bool pin1, pin14, pin16, pin17;
    };
    // Control bits 0, 1 and 3 drive pins 1, 14 and 17 inverted, while bit 2 drives pin 16
    // straight. So 0x0B, with bits 0, 1 and 3 set and bit 2 clear, pulls all four low, and 0x04 is
    // the opposite. With 0x01, pin 1 is low by its set bit and pin 16 by its clear one.
    const Case cases[] = {
        {0x0B, false, false, false, false},
        {0x04, true, true, true, true},
        {0x01, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.control));
        Sheet().SetActivePage(0);
        for (int bit = 0; bit < 4; ++bit) {
            // The temporary byte array behind constData() lives until the end of the full
            // statement, long enough for Find(), which does not keep the name.
            QCheckBox* box = Find<QCheckBox>(QString("ctl%1").arg(bit).toUtf8().constData());
            box->setChecked((c.control >> bit) & 1);
        }
        // The four boxes go out together with this button, after which the change to page 3 makes
        // the pins page read them back.
        Find<QPushButton>("controlSet")->click();
        Sheet().SetActivePage(3);
        EXPECT_EQ(Find<QCheckBox>("pin1")->isChecked(), c.pin1);
        EXPECT_EQ(Find<QCheckBox>("pin14")->isChecked(), c.pin14);
        EXPECT_EQ(Find<QCheckBox>("pin16")->isChecked(), c.pin16);
        EXPECT_EQ(Find<QCheckBox>("pin17")->isChecked(), c.pin17);
    }
}

TEST_F(QuorinTest, StatusPinsUndoTheBusyInversion) {
    auto& port = Port(0x378);
    // Pins 10, 12, 13 and 15 set bits 6, 5, 4 and 3, while pin 11 high leaves bit 7 clear because
    // it is inverted.
    for (int pin : {10, 11, 12, 13, 15}) port.SetInputPin(pin, true);  // status 0x7E
    Sheet().SetActivePage(3);
    for (const char* pin : {"pin10", "pin11", "pin12", "pin13", "pin15"})
        EXPECT_TRUE(Find<QCheckBox>(pin)->isChecked()) << pin;
    // Pins 11 and 12 going low turn 0x7E into 0xDE: bit 7 rises and bit 5 falls. Both boxes must
    // still end up unchecked, since they show the level on the pin and not the register bit.
    port.SetInputPin(11, false);
    port.SetInputPin(12, false);
    Find<QPushButton>("pinsInput")->click();
    EXPECT_FALSE(Find<QCheckBox>("pin11")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("pin12")->isChecked());
}

TEST_F(QuorinTest, PinsOutputWithAllLowWritesInvertedControlLines) {
    auto& port = Port(0x378);
    // Gives the high half a value that can be recognised: the program must read the register and
    // carry over these four bits, as the page has no boxes for them.
    port.Write(reg::Control, 0xF4);
    Sheet().SetActivePage(3);
    Find<QRadioButton>("manual")->click();
    for (int pin : {1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 16, 17})
        Find<QCheckBox>(QString("pin%1").arg(pin).toUtf8().constData())->setChecked(false);
    Find<QPushButton>("pinsOutput")->click();
    // Pins 2 to 9 are the data byte, hence 0x00. For the control lines, low means bits 0, 1 and 3
    // set and bit 2 clear, which is 0x0B; with the high half F kept, 0xFB.
    EXPECT_EQ(LastWrite(port, reg::Data), 0x00);
    EXPECT_EQ(LastWrite(port, reg::Control), 0xFB);  // the high half kept
}

TEST_F(QuorinTest, PinNamesAndNumbersFollowModeAndConnector) {
    Sheet().SetActivePage(3);
    // The mode buttons rename the pins, and the connector buttons change the pin numbers: the
    // ground pins are 18-25 on the D25 and 19-30 on the Centronics plug. Going back to D25 at the
    // end checks that the change works both ways.
    Find<QRadioButton>("modeEPP")->click();
    EXPECT_EQ(Find<QCheckBox>("pin1")->text(), "Write*");
    EXPECT_EQ(Find<QCheckBox>("pin17")->text(), "Address strobe*");
    Find<QRadioButton>("modeECP")->click();
    EXPECT_EQ(Find<QCheckBox>("pin11")->text(), "Periph Ack");
    Find<QRadioButton>("centronics")->click();
    EXPECT_EQ(Find<QLabel>("ground")->text(), "19-30 Ground");
    Find<QRadioButton>("d25")->click();
    EXPECT_EQ(Find<QLabel>("ground")->text(), "18-25 Ground");
}

TEST_F(QuorinTest, EppOutputWidthFollowsDigitsTyped) {
    auto& port = Port(0x378);
    Sheet().SetActivePage(1);
    struct Case {
        const char* text;
        unsigned width;
        int value;
    };
    // Up to two digits go out as one byte, three or four as 16 bits, and five to eight as 32 bits.
    // An odd count is rounded up to the next width, so 123 is written as 0x0123.
    const Case cases[] = {{"12", 8, 0x12}, {"1", 8, 0x1}, {"1234", 16, 0x1234}, {"123", 16, 0x123},
                          {"12345678", 32, 0x12345678}, {"12345", 32, 0x12345}};
    QLineEdit* address = Find<QLineEdit>("address");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        address->setText(c.text);
        // Without this the write of the case before could satisfy the check. Width starts at 0 for
        // the same reason.
        port.log.clear();
        Find<QPushButton>("addressOutput")->click();
        unsigned width = 0;
        EXPECT_EQ(LastWrite(port, reg::EppAddress, &width), c.value);
        EXPECT_EQ(width, c.width);
    }
    // An empty field has no width to choose, so the button must write nothing at all.
    address->clear();
    port.log.clear();
    Find<QPushButton>("addressOutput")->click();
    EXPECT_FALSE(Wrote(port, reg::EppAddress));
}

TEST_F(QuorinTest, EppInputShowsOneByteAndResetClearsControlBits) {
    auto& port = Port(0x378);
    // Four bytes go out, but the input button fetches one: the lowest, 0x0D, shown with its
    // leading zero.
    port.Write32(reg::EppData, 0xAABB0C0D);
    Sheet().SetActivePage(1);
    Find<QPushButton>("eppDataInput")->click();
    EXPECT_EQ(Find<QLineEdit>("eppData")->text(), "0d");
    port.SetEppTimeout(true);
    Find<QPushButton>("undef5Input")->click();
    EXPECT_TRUE(Find<QCheckBox>("timeout")->isChecked());
    port.Write(reg::Control, 0xFF);
    Find<QPushButton>("reset")->click();
    // From 0xFF, bits 0, 1, 3 and 5 come out clear, which takes away 0x2B and leaves 0xD4.
    EXPECT_EQ(port.Control(), 0xD4);
}

TEST_F(QuorinTest, FifoSizeTest) {
    struct Case {
        unsigned fifo;
        bool neverEmpty;
        const char* text;
    };
    // The last case never reports an empty FIFO, so the count stops at its limit of 256 and the
    // text gives a lower bound instead of a size.
    const Case cases[] = {{16, false, "Size: 16 bytes"}, {1, false, "Size: 1 bytes"}, {16, true, "Size > 256 bytes"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Declared before the application object and the sheet so that it is destroyed after them.
        // The fixture's sheet and Find() are not used here, as each case needs a port with its own
        // FIFO.
        plat::SimulatedParport sim(0x278, c.fifo);
        sim.SetFifoNeverEmpty(c.neverEmpty);
        sim.SetEcr(0x55);
        plat::SetParportFactory([&](std::uint16_t) { return std::make_unique<ProxyPort>(sim); });
        CPortTestApp app;
        CQuorinSheet sheet(app);
        sheet.SetActivePage(2);
        sheet.findChild<QPushButton*>("fifoReset")->click();
        EXPECT_EQ(sheet.findChild<QLabel*>("size")->text(), c.text);
        // The mode is the top three bits of the ECR, so 0x55 >> 5 is 2. The size test changes the
        // mode while it runs and has to put it back.
        EXPECT_EQ(sim.EcrMode(), 2);  // the saved ECR is back
    }
}

TEST_F(QuorinTest, FifoFieldStaysEditableAfterSizeTest) {
    auto& port = Port(0x378);
    port.SetEcr(0x40);  // FIFO SPP: the FIFO buttons are enabled
    Sheet().SetActivePage(2);
    Find<QPushButton>("fifoReset")->click();
    QLineEdit* field = Find<QLineEdit>("fifoData");
    // ASSERT and not EXPECT: the sixteen backspaces below would not empty a field of another
    // length.
    ASSERT_EQ(field->text().size(), 16);  // the bytes read back, one character each
    // The user cuts the text down and types a byte of their own, two characters at most.
    for (int i = 0; i < 16; ++i) QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "");
    // The third character is refused, so 5a stays and is sent as the one byte 0x5A, not as two
    // character codes.
    QTest::keyClicks(field, "5a7");
    EXPECT_EQ(field->text(), "5a");
    port.log.clear();
    Find<QPushButton>("putData")->click();
    EXPECT_EQ(LastWrite(port, reg::EcpFifo), 0x5A);
}

TEST_F(QuorinTest, ConfigRegisterAShownByFields) {
    auto& port = Port(0x378);
    // 0x94 is 1001 0100: bit 7 is the interrupt level, bits 6 to 4 are 001 for 8 bits, bit 3 is
    // the reserved one and clear, bit 2 is the count flag, and the low two bits 00 read as 4
    // bytes.
    port.SetConfigA(0x94);
    port.SetEcr(0x20);
    Sheet().SetActivePage(2);
    EXPECT_TRUE(Find<QCheckBox>("irqLevel")->isChecked());
    EXPECT_EQ(Find<QComboBox>("busWidth")->currentText(), "8 bits");
    EXPECT_TRUE(Find<QCheckBox>("countCurrent")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("aReserved")->isChecked());
    EXPECT_EQ(Find<QComboBox>("unsent")->currentText(), "4 bytes");
    // The register can be reached in mode 7 only, so the page switches over to read it and then
    // returns to mode 1, which is 0x20 >> 5.
    EXPECT_EQ(port.EcrMode(), 1);  // configuration mode only for the access
}

TEST_F(QuorinTest, SetBWritesInConfigurationModeAndRestoresEcr) {
    auto& port = Port(0x378);
    port.SetEcr(0x40);
    Sheet().SetActivePage(2);
    Find<QComboBox>("irq")->setCurrentIndex(2);  // IRQ 9
    Find<QComboBox>("dma")->setCurrentIndex(3);  // DMA 3
    Find<QCheckBox>("useRle")->setChecked(true);
    Find<QPushButton>("bSet")->click();
    // 0xE0 selects mode 7, in which the test can read configuration register B itself. RLE is bit
    // 7, the IRQ index starts at bit 3 and the DMA index at bit 0: 0x80 + 0x10 + 0x03 = 0x93.
    port.SetEcr(0xE0);
    EXPECT_EQ(port.Read(reg::EcpConfigB), 0x80 | (2 << 3) | 3);
    port.SetEcr(0x40);
    Find<QPushButton>("ecrRead")->click();
    EXPECT_EQ(Find<QComboBox>("mode")->currentText(), "FIFO SPP");
}

TEST_F(QuorinTest, FifoButtonsFollowEcrMode) {
    Port(0x378).SetEcr(0x60);
    Sheet().SetActivePage(2);
    EXPECT_TRUE(Find<QPushButton>("getData")->isEnabled());
    // Choosing a mode in the list is only half of it: ecrSet writes it. Mode 3, from 0x60, has the
    // FIFO buttons enabled, and mode 0 disables them.
    Find<QComboBox>("mode")->setCurrentIndex(0);
    Find<QPushButton>("ecrSet")->click();
    EXPECT_FALSE(Find<QPushButton>("getData")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("fifoReset")->isEnabled());
    EXPECT_EQ(Port(0x378).EcrMode(), 0);
}

TEST_F(QuorinTest, MissingPortAccessIsShownAndPagesGoOn) {
    // Must come before the first Sheet(), as the port is opened through whichever factory is
    // installed then.
    plat::SetParportFactory([](std::uint16_t base) {
        return std::make_unique<plat::NullParport>(base, "No raw access to the I/O ports 0x378-0x37f");
    });
    // This label belongs to the sheet and not to a page, so Find() is not used for it.
    EXPECT_EQ(Sheet().findChild<QLabel*>("access")->text(), "No raw access to the I/O ports 0x378-0x37f");
    EXPECT_EQ(Find<QLineEdit>("data")->text(), "ff");
    Sheet().SetActivePage(2);
    Find<QPushButton>("ecrRead")->click();
    // The port without access reads as 0xFF. Its top three bits are 7, the configuration mode,
    // just as the data field shows ff.
    EXPECT_EQ(Find<QComboBox>("mode")->currentText(), "Configuration");
}

// No text is cut short on any page, the ECP page's "Continuous (XCtrl)" among them,
// whatever font the machine gives.
TEST_F(QuorinTest, EveryPageShowsItsTextsWhole) {
    textfit::InEveryFont([](const std::string& font) {
        // A new application object and sheet for each font, so that the layout is worked out
        // afresh. A failing ASSERT inside the lambda leaves the lambda and not the whole test.
        CPortTestApp app;
        CQuorinSheet sheet(app);
        sheet.show();
        QApplication::processEvents();
        auto* tabs = sheet.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i) {
            // Chosen by a click on its tab, as the user brings it up.
            QTabBar* bar = tabs->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            QApplication::processEvents();
            ASSERT_EQ(tabs->currentIndex(), i);
            textfit::ExpectTextsFit(&sheet, font + ", " + tabs->tabText(i).toStdString());
        }
    });
    Sheet().show();
    QApplication::processEvents();
    Sheet().SetActivePage(2);
    QApplication::processEvents();
    // save() creates no directories and would return false; mkpath() also succeeds when the
    // directory is already there.
    QDir().mkpath(SCREENSHOT_DIR);
    EXPECT_TRUE(Sheet().grab().save(QString(SCREENSHOT_DIR) + "/quorin-ecp-fit.png"));
}

TEST_F(QuorinTest, ScreenshotOfMainWindow) {
    Port(0x378).Write(reg::Data, 0x5A);
    Sheet().show();
    QDir().mkpath(SCREENSHOT_DIR);
    // In the order of the tabs: the loop index serves as both page number and file number.
    const char* files[4] = {"/quorin.png", "/quorin-epp.png", "/quorin-ecp.png", "/quorin-pins.png"};
    for (int i = 0; i < 4; ++i) {
        Sheet().SetActivePage(i);
        // Lets the new page be laid out and painted before the picture is taken.
        QApplication::processEvents();
        EXPECT_TRUE(Sheet().grab().save(QString(SCREENSHOT_DIR) + files[i])) << files[i];
    }
    EXPECT_EQ(Sheet().windowTitle(), "Parallel port controller");
}

}  // namespace

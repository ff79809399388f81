/*
 * Lays out the registers of the USB controller and a table of four endpoints as Qt widgets. Edits,
 * boxes and lists are given a pointer to the model member they show, and their signals call the
 * model method that passes a new value on to the chip. The table widgets stay tied to the same
 * four columns: paging changes what the model puts in them, not the widgets. All the wiring is
 * done once, in the constructor.
 */
#include "kelvo/devicepages/UsbdcPage.h"

#include "kelvo/devicepages/RegisterBitsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvo {

CUsbdcPage::CUsbdcPage(CDebuggerApp& app, QWidget* parent)
    : CCardPage(kTemplate, std::make_unique<CUsbdcPageModel>(app), parent) {
    // The handlers below capture m by reference; it names the model object the page holds, not a
    // local, so they still work after the constructor returns.
    CUsbdcPageModel& m = Usbdc();
    using M = CUsbdcPageModel;
    // The buttons look m_explain up when clicked, so a replacement set after construction takes
    // effect.
    m_explain = [this](CRegisterBits& bits) { return CRegisterBitsDlg::Run(bits, this); };

    auto* outer = new QVBoxLayout(this);
    auto* regs = new QGridLayout;
    regs->setVerticalSpacing(2);
    // An explain id of -1 means no "?" button; reg is then not read, and regMode just fills the
    // slot.
    const struct {
        const char* label;
        int id;
        std::string* member;
        int width;
        std::function<void()> lost;
        int explain;
        M::Register reg;
    } fields[] = {
        {"Device #:", M::idDevice, &m.m_device, 30, [&m] { m.OnDevice(); }, -1, M::regMode},
        {"Mode:", M::idMode, &m.m_mode, 30, [&m] { m.OnMode(); }, M::idExplainMode, M::regMode},
        {"Chip ID:", M::idChipId, &m.m_chipId, 50, [&m] { m.OnWord(M::idChipId); }, -1, M::regMode},
        {"Frame #:", M::idFrame, &m.m_frame, 50, [&m] { m.OnWord(M::idFrame); }, -1, M::regMode},
        {"Hardware config:", M::idHwConfig, &m.m_hwConfig, 50, [&m] { m.OnWord(M::idHwConfig); },
         M::idExplainHwConfig, M::regHwConfig},
        {"Scratch: ", M::idScratch, &m.m_scratch, 50, [&m] { m.OnWord(M::idScratch); }, -1, M::regMode},
        {"DMA config:", M::idDmaConfig, &m.m_dmaConfig, 50, [&m] { m.OnWord(M::idDmaConfig); },
         M::idExplainDmaConfig, M::regDmaConfig},
        {"DMA count:", M::idDmaCount, &m.m_dmaCount, 50, [&m] { m.OnWord(M::idDmaCount); }, -1, M::regMode},
        {"Int enable:", M::idIntEnable, &m.m_intEnable, 80, [&m] { m.OnLongWord(M::idIntEnable); },
         M::idExplainIntEnable, M::regIntEnable},
        {"Interrupts:", M::idInterrupts, &m.m_interrupts, 80, [&m] { m.OnLongWord(M::idInterrupts); },
         M::idExplainInterrupts, M::regInterrupts},
    };
    int i = 0;
    for (const auto& f : fields) {
        // Five fields to a block, three grid columns to a field (label, edit, button): DMA count,
        // with i = 7, lands in row 2 with its label in column 3 and its edit in column 4.
        const int row = i % 5, col = 3 * (i / 5);
        regs->addWidget(AddLabel(-1, f.label), row, col);
        QLineEdit* edit = AddEdit(f.id, f.member, f.width);
        regs->addWidget(edit, row, col + 1);
        OnLost(edit, f.lost);
        if (f.explain >= 0) {
            // The button outlives the fields table, so its handler takes a copy of the register
            // instead of holding on to f.
            const M::Register reg = f.reg;
            regs->addWidget(AddExplainButton(f.explain, [this, &m, reg] { m.Explain(reg, m_explain); }), row, col + 2);
        }
        ++i;
    }
    QCheckBox* locked = AddCheck(M::idLocked, "Locked", &m.m_locked);
    QCheckBox* ack = AddCheck(M::idSetupAck, "Setup ack", &m.m_setupAck);
    regs->addWidget(locked, 0, 6);
    regs->addWidget(ack, 1, 6);
    OnClicked(locked, [&m] { m.OnFlags(); });
    OnClicked(ack, [&m] { m.OnFlags(); });
    QComboBox* state = AddList(M::idState, M::States(), &m.m_state);
    regs->addWidget(state, 2, 6);
    OnActivated(state, [&m] { m.OnState(); });
    regs->setColumnStretch(7, 1);
    outer->addLayout(regs);

    auto* table = new QGroupBox("Endpoints", this);
    auto* tg = new QGridLayout(table);
    tg->setVerticalSpacing(1);
    // The index is the grid row used in the calls below, so inserting a row means renumbering
    // them. Rows 0 and 16 have no caption: they hold the paging head and the View buttons.
    const char* rows[] = {"", "In (to host)", "Ping-pong", "Isochronous", "Stack size", "Int enabled", "Interrupt",
                          "Error code", "Stalled", "Ping full", "Pong full", "DATA1", "Setup ovf", "Setup arrived",
                          "Use pong", "On stack", ""};
    for (int r = 0; r < 17; ++r) tg->addWidget(AddLabel(-1, rows[r]), r, 0);
    for (int c = 0; c < 4; ++c) {
        // The widgets keep pointers into this column, so m_columns must stay where it is while the
        // page lives.
        M::Column& col = m.m_columns[static_cast<std::size_t>(c)];
        auto* head = new QHBoxLayout;
        QPushButton* previous = AddButton(M::idPrevious + c, "<");
        QPushButton* next = AddButton(M::idNext + c, ">");
        previous->setFixedWidth(24);
        next->setFixedWidth(24);
        // Each column has its own pair of paging buttons, but any of them moves the whole table.
        OnClicked(previous, [&m] { m.OnPrevious(); });
        OnClicked(next, [&m] { m.OnNext(); });
        head->addWidget(previous);
        head->addWidget(AddLabel(M::idLabel + c, "", &col.label));
        head->addWidget(next);
        const int x = 1 + c;
        tg->addLayout(head, 0, x);
        // Called only within this pass of the loop, so it may capture x by reference; the handlers
        // passed in outlive the pass and take c by value.
        auto box = [&](int row, int id, bool* member, std::function<void()> handler) {
            QCheckBox* b = AddCheck(id, "", member);
            tg->addWidget(b, row, x);
            OnClicked(b, std::move(handler));
        };
        box(1, M::idIn + c, &col.in, [&m, c] { m.OnIn(c); });
        box(2, M::idPingPong + c, &col.pingPong, [&m, c] { m.OnPingPong(c); });
        box(3, M::idIso + c, &col.iso, [&m, c] { m.OnIso(c); });
        QLineEdit* size = AddEdit(M::idStackSize + c, &col.stackSize, 50);
        tg->addWidget(size, 4, x);
        OnLost(size, [&m, c] { m.OnStackSize(c); });
        box(5, M::idIntEnabled + c, &col.intEnabled, [&m, c] { m.OnIntBox(c, false); });
        box(6, M::idInterrupt + c, &col.interrupt, [&m, c] { m.OnIntBox(c, true); });
        auto* error = new QHBoxLayout;
        QLineEdit* code = AddEdit(M::idErrorCode + c, &col.errorCode, 30);
        OnLost(code, [&m, c] { m.OnErrorCode(c); });
        error->addWidget(code);
        error->addWidget(AddExplainButton(M::idExplainError + c, [this, &m, c] { m.ExplainError(c, m_explain); }));
        tg->addLayout(error, 7, x);
        box(8, M::idStalled + c, &col.status[M::stStalled], [&m, c] { m.OnStalled(c); });
        box(9, M::idPingFull + c, &col.status[M::stPingFull], [&m, c] { m.OnFull(c, false); });
        box(10, M::idPongFull + c, &col.status[M::stPongFull], [&m, c] { m.OnFull(c, true); });
        box(11, M::idData1 + c, &col.status[M::stData1], [&m, c] { m.OnStatusBit(c, M::stData1); });
        box(12, M::idSetupOvf + c, &col.status[M::stSetupOvf], [&m, c] { m.OnStatusBit(c, M::stSetupOvf); });
        box(13, M::idSetupArrived + c, &col.status[M::stSetupArrived],
            [&m, c] { m.OnStatusBit(c, M::stSetupArrived); });
        box(14, M::idUsePong + c, &col.status[M::stUsePong], [&m, c] { m.OnStatusBit(c, M::stUsePong); });
        QLineEdit* onStack = AddEdit(M::idOnStack + c, &col.onStack, 50);
        // Display only: no handler carries this value back to the chip.
        onStack->setReadOnly(true);
        tg->addWidget(onStack, 15, x);
        QPushButton* view = AddButton(M::idView + c, "View");
        tg->addWidget(view, 16, x);
        connect(view, &QPushButton::clicked, this, [this, &m, c] {
            // First() is asked at click time, so the button follows the paging: column 2 with
            // First() at 4 opens endpoint 6. Nothing happens while m_view is empty.
            if (m_view) m_view(m.First() + c);
        });
    }
    tg->setColumnStretch(5, 1);
    outer->addWidget(table);
    outer->addStretch();
}

}  // namespace kelvo

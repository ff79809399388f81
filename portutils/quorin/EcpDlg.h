#pragma once
// The ECP page: the extended control register, configuration registers A and B (reached
// by switching the ECR to mode 7 for the access), the FIFO and the FIFO size test.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "portutils/quorin/PortPage.h"

namespace quorin {

class CEcpDlg : public CPortPage {
public:
    explicit CEcpDlg(CPortTestApp& app, QWidget* parent = nullptr);

    void ReadEcr();
    void WriteEcr();
    void ReadA();
    void ReadB();
    void SetA();
    void SetB();
    void FifoSizeTest();
    void EnableFifoButtons();

protected:
    void Activate() override;
    void ContinuousRead() override { ReadEcr(); }

private:
    std::uint8_t ComposeA() const;
    std::uint8_t ComposeB() const;
    // Runs the access with the ECR in mode 7 and puts the ECR back after it.
    template <class F>
    void ConfigAccess(F&& access) {
        const std::uint8_t saved = In(plat::portreg::Ecr);
        Out(plat::portreg::Ecr, std::uint8_t(saved | 0xE0));
        access();
        Out(plat::portreg::Ecr, saved);
    }

    QGroupBox *m_ecrGroup, *m_aGroup, *m_bGroup;
    QComboBox* m_mode;
    QCheckBox* m_ecrBits[5];  // bits 0 to 4
    QCheckBox *m_irqLevel, *m_aReserved, *m_countCurrent;
    QComboBox *m_busWidth, *m_unsent;
    QCheckBox *m_useRle, *m_irqStatus;
    QComboBox *m_irq, *m_dma;
    QLineEdit* m_fifoData;
    QPushButton* m_fifoButtons[5];
    QLabel* m_size;
    QCheckBox* m_inputMode;
};

}  // namespace quorin

#pragma once
// The Pins page: the levels at the connector pins, with the inversions of the registers
// undone, named after the port mode and numbered after the connector.
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "portutils/quorin/PortPage.h"

namespace quorin {

class CPinsDlg : public CPortPage {
public:
    explicit CPinsDlg(CPortTestApp& app, QWidget* parent = nullptr);

    void ReadPins();
    void WritePins();
    void SetConnector(int connector);  // 0 D-25, 1 Centronics
    void SetPortMode(int mode);        // 0 SPP, 1 EPP, 2 ECP
    bool PinLevel(int pin) const { return m_pins[pin]->isChecked(); }

protected:
    void Activate() override;
    void ContinuousRead() override { ReadPins(); }

private:
    QCheckBox* m_pins[18] = {};  // by pin number, 1 to 17
    QLabel* m_numbers[18] = {};
    QLabel* m_ground;
    QLabel* m_picture;
    QCheckBox* m_inputMode;
    QRadioButton* m_connector[2];
    QRadioButton* m_portMode[3];
};

}  // namespace quorin

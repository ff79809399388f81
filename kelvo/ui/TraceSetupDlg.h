#pragma once
// "Trace mode setup": the switches, the circular flag and the size of one log, edited on
// a copy that goes back to the caller only on OK.
#include "kelvo/engine/TraceSetup.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kelvo {

class CTraceSetupDlg : public QDialog {
    Q_OBJECT
public:
    CTraceSetupDlg(CTraceSetup& data, QWidget* parent = nullptr);

    QCheckBox* Box(int control) const;
    QLineEdit* SizeField() const { return m_size; }
    QLabel* NoteLabel() const { return m_noteLabel; }

    void accept() override;

    // Runs the dialog on data; true after OK.
    static bool Run(CTraceSetup& data, QWidget* parent = nullptr);

private:
    CTraceSetup& m_data;
    std::array<QCheckBox*, CTraceSetup::kBoxes> m_boxes{};
    QLineEdit* m_size;
    QLabel* m_noteLabel;
};

}  // namespace kelvo

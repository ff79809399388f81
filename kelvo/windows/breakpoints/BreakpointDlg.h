#pragma once
// Dialog 139 "Edit breakpoint": the widgets over CBreakpointDlgModel.  The caller prepares
// the model, runs the dialog and reads the model after OK.
#include "kelvo/windows/breakpoints/BreakpointDlgModel.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace kelvo {

class CBreakpointDlg : public QDialog {
    Q_OBJECT
public:
    CBreakpointDlg(QWidget* parent, CBreakpointDlgModel& model);

    // Runs the dialog modally on the model; true after OK.  Tests put their own runner in
    // place (a function that gets the open dialog and closes it).
    static bool Run(QWidget* parent, CBreakpointDlgModel& model);
    using Driver = std::function<void(CBreakpointDlg&)>;
    static void SetDriver(Driver driver);
    // F1 in the dialog.
    static void SetHelp(std::function<void()> help);

    void Pull();
    void Push();

    QComboBox* TypeCombo() const { return m_type; }
    QComboBox* AddressCombo() const { return m_address; }
    QComboBox* DeviceCombo() const { return m_device; }
    QComboBox* PageCombo() const { return m_page; }
    QCheckBox* ReadBox() const { return m_read; }
    QCheckBox* WriteBox() const { return m_write; }
    QCheckBox* ActiveBox() const { return m_active; }
    QLineEdit* SizeEdit() const { return m_size; }
    QLineEdit* CountEdit() const { return m_count; }
    QLineEdit* ConditionEdit() const { return m_condition; }
    QLineEdit* AssembleEdit() const { return m_assemble; }
    QLabel* AddressLabel() const { return m_addressLabel; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void accept() override;

private:
    CBreakpointDlgModel& m_model;
    QComboBox* m_type = nullptr;
    QLabel* m_addressLabel = nullptr;
    QComboBox* m_address = nullptr;
    QLabel* m_deviceLabel = nullptr;
    QComboBox* m_device = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_page = nullptr;
    QCheckBox* m_read = nullptr;
    QCheckBox* m_write = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QLineEdit* m_size = nullptr;
    QCheckBox* m_active = nullptr;
    QLineEdit* m_count = nullptr;
    QLineEdit* m_condition = nullptr;
    QLabel* m_assembleLabel = nullptr;
    QLineEdit* m_assemble = nullptr;
};

}  // namespace kelvo

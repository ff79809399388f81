#pragma once
// The "Watched variable" dialog: a watch row's name, its use in the disassembly, its
// address expression, display type, size and value.  "Read" and "Set" close it with their
// own results; the caller reopens it after "Read".
#include "kelvo/windows/watch/WatchModel.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kelvo {

class CWatchDlg : public QDialog {
    Q_OBJECT
public:
    // The results besides Accepted (OK) and Rejected (Cancel).
    enum Result { kRead = 1481, kSet = 1348 };
    static constexpr int kMinSize = 1, kMaxSize = 64;

    CWatchDlg(const CWatchModel::DialogData& data, QWidget* parent = nullptr);

    // The fields as the user left them (texts in the files' Windows-1252).
    CWatchModel::DialogData Data() const;

    // F1: the dialog's help page; set by the window.
    std::function<void()> m_onHelp;

    QLineEdit* NameEdit() const { return m_name; }
    QCheckBox* UseBox() const { return m_use; }
    QLineEdit* AddressEdit() const { return m_address; }
    QComboBox* TypeCombo() const { return m_type; }
    QLineEdit* SizeEdit() const { return m_size; }
    QLineEdit* ValueEdit() const { return m_value; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* ReadButton() const { return m_read; }
    QPushButton* SetButton() const { return m_set; }

    // The display types as the list names them.
    static const char* const kTypeNames[CWatchModel::kTypeCount];

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Ends with result after the size passed its check.
    void Close(int result);

    // What the dialog was opened with: Data() keeps what the fields do not show (where the
    // value was read).
    CWatchModel::DialogData m_given;
    QLineEdit* m_name = nullptr;
    QCheckBox* m_use = nullptr;
    QLineEdit* m_address = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_size = nullptr;
    QLineEdit* m_value = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_read = nullptr;
    QPushButton* m_set = nullptr;
};

}  // namespace kelvo

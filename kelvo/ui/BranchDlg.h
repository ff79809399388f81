/*
 * Edits a model that the caller owns, through widgets the accessors also hand out; accept() and
 * the event filter both pass the widgets' state to the model by way of Take().
 */
#pragma once
// "Branch at" (Execute > "Branch..."): a view of CBranchDlgModel.
#include "kelvo/engine/Branch.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kelvo {

class CBranchDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBranchDlg(CBranchDlgModel& model, QWidget* parent = nullptr);

    QComboBox* Kind() const { return m_kind; }
    QLineEdit* Address() const { return m_address; }
    QComboBox* Device() const { return m_device; }
    QComboBox* Page() const { return m_page; }
    QCheckBox* PlaceCru() const { return m_placeCru; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Take();

    // Held by reference, so the model must outlive the dialog.
    CBranchDlgModel& m_model;
    QComboBox* m_kind;
    QLineEdit* m_address;
    QComboBox* m_device;
    QComboBox* m_page;
    QCheckBox* m_placeCru;
};

}  // namespace kelvo

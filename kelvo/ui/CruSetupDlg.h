#pragma once
// "CRU map" (Setup > "CRU map..."): a view of CCruSetupModel.  Two combo boxes per card
// (simulation, remote) and two address edits per console switch bit, read when they lose
// the focus.
#include "kelvo/engine/CruSetup.h"

#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QLineEdit;

namespace kelvo {

class CCruSetupDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCruSetupDlg(CCruSetupModel& model, QWidget* parent = nullptr);

    QComboBox* Combo(int row, int side) const { return m_combos[row * CCruSetupModel::kSides + side]; }
    // The edit of a value index of the model (pair * 2 + side).
    QLineEdit* Edit(int index) const { return m_edits[index]; }

    // F1 and the Help button: the dialog's help id.
    std::function<void(int)> m_onHelp;
    static constexpr int kHelpId = 162;

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TakeEdit(int index);

    CCruSetupModel& m_model;
    std::array<QComboBox*, CCruSetupModel::cardRows * CCruSetupModel::kSides> m_combos{};
    std::array<QLineEdit*, CCruSetupModel::switchPairs * CCruSetupModel::kSides> m_edits{};
};

}  // namespace kelvo

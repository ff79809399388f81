#pragma once
// The Registers window: WS, PC, ST with its bits, the GPL interpreter's GROM base and
// address, and R0 to R15 of a chosen workspace, shown from and set into the simulation.
#include "kelvo/ui/View.h"
#include "kelvo/windows/registers/RegModel.h"

#include <array>

class CDebuggerApp;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kelvo {

class CRegView : public CView {
    Q_OBJECT
public:
    explicit CRegView(CDebuggerApp& app);

    void OnInitialUpdate() override;
    void OnUpdate() override;
    QSize FrameSizeForContent() const override { return {288, 216}; }

    CRegModel& Model() { return m_model; }
    // Controls into the model, and back.
    void Pull();
    void Push();

    // The commands of the window's buttons.
    void Refresh();
    void OnSetStatus();
    void OnSetWorkspace();

    QLineEdit* Edit(CRegModel::Text t) const { return m_edits[t]; }
    QLineEdit* BitEdit(CRegModel::Bit b) const { return m_bitEdits[b]; }
    QComboBox* WorkspaceCombo() const { return m_workspace; }
    QPushButton* SetStatusButton() const { return m_setStatus; }
    QPushButton* SetWorkspaceButton() const { return m_setWorkspace; }
    QPushButton* ReadButton() const { return m_read; }

private:
    void StChanged();
    void BitChanged(CRegModel::Bit bit);

    CDebuggerApp& m_app;
    CRegModel m_model;
    std::array<QLineEdit*, CRegModel::textCount> m_edits{};
    std::array<QLineEdit*, CRegModel::bitCount> m_bitEdits{};
    QComboBox* m_workspace = nullptr;
    QPushButton* m_setStatus = nullptr;
    QPushButton* m_setWorkspace = nullptr;
    QPushButton* m_read = nullptr;
};

}  // namespace kelvo

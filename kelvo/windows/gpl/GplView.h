#pragma once
// The GPL window: the GPL interpreter's address, GROM base, status byte with its bits,
// FMT state, screen position and its two stacks, shown from the remote console when it is
// selected, else from the simulation, and set into every selected system.
#include "kelvo/ui/View.h"
#include "kelvo/windows/gpl/GplModel.h"

#include <array>

class CDebuggerApp;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace kelvo {

class CGplView : public CView {
    Q_OBJECT
public:
    explicit CGplView(CDebuggerApp& app);

    void OnInitialUpdate() override;
    void OnUpdate() override;
    void Serialize(plat::CArchive& ar) override;
    int LineMin() const override { return CGplModel::kMinLines; }
    int LineMax() const override { return CGplModel::kMaxLines; }
    void ApplyLineCount(int lines, bool minimized) override;
    QSize FrameSizeForContent() const override;

    CGplModel& Model() { return m_model; }
    // Controls into the model, and back.
    void Pull();
    void Push();

    void OnRead();
    void OnSet();
    void OnFmt();
    // Places the in-place editor over a row of a list (right click).
    void EditRow(CGplModel::Stack s, int row);

    QLineEdit* Edit(CGplModel::Text t) const { return m_edits[t]; }
    QLineEdit* BitEdit(CGplModel::Bit b) const { return m_bitEdits[b]; }
    QCheckBox* FmtBox() const { return m_fmt; }
    QPushButton* ReadButton() const { return m_read; }
    QPushButton* SetButton() const { return m_set; }
    QTreeWidget* List(CGplModel::Stack s) const { return m_lists[s]; }
    QLineEdit* RowEditor() const { return m_rowEdit; }
    // The up (+1) and down (-1) arrows of a spin: 0 "Sub:", 1 "Data:", 2 loop count.
    QToolButton* SpinArrow(int spin, bool up) const { return m_arrows[spin][up ? 0 : 1]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BitChanged(CGplModel::Bit bit);
    void Spin(int spin, int step);
    void RowEditDone();
    void FillList(CGplModel::Stack s);
    void SizeLists();

    CDebuggerApp& m_app;
    CGplModel m_model;
    std::array<QLineEdit*, CGplModel::textCount> m_edits{};
    std::array<QLineEdit*, CGplModel::bitCount> m_bitEdits{};
    std::array<QTreeWidget*, CGplModel::stackCount> m_lists{};
    std::array<std::array<QToolButton*, 2>, 3> m_arrows{};
    QCheckBox* m_fmt = nullptr;
    QPushButton* m_read = nullptr;
    QPushButton* m_set = nullptr;
    QLineEdit* m_rowEdit = nullptr;
    int m_editStack = -1;
    int m_editRow = -1;
};

}  // namespace kelvo

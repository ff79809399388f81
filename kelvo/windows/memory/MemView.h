#pragma once
// The Memory window: sixteen bytes a line of CPU memory, VDP memory or GROM of the
// simulation, in hexadecimal and as characters, edited in place and written back.
#include "kelvo/ui/View.h"
#include "kelvo/windows/memory/CopyFindModel.h"
#include "kelvo/windows/memory/MemModel.h"

class CDebuggerApp;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kelvo {

class CMemColumnEdit;

class CMemView : public CView {
    Q_OBJECT
public:
    explicit CMemView(CDebuggerApp& app);

    void OnInitialUpdate() override;
    void OnUpdate() override;
    void Serialize(plat::CArchive& ar) override;
    int LineMin() const override { return CMemModel::kMinLines; }
    int LineMax() const override { return CMemModel::kMaxLines; }
    void ApplyLineCount(int lines, bool minimized) override;
    QSize FrameSizeForContent() const override;

    // Points the window at a location and shows it (negative address or page: "Curr").
    void ShowMemory(int target, int space, int address, int device, int page);

    CMemModel& Model() { return m_model; }
    CCopyFindModel& CopyFind() { return m_copyFind; }

    // The Edit menu's range commands: memory copy, compare, find and replace.
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CCmdUI& ui) override;
    // Runs the copy/compare/find dialog; true when the command may run.
    bool RunCopyFindDialog(int mode);
    void Pull();
    void Push();

    void OnSet();
    // The selectors, then each line as its address, bytes and characters.
    PrintContent PrintContents() override;
    QPlainTextEdit* HexColumn() const { return m_hex; }
    QPlainTextEdit* CharColumn() const { return m_chars; }
    QPlainTextEdit* AddressColumn() const { return m_addresses; }
    QComboBox* AddressCombo() const { return m_address; }
    QComboBox* SpaceCombo() const { return m_space; }
    QComboBox* DeviceCombo() const { return m_device; }
    QComboBox* PageCombo() const { return m_page; }
    QComboBox* TextModeCombo() const { return m_textMode; }
    QPushButton* SetButton() const { return m_set; }

protected:
    // The panes take the frame's height in whole lines, as "Lines..." would set them.
    void resizeEvent(QResizeEvent* event) override;

private:
    void SizeColumns();
    int LineHeight() const;
    void Scroll(int step);
    // The two data columns' texts into the model, and back after an undo or a redo done
    // from the column given.
    void PullColumns();
    void ShowUndone(QPlainTextEdit* column);
    // The column's typing, Undo and Redo go to the model's history of both columns.
    void KeepHistory(CMemColumnEdit* column, CMemModel::Column kind);

    CDebuggerApp& m_app;
    CMemModel m_model;
    CCopyFindModel m_copyFind;
    QComboBox* m_target = nullptr;
    QComboBox* m_space = nullptr;
    QComboBox* m_address = nullptr;
    QComboBox* m_device = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_page = nullptr;
    QComboBox* m_textMode = nullptr;
    QPushButton* m_set = nullptr;
    QLabel* m_currentDevice = nullptr;
    QLabel* m_currentPage = nullptr;
    QPlainTextEdit* m_addresses = nullptr;
    QPlainTextEdit* m_hex = nullptr;
    QPlainTextEdit* m_chars = nullptr;
};

}  // namespace kelvo

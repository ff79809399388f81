#pragma once
// The Disassembly window: TMS9900 or GPL code of the simulation, one instruction a row,
// with breakpoint marks, names, the current-instruction marker and comments.
#include "kelvo/ui/View.h"
#include "kelvo/windows/disassembly/AssmModel.h"

class CDebuggerApp;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace kelvo {

class CAssmViewCommands;

class CAssmView : public CView {
    Q_OBJECT
public:
    explicit CAssmView(CDebuggerApp& app);

    void OnInitialUpdate() override;
    void OnUpdate() override;
    void Serialize(plat::CArchive& ar) override;
    int LineMin() const override { return CAssmModel::kMinLines; }
    int LineMax() const override { return CAssmModel::kMaxLines; }
    void ApplyLineCount(int lines, bool minimized) override;
    QSize FrameSizeForContent() const override;

    // Shows an address: language 0 TMS9900, 1 GPL.
    void GoTo(int language, const std::string& address);

    CAssmModel& Model() { return m_model; }
    void Pull();
    void Push();

    QTreeWidget* List() const { return m_list; }
    QComboBox* AddressCombo() const { return m_address; }
    QComboBox* LanguageCombo() const { return m_language; }
    QComboBox* DeviceCombo() const { return m_device; }
    QComboBox* PageCombo() const { return m_page; }
    QPushButton* Button(const char* text) const;
    // The context menu, the cell editor and "Set".
    CAssmViewCommands* Commands() const { return m_commands; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Run(void (CAssmModel::*step)());
    void SizeList();
    // The list's height that shows lines whole rows under its header.
    int ListHeightFor(int lines) const;

    CDebuggerApp& m_app;
    CAssmModel m_model;
    QComboBox* m_target = nullptr;
    QComboBox* m_language = nullptr;
    QComboBox* m_address = nullptr;
    QComboBox* m_device = nullptr;
    QComboBox* m_page = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_currentDevice = nullptr;
    QLabel* m_currentPage = nullptr;
    QTreeWidget* m_list = nullptr;
    CAssmViewCommands* m_commands = nullptr;
};

}  // namespace kelvo

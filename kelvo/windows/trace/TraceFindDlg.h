#pragma once
// "Find text": the text, the kind of line to look in and the match options of the Trace
// window's search.
#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kelvo {

struct TraceFindData {
    int type = 0;
    bool matchCase = false;
    bool wholeWord = false;
    QString text;
};

class CTraceFindDlg : public QDialog {
    Q_OBJECT
public:
    CTraceFindDlg(TraceFindData& data, QWidget* parent = nullptr);

    QLineEdit* TextField() const { return m_text; }
    QComboBox* TypeCombo() const { return m_type; }
    QCheckBox* MatchCaseBox() const { return m_matchCase; }
    QCheckBox* WholeWordBox() const { return m_wholeWord; }

    void accept() override;
    std::function<void()> m_onHelp;

private:
    TraceFindData& m_data;
    QLineEdit* m_text;
    QComboBox* m_type;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeWord;
};

}  // namespace kelvo

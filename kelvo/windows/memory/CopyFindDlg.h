/*
 * Declares a dialog that edits its own copy of a set of choices and hands it back through
 * Choices(). Pull and Push move that copy from and to the controls, and the model is asked only to
 * fill lists and check texts.
 */
#pragma once
// "Copy memory": the range, target, space, device and pages of a memory copy, compare or
// find, in the dialog's three modes.  It only collects the choices; the Memory window runs
// the command.
#include "kelvo/windows/memory/CopyFindModel.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvo {

class CCopyFindDlg : public QDialog {
    Q_OBJECT
public:
    CCopyFindDlg(QWidget* parent, const CCopyFindModel& model, CCopyFindModel::Choices choices);

    // Complete once OK has pulled the form. After Cancel it may still hold edits that SpaceChanged
    // or a check took over, so go by the dialog's result first. The reference ends with the
    // dialog.
    const CCopyFindModel::Choices& Choices() const { return m_c; }

    // The controls, for the tests as a user reaches them.
    QComboBox* Target(bool source) const { return source ? m_srcTarget : m_dstTarget; }
    // For the accessors with this argument, true picks the source side and false the destination.
    QComboBox* Space(bool source) const { return source ? m_srcSpace : m_dstSpace; }
    QComboBox* Device(bool source) const { return source ? m_srcDevice : m_dstDevice; }
    QComboBox* From() const { return m_from; }
    QComboBox* To() const { return m_to; }
    QComboBox* PagesFrom() const { return m_pagesFrom; }
    QComboBox* PagesTo() const { return m_pagesTo; }
    QComboBox* DstAddress() const { return m_dstAddress; }
    QComboBox* DstPage() const { return m_dstPage; }
    QLabel* PageLabel(bool source) const { return source ? m_pagesLabel : m_dstPageLabel; }
    QLineEdit* FindEdit() const { return m_find; }
    QLineEdit* SubstEdit() const { return m_subst; }
    QComboBox* FindFormat() const { return m_findFormat; }
    QComboBox* SubstFormat() const { return m_substFormat; }
    QGroupBox* SourceGroup() const { return m_srcGroup; }
    QGroupBox* DestinationGroup() const { return m_dstGroup; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    // Both cover the whole form, including controls the mode hides.
    void Pull();
    void Push();
    void SpaceChanged(bool source);
    // Keeps a reference to member beyond the call, so pass only strings of m_c.
    void Check(QComboBox* field, std::string& member);

    // Const, so the dialog cannot start a command or change the model's state. It has to outlive
    // the dialog.
    const CCopyFindModel& m_model;
    // The last kept texts as well as the result: Check restores a refused field from here.
    CCopyFindModel::Choices m_c;
    QGroupBox* m_srcGroup = nullptr;
    QGroupBox* m_dstGroup = nullptr;
    QComboBox* m_srcTarget = nullptr;
    QComboBox* m_from = nullptr;
    QComboBox* m_to = nullptr;
    QComboBox* m_srcSpace = nullptr;
    QLabel* m_pagesLabel = nullptr;
    QComboBox* m_pagesFrom = nullptr;
    QComboBox* m_pagesTo = nullptr;
    QComboBox* m_srcDevice = nullptr;
    QComboBox* m_dstTarget = nullptr;
    QComboBox* m_dstAddress = nullptr;
    QLabel* m_dstPageLabel = nullptr;
    QComboBox* m_dstPage = nullptr;
    QComboBox* m_dstSpace = nullptr;
    QComboBox* m_dstDevice = nullptr;
    QLineEdit* m_find = nullptr;
    QComboBox* m_findFormat = nullptr;
    QLineEdit* m_subst = nullptr;
    QComboBox* m_substFormat = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace kelvo

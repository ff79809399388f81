#pragma once
// The Qt base of the device pages: controls made and found by their template ids, bound
// to the members of the page's model, and the handlers of the common controls (switch,
// image rows, CRU bit boxes and their "0"/"1" pairs, DIP switches).  A handler reads the
// controls into the model, runs, and writes the model back into the controls, with the
// shown, enabled and relabelled states it noted.
#include "kelvo/devicepages/CardPageModel.h"
#include "kelvo/target/DevicePage.h"
#include "kelvo/ui/PropertySheet.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QFileDialog;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvo {

class CCardPage : public CPropertyPage, public CDevicePage {
    Q_OBJECT
public:
    CCardPage(int templateId, std::unique_ptr<CCardPageModel> model, QWidget* parent = nullptr);
    ~CCardPage() override;

    void OnSetActive() override;
    int HelpId() const override { return m_templateId; }

    // A control of the page by its template id (nullptr when the page has none).
    QWidget* Control(int id) const;
    QCheckBox* Check(int id) const;
    QComboBox* List(int id) const;
    QLineEdit* Edit(int id) const;
    QPushButton* Button(int id) const;
    QLabel* Label(int id) const;

    CCardPageModel& Model() const { return *m_model; }

    // The open-file dialog of "Change"; tests put their own in place.  Answers the file
    // chosen, or "" when cancelled.
    std::function<QString(const QString& folder)> m_browse;

protected:
    // Runs a file dialog the page has set up: the file chosen, or "" when cancelled.
    static QString ChosenFile(QFileDialog& dialog);

    // Controls bound to members of the model.
    QCheckBox* AddCheck(int id, const QString& text, bool* member);
    QLineEdit* AddEdit(int id, std::string* member, int width = 60);
    QComboBox* AddList(int id, const std::vector<std::string>& items, int* member);
    QComboBox* AddEditableList(int id, const std::vector<std::string>& items, std::string* member);
    QPushButton* AddButton(int id, const QString& text);
    QLabel* AddLabel(int id, const QString& text, std::string* member = nullptr);

    // The common rows.  Each goes at row of grid and wires the base's handlers.
    // "Switched on", "CRU:" with the base's text, "ID:" with the card's short name.
    void AddHeader(QGridLayout* grid, int row, bool switchedOn = true, bool cru = true, bool id = true);
    // label, file, "Change", "Size:", and the type list when withType.  labelIds, when
    // given, are the ids of the row's label, "Size:" and its type label.
    void AddImageRow(QGridLayout* grid, int row, int image, const QString& label, bool withType = true,
                     const int* labelIds = nullptr);
    // A row of CRU bit bit: its label, the output box (with its "0"/"1" pair) and the
    // input box, where asked for.  Boxes use the base's ids and handlers.
    void AddCruRow(QGridLayout* grid, int row, int bit, const QString& label, bool out, bool in,
                   const QString& outText = {}, const QString& inText = {});
    // The base's output and input boxes of a bit, with the base's handler or one's own.
    QCheckBox* AddOutBox(int bit, const QString& text, std::function<void()> handler = {});
    QCheckBox* AddInBox(int bit, const QString& text, std::function<void()> handler = {});
    // The "0"/"1" pair in place (0-15: ids 1851 + 2 x place), with the base's handler
    // for bit place or one's own.
    QWidget* AddForcePair(int place, std::function<void(int value)> onForce = {});
    void AddDipSwitch(QGridLayout* grid, int row, int column, int n, const QString& text);
    // A narrow "?" beside a register field: the handler runs, then the focus comes back
    // to the page.
    QPushButton* AddExplainButton(int id, std::function<void()> handler);

    // Runs a handler between reading and writing the controls.
    void Handle(const std::function<void()>& handler);
    // The wiring of a control to a handler (run through Handle).
    void OnClicked(QAbstractButton* button, std::function<void()> handler);
    void OnActivated(QComboBox* list, std::function<void()> handler);
    void OnLost(QWidget* field, std::function<void()> handler);
    void OnLost(QComboBox* list, std::function<void()> handler);

    void ReadControls();
    void WriteControls();
    // A control of the page's own making (a group, a frame) found and shown by its id.
    void AddControl(int id, QWidget* w) { Register(id, w); }

private:
    void Register(int id, QWidget* w);

    int m_templateId;
    std::unique_ptr<CCardPageModel> m_model;
    // Set while a handler runs (a message box it shows takes the focus, and the field
    // losing it must not start another) and while the page goes.
    bool m_busy = false;
    std::map<int, QWidget*> m_controls;
    std::vector<std::pair<QCheckBox*, bool*>> m_checks;
    std::vector<std::pair<QLineEdit*, std::string*>> m_edits;
    std::vector<std::pair<QComboBox*, int*>> m_lists;
    std::vector<std::pair<QComboBox*, std::string*>> m_editLists;
    std::vector<std::pair<QLabel*, std::string*>> m_labels;
};

}  // namespace kelvo

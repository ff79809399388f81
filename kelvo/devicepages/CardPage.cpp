/*
 * Makes the page's widgets, files them by id and pairs the bound ones with pointers into the
 * model. ReadControls and WriteControls move values across those pairs, and Handle runs a model
 * handler between the two, with m_busy keeping a second handler from starting inside the first.
 * The common rows are built from the same Add functions and wire their widgets to the model's
 * standard handlers. The pointers stay good because the page owns the model and the model's
 * members do not move while it lives.
 */
#include "kelvo/devicepages/CardPage.h"

#include "kelvo/resources/PathBox.h"
#include "kelvo/windows/common/FieldBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace kelvo {

namespace {

// The position is the value: AddImageRow binds the list to m_type, which goes into the chip
// unchanged.
const std::vector<std::string> kImageTypes = {"ROM", "RAM", "EEPROM", "nv RAM", "none"};

}  // namespace

CCardPage::CCardPage(int templateId, std::unique_ptr<CCardPageModel> model, QWidget* parent)
    : CPropertyPage(parent), m_templateId(templateId), m_model(std::move(model)) {
    m_browse = [this](const QString& folder) {
        QFileDialog dialog(this, QString(), folder);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix("bin");
        dialog.setOption(QFileDialog::ReadOnly, false);
        return ChosenFile(dialog);
    };
}

QString CCardPage::ChosenFile(QFileDialog& dialog) {
    // An accepted dialog with nothing selected counts as cancelled, which keeps first() off an
    // empty list.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                    : QString();
}

CCardPage::~CCardPage() {
    // The controls go while the page and its model are still whole: a field that has the
    // focus loses it as it goes, and its handler must find nothing to do.
    m_busy = true;
    // Direct children alone: deleting one deletes the widgets inside it, so a full search would
    // list the nested ones too and free them a second time.
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Emptied before the widgets go, so Control cannot hand out one that is already deleted.
    m_controls.clear();
    qDeleteAll(children);
}

void CCardPage::Register(int id, QWidget* w) {
    w->setObjectName(QString::number(id));
    m_controls[id] = w;
}

QWidget* CCardPage::Control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}
// A cast of nullptr gives nullptr, so a missing id and a control of another kind look the same to
// the caller.
QCheckBox* CCardPage::Check(int id) const { return qobject_cast<QCheckBox*>(Control(id)); }
QComboBox* CCardPage::List(int id) const { return qobject_cast<QComboBox*>(Control(id)); }
QLineEdit* CCardPage::Edit(int id) const { return qobject_cast<QLineEdit*>(Control(id)); }
QPushButton* CCardPage::Button(int id) const { return qobject_cast<QPushButton*>(Control(id)); }
QLabel* CCardPage::Label(int id) const { return qobject_cast<QLabel*>(Control(id)); }

QCheckBox* CCardPage::AddCheck(int id, const QString& text, bool* member) {
    auto* box = new QCheckBox(text, this);
    Register(id, box);
    // Without a member the box stays unbound: it is found by id, but its value is neither read nor
    // written.
    if (member) m_checks.emplace_back(box, member);
    return box;
}

QLineEdit* CCardPage::AddEdit(int id, std::string* member, int width) {
    auto* edit = new QLineEdit(this);
    edit->setFixedWidth(width);
    Register(id, edit);
    if (member) m_edits.emplace_back(edit, member);
    return edit;
}

QComboBox* CCardPage::AddList(int id, const std::vector<std::string>& items, int* member) {
    auto* list = new QComboBox(this);
    for (const std::string& item : items) list->addItem(QString::fromStdString(item));
    Register(id, list);
    if (member) m_lists.emplace_back(list, member);
    return list;
}

QComboBox* CCardPage::AddEditableList(int id, const std::vector<std::string>& items, std::string* member) {
    auto* list = new QComboBox(this);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& item : items) list->addItem(QString::fromStdString(item));
    Register(id, list);
    if (member) m_editLists.emplace_back(list, member);
    return list;
}

QPushButton* CCardPage::AddButton(int id, const QString& text) {
    auto* button = new QPushButton(text, this);
    // Inside a dialog, Enter could otherwise press the button while a field is being edited.
    button->setAutoDefault(false);
    Register(id, button);
    return button;
}

QLabel* CCardPage::AddLabel(int id, const QString& text, std::string* member) {
    auto* label = new QLabel(text, this);
    // A negative id leaves the label out of the map, beyond the reach of the model's shown and
    // relabelled states.
    if (id >= 0) Register(id, label);
    if (member) m_labels.emplace_back(label, member);
    return label;
}

void CCardPage::ReadControls() {
    for (auto& [box, member] : m_checks) *member = box->isChecked();
    for (auto& [edit, member] : m_edits) *member = FieldText(edit);
    // An empty selection comes through as -1, which the model's handlers have to expect.
    for (auto& [list, member] : m_lists) *member = list->currentIndex();
    for (auto& [list, member] : m_editLists) *member = FieldText(list);
}

void CCardPage::WriteControls() {
    CCardPageModel& m = *m_model;
    for (auto& [box, member] : m_checks) {
        QSignalBlocker block(box);
        box->setChecked(*member);
    }
    for (auto& [edit, member] : m_edits) {
        SetFieldText(edit, *member);
        // GetNumber looks up the shown text by the field's address, so the member itself goes in.
        // What is noted is the text before the user's next edit.
        m.NoteShown(*member);
    }
    for (auto& [list, member] : m_lists) SetFieldIndex(list, *member);
    for (auto& [list, member] : m_editLists) {
        SetFieldText(list, *member);
        m.NoteShown(*member);
    }
    for (auto& [label, member] : m_labels) label->setText(QString::fromStdString(*member));
    // States and texts come after the bound values, so a text in Labels() wins over a bound
    // label's own. Ids without a control are skipped, since the model notes common controls, such
    // as the 32 force buttons, whether or not the page made them.
    for (const auto& [id, state] : m.Controls()) {
        QWidget* w = Control(id);
        if (!w) continue;
        w->setVisible(state.shown);
        w->setEnabled(state.enabled);
    }
    for (const auto& [id, text] : m.Labels()) {
        QWidget* w = Control(id);
        if (auto* label = qobject_cast<QLabel*>(w)) label->setText(QString::fromStdString(text));
        else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(QString::fromStdString(text));
    }
}

void CCardPage::OnSetActive() {
    // The controls are not read here: they still hold what was last shown and would overwrite what
    // the model loads from the card.
    m_model->OnSetActive();
    WriteControls();
    update();
}

void CCardPage::Handle(const std::function<void()>& handler) {
    // A call that comes in during a handler is dropped, not queued.
    if (m_busy) return;
    m_busy = true;
    // The model must have the user's entries before the handler looks at them, and the write-back
    // shows what it corrected, say a register value cut to its width.
    ReadControls();
    handler();
    WriteControls();
    m_busy = false;
}

void CCardPage::OnClicked(QAbstractButton* button, std::function<void()> handler) {
    // clicked comes from the user's action and not from setChecked, so a write-back starts no
    // handler. With this as context the connection ends with the page.
    connect(button, &QAbstractButton::clicked, this, [this, handler = std::move(handler)] { Handle(handler); });
}

void CCardPage::OnActivated(QComboBox* list, std::function<void()> handler) {
    // activated is sent for a user's choice, even of the entry already selected, and not when the
    // index is set by code.
    connect(list, &QComboBox::activated, this, [this, handler = std::move(handler)] { Handle(handler); });
}

void CCardPage::OnLost(QWidget* field, std::function<void()> handler) {
    OnFocusOut(field, [this, handler = std::move(handler)] { Handle(handler); });
}

void CCardPage::OnLost(QComboBox* list, std::function<void()> handler) {
    OnFocusOut(list, [this, handler = std::move(handler)] { Handle(handler); });
}

void CCardPage::AddHeader(QGridLayout* grid, int row, bool switchedOn, bool cru, bool id) {
    CCardPageModel& m = *m_model;
    if (switchedOn) {
        QCheckBox* box = AddCheck(CCardPageModel::idSwitchedOn, "Switched on", &m.m_switchedOn);
        grid->addWidget(box, row, 0, 1, 2);
        OnClicked(box, [&m] { m.OnSwitchedOn(); });
    }
    if (cru) {
        grid->addWidget(AddLabel(CCardPageModel::idCruLabel, "CRU:", &m.m_cruLabel), row, 2);
        grid->addWidget(AddLabel(CCardPageModel::idCruText, "", &m.m_cruText), row, 3);
    }
    if (id) {
        grid->addWidget(AddLabel(-1, "ID:"), row, 4);
        grid->addWidget(AddLabel(CCardPageModel::idId, "", &m.m_id), row, 5);
    }
}

void CCardPage::AddImageRow(QGridLayout* grid, int row, int image, const QString& label, bool withType,
                            const int* labelIds) {
    CCardPageModel& m = *m_model;
    const CCardPageModel::ImageRowIds& ids = CCardPageModel::kImageRows[image];
    grid->addWidget(AddLabel(labelIds ? labelIds[0] : -1, label), row, 0);
    // This field has no handler of its own; the next Handle reads its text into m_file, which is
    // where ChangeFile saves.
    QLineEdit* file = AddEdit(ids.file, &m.m_file[image], 160);
    ShowPathEnd(file);
    grid->addWidget(file, row, 1, 1, 2);
    QPushButton* change = AddButton(ids.change, "Change");
    grid->addWidget(change, row, 3);
    // Connected directly because the focus is to move after Handle is done and the controls are
    // written.
    connect(change, &QPushButton::clicked, this, [this, &m, image] {
        Handle([this, &m, image] {
            m.ChangeFile(image, [this](const std::filesystem::path& folder) {
                return m_browse ? m_browse(QString::fromStdString(folder.string())).toStdString() : std::string();
            });
        });
        setFocus();
    });
    grid->addWidget(AddLabel(labelIds ? labelIds[1] : -1, "Size:"), row, 4);
    QLineEdit* size = AddEdit(ids.size, &m.m_size[image], 70);
    grid->addWidget(size, row, 5);
    OnLost(size, [&m, image] { m.ChangeSize(image); });
    if (withType) {
        QComboBox* type = AddList(ids.type, kImageTypes, &m.m_type[image]);
        if (labelIds) {
            auto* labelled = new QHBoxLayout;
            labelled->addWidget(AddLabel(labelIds[2], "Type:"));
            labelled->addWidget(type);
            grid->addLayout(labelled, row, 6);
        } else {
            grid->addWidget(type, row, 6);
        }
        OnActivated(type, [&m, image] { m.OnSelchangeType(image); });
    }
}

QCheckBox* CCardPage::AddOutBox(int bit, const QString& text, std::function<void()> handler) {
    CCardPageModel& m = *m_model;
    QCheckBox* box = AddCheck(CCardPageModel::kOutBoxIds[bit], text, &m.m_outBit[bit]);
    // Side 1 is the output side; AddInBox passes 0 for the input side. The bit is captured by
    // value, as the handler outlives this call.
    if (!handler) handler = [&m, bit] { m.OnCruBitBox(bit, 1); };
    OnClicked(box, std::move(handler));
    return box;
}

QCheckBox* CCardPage::AddInBox(int bit, const QString& text, std::function<void()> handler) {
    CCardPageModel& m = *m_model;
    QCheckBox* box = AddCheck(CCardPageModel::kInBoxIds[bit], text, &m.m_inBit[bit]);
    if (!handler) handler = [&m, bit] { m.OnCruBitBox(bit, 0); };
    OnClicked(box, std::move(handler));
    return box;
}

void CCardPage::AddCruRow(QGridLayout* grid, int row, int bit, const QString& label, bool out, bool in,
                          const QString& outText, const QString& inText) {
    grid->addWidget(AddLabel(CCardPageModel::idRowLabel + bit, label), row, 0);
    if (out) {
        grid->addWidget(AddOutBox(bit, outText), row, 1);
        // Box and pair sit side by side, since ShowForSystems shows one and hides the other.
        grid->addWidget(AddForcePair(bit), row, 2);
    }
    if (in) grid->addWidget(AddInBox(bit, inText), row, 4);
}

QWidget* CCardPage::AddForcePair(int place, std::function<void(int)> onForce) {
    CCardPageModel& m = *m_model;
    if (!onForce) onForce = [&m, place](int value) { m.ForceCruBit(place, value); };
    auto* pair = new QWidget(this);
    auto* h = new QHBoxLayout(pair);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    for (int value = 0; value < 2; ++value) {
        // Two ids to a place: place 3 uses idForce + 6 for "0" and idForce + 7 for "1".
        QPushButton* b = AddButton(CCardPageModel::idForce + 2 * place + value, value ? "1" : "0");
        b->setFixedWidth(24);
        h->addWidget(b);
        OnClicked(b, [onForce, value] { onForce(value); });
    }
    return pair;
}

void CCardPage::AddDipSwitch(QGridLayout* grid, int row, int column, int n, const QString& text) {
    CCardPageModel& m = *m_model;
    QCheckBox* box = AddCheck(CCardPageModel::kDipIds[n], text, &m.m_dip[n]);
    grid->addWidget(box, row, column);
    OnClicked(box, [&m, n] { m.OnDipSwitch(n); });
}

QPushButton* CCardPage::AddExplainButton(int id, std::function<void()> handler) {
    QPushButton* b = AddButton(id, "?");
    b->setFixedWidth(24);
    // Connected past OnClicked for the same reason as "Change": the focus moves after the
    // write-back.
    connect(b, &QPushButton::clicked, this, [this, handler = std::move(handler)] {
        Handle(handler);
        setFocus();
    });
    return b;
}

}  // namespace kelvo

/*
 * Lays out the CRU page: an address field with step buttons, sixteen output and input bits, and
 * two word fields. The controls edit members of the CCruPageModel created here, and its handlers
 * do the reading and writing. Most paths end in OnRead, which takes the address from its field and
 * refreshes the bits and row labels.
 */
#include "kelvo/devicepages/CruPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvo {

CCruPage::CCruPage(CDebuggerApp& app, QWidget* parent)
    : CCardPage(kTemplate, std::make_unique<CCruPageModel>(app), parent) {
    CCruPageModel& m = Cru();
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(AddLabel(-1, "Address:"));
    QComboBox* address = AddEditableList(CCruPageModel::idAddress, CCruPageModel::AddressList(), &m.m_address);
    address->setMinimumWidth(130);
    top->addWidget(address);
    // Choosing a name and leaving the field both read at once. OnRead tries the text as a number
    // first, then as a device name, and replaces a name by its address.
    OnActivated(address, [&m] { m.OnRead(); });
    OnLost(address, [&m] { m.OnRead(); });
    const std::pair<int, const char*> steps[] = {{CCruPageModel::idUpUp, "^^"}, {CCruPageModel::idUp, "^"},
                                                 {CCruPageModel::idRead, "="},  {CCruPageModel::idDown, "v"},
                                                 {CCruPageModel::idDownDown, "vv"}};
    for (const auto& [id, text] : steps) {
        QPushButton* b = AddButton(id, text);
        b->setFixedWidth(32);
        top->addWidget(b);
    }
    // Button() looks a control up by id, so these connections come after the loop that creates the
    // buttons.
    OnClicked(Button(CCruPageModel::idRead), [&m] { m.OnRead(); });
    OnClicked(Button(CCruPageModel::idUpUp), [&m] { m.OnStep(-0x100); });
    OnClicked(Button(CCruPageModel::idDownDown), [&m] { m.OnStep(0x100); });
    // Sixteen bits at two addresses each make >20, so this moves by exactly one screenful and the
    // pair above by eight. A step that would pass below >0000 leaves the address as it is.
    OnClicked(Button(CCruPageModel::idUp), [&m] { m.OnStep(-0x20); });
    OnClicked(Button(CCruPageModel::idDown), [&m] { m.OnStep(0x20); });
    top->addStretch();
    outer->addLayout(top);

    auto* grid = new QGridLayout;
    grid->addWidget(AddLabel(-1, "Out"), 0, 1);
    grid->addWidget(AddLabel(-1, "In"), 0, 4);
    // The label is a placeholder until OnRead sets the real one: at base >0020 the first row
    // becomes ">0020   Bit 16".
    for (int bit = 0; bit < 16; ++bit) AddCruRow(grid, bit + 1, bit, QString(">0000   Bit %1").arg(bit), true, true);
    grid->setColumnStretch(5, 1);
    outer->addLayout(grid);

    auto* words = new QGridLayout;
    words->addWidget(AddLabel(-1, "Output word:"), 0, 0);
    QLineEdit* outWord = AddEdit(CCruPageModel::idOutWord, &m.m_outWord);
    words->addWidget(outWord, 0, 1);
    // Leaving the field only rewrites the number in its four-digit form; nothing reaches the CRU
    // before "Set".
    OnLost(outWord, [&m] { m.OnKillFocusWord(m.m_outWord); });
    QPushButton* setOut = AddButton(CCruPageModel::idSetOutWord, "Set");
    words->addWidget(setOut, 0, 2);
    OnClicked(setOut, [&m] { m.OnSetOutWord(); });
    words->addWidget(AddLabel(-1, "Input word:"), 1, 0);
    QLineEdit* inWord = AddEdit(CCruPageModel::idInWord, &m.m_inWord);
    words->addWidget(inWord, 1, 1);
    OnLost(inWord, [&m] { m.OnKillFocusWord(m.m_inWord); });
    QPushButton* setIn = AddButton(CCruPageModel::idSetInWord, "Set");
    words->addWidget(setIn, 1, 2);
    // Input bits can be set in the simulation only, so the handler does nothing when it is not
    // selected.
    OnClicked(setIn, [&m] { m.OnSetInWord(); });
    words->setColumnStretch(3, 1);
    outer->addLayout(words);
    outer->addStretch();
}

}  // namespace kelvo

#pragma once
// Boxes that show a file's path: a path longer than its box shows its end, where the file's
// name is, rather than the folders it starts with.
#include <QComboBox>
#include <QString>

class QLineEdit;

namespace kelvo {

// A drop list of paths that draws a path too long for it elided on the left ("…/NAME.asm").
class CPathComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // The text the box draws for its current path.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Keeps a path field's cursor at the end of its text when the focus leaves it (a click
// left it where the folders are), so that the field shows the file's name.  Setting a text
// puts the cursor at its end already.  An editable combo box's field is kept the same way.
void ShowPathEnd(QLineEdit* field);
void ShowPathEnd(QComboBox* box);

}  // namespace kelvo

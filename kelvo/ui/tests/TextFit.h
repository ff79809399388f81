#pragma once
// The check that no control shows its text cut short: every label, button, check box,
// radio button, field and combo box of a form is at least as wide as its text, measured
// with the control's own font and the style's decoration around it; and every column of a
// list holds its heading and the texts its cells show.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionHeader>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace textfit {

struct Cut {
    std::string control;  // class and object name
    std::string text;
    int needed = 0;
    int width = 0;
};

// The text without the mnemonic marks, as the control draws it.
inline QString Shown(QString text) {
    text.replace("&&", QString(QChar(0xE000)));
    text.remove('&');
    text.replace(QChar(0xE000), '&');
    return text;
}

// The widest line of a text.
inline int Advance(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n')) widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// The room a line edit gives its text: the style's contents rectangle less the text margins
// and the two pixels the field keeps on either side of it.
inline int LineEditRoom(const QLineEdit* e) {
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    return r.width() - m.left() - m.right() - 4;
}

// The room a combo box without its own line edit gives the item it shows.
inline int ComboRoom(const QComboBox* c) {
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.subControls = QStyle::SC_All;
    opt.iconSize = c->iconSize();
    return c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
}

inline std::string Name(const QWidget* w) {
    std::string n = w->metaObject()->className();
    if (!w->objectName().isEmpty()) n += " " + w->objectName().toStdString();
    return n;
}

// Every control of the form, shown as the form shows it now, whose text is cut short.
inline std::vector<Cut> CutTexts(QWidget* form) {
    std::vector<Cut> out;
    auto check = [&](const QWidget* w, const QString& text, int needed, int width) {
        if (needed > width) out.push_back({Name(w), text.toStdString(), needed, width});
    };
    QList<QWidget*> all = form->findChildren<QWidget*>();
    all.prepend(form);
    for (QWidget* w : all) {
        if (!w->isVisibleTo(form) && w != form) continue;
        if (!w->isVisible() && w == form) continue;
        const QFontMetrics fm = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || label->wordWrap()) continue;
            // The label's own hint holds its text, its margin and its indent.
            check(w, label->text(), label->minimumSizeHint().width(), label->width());
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            check(w, box->text(), box->sizeHint().width(), box->width());
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            check(w, radio->text(), radio->sizeHint().width(), radio->width());
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (button->text().isEmpty()) continue;
            // The push button's hint asks for a least width of its own; the text needs
            // its advance, the button's margin and its frame.
            QStyleOptionButton opt;
            opt.initFrom(button);
            const QStyle* s = button->style();
            int needed = Advance(fm, Shown(button->text())) + s->pixelMetric(QStyle::PM_ButtonMargin, &opt, button) +
                         2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, button);
            if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
            check(w, button->text(), needed, button->width());
        } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
            if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly) continue;
            if (!tool->icon().isNull() && tool->toolButtonStyle() == Qt::ToolButtonFollowStyle) continue;
            check(w, tool->text(), tool->sizeHint().width(), tool->width());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            const QString text = edit->echoMode() == QLineEdit::Normal ? edit->text() : QString();
            if (text.isEmpty()) continue;
            check(w, text, fm.horizontalAdvance(text), LineEditRoom(edit));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // An editable box's text is its line edit's, checked as a field.
            if (combo->isEditable()) continue;
            const int room = ComboRoom(combo);
            for (int i = 0; i < combo->count(); ++i) {
                int needed = fm.horizontalAdvance(combo->itemText(i));
                if (!combo->itemIcon(i).isNull()) needed += combo->iconSize().width() + 4;
                check(w, combo->itemText(i), needed, room);
            }
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (group->title().isEmpty()) continue;
            // The hint holds the title with the style's frame, and the layout of the boxes.
            check(w, group->title(), group->minimumSizeHint().width(), group->width());
        }
    }
    return out;
}

// A column of a list and the texts its cells must show whole: the widest the column can
// hold among them.
struct ColumnTexts {
    int column = 0;
    QStringList cells;
};

// The room a heading's section gives its text: the style's label rectangle of the section.
inline int HeadingRoom(const QHeaderView* header, int section) {
    QStyleOptionHeader opt;
    opt.initFrom(header);
    opt.section = section;
    opt.orientation = header->orientation();
    opt.rect = QRect(0, 0, header->sectionSize(section), header->height());
    return header->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, header).width();
}

// The room a cell of the column gives its text: the section less the margin the style's
// item text keeps on either side.
inline int CellRoom(const QTreeView* list, int column) {
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    return list->header()->sectionSize(column) - 2 * margin;
}

// Every heading of the list, as its header shows it now, and every text of the columns
// given, as the list's cells would show it, that is cut short.  A column the list hides
// holds nothing, and is cut short for every text it should show.
inline std::vector<Cut> CutColumns(const QTreeView* list, const std::vector<ColumnTexts>& columns) {
    std::vector<Cut> out;
    const QHeaderView* header = list->header();
    const std::string name = Name(list);
    auto check = [&](const std::string& what, const QString& text, int needed, int room) {
        if (needed > room) out.push_back({name + " " + what, text.toStdString(), needed, room});
    };
    if (!header->isHidden()) {
        const QFontMetrics fm = header->fontMetrics();
        for (int s = 0; s < header->count(); ++s) {
            if (header->isSectionHidden(s) || header->sectionSize(s) == 0) continue;
            const QString heading = list->model()->headerData(s, header->orientation()).toString();
            if (heading.trimmed().isEmpty()) continue;
            check("heading " + std::to_string(s), heading, fm.horizontalAdvance(heading), HeadingRoom(header, s));
        }
    }
    const QFontMetrics fm = list->fontMetrics();
    for (const ColumnTexts& c : columns) {
        const bool shown = !header->isSectionHidden(c.column);
        for (const QString& text : c.cells)
            check("column " + std::to_string(c.column), text, fm.horizontalAdvance(text),
                  shown ? CellRoom(list, c.column) : 0);
    }
    return out;
}

// The font families a check runs in besides the machine's own: a monospaced, a wide and a
// narrow one, those of them that are installed.
inline std::vector<QString> OtherFamilies() {
    std::vector<QString> out;
    for (const char* family : {"DejaVu Sans Mono", "URW Bookman", "Nimbus Sans Narrow"}) {
        QFont f = QApplication::font();
        f.setFamily(family);
        // fontconfig answers with another family when this one is not installed.
        if (QFontInfo(f).family().startsWith(family)) out.push_back(family);
    }
    return out;
}

// Runs check in the application's font, then in each of the other families, and puts the
// application's font back.
template <class Check> void InEveryFont(Check check) {
    const QFont machine = QApplication::font();
    check(std::string("machine font"));
    for (const QString& family : OtherFamilies()) {
        QFont f = machine;
        f.setFamily(family);
        QApplication::setFont(f);
        check(family.toStdString());
    }
    QApplication::setFont(machine);
}

// Fails the test once for every control of the form whose text is cut short.
inline void ExpectTextsFit(QWidget* form, const std::string& where) {
    for (const Cut& c : CutTexts(form))
        ADD_FAILURE() << where << ": " << c.control << " \"" << c.text << "\" needs " << c.needed << " px, has "
                      << c.width;
}

// Fails the test once for every heading or text of the list's columns that is cut short.
inline void ExpectColumnsFit(const QTreeView* list, const std::vector<ColumnTexts>& columns, const std::string& where) {
    for (const Cut& c : CutColumns(list, columns))
        ADD_FAILURE() << where << ": " << c.control << " \"" << c.text << "\" needs " << c.needed << " px, has "
                      << c.width;
}

}  // namespace textfit

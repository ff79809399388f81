#pragma once
// What the help tests check on a page: that it is no stub and that it names every
// control and command of its window, dialog or sheet page.  Shared by the tests of the
// windows and of the device pages; the controls are found in the live widgets, so a
// control added to a window fails the test until its page documents it.
#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTabBar>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace help_check {

inline QString PlainPage(const QString& dir, const QString& name) {
    QFile f(dir + "/" + name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(f.readAll()));
    return doc.toPlainText().simplified();
}

// What a user reads on a control: without the mnemonic's "&" and the shortcut after a tab.
inline QString Label(QString text) {
    text = text.section('\t', 0, 0);
    text.replace("&&", "\x01");
    text.remove('&');
    text.replace("\x01", "&");
    return text.simplified();
}

// Buttons every dialog has, said once on the contents page.
inline bool Standard(const QString& label) {
    static const QSet<QString> standard = {"OK", "Cancel", "Help", "Close", "Apply", "Yes", "No"};
    return standard.contains(label);
}

inline void AddMenu(const QMenu* menu, std::set<QString>& out) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        const QString label = Label(a->text());
        if (!label.isEmpty()) out.insert(label);
        if (a->menu()) AddMenu(a->menu(), out);
    }
}

// The controls of a window or dialog as their labels: buttons, check boxes, radio
// buttons, group boxes, field captions, tabs, and the items of its own menus.
inline std::set<QString> Controls(const QWidget* root) {
    std::set<QString> out;
    // Only what lies in the window itself: the help window it may own is not its own.
    auto own = [root](const QWidget* w) { return w->window() == root->window(); };
    for (const QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (!own(b)) continue;
        const QString label = Label(b->text());
        if (!label.isEmpty() && !Standard(label) && !qobject_cast<const QTabBar*>(b->parentWidget())) out.insert(label);
    }
    for (const QGroupBox* g : root->findChildren<QGroupBox*>()) {
        if (!own(g)) continue;
        const QString label = Label(g->title());
        if (!label.isEmpty()) out.insert(label);
    }
    for (const QLabel* l : root->findChildren<QLabel*>()) {
        if (!own(l)) continue;
        // Captions of fields; labels that show values change as the machine runs.
        const QString label = Label(l->text());
        if (label.endsWith(':') && label.size() > 1 && l->textFormat() != Qt::RichText) out.insert(label.chopped(1).trimmed());
    }
    for (const QTabBar* t : root->findChildren<QTabBar*>())
        if (own(t))
            for (int i = 0; i < t->count(); ++i) out.insert(Label(t->tabText(i)));
    for (const QMenu* m : root->findChildren<QMenu*>())
        if (m->parentWidget() && own(m->parentWidget())) AddMenu(m, out);
    return out;
}

inline std::set<QString> MenuBarLabels(const QMenuBar* bar) {
    std::set<QString> out;
    for (QAction* a : bar->actions()) {
        out.insert(Label(a->text()));
        if (a->menu()) AddMenu(a->menu(), out);
    }
    return out;
}

// Every label the page lacks.
inline std::vector<QString> Undocumented(const QString& dir, const std::set<QString>& labels, const QString& page) {
    const QString text = PlainPage(dir, page);
    std::vector<QString> missing;
    for (const QString& l : labels)
        if (!text.contains(l)) missing.push_back(l);
    return missing;
}

inline QString Joined(const std::vector<QString>& v) {
    QStringList l;
    for (const QString& s : v) l << "\"" + s + "\"";
    return l.join(", ");
}

// A page is no stub: it says what it shows in some paragraphs, not in a sentence.
inline void ExpectFullPage(const QString& dir, const QString& page, const std::set<QString>& labels) {
    const QString text = PlainPage(dir, page);
    ASSERT_FALSE(text.isEmpty()) << page.toStdString() << " is missing";
    EXPECT_GT(text.size(), 1500) << page.toStdString() << " is a stub";
    const std::vector<QString> missing = Undocumented(dir, labels, page);
    EXPECT_TRUE(missing.empty()) << page.toStdString() << " does not document " << Joined(missing).toStdString();
}

}  // namespace help_check

#include "kelvo/windows/memory/MemColumnEdit.h"

#include "kelvo/common/Strings.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>

namespace kelvo {

namespace {

bool IsLineEnd(QChar c) {
    return c == '\n' || c == '\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// toLatin1 gives 0 for a character beyond Latin-1, which is no digit either.
bool IsHexDigit(QChar c) { return strings::IsHex(c.toLatin1()); }

// The edit's own commands that a key with a character may stand for: none of them moves a
// byte (Paste comes back to this column's typing over; Undo and Redo are taken first).
bool IsKeptCommand(const QKeyEvent* e) {
    return e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste) || e->matches(QKeySequence::SelectAll);
}

// The keys of the window's own history. Ctrl+Y redoes as well as Ctrl+Shift+Z whatever the
// desktop: the platform's bindings alone would leave Ctrl+Y doing nothing on a Linux
// desktop, where they redo with Ctrl+Shift+Z only.
bool IsRedo(const QKeyEvent* e) {
    const QKeyCombination keys(e->modifiers() & ~Qt::KeypadModifier, Qt::Key(e->key()));
    return e->matches(QKeySequence::Redo) || keys == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
           keys == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}
bool IsUndoOrRedo(const QKeyEvent* e) { return e->matches(QKeySequence::Undo) || IsRedo(e); }

}  // namespace

CMemColumnEdit::CMemColumnEdit(Kind kind, QWidget* parent) : QPlainTextEdit(parent), m_kind(kind) {
    // The block cursor shows that a key replaces what is under it.
    setOverwriteMode(true);
    setTabChangesFocus(true);
    setAcceptDrops(false);
    // The text's own history would undo one column and leave the other as it was.
    document()->setUndoRedoEnabled(false);
}

void CMemColumnEdit::UndoOrRedo(bool redo) {
    if (m_history.undo) m_history.undo(redo);
}

bool CMemColumnEdit::IsPlace(int position) const {
    const int length = document()->characterCount() - 1;
    if (position < 0 || position >= length) return false;
    const QChar c = document()->characterAt(position);
    return m_kind == hexDigits ? IsHexDigit(c) : !IsLineEnd(c);
}

int CMemColumnEdit::PlaceFrom(int position) const {
    const int length = document()->characterCount() - 1;
    for (int p = std::max(position, 0); p < length; ++p)
        if (IsPlace(p)) return p;
    return -1;
}

int CMemColumnEdit::PlaceBefore(int position) const {
    for (int p = position - 1; p >= 0; --p)
        if (IsPlace(p)) return p;
    return -1;
}

QChar CMemColumnEdit::Accepted(QChar c) const {
    if (m_kind == hexDigits) return IsHexDigit(c) ? c.toUpper() : QChar();
    // The bytes the column gives back are those of the characters 32 to 127.
    return c.unicode() >= 32 && c.unicode() < 127 ? c : QChar();
}

void CMemColumnEdit::MoveTo(int position) {
    QTextCursor c = textCursor();
    c.setPosition(position);
    setTextCursor(c);
}

void CMemColumnEdit::TypeOver(const QString& text) {
    QTextCursor c = textCursor();
    int at = c.selectionStart();
    bool changed = false;
    c.beginEditBlock();
    for (QChar ch : text) {
        const QChar put = Accepted(ch);
        if (m_kind == hexDigits ? put.isNull() : IsLineEnd(ch)) continue;
        const int place = PlaceFrom(at);
        if (place < 0) break;
        if (!put.isNull() && document()->characterAt(place) != put) {
            if (!changed && m_history.beforeEdit) m_history.beforeEdit();
            changed = true;
            c.setPosition(place);
            c.setPosition(place + 1, QTextCursor::KeepAnchor);
            c.insertText(QString(put));
        }
        at = place + 1;
    }
    c.endEditBlock();
    // On to the next place, so that the cursor stands on what the next key replaces.
    const int next = PlaceFrom(at);
    MoveTo(next >= 0 ? next : std::min(at, document()->characterCount() - 1));
}

void CMemColumnEdit::NextLine() {
    QTextCursor c = textCursor();
    if (c.movePosition(QTextCursor::NextBlock)) setTextCursor(c);
}

bool CMemColumnEdit::event(QEvent* e) {
    // The history keys are the column's, before any shortcut of the frame's with them.
    if (e->type() == QEvent::ShortcutOverride && IsUndoOrRedo(static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QPlainTextEdit::event(e);
}

void CMemColumnEdit::keyPressEvent(QKeyEvent* e) {
    // Before the keys below: Alt+Shift+Backspace redoes too.
    if (IsUndoOrRedo(e)) {
        UndoOrRedo(IsRedo(e));
        e->accept();
        return;
    }
    // Cut would take bytes out of the column: it copies only.
    if (e->matches(QKeySequence::Cut)) {
        copy();
        e->accept();
        return;
    }
    switch (e->key()) {
    case Qt::Key_Backspace: {
        const QTextCursor c = textCursor();
        const int back = c.hasSelection() ? c.selectionStart() : PlaceBefore(c.position());
        if (back >= 0) MoveTo(back);
        e->accept();
        return;
    }
    case Qt::Key_Delete:
        e->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NextLine();
        e->accept();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        e->ignore();
        return;
    case Qt::Key_Insert:
        // The column is always typed over (Shift+Insert pastes, Ctrl+Insert copies).
        if (e->modifiers() == Qt::NoModifier) {
            e->accept();
            return;
        }
        break;
    default:
        break;
    }
    if (e->matches(QKeySequence::DeleteEndOfWord) || e->matches(QKeySequence::DeleteStartOfWord) ||
        e->matches(QKeySequence::DeleteEndOfLine) || e->matches(QKeySequence::DeleteCompleteLine)) {
        e->accept();
        return;
    }
    // A key that gives a character types it over, or does nothing: the edit would insert
    // some of them (the tab that Ctrl+Alt+I gives, a character held with Meta, a format
    // character with Ctrl+Shift) over a digit or at a line end, and so change a byte or
    // move the bytes after it. With a character, only the edit's own commands that keep
    // every byte at its place reach it.
    const QString text = e->text();
    if (!text.isEmpty() && !IsKeptCommand(e)) {
        const Qt::KeyboardModifiers mods = e->modifiers();
        const bool shortcut = (mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier);
        QString typed;
        if (!shortcut)
            for (QChar c : text)
                if (!Accepted(c).isNull()) typed += c;
        if (typed.isEmpty()) {
            e->ignore();
            return;
        }
        TypeOver(typed);
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void CMemColumnEdit::inputMethodEvent(QInputMethodEvent* e) {
    // What an input method commits is typed over as a paste is, its characters that give
    // no byte passing over theirs. While it composes it commits nothing, and the cursor
    // and the selection stay.
    if (!e->commitString().isEmpty()) TypeOver(e->commitString());
    e->accept();
}

void CMemColumnEdit::mousePressEvent(QMouseEvent* e) {
    // A press in a selection would start to drag it out of the column: it places the cursor.
    const QTextCursor c = textCursor();
    if (e->button() == Qt::LeftButton && !(e->modifiers() & Qt::ShiftModifier) && c.hasSelection()) {
        const int at = cursorForPosition(e->position().toPoint()).position();
        if (at >= c.selectionStart() && at <= c.selectionEnd()) {
            QTextCursor placed = c;
            placed.clearSelection();
            setTextCursor(placed);
        }
    }
    QPlainTextEdit::mousePressEvent(e);
}

void CMemColumnEdit::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = createStandardContextMenu(e->pos());
    // Only the commands that keep every byte at its place: Cut and Delete take text out, and
    // the menu of control characters offered for right-to-left languages inserts one.
    static const QStringList kept = {"edit-undo", "edit-redo", "edit-copy", "edit-paste", "select-all"};
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (!kept.contains(a->objectName())) {
            menu->removeAction(a);
            continue;
        }
        // Undo and Redo as the keys do them, in place of the text's own.
        const bool redo = a->objectName() == "edit-redo";
        if (!redo && a->objectName() != "edit-undo") continue;
        auto* own = new QAction(a->icon(), a->text(), menu);
        own->setObjectName(a->objectName());
        own->setEnabled(m_history.can && m_history.can(redo));
        connect(own, &QAction::triggered, this, [this, redo] { UndoOrRedo(redo); });
        menu->insertAction(a, own);
        menu->removeAction(a);
    }
    menu->exec(e->globalPos());
    delete menu;
}

void CMemColumnEdit::dragEnterEvent(QDragEnterEvent* e) { e->ignore(); }

void CMemColumnEdit::dragMoveEvent(QDragMoveEvent* e) { e->ignore(); }

void CMemColumnEdit::dropEvent(QDropEvent* e) { e->ignore(); }

bool CMemColumnEdit::canInsertFromMimeData(const QMimeData* source) const { return source && source->hasText(); }

void CMemColumnEdit::insertFromMimeData(const QMimeData* source) {
    if (source && source->hasText()) TypeOver(source->text());
}

}  // namespace kelvo

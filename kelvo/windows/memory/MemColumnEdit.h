#pragma once
// A data column of the Memory window: an edit that is typed over as in a hex editor. Each
// byte keeps its place in the text, and so its address: a typed hex digit replaces the digit
// under the cursor (the blanks and line ends between bytes are skipped), a typed character
// replaces the character under the cursor, and a paste or an input method's text is typed
// over in the same way; any other key that gives a character does nothing.
// Nothing is inserted and nothing removed: Backspace moves back one place, Delete and Cut
// take nothing away, Return goes to the next line, and there is nothing to type past the
// last byte on show.
// Undo and Redo are the window's: they work on both data columns together (SetHistory), by
// the platform's keys and by Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z on every platform.
#include <QPlainTextEdit>

#include <functional>

namespace kelvo {

class CMemColumnEdit : public QPlainTextEdit {
public:
    enum Kind { hexDigits, characters };
    CMemColumnEdit(Kind kind, QWidget* parent);

    // Types the text over the column from the cursor on; what has no place in it (a blank
    // in the hex column, a line end) is passed over, and in the character column a character
    // that gives no byte (the placeholder) passes over the character under the cursor.
    void TypeOver(const QString& text);

    // Where the column's edits are kept and undone: beforeEdit is told before a key or a
    // paste changes the text, undo does Undo (false) or Redo (true) for the keys and the
    // context menu, and can tells whether there is one to do.
    struct History {
        std::function<void()> beforeEdit;
        std::function<void(bool redo)> undo;
        std::function<bool(bool redo)> can;
    };
    void SetHistory(History history) { m_history = std::move(history); }

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    // A drop would insert the text, and a move would take it out of the column.
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Whether the character at the position stands for (a digit of) a byte.
    bool IsPlace(int position) const;
    // The first place at or after the position, at or before it; -1 when there is none.
    int PlaceFrom(int position) const;
    int PlaceBefore(int position) const;
    // A character typed or pasted in this column, or QChar() when it takes no place.
    QChar Accepted(QChar c) const;
    // Moves to the next line's first place (Return).
    void NextLine();
    void MoveTo(int position);

    void UndoOrRedo(bool redo);

    Kind m_kind;
    History m_history;
};

}  // namespace kelvo

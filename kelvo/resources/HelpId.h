#pragma once
// The help id of a dialog or window that is not one of the program's window types: F1
// anywhere inside it opens the page of this id (the dialog template's number).  Kept as a
// property of the widget so that dialogs of every library carry it without knowing who
// shows the help.
#include <QVariant>
#include <QWidget>

namespace kelvo {

inline constexpr char kHelpIdProperty[] = "kelvoHelpId";

inline void SetHelpId(QWidget* w, int id) { w->setProperty(kHelpIdProperty, id); }

// 0 when the widget has none.
inline int HelpIdOf(const QWidget* w) { return w ? w->property(kHelpIdProperty).toInt() : 0; }

}  // namespace kelvo

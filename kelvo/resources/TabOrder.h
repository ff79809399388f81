#pragma once
// The tab order of a form as the user sees it: rows from the top, each row from the left.
// The controls of a tab widget's pages are ordered page by page.
class QWidget;

namespace kelvo {

void OrderTabsByPlace(QWidget* form);
// The same when the form first shows, laid out as the user sees it.
void OrderTabsWhenShown(QWidget* form);

}  // namespace kelvo

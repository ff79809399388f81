#pragma once
// Answers the next file dialog as a user does: picks the file (and the filter, when one is
// given) and accepts, or cancels for an empty file.  The dialog is found once it is up.
#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>

inline void AnswerFileDialog(const std::filesystem::path& file, const QString& filter = QString()) {
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [file, filter, attempt] {
        auto* dlg = QApplication::activeModalWidget()
                        ? QApplication::activeModalWidget()->findChild<QFileDialog*>()
                        : nullptr;
        if (auto* self = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) dlg = self;
        if (!dlg) {
            QTimer::singleShot(10, *attempt);
            return;
        }
        if (file.empty()) {
            dlg->reject();
            return;
        }
        if (!filter.isEmpty()) dlg->selectNameFilter(filter);
        dlg->selectFile(QString::fromStdString(file.string()));
        static_cast<QDialog*>(dlg)->accept();  // the dialog's own checks, as its button runs them
    };
    QTimer::singleShot(0, *attempt);
}

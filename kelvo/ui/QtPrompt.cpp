/*
 * Turns a question from core code into a modal QMessageBox and maps the button that ended it back
 * to a PromptAnswer. Text and caption come as views with a length, so both are converted from
 * UTF-8 by size and need no terminating zero.
 */
#include "kelvo/ui/QtPrompt.h"

#include "kelvo/resources/TitleFit.h"

#include <QMessageBox>

namespace kelvo {

plat::PromptAnswer CQtPrompt::Ask(std::string_view text, std::string_view caption,
                                  plat::PromptButtons buttons, plat::PromptIcon icon) {
    QMessageBox box(m_parent);
    box.setWindowTitle(caption.empty() ? QString("Kelvo")
                                       : QString::fromUtf8(caption.data(), static_cast<int>(caption.size())));
    box.setText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    switch (icon) {
    case plat::PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
    case plat::PromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case plat::PromptIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case plat::PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    // A new QMessageBox has no icon, so there is nothing to set.
    case plat::PromptIcon::None: break;
    }
    switch (buttons) {
    case plat::PromptButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case plat::PromptButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case plat::PromptButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case plat::PromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    FitTitle(box);
    switch (box.exec()) {
    case QMessageBox::Ok: return plat::PromptAnswer::Ok;
    case QMessageBox::Yes: return plat::PromptAnswer::Yes;
    case QMessageBox::No: return plat::PromptAnswer::No;
    // Escape or the box's close button also lands here when a Cancel button is shown, since Qt
    // takes that as the escape button; a box with Ok alone answers Ok instead.
    default: return plat::PromptAnswer::Cancel;
    }
}

}  // namespace kelvo

/*
 * Puts messages and one-line questions to the user in modal Qt dialogs kept above other windows.
 * Each dialog is built for one call and run with exec, so the caller waits while events are still
 * handled.
 */
#include "ui/platform/MessageBoxDialogs.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace tarvik {

DialogAnswer MessageBoxDialogs::message(const QString& text, DialogButtons buttons, DialogIcon icon,
                                        const QString& title) {
    QMessageBox box(icon == DialogIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                    title, text,
                    buttons == DialogButtons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                       : QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Escape gives Cancel where that button exists; a box with Ok alone returns Ok, since Qt makes
    // a sole button the escape button.
    return box.exec() == QMessageBox::Ok ? DialogAnswer::Ok : DialogAnswer::Cancel;
}

std::optional<QString> MessageBoxDialogs::askText(const QString& prompt, qsizetype maxLength,
                                                  const QString& title) {
    QInputDialog dialog;
    dialog.setObjectName(QStringLiteral("askText"));
    dialog.setWindowTitle(title);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(prompt);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (auto* line = dialog.findChild<QLineEdit*>()) {
        line->setMaxLength(static_cast<int>(maxLength));
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // An accepted empty line comes back as an empty string, which the caller can tell from a
    // cancelled dialog's nullopt.
    return dialog.textValue();
}

} // namespace tarvik

#include "ui/platform/MessageBoxDialogs.h"

#include <QMessageBox>

namespace tarvik {

DialogAnswer MessageBoxDialogs::message(const QString& text, DialogButtons buttons, DialogIcon icon,
                                        const QString& title) {
    QMessageBox box(icon == DialogIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                    title, text,
                    buttons == DialogButtons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                       : QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec() == QMessageBox::Ok ? DialogAnswer::Ok : DialogAnswer::Cancel;
}

} // namespace tarvik

#include "ui/platform/ExecPopupMenus.h"

#include <QMenu>

namespace tarvik {

// QMenu::exec runs the chosen action's triggered handlers before its local loop ends.
void ExecPopupMenus::popup(QMenu& menu, const QPoint& globalPosition) {
    menu.exec(globalPosition);
}

} // namespace tarvik

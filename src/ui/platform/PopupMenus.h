#pragma once

#include <QPoint>

class QMenu;

namespace tarvik {

// Pops a menu modally: the call returns once the menu has closed, and the command of a chosen
// item has run to its end by then.
class PopupMenus {
public:
    virtual ~PopupMenus() = default;
    virtual void popup(QMenu& menu, const QPoint& globalPosition) = 0;
};

} // namespace tarvik

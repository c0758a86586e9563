/*
 * Declares a PopupMenus implementation that takes the menu by reference.
 */
#pragma once

#include "core/platform/PopupMenus.h"

namespace tarvik {

class ExecPopupMenus final : public PopupMenus {
public:
    void popup(QMenu& menu, const QPoint& globalPosition) override;
};

} // namespace tarvik

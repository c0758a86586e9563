/*
 * Shows each menu through QMenu::exec, which runs its own local event loop.
 */
#pragma once

#include "ui/platform/PopupMenus.h"

namespace tarvik {

class ExecPopupMenus final : public PopupMenus {
public:
    void popup(QMenu& menu, const QPoint& globalPosition) override;
};

} // namespace tarvik

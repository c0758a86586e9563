/*
 * Serves the program's dialog requests with modal Qt boxes; it holds no state between calls, and
 * each returns once its box has closed.
 */
#pragma once

#include "core/platform/Dialogs.h"

namespace tarvik {

class MessageBoxDialogs final : public Dialogs {
public:
    DialogAnswer message(const QString& text, DialogButtons buttons, DialogIcon icon,
                         const QString& title) override;
    std::optional<QString> askText(const QString& prompt, qsizetype maxLength,
                                   const QString& title) override;
};

} // namespace tarvik

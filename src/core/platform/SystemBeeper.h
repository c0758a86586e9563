/*
 * Sounds the desktop's bell, or Qt's own beep when that fails.
 */
#pragma once

#include "core/platform/Beeper.h"

namespace tarvik {

class SystemBeeper final : public Beeper {
public:
    void beep() override;
};

} // namespace tarvik

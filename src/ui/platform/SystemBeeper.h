#pragma once

#include "core/platform/Beeper.h"

struct ca_context;

namespace tarvik {

// The desktop's "bell" event sound from the user's sound theme, through the event-sound
// library; where it cannot be played (no sound server or device, no theme), the display's
// bell, said once on standard error.
class SystemBeeper final : public Beeper {
public:
    SystemBeeper() = default;
    ~SystemBeeper() override;
    SystemBeeper(const SystemBeeper&) = delete;
    SystemBeeper& operator=(const SystemBeeper&) = delete;

    void beep() override;

private:
    bool open();
    void giveUp(int error);

    ca_context* context_ = nullptr;
    bool unavailable_ = false;
};

} // namespace tarvik

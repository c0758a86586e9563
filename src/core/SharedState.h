#pragma once

#include "core/NumberText.h"

#include <QtGlobal>
#include <array>

namespace tarvik {

// One pending-reboot flag per slot number 0 to 8, shared by the web and the gateway commands;
// slots 0 to 7 are used.
inline constexpr int kRebootFlags = kMaxEntries + 1;

// What the windows and the monitors share beyond the settings store. Nothing else of the
// entries is kept in memory: every handler reads the store when it runs.
struct SharedState {
    qint16 intServerCount = 0;
    qint16 intGateCount = 0;
    // The web server and the gateway slot last clicked or right-clicked.
    qint16 intServClicked = 0;
    qint16 intGateClicked = 0;
    std::array<bool, kRebootFlags> blnRebootPending{};
    bool blnEditMode = false;
    std::array<bool, kMaxEntries> blnGateAnswered{};
    // The speech switch the tray menu's Speech item shows: as SpeechAtStart says at every
    // start; the item changes it for the session only.
    bool speechOn = true;
};

} // namespace tarvik

#pragma once

#include "core/platform/Launcher.h"

namespace tarvik {

// Starts a program detached, as the desktop would. The names "start" (the web browser) and
// "Notepad" (the text editor) both mean xdg-open, which hands the address or file to the
// user's own program for it. The window state is left to the started program.
class ProcessLauncher final : public Launcher {
public:
    LaunchResult start(const Command& command, LaunchWindow window) override;

    // The executable a program name of a command stands for.
    static QString executableFor(const QString& program);
};

} // namespace tarvik

#pragma once

#include <QString>
#include <QStringList>

namespace tarvik {

// The window a started program should open in, where it opens one.
enum class LaunchWindow { Normal, Minimized };

// A program the monitor starts: the program and its arguments, kept apart so that no text an
// operator typed can become a further argument or a command; and the one-line form of the
// command, for tests and diagnostics.
struct Command {
    QString program;
    QStringList arguments;
    QString text;
};

struct LaunchResult {
    bool started = false;
    QString error; // why it did not start
};

// Starts programs without waiting for them.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual LaunchResult start(const Command& command, LaunchWindow window) = 0;
};

} // namespace tarvik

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
    // Programs the program runs in turn, looked for on the PATH before it starts: one that is
    // missing would make it fail where nobody sees why.
    QStringList needs;
};

struct LaunchResult {
    bool started = false;
    QString error;   // why it did not start
    QString missing; // the program that was not found, when that is why
};

// Starts programs without waiting for them.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual LaunchResult start(const Command& command, LaunchWindow window) = 0;
};

} // namespace tarvik

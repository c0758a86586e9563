/*
 * Starts a command's program so that it outlives this process. The name is mapped to an
 * executable, that and the programs the command needs are looked up, and only then is it started,
 * so a missing program is reported by name.
 */
#include "core/platform/ProcessLauncher.h"

#include <QProcess>
#include <QStandardPaths>

namespace tarvik {

QString ProcessLauncher::executableFor(const QString& program) {
    if (program == QLatin1String("start") || program == QLatin1String("Notepad")) {
        return QStringLiteral("xdg-open");
    }
    return program;
}

LaunchResult ProcessLauncher::start(const Command& command, LaunchWindow) {
    const QString executable = executableFor(command.program);
    // Looked up first: a detached start that fails says little about why.
    const QString found =
        executable.contains(u'/') ? executable : QStandardPaths::findExecutable(executable);
    if (found.isEmpty()) {
        return {false, QStringLiteral("%1 was not found").arg(executable), executable};
    }
    for (const QString& required : command.needs) {
        if (QStandardPaths::findExecutable(required).isEmpty()) {
            return {false, QStringLiteral("%1 was not found").arg(required), required};
        }
    }
    QProcess process;
    process.setProgram(found);
    // Arguments go over as a list without a shell, so blanks in them need no quoting.
    process.setArguments(command.arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        // The last field names a missing program; here it is empty because the program was found.
        return {
            false,
            QStringLiteral("%1 could not be started: %2").arg(executable, process.errorString()),
            {}};
    }
    return {true, {}, {}};
}

} // namespace tarvik

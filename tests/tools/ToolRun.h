#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace tarvik::test {

// One run of the built shutdown.exe.
struct ToolRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs shutdown.exe as the monitor does: each argument passed as it is, no shell between.
// A run that does not end within the generous limit is killed with the process object.
inline ToolRun RunShutdownTool(const QStringList& arguments,
                               const QProcessEnvironment& environment) {
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(SHUTDOWN_TOOL), arguments);
    ToolRun run;
    run.finished = tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit;
    run.exitCode = tool.exitCode();
    run.out = tool.readAllStandardOutput();
    run.err = tool.readAllStandardError();
    return run;
}

} // namespace tarvik::test

#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace tarvik::test {

// One run of a built program.
struct ToolRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program with each argument passed as it is, no shell between. A run that does not
// end within the limit is killed with the process object and counts as not finished.
inline ToolRun RunTool(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment, int limitMs = 60000) {
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    ToolRun run;
    run.finished = tool.waitForFinished(limitMs) && tool.exitStatus() == QProcess::NormalExit;
    run.exitCode = tool.exitCode();
    run.out = tool.readAllStandardOutput();
    run.err = tool.readAllStandardError();
    return run;
}

} // namespace tarvik::test

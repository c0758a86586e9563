/*
 * Runs one process per sentence and reports its end through finish(), which calls the ended() hook
 * and then emits finished(). The process object is reused, so say() must not be called again
 * before finished(). A failed start and a normal or abnormal end reach finish() by separate
 * signals.
 */
#include "ProcessVoice.h"

#include "Console.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace tarvik {

ProcessVoice::ProcessVoice(QString program, QStringList arguments)
    : program_(std::move(program)), arguments_(std::move(arguments)) {
    process_.setProgram(program_);
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.setStandardInputFile(QProcess::nullDevice());
    // A speaker that is killed takes its sentence with it, rather than leave it running.
    const pid_t speaker = ::getpid();
    process_.setChildProcessModifier([speaker] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The speaker may have died before prctl() took effect, and then no death signal would
        // come; a changed parent shows it.
        if (::getppid() != speaker) {
            ::_exit(127);
        }
    });
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // QProcess emits no finished() after a failed start, so the sentence is ended here. A
        // crash does emit it, and ending that here too would finish one sentence twice.
        if (error == QProcess::FailedToStart) {
            PrintError(QStringLiteral("cannot run %1: %2").arg(program_, process_.errorString()));
            finish(false);
        }
    });
    connect(&process_, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) {
                if (status == QProcess::CrashExit) {
                    PrintError(QStringLiteral("%1 ended abnormally").arg(program_));
                } else if (exitCode != 0) {
                    PrintError(QStringLiteral("%1 exited with status %2")
                                   .arg(program_, QString::number(exitCode)));
                }
                finish(status == QProcess::NormalExit && exitCode == 0);
            });
}

void ProcessVoice::say(const QString& sentence) {
    process_.setArguments(argumentsFor(sentence));
    process_.start();
}

QStringList ProcessVoice::argumentsFor(const QString& sentence) const {
    return arguments_ + QStringList{sentence};
}

void ProcessVoice::ended(bool) {}

void ProcessVoice::finish(bool succeeded) {
    // The hook goes first, so a subclass has settled this sentence before the next can start.
    ended(succeeded);
    Q_EMIT finished();
}

} // namespace tarvik

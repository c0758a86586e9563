#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace tarvik::test {

// The gateway peer program run as a child process, its standard output kept line by line.
// Given a file descriptor, the peer writes its standard output there instead, and output()
// stays empty. Its state folder (XDG_STATE_HOME) is the one given, or else one of its own that
// goes with it.
class PeerProcess final {
public:
    PeerProcess(const QStringList& arguments, const QString& configRoot, int standardOutput = -1,
                const QString& stateRoot = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configRoot);
        environment.insert(QStringLiteral("XDG_STATE_HOME"),
                           stateRoot.isEmpty() ? ownState_.path() : stateRoot);
        process_.setProcessEnvironment(environment);
        if (standardOutput >= 0) {
            process_.setChildProcessModifier(
                [standardOutput] { ::dup2(standardOutput, STDOUT_FILENO); });
        }
        process_.start(QStringLiteral(TARVIK_GATEWAY_PEER), arguments);
    }
    ~PeerProcess() { stop(); }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // The port the peer listens on, read from its first line; 0 when it did not start.
    quint16 waitForPort() {
        static const QRegularExpression listening(QStringLiteral("listening on [^ ]+:(\\d+),"));
        for (int i = 0; i < 50 && firstMatch(listening).isEmpty(); ++i) {
            if (!process_.waitForReadyRead(100) && process_.state() == QProcess::NotRunning) {
                break;
            }
        }
        return static_cast<quint16>(firstMatch(listening).toUInt());
    }

    // Everything the peer has written so far.
    QString output() {
        text_ += QString::fromUtf8(process_.readAllStandardOutput());
        return text_;
    }

    void stop() {
        if (process_.state() == QProcess::NotRunning) {
            return;
        }
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    QProcess& process() { return process_; }

private:
    QString firstMatch(const QRegularExpression& pattern) {
        return pattern.match(output()).captured(1);
    }

    QTemporaryDir ownState_;
    QProcess process_;
    QString text_;
};

} // namespace tarvik::test

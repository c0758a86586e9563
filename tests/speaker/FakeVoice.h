#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace tarvik::test {

// A program for the speaker's --command that notes each sentence it is given (its last
// argument) as it starts and as it ends, and holds on while the test holds it.
class FakeVoice final {
public:
    FakeVoice() {
        QFile script(program());
        if (script.open(QIODevice::WriteOnly)) {
            script.write("#!/bin/sh\n"
                         "for sentence; do :; done\n"
                         "here=$(dirname \"$0\")\n"
                         "printf 'start %s\\n' \"$sentence\" >> \"$here/said\"\n"
                         "while [ -e \"$here/hold\" ]; do sleep 0.05; done\n"
                         "printf 'end %s\\n' \"$sentence\" >> \"$here/said\"\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    QString program() const { return dir_.filePath(QStringLiteral("say")); }

    // A sentence that starts goes on until release().
    void hold() {
        QFile gate(dir_.filePath(QStringLiteral("hold")));
        gate.open(QIODevice::WriteOnly);
    }
    void release() { QFile::remove(dir_.filePath(QStringLiteral("hold"))); }

    // "start <sentence>" and "end <sentence>" lines, in the order they came.
    QStringList log() const {
        QFile file(dir_.filePath(QStringLiteral("said")));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // The sentences that were started, in order.
    QStringList said() const {
        QStringList sentences;
        for (const QString& line : log()) {
            if (line.startsWith(QStringLiteral("start "))) {
                sentences << line.mid(6);
            }
        }
        return sentences;
    }

    // What the log holds when each sentence ended before the next began.
    static QStringList inTurn(const QStringList& sentences) {
        QStringList lines;
        for (const QString& sentence : sentences) {
            lines << QStringLiteral("start ") + sentence << QStringLiteral("end ") + sentence;
        }
        return lines;
    }

private:
    QTemporaryDir dir_;
};

} // namespace tarvik::test

#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace tarvik::test {

// The built speaker run as a child process on a settings folder of the test's; what it writes
// is kept. It is stopped when the object goes, and its sentence programs end with it.
class SpeakerProcess final {
public:
    SpeakerProcess(const QString& configRoot, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configRoot);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TARVIK_SPEAKER), arguments);
    }
    ~SpeakerProcess() { stop(); }
    SpeakerProcess(const SpeakerProcess&) = delete;
    SpeakerProcess& operator=(const SpeakerProcess&) = delete;

    QString output() {
        output_ += QString::fromUtf8(process.readAllStandardOutput());
        return output_;
    }
    QString errors() {
        errors_ += QString::fromUtf8(process.readAllStandardError());
        return errors_;
    }

    void stop() {
        if (process.state() == QProcess::NotRunning) {
            return;
        }
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    QProcess process;

private:
    QString output_;
    QString errors_;
};

} // namespace tarvik::test

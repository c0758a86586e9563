#pragma once

#include "Voice.h"

#include <QProcess>
#include <QStringList>

namespace tarvik {

// Says each sentence by running a program with the sentence as its last argument, as an
// argument list (no shell reads it); the sentence is over when the program ends. The
// program's output goes where the speaker's goes, and it ends with the speaker.
class ProcessVoice : public Voice {
    Q_OBJECT
public:
    // `arguments` come before the sentence.
    ProcessVoice(QString program, QStringList arguments);

    void say(const QString& sentence) override;
    QString name() const override { return program_; }

protected:
    // The arguments for one sentence.
    virtual QStringList argumentsFor(const QString& sentence) const;
    // The program has ended; `succeeded` when it started and exited with status 0.
    virtual void ended(bool succeeded);

private:
    void finish(bool succeeded);

    QString program_;
    QStringList arguments_;
    QProcess process_;
};

} // namespace tarvik

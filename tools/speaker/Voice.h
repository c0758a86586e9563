#pragma once

#include <QObject>
#include <QString>

namespace tarvik {

// Says one sentence at a time. finished() follows each say(), also when the sentence could
// not be said (the reason reported), and may come from within say(); say() is called again
// only after it.
class Voice : public QObject {
    Q_OBJECT
public:
    virtual void say(const QString& sentence) = 0;
    // What the sentences go through, for the start-up line.
    virtual QString name() const = 0;

Q_SIGNALS:
    void finished();
};

} // namespace tarvik

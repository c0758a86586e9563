#pragma once

#include <QObject>
#include <QString>
#include <deque>

namespace tarvik {

class Voice;

// Sentences wait here for the voice, in the order they came, and are said one at a time.
// When more are waiting than a voice can catch up with, the oldest waiting one is dropped
// (and reported): a warning minutes late tells of an outage as it was, not as it is.
class SpeechQueue final : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kMostWaiting = 16;

    explicit SpeechQueue(Voice& voice);

    void add(quint64 serial, const QString& sentence);

private:
    struct Waiting {
        quint64 serial;
        QString sentence;
    };

    void next();

    Voice& voice_;
    std::deque<Waiting> waiting_;
    bool speaking_ = false;
};

} // namespace tarvik

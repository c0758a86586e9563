#include "SpeechQueue.h"

#include "Console.h"
#include "Voice.h"

namespace tarvik {

SpeechQueue::SpeechQueue(Voice& voice) : voice_(voice) {
    // Queued: a voice may finish from within say(), and the next sentence must not start
    // inside the one before it.
    connect(
        &voice_, &Voice::finished, this,
        [this] {
            speaking_ = false;
            next();
        },
        Qt::QueuedConnection);
}

void SpeechQueue::add(quint64 serial, const QString& sentence) {
    if (waiting_.size() == kMostWaiting) {
        PrintError(QStringLiteral("%1 requests are waiting; dropped request %2")
                       .arg(kMostWaiting)
                       .arg(waiting_.front().serial));
        waiting_.pop_front();
    }
    waiting_.push_back({serial, sentence});
    next();
}

void SpeechQueue::next() {
    if (speaking_ || waiting_.empty()) {
        return;
    }
    speaking_ = true;
    const QString sentence = waiting_.front().sentence;
    waiting_.pop_front();
    voice_.say(sentence);
}

} // namespace tarvik

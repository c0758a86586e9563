/*
 * Passes sentences to speech-dispatcher and turns its end and cancel notices into finished().
 * say() connects when needed and keeps the message's number; noticed() runs on the library's
 * thread and only queues ended(), which compares that number on the voice's own thread. A timer
 * ends the wait when no notice does. When the service fails, giveUp() hands the sentence to the
 * fallback, whose finished() is passed on as this voice's own.
 */
#include "DispatcherVoice.h"

#include "Console.h"

#include <atomic>
#include <chrono>
#include <cstdlib>

namespace tarvik {
namespace {

// The voice that the library's notices go to.
std::atomic<DispatcherVoice*> listener{nullptr};

// A sentence not over by then is taken as lost: the service stalled, or went away without a
// word, and the sentences behind it must not wait for ever.
constexpr std::chrono::minutes kPatience{2};

} // namespace

DispatcherVoice::DispatcherVoice(Voice* fallback) : fallback_(fallback) {
    listener.store(this);
    patience_.setSingleShot(true);
    patience_.setInterval(kPatience);
    connect(&patience_, &QTimer::timeout, this, [this] {
        PrintError(QStringLiteral("speech-dispatcher has not finished a sentence in %1 minutes; "
                                  "going on with the next")
                       .arg(kPatience.count()));
        // Without a connection the next say() opens a new one, and with speaking_ empty a late
        // notice for the lost sentence is ignored.
        close();
        speaking_.reset();
        Q_EMIT finished();
    });
    if (fallback_ != nullptr) {
        connect(fallback_, &Voice::finished, this, &Voice::finished);
    }
}

DispatcherVoice::~DispatcherVoice() {
    close(); // joins the library's thread: no notice comes after this
    listener.store(nullptr);
}

bool DispatcherVoice::open(QString* why) {
    char* error = nullptr;
    connection_ =
        spd_open2("tarvik-speaker", "warnings", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    if (connection_ == nullptr) {
        *why = error != nullptr ? QString::fromLocal8Bit(error)
                                : QStringLiteral("speech-dispatcher does not answer");
        // The library allocates the error text and leaves it to the caller; free() accepts null
        // too.
        std::free(error);
        return false;
    }
    // A cancelled message counts as over just like a spoken one, or the queue would stand still
    // until the timer ran out.
    connection_->callback_end = &DispatcherVoice::noticed;
    connection_->callback_cancel = &DispatcherVoice::noticed;
    if (spd_set_notification_on(connection_, static_cast<SPDNotification>(SPD_END | SPD_CANCEL)) !=
        0) {
        close();
        *why = QStringLiteral("speech-dispatcher refuses to report the end of a sentence");
        return false;
    }
    return true;
}

void DispatcherVoice::say(const QString& sentence) {
    QString why;
    if (connection_ == nullptr && !open(&why)) {
        giveUp(sentence, why);
        return;
    }
    const QByteArray text = sentence.toUtf8();
    int message = spd_say(connection_, SPD_MESSAGE, text.constData());
    if (message < 0) {
        // The service may have been restarted since the last sentence.
        close();
        if (!open(&why)) {
            giveUp(sentence, why);
            return;
        }
        message = spd_say(connection_, SPD_MESSAGE, text.constData());
    }
    // Still negative only when the retry on a new connection failed too, so a sentence costs at
    // most one reconnection.
    if (message < 0) {
        close();
        giveUp(sentence, QStringLiteral("speech-dispatcher does not take the sentence"));
        return;
    }
    speaking_ = static_cast<quint64>(message);
    patience_.start();
}

void DispatcherVoice::noticed(size_t message, size_t, SPDNotificationType) {
    DispatcherVoice* voice = listener.load();
    if (voice != nullptr) {
        // Queued, so that ended() runs from the event loop after say() has returned: a notice that
        // overtakes the return of spd_say() still finds speaking_ set.
        QMetaObject::invokeMethod(
            voice, [voice, message] { voice->ended(message); }, Qt::QueuedConnection);
    }
}

void DispatcherVoice::ended(quint64 message) {
    if (!speaking_ || *speaking_ != message) {
        return;
    }
    patience_.stop();
    speaking_.reset();
    Q_EMIT finished();
}

void DispatcherVoice::close() {
    if (connection_ != nullptr) {
        spd_close(connection_);
        connection_ = nullptr;
    }
}

void DispatcherVoice::giveUp(const QString& sentence, const QString& why) {
    if (fallback_ != nullptr) {
        PrintError(QStringLiteral("%1; saying it with %2").arg(why, fallback_->name()));
        fallback_->say(sentence);
        return;
    }
    PrintError(why);
    Q_EMIT finished();
}

} // namespace tarvik

#pragma once

#include "Voice.h"

#include <QTimer>
#include <libspeechd.h>
#include <optional>

namespace tarvik {

// Says sentences through the desktop's speech service, speech-dispatcher. A sentence waits
// behind what the service is saying for others and is not cut short by them (message
// priority). When the service has gone away, the voice connects again, and a sentence the
// service will not take goes to the fallback voice, if there is one. At most one exists at a
// time: the library's notices carry nothing to tell two apart.
class DispatcherVoice final : public Voice {
    Q_OBJECT
public:
    explicit DispatcherVoice(Voice* fallback);
    ~DispatcherVoice() override;
    DispatcherVoice(const DispatcherVoice&) = delete;
    DispatcherVoice& operator=(const DispatcherVoice&) = delete;

    // Connects, starting the service when it is installed but not running. False, with the
    // reason in *why, when no service answers.
    bool open(QString* why);

    void say(const QString& sentence) override;
    QString name() const override { return QStringLiteral("speech-dispatcher"); }

private:
    // Called on the library's thread when a message has been said or dropped.
    static void noticed(size_t message, size_t client, SPDNotificationType type);
    void ended(quint64 message);
    void close();
    void giveUp(const QString& sentence, const QString& why);

    Voice* fallback_;
    SPDConnection* connection_ = nullptr;
    std::optional<quint64> speaking_;
    QTimer patience_;
};

} // namespace tarvik

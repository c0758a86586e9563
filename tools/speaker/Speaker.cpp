/*
 * Joins the settings watch to the speech queue and runs the event loop around them. A request from
 * the watch is printed and, unless blank, queued; the queue then drives the voice. RunSpeaker()
 * picks the voice before it builds the speaker, and enters the loop only when the watch has
 * started.
 */
#include "Speaker.h"

#include "Console.h"
#include "Voice.h"
#include "VoiceChoice.h"
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"

#include <QCoreApplication>
#include <csignal>

namespace tarvik {

Speaker::Speaker(Voice& voice, const QString& settingsFile)
    : voice_(voice), settingsFile_(settingsFile), queue_(voice), watch_(settingsFile) {
    // Speaker is no QObject, so the queue stands in as the connection's context. Capturing this is
    // sound only while the speaker stays where it was built.
    QObject::connect(&watch_, &RequestWatch::requested, &queue_,
                     [this](quint64 serial, quint64 missed, const QString& sentence) {
                         requested(serial, missed, sentence);
                     });
}

bool Speaker::start() {
    if (!watch_.start()) {
        return false;
    }
    PrintLine(QStringLiteral("watching %1 from request %2, speaking through %3")
                  .arg(settingsFile_)
                  .arg(watch_.baseline())
                  .arg(voice_.name()));
    return true;
}

void Speaker::requested(quint64 serial, quint64 missed, const QString& sentence) {
    if (missed > 0) {
        PrintLine(
            QStringLiteral("missed %1 requests: replaced before they could be read").arg(missed));
    }
    // Tested after the missed count is printed, so that a blank request still accounts for those
    // it replaced.
    if (sentence.trimmed().isEmpty()) {
        PrintLine(QStringLiteral("request %1: nothing to say").arg(serial));
        return;
    }
    PrintLine(QStringLiteral("request %1: %2").arg(serial).arg(sentence));
    queue_.add(serial, sentence);
}

int RunSpeaker(const SpeakerOptions& options) {
    constexpr int kFailure = 1;
    // A reader of the output that goes away costs the lines, not the speaker.
    std::signal(SIGPIPE, SIG_IGN);
    // Declared before the speaker so that it is destroyed after it: the speaker and its queue hold
    // only references to the voice.
    const ChosenVoice chosen = ChooseVoice(options);
    if (!chosen.voice) {
        return kFailure;
    }
    Speaker speaker(*chosen.voice,
                    IniSettingsStore(IniSettingsStore::defaultRoot()).filePath(kApplication));
    return speaker.start() ? QCoreApplication::exec() : kFailure;
}

} // namespace tarvik

#include "Console.h"
#include "DispatcherVoice.h"
#include "ProcessVoice.h"
#include "RequestWatch.h"
#include "SpeechQueue.h"
#include "WavVoice.h"
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <csignal>
#include <memory>

namespace {

constexpr int kFailure = 1;
constexpr int kUsage = 2;

const char kDescription[] =
    "Speaks the warnings the Tarvik monitor asks for.\n"
    "\n"
    "Watches the monitor's settings file, $XDG_CONFIG_HOME/Quorlin/Quorlin.ini (default\n"
    "~/.config/Quorlin/Quorlin.ini), and each time the monitor raises SayThisSerial in the\n"
    "section [Speech], says the sentence SayThis once: a repeated sentence again, requests in\n"
    "the order they came, one sentence at a time. What was requested before the speaker\n"
    "started is not said. The file holds only the latest sentence: when several requests come\n"
    "between two reads of it, the latest sentence is said once and the others are reported as\n"
    "missed. At most %1 sentences wait their turn; beyond that the oldest waiting is dropped.\n"
    "\n"
    "Speaks through speech-dispatcher; where no speech service answers, through espeak-ng.";

// A program named alone is looked for on the PATH; with a folder, it is taken as it is.
QString findProgram(const QString& program) {
    if (program.contains(u'/')) {
        const QFileInfo file(program);
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

int usageError(const QString& message) {
    tarvik::PrintError(message);
    return kUsage;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvik-speaker"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QString::fromUtf8(kDescription).arg(tarvik::SpeechQueue::kMostWaiting));
    parser.addHelpOption();
    const QCommandLineOption commandOption(
        QStringLiteral("command"),
        QStringLiteral("Instead of speaking, run PROGRAM for each sentence, with the ARGUMENTs "
                       "and then the sentence as its arguments; the next sentence waits until "
                       "it ends."),
        QStringLiteral("PROGRAM"));
    const QCommandLineOption wavOption(
        QStringLiteral("wav"),
        QStringLiteral("Instead of speaking, write each sentence with espeak-ng to the next "
                       "numbered WAV file in FOLDER (0001.wav, 0002.wav, ... after the highest "
                       "number there). The folder is made when missing."),
        QStringLiteral("FOLDER"));
    parser.addOptions({commandOption, wavOption});
    parser.addPositionalArgument(
        QStringLiteral("ARGUMENT"),
        QStringLiteral("With --command: arguments given to PROGRAM before the sentence."),
        QStringLiteral("[-- ARGUMENT...]"));
    parser.process(app);

    if (parser.isSet(commandOption) && parser.isSet(wavOption)) {
        return usageError(QStringLiteral("--command and --wav cannot be used together"));
    }
    if (!parser.isSet(commandOption) && !parser.positionalArguments().isEmpty()) {
        return usageError(QStringLiteral("arguments are taken only with --command"));
    }

    // A reader of the output that goes away costs the lines, not the speaker.
    std::signal(SIGPIPE, SIG_IGN);

    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    std::unique_ptr<tarvik::Voice> fallback;
    std::unique_ptr<tarvik::Voice> voice;
    if (parser.isSet(commandOption)) {
        const QString program = findProgram(parser.value(commandOption));
        if (program.isEmpty()) {
            tarvik::PrintError(
                QStringLiteral("cannot find the program %1").arg(parser.value(commandOption)));
            return kFailure;
        }
        voice = std::make_unique<tarvik::ProcessVoice>(program, parser.positionalArguments());
    } else if (parser.isSet(wavOption)) {
        const QString folder = QDir::cleanPath(QDir(parser.value(wavOption)).absolutePath());
        if (espeak.isEmpty()) {
            tarvik::PrintError(QStringLiteral("--wav needs espeak-ng, which is not installed"));
            return kFailure;
        }
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable()) {
            tarvik::PrintError(QStringLiteral("cannot write WAV files in %1").arg(folder));
            return kFailure;
        }
        voice = std::make_unique<tarvik::WavVoice>(espeak, folder);
    } else {
        if (!espeak.isEmpty()) {
            fallback =
                std::make_unique<tarvik::ProcessVoice>(espeak, QStringList{QStringLiteral("--")});
        }
        auto dispatcher = std::make_unique<tarvik::DispatcherVoice>(fallback.get());
        QString why;
        if (dispatcher->open(&why)) {
            voice = std::move(dispatcher);
        } else if (fallback) {
            tarvik::PrintError(
                QStringLiteral("no speech service answers (%1); speaking through espeak-ng")
                    .arg(why));
            dispatcher.reset();
            voice = std::move(fallback);
        } else {
            tarvik::PrintError(
                QStringLiteral("no speech service answers (%1) and espeak-ng is not installed")
                    .arg(why));
            return kFailure;
        }
    }

    tarvik::SpeechQueue queue(*voice);
    const QString settings = tarvik::IniSettingsStore(tarvik::IniSettingsStore::defaultRoot())
                                 .filePath(tarvik::kApplication);
    tarvik::RequestWatch watch(settings);
    QObject::connect(
        &watch, &tarvik::RequestWatch::requested, &queue,
        [&queue](quint64 serial, quint64 missed, const QString& sentence) {
            if (missed > 0) {
                tarvik::PrintLine(QStringLiteral("missed %1 requests: replaced before they "
                                                 "could be read")
                                      .arg(missed));
            }
            if (sentence.trimmed().isEmpty()) {
                tarvik::PrintLine(QStringLiteral("request %1: nothing to say").arg(serial));
                return;
            }
            tarvik::PrintLine(QStringLiteral("request %1: %2").arg(serial).arg(sentence));
            queue.add(serial, sentence);
        });
    if (!watch.start()) {
        return kFailure;
    }
    tarvik::PrintLine(QStringLiteral("watching %1 from request %2, speaking through %3")
                          .arg(settings)
                          .arg(watch.baseline())
                          .arg(voice->name()));
    return QCoreApplication::exec();
}

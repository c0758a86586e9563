/*
 * Turns the argument list into SpeakerOptions or an early exit. The parser learns its options
 * first, ReadCommandLine() then handles the list, and the checks after it refuse combinations the
 * parser itself accepts. The program and folder are kept as typed; whether they exist is found out
 * only when the voice is chosen.
 */
#include "SpeakerOptions.h"

#include "SpeechQueue.h"

#include <QCommandLineParser>

namespace tarvik {
namespace {

// The single %1 is filled from SpeechQueue::kMostWaiting, now 16, so the help follows the queue's
// limit. Another numbered place marker in this text would need an argument of its own.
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

} // namespace

std::variant<SpeakerOptions, CommandLineExit> ParseSpeakerArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QString::fromUtf8(kDescription).arg(SpeechQueue::kMostWaiting));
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
    // Options must be registered before this call, since the parser rejects names it does not
    // know. A value here means the run ends, and it is returned as the variant's other
    // alternative.
    if (auto exit = ReadCommandLine(parser, arguments, true)) {
        return *exit;
    }

    SpeakerOptions options;
    // Comes before the branches below, which would otherwise let --command win and drop the folder
    // without a word.
    if (parser.isSet(commandOption) && parser.isSet(wavOption)) {
        return UsageError(QStringLiteral("--command and --wav cannot be used together"));
    }
    if (parser.isSet(commandOption)) {
        options.way = SpeakerOptions::Way::Command;
        options.program = parser.value(commandOption);
        // With "--command play -- -q" this holds just "-q", and each run becomes play, -q,
        // sentence. Without the "--", the parser would take -q for an option of the speaker.
        options.leading = parser.positionalArguments();
    } else if (!parser.positionalArguments().isEmpty()) {
        // Reached with --wav as well as with neither option, so a stray word is refused rather
        // than ignored.
        return UsageError(QStringLiteral("arguments are taken only with --command"));
    } else if (parser.isSet(wavOption)) {
        options.way = SpeakerOptions::Way::Wav;
        options.folder = parser.value(wavOption);
    }
    // With neither option given, way keeps its default, Speech.
    return options;
}

} // namespace tarvik

/*
 * Turns the program's arguments into a PeerArguments, or into the exit to make instead. The
 * options are declared with their defaults, ReadCommandLine applies the arguments to the parser,
 * and the values are then checked one after another, so the first bad one decides the usage error.
 * Numbers are checked against their range as int before they are narrowed to the type that keeps
 * them. A seed that was not given stays empty, which CompleteOptions takes as the request to look
 * in the settings.
 */
#include "PeerCommandLine.h"

#include <QCommandLineParser>
#include <limits>

namespace tarvik {
namespace {

// Gives nothing both for text that is not an int and for a number outside the limits, which are
// themselves allowed: with 1 to 3600, "3600" passes while "0" and "abc" do not. A number too large
// for int fails in toInt, so it cannot wrap round into the range.
std::optional<int> wholeNumber(const QString& text, int lowest, int highest) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

// The limits are only repeated in the message, so they must be the same pair that was given to
// wholeNumber.
CommandLineExit outOfRange(const QCommandLineOption& option, int lowest, int highest) {
    return UsageError(QStringLiteral("--%1 takes a number from %2 to %3")
                          .arg(option.names().constFirst())
                          .arg(lowest)
                          .arg(highest));
}

} // namespace

std::variant<PeerArguments, CommandLineExit> ParsePeerArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Answers the Tarvik monitor's gateway probes on a UDP port."));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("UDP port to listen on (0: any free one)."),
                                        QStringLiteral("N"));
    const QCommandLineOption bindOption(QStringLiteral("bind"),
                                        QStringLiteral("Address to listen on (default 0.0.0.0)."),
                                        QStringLiteral("ADDRESS"), QStringLiteral("0.0.0.0"));
    const QCommandLineOption answersOption(
        QStringLiteral("answers"), QStringLiteral("Answers to each probe, 0 to 99 (default 3)."),
        QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption evaluateOption(
        QStringLiteral("evaluate-now"),
        QStringLiteral("After the answers, ask the monitor to evaluate at once (code 04)."));
    const QCommandLineOption seed1Option(
        QStringLiteral("seed1"), QStringLiteral("First probe seed (default: from the settings)."),
        QStringLiteral("N"));
    const QCommandLineOption seed2Option(
        QStringLiteral("seed2"), QStringLiteral("Second probe seed (default: from the settings)."),
        QStringLiteral("N"));
    const QCommandLineOption summaryOption(
        QStringLiteral("summary-interval"),
        QStringLiteral("Seconds between summaries of what was not shown, 1 to 3600 (default 60)."),
        QStringLiteral("SECONDS"), QStringLiteral("60"));
    parser.addOptions({portOption, bindOption, answersOption, evaluateOption, seed1Option,
                       seed2Option, summaryOption});
    // An exit ends the parsing here; the checks below read the parser, so they must come after
    // this call.
    if (auto exit = ReadCommandLine(parser, arguments, false)) {
        return *exit;
    }

    PeerArguments parsed;
    PeerOptions& options = parsed.options;
    // The port has no default, so that leaving it out is told apart from an explicit 0, which asks
    // for any free port.
    if (!parser.isSet(portOption)) {
        return UsageError(QStringLiteral("--port is required"));
    }
    const auto port = wholeNumber(parser.value(portOption), 0, 65535);
    if (!port) {
        return outOfRange(portOption, 0, 65535);
    }
    options.port = static_cast<quint16>(*port);
    // QHostAddress stays null for text that is not an IP address, so a host name ends in the usage
    // error and is not looked up.
    options.bindAddress = QHostAddress(parser.value(bindOption));
    if (options.bindAddress.isNull()) {
        return UsageError(QStringLiteral("--bind takes an IP address"));
    }
    const auto answers = wholeNumber(parser.value(answersOption), 0, 99);
    if (!answers) {
        return outOfRange(answersOption, 0, 99);
    }
    options.answers = *answers;
    options.evaluateNow = parser.isSet(evaluateOption);
    const auto summaryInterval = wholeNumber(parser.value(summaryOption), 1, 3600);
    if (!summaryInterval) {
        return outOfRange(summaryOption, 1, 3600);
    }
    options.summaryInterval = std::chrono::seconds(*summaryInterval);

    constexpr int lowest = std::numeric_limits<qint16>::min();
    constexpr int highest = std::numeric_limits<qint16>::max();
    // Each pair holds pointers, so the loop writes into parsed itself. Both seeds take the range
    // of qint16, -32768 to 32767.
    for (const auto& [option, seed] :
         {std::pair{&seed1Option, &parsed.seed1}, std::pair{&seed2Option, &parsed.seed2}}) {
        if (!parser.isSet(*option)) {
            continue;
        }
        const auto value = wholeNumber(parser.value(*option), lowest, highest);
        if (!value) {
            return outOfRange(*option, lowest, highest);
        }
        *seed = static_cast<qint16>(*value);
    }
    return parsed;
}

} // namespace tarvik

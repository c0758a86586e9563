#include "GatewayPeer.h"
#include "LineOutput.h"
#include "core/platform/IniSettingsStore.h"
#include "core/probe/ProbeSeeds.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <csignal>
#include <limits>
#include <optional>

namespace {

std::optional<int> wholeNumber(const QString& text, int lowest, int highest) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

int usageError(QTextStream& err, const QString& message) {
    err << "tarvik-gateway-peer: " << message << Qt::endl;
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvik-gateway-peer"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Answers the Tarvik monitor's gateway probes on a UDP port."));
    parser.addHelpOption();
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
    parser.process(app);

    QTextStream err(stderr);
    if (!parser.isSet(portOption)) {
        return usageError(err, QStringLiteral("--port is required"));
    }
    tarvik::PeerOptions options;
    const auto port = wholeNumber(parser.value(portOption), 0, 65535);
    if (!port) {
        return usageError(err, QStringLiteral("--port takes a number from 0 to 65535"));
    }
    options.port = static_cast<quint16>(*port);
    options.bindAddress = QHostAddress(parser.value(bindOption));
    if (options.bindAddress.isNull()) {
        return usageError(err, QStringLiteral("--bind takes an IP address"));
    }
    const auto answers = wholeNumber(parser.value(answersOption), 0, 99);
    if (!answers) {
        return usageError(err, QStringLiteral("--answers takes a number from 0 to 99"));
    }
    options.answers = *answers;
    options.evaluateNow = parser.isSet(evaluateOption);
    const auto summaryInterval = wholeNumber(parser.value(summaryOption), 1, 3600);
    if (!summaryInterval) {
        return usageError(err, QStringLiteral("--summary-interval takes a number from 1 to 3600"));
    }
    options.summaryInterval = std::chrono::seconds(*summaryInterval);

    tarvik::IniSettingsStore store(tarvik::IniSettingsStore::defaultRoot());
    options.seeds = tarvik::ReadProbeSeeds(store);
    constexpr int lowest = std::numeric_limits<qint16>::min();
    constexpr int highest = std::numeric_limits<qint16>::max();
    for (const auto& [option, seed] : {std::pair{&seed1Option, &options.seeds.first},
                                       std::pair{&seed2Option, &options.seeds.second}}) {
        if (!parser.isSet(*option)) {
            continue;
        }
        const auto value = wholeNumber(parser.value(*option), lowest, highest);
        if (!value) {
            return usageError(err, QStringLiteral("--%1 takes a number from -32768 to 32767")
                                       .arg(option->names().constFirst()));
        }
        *seed = static_cast<qint16>(*value);
    }

    // A reader of the output that goes away costs the lines, not the peer.
    std::signal(SIGPIPE, SIG_IGN);
    const auto output = tarvik::LineOutput::standardOutput();
    tarvik::GatewayPeer peer(options, *output);
    if (!peer.start()) {
        return 1;
    }
    return QCoreApplication::exec();
}

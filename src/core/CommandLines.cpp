/*
 * Builds the commands as values and starts nothing itself. Each one carries its arguments as a
 * list and, beside it, the same command written out as a single line of text.
 */
#include "core/CommandLines.h"

namespace tarvik {

Command OpenWebPageCommand(const QString& storedUrl) {
    const QString address = storedUrl.contains(QLatin1String("http://"), Qt::CaseSensitive)
                                ? storedUrl
                                : QStringLiteral("http://") + storedUrl;
    return {QStringLiteral("start"), {address}, QStringLiteral("start ") + address, {}};
}

Command ShowLogCommand(const QString& logFile) {
    return {QStringLiteral("Notepad"), {logFile}, QStringLiteral("Notepad ") + logFile, {}};
}

Command ShutdownCommand(const QString& programFolder, const QString& host, bool shutDown,
                        bool halt) {
    // The literal is two backslashes, so host "web1" becomes \\web1.
    const QString target = QStringLiteral("\\\\") + host;
    const QString message =
        QStringLiteral("This server shutdown was bought to you curtosy of Tarvik");
    QStringList arguments{target};
    // An abort ignores halt: host "web1" gives just \\web1 /A /Y.
    if (!shutDown) {
        arguments << QStringLiteral("/A") << QStringLiteral("/Y");
    } else {
        // Only /R tells a reboot from a halt; the arguments after it are the same for both.
        if (!halt) {
            arguments << QStringLiteral("/R");
        }
        arguments << QStringLiteral("/T:10") << message << QStringLiteral("/C")
                  << QStringLiteral("/Y");
    }
    const QString program = programFolder + QStringLiteral("/shutdown.exe");
    QString text = program;
    for (const QString& argument : arguments) {
        // Quotes go round the message in the text only, because it holds spaces; in the list it is
        // already one argument.
        text += u' ' + (argument == message ? u'"' + argument + u'"' : argument);
    }
    return {program, arguments, text, {kRemoteShutdownProgram}};
}

} // namespace tarvik

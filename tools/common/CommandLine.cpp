/*
 * Turns the program's arguments into either a go-ahead or an early exit. ReadCommandLine returns
 * nothing when the program should run, and otherwise a CommandLineExit, which Finish prints to the
 * right stream and turns into the exit status.
 */
#include "CommandLine.h"

#include "OneLine.h"

#include <cstdio>

namespace tarvik {
namespace {

QString optionText(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// The parser's own message, made to read as the middle of our line: "missing value after
// '--wav'".
QString parserProblem(const QString& error) {
    // Drops the final full stop and lowers the first letter, because Finish puts the program's
    // name before the message and "; see --help" after it.
    QString problem = error.trimmed();
    if (problem.endsWith(u'.')) {
        problem.chop(1);
    }
    if (!problem.isEmpty()) {
        problem[0] = problem[0].toLower();
    }
    return problem;
}

} // namespace

CommandLineExit UsageError(const QString& problem) {
    return {CommandLineExit::kUsage, problem};
}

std::optional<CommandLineExit> ReadCommandLine(QCommandLineParser& parser,
                                               const QStringList& arguments, bool takesArguments) {
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    // parse() only reports failure, where process() would print and exit by itself. It comes
    // first, so an unknown option is an error even next to --help.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        return UsageError(unknown.isEmpty()
                              ? parserProblem(parser.errorText())
                              : QStringLiteral("unknown option ") + optionText(unknown.first()));
    }
    if (parser.isSet(help)) {
        return CommandLineExit{CommandLineExit::kHelp, parser.helpText()};
    }
    if (parser.isSet(version)) {
        const QString program = arguments.isEmpty() ? QString() : arguments.first();
        // The version shares the status of the help and so goes to standard output. Without a
        // slash lastIndexOf gives -1, and mid(0) keeps the whole name.
        return CommandLineExit{CommandLineExit::kHelp, program.mid(program.lastIndexOf(u'/') + 1) +
                                                           u' ' + QStringLiteral(TARVIK_VERSION) +
                                                           u'\n'};
    }
    if (!takesArguments && !parser.positionalArguments().isEmpty()) {
        return UsageError(QStringLiteral("unexpected argument ") +
                          parser.positionalArguments().first());
    }
    return std::nullopt;
}

int Finish(const CommandLineExit& exit, const QString& program) {
    if (exit.status == CommandLineExit::kHelp) {
        std::fputs(exit.text.toUtf8().constData(), stdout);
        std::fflush(stdout);
    } else {
        const QString line =
            program + QStringLiteral(": ") + exit.text + QStringLiteral("; see --help");
        // The newline is added after OneLine, which would otherwise escape it.
        std::fputs((OneLine(line) + u'\n').toUtf8().constData(), stderr);
    }
    return exit.status;
}

} // namespace tarvik

#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvik {

// A command line on which the program does not run: one asking for the help or the version,
// which goes to standard output with the status 0, or a misused one, said in one line on standard
// error with the status 2.
struct CommandLineExit {
    static constexpr int kHelp = 0;
    static constexpr int kUsage = 2;

    int status = kUsage;
    QString text; // the help, or what is wrong with the command line
};

CommandLineExit UsageError(const QString& problem);

// Reads the arguments (the program's own name first) with the parser, which holds the
// program's options; -h, --help and --version are added here. Whatever the parser cannot read (an
// unknown option, an option without its value or with one it does not take) is a usage error,
// and so are positional arguments unless `takesArguments`.
std::optional<CommandLineExit> ReadCommandLine(QCommandLineParser& parser,
                                               const QStringList& arguments, bool takesArguments);

// Writes the help, or the usage error as "program: problem; see --help", and returns the
// exit status.
int Finish(const CommandLineExit& exit, const QString& program);

} // namespace tarvik

#include "app/ApplicationSetup.h"
#include "app/CommandLine.h"
#include "app/Headless.h"
#include "app/HistoryFile.h"
#include "app/Program.h"
#include "history/HistoryDatabase.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    // Read before the windowing system starts: an export runs anywhere, beside a running
    // monitor too, and starts no monitor; a headless monitor needs no
    // display; help and version are said over a connection without one.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const tarvik::CommandLine commandLine = tarvik::ReadCommandLine(arguments);
    if (commandLine.help) {
        std::fputs(qPrintable(tarvik::CommandLineHelp()), stdout);
        return 0;
    }
    if (commandLine.version) {
        std::printf("tarvik %s\n", TARVIK_VERSION);
        return 0;
    }
    if (!commandLine.error.isEmpty()) {
        std::fprintf(stderr, "tarvik: %s\n", qPrintable(commandLine.error));
        return 2;
    }
    if (commandLine.exportHistory) {
        return tarvik::RunHistoryExport(tarvik::HistoryDatabase::standardPath(),
                                        *commandLine.exportHistory);
    }
    if (commandLine.headless) {
        return tarvik::RunHeadless(argc, argv);
    }

    QApplication app(argc, argv);
    tarvik::ConfigureApplication();
    tarvik::Program program(tarvik::MakeLinuxPlatform());
    if (!program.startUp()) {
        return 0;
    }
    return QApplication::exec();
}

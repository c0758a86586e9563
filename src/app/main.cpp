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
    // monitor too, and starts no monitor; a headless monitor needs no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const tarvik::CommandLine commandLine = tarvik::ReadCommandLine(arguments);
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

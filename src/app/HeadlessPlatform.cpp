#include "app/Platform.h"
#include "core/platform/CurlHttpFetcher.h"
#include "core/platform/FlockSingleInstance.h"
#include "core/platform/IniSettingsStore.h"
#include "core/platform/LinuxIcmpEcho.h"
#include "core/platform/PosixSocketLibrary.h"
#include "core/platform/ProcessLauncher.h"
#include "history/HistoryDatabase.h"

#include <QCoreApplication>
#include <cstdio>

namespace tarvik {
namespace {

// Nobody is there to answer: the message is written on standard error, and a question is
// answered with its safe choice.
class StandardErrorDialogs final : public Dialogs {
public:
    DialogAnswer message(const QString& text, DialogButtons buttons, DialogIcon,
                         const QString& title) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        std::fflush(stderr);
        return buttons == DialogButtons::Ok ? DialogAnswer::Ok : DialogAnswer::Cancel;
    }
};

// A server has no one at it to hear a bell; the spoken warnings go through the speaker.
class SilentBeeper final : public Beeper {
public:
    void beep() override {}
};

// There is no desktop to show a notification on.
class NoNotifier final : public Notifier {
public:
    void notify(const QString&, const QString&, const QString&) override {}
};

} // namespace

Platform MakeHeadlessPlatform() {
    Platform platform;
    platform.clock = std::make_unique<SystemClock>();
    platform.store = std::make_unique<IniSettingsStore>(IniSettingsStore::defaultRoot());
    platform.dialogs = std::make_unique<StandardErrorDialogs>();
    platform.beeper = std::make_unique<SilentBeeper>();
    platform.http = std::make_unique<CurlHttpFetcher>();
    platform.singleInstance = std::make_unique<FlockSingleInstance>();
    platform.launcher = std::make_unique<ProcessLauncher>();
    platform.echo = std::make_unique<LinuxIcmpEcho>();
    platform.sockets = std::make_unique<PosixSocketLibrary>();
    platform.notifier = std::make_unique<NoNotifier>();
    platform.programFolder = QCoreApplication::applicationDirPath();
    platform.logFolders = LogFolders::standard();
    platform.historyFile = HistoryDatabase::standardPath();
    platform.endProcess = [] { QCoreApplication::exit(0); };
    return platform;
}

} // namespace tarvik

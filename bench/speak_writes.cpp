// Requests for the speaker, written as the monitor writes them: Speak() with the program's
// settings store (IniSettingsStore on $XDG_CONFIG_HOME), which stores the sentence in
// SayThis and raises SayThisSerial in one replacement of the file. Each sentence names its
// request, so that what the speaker's voice says can be matched to its write.
//
// Usage: speak_writes COUNT GAP_MS
// Prints "write N START_S END_S" for each request N, the wall clock (seconds since the epoch)
// just before the write and when it returned; requests follow one another GAP_MS apart.
#include "core/EventLog.h"
#include "core/Notices.h"
#include "core/Services.h"
#include "core/SharedState.h"
#include "core/platform/Clock.h"
#include "core/platform/CurlHttpFetcher.h"
#include "core/platform/IniSettingsStore.h"
#include "core/platform/LinuxIcmpEcho.h"
#include "core/platform/PosixSocketLibrary.h"
#include "core/platform/ProcessLauncher.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace tarvik;

namespace {

// Speak() touches the store and the speech switch alone; these stand in for the rest.
class NoBeeper final : public Beeper {
public:
    void beep() override {}
};

class NoNotifier final : public Notifier {
public:
    void notify(const QString& /*entry*/, const QString& /*title*/,
                const QString& /*body*/) override {}
};

class NoDialogs final : public Dialogs {
public:
    DialogAnswer message(const QString& /*text*/, DialogButtons /*buttons*/, DialogIcon /*icon*/,
                         const QString& /*title*/) override {
        return DialogAnswer::Ok;
    }
};

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    bool counted = false;
    bool gapped = false;
    const int count = arguments.value(1).toInt(&counted);
    const int gapMs = arguments.value(2).toInt(&gapped);
    QTemporaryDir logs;
    if (arguments.size() != 3 || !counted || !gapped || count < 1 || gapMs < 0 || !logs.isValid()) {
        std::fprintf(stderr, "usage: speak_writes COUNT GAP_MS\n");
        return 2;
    }

    SystemClock clock;
    IniSettingsStore store(IniSettingsStore::defaultRoot());
    EventLog log(clock, LogFolders{logs.path(), logs.path()});
    NoBeeper beeper;
    CurlHttpFetcher http;
    NoDialogs dialogs;
    ProcessLauncher launcher;
    LinuxIcmpEcho echo;
    PosixSocketLibrary sockets;
    NoNotifier notifier;
    SharedState state;
    state.speechOn = true;
    const Services services{clock,    store, log,     beeper,   http,  dialogs,
                            launcher, echo,  sockets, notifier, state, logs.path()};
    for (int n = 1; n <= count; ++n) {
        const double start = WallSeconds();
        Speak(services, QStringLiteral("Bench request %1").arg(n));
        const double end = WallSeconds();
        std::printf("write %d %.6f %.6f\n", n, start, end);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    }
    return store.hasWaitingValues() ? 1 : 0;
}

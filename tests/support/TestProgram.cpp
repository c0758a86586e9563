/*
 * Assembles a Program from fakes and hands the test a way to each one it may need to steer. The
 * constructor prepares the folder and stored settings, fills a Platform, and moves it into the
 * Program last. The readers below go to the files on disk, not to the Program.
 */
#include "support/TestProgram.h"

#include "core/EntryKeys.h"
#include "core/EventLog.h"
#include "core/platform/CurlHttpFetcher.h"
#include "core/platform/IniSettingsStore.h"
#include "support/StoredFiles.h"

#include <QDir>
#include <QFile>

namespace tarvik::test {

std::unique_ptr<HttpFetcher> RealHttpFetcher() {
    return std::make_unique<CurlHttpFetcher>();
}

TestProgram::TestProgram(std::unique_ptr<HttpFetcher> http, std::unique_ptr<PopupMenus> popupMenus,
                         const SettingValues& storedFirst) {
    QDir().mkpath(logFolder());
    // Stored before the Program exists, so it finds these values when it starts. setMon() needs
    // only dir, so it works this early.
    for (const auto& [key, value] : storedFirst) {
        setMon(key, value);
    }
    Platform platform;
    auto clockPtr = std::make_unique<FakeClock>();
    // The raw pointer is taken before the move, since clockPtr is null afterwards. The fakes below
    // follow the same pattern: the platform owns the object, and the pointer only observes it.
    clock = clockPtr.get();
    platform.clock = std::move(clockPtr);
    platform.store = std::make_unique<IniSettingsStore>(dir.path() + QStringLiteral("/config"));
    auto dialogsPtr = std::make_unique<FakeDialogs>();
    dialogs = dialogsPtr.get();
    platform.dialogs = std::move(dialogsPtr);
    auto beeperPtr = std::make_unique<FakeBeeper>();
    beeper = beeperPtr.get();
    platform.beeper = std::move(beeperPtr);
    // With a fetcher passed in, fakeHttp stays null, so only tests that pass none may use it. The
    // menus below work the same way.
    if (http) {
        platform.http = std::move(http);
    } else {
        auto fake = std::make_unique<FakeHttpFetcher>();
        fakeHttp = fake.get();
        platform.http = std::move(fake);
    }
    auto single = std::make_unique<FakeSingleInstance>();
    singleInstance = single.get();
    platform.singleInstance = std::move(single);
    auto trayPtr = std::make_unique<FakeTrayIcon>();
    tray = trayPtr.get();
    platform.tray = std::move(trayPtr);
    if (popupMenus) {
        platform.menus = std::move(popupMenus);
    } else {
        auto fake = std::make_unique<FakePopupMenus>();
        menus = fake.get();
        platform.menus = std::move(fake);
    }
    auto launcherPtr = std::make_unique<FakeLauncher>();
    launcher = launcherPtr.get();
    platform.launcher = std::move(launcherPtr);
    auto echoPtr = std::make_unique<FakeIcmpEcho>();
    echo = echoPtr.get();
    platform.echo = std::move(echoPtr);
    platform.sockets = std::make_unique<FakeSocketLibrary>();
    auto notifierPtr = std::make_unique<FakeNotifier>();
    notifier = notifierPtr.get();
    platform.notifier = std::move(notifierPtr);
    platform.programFolder = logFolder();
    // The program's folder comes first and the fallback second; logLines() reads only the first.
    platform.logFolders = {logFolder(), fallbackLogFolder()};
    platform.historyFile = dir.path() + QStringLiteral("/history.sqlite");
    // Counts the request instead of ending the test process. The lambda holds this, so the
    // TestProgram must stay at its address while the Program may call it.
    platform.endProcess = [this] { ++processEnds; };
    // The platform is moved from here on; the fakes are reached through the pointers kept above.
    program = std::make_unique<Program>(std::move(platform));
}

QString TestProgram::iniPath() const {
    return dir.path() + QStringLiteral("/config/Quorlin/Quorlin.ini");
}

QString TestProgram::mon(const QString& key) const {
    return ReadStored(dir.path() + QStringLiteral("/config"), kMonSection, key);
}

void TestProgram::setMon(const QString& key, const QString& value) {
    WriteStored(dir.path() + QStringLiteral("/config"), kMonSection, key, value);
}

QString TestProgram::sayThis() const {
    return ReadStored(dir.path() + QStringLiteral("/config"), kSpeechSection, kSayThisKey);
}

QStringList TestProgram::logLines() const {
    // Follows the fake clock, so moving it to another day makes this read that day's file.
    return LogLinesOf(logFolder(), clock->now().date());
}

} // namespace tarvik::test

#pragma once

#include "app/Program.h"
#include "core/platform/HttpFetcher.h"
#include "support/Fakes.h"

#include <QTemporaryDir>
#include <memory>

namespace tarvik::test {

// The fetcher the monitor uses on Linux, for tests that fetch from loopback servers.
std::unique_ptr<HttpFetcher> RealHttpFetcher();

// A Program over fakes, with its settings store and log folders in a temporary folder.
// The fakes stay reachable through the typed pointers. Pass an HttpFetcher to fetch for real,
// and PopupMenus to pop real menus, and values of section Mon to be stored before the program
// is made.
class TestProgram final {
public:
    explicit TestProgram(std::unique_ptr<HttpFetcher> http = nullptr,
                         std::unique_ptr<PopupMenus> popupMenus = nullptr,
                         const SettingValues& storedFirst = {});

    Program& operator*() { return *program; }
    Program* operator->() { return program.get(); }

    // Values of the settings store, section Mon, as another reader of the file sees them.
    QString mon(const QString& key) const;
    void setMon(const QString& key, const QString& value);
    QString sayThis() const;

    QString iniPath() const;
    // The program's folder, which takes the day's log files.
    QString logFolder() const { return dir.path() + QStringLiteral("/bin"); }
    QString fallbackLogFolder() const { return dir.path() + QStringLiteral("/state/logs"); }
    // Lines of the log file of the clock's day, line breaks removed.
    QStringList logLines() const;

    QTemporaryDir dir;
    FakeClock* clock = nullptr;
    FakeDialogs* dialogs = nullptr;
    FakeBeeper* beeper = nullptr;
    FakeSingleInstance* singleInstance = nullptr;
    FakeTrayIcon* tray = nullptr;
    FakePopupMenus* menus = nullptr; // null when real menus were passed
    FakeLauncher* launcher = nullptr;
    FakeIcmpEcho* echo = nullptr;
    FakeNotifier* notifier = nullptr;
    int processEnds = 0;                 // times the program asked to end the process
    FakeHttpFetcher* fakeHttp = nullptr; // null when a real fetcher was passed
    std::unique_ptr<Program> program;
};

} // namespace tarvik::test

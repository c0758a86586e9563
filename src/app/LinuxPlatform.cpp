/*
 * Builds the Platform sets on Linux. MakeLinuxParts fills what does not depend on a desktop, and
 * MakeLinuxPlatform adds the dialogs, sound, tray, menus and notifications.
 */
#include "app/Platform.h"
#include "core/platform/CurlHttpFetcher.h"
#include "core/platform/FlockSingleInstance.h"
#include "core/platform/IniSettingsStore.h"
#include "core/platform/LinuxIcmpEcho.h"
#include "core/platform/PosixSocketLibrary.h"
#include "core/platform/ProcessLauncher.h"
#include "history/HistoryDatabase.h"
#include "ui/platform/DBusNotifier.h"
#include "ui/platform/ExecPopupMenus.h"
#include "ui/platform/MessageBoxDialogs.h"
#include "ui/platform/SystemBeeper.h"
#include "ui/platform/SystemTrayIcon.h"

#include <QCoreApplication>

namespace tarvik {

Platform MakeLinuxParts() {
    // Dialogs, beeper, notifier, tray and menus stay null here. Monitoring dereferences the first
    // three, so whoever calls this has to fill them before building one.
    Platform platform;
    platform.clock = std::make_unique<SystemClock>();
    platform.store = std::make_unique<IniSettingsStore>(IniSettingsStore::defaultRoot());
    platform.http = std::make_unique<CurlHttpFetcher>();
    platform.singleInstance = std::make_unique<FlockSingleInstance>();
    platform.launcher = std::make_unique<ProcessLauncher>();
    platform.echo = std::make_unique<LinuxIcmpEcho>();
    platform.sockets = std::make_unique<PosixSocketLibrary>();
    // Qt knows this folder only once the application object exists, so the set is made after it.
    platform.programFolder = QCoreApplication::applicationDirPath();
    platform.logFolders = LogFolders::standard();
    platform.historyFile = HistoryDatabase::standardPath();
    // Takes effect only while the event loop runs; a call before exec() does not keep the loop
    // from starting.
    platform.endProcess = [] { QCoreApplication::exit(0); };
    return platform;
}

Platform MakeLinuxPlatform() {
    Platform platform = MakeLinuxParts();
    platform.dialogs = std::make_unique<MessageBoxDialogs>();
    platform.beeper = std::make_unique<SystemBeeper>();
    platform.tray = std::make_unique<SystemTrayIcon>();
    platform.menus = std::make_unique<ExecPopupMenus>();
    platform.notifier = std::make_unique<DBusNotifier>();
    return platform;
}

} // namespace tarvik

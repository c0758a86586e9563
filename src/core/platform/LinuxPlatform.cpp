/*
 * Builds the set of services the program runs on in Linux, choosing one concrete class for each.
 */
#include "core/Program.h"
#include "core/platform/CurlHttpFetcher.h"
#include "core/platform/ExecPopupMenus.h"
#include "core/platform/IniSettingsStore.h"
#include "core/platform/LockFileSingleInstance.h"
#include "core/platform/MessageBoxDialogs.h"
#include "core/platform/SystemBeeper.h"
#include "core/platform/SystemTrayIcon.h"

namespace tarvik {

Platform MakeLinuxPlatform() {
    Platform platform;
    platform.clock = std::make_unique<SystemClock>();
    // A relative XDG_CONFIG_HOME is passed over for ~/.config. The store's retry timer belongs to
    // the thread that calls this, so values that wait are retried by timer only while that thread
    // runs an event loop.
    platform.store = std::make_unique<IniSettingsStore>(IniSettingsStore::defaultRoot());
    platform.dialogs = std::make_unique<MessageBoxDialogs>();
    platform.beeper = std::make_unique<SystemBeeper>();
    platform.http = std::make_unique<CurlHttpFetcher>();
    platform.singleInstance = std::make_unique<LockFileSingleInstance>();
    platform.tray = std::make_unique<SystemTrayIcon>();
    platform.menus = std::make_unique<ExecPopupMenus>();
    platform.logFolders = LogFolders::standard();
    return platform;
}

} // namespace tarvik

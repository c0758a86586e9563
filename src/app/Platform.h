#pragma once

#include "core/EventLog.h"
#include "core/platform/Beeper.h"
#include "core/platform/Clock.h"
#include "core/platform/Dialogs.h"
#include "core/platform/HttpFetcher.h"
#include "core/platform/IcmpEcho.h"
#include "core/platform/Launcher.h"
#include "core/platform/Notifier.h"
#include "core/platform/SettingsStore.h"
#include "core/platform/SingleInstance.h"
#include "core/platform/SocketLibrary.h"
#include "ui/platform/PopupMenus.h"
#include "ui/platform/TrayIcon.h"

#include <QString>
#include <functional>
#include <memory>

namespace tarvik {

// The operating system as the program sees it. The Linux sets come from MakeLinuxPlatform()
// and MakeHeadlessPlatform(); tests fill it with doubles. Without a desktop there is no tray
// and no menus.
struct Platform {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<Beeper> beeper;
    std::unique_ptr<HttpFetcher> http;
    std::unique_ptr<SingleInstance> singleInstance;
    std::unique_ptr<TrayIcon> tray;
    std::unique_ptr<PopupMenus> menus;
    std::unique_ptr<Launcher> launcher;
    std::unique_ptr<IcmpEcho> echo;
    std::unique_ptr<SocketLibrary> sockets;
    std::unique_ptr<Notifier> notifier;
    QString programFolder;
    LogFolders logFolders;
    // The database that keeps every check's outcome.
    QString historyFile;
    // Ends the process with exit status 0: leaves the event loop.
    std::function<void()> endProcess;
};

// What either set holds: clock, settings, fetcher, lock, launcher, echo, sockets, folders.
Platform MakeLinuxParts();
// The desktop's set.
Platform MakeLinuxPlatform();
// The set of a monitor without a desktop: no tray and no menus; messages go to standard
// error, the alarm rings nothing and nothing is notified.
Platform MakeHeadlessPlatform();

} // namespace tarvik

#pragma once

#include "core/EventLog.h"
#include "core/SharedState.h"
#include "core/platform/Beeper.h"
#include "core/platform/Clock.h"
#include "core/platform/Dialogs.h"
#include "core/platform/HttpFetcher.h"
#include "core/platform/IcmpEcho.h"
#include "core/platform/Launcher.h"
#include "core/platform/Notifier.h"
#include "core/platform/SettingsStore.h"
#include "core/platform/SocketLibrary.h"

namespace tarvik {

// The outside world as monitoring and the windows reach it, and the state they share. The
// program object owns all of it; everything else is handed these references.
struct Services {
    Clock& clock;
    SettingsStore& store;
    EventLog& log;
    Beeper& beeper;
    HttpFetcher& http;
    Dialogs& dialogs;
    Launcher& launcher;
    IcmpEcho& echo;
    SocketLibrary& sockets;
    Notifier& notifier;
    SharedState& state;
    // The folder of the program's executable, where its companion tools lie.
    QString programFolder;
};

} // namespace tarvik

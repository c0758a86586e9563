#pragma once

#include "core/platform/Launcher.h"

namespace tarvik {

// Open Web Page: the stored URL for the web browser, with "http://" put in front unless the
// text holds it already (letter case counts). The URL stays one argument whatever it holds.
Command OpenWebPageCommand(const QString& storedUrl);

// Show Log: the day's log file for the text editor, as one argument.
Command ShowLogCommand(const QString& logFile);

// What the remote shutdown tool asks hosts with, and the package that brings it.
inline const QString kRemoteShutdownProgram = QStringLiteral("net");
inline const QString kRemoteShutdownPackage = QStringLiteral("samba-common-bin");

// The remote shutdown tool of the program's folder, for a host as stored: a reboot (shutDown
// and not halt), a halt (shutDown and halt) or the abort of either (not shutDown). The host is
// one argument whatever it holds.
Command ShutdownCommand(const QString& programFolder, const QString& host, bool shutDown,
                        bool halt);

} // namespace tarvik

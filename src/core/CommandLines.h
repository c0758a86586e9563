#pragma once

#include "core/platform/Launcher.h"

namespace tarvik {

// Open Web Page: the stored URL for the web browser, with "http://" put in front unless the
// text holds it already (letter case counts). The URL stays one argument whatever it holds.
Command OpenWebPageCommand(const QString& storedUrl);

// Show Log: the day's log file for the text editor, as one argument.
Command ShowLogCommand(const QString& logFile);

} // namespace tarvik

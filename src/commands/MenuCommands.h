#pragma once

#include "ui/Shell.h"

namespace tarvik {

// The small commands of the entry menus and the tray menu.

// Edit Server Properties: the editor of the kind opens on the selected entry.
void EditEntry(Shell& shell, EntryKind kind);
// Open Web Page: the selected web server's URL in the user's web browser.
void OpenWebPage(Shell& shell);
// ..Show Log: today's log file in the user's text editor, or "No logs found".
void ShowLog(Shell& shell);
// Toggle / Show Gateway: the gateway window takes the main window's place.
void ShowGateway(Shell& shell);
// Toggle / Show Web: the main window shows instead of the current one.
void ShowWeb(Shell& shell);
// Toggle / Show Pollers.
void ShowPollers(Shell& shell);
// History... of an entry menu: the history window on the selected entry.
void ShowEntryHistory(Shell& shell, EntryKind kind);

} // namespace tarvik

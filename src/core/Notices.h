#pragma once

#include <QString>

namespace tarvik {

class Program;

// Hands a sentence to the outside speech program through the SayThis value, while the
// Speech item of the tray menu is checked.
void Speak(Program& program, const QString& sentence);

// Appends a line to the day's log file.
void WriteLog(Program& program, const QString& event);

} // namespace tarvik

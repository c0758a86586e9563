#pragma once

#include <QString>

namespace tarvik {

struct Services;

// Hands a sentence to the outside speech program through the SayThis value, while the
// speech switch is on.
void Speak(const Services& services, const QString& sentence);

// Appends a line to the day's log file.
void WriteLog(const Services& services, const QString& event);

} // namespace tarvik

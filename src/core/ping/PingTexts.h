#pragma once

#include "core/platform/IcmpEcho.h"

#include <QString>

namespace tarvik {

// Where a manual ping takes its address: the image buttons ping the typed text, the menu
// items the selected entry's stored address. They word their sentences differently and
// speak at different moments.
enum class PingSource { Typed, Stored };

// The message for typed text that fails PassesPingInputTest.
inline constexpr char kCantPingThat[] = "Can't ping that!";

// The test typed text passes before it is pinged: the number it begins with is above 0 and
// its first "." is not its first character. "1.2" passes; "0.0.0.0", ".1.2.3" and "10" fail.
bool PassesPingInputTest(const QString& typed);

// The status line while the echo runs. No blank comes before "with".
QString PingingLine(const QString& address);

// The ping panel after the echo: bytes sent (always 9), bytes received, round-trip time,
// the status text, and whether the status text starts with the success code 0.
struct PingPanelTexts {
    QString bytesSent;
    QString bytesRecieved;
    QString timeMs;
    QString status;
    bool success = false;
};
PingPanelTexts PanelTexts(const EchoReply& reply);

// The one-line summary under the panel.
QString PingSummary(bool success, const QString& address);

// The spoken sentence.
QString PingSentence(PingSource source, bool success, const QString& address);

// Whether the sentence is spoken before the summary is written: a typed ping speaks first
// when it succeeds, a stored one when it fails.
bool SpeaksBeforeSummary(PingSource source, bool success);

} // namespace tarvik

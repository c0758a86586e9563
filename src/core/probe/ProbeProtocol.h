#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace tarvik {

class ProbeRandom;
struct ProbeSeeds;

inline constexpr qsizetype kProbeTextLength = 29;
inline constexpr qsizetype kProbeDatagramLength = kProbeTextLength + 2;
// The answer code that asks the monitor to evaluate at once.
inline constexpr qint16 kEvaluateNowCode = 4;

// The text probed for a gateway slot (0 to 7): "01", the slot counted from 1 as two digits,
// the query and a bar, 29 characters.
QByteArray ProbeText(int slot);

// The probe datagram for a slot: the scrambled probe text, two key bytes in front. A key for
// which keyTaken says true is drawn again, so that peers, which answer a probe only once, never
// take a real probe for a replay of an earlier one.
QByteArray ProbeDatagram(ProbeRandom& random, int slot, const ProbeSeeds& seeds,
                         const std::function<bool(int key)>& keyTaken = {});

// The key a probe datagram carries in its first two bytes; nothing when it is too short.
std::optional<int> ProbeKey(const QByteArray& datagram);

// The first four characters of an answer, each pair read as a leading number rounded to a
// 16-bit integer: the code, and for any code but 4 the slot counted from 1. Missing
// characters read as nothing, which is 0; the rest of the datagram is not looked at.
struct GatewayAnswer {
    qint16 code = 0;
    qint16 slotNumber = 0;
};
GatewayAnswer ReadAnswer(const QByteArray& datagram);

// The slot (0 to 7) whose probe the datagram is, when scrambling that slot's probe text with
// the key in the first two bytes reproduces it byte for byte; nothing otherwise.
std::optional<int> VerifyProbe(ProbeRandom& random, const QByteArray& datagram,
                               const ProbeSeeds& seeds);

// An answer: the code as two digits, then the slot's two characters as the probe carries
// them ("01" to "08").
QByteArray AnswerDatagram(int code, int slot);

} // namespace tarvik

#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tarvik {

class ProbeRandom;

// The probe scrambler. Texts are bytes: one character, one byte, codes 0 to 255.
// A scrambled text is two key bytes followed by the text after three additive passes: the
// first two seeded with the caller's seeds, the third with a key drawn for every call.

// The largest key; a key is split into key div 255 (0 to 125) and key mod 255 (0 to 254).
inline constexpr int kMaxProbeKey = 31999;

// One code of a pass: c + t in single precision, wrapped back by 255 (not 256) when above
// 255, then to the nearest whole number, ties to even.
quint8 ScrambledCode(quint8 code, float t);

// One additive pass over the text, the generator reset with -1 and seeded first.
QByteArray ScramblePass(ProbeRandom& random, const QByteArray& text, float seed);

// The key a drawn value in [0, 1) gives: the largest whole number not above value * 32000.
int ProbeKeyFromValue(float value);

// Scrambles with the given key, which must be 0 to kMaxProbeKey: the same text, seeds and
// key always give the same bytes. Peers use it to check a probe they receive.
QByteArray ScrambleWithKey(ProbeRandom& random, const QByteArray& text, qint16 seed1, qint16 seed2,
                           int key);

// A key drawn from the generator seeded from the clock.
int DrawProbeKey(ProbeRandom& random);

// Scrambles with a key drawn from the generator seeded from the clock.
QByteArray Scramble(ProbeRandom& random, const QByteArray& text, qint16 seed1, qint16 seed2);

} // namespace tarvik

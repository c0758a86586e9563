#include "core/probe/Crypto.h"

#include "core/probe/ProbeRandom.h"

#include <cmath>

namespace tarvik {
namespace {

QByteArray firstTwoPasses(ProbeRandom& random, const QByteArray& text, qint16 seed1, qint16 seed2) {
    return ScramblePass(random, ScramblePass(random, text, seed1), seed2);
}

QByteArray lastPass(ProbeRandom& random, const QByteArray& text, int key) {
    const int high = key / 255;
    const int low = key - 255 * high;
    QByteArray result;
    result.reserve(text.size() + 2);
    result.append(static_cast<char>(high));
    result.append(static_cast<char>(low));
    result.append(ScramblePass(random, text, static_cast<float>(key)));
    return result;
}

} // namespace

quint8 ScrambledCode(quint8 code, float t) {
    // The sum is exact in double and rounded once to single precision; taking 255 off a
    // value between 255 and 510 is exact in single precision.
    float v = static_cast<float>(static_cast<double>(code) + static_cast<double>(t));
    if (v > 255.0f) {
        v -= 255.0f;
    }
    return static_cast<quint8>(std::nearbyint(v));
}

QByteArray ScramblePass(ProbeRandom& random, const QByteArray& text, float seed) {
    random.reset(-1.0f);
    random.seed(seed);
    QByteArray result(text.size(), '\0');
    for (qsizetype a = 0; a < text.size(); ++a) {
        // The product of a 24-bit fraction and 255 is exact in double; it is rounded once.
        const auto t = static_cast<float>(static_cast<double>(random.next()) * 255.0);
        result[a] = static_cast<char>(ScrambledCode(static_cast<quint8>(text[a]), t));
    }
    return result;
}

int ProbeKeyFromValue(float value) {
    return static_cast<int>(std::floor(static_cast<double>(value) * 32000.0));
}

QByteArray ScrambleWithKey(ProbeRandom& random, const QByteArray& text, qint16 seed1, qint16 seed2,
                           int key) {
    return lastPass(random, firstTwoPasses(random, text, seed1, seed2), key);
}

int DrawProbeKey(ProbeRandom& random) {
    random.seedFromClock();
    return ProbeKeyFromValue(random.next());
}

QByteArray Scramble(ProbeRandom& random, const QByteArray& text, qint16 seed1, qint16 seed2) {
    const QByteArray twice = firstTwoPasses(random, text, seed1, seed2);
    return lastPass(random, twice, DrawProbeKey(random));
}

} // namespace tarvik

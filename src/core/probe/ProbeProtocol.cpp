/*
 * Builds and checks the datagrams that pass between the monitor and its gateway peers. A probe is
 * a slot's fixed text scrambled with the two shared seeds and a drawn key, which travels in the
 * first two bytes; checking takes that key and repeats the scrambling slot by slot until the bytes
 * match. An answer is plain digits, with no key or scrambling.
 */
#include "core/probe/ProbeProtocol.h"

#include "core/NumberText.h"
#include "core/probe/Crypto.h"
#include "core/probe/ProbeSeeds.h"

#include <QString>

namespace tarvik {
namespace {

qint16 readField(const QByteArray& datagram, qsizetype from) {
    return RoundToInt16(LeadingNumber(QString::fromLatin1(datagram.mid(from, 2))));
}

QByteArray twoDigits(int number) {
    return QByteArray::number(number).rightJustified(2, '0');
}

} // namespace

QByteArray ProbeText(int slot) {
    // The text keeps its 29 characters only while slot + 1 has one digit: slot 7 gives "0108" and
    // then the query.
    return QByteArrayLiteral("010") + QByteArray::number(slot + 1) +
           QByteArrayLiteral("SELECT SYSDATE FROM DUAL|");
}

QByteArray ProbeDatagram(ProbeRandom& random, int slot, const ProbeSeeds& seeds,
                         const std::function<bool(int key)>& keyTaken) {
    if (!keyTaken) {
        return Scramble(random, ProbeText(slot), seeds.first, seeds.second);
    }
    int key = DrawProbeKey(random);
    // keyTaken must leave some key free, as nothing else ends the loop.
    while (keyTaken(key)) {
        key = DrawProbeKey(random);
    }
    return ScrambleWithKey(random, ProbeText(slot), seeds.first, seeds.second, key);
}

std::optional<int> ProbeKey(const QByteArray& datagram) {
    if (datagram.size() < 2) {
        return std::nullopt;
    }
    return static_cast<quint8>(datagram[0]) * 255 + static_cast<quint8>(datagram[1]);
}

GatewayAnswer ReadAnswer(const QByteArray& datagram) {
    return {readField(datagram, 0), readField(datagram, 2)};
}

std::optional<int> VerifyProbe(ProbeRandom& random, const QByteArray& datagram,
                               const ProbeSeeds& seeds) {
    if (datagram.size() != kProbeDatagramLength) {
        return std::nullopt;
    }
    const int high = static_cast<quint8>(datagram[0]);
    const int low = static_cast<quint8>(datagram[1]);
    // A low byte of 255 would give a key a second spelling: the bytes 1, 255 and 2, 0 both make
    // 510.
    if (high > kMaxProbeKey / 255 || low > 254) {
        return std::nullopt;
    }
    const int key = high * 255 + low;
    if (key > kMaxProbeKey) {
        return std::nullopt;
    }
    for (int slot = 0; slot < kMaxEntries; ++slot) {
        if (ScrambleWithKey(random, ProbeText(slot), seeds.first, seeds.second, key) == datagram) {
            return slot;
        }
    }
    return std::nullopt;
}

QByteArray AnswerDatagram(int code, int slot) {
    // Code 4 for slot 0 gives "0401", which ReadAnswer reads back as 4 and 1.
    return twoDigits(code) + twoDigits(slot + 1);
}

} // namespace tarvik

/*
 * Turns dotted IPv4 text into the one 32-bit number that an echo is sent to.
 */
#include "core/ping/DottedAddress.h"

#include <QStringList>

namespace tarvik {

qint32 DottedToAddress(const QString& text) {
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4) {
        return 0;
    }
    quint32 value = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool whole = false;
        const int part = parts[i].toInt(&whole, 10);
        if (!whole) {
            return 0;
        }
        value |= (static_cast<quint32>(part) & 0xff) << (8 * i);
    }
    return static_cast<qint32>(value);
}

} // namespace tarvik

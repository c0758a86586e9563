/*
 * Converts stored times to and from text through one shared format, so what is written can be read
 * back, and does the whole-second arithmetic on them.
 */
#include "core/DateTimeText.h"

#include <algorithm>
#include <limits>

namespace tarvik {
namespace {
const QString kFormat = QStringLiteral("dd/MM/yyyy HH:mm:ss");
}

QString DateTimeText(const QDateTime& moment) {
    return moment.toString(kFormat);
}

std::optional<QDateTime> ParseDateTimeText(const QString& text) {
    // Spaces around the text are tolerated, but any other departure from the format gives nullopt.
    QDateTime parsed = QDateTime::fromString(text.trimmed(), kFormat);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return parsed;
}

QDateTime WholeSecond(const QDateTime& moment) {
    return moment.addMSecs(-moment.time().msec());
}

qint32 WholeSecondsBetween(const QDateTime& from, const QDateTime& to) {
    const qint64 seconds = from.secsTo(to);
    // Clamped while still 64-bit, since narrowing first could wrap a long span round to the wrong
    // sign.
    return static_cast<qint32>(std::clamp<qint64>(seconds, std::numeric_limits<qint32>::min(),
                                                  std::numeric_limits<qint32>::max()));
}

} // namespace tarvik

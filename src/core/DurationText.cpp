/*
 * Turns a number of seconds into text and builds the spoken warning from it, splitting that same
 * text again at its colon.
 */
#include "core/DurationText.h"

#include "core/DateTimeText.h"

namespace tarvik {

QString FormatMinSec(qint32 seconds) {
    // The remainder takes the sign of the dividend: -65 leaves -5, and (-65 + 5) / 60 is exactly
    // -1.
    const qint32 s = seconds % 60;
    const qint32 m = (seconds - s) / 60;
    return QString::number(m) + u':' + QString::number(s);
}

QString WarningSentence(const QString& name, const QString& failed, const QString& downSince,
                        const QDateTime& now) {
    const auto since = ParseDateTimeText(downSince);
    const qint32 down = since ? WholeSecondsBetween(*since, WholeSecond(now)) : 0;
    const QString text = FormatMinSec(down);
    // For 100 seconds down, "1:40" splits into "1" and "40".
    const qsizetype colon = text.indexOf(u':');
    const QString minutes = text.left(colon);
    const QString seconds = text.mid(colon + 1);
    return QStringLiteral("Warning! Critical service failure for ") + name +
           QStringLiteral(" at  ") + failed + QStringLiteral(" Service has not responded for ") +
           minutes + QStringLiteral(" Minutes and ") + seconds + QStringLiteral(" Seconds");
}

} // namespace tarvik

#pragma once

#include <QDateTime>
#include <QString>

namespace tarvik {

// Minutes, a colon and seconds, unpadded, minutes not folded into hours: 100 gives "1:40",
// -65 gives "-1:-5" (both parts carry the sign of the whole).
QString FormatMinSec(qint32 seconds);

// The warning spoken when an entry stops answering. `failed` and `downSince` are the stored
// texts of the entry's last failure and outage start; an outage start that is not a
// date-time counts as no time down.
QString WarningSentence(const QString& name, const QString& failed, const QString& downSince,
                        const QDateTime& now);

} // namespace tarvik

/*
 * Reads and writes the settings and the log from outside the objects under test. A fresh
 * IniSettingsStore serves each settings call, so no store object is kept between calls.
 */
#include "support/StoredFiles.h"

#include "core/EntryKeys.h"
#include "core/EventLog.h"
#include "core/platform/IniSettingsStore.h"

#include <QFile>

namespace tarvik::test {

QString ReadStored(const QString& configRoot, const QString& section, const QString& key) {
    return IniSettingsStore(configRoot).value(kApplication, section, key);
}

void WriteStored(const QString& configRoot, const QString& section, const QString& key,
                 const QString& value) {
    IniSettingsStore(configRoot).setValue(kApplication, section, key, value);
}

QStringList LogLinesOf(const QString& folder, const QDate& day) {
    QFile file(folder + u'/' + EventLog::fileName(day));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    // Text ending in CRLF splits into a last empty piece: "a\r\nb\r\n" gives "a", "b" and "". An
    // empty file likewise ends up with no lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

} // namespace tarvik::test

#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace tarvik::test {

// The settings file and the day's log as another process reads them: each call opens them
// anew. configRoot is the folder that holds Quorlin/Quorlin.ini.
QString ReadStored(const QString& configRoot, const QString& section, const QString& key);
void WriteStored(const QString& configRoot, const QString& section, const QString& key,
                 const QString& value);
// Lines of the log file of a day in a folder, line breaks removed; none when there is none.
QStringList LogLinesOf(const QString& folder, const QDate& day);

} // namespace tarvik::test

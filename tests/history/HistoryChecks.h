#pragma once

#include "history/Sqlite.h"
#include "support/CheckOutcomes.h"

#include <QDateTime>
#include <QString>

namespace tarvik::test {

inline CheckOutcome WebCheck(int slot, const QString& name, const QDateTime& at, bool up,
                             qint64 responseMs = -1, const QString& reason = {}) {
    return Check(EntryKind::Server, slot, name, QStringLiteral("http://127.0.0.1/") + name, at, up,
                 responseMs, reason);
}

// What a query finds first in the database, read past the code under test: a number (-1 when
// there is no row or the query fails) or a text (the failure's message when it fails).
inline qint64 QueryNumber(const QString& path, const char* sql) {
    try {
        SqliteDatabase db;
        db.open(path, SqliteDatabase::Access::ReadWriteCreate);
        SqliteStatement query = db.prepare(sql);
        return query.step() ? query.integer(0) : -1;
    } catch (const SqliteError&) {
        return -1;
    }
}

inline QString QueryText(const QString& path, const char* sql) {
    try {
        SqliteDatabase db;
        db.open(path, SqliteDatabase::Access::ReadWriteCreate);
        SqliteStatement query = db.prepare(sql);
        return query.step() ? query.text(0) : QString();
    } catch (const SqliteError& error) {
        return error.message();
    }
}

} // namespace tarvik::test

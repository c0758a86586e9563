/*
 * Holds what the writing and the reading side of the history share: the path of the file, the
 * check that a file opened for reading has the expected layout, the border between raw rows and
 * hourly summaries, and the wording of SQLite failures. The functions keep no state of their own;
 * those that read work on the database the caller passes in.
 */
#include "history/HistoryDatabase.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sqlite3.h>

namespace tarvik::HistoryDatabase {

QString standardPath() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state)) {
        state = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return state + QStringLiteral("/Quorlin/history.sqlite");
}

void openForReading(SqliteDatabase& db, const QString& path) {
    db.open(path, SqliteDatabase::Access::ReadOnly);
    // A writer holds the file only for the moment of a commit or a checkpoint.
    db.setBusyTimeout(1000);
    SqliteStatement version = db.prepare("PRAGMA user_version");
    // A file whose user_version was never set answers 0, which the message below tells apart from
    // a real other layout.
    const qint64 found = version.step() ? version.integer(0) : 0;
    if (found != kSchemaVersion) {
        db.close();
        throw SqliteError(
            SQLITE_ERROR, 0,
            found == 0 ? QStringLiteral("it holds no history yet")
                       : QStringLiteral("it holds history of another layout (%1)").arg(found));
    }
}

qint64 RawRowsStart(SqliteDatabase& db) {
    SqliteStatement horizon = db.prepare("SELECT raw_from_ms FROM horizon WHERE id = 1");
    // The hour the cutoff falls in comes from its summary, which holds the whole hour.
    return horizon.step() ? HourCeil(horizon.integer(0)) : std::numeric_limits<qint64>::min();
}

QDateTime LocalTime(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms);
}

QString Why(const SqliteError& error) {
    switch (error.primaryCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("the database is locked by another program");
    case SQLITE_FULL:
        return QStringLiteral("the disk is full");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("the database is damaged: ") + error.message();
    default:
        break;
    }
    // A full disk or quota can also surface under another result code, so the system's error is
    // looked at before falling back to SQLite's text.
    const int system = error.systemError();
    if (system == ENOSPC || system == EDQUOT) {
        return QStringLiteral("the disk is full");
    }
    if (system != 0) {
        return error.message() + QStringLiteral(" (") +
               QString::fromLocal8Bit(std::strerror(system)) + u')';
    }
    return error.message();
}

} // namespace tarvik::HistoryDatabase

/*
 * Wraps SQLite's C interface in owning objects for a connection, a prepared statement and a
 * transaction, each of which cleans up in its destructor. Statements come from prepare(), get
 * their values through bind(), are stepped through their rows and can be reset for another run.
 * They point back to their connection object to report errors, so it has to outlive their use.
 * Failures in executing, preparing, binding and stepping go through SqliteDatabase::fail(), which
 * throws them as SqliteError.
 */
#include "history/Sqlite.h"

#include <QFile>
#include <sqlite3.h>
#include <utility>

namespace tarvik {

// what_ is built from the member because the parameter has been moved from by then; this relies on
// message_ being declared before what_.
SqliteError::SqliteError(int code, int systemError, QString message)
    : code_(code), systemError_(systemError), message_(std::move(message)),
      what_(message_.toUtf8()) {}

SqliteDatabase::~SqliteDatabase() {
    close();
}

void SqliteDatabase::open(const QString& path, Access access) {
    close();
    const int flags = access == Access::ReadOnly ? SQLITE_OPEN_READONLY
                                                 : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        // A connection that failed to open still has to be closed; its error is read first.
        const SqliteError error(sqlite3_extended_errcode(db_), sqlite3_system_errno(db_),
                                QString::fromUtf8(sqlite3_errmsg(db_)));
        close();
        throw error;
    }
    // Later calls then return extended codes, whose low byte is the primary code.
    sqlite3_extended_result_codes(db_, 1);
}

void SqliteDatabase::close() {
    if (db_ != nullptr) {
        // A statement still alive keeps the connection until it is finalised.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void SqliteDatabase::closeLeavingFiles() {
    if (db_ != nullptr) {
        // Has to be set while the connection is still open, because SQLite does the copying and
        // the removal as part of closing the last connection.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    close();
}

void SqliteDatabase::setBusyTimeout(int ms) {
    sqlite3_busy_timeout(db_, ms);
}

void SqliteDatabase::execute(const char* sql) {
    const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        fail(code);
    }
}

SqliteStatement SqliteDatabase::prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    // The persistent flag tells SQLite that the statement will be kept and used many times. On
    // failure the pointer stays null, so there is nothing to finalise before throwing.
    const int code =
        sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (code != SQLITE_OK) {
        fail(code);
    }
    return SqliteStatement(*this, statement);
}

qint64 SqliteDatabase::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

int SqliteDatabase::changes() const {
    return sqlite3_changes(db_);
}

void SqliteDatabase::fail(int code) const {
    // Without a connection there is no latest error to ask for, so the code's general text is
    // used.
    if (db_ == nullptr) {
        throw SqliteError(code, 0, QString::fromUtf8(sqlite3_errstr(code)));
    }
    const int latest = sqlite3_extended_errcode(db_);
    // The latest error belongs to this call unless the call's code says otherwise.
    const int reported = (latest & 0xff) == (code & 0xff) ? latest : code;
    // For example, code 5 with a latest error of 261 reports 261, as both have the low byte 5;
    // with a latest error of 0 it reports 5.
    throw SqliteError(reported, sqlite3_system_errno(db_), QString::fromUtf8(sqlite3_errmsg(db_)));
}

SqliteStatement::~SqliteStatement() {
    // Finalising null does nothing, so a moved-from statement can be destroyed.
    sqlite3_finalize(statement_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_), statement_(std::exchange(other.statement_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    // Moving onto itself would otherwise finalise the very statement it is to keep.
    if (this != &other) {
        sqlite3_finalize(statement_);
        db_ = other.db_;
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, qint64 value) {
    const int code = sqlite3_bind_int64(statement_, index, value);
    if (code != SQLITE_OK) {
        db_->fail(code);
    }
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is gone when this
    // returns. A null QString is stored as empty text, not as NULL.
    const int code = sqlite3_bind_text64(statement_, index, utf8.constData(),
                                         static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
    if (code != SQLITE_OK) {
        db_->fail(code);
    }
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::optional<qint64> value) {
    return value ? bind(index, *value) : bindNull(index);
}

SqliteStatement& SqliteStatement::bindNull(int index) {
    const int code = sqlite3_bind_null(statement_, index);
    if (code != SQLITE_OK) {
        db_->fail(code);
    }
    return *this;
}

bool SqliteStatement::step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    // The statement is made ready again so that a later run does not find it half way.
    sqlite3_reset(statement_);
    // The reset keeps the failed step's error on the connection, so fail() can still read it.
    db_->fail(code);
}

void SqliteStatement::run() {
    while (step()) {
    }
    // Not reached when step() throws: the statement is then reset but keeps its old values.
    reset();
}

void SqliteStatement::reset() {
    sqlite3_reset(statement_);
    // SQLite's reset keeps the bound values; clearing them makes a parameter left out of the next
    // run NULL instead of the previous run's value.
    sqlite3_clear_bindings(statement_);
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

qint64 SqliteStatement::integer(int column) const {
    // A NULL column reads as 0 here; optionalInteger() tells the two apart.
    return sqlite3_column_int64(statement_, column);
}

QString SqliteStatement::text(int column) const {
    // The text is fetched before its length, since fetching may convert the value and the length
    // has to be that of the converted bytes.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(statement_, column));
}

std::optional<qint64> SqliteStatement::optionalInteger(int column) const {
    if (isNull(column)) {
        return std::nullopt;
    }
    return integer(column);
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& db, Kind kind) : db_(db) {
    // If this throws, the destructor does not run and no rollback is tried. A deferred transaction
    // gets its snapshot at its first read, not at BEGIN.
    db_.execute(kind == Kind::Immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
}

SqliteTransaction::~SqliteTransaction() {
    if (open_) {
        // Nothing to do when the rollback fails too: SQLite has then rolled back already.
        try {
            db_.execute("ROLLBACK");
        } catch (const SqliteError&) {
        }
    }
}

void SqliteTransaction::commit() {
    // If this throws, open_ stays true and the destructor rolls back.
    db_.execute("COMMIT");
    open_ = false;
}

} // namespace tarvik

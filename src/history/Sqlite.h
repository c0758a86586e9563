#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace tarvik {

// A failed SQLite call. The history code throws it inside itself and turns it into a problem
// text at its edges, so that no caller above it sees an exception.
class SqliteError final : public std::exception {
public:
    SqliteError(int code, int systemError, QString message);

    // The extended result code, and its primary part (SQLITE_BUSY, SQLITE_CORRUPT, ...).
    int code() const { return code_; }
    int primaryCode() const { return code_ & 0xff; }
    // The operating system's errno behind an I/O failure, else 0.
    int systemError() const { return systemError_; }
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    int code_;
    int systemError_;
    QString message_;
    QByteArray what_;
};

class SqliteStatement;

// One connection to a database file, closed when it goes.
class SqliteDatabase final {
public:
    enum class Access { ReadWriteCreate, ReadOnly };

    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens the file; closes any file opened before. Throws SqliteError.
    void open(const QString& path, Access access);
    void close();
    // Closes without copying the write-ahead log into the file and without removing the log:
    // for a damaged file, whose files are kept as they are.
    void closeLeavingFiles();
    bool isOpen() const { return db_ != nullptr; }

    // How long a statement waits for another connection's lock before it fails as busy.
    void setBusyTimeout(int ms);
    // Runs text that takes no parameters: the schema and pragmas. Throws SqliteError.
    void execute(const char* sql);
    // Throws SqliteError.
    SqliteStatement prepare(const char* sql);
    qint64 lastInsertId() const;
    // Rows the latest INSERT, UPDATE or DELETE changed.
    int changes() const;

    // Throws the connection's latest error as the failure of a call that returned code.
    [[noreturn]] void fail(int code) const;

private:
    sqlite3* db_ = nullptr;
};

// A prepared statement. Values are bound to its parameters by position (the first is 1),
// never pasted into its text.
class SqliteStatement final {
public:
    SqliteStatement(const SqliteDatabase& db, sqlite3_stmt* statement)
        : db_(&db), statement_(statement) {}
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, qint64 value);
    SqliteStatement& bind(int index, int value) { return bind(index, qint64{value}); }
    SqliteStatement& bind(int index, const QString& text);
    // NULL when empty.
    SqliteStatement& bind(int index, std::optional<qint64> value);
    SqliteStatement& bindNull(int index);

    // Runs to the next row: true while there is one to read. Throws SqliteError.
    bool step();
    // Runs to the end, then makes the statement ready for new values.
    void run();
    // Makes the statement ready to run again, its values unbound.
    void reset();

    bool isNull(int column) const;
    qint64 integer(int column) const;
    QString text(int column) const;
    std::optional<qint64> optionalInteger(int column) const;

private:
    const SqliteDatabase* db_;
    sqlite3_stmt* statement_;
};

// A transaction that rolls back unless it was committed.
class SqliteTransaction final {
public:
    enum class Kind {
        // Takes the write lock at once, so that waiting for another writer happens at the
        // start and not half way.
        Immediate,
        // Reads from one snapshot of the file.
        Read
    };

    SqliteTransaction(SqliteDatabase& db, Kind kind);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit();

private:
    SqliteDatabase& db_;
    bool open_ = true;
};

} // namespace tarvik

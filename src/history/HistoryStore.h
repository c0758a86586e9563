#pragma once

#include "history/HistoryKeeping.h"
#include "history/Sqlite.h"
#include "monitor/CheckOutcome.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace tarvik {

// Why a call of the store did not work.
struct HistoryFault {
    enum class Kind {
        None,
        // Another program holds the database's write lock.
        Locked,
        // The disk, or the user's share of it, is full.
        Full,
        // The folder or the file cannot be made or written.
        Unwritable,
        // The file is damaged and was moved aside, and a new one could not be started either.
        Damaged,
        Other
    };
    Kind kind = Kind::None;
    // One phrase: "the disk is full", "the database is locked by another program", ...
    QString why;

    explicit operator bool() const { return kind != Kind::None; }
};

// The writing side of the history database: one connection, used by one thread at a time.
// A round of checks goes in as one transaction. A damaged file (SQLite finds it corrupt or
// not a database, or its quick check fails when it is opened) is renamed
// "<file>.corrupt-<yyyyMMdd-hhmmss>", with its -wal and -shm files, and a new one started;
// nothing is ever deleted. Never throws.
class HistoryStore final {
public:
    // lockWaitMs: how long a write waits for another program's lock before it fails.
    explicit HistoryStore(QString path, int lockWaitMs = 2000);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    const QString& path() const { return path_; }
    bool isOpen() const;

    // Makes the folder and the file when missing, checks the file and readies it for writing.
    HistoryFault open();
    void close();
    // Stores one round in one transaction: each check, its hour's summary and the entry's
    // outage. Opens the file first when it is not open.
    HistoryFault record(const CheckRound& round);
    // Drops checks older than the raw horizon and summaries and ended outages older than the
    // summary horizon, both counted back from now, and gives the space back to the disk.
    HistoryFault prune(const QDateTime& now, const HistoryKeeping& keeping = {});

    // A damaged file moved aside: where to, and what was wrong with it.
    struct MovedAside {
        QString to;
        QString why;
    };
    // The damaged files moved aside since the last call, for telling the user.
    std::vector<MovedAside> takeMovedAside();

private:
    struct Statements;
    using EntryKey = std::tuple<int, QString, QString>;

    // Runs work, opening first when needed; a damaged file is moved aside and work is tried
    // once more on a new one.
    template <typename Work> HistoryFault attempt(Work&& work);
    void openOrThrow();
    void createSchema();
    void moveAside(const QString& why);
    qint64 entryId(const CheckOutcome& outcome);
    void recordOne(const CheckOutcome& outcome);

    QString path_;
    int lockWaitMs_;
    SqliteDatabase db_;
    // Declared after the connection, so that the statements go first.
    std::unique_ptr<Statements> statements_;
    // Entry ids known to be committed.
    std::map<EntryKey, qint64> entryIds_;
    // Entry ids inserted by the transaction under way.
    std::map<EntryKey, qint64> newEntryIds_;
    std::vector<MovedAside> movedAside_;
};

} // namespace tarvik

#include "history/HistoryStore.h"

#include "history/HistoryDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>

namespace tarvik {
namespace {

using namespace HistoryDatabase;

// The checks table's rowid keeps the order checks happened in, also when the clock was set
// back; at_ms is the clock's time. Hours are counted in UTC from the epoch. The summaries of
// an hour hold the successful checks' response times (timed: how many had one), so a mean
// stays exact when hours are added up; they are keyed by hour first, so that a round's
// summaries share a page and a round writes few pages. The index of checks covers what uptime and
// the chart read, so those reads never visit the table. The horizon holds the time from which on
// every check is still there: the latest pruning's cutoff; without it, no check was pruned yet.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS entries(
    id INTEGER PRIMARY KEY,
    kind TEXT NOT NULL,
    target TEXT NOT NULL,
    name TEXT NOT NULL,
    last_slot INTEGER NOT NULL DEFAULT 0,
    last_at_ms INTEGER,
    UNIQUE(kind, target, name));
CREATE TABLE IF NOT EXISTS checks(
    id INTEGER PRIMARY KEY,
    entry INTEGER NOT NULL REFERENCES entries(id),
    at_ms INTEGER NOT NULL,
    utc_offset_s INTEGER NOT NULL,
    slot INTEGER NOT NULL,
    up INTEGER NOT NULL,
    response_ms INTEGER,
    reason TEXT);
CREATE INDEX IF NOT EXISTS checks_by_entry ON checks(entry, at_ms, up, response_ms);
CREATE TABLE IF NOT EXISTS hourly(
    entry INTEGER NOT NULL REFERENCES entries(id),
    hour INTEGER NOT NULL,
    utc_offset_s INTEGER NOT NULL,
    slot INTEGER NOT NULL,
    checks INTEGER NOT NULL,
    failures INTEGER NOT NULL,
    timed INTEGER NOT NULL,
    sum_ms INTEGER NOT NULL,
    min_ms INTEGER,
    max_ms INTEGER,
    PRIMARY KEY(hour, entry)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS outages(
    id INTEGER PRIMARY KEY,
    entry INTEGER NOT NULL REFERENCES entries(id),
    start_ms INTEGER NOT NULL,
    end_ms INTEGER,
    first_reason TEXT,
    failures INTEGER NOT NULL,
    ack_ms INTEGER,
    ack_reason TEXT);
CREATE INDEX IF NOT EXISTS outages_by_entry ON outages(entry, start_ms);
CREATE INDEX IF NOT EXISTS outages_open ON outages(entry) WHERE end_ms IS NULL;
CREATE TABLE IF NOT EXISTS horizon(
    id INTEGER PRIMARY KEY CHECK (id = 1),
    raw_from_ms INTEGER NOT NULL);
)";

// Sorts an SQLite error into the kinds a caller can act on, with the text from Why().
HistoryFault FaultOf(const SqliteError& error) {
    HistoryFault fault;
    fault.why = Why(error);
    switch (error.primaryCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        fault.kind = HistoryFault::Kind::Locked;
        break;
    case SQLITE_FULL:
        fault.kind = HistoryFault::Kind::Full;
        break;
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        fault.kind = HistoryFault::Kind::Unwritable;
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        fault.kind = HistoryFault::Kind::Damaged;
        break;
    default:
        // A full disk can also arrive under a general code, with just the system's error naming
        // it.
        fault.kind = error.systemError() == ENOSPC || error.systemError() == EDQUOT
                         ? HistoryFault::Kind::Full
                         : HistoryFault::Kind::Other;
        break;
    }
    return fault;
}

// These two codes alone make attempt() replace the file; a locked, full or unwritable database is
// left where it is.
bool IsDamage(const SqliteError& error) {
    return error.primaryCode() == SQLITE_CORRUPT || error.primaryCode() == SQLITE_NOTADB;
}

// Renames a file that may be missing; true when it is gone from its place.
bool RenameIfThere(const QString& from, const QString& to) {
    // A missing file counts as moved, since a database need not have its journal files beside it.
    if (!QFileInfo::exists(from)) {
        return true;
    }
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

// The statements a round needs, prepared once per opening and reused for every check. Preparing
// them fails unless the tables exist, so they are made after the schema, and they must be gone
// before the database closes.
struct HistoryStore::Statements {
    explicit Statements(SqliteDatabase& db)
        : findEntry(db.prepare("SELECT id FROM entries WHERE kind = ?1 AND target = ?2 AND "
                               "name = ?3")),
          insertEntry(db.prepare("INSERT INTO entries(kind, target, name) VALUES(?1, ?2, ?3)")),
          touchEntry(
              db.prepare("UPDATE entries SET last_slot = ?2, last_at_ms = ?3 WHERE id = ?1")),
          insertCheck(db.prepare("INSERT INTO checks(entry, at_ms, utc_offset_s, slot, up, "
                                 "response_ms, reason) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)")),
          addToHour(db.prepare(
              "INSERT INTO hourly(entry, hour, utc_offset_s, slot, checks, failures, timed, "
              "sum_ms, min_ms, max_ms) VALUES(?1, ?2, ?3, ?4, 1, ?5, ?6, ?7, ?8, ?8) "
              "ON CONFLICT(hour, entry) DO UPDATE SET slot = excluded.slot, "
              "checks = checks + 1, failures = failures + excluded.failures, "
              "timed = timed + excluded.timed, sum_ms = sum_ms + excluded.sum_ms, "
              "min_ms = min(coalesce(min_ms, excluded.min_ms), coalesce(excluded.min_ms, min_ms)), "
              "max_ms = max(coalesce(max_ms, excluded.max_ms), coalesce(excluded.max_ms, "
              "max_ms))")),
          extendOutage(db.prepare("UPDATE outages SET failures = failures + 1 "
                                  "WHERE entry = ?1 AND end_ms IS NULL")),
          startOutage(db.prepare("INSERT INTO outages(entry, start_ms, first_reason, failures) "
                                 "VALUES(?1, ?2, ?3, 1)")),
          endOutage(
              db.prepare("UPDATE outages SET end_ms = ?2 WHERE entry = ?1 AND end_ms IS NULL")),
          acknowledgeOutage(db.prepare("UPDATE outages SET ack_ms = ?2, ack_reason = ?3 WHERE "
                                       "entry = ?1 AND end_ms IS NULL AND ack_ms IS NULL")) {}

    SqliteStatement findEntry;
    SqliteStatement insertEntry;
    SqliteStatement touchEntry;
    SqliteStatement insertCheck;
    // The first check of an hour inserts the row, later ones add to it; the UTC offset stays that
    // of the first, the slot becomes that of the latest. SQLite's min and max of two values give
    // NULL if either is NULL, so each side falls back on the other: a stored NULL and a new 40
    // give 40, and so do a stored 40 and a new NULL.
    SqliteStatement addToHour;
    // The number of rows this changes tells recordOne() whether the entry has an open outage.
    SqliteStatement extendOutage;
    SqliteStatement startOutage;
    SqliteStatement endOutage;
    // Only an open outage without an acknowledgement is touched, so the first one stays when later
    // checks bring it again.
    SqliteStatement acknowledgeOutage;
};

HistoryStore::HistoryStore(QString path, int lockWaitMs)
    : path_(std::move(path)), lockWaitMs_(lockWaitMs) {}

HistoryStore::~HistoryStore() {
    close();
}

bool HistoryStore::isOpen() const {
    // The statements are made as the last step of opening, so a file that failed halfway counts as
    // closed.
    return statements_ != nullptr;
}

void HistoryStore::close() {
    // Statements have to be finalized before their connection closes. The ids go too, because the
    // next opening may be of a new file in which they mean nothing.
    statements_.reset();
    db_.close();
    entryIds_.clear();
    newEntryIds_.clear();
}

HistoryFault HistoryStore::open() {
    // Empty work leaves just the opening itself, with the same recovery from damage as the other
    // calls.
    return attempt([] {});
}

HistoryFault HistoryStore::record(const CheckRound& round) {
    return attempt([&] {
        newEntryIds_.clear();
        // Immediate takes the write lock at the start, so a lock held elsewhere shows before any
        // row is written.
        SqliteTransaction transaction(db_, SqliteTransaction::Kind::Immediate);
        for (const CheckOutcome& outcome : round) {
            recordOne(outcome);
        }
        transaction.commit();
        // Ids of entries inserted in this round join the cache only after the commit. Cached
        // earlier, they would point at rows that a failed commit never stored.
        entryIds_.merge(newEntryIds_);
    });
}

HistoryFault HistoryStore::prune(const QDateTime& now, const HistoryKeeping& keeping) {
    return attempt([&] {
        const qint64 nowMs = now.toMSecsSinceEpoch();
        // Both cutoffs come from the same now, and the deletes compare with less than, so a check
        // exactly at the cutoff stays.
        const qint64 rawCutoff = nowMs - keeping.rawMs;
        const qint64 summaryCutoff = nowMs - keeping.summaryMs;
        {
            SqliteTransaction transaction(db_, SqliteTransaction::Kind::Immediate);
            // Through the entries, so that each entry's part of the index is read alone.
            db_.prepare("DELETE FROM checks WHERE entry IN (SELECT id FROM entries) "
                        "AND at_ms < ?1")
                .bind(1, rawCutoff)
                .run();
            // A clock set back does not bring back what an earlier pruning took.
            db_.prepare("INSERT INTO horizon(id, raw_from_ms) VALUES(1, ?1) ON CONFLICT(id) "
                        "DO UPDATE SET raw_from_ms = max(raw_from_ms, excluded.raw_from_ms)")
                .bind(1, rawCutoff)
                .run();
            // The hour the cutoff falls in is kept whole: with a cutoff at 10:20, the hour of
            // 10:00 stays and that of 09:00 goes.
            db_.prepare("DELETE FROM hourly WHERE hour < ?1")
                .bind(1, HourFloor(summaryCutoff) / kHourMs)
                .run();
            // An outage that still goes on beyond the summary horizon is dropped too: its
            // entry is long gone from the monitor.
            db_.prepare("DELETE FROM outages WHERE max(start_ms, coalesce(end_ms, start_ms)) < ?1")
                .bind(1, summaryCutoff)
                .run();
            // Not checked for as long as summaries are kept: its summaries are gone.
            db_.prepare("DELETE FROM entries WHERE coalesce(last_at_ms, 0) < ?1 AND "
                        "NOT EXISTS (SELECT 1 FROM checks WHERE entry = entries.id) AND "
                        "NOT EXISTS (SELECT 1 FROM outages WHERE entry = entries.id)")
                .bind(1, summaryCutoff)
                .run();
            transaction.commit();
        }
        // Some cached ids may belong to entries just deleted. Looking them up again finds the row
        // or inserts a new one.
        entryIds_.clear();
        // Hands the pages freed by the deletes back to the file system. The pruning is committed
        // by now, so a failure here does not undo it.
        db_.execute("PRAGMA incremental_vacuum");
    });
}

std::vector<HistoryStore::MovedAside> HistoryStore::takeMovedAside() {
    // Empties the list while handing it over, so each file is told of once.
    return std::exchange(movedAside_, {});
}

// Runs the work at most twice, the second time only after a damaged file was moved away. The work
// has to be repeatable as a whole, because the second run starts from its beginning on a new,
// empty file. Damage met again in that run is returned as a fault.
template <typename Work> HistoryFault HistoryStore::attempt(Work&& work) {
    for (bool tryingAgain = false;; tryingAgain = true) {
        try {
            if (!isOpen()) {
                openOrThrow();
            }
            work();
            return {};
        } catch (const SqliteError& error) {
            if (IsDamage(error)) {
                // An ordinary close of the last connection would checkpoint the WAL into the file
                // and delete it. Leaving the files as they are lets moveAside() keep the journal
                // together with the damaged database.
                statements_.reset();
                db_.closeLeavingFiles();
            }
            // Done after every error, also a mere lock, so the next call opens and checks the file
            // again.
            close();
            if (!IsDamage(error) || tryingAgain) {
                return FaultOf(error);
            }
            try {
                moveAside(Why(error));
            } catch (const SqliteError& moving) {
                return FaultOf(moving);
            }
        }
    }
}

void HistoryStore::openOrThrow() {
    const QString folder = QFileInfo(path_).absolutePath();
    std::error_code making;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), making);
    if (making) {
        throw SqliteError(SQLITE_CANTOPEN, making.value(),
                          QStringLiteral("the folder %1 cannot be made").arg(folder));
    }
    db_.open(path_, SqliteDatabase::Access::ReadWriteCreate);
    db_.setBusyTimeout(lockWaitMs_);
    // Only a new file takes these, before anything reads it. Small pages keep what a round
    // writes small; incremental vacuum lets pruning give space back.
    db_.execute("PRAGMA page_size = 1024; PRAGMA auto_vacuum = INCREMENTAL");
    {
        SqliteStatement check = db_.prepare("PRAGMA quick_check(1)");
        const QString found = check.step() ? check.text(0) : QStringLiteral("no answer");
        if (found != QLatin1String("ok")) {
            throw SqliteError(SQLITE_CORRUPT, 0, QStringLiteral("its quick check found: ") + found);
        }
    }
    qint64 version = 0;
    {
        SqliteStatement read = db_.prepare("PRAGMA user_version");
        version = read.step() ? read.integer(0) : 0;
    }
    if (version > kSchemaVersion) {
        throw SqliteError(SQLITE_ERROR, 0,
                          QStringLiteral("it holds history of a later layout (%1)").arg(version));
    }
    {
        SqliteStatement journal = db_.prepare("PRAGMA journal_mode = WAL");
        if (!journal.step() || journal.text(0) != QLatin1String("wal")) {
            throw SqliteError(SQLITE_BUSY, 0, QStringLiteral("it cannot be put in WAL mode"));
        }
    }
    // With WAL, NORMAL loses at most the latest commits on a power cut, never the file, and a
    // killed process loses nothing committed.
    db_.execute("PRAGMA synchronous = NORMAL; PRAGMA journal_size_limit = 4194304");
    // A round touches a few dozen pages, at the end of each index. The default cache (about
    // 2 MB) would keep every page ever written until it filled, so the monitor would grow with
    // the file for days; what falls out of this one is still in the system's file cache.
    db_.execute("PRAGMA cache_size = -32");
    if (version == 0) {
        createSchema();
    } else if (version == 1) {
        SqliteTransaction transaction(db_, SqliteTransaction::Kind::Immediate);
        db_.execute("ALTER TABLE outages ADD COLUMN ack_ms INTEGER; "
                    "ALTER TABLE outages ADD COLUMN ack_reason TEXT; PRAGMA user_version = 2");
        transaction.commit();
    }
    statements_ = std::make_unique<Statements>(db_);
}

void HistoryStore::createSchema() {
    SqliteTransaction transaction(db_, SqliteTransaction::Kind::Immediate);
    db_.execute(kSchema);
    // user_version is part of the transaction, so the number is never there without the tables.
    db_.execute("PRAGMA user_version = 2");
    static_assert(kSchemaVersion == 2, "the version set here is the schema's");
    transaction.commit();
}

void HistoryStore::moveAside(const QString& why) {
    close();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path_ + QStringLiteral(".corrupt-") + stamp;
    // The WAL's name must be free as well, since it is moved under the same stem. A second file
    // within the same second gets -2, the next -3.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo::exists(aside + QStringLiteral("-wal"));
         ++n) {
        aside = path_ + QStringLiteral(".corrupt-") + stamp + u'-' + QString::number(n);
    }
    if (!RenameIfThere(path_, aside)) {
        // errno is copied at once, since building the message could change it.
        const int error = errno;
        throw SqliteError(SQLITE_CANTOPEN, error,
                          QStringLiteral("the damaged database cannot be moved aside"));
    }
    // The journal files belong to the damaged file: a new file must not pick them up.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (!RenameIfThere(path_ + suffix, aside + suffix)) {
            const int error = errno;
            throw SqliteError(SQLITE_CANTOPEN, error,
                              QStringLiteral("the damaged database's %1 file cannot be moved aside")
                                  .arg(suffix.mid(1)));
        }
    }
    // Reached only once the database and both journal files are out of the way.
    movedAside_.push_back({aside, why});
}

// Looks for the id in the committed cache, then among this round's new entries, then in the table,
// and inserts a row only when all three lack it.
qint64 HistoryStore::entryId(const CheckOutcome& outcome) {
    const EntryKey key{static_cast<int>(outcome.kind), outcome.target, outcome.name};
    if (const auto known = entryIds_.find(key); known != entryIds_.end()) {
        return known->second;
    }
    if (const auto added = newEntryIds_.find(key); added != newEntryIds_.end()) {
        return added->second;
    }
    SqliteStatement& find = statements_->findEntry;
    find.bind(1, KindName(outcome.kind)).bind(2, outcome.target).bind(3, outcome.name);
    const bool found = find.step();
    const qint64 id = found ? find.integer(0) : 0;
    // The id is read first, because the row's values are gone after the reset. Without the reset
    // the statement would stay active on its row.
    find.reset();
    if (found) {
        // A row found here but not among this round's new ids was committed earlier, so it can go
        // straight into the lasting cache.
        entryIds_.emplace(key, id);
        return id;
    }
    statements_->insertEntry.bind(1, KindName(outcome.kind))
        .bind(2, outcome.target)
        .bind(3, outcome.name)
        .run();
    // Has to be read right after the insert: the next row put into checks would replace it.
    const qint64 inserted = db_.lastInsertId();
    newEntryIds_.emplace(key, inserted);
    return inserted;
}

// Writes one check into the tables that depend on it. It relies on the transaction record() holds
// open, so that the raw row, the summary and the outage change together or not at all.
void HistoryStore::recordOne(const CheckOutcome& outcome) {
    const QDateTime at = outcome.at.isValid() ? outcome.at : QDateTime::currentDateTime();
    const qint64 ms = at.toMSecsSinceEpoch();
    const int offset = at.offsetFromUtc();
    const qint64 entry = entryId(outcome);
    // A negative time stands for no response and is stored as NULL; 0 is a valid measurement.
    const std::optional<qint64> response =
        outcome.responseMs >= 0 ? std::optional<qint64>(outcome.responseMs) : std::nullopt;
    // A failed check keeps its response time in its own row but stays out of the hour's sum,
    // minimum and maximum.
    const bool timed = outcome.up && response.has_value();
    Statements& s = *statements_;

    s.insertCheck.bind(1, entry).bind(2, ms).bind(3, offset).bind(4, outcome.slot);
    s.insertCheck.bind(5, outcome.up ? 1 : 0).bind(6, response);
    if (outcome.up || outcome.reason.isEmpty()) {
        s.insertCheck.bindNull(7);
    } else {
        s.insertCheck.bind(7, outcome.reason.left(kMostReasonChars));
    }
    s.insertCheck.run();

    // Hours count from the epoch: 7,300,000 ms is floored to 7,200,000 and gives hour 2.
    s.addToHour.bind(1, entry).bind(2, HourFloor(ms) / kHourMs).bind(3, offset);
    s.addToHour.bind(4, outcome.slot).bind(5, outcome.up ? 0 : 1).bind(6, timed ? 1 : 0);
    s.addToHour.bind(7, timed ? *response : 0)
        .bind(8, timed ? response : std::optional<qint64>())
        .run();

    if (outcome.up) {
        // Changes nothing when the entry has no open outage.
        s.endOutage.bind(1, entry).bind(2, ms).run();
    } else {
        // Extending is tried first, and only when it changed no row does an outage start, which
        // keeps one open outage per entry. Two failures in a row thus give one row with failures =
        // 2 and the first one's time and reason. changes() must follow directly, as it speaks of
        // the latest statement.
        s.extendOutage.bind(1, entry).run();
        if (db_.changes() == 0) {
            s.startOutage.bind(1, entry).bind(2, ms);
            if (outcome.reason.isEmpty()) {
                s.startOutage.bindNull(3);
            } else {
                s.startOutage.bind(3, outcome.reason.left(kMostReasonChars));
            }
            s.startOutage.run();
        }
        // Comes after the outage was extended or started, so that there is an open row to mark.
        if (outcome.acknowledgedAt.isValid()) {
            s.acknowledgeOutage.bind(1, entry)
                .bind(2, outcome.acknowledgedAt.toMSecsSinceEpoch())
                .bind(3, outcome.acknowledgedWhy.left(kMostReasonChars))
                .run();
        }
    }
    // Pruning judges by this time whether an entry has gone unchecked long enough to be dropped.
    s.touchEntry.bind(1, entry).bind(2, outcome.slot).bind(3, ms).run();
}

} // namespace tarvik

// What the recorder does when the history cannot be written: another program holding the
// write lock, a damaged file, a folder that cannot be written, a full disk, a writer that
// falls behind. Monitoring never waits for it; the user is told once, and once more when
// recording works again; a damaged file is kept aside, never deleted.
#include "HistoryChecks.h"
#include "history/HistoryRecorder.h"
#include "history/HistoryStore.h"
#include "support/OwnNamespaces.h"
#include "support/SmallDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <sys/mount.h>
#include <unistd.h>

using namespace tarvik;
using namespace tarvik::test;
using namespace std::chrono_literals;

namespace {

QDateTime RoundTime(int n) {
    return QDateTime(QDate(2026, 12, 14), QTime(8, 0), QTimeZone(3600)).addSecs(n * 60);
}

CheckRound Round(int n, const QString& reason = {}) {
    return {WebCheck(0, QStringLiteral("Shop"), RoundTime(n), reason.isEmpty(), 100, reason)};
}

qint64 RoundsIn(const QString& path) {
    return QueryNumber(path, "SELECT count(*) FROM checks");
}

// What the recorder said, on both of its channels.
struct Heard {
    QStringList logLines;
    QStringList standardError;
};

std::unique_ptr<HistoryRecorder> Recorder(const QString& path, Heard& heard,
                                          HistoryWriterSettings settings) {
    return std::make_unique<HistoryRecorder>(
        path, [&heard](const QString& line) { heard.logLines << line; },
        [&heard](const QString& line) { heard.standardError << line; }, settings);
}

bool CanMount() {
    return InsideOwnNamespaces() && ::geteuid() == 0;
}

} // namespace

class HistoryFaultsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Another program holds the write lock: said once, rounds meanwhile are not recorded,
    // and said once more when a round goes in again.
    void lockedDatabase() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        Heard heard;
        const auto recorder = Recorder(path, heard, {.retryAfter = 0ms, .lockWaitMs = 50});
        recorder->record(Round(1));
        recorder->flush();
        QCOMPARE(RoundsIn(path), qint64{1});

        SqliteDatabase other;
        other.open(path, SqliteDatabase::Access::ReadWriteCreate);
        other.execute("BEGIN IMMEDIATE");
        recorder->record(Round(2));
        recorder->record(Round(3));
        recorder->flush();
        QCOMPARE(heard.logLines.size(), 1);
        QCOMPARE(heard.logLines[0],
                 QStringLiteral("history is not being recorded: the database is locked by "
                                "another program (%1); trying again at the next round")
                     .arg(path));

        other.execute("ROLLBACK");
        recorder->record(Round(4));
        recorder->flush();
        QCOMPARE(heard.logLines.size(), 2);
        QCOMPARE(heard.logLines[1], QStringLiteral("history is being recorded again (%1); 2 "
                                                   "rounds of checks in between were not recorded")
                                        .arg(path));
        QCOMPARE(heard.standardError, heard.logLines);
        QCOMPARE(RoundsIn(path), qint64{2});
    }

    // Until the retry time, rounds are dropped without trying, even when the lock is gone.
    void roundsAreDroppedUntilTheRetryTime() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        Heard heard;
        const auto recorder = Recorder(path, heard, {.retryAfter = 1h, .lockWaitMs = 50});
        recorder->flush();
        {
            SqliteDatabase other;
            other.open(path, SqliteDatabase::Access::ReadWriteCreate);
            other.execute("BEGIN IMMEDIATE");
            recorder->record(Round(1));
            recorder->flush();
            other.execute("ROLLBACK");
        }
        recorder->record(Round(2));
        recorder->record(Round(3));
        recorder->flush();
        QCOMPARE(RoundsIn(path), qint64{0});
        QCOMPARE(heard.logLines.size(), 1);
        QVERIFY(heard.logLines[0].endsWith(QStringLiteral("trying again at the next round after "
                                                          "60 minutes")));
    }

    // The writer waits a minute for a lock: handing rounds over still returns at once (this
    // test would hang otherwise), and the waiting rounds stay few, the oldest dropped.
    void handingOverNeverWaitsForTheWriter() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        Heard heard;
        const auto recorder = Recorder(path, heard, {.lockWaitMs = 60000, .mostWaitingRounds = 8});
        recorder->record(Round(0));
        recorder->flush();

        SqliteDatabase other;
        other.open(path, SqliteDatabase::Access::ReadWriteCreate);
        other.execute("BEGIN IMMEDIATE");
        for (int n = 1; n <= 100; ++n) {
            recorder->record(Round(n));
        }
        other.execute("ROLLBACK");
        recorder->flush();

        // The newest eight, and perhaps a round the writer was already waiting with; the
        // others were dropped and said so.
        const qint64 written = RoundsIn(path) - 1;
        QVERIFY2(written == 8 || written == 9, qPrintable(QString::number(written)));
        SqliteDatabase db;
        db.open(path, SqliteDatabase::Access::ReadOnly);
        SqliteStatement newest = db.prepare("SELECT count(*) FROM checks WHERE at_ms >= ?1");
        newest.bind(1, RoundTime(93).toMSecsSinceEpoch());
        QVERIFY(newest.step());
        QCOMPARE(newest.integer(0), qint64{8});
        qint64 dropped = 0;
        static const QRegularExpression count(
            QStringLiteral("^(\\d+) rounds of checks were not recorded: writing them fell behind"));
        for (const QString& line : heard.logLines) {
            const QRegularExpressionMatch match = count.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            dropped += match.captured(1).toInt();
        }
        QCOMPARE(dropped + written, qint64{100});
    }

    void damagedFile_data() {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<bool>("damagedJournal");
        QTest::newRow("garbage over the whole file") << qint64{0} << false;
        QTest::newRow("garbage after the first page") << qint64{4096} << false;
        QTest::newRow("garbage in the file and its journal") << qint64{0} << true;
    }

    // A damaged file is renamed with its journal files, its bytes kept, and a new one takes
    // the next round.
    void damagedFile() {
        QFETCH(qint64, offset);
        QFETCH(bool, damagedJournal);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        {
            HistoryStore store(path);
            for (int n = 0; n < 20; ++n) {
                QVERIFY(
                    !store.record(Round(n, n % 3 == 0 ? QStringLiteral("refused") : QString())));
            }
        }
        QByteArray garbage(16384, Qt::Uninitialized);
        QRandomGenerator random(7);
        random.fillRange(reinterpret_cast<quint32*>(garbage.data()), garbage.size() / 4);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(offset));
            QCOMPARE(file.write(garbage), garbage.size());
        }
        if (damagedJournal) {
            QFile journal(path + QStringLiteral("-wal"));
            QVERIFY(journal.open(QIODevice::WriteOnly));
            QCOMPARE(journal.write(garbage), garbage.size());
        }
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::ReadOnly));
        const QByteArray damagedBytes = damaged.readAll();
        damaged.close();

        Heard heard;
        const auto recorder = Recorder(path, heard, {});
        recorder->record(Round(30));
        recorder->flush();

        // The file, and beside it its journal files, renamed alike.
        const QStringList aside =
            QDir(dir.path())
                .entryList({QStringLiteral("history.sqlite.corrupt-*")}, QDir::Files)
                .filter(QRegularExpression(
                    QStringLiteral("^history\\.sqlite\\.corrupt-\\d{8}-\\d{6}$")));
        QCOMPARE(aside.size(), 1);
        QFile kept(dir.filePath(aside[0]));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damagedBytes);
        if (damagedJournal) {
            QFile keptJournal(dir.filePath(aside[0] + QStringLiteral("-wal")));
            QVERIFY(keptJournal.open(QIODevice::ReadOnly));
            QCOMPARE(keptJournal.readAll(), garbage);
        }

        QCOMPARE(heard.logLines.size(), 1);
        QVERIFY2(heard.logLines[0].startsWith(QStringLiteral("the history database was damaged (")),
                 qPrintable(heard.logLines[0]));
        QVERIFY2(heard.logLines[0].endsWith(QStringLiteral("; it was moved to %1 and a new one "
                                                           "started")
                                                .arg(dir.filePath(aside[0]))),
                 qPrintable(heard.logLines[0]));
        QCOMPARE(heard.standardError, heard.logLines);
        QCOMPARE(RoundsIn(path), qint64{1});
        QCOMPARE(QueryText(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
    }

    // The state folder on a read-only file system, later writable again.
    void unwritableFolder() {
        if (!CanMount()) {
            QSKIP("needs root and unshare for a mount namespace of its own");
        }
        QTemporaryDir dir;
        SmallDisk state(dir.filePath(QStringLiteral("state")));
        QVERIFY(state.mount(1 << 20, MS_RDONLY));
        const QString path = dir.filePath(QStringLiteral("state/Quorlin/history.sqlite"));
        Heard heard;
        const auto recorder = Recorder(path, heard, {.retryAfter = 0ms});
        recorder->record(Round(1));
        recorder->flush();
        QCOMPARE(heard.logLines.size(), 1);
        QCOMPARE(heard.logLines[0],
                 QStringLiteral("history is not being recorded: the folder %1 cannot be made "
                                "(%2) (%3); trying again at the next round")
                     .arg(QFileInfo(path).absolutePath(),
                          QString::fromLocal8Bit(std::strerror(EROFS)), path));

        QVERIFY(state.remount(0));
        recorder->record(Round(2));
        recorder->flush();
        QCOMPARE(heard.logLines.size(), 2);
        QVERIFY2(heard.logLines[1].startsWith(QStringLiteral("history is being recorded again")),
                 qPrintable(heard.logLines[1]));
        QCOMPARE(RoundsIn(path), qint64{1});
    }

    // A small disk fills up while rounds go in; once there is room again, they go in again
    // and the file is sound.
    void fullDisk() {
        if (!CanMount()) {
            QSKIP("needs root and unshare for a mount namespace of its own");
        }
        QTemporaryDir dir;
        SmallDisk disk(dir.filePath(QStringLiteral("small")));
        QVERIFY(disk.mount(2 << 20, 0));
        const QString path = dir.filePath(QStringLiteral("small/history.sqlite"));
        Heard heard;
        const auto recorder = Recorder(path, heard, {.retryAfter = 0ms});
        recorder->record(Round(0));
        recorder->flush();
        QCOMPARE(heard.logLines, QStringList());

        const QString fillerPath = dir.filePath(QStringLiteral("small/filler"));
        {
            QFile filler(fillerPath);
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size()) {
            }
        }
        const QString reason(900, u'r');
        for (int n = 1; n <= 50 && heard.logLines.isEmpty(); ++n) {
            CheckRound round;
            for (int slot = 0; slot < 8; ++slot) {
                round.push_back(WebCheck(slot, QStringLiteral("Server %1").arg(slot), RoundTime(n),
                                         false, -1, reason + QString::number(n)));
            }
            recorder->record(round);
            recorder->flush();
        }
        QCOMPARE(heard.logLines.size(), 1);
        QVERIFY2(
            heard.logLines[0].startsWith(
                QStringLiteral("history is not being recorded: the disk is full (%1)").arg(path)),
            qPrintable(heard.logLines[0]));

        QVERIFY(QFile::remove(fillerPath));
        recorder->record(Round(60));
        recorder->flush();
        QCOMPARE(heard.logLines.size(), 2);
        QVERIFY2(heard.logLines[1].startsWith(QStringLiteral("history is being recorded again")),
                 qPrintable(heard.logLines[1]));
        recorder->stop();
        QCOMPARE(QueryText(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(QueryNumber(path, "SELECT max(at_ms) FROM checks"),
                 RoundTime(60).toMSecsSinceEpoch());
    }
};

// The test runs itself again inside a mount namespace of its own, where it may mount small
// and read-only disks without touching the machine's; without root it runs as it is, and the
// tests that need a mount are skipped.
int main(int argc, char* argv[]) {
    if (const std::optional<int> inside = RunInOwnMountNamespace(argc, argv)) {
        return *inside;
    }
    QCoreApplication app(argc, argv);
    HistoryFaultsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_historyfaults.moc"

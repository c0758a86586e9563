// A recording process killed with SIGKILL at random moments, hundreds of times: each time the
// database opens, passes its integrity check, and holds every round the process reported
// committed, each round whole.
#include "HistoryChecks.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <csignal>
#include <unistd.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

constexpr int kKills = 300;
const QDateTime kStart(QDate(2026, 1, 1), QTime(0, 0), QTimeZone(3600));
constexpr qint64 kRoundMs = 6 * 60 * 1000;

// The number on the last whole line; -1 when there is none.
qint64 LastNumber(const QByteArray& output) {
    const qsizetype end = output.lastIndexOf('\n');
    if (end < 0) {
        return -1;
    }
    const qsizetype start = output.lastIndexOf('\n', end - 1) + 1;
    return output.mid(start, end - start).toLongLong();
}

} // namespace

class HistoryKillTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedWhileRecording() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        QRandomGenerator random(20261214);
        qint64 reported = -1;
        int killedWhileWriting = 0;
        for (int kill = 0; kill < kKills; ++kill) {
            QProcess child;
            child.start(QStringLiteral(HISTORY_KILL_CHILD), {path});
            QVERIFY(child.waitForStarted());
            // Three kills in four come while rounds are written; the fourth at any moment,
            // also while the file is opened or made.
            if (kill % 4 != 0) {
                QVERIFY(child.waitForReadyRead(30000));
            }
            ::usleep(random.bounded(30000));
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            QCOMPARE(child.readAllStandardError(), QByteArray());
            const qint64 last = LastNumber(child.readAllStandardOutput());
            if (last > reported) {
                reported = last;
                ++killedWhileWriting;
            }

            SqliteDatabase db;
            db.open(path, SqliteDatabase::Access::ReadWriteCreate);
            SqliteStatement integrity = db.prepare("PRAGMA integrity_check");
            QVERIFY(integrity.step());
            QCOMPARE(integrity.text(0), QStringLiteral("ok"));
            if (reported < 0) {
                continue;
            }
            SqliteStatement latest = db.prepare("SELECT max(at_ms) FROM checks");
            QVERIFY(latest.step());
            const qint64 committed = (latest.integer(0) - kStart.toMSecsSinceEpoch()) / kRoundMs;
            QVERIFY2(committed >= reported,
                     qPrintable(QStringLiteral("kill %1: round %2 reported, %3 held")
                                    .arg(kill)
                                    .arg(reported)
                                    .arg(committed)));
            // Every round from the first on, each with both of its checks.
            SqliteStatement summed = db.prepare("SELECT sum(checks) FROM hourly");
            QVERIFY(summed.step());
            QCOMPARE(summed.integer(0), 2 * (committed + 1));
        }
        QVERIFY2(killedWhileWriting >= kKills * 3 / 4,
                 qPrintable(QString::number(killedWhileWriting)));
        qInfo("%d kills, %d while writing, %lld rounds", kKills, killedWhileWriting,
              static_cast<long long>(reported + 1));
    }
};

QTEST_GUILESS_MAIN(HistoryKillTest)
#include "tst_historykill.moc"

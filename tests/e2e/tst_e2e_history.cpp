// The built monitor records what its checks find, as a user runs it: the history it writes is
// read back by the command-line export while it runs, a damaged history file is moved aside
// and a new one started, and a database another program holds locked is said once while the
// monitoring goes on.
#include "FilesInTheWay.h"
#include "history/HistoryExport.h"
#include "history/HistoryStore.h"
#include "history/Sqlite.h"
#include "support/IsolatedMonitor.h"

#include <QDir>
#include <QTest>
#include <QUdpSocket>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Generous: the machine is shared and may be slow.
constexpr int kPatienceMs = 90000;

QString StateFolder(const IsolatedMonitor& monitor) {
    return QFileInfo(monitor.configFolder()).absolutePath() + QStringLiteral("/state");
}

QString HistoryFile(const IsolatedMonitor& monitor) {
    return StateFolder(monitor) + QStringLiteral("/Quorlin/history.sqlite");
}

// The monitor's executable run again with arguments, beside it, with no display.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run RunMonitor(const IsolatedMonitor& monitor, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), StateFolder(monitor));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), monitor.configFolder());
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(monitor.binFolder() + QStringLiteral("/tarvik"), arguments);
    Run run;
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The check rows of an export of the whole history, as "name,up,reason".
QStringList ExportedChecks(const IsolatedMonitor& monitor) {
    const Run run = RunMonitor(monitor, {QStringLiteral("--export-history"), QStringLiteral("-")});
    QStringList rows;
    if (run.exitCode != 0) {
        return {QStringLiteral("export failed: ") + QString::fromLocal8Bit(run.err)};
    }
    const QStringList lines = QString::fromUtf8(run.out).split(QStringLiteral("\r\n"));
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(u',');
        if (fields.size() > 8 && fields[1] == QLatin1String("check")) {
            rows << fields[4] + u',' + fields[6] + u',' + fields[8];
        }
    }
    return rows;
}

} // namespace

class EndToEndHistoryTest final : public QObject {
    Q_OBJECT

    bool prepare(IsolatedMonitor& monitor) {
        if (!monitor.prepare(QStringLiteral(TARVIK_BINARY)) ||
            !QDir().mkpath(QFileInfo(HistoryFile(monitor)).absolutePath())) {
            return false;
        }
        IniSettingsStore store(monitor.configFolder());
        EnterSilentGateways(store, silent_);
        return true;
    }

    static bool logged(const IsolatedMonitor& monitor, const QString& event) {
        return !monitor.logLines().filter(u']' + event).isEmpty();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(silent_.bind(QHostAddress::LocalHost, 0)); }

    // The first evaluation's findings are in the history, which the export reads while the
    // monitor runs; the export starts no monitor and needs no display. A command line it
    // cannot follow ends it with status 2 and one line.
    void roundsAreRecordedAndExportedWhileItRuns() {
        IsolatedMonitor monitor;
        QVERIFY(prepare(monitor));
        QVERIFY(monitor.start());
        const QStringList expected{QStringLiteral("G0,0,no answer"),
                                   QStringLiteral("G1,0,no answer")};
        QTRY_COMPARE_WITH_TIMEOUT(ExportedChecks(monitor), expected, kPatienceMs);
        QCOMPARE(monitor.process.state(), QProcess::Running);

        const Run bad =
            RunMonitor(monitor, {QStringLiteral("--export-history"), QStringLiteral("-"),
                                 QStringLiteral("--since"), QStringLiteral("last week")});
        QCOMPARE(bad.exitCode, 2);
        QCOMPARE(bad.err.count('\n'), 1);
        QVERIFY(bad.out.isEmpty());
        QCOMPARE(monitor.standardError(), QString());
    }

    // A file that is not a database where the history should be: it is kept, under another
    // name, and a new history is started; that is said once on standard error and in the log.
    void aDamagedHistoryIsMovedAside() {
        IsolatedMonitor monitor;
        QVERIFY(prepare(monitor));
        const QByteArray damaged = QByteArray("not a database\n").repeated(300);
        QVERIFY(PutFileInPlace(HistoryFile(monitor), damaged));
        QVERIFY(monitor.start());

        QTRY_COMPARE_WITH_TIMEOUT(ExportedChecks(monitor).size(), 2, kPatienceMs);
        const QDir folder(QFileInfo(HistoryFile(monitor)).absolutePath());
        const QStringList aside = folder.entryList({QStringLiteral("history.sqlite.corrupt-*")});
        QCOMPARE(aside.size(), 1);
        QFile kept(folder.filePath(aside[0]));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
        QTRY_VERIFY_WITH_TIMEOUT(monitor.standardError().contains(u'\n'), kPatienceMs);
        const QString reported = monitor.standardError();
        QCOMPARE(reported.count(u'\n'), 1);
        QVERIFY2(reported.startsWith(QStringLiteral("tarvik: history: ")) &&
                     reported.contains(aside[0]),
                 qPrintable(reported));
        QVERIFY(logged(monitor, QStringLiteral("the history database was damaged")));
    }

    // Another program holds the database's write lock: the checks go on and are logged, and
    // that history is not being recorded is said once.
    void aLockedHistoryIsSaidOnce() {
        IsolatedMonitor monitor;
        QVERIFY(prepare(monitor));
        {
            HistoryStore store(HistoryFile(monitor));
            QVERIFY(!store.open());
        }
        SqliteDatabase holder;
        holder.open(HistoryFile(monitor), SqliteDatabase::Access::ReadWriteCreate);
        holder.execute("BEGIN EXCLUSIVE");
        QVERIFY(monitor.start());

        QTRY_VERIFY_WITH_TIMEOUT(logged(monitor, QStringLiteral("Service Failed Test G1")),
                                 kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(monitor.standardError().contains(u'\n'), kPatienceMs);
        const QString reported = monitor.standardError();
        QCOMPARE(reported.count(u'\n'), 1);
        QVERIFY2(
            reported.startsWith(QStringLiteral("tarvik: history: history is not being recorded: ")),
            qPrintable(reported));
        QVERIFY(logged(monitor, QStringLiteral("history is not being recorded")));
        QCOMPARE(monitor.process.state(), QProcess::Running);
        holder.execute("ROLLBACK");
    }

private:
    QUdpSocket silent_;
};

QTEST_GUILESS_MAIN(EndToEndHistoryTest)
#include "tst_e2e_history.moc"

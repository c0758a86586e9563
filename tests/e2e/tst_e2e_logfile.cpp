// The built monitor's log lines against files and values it does not control: today's log
// file made a link to a file elsewhere, a disk that fills up in the middle of a line, and a
// URL of a megabyte. A line goes whole into a regular file of the day, or whole into the
// fallback folder, and holds a bounded part of any stored value.
#include "FilesInTheWay.h"
#include "core/EventLog.h"
#include "support/IsolatedMonitor.h"
#include "support/OwnNamespaces.h"
#include "support/SmallDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>
#include <cstdio>
#include <cstring>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Generous: the machine is shared and may be slow.
constexpr int kPatienceMs = 90000;

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The names of today's and tomorrow's log files: a test may run across midnight.
QStringList DayFileNames() {
    const QDate today = QDate::currentDate();
    return {EventLog::fileName(today), EventLog::fileName(today.addDays(1))};
}

// The monitor's $XDG_STATE_HOME.
QString StateFolder(const IsolatedMonitor& monitor) {
    return QFileInfo(monitor.configFolder()).absolutePath() + QStringLiteral("/state");
}

// The log lines of the fallback folder of a monitor.
QStringList FallbackLines(const IsolatedMonitor& monitor) {
    QStringList lines;
    for (const QString& name : DayFileNames()) {
        const QString file = StateFolder(monitor) + QStringLiteral("/Quorlin/logs/") + name;
        lines +=
            QString::fromUtf8(ReadFile(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    return lines;
}

} // namespace

class EndToEndLogFileTest final : public QObject {
    Q_OBJECT

    // Makes the folders of a monitor on two silent gateways.
    bool prepare(IsolatedMonitor& monitor) {
        if (!monitor.prepare(QStringLiteral(TARVIK_BINARY))) {
            return false;
        }
        IniSettingsStore store(monitor.configFolder());
        EnterSilentGateways(store, silent_);
        return true;
    }

    static bool fallbackHolds(const IsolatedMonitor& monitor, const QString& event) {
        return !FallbackLines(monitor).filter(u']' + event).isEmpty();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(silent_.bind(QHostAddress::LocalHost, 0)); }

    // Whoever can write in the program's folder could make today's log file a link to any
    // file the monitor may write. The link is not followed: the lines go to the fallback
    // folder, and that is reported once.
    void linkedLogFileIsNotFollowed() {
        IsolatedMonitor monitor;
        QVERIFY(prepare(monitor));
        const QString elsewhere = StateFolder(monitor) + QStringLiteral("/elsewhere");
        QVERIFY(PutFileInPlace(elsewhere, "kept\n"));
        for (const QString& name : DayFileNames()) {
            QVERIFY(QFile::link(elsewhere, monitor.binFolder() + u'/' + name));
        }
        QVERIFY(monitor.start());

        QTRY_VERIFY_WITH_TIMEOUT(fallbackHolds(monitor, QStringLiteral("Service Failed Test G1")),
                                 kPatienceMs);
        QVERIFY(fallbackHolds(monitor, QStringLiteral("Service Failed Test G0")));
        QCOMPARE(ReadFile(elsewhere), QByteArray("kept\n"));
        // The report reaches us through a pipe: wait for it, then see it came once.
        QTRY_VERIFY_WITH_TIMEOUT(monitor.standardError().contains(u'\n'), kPatienceMs);
        const QString reported = monitor.standardError();
        QCOMPARE(reported.count(u'\n'), 1);
        QVERIFY2(reported.startsWith(QStringLiteral("tarvik: log: ")) &&
                     reported.contains(QStringLiteral("it is a symbolic link")),
                 qPrintable(reported));
    }

    // The program's folder is on a disk with room for part of the next line only: that part
    // is taken out again, so the file keeps exactly what it held, and the whole line goes to
    // the fallback folder, every line alike.
    void fullDiskTakesNoPartOfALine() {
        if (!InsideOwnNamespaces()) {
            QSKIP("needs root and unshare for a mount namespace of its own");
        }
        IsolatedMonitor monitor;
        SmallDisk disk(monitor.binFolder());
        QVERIFY(disk.mount(QFileInfo(QStringLiteral(TARVIK_BINARY)).size() + (1 << 20)));
        QVERIFY(prepare(monitor));
        // Twenty bytes short of two pages: a block the file already has room in.
        QByteArray earlier;
        while (earlier.size() < 2 * 4096 - 20) {
            earlier += "[01/01/2026 00:00:00]earlier\r\n";
        }
        earlier.truncate(2 * 4096 - 20);
        for (const QString& name : DayFileNames()) {
            QFile file(monitor.binFolder() + u'/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(earlier), earlier.size());
        }
        QVERIFY(disk.fill());
        QVERIFY(monitor.start());

        QTRY_VERIFY_WITH_TIMEOUT(fallbackHolds(monitor, QStringLiteral("Service Failed Test G1")),
                                 kPatienceMs);
        QVERIFY(fallbackHolds(monitor, QStringLiteral("Service Failed Test G0")));
        for (const QString& name : DayFileNames()) {
            QCOMPARE(ReadFile(monitor.binFolder() + u'/' + name), earlier);
        }
        QTRY_VERIFY_WITH_TIMEOUT(monitor.standardError().contains(u'\n'), kPatienceMs);
        const QString reported = monitor.standardError();
        QCOMPARE(reported.count(u'\n'), 1);
        QVERIFY2(reported.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
                 qPrintable(reported));
    }

    // A URL of a megabyte that fails its check: its line holds the start and the end of it,
    // the middle cut out and marked, not the megabyte.
    void longUrlIsCutInItsLine() {
        quint16 refused = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            refused = probe.serverPort();
        }
        const QString url =
            QStringLiteral("http://127.0.0.1:%1/").arg(refused) + QString(1 << 20, u'a') + u'z';
        IsolatedMonitor monitor;
        QVERIFY(monitor.prepare(QStringLiteral(TARVIK_BINARY)));
        {
            IniSettingsStore store(monitor.configFolder());
            QVERIFY(store.setValues(kApplication, kMonSection,
                                    {{MonKey::NoOfServers, QStringLiteral("1")},
                                     {SlotKey(ServerField::MName, 0), QStringLiteral("Long")},
                                     {SlotKey(ServerField::URL, 0), url}}));
        }
        QVERIFY(monitor.start());

        // The first round of checks comes 50 seconds after start-up.
        QTRY_VERIFY_WITH_TIMEOUT(
            !monitor.logLines().filter(QStringLiteral("]Failed test for ")).isEmpty(), kPatienceMs);
        const QString line = monitor.logLines().filter(QStringLiteral("]Failed test for ")).first();
        QVERIFY2(line.size() < 2100, qPrintable(line.left(200)));
        QVERIFY(line.contains(QStringLiteral("]Failed test for ") + url.left(100)));
        QVERIFY(line.contains(QStringLiteral("\u2026[cut ")));
        QVERIFY(line.endsWith(QStringLiteral("aaaz")));
        QCOMPARE(monitor.standardError(), QString());
    }

private:
    QUdpSocket silent_; // where the gateways are, never answering
};

// The test runs itself again inside a mount namespace of its own, where it may mount a small
// disk without touching the machine's; without root it runs as it is, and the test that
// needs the disk is skipped.
int main(int argc, char* argv[]) {
    if (const std::optional<int> inside = RunInOwnMountNamespace(argc, argv)) {
        return *inside;
    }
    QCoreApplication app(argc, argv);
    EndToEndLogFileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_logfile.moc"

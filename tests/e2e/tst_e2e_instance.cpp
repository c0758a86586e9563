// The one-instance lock of the built monitor, seen from outside: a lock file left behind
// blocks nobody, the lock goes with the process that holds it, and a monitor that cannot
// take the lock at all does not start.
#include "support/IsolatedMonitor.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using tarvik::test::IsolatedMonitor;

namespace {

// Whether some process holds the lock on the file: a non-blocking try from here fails.
bool heldByAnother(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace

class EndToEndInstanceTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void leftoverLockFileBlocksNobody() {
        IsolatedMonitor monitor;
        QVERIFY(monitor.prepare(QStringLiteral(TARVIK_BINARY)));
        const QString lock = monitor.runtimeFolder() + QStringLiteral("/tarvik.lock");
        QFile leftover(lock);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write("garbage from a crash\n");
        leftover.close();

        QVERIFY(monitor.start());
        QTRY_VERIFY_WITH_TIMEOUT(heldByAnother(lock), 20000);
        QCOMPARE(monitor.process.state(), QProcess::Running);

        monitor.stop();
        QVERIFY(!heldByAnother(lock));
        QCOMPARE(monitor.standardError(), QString());
    }

    void withoutALockTheMonitorDoesNotStart() {
        IsolatedMonitor monitor;
        QVERIFY(monitor.prepare(QStringLiteral(TARVIK_BINARY)));
        QVERIFY(QDir().mkpath(monitor.runtimeFolder() + QStringLiteral("/tarvik.lock")));
        QVERIFY(monitor.start());
        QTRY_VERIFY_WITH_TIMEOUT(monitor.standardError().contains(QStringLiteral("lock")), 20000);
        // It waits on the message box telling the operator; it never starts monitoring.
        QVERIFY(!QFile::exists(monitor.configFolder() + QStringLiteral("/Quorlin/Quorlin.ini")));
    }
};

QTEST_GUILESS_MAIN(EndToEndInstanceTest)
#include "tst_e2e_instance.moc"

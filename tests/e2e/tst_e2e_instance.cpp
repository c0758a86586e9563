// The one-instance lock of the built monitor, seen from outside: a lock file left behind
// blocks nobody, the lock goes with the process that holds it, and a monitor that cannot
// take the lock at all does not start.
#include "support/IsolatedMonitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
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

    // Without a runtime folder the lock goes to a folder of the user's own in the temporary
    // folder, so links another user plants where lock files of the shared folder would be
    // stop nothing; a folder of that name that is not the user's alone is refused, saying so.
    void withoutARuntimeFolder_data() {
        QTest::addColumn<bool>("folderTaken");
        QTest::newRow("links planted") << false;
        QTest::newRow("its folder open to all") << true;
    }
    void withoutARuntimeFolder() {
        QFETCH(bool, folderTaken);
        QTemporaryDir shared; // stands for the temporary folder every user may write in
        QVERIFY(shared.isValid());
        const QString uid = QString::number(::getuid());
        const QString folder = shared.filePath(
            QStringLiteral("runtime-") + QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name));
        const QString lock = folder + QStringLiteral("/tarvik.lock");
        const QString elsewhere = shared.filePath(QStringLiteral("elsewhere"));
        for (const QString& name :
             {QStringLiteral("tarvik-%1.lock").arg(uid), QStringLiteral("tarvik.lock"),
              QStringLiteral("tarvik-%1").arg(uid)}) {
            QVERIFY(QFile::link(elsewhere, shared.filePath(name)));
        }
        if (folderTaken) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7777)));
        }

        IsolatedMonitor monitor;
        QVERIFY(monitor.prepare(QStringLiteral(TARVIK_BINARY)));
        monitor.adjustEnvironment = [&shared](QProcessEnvironment& environment) {
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            environment.insert(QStringLiteral("TMPDIR"), shared.path());
        };
        QVERIFY(monitor.start());
        // Qt says once that it uses a folder of its own making.
        auto unexpected = [&monitor] {
            QStringList lines = monitor.standardError().split(u'\n', Qt::SkipEmptyParts);
            lines.removeIf([](const QString& line) {
                return line.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"));
            });
            return lines;
        };
        if (folderTaken) {
            QTRY_VERIFY_WITH_TIMEOUT(
                unexpected().filter(QStringLiteral("tarvik: no folder of yours alone")).size() == 1,
                20000);
            QVERIFY2(unexpected().join(u'\n').contains(folder),
                     qPrintable(unexpected().join(u'\n')));
            QVERIFY(!QFile::exists(lock));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(heldByAnother(lock), 20000);
        QCOMPARE(monitor.process.state(), QProcess::Running);
        QCOMPARE(std::filesystem::status(folder.toStdString()).permissions() &
                     std::filesystem::perms::mask,
                 std::filesystem::perms::owner_all);
        QVERIFY(!QFileInfo::exists(elsewhere));
        QCOMPARE(unexpected(), QStringList());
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

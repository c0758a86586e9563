/*
 * Checks the claim that lets one holder at a time own a lock file, and the choice of the folder
 * that file goes in. Each test works in its own temporary directory: it arranges files, folders or
 * links there, calls claim() and compares the outcome. The folder test also redirects
 * XDG_RUNTIME_DIR and TMPDIR, which has to happen before defaultLockPath() is asked, since the
 * answer depends on them. Slots ending in _data supply the rows that the slot of the same name
 * then runs through one by one.
 */
#include "core/platform/FlockSingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvik;

namespace {

// Sets an environment variable, or unsets it for a null value, until it goes out of scope.
class ScopedVariable final {
public:
    // The old state is read in the initialiser list, before the body changes it. had_ is kept
    // beside old_ because qgetenv gives an empty result both for an unset variable and for one set
    // to nothing, and the destructor must tell them apart.
    ScopedVariable(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, QFile::encodeName(value));
        }
    }
    ~ScopedVariable() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

} // namespace

class SingleInstanceTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whatever a lock file left behind holds, it blocks nobody: only a living holder does.
    void leftoverFilesDoNotBlock_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("not a process id\n\x01\x02");
        // Process 1 is running on a Unix system, so code that trusted the id in the file would
        // wrongly see a living holder here.
        QTest::newRow("another process's id") << QByteArray("1\nhost\n");
    }
    void leftoverFilesDoNotBlock() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarvik.lock"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        FlockSingleInstance instance(path);
        QCOMPARE(instance.claim(), SingleInstance::Claim::Acquired);
    }

    void oneHolderAtATime() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarvik.lock"));
        auto first = std::make_unique<FlockSingleInstance>(path);
        QCOMPARE(first->claim(), SingleInstance::Claim::Acquired);
        // Claiming again while already holding the lock succeeds and does not count as a second
        // instance.
        QCOMPARE(first->claim(), SingleInstance::Claim::Acquired);
        // Both objects live in this one process, so the lock has to tell holders apart by object;
        // a check by process id could not.
        FlockSingleInstance second(path);
        QCOMPARE(second.claim(), SingleInstance::Claim::OtherInstance);
        first.reset(); // the holder ends
        QCOMPARE(second.claim(), SingleInstance::Claim::Acquired);
    }

    // A lock that cannot be taken at all is said so, not taken for "nobody else runs".
    void noLockIsUnavailable_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("folder missing") << QStringLiteral("missing/tarvik.lock");
        QTest::newRow("lock path is a folder") << QStringLiteral("folder");
    }
    void noLockIsUnavailable() {
        QFETCH(QString, where);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        FlockSingleInstance instance(dir.filePath(where));
        QCOMPARE(instance.claim(), SingleInstance::Claim::Unavailable);
        QVERIFY(instance.problem().contains(dir.filePath(where)));
    }
    // The lock lives only in a folder that is the user's alone: the runtime folder, else one
    // made for the user in the temporary folder; a shared folder is never used, and none at
    // all is said so.
    void lockFolder_data() {
        QTest::addColumn<QString>("runtime");  // XDG_RUNTIME_DIR: none, or "run" of mode 700/755
        QTest::addColumn<QString>("fallback"); // what runtime-<user> is before the claim
        QTest::addColumn<QString>("expected"); // the lock's folder, empty for none
        QTest::newRow("runtime folder") << "700"
                                        << ""
                                        << "run";
        QTest::newRow("no runtime folder, fallback made") << ""
                                                          << ""
                                                          << "fallback";
        QTest::newRow("no runtime folder, fallback of yours") << ""
                                                              << "700"
                                                              << "fallback";
        // Mode 755 lets others look in but not write, and that already makes the choice move on to
        // the fallback.
        QTest::newRow("runtime folder open to others") << "755"
                                                       << ""
                                                       << "fallback";
        QTest::newRow("fallback open to all") << ""
                                              << "777"
                                              << "";
        // The target would pass on its own, being yours with mode 700; the link itself is the
        // ground for refusal.
        QTest::newRow("fallback a link to a folder of yours") << ""
                                                              << "link"
                                                              << "";
        QTest::newRow("fallback another user's") << ""
                                                 << "other"
                                                 << "";
    }
    void lockFolder() {
        QFETCH(QString, runtime);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString run = temp.filePath(QStringLiteral("run"));
        const QString fallbackFolder = temp.filePath(
            QStringLiteral("runtime-") + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
        // The mode text is read as octal, so "700" becomes 0700. chmod follows mkpath because the
        // rights of a newly made folder depend on the umask.
        const auto make = [](const QString& folder, const QString& mode) {
            return QDir().mkpath(folder) &&
                   ::chmod(QFile::encodeName(folder).constData(), mode.toUInt(nullptr, 8)) == 0;
        };
        if (!runtime.isEmpty()) {
            QVERIFY(make(run, runtime));
        }
        if (fallback == QStringLiteral("link")) {
            QVERIFY(make(run + QStringLiteral("-other"), QStringLiteral("700")));
            QVERIFY(QFile::link(run + QStringLiteral("-other"), fallbackFolder));
        } else if (fallback == QStringLiteral("other")) {
            if (::geteuid() != 0) {
                QSKIP("giving a folder to another user needs root");
            }
            QVERIFY(make(fallbackFolder, QStringLiteral("700")));
            QVERIFY(::chown(QFile::encodeName(fallbackFolder).constData(), 65534, 65534) == 0);
        } else if (!fallback.isEmpty()) {
            QVERIFY(make(fallbackFolder, fallback));
        }
        // Both variables change after the temporary directory exists and before the path is asked
        // for. As scoped objects they are put back even when a failed check returns early.
        const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR",
                                             runtime.isEmpty() ? QString() : run);
        const ScopedVariable tempVariable("TMPDIR", temp.path());

        const QString path = FlockSingleInstance::defaultLockPath();
        FlockSingleInstance instance(path);
        if (expected.isEmpty()) {
            QCOMPARE(path, QString());
            QCOMPARE(instance.claim(), SingleInstance::Claim::Unavailable);
            QVERIFY2(instance.problem().contains(fallbackFolder), qPrintable(instance.problem()));
            // exists() looks through a linked fallback, so in that row this also shows that no
            // lock file was created in the link's target.
            QVERIFY(!QFileInfo::exists(fallbackFolder + QStringLiteral("/tarvik.lock")));
            return;
        }
        const QString folder = expected == QStringLiteral("run") ? run : fallbackFolder;
        QCOMPARE(path, folder + QStringLiteral("/tarvik.lock"));
        QCOMPARE(instance.claim(), SingleInstance::Claim::Acquired);
        struct stat status {};
        // lstat does not follow links, so a link in place of the folder would fail the S_ISDIR
        // check. The mask 07777 takes in the setuid, setgid and sticky bits beside the nine
        // permission bits.
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &status), 0);
        QVERIFY(S_ISDIR(status.st_mode));
        QCOMPARE(status.st_mode & 07777, mode_t(0700));
        QCOMPARE(status.st_uid, ::geteuid());
    }

    // A link where the lock file would be is not followed.
    void lockFileLinkIsRefused() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarvik.lock"));
        // The link points at a name that does not exist. Opening through it with creation allowed
        // would make that file, which is why its absence is checked after the refusal.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), path));
        FlockSingleInstance instance(path);
        QCOMPARE(instance.claim(), SingleInstance::Claim::Unavailable);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere"))));
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"

#include "core/platform/FlockSingleInstance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvik;

class SingleInstanceTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whatever a lock file left behind holds, it blocks nobody: only a living holder does.
    void leftoverFilesDoNotBlock_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("not a process id\n\x01\x02");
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
        QCOMPARE(first->claim(), SingleInstance::Claim::Acquired);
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
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"

// The echo through the system's ping program, against a fake ping first on PATH that answers
// when told to, or never: the whole echo ends by its time-out, however the program drags, and
// takes the program down with it, on the calling thread or a worker thread alike.
#include "core/ping/DottedAddress.h"
#include "core/ping/PingHost.h"
#include "core/platform/LinuxIcmpEcho.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <memory>

using namespace tarvik;

class PingProgramTest final : public QObject {
    Q_OBJECT

    QTemporaryDir fakes_;
    QByteArray path_;

    // Makes the fake ping answer after `delaySeconds`, or never for a negative delay. It writes
    // its process id first, so that the test can tell whether it still runs.
    bool fakePing(int delaySeconds) {
        QFile script(fakes_.filePath(QStringLiteral("ping")));
        if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return false;
        }
        // One process from start to end (no shell with a child), so that killing it leaves
        // nothing behind.
        script.write("#!/usr/bin/perl\n"
                     "open(my $f, '>', '" +
                     QFile::encodeName(pidFile()) +
                     "') or die; print $f $$; close $f;\n"
                     "$| = 1;\n");
        script.write(delaySeconds < 0 ? QByteArray("sleep 600;\n")
                                      : "sleep " + QByteArray::number(delaySeconds) + ";\n");
        script.write("print \"17 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.045 ms\\n\";\n");
        return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString pidFile() const { return fakes_.filePath(QStringLiteral("pid")); }

    // Whether the fake ping started last still runs.
    bool fakeRuns() const {
        QFile file(pidFile());
        const pid_t pid = file.open(QIODevice::ReadOnly) ? file.readAll().toInt() : 0;
        return pid > 0 && ::kill(pid, 0) == 0;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(fakes_.isValid());
        path_ = qgetenv("PATH");
        QVERIFY(qputenv("PATH", QFile::encodeName(fakes_.path()) + ':' + path_));
    }

    void cleanupTestCase() { qputenv("PATH", path_); }

    void cleanup() { QFile::remove(pidFile()); }

    void echoEndsByItsTimeOut_data() {
        QTest::addColumn<int>("delaySeconds");
        QTest::addColumn<bool>("onWorkerThread");
        QTest::addColumn<int>("replies");
        QTest::addColumn<qint32>("status");
        QTest::newRow("answers at once") << 0 << false << 1 << IpStatus::Success;
        QTest::newRow("answers a second after the time-out")
            << 6 << false << 0 << IpStatus::ReqTimedOut;
        QTest::newRow("never answers") << -1 << false << 0 << IpStatus::ReqTimedOut;
        QTest::newRow("answers at once, on a worker thread") << 0 << true << 1 << IpStatus::Success;
        QTest::newRow("never answers, on a worker thread")
            << -1 << true << 0 << IpStatus::ReqTimedOut;
    }
    void echoEndsByItsTimeOut() {
        QFETCH(int, delaySeconds);
        QFETCH(bool, onWorkerThread);
        QFETCH(int, replies);
        QFETCH(qint32, status);
        QVERIFY(fakePing(delaySeconds));

        LinuxIcmpEcho echo(IcmpPath::PingProgram);
        EchoReply reply;
        int answered = -1;
        const auto send = [&] {
            answered = echo.SendEcho(DottedToAddress(QStringLiteral("127.0.0.1")), kEchoData,
                                     kEchoTimeoutMs, reply);
        };
        if (onWorkerThread) {
            const std::unique_ptr<QThread> worker(QThread::create(send));
            worker->start();
            QVERIFY(worker->wait(QDeadlineTimer(60000)));
        } else {
            send();
        }
        QCOMPARE(answered, replies);
        QCOMPARE(reply.Status, status);
        QCOMPARE(echo.usedPath(), IcmpPath::PingProgram);
        QCOMPARE(reply.DataSize, qint16(replies == 1 ? 9 : 0));
        QVERIFY(QFile::exists(pidFile()));
        QVERIFY(!fakeRuns());
    }
};

QTEST_GUILESS_MAIN(PingProgramTest)
#include "tst_pingprogram.moc"

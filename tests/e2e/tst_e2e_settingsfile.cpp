// The built monitor and speaker against a settings file they do not control: something else
// put in its place (a named pipe, a link to an endless device, a huge file), or its lock held
// by another process. Neither program may stop, wait or grow; the monitor goes on checking
// with the values it last read, keeps what it writes in memory, and puts it in the file once
// there is a settings file it may write again.
#include "FilesInTheWay.h"
#include "core/Notices.h"
#include "support/IsolatedMonitor.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Generous: the machine is shared and may be slow.
constexpr int kPatienceMs = 60000;

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString IniOf(const IsolatedMonitor& monitor) {
    return IniSettingsStore(monitor.configFolder()).filePath(kApplication);
}

} // namespace

class EndToEndSettingsFileTest final : public QObject {
    Q_OBJECT

    // Starts a monitor on two silent gateways and waits for its first round of probes: by
    // then it has read its settings.
    bool startWithSilentGateways(IsolatedMonitor& monitor) {
        if (!monitor.prepare(QStringLiteral(TARVIK_BINARY))) {
            return false;
        }
        {
            IniSettingsStore store(monitor.configFolder());
            EnterSilentGateways(store, silent_);
        }
        LimitAddressSpace(monitor.process);
        if (!monitor.start()) {
            return false;
        }
        return QTest::qWaitFor(
                   [&monitor] {
                       return !monitor.mon(SlotKey(GatewayField::LGateSend, 1)).isEmpty() ||
                              monitor.process.state() == QProcess::NotRunning;
                   },
                   kPatienceMs) &&
               monitor.process.state() == QProcess::Running;
    }

    static bool loggedG1(const IsolatedMonitor& monitor) {
        return !monitor.logLines().filter(QStringLiteral("]Service Failed Test G1")).isEmpty();
    }

    // The failure of G0 that the monitor recorded while it could not write its file reaches
    // the file afterwards: it is that of the first evaluation, between the first lines for
    // G0 and G1 (a later evaluation would record a later time).
    static void firstFailureOfG0Arrives(IsolatedMonitor& monitor) {
        const QStringList lines = monitor.logLines();
        const auto g0 = FirstStampOf(lines, QStringLiteral("Service Failed Test G0"));
        const auto g1 = FirstStampOf(lines, QStringLiteral("Service Failed Test G1"));
        QVERIFY(g0 && g1);
        const QString key = SlotKey(GatewayField::LGateFail, 0);
        QTRY_VERIFY_WITH_TIMEOUT(ParseDateTimeText(monitor.mon(key)).has_value(), kPatienceMs);
        const QDateTime recorded = *ParseDateTimeText(monitor.mon(key));
        QVERIFY2(*g0 <= recorded && recorded <= *g1, qPrintable(monitor.mon(key)));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(silent_.bind(QHostAddress::LocalHost, 0)); }

    // The monitor reads nothing but a settings file, and leaves anything else where it found
    // it: the first evaluation of the gateways goes on with the names it read before, the
    // problem is reported once, and the failures it recorded meanwhile reach the settings
    // file that is put back.
    void monitorGoesOnWithoutItsFile_data() {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : kNotSettingsFiles) {
            QTest::newRow(qPrintable(kind)) << kind;
        }
    }
    void monitorGoesOnWithoutItsFile() {
        QFETCH(QString, kind);
        IsolatedMonitor monitor;
        QVERIFY(startWithSilentGateways(monitor));
        const QString ini = IniOf(monitor);
        const QByteArray settings = ReadFile(ini);
        QVERIFY(PutInPlace(kind, ini, settings));
        const QList<qint64> placed = WhatStandsAt(ini);

        QTRY_VERIFY_WITH_TIMEOUT(
            loggedG1(monitor) || monitor.process.state() == QProcess::NotRunning, kPatienceMs);
        QCOMPARE(monitor.process.state(), QProcess::Running);
        QCOMPARE(WhatStandsAt(ini), placed);
        QTRY_VERIFY_WITH_TIMEOUT(monitor.standardError().contains(u'\n'), kPatienceMs);
        const QString reported = monitor.standardError();
        QCOMPARE(reported.count(u'\n'), 1);
        QVERIFY2(reported.startsWith(QStringLiteral("tarvik: settings: cannot read ") + ini +
                                     QStringLiteral(": ") + RefusalOf(kind)),
                 qPrintable(reported));

        QVERIFY(PutFileInPlace(ini, settings));
        firstFailureOfG0Arrives(monitor);
        QCOMPARE(monitor.standardError(), reported);
    }

    // Another process holds the store's lock through the first evaluation: the monitor does
    // not wait for it, and what it wrote meanwhile reaches the file when the lock is let go.
    // The lock file is the owner's only, so that no other user can hold it.
    void monitorDoesNotWaitForTheLock() {
        IsolatedMonitor monitor;
        QVERIFY(startWithSilentGateways(monitor));
        const QString lock = IniOf(monitor) + QStringLiteral(".lock");
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(lock).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
        const int fd = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX), 0);

        QTRY_VERIFY_WITH_TIMEOUT(loggedG1(monitor), kPatienceMs);
        QCOMPARE(monitor.mon(SlotKey(GatewayField::LGateFail, 0)), QString());
        ::close(fd);

        firstFailureOfG0Arrives(monitor);
        QTRY_VERIFY_WITH_TIMEOUT(monitor.standardError().contains(u'\n'), kPatienceMs);
        const QString reported = monitor.standardError();
        QCOMPARE(reported.count(u'\n'), 1);
        QVERIFY2(reported.contains(QStringLiteral("is locked by another process")),
                 qPrintable(reported));
    }

    // The speaker too reads nothing but a settings file: it reports the problem once, goes on
    // watching, and says the next request of the settings file put back.
    void speakerGoesOnWithoutItsFile_data() { monitorGoesOnWithoutItsFile_data(); }
    void speakerGoesOnWithoutItsFile() {
        QFETCH(QString, kind);
        QTemporaryDir root;
        const QString config = root.filePath(QStringLiteral("config"));
        const QString ini = IniSettingsStore(config).filePath(kApplication);
        {
            IniSettingsStore store(config);
            QVERIFY(store.setValues(kApplication, kSpeechSection,
                                    {{kSayThisKey, QStringLiteral("before")},
                                     {kSayThisSerialKey, QStringLiteral("1")}}));
        }
        QProcess speaker;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        speaker.setProcessEnvironment(environment);
        LimitAddressSpace(speaker);
        speaker.start(QStringLiteral(TARVIK_SPEAKER),
                      {QStringLiteral("--command"), QStringLiteral("true")});
        QString output;
        QString errors;
        auto read = [&] {
            output += QString::fromUtf8(speaker.readAllStandardOutput());
            errors += QString::fromUtf8(speaker.readAllStandardError());
        };
        QTRY_VERIFY_WITH_TIMEOUT((read(), output.contains(QStringLiteral("watching "))),
                                 kPatienceMs);

        QVERIFY(PutInPlace(kind, ini, "[Speech]\nSayThis=unread\nSayThisSerial=2\n"));
        QTRY_VERIFY_WITH_TIMEOUT(
            (read(), !errors.isEmpty() || speaker.state() == QProcess::NotRunning), kPatienceMs);
        QCOMPARE(errors, QStringLiteral("tarvik-speaker: cannot read ") + ini +
                             QStringLiteral(": ") + RefusalOf(kind) + u'\n');

        QVERIFY(PutFileInPlace(ini, "[Speech]\nSayThis=after\nSayThisSerial=2\n"));
        QTRY_VERIFY_WITH_TIMEOUT((read(), output.contains(QStringLiteral("request 2: after\n")) ||
                                              speaker.state() == QProcess::NotRunning),
                                 kPatienceMs);
        QCOMPARE(speaker.state(), QProcess::Running);
        QVERIFY2(!output.contains(QStringLiteral("unread")), qPrintable(output));
        QCOMPARE(errors.count(u'\n'), 1);
        speaker.kill();
        speaker.waitForFinished();
    }

private:
    QUdpSocket silent_; // where the gateways are, never answering
};

QTEST_GUILESS_MAIN(EndToEndSettingsFileTest)
#include "tst_e2e_settingsfile.moc"

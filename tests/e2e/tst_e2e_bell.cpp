// The alarm bell of the built monitor on a machine without a sound device: the first beep
// says once that the bell falls back to the display's, and nothing more comes of the sound
// library, then or at the later beeps. The sound library is kept from any device the test
// machine may have: the event-sound library is told to play through ALSA, and ALSA is given a
// configuration that names no device.
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"
#include "support/IsolatedMonitor.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvik;
using tarvik::test::IsolatedMonitor;

class EndToEndBellTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneLineWithoutASoundDevice() {
        QTemporaryDir sandbox;
        QVERIFY(sandbox.isValid());
        const QString noDevices = sandbox.filePath(QStringLiteral("alsa.conf"));
        QFile empty(noDevices);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();

        quint16 refused = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            refused = probe.serverPort();
        }
        IsolatedMonitor monitor;
        QVERIFY(monitor.prepare(QStringLiteral(TARVIK_BINARY)));
        IniSettingsStore store(monitor.configFolder());
        QVERIFY(store.setValues(
            kApplication, kMonSection,
            {{QStringLiteral("NoOfServers"), QStringLiteral("1")},
             {QStringLiteral("URL0"), QStringLiteral("http://127.0.0.1:%1/").arg(refused)},
             {QStringLiteral("MName0"), QStringLiteral("Gone")}}));
        monitor.adjustEnvironment = [&noDevices](QProcessEnvironment& environment) {
            environment.insert(QStringLiteral("CANBERRA_DRIVER"), QStringLiteral("alsa"));
            environment.insert(QStringLiteral("ALSA_CONFIG_PATH"), noDevices);
        };
        QVERIFY(monitor.start());

        // The first web round fails the server 50 seconds after start-up; the alarm's first
        // burst of beeps begins ten seconds later.
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.logLines().isEmpty(), 90000);
        const QString fallback = QStringLiteral(
            "tarvik: no sound device; the alarm bell falls back to the display's bell");
        QTRY_VERIFY2_WITH_TIMEOUT(monitor.fullStandardError().contains(fallback),
                                  qPrintable(monitor.fullStandardError()), 30000);
        // The rest of the burst, a beep a second.
        QTest::qWait(6000);
        const QStringList lines = monitor.fullStandardError().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.filter(fallback).size(), 1);
        QCOMPARE(lines.filter(QStringLiteral("ALSA")), QStringList());
        QCOMPARE(monitor.standardError(), QString());
        QCOMPARE(monitor.process.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(EndToEndBellTest)
#include "tst_e2e_bell.moc"

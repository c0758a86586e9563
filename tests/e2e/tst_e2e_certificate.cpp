// The built monitor on a real X display with an XEmbed tray, watching an HTTPS server on
// loopback whose certificate expires in 3 days. The monitor trusts servers through the
// system's certificate bundle, so the test runs itself again inside a mount namespace of its
// own and binds its certificate over the bundle there, without touching the machine's.
#include "core/DateTimeText.h"
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"
#include "support/IsolatedMonitor.h"
#include "support/OwnNamespaces.h"
#include "support/TlsServer.h"
#include "support/XDesktop.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <sys/mount.h>
#include <unistd.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

constexpr int kPatienceMs = 30000;
// The first web round comes 50 seconds after start.
constexpr int kFirstRoundMs = 120000;
const QString kSystemBundle = QStringLiteral("/etc/ssl/certs/ca-certificates.crt");

} // namespace

class EndToEndCertificateTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        QTRY_VERIFY_WITH_TIMEOUT(DisplayAnswers(), kPatienceMs);
        certificate_ = MakeTestCertificate(folder_.path(), 3);
        if (!certificate_) {
            QSKIP("no TLS or no openssl program here");
        }
        if (!QFile::exists(kSystemBundle)) {
            QSKIP("no system certificate bundle to stand in for");
        }
        QCOMPARE(::mount(QFile::encodeName(certificate_->file).constData(),
                         QFile::encodeName(kSystemBundle).constData(), nullptr, MS_BIND, nullptr),
                 0);
        QVERIFY2(StartXEmbedTray(tray_), "trayer does not start");
    }

    void cleanupTestCase() {
        tray_.kill();
        tray_.waitForFinished();
    }

    // The expiry is stored, logged, spoken and shown as a notification; the alarm stays
    // silent, since the server answers.
    void certificateSoonToExpireIsWarnedOf() {
        TlsServer server(certificate_->server);
        server.responses.insert("/", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        const QString url = server.url(QStringLiteral("/"));

        // The event-sound library plays through ALSA with no device: a beep would say so.
        const QString noDevices = folder_.filePath(QStringLiteral("alsa.conf"));
        QFile empty(noDevices);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();

        IsolatedMonitor monitor;
        QVERIFY(monitor.prepare(QStringLiteral(TARVIK_BINARY)));
        QVERIFY(IniSettingsStore(monitor.configFolder())
                    .setValues(kApplication, kMonSection,
                               {{MonKey::NoOfServers, QStringLiteral("1")},
                                {SlotKey(ServerField::URL, 0), url},
                                {SlotKey(ServerField::MName, 0), QStringLiteral("Intranet")}}));
        monitor.adjustEnvironment = [&noDevices](QProcessEnvironment& environment) {
            environment.insert(QStringLiteral("CANBERRA_DRIVER"), QStringLiteral("alsa"));
            environment.insert(QStringLiteral("ALSA_CONFIG_PATH"), noDevices);
        };
        QVERIFY(monitor.start(QStringLiteral("xcb")));

        QTRY_COMPARE_WITH_TIMEOUT(
            monitor.mon(SlotKey(ServerField::CertExpires, 0)),
            DateTimeText(certificate_->certificate.expiryDate().toLocalTime()), kFirstRoundMs);
        QCOMPARE(monitor.mon(SlotKey(ServerField::LFail, 0)), QStringLiteral("None"));
        // Made a moment ago for 3 days, it has 2 whole days and some hours left.
        const QString logged = QStringLiteral("Certificate of %1 expires in 2 days").arg(url);
        QTRY_VERIFY2_WITH_TIMEOUT(!monitor.logLines().filter(logged).isEmpty(),
                                  qPrintable(monitor.logLines().join(u'\n')), kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(IniSettingsStore(monitor.configFolder())
                                      .value(kApplication, kSpeechSection, kSayThisKey),
                                  QStringLiteral("The certificate of Intranet expires in 2 days."),
                                  kPatienceMs);
        QVERIFY(server.requests >= 1);

        // An alarm's first beep would come ten seconds after the check.
        QTest::qWait(12000);
        QVERIFY2(!monitor.fullStandardError().contains(QStringLiteral("no sound device")),
                 qPrintable(monitor.fullStandardError()));
        QCOMPARE(monitor.logLines().filter(QStringLiteral("Failed")), QStringList());
        QCOMPARE(monitor.process.state(), QProcess::Running);
        QCOMPARE(monitor.standardError(), QString());
    }

private:
    QTemporaryDir folder_;
    std::optional<TestCertificate> certificate_;
    QProcess tray_;
};

// Binding over the system's bundle needs a mount namespace of its own: as root, with unshare.
int main(int argc, char* argv[]) {
    if (!InsideOwnNamespaces()) {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (::geteuid() != 0 || unshare.isEmpty()) {
            std::printf("SKIP   : needs root and unshare, to put the test's certificate in place "
                        "of the system's bundle in a mount namespace of its own\n");
            return 0;
        }
        return RunAgainInside(
            unshare,
            {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private")},
            argc, argv);
    }
    QCoreApplication app(argc, argv);
    EndToEndCertificateTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_certificate.moc"

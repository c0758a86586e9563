// A real Prometheus scrapes the built monitor with the example configuration and rules: it
// sees a loopback web server that stops answering go down, and the example alert fire.
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"
#include "support/IsolatedMonitor.h"
#include "support/LocalHttpServer.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <memory>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// A web round is 50 seconds and the alert waits a minute: generous beyond that.
constexpr int kRoundPatienceMs = 150000;

// Binding port 0 lets the system pick an unused port. The probe closes on return, which leaves the
// number for another process to listen on. A result of 0 means that listening failed, and both
// callers check for it.
quint16 FreePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Applies the pairs in order to the whole text, replacing each occurrence, so a later pair also
// sees what an earlier one put in. A text that does not occur is no error.
bool CopyReplacing(const QString& from, const QString& to,
                   const QList<std::pair<QString, QString>>& replacements) {
    QFile in(from);
    QFile out(to);
    // The source is opened first: if that fails, the target is neither created nor emptied.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    QString text = QString::fromUtf8(in.readAll());
    for (const auto& [what, with] : replacements)
        text.replace(what, with);
    // An empty source writes zero bytes and so counts as a failure too.
    return out.write(text.toUtf8()) > 0;
}

// A Prometheus server of the test's own on loopback, with its data in a temporary folder.
class Prometheus final {
public:
    // True means only that the process started, not that its API answers yet: callers poll up(),
    // which stays empty until then. Each 15s in the example becomes 2s, while the rules are copied
    // unchanged, so the alert keeps its own waiting time.
    bool start(const QString& examples, quint16 monitorPort) {
        port_ = FreePort();
        const QString folder = data_.path();
        // The example as it stands, pointed at this monitor and scraping every two seconds.
        const bool copied = CopyReplacing(examples + QStringLiteral("/prometheus.yml"),
                                          folder + QStringLiteral("/prometheus.yml"),
                                          {{QStringLiteral("127.0.0.1:9617"),
                                            QStringLiteral("127.0.0.1:%1").arg(monitorPort)},
                                           {QStringLiteral("15s"), QStringLiteral("2s")}}) &&
                            QFile::copy(examples + QStringLiteral("/tarvik-rules.yml"),
                                        folder + QStringLiteral("/tarvik-rules.yml"));
        if (!copied || port_ == 0)
            return false;
        process_.setProcessChannelMode(QProcess::MergedChannels);
        // The configuration and data paths in the arguments are relative and resolve against this
        // folder.
        process_.setWorkingDirectory(folder);
        process_.start(QStringLiteral("prometheus"),
                       {QStringLiteral("--config.file=prometheus.yml"),
                        QStringLiteral("--storage.tsdb.path=data"),
                        QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(port_),
                        QStringLiteral("--log.level=warn")});
        return process_.waitForStarted();
    }
    // Asks for an orderly end first and kills only after 20 seconds. Waiting matters: the members
    // are destroyed after this body, and the data folder must not be removed while the process
    // still writes in it.
    ~Prometheus() {
        process_.terminate();
        if (!process_.waitForFinished(20000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // A call of the HTTP API: its data, or null when it did not answer.
    QJsonValue api(const QString& path, const QUrlQuery& query = {}) {
        // The call is made synchronous by a local event loop, which ends when the reply finishes
        // or after 10 seconds, whichever comes first.
        QUrl url(QStringLiteral("http://127.0.0.1:%1/api/v1/%2").arg(port_).arg(path));
        url.setQuery(query);
        QNetworkAccessManager network;
        network.setProxy(QNetworkProxy::NoProxy);
        // Declared after the network manager, so the reply is destroyed before it.
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // A reply that ran into the timeout carries no error yet, so being finished is tested
        // separately.
        if (!reply->isFinished() || reply->error() != QNetworkReply::NoError)
            return {};
        return QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("data"));
    }

    // The value of tarvik_up for the entry of that name; empty while Prometheus has none.
    QString up(const QString& name) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("query"),
                           QStringLiteral("tarvik_up{name=\"%1\"}").arg(name));
        // An instant query answers with a list of series, each holding a pair of time and text:
        // from "value": [1700000000, "1"] this returns "1". After a failed call each conversion
        // yields something empty, and so the list is empty.
        const QJsonArray result = api(QStringLiteral("query"), query)
                                      .toObject()
                                      .value(QStringLiteral("result"))
                                      .toArray();
        // No series, or more than one of that name, gives the empty string, which equals neither
        // "0" nor "1" and keeps a polling caller waiting.
        if (result.size() != 1)
            return {};
        return result[0].toObject().value(QStringLiteral("value")).toArray().at(1).toString();
    }

    // The names of the entries whose TarvikEntryDown alert is in that state.
    QStringList alerted(const QString& state) {
        // A failed call gives an empty list, the same as no alert in that state.
        QStringList names;
        const QJsonArray alerts =
            api(QStringLiteral("alerts")).toObject().value(QStringLiteral("alerts")).toArray();
        for (const QJsonValue& alert : alerts) {
            const QJsonObject labels = alert.toObject().value(QStringLiteral("labels")).toObject();
            if (labels.value(QStringLiteral("alertname")).toString() ==
                    QLatin1String("TarvikEntryDown") &&
                alert.toObject().value(QStringLiteral("state")).toString() == state)
                names << labels.value(QStringLiteral("name")).toString();
        }
        return names;
    }

    QString output() { return QString::fromLocal8Bit(process_.readAll()); }

private:
    // Declared before the process, so the folder outlives it on destruction.
    QTemporaryDir data_;
    QProcess process_;
    quint16 port_ = 0;
};

} // namespace

class EndToEndPrometheusTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void seesAnEntryGoDownAndAlerts() {
        if (QStandardPaths::findExecutable(QStringLiteral("prometheus")).isEmpty())
            QSKIP("Debian prometheus is not installed (scripts/bootstrap could not install it): "
                  "the monitor is not tested against a real Prometheus here");

        // Held by pointer so that one server can be destroyed in the middle of the test while the
        // other goes on serving.
        auto shop = std::make_unique<LocalHttpServer>();
        auto blog = std::make_unique<LocalHttpServer>();
        shop->route(QStringLiteral("/"), {200, "shop"});
        blog->route(QStringLiteral("/"), {200, "blog"});
        // Chosen before the monitor starts, because both its settings and the Prometheus
        // configuration must name the same port.
        const quint16 metricsPort = FreePort();
        QVERIFY(metricsPort != 0);

        IsolatedMonitor monitor;
        QVERIFY(monitor.prepare(QStringLiteral(TARVIK_BINARY)));
        {
            // The block ends the store's life before the monitor is started on these settings.
            IniSettingsStore store(monitor.configFolder());
            const auto set = [&store](const QString& key, const QString& value) {
                store.setValue(kApplication, kMonSection, key, value);
            };
            set(MonKey::NoOfServers, QStringLiteral("2"));
            set(SlotKey(ServerField::MName, 0), QStringLiteral("Shop"));
            set(SlotKey(ServerField::URL, 0), shop->url(QStringLiteral("/")));
            set(SlotKey(ServerField::MName, 1), QStringLiteral("Blog"));
            set(SlotKey(ServerField::URL, 1), blog->url(QStringLiteral("/")));
            set(MonKey::MetricsListen, QStringLiteral("127.0.0.1:%1").arg(metricsPort));
        }
        monitor.arguments = {QStringLiteral("--headless")};
        // Without either display variable the monitor cannot lean on a desktop session of the
        // machine.
        monitor.adjustEnvironment = [](QProcessEnvironment& environment) {
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        };
        QVERIFY(monitor.start());
        // Prometheus starts only after this line appears, so its first scrape finds the metrics
        // already served.
        QTRY_VERIFY_WITH_TIMEOUT(
            monitor.fullStandardError().contains(
                QStringLiteral("serving http://127.0.0.1:%1/metrics").arg(metricsPort)),
            30000);

        Prometheus prometheus;
        QVERIFY(prometheus.start(QStringLiteral(TARVIK_PROMETHEUS_EXAMPLES), metricsPort));
        QTRY_COMPARE_WITH_TIMEOUT(prometheus.up(QStringLiteral("Blog")), QStringLiteral("1"),
                                  kRoundPatienceMs);
        // Compared once, without waiting: Shop must already be up when Blog is.
        QCOMPARE(prometheus.up(QStringLiteral("Shop")), QStringLiteral("1"));

        blog.reset();
        // A full round of 50 seconds plus a scrape interval of 2 makes about 52 seconds, well
        // within the 150 allowed.
        QTRY_COMPARE_WITH_TIMEOUT(prometheus.up(QStringLiteral("Blog")), QStringLiteral("0"),
                                  kRoundPatienceMs);
        // The alert is pending before it fires, hence a fresh allowance of time. The list must
        // match exactly, so an alert for Shop would fail the test.
        QTRY_COMPARE_WITH_TIMEOUT(prometheus.alerted(QStringLiteral("firing")),
                                  QStringList{QStringLiteral("Blog")}, kRoundPatienceMs);
        // Shows that the change stayed with the stopped server and that the monitor is still being
        // scraped with success.
        QCOMPARE(prometheus.up(QStringLiteral("Shop")), QStringLiteral("1"));
        QVERIFY2(!prometheus.output().contains(QStringLiteral("level=error")),
                 qPrintable(prometheus.output()));
    }
};

// No window is needed, but the application object is: the network calls and timers above depend on
// its event handling.
QTEST_GUILESS_MAIN(EndToEndPrometheusTest)
#include "tst_e2e_prometheus.moc"

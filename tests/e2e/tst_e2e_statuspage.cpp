// The status page of the built monitor, headless, as a real browser shows it: with scripts, the
// table its script fills from /status.json; without, the page as served, which reloads itself;
// and, behind a token, nothing until the token is given in the address, then the page that
// keeps refreshing itself with it. The browser reaches nothing but the monitor: see
// HeadlessChromium.
#include "FilesInTheWay.h"
#include "support/HeadlessChromium.h"
#include "support/IsolatedMonitor.h"
#include "support/LocalHttpServer.h"
#include "support/MetricsHttp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Generous: the machine is shared and may be slow, and the first web round comes about 50
// seconds after start-up.
constexpr int kPatienceMs = 120000;
// The page's script refreshes every ten seconds: a budget of virtual time that lets it once.
const QString kOneRefresh = QStringLiteral("--virtual-time-budget=15000");
const QString kToken = QStringLiteral("wall-screen-2026");

// What each entry must show: its name, its state, and a response time where one is measured.
struct Expected {
    QString name;
    QString state;
    QRegularExpression response;
};

const QRegularExpression kMeasured(QStringLiteral("^\\d+ ms$"));
const QRegularExpression kAny(QStringLiteral("^(-|\\d+ ms)$"));

void SetMon(const IsolatedMonitor& monitor, const QString& key, const QString& value) {
    IniSettingsStore store(monitor.configFolder());
    store.setValue(kApplication, kMonSection, key, value);
}

quint16 ServedPort(IsolatedMonitor& monitor) {
    static const QRegularExpression served(
        QStringLiteral("tarvik: metrics: serving http://127\\.0\\.0\\.1:(\\d+)/metrics"));
    const QRegularExpressionMatch match = served.match(monitor.fullStandardError());
    return match.hasMatch() ? static_cast<quint16>(match.captured(1).toUInt()) : 0;
}

bool StartHeadless(IsolatedMonitor& monitor) {
    monitor.arguments = {QStringLiteral("--headless")};
    monitor.adjustEnvironment = [](QProcessEnvironment& environment) {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
    };
    return monitor.start();
}

// How many entries the monitor's status.json lists.
int Listed(quint16 port, const QByteArray& headers = {}) {
    const HttpReply reply = Get(port, "/status.json", headers);
    return static_cast<int>(QJsonDocument::fromJson(reply.body)
                                .object()
                                .value(QStringLiteral("entries"))
                                .toArray()
                                .size());
}

QString TextOf(QString html) {
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return html.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"))
        .trimmed();
}

// The text of each cell of each row of the page's table, from the document the browser dumped.
QList<QStringList> TableRows(const QByteArray& dom) {
    static const QRegularExpression body(QStringLiteral("<tbody id=\"rows\">(.*?)</tbody>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression row(QStringLiteral("<tr[^>]*>(.*?)</tr>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(QStringLiteral("<td[^>]*>(.*?)</td>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QList<QStringList> rows;
    const QString rowsHtml = body.match(QString::fromUtf8(dom)).captured(1);
    for (const QRegularExpressionMatch& r : row.globalMatch(rowsHtml)) {
        QStringList cells;
        for (const QRegularExpressionMatch& c : cell.globalMatch(r.captured(1)))
            cells << TextOf(c.captured(1));
        rows << cells;
    }
    return rows;
}

// Empty when every entry has a row of its own that shows it; else what is missing.
QString Missing(const QList<QStringList>& rows, const QList<Expected>& expected) {
    QString missing;
    if (rows.size() != expected.size())
        missing += QStringLiteral("%1 rows for %2 entries; ").arg(rows.size()).arg(expected.size());
    for (const Expected& entry : expected) {
        const auto shown = std::find_if(rows.begin(), rows.end(), [&](const QStringList& cells) {
            return cells.contains(entry.name);
        });
        if (shown == rows.end()) {
            missing += QStringLiteral("no row for %1; ").arg(entry.name);
        } else if (!shown->contains(entry.state) || shown->filter(entry.response).isEmpty()) {
            missing += QStringLiteral("%1 shows %2; ").arg(entry.name, shown->join(u'|'));
        }
    }
    return missing;
}

} // namespace

class EndToEndStatusPageTest final : public QObject {
    Q_OBJECT

    // Runs the browser on the page until it ends by itself; its standard output.
    QByteArray runToEnd(HeadlessChromium& browser, const QString& url, const QStringList& args) {
        if (!browser.start(url, args))
            return {};
        if (!QTest::qWaitFor([&browser] { return !browser.running(); }, kPatienceMs))
            qWarning("chromium did not end: %s", browser.errors().constData());
        browser.stop();
        return browser.output();
    }

    QString page() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }

private Q_SLOTS:
    // One monitor for the open page: two web servers up, one refusing connections, and two
    // gateways that never answer; once each has been checked.
    void initTestCase() {
        chromium_ = HeadlessChromium::find();
        if (chromium_.isEmpty())
            QSKIP("chromium is not on PATH (Debian package chromium): the status page is not "
                  "loaded in a browser");
        QVERIFY(silent_.bind(QHostAddress::LocalHost, 0));
        web_.route(QStringLiteral("/health"), {200, "ok"});
        quint16 refused = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            refused = probe.serverPort();
        }
        const QStringList urls = {web_.url(QStringLiteral("/health")),
                                  web_.url(QStringLiteral("/health")),
                                  QStringLiteral("http://127.0.0.1:%1/").arg(refused)};
        QVERIFY(monitor_.prepare(QStringLiteral(TARVIK_BINARY)));
        IniSettingsStore store(monitor_.configFolder());
        EnterSilentGateways(store, silent_);
        SetMon(monitor_, QStringLiteral("NoOfServers"), QString::number(urls.size()));
        for (int slot = 0; slot < urls.size(); ++slot) {
            SetMon(monitor_, QStringLiteral("MName%1").arg(slot), expected_[slot].name);
            SetMon(monitor_, QStringLiteral("URL%1").arg(slot), urls[slot]);
        }
        SetMon(monitor_, QStringLiteral("MetricsListen"), QStringLiteral("127.0.0.1:0"));
        QVERIFY(StartHeadless(monitor_));
        QTRY_VERIFY_WITH_TIMEOUT((port_ = ServedPort(monitor_)) != 0, kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(Listed(port_), int(expected_.size()), kPatienceMs);
    }

    // The script reads /status.json and fills the table from it: one load of the page, a
    // successful refresh (a failed one reloads the page), and every entry shown.
    void scriptedPageShowsEveryEntry() {
        PageRelay relay(port_);
        HeadlessChromium browser(chromium_, relay.port());
        const QByteArray dom =
            runToEnd(browser, page(), {QStringLiteral("--dump-dom"), kOneRefresh});
        QVERIFY2(dom.contains("</html>"), browser.errors().constData());
        QCOMPARE(relay.answered("/", 200), 1);
        QVERIFY(relay.answered("/status.json", 200) >= 1);
        const QString missing = Missing(TableRows(dom), expected_);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    // Without scripts the page as served shows every entry, and reloads itself every ten
    // seconds; it never asks for /status.json.
    void unscriptedPageShowsEveryEntryAndReloads() {
        PageRelay relay(port_);
        {
            HeadlessChromium browser(chromium_, relay.port());
            browser.setScripts(false);
            const QByteArray dom = runToEnd(browser, page(), {QStringLiteral("--dump-dom")});
            QVERIFY2(dom.contains("</html>"), browser.errors().constData());
            const QString missing = Missing(TableRows(dom), expected_);
            QVERIFY2(missing.isEmpty(), qPrintable(missing));
            QVERIFY(dom.contains("<noscript><meta http-equiv=\"refresh\" content=\"10\">"));
        }
        HeadlessChromium browser(chromium_, relay.port());
        browser.setScripts(false);
        QVERIFY(browser.start(page()));
        QTRY_VERIFY_WITH_TIMEOUT(relay.answered("/", 200) >= 3, kPatienceMs);
        browser.stop();
        QCOMPARE(relay.answered("/status.json", 200), 0);
    }

    // Behind a token the page shows nothing of the entries without it; given in the address,
    // the page loads and its script goes on reading /status.json with it.
    void tokenInTheAddress() {
        IsolatedMonitor monitor;
        QVERIFY(monitor.prepare(QStringLiteral(TARVIK_BINARY)));
        IniSettingsStore store(monitor.configFolder());
        EnterSilentGateways(store, silent_);
        SetMon(monitor, QStringLiteral("MetricsListen"), QStringLiteral("127.0.0.1:0"));
        SetMon(monitor, QStringLiteral("MetricsToken"), kToken);
        QVERIFY(StartHeadless(monitor));
        quint16 port = 0;
        QTRY_VERIFY_WITH_TIMEOUT((port = ServedPort(monitor)) != 0, kPatienceMs);
        const QByteArray bearer = "Authorization: Bearer " + kToken.toUtf8() + "\r\n";
        QTRY_COMPARE_WITH_TIMEOUT(Listed(port, bearer), 2, kPatienceMs);
        const QList<Expected> gateways = {{QStringLiteral("G0"), QStringLiteral("down"), kAny},
                                          {QStringLiteral("G1"), QStringLiteral("down"), kAny}};

        PageRelay relay(port);
        {
            HeadlessChromium browser(chromium_, relay.port());
            const QByteArray dom =
                runToEnd(browser, QStringLiteral("http://127.0.0.1:%1/").arg(port),
                         {QStringLiteral("--dump-dom"), kOneRefresh});
            // A browser asks for the token here; headless, it shows nothing.
            QVERIFY(!dom.contains("G0"));
            QVERIFY(relay.answered("/", 401) >= 1);
            QCOMPARE(relay.answered("/", 200), 0);
        }
        HeadlessChromium browser(chromium_, relay.port());
        const QByteArray dom =
            runToEnd(browser, QStringLiteral("http://wall:%1@127.0.0.1:%2/").arg(kToken).arg(port),
                     {QStringLiteral("--dump-dom"), kOneRefresh});
        QCOMPARE(relay.answered("/", 200), 1);
        QVERIFY(relay.answered("/status.json", 200) >= 1);
        const QString missing = Missing(TableRows(dom), gateways);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

private:
    QString chromium_;
    QUdpSocket silent_;
    LocalHttpServer web_;
    IsolatedMonitor monitor_;
    quint16 port_ = 0;
    // Web servers by slot, then the gateways.
    const QList<Expected> expected_ = {
        {QStringLiteral("Intranet"), QStringLiteral("up"), kMeasured},
        {QStringLiteral("Shop <\"&\"> & more"), QStringLiteral("up"), kMeasured},
        {QStringLiteral("Tickets"), QStringLiteral("down"), kAny},
        {QStringLiteral("G0"), QStringLiteral("down"), kAny},
        {QStringLiteral("G1"), QStringLiteral("down"), kAny},
    };
};

QTEST_GUILESS_MAIN(EndToEndStatusPageTest)
#include "tst_e2e_statuspage.moc"

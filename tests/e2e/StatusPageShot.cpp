// Takes the pictures of the status page kept in docs/: the built monitor, headless, watching a
// small server room (five web servers, one of them down, and three gateways, one of them
// down), and headless chromium showing its page at 1280x800, at 1x (status-page.png) and 2x
// (status-page@2x.png). It runs itself again in a network and mount namespace of its own, as
// root: the servers are on its own loopback with names from its own hosts file, so that the
// picture shows names and nothing can reach beyond this machine.
//   scripts/shots runs it: build/bin/status_page_shot docs
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"
#include "support/HeadlessChromium.h"
#include "support/IsolatedMonitor.h"
#include "support/LocalHttpServer.h"
#include "support/MetricsHttp.h"
#include "support/OwnNamespaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <sys/mount.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Three minutes, applied to each wait on its own and not to the whole run.
constexpr int kPatienceMs = 180000;
// Goes both into the monitor's gateway settings and onto the peer's command line, so the two
// cannot drift apart.
constexpr quint16 kPeerPort = 5150;

// The name is the label given to the monitor; the host goes into the hosts file and into the
// address to check, so it must be the same text in both.
struct Entry {
    QString name;
    QString host;
};

// Up hosts are on 127.0.0.1, where the web server and the gateway peer listen; down ones on
// 127.0.0.2, where nothing does.
const QList<Entry> kServers = {{QStringLiteral("Intranet"), QStringLiteral("intranet.lan")},
                               {QStringLiteral("Mail"), QStringLiteral("mail.lan")},
                               {QStringLiteral("Wiki"), QStringLiteral("wiki.lan")},
                               {QStringLiteral("Tickets"), QStringLiteral("tickets.lan")},
                               {QStringLiteral("Backup"), QStringLiteral("backup.lan")}};
const QList<Entry> kGateways = {{QStringLiteral("Router"), QStringLiteral("router.lan")},
                                {QStringLiteral("Firewall"), QStringLiteral("firewall.lan")},
                                {QStringLiteral("Uplink"), QStringLiteral("uplink.lan")}};
// Each host here must also stand in one of the lists above, because AllChecked subtracts this
// list's size from the number of entries.
const QStringList kDown = {QStringLiteral("backup.lan"), QStringLiteral("uplink.lan")};

int Fail(const char* what) {
    std::fprintf(stderr, "status_page_shot: %s\n", what);
    return 1;
}

// The loopback of the namespace up, and its hosts file ours.
bool PrepareNetwork(QTemporaryFile& hosts) {
    // A new network namespace starts with its loopback down, and until it is up nothing can be
    // reached on 127.0.0.1.
    if (QProcess::execute(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"),
                                                 QStringLiteral("lo"), QStringLiteral("up")}) != 0)
        return false;
    QByteArray up = "127.0.0.1 localhost";
    QByteArray down = "127.0.0.2";
    for (const QList<Entry>& kind : {kServers, kGateways})
        for (const Entry& entry : kind)
            (kDown.contains(entry.host) ? down : up) += ' ' + entry.host.toLatin1();
    // The flush moves the text out of Qt's buffer, since other processes will read the file
    // through the mount.
    if (!hosts.open() || hosts.write(up + '\n' + down + '\n') < 0 || !hosts.flush())
        return false;
    // Covers /etc/hosts for this mount namespace. Outside one it would replace the machine's own
    // hosts file, so main must have moved into the namespaces before this runs.
    return ::mount(QFile::encodeName(hosts.fileName()).constData(), "/etc/hosts", nullptr, MS_BIND,
                   nullptr) == 0;
}

// Has to run after the monitor's folders are prepared and before the peer and the monitor start,
// as both work from these settings.
void Configure(const IsolatedMonitor& monitor) {
    IniSettingsStore store(monitor.configFolder());
    auto set = [&store](const QString& key, const QString& value) {
        store.setValue(kApplication, kMonSection, key, value);
    };
    set(MonKey::NoOfServers, QString::number(kServers.size()));
    for (int slot = 0; slot < kServers.size(); ++slot) {
        set(SlotKey(ServerField::MName, slot), kServers[slot].name);
        set(SlotKey(ServerField::URL, slot), QStringLiteral("http://%1/").arg(kServers[slot].host));
    }
    set(MonKey::NoOfGateWays, QString::number(kGateways.size()));
    for (int slot = 0; slot < kGateways.size(); ++slot) {
        set(SlotKey(GatewayField::GateWayName, slot), kGateways[slot].name);
        set(SlotKey(GatewayField::GateWayIP, slot), kGateways[slot].host);
        set(SlotKey(GatewayField::GateWayPort, slot), QString::number(kPeerPort));
    }
    set(QStringLiteral("MetricsListen"), QStringLiteral("127.0.0.1:0"));
}

// The settings ask for port 0, which lets the system pick a free one, so the real port is known
// only from the line the monitor prints. Returns 0 until that line appears, which callers take as
// "not yet".
quint16 ServedPort(IsolatedMonitor& monitor) {
    static const QRegularExpression served(
        QStringLiteral("tarvik: metrics: serving http://127\\.0\\.0\\.1:(\\d+)/metrics"));
    const QRegularExpressionMatch match = served.match(monitor.fullStandardError());
    return match.hasMatch() ? static_cast<quint16>(match.captured(1).toUInt()) : 0;
}

// Every entry checked, and the gateways answered or given up on.
bool AllChecked(quint16 port) {
    // A reply that is not valid JSON ends up as an empty array, which fails the size test below,
    // so the caller simply asks again.
    const QJsonArray entries = QJsonDocument::fromJson(Get(port, "/status.json").body)
                                   .object()
                                   .value(QStringLiteral("entries"))
                                   .toArray();
    int up = 0;
    for (const QJsonValue& entry : entries)
        up += entry.toObject().value(QStringLiteral("up")).toBool() ? 1 : 0;
    // With five servers and three gateways this wants 8 entries and exactly 8 - 2 = 6 of them up.
    return entries.size() == kServers.size() + kGateways.size() &&
           up == entries.size() - kDown.size();
}

bool Shoot(const QString& chromium, quint16 port, const QString& file, int scale) {
    // Declared before the browser and so destroyed after it: the relay outlives the process that
    // was given its port.
    PageRelay relay(port);
    HeadlessChromium browser(chromium, relay.port());
    // With --screenshot chromium writes the picture and then exits by itself, so its end is the
    // sign that the file is complete. The window size is in page pixels: scale 2 gives an image of
    // 2560x1600.
    const bool started = browser.start(
        QStringLiteral("http://127.0.0.1:%1/").arg(port),
        {QStringLiteral("--screenshot=") + file, QStringLiteral("--window-size=1280,800"),
         QStringLiteral("--hide-scrollbars"),
         QStringLiteral("--force-device-scale-factor=%1").arg(scale)});
    const bool ended =
        started && QTest::qWaitFor([&browser] { return !browser.running(); }, kPatienceMs);
    // Runs after a timeout too, so that no browser is left behind.
    browser.stop();
    return ended && QFileInfo(file).size() > 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // The first run gets no further than this block: it starts the program again under unshare
    // with the same arguments and passes on its result. The second run finds itself inside and
    // carries on below.
    if (!InsideOwnNamespaces()) {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty() || ::geteuid() != 0)
            return Fail("needs root and unshare, for a network namespace of its own");
        // Private propagation keeps the mount over /etc/hosts from spreading back to the machine.
        return RunAgainInside(unshare,
                              {QStringLiteral("-m"), QStringLiteral("-n"),
                               QStringLiteral("--propagation"), QStringLiteral("private")},
                              argc, argv);
    }
    QCoreApplication application(argc, argv);
    const QString folder =
        QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs")).absolutePath();
    const QString chromium = HeadlessChromium::find();
    if (chromium.isEmpty())
        return Fail("chromium is not on PATH (Debian package chromium)");
    QTemporaryFile hosts;
    if (!PrepareNetwork(hosts))
        return Fail("cannot set up the namespace's loopback and hosts file");

    // Port 80 because the configured URLs name no port.
    LocalHttpServer web(80);
    web.route(QStringLiteral("/"), {200, "<html>fine</html>"});
    IsolatedMonitor monitor;
    if (!monitor.prepare(QStringLiteral(TARVIK_BINARY)))
        return Fail("cannot prepare the monitor's folders");
    Configure(monitor);
    // The gateway peer reads the probe seeds from the monitor's settings.
    QProcess peer;
    // Starts from the inherited environment, so that only the settings folder differs for the
    // peer.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), monitor.configFolder());
    peer.setProcessEnvironment(environment);
    peer.setStandardOutputFile(QProcess::nullDevice());
    peer.start(QStringLiteral(TARVIK_GATEWAY_PEER),
               {QStringLiteral("--port"), QString::number(kPeerPort), QStringLiteral("--bind"),
                QStringLiteral("127.0.0.1")});
    if (!peer.waitForStarted())
        return Fail("cannot start the gateway peer");

    monitor.arguments = {QStringLiteral("--headless")};
    // Without these the monitor cannot pick up a display or Qt platform from the caller's session.
    monitor.adjustEnvironment = [](QProcessEnvironment& env) {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
    };
    // From here on failures are recorded instead of returned, so that the monitor and the peer are
    // stopped below in either case.
    int status = 0;
    quint16 port = 0;
    // The wait stores the port as it polls, and the next condition is reached only once it is not
    // 0.
    if (!monitor.start() ||
        !QTest::qWaitFor([&] { return (port = ServedPort(monitor)) != 0; }, kPatienceMs)) {
        status = Fail("the monitor does not serve its page");
    } else if (!QTest::qWaitFor([port] { return AllChecked(port); }, kPatienceMs)) {
        status = Fail("the entries were not all checked as expected");
    } else {
        // A failed first picture does not stop the second, and nothing sets the status back to 0
        // afterwards.
        for (const int scale : {1, 2}) {
            const QString name = scale == 1 ? QStringLiteral("/status-page.png")
                                            : QStringLiteral("/status-page@2x.png");
            if (!Shoot(chromium, port, folder + name, scale))
                status = Fail("chromium took no picture");
        }
    }
    monitor.stop();
    peer.kill();
    peer.waitForFinished();
    return status;
}

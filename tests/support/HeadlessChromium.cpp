/*
 * Runs a browser whose requests all pass through a local relay that forwards to one server port
 * and records each exchange. The relay is driven by socket signals: accept() wires up each client,
 * read() gathers and checks its request, and lambdas then carry the answer back. The test must
 * therefore keep its event loop running while a page loads. The browser side builds a throwaway
 * profile and environment, starts the process as leader of its own group, and uses that group's id
 * to end it.
 */
#include "support/HeadlessChromium.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpSocket>
#include <algorithm>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace tarvik::test {

// No port is given to listen(), so the system picks a free one, which port() then reports.
PageRelay::PageRelay(quint16 serverPort) : serverPort_(serverPort) {
    listener_.listen(QHostAddress::LocalHost);
    connect(&listener_, &QTcpServer::newConnection, this, &PageRelay::accept);
}

// An exchange still waiting for its status line holds 0 and so does not count towards a real
// status.
int PageRelay::answered(const QByteArray& path, int status) const {
    return static_cast<int>(std::count_if(relayed_.begin(), relayed_.end(), [&](const Exchange& e) {
        return e.path == path && e.status == status;
    }));
}

void PageRelay::accept() {
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* client = listener_.nextPendingConnection()) {
        client->setParent(this);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { read(client); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

void PageRelay::read(QTcpSocket* client) {
    // One request per connection: the server is asked to close after its answer, and so
    // is the browser.
    if (client->property("relaying").toBool()) {
        // Whatever follows the first request is read and dropped, so it never reaches the server.
        client->readAll();
        return;
    }
    // A header may come in several reads, so the bytes are kept per client until the blank line
    // that ends it.
    QByteArray& buffer = pending_[client];
    buffer += client->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        return;
    }
    QList<QByteArray> lines = buffer.left(end).split('\n');
    pending_.remove(client);
    const QList<QByteArray> words = lines.takeFirst().trimmed().split(' ');
    const QByteArray origin = "http://127.0.0.1:" + QByteArray::number(serverPort_);
    const bool readable = !words.isEmpty() && (words[0] == "GET" || words[0] == "HEAD");
    if (words.size() != 3 || !readable || !words[1].startsWith(origin + '/')) {
        refused_ << QString::fromLatin1(words.mid(0, 2).join(' '));
        client->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
        return;
    }
    const QByteArray path = words[1].mid(origin.size());
    QByteArray request = words[0] + ' ' + path + " HTTP/1.1\r\n";
    for (const QByteArray& line : lines) {
        const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
        // The browser's own Connection header is left out because it could contradict the "close"
        // added below.
        if (!name.startsWith("proxy-") && name != "connection") {
            request += line.trimmed() + "\r\n";
        }
    }
    request += "Connection: close\r\n\r\n";
    client->setProperty("relaying", true);
    // The lambda keeps an index, not a reference: later requests append to the list and may move
    // its elements. Entries are never removed, so the index stays right.
    const qsizetype index = relayed_.size();
    relayed_.append({path, 0});

    // As a child of client, this socket is deleted along with it.
    auto* server = new QTcpSocket(client);
    // Shared so that the lambda, whose own captures are const, can add to it across reads.
    auto statusLine = std::make_shared<QByteArray>();
    connect(server, &QTcpSocket::connected, server, [server, request] { server->write(request); });
    connect(server, &QTcpSocket::readyRead, client, [this, server, client, statusLine, index] {
        const QByteArray data = server->readAll();
        if (relayed_[index].status == 0) {
            *statusLine += data;
            // The status line may come in pieces, so it is gathered until its line end. "HTTP/1.1
            // 200 OK" split at spaces gives 200 as item 1.
            const qsizetype lineEnd = statusLine->indexOf("\r\n");
            if (lineEnd > 0) {
                relayed_[index].status = statusLine->left(lineEnd).split(' ').value(1).toInt();
            }
        }
        client->write(data);
    });
    // disconnectFromHost() first sends what is still waiting to be written, so the end of the
    // answer is not cut off.
    connect(server, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
    connect(server, &QTcpSocket::errorOccurred, client, [client](QAbstractSocket::SocketError e) {
        // The server closing is the normal end and is handled by disconnected. A connection that
        // was never made emits no disconnected, so the client is let go here.
        if (e != QAbstractSocket::RemoteHostClosedError) {
            client->disconnectFromHost();
        }
    });
    server->connectToHost(QHostAddress::LocalHost, serverPort_);
}

QString HeadlessChromium::find() {
    return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

HeadlessChromium::HeadlessChromium(QString program, quint16 relayPort)
    : program_(std::move(program)), relayPort_(relayPort) {}

bool HeadlessChromium::start(const QString& url, const QStringList& arguments) {
    const QString profile = home_.filePath(QStringLiteral("profile"));
    if (!home_.isValid() || !QDir().mkpath(profile + QStringLiteral("/Default"))) {
        return false;
    }
    if (!scripts_) {
        // The profile's own setting: a switch that turns scripts off in the renderer keeps
        // headless chromium from loading anything at all.
        QFile preferences(profile + QStringLiteral("/Default/Preferences"));
        if (!preferences.open(QIODevice::WriteOnly) ||
            preferences.write(
                R"({"profile":{"default_content_setting_values":{"javascript":2}}})") < 0) {
            return false;
        }
    }
    // Nothing of the user's: its own home, config and cache.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    process_.setProcessEnvironment(environment);
    // Runs in the child before the browser is executed, making it leader of a new group whose id
    // equals its process id.
    process_.setChildProcessModifier([] { ::setpgid(0, 0); });
    const QString relay = QStringLiteral("http://127.0.0.1:%1").arg(relayPort_);
    QStringList all = {
        QStringLiteral("--headless"),
        // Root may not run the sandbox.
        QStringLiteral("--no-sandbox"),
        QStringLiteral("--disable-gpu"),
        QStringLiteral("--user-data-dir=") + profile,
        QStringLiteral("--no-first-run"),
        QStringLiteral("--no-default-browser-check"),
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"),
        QStringLiteral("--disable-sync"),
        QStringLiteral("--disable-default-apps"),
        QStringLiteral("--disable-extensions"),
        QStringLiteral("--metrics-recording-only"),
        // Every name lookup fails, and all requests, loopback's too, go through the relay,
        // which refuses what the browser asks of anywhere else despite the switches above.
        QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1"),
        QStringLiteral("--proxy-server=") + relay,
        QStringLiteral("--proxy-bypass-list=<-loopback>"),
    };
    all << arguments << url;
    process_.start(program_, all);
    if (!process_.waitForStarted()) {
        return false;
    }
    // Kept now because processId() returns 0 once the browser has ended, while its helpers may
    // still be in the group.
    group_ = process_.processId();
    return true;
}

// Each call adds what is new and returns everything since the start, so calling it again loses
// nothing.
QByteArray HeadlessChromium::output() {
    output_ += process_.readAllStandardOutput();
    return output_;
}

QByteArray HeadlessChromium::errors() {
    errors_ += process_.readAllStandardError();
    return errors_;
}

void HeadlessChromium::stop() {
    // Its helpers live on after the browser when it fails, so the group goes as a whole.
    if (group_ > 0) {
        ::kill(static_cast<pid_t>(-group_), SIGKILL);
        group_ = 0;
    }
    if (process_.state() != QProcess::NotRunning) {
        process_.waitForFinished();
    }
    // Collects what was written before the kill, so it can still be read after stop().
    output();
    errors();
}

} // namespace tarvik::test

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

class QTcpSocket;

namespace tarvik::test {

// An HTTP proxy on 127.0.0.1 that relays GET and HEAD requests to one server on 127.0.0.1 and
// refuses everything else, so that a browser pointed at it can reach nothing but that server.
// It keeps what it relayed, in order, with the status the server answered.
class PageRelay final : public QObject {
    Q_OBJECT
public:
    struct Exchange {
        QByteArray path;
        // 0 until the server's status line has come.
        int status = 0;
    };

    explicit PageRelay(quint16 serverPort);

    quint16 port() const { return listener_.serverPort(); }
    const QList<Exchange>& relayed() const { return relayed_; }
    // How many requests for path were relayed and answered with status.
    int answered(const QByteArray& path, int status) const;
    // The request lines refused: anything not for the server.
    const QStringList& refused() const { return refused_; }

private:
    void accept();
    void read(QTcpSocket* client);

    quint16 serverPort_;
    QTcpServer listener_;
    QHash<QTcpSocket*, QByteArray> pending_;
    QList<Exchange> relayed_;
    QStringList refused_;
};

// The Debian chromium, headless, as a test may run it: a fresh profile in a folder of its own,
// its background services off, every name lookup failing, and every request sent through a
// PageRelay. It runs in a process group of its own, which is killed when it is destroyed.
class HeadlessChromium final {
public:
    // The browser on PATH; empty when there is none.
    static QString find();

    HeadlessChromium(QString program, quint16 relayPort);
    ~HeadlessChromium() { stop(); }
    HeadlessChromium(const HeadlessChromium&) = delete;
    HeadlessChromium& operator=(const HeadlessChromium&) = delete;

    // Whether pages may run scripts; before start().
    void setScripts(bool enabled) { scripts_ = enabled; }
    // Opens url; what it does then is told by arguments (e.g. --dump-dom): without any, it
    // keeps the page open until stopped.
    bool start(const QString& url, const QStringList& arguments = {});
    bool running() const { return process_.state() != QProcess::NotRunning; }
    // What it wrote on standard output and on standard error so far.
    QByteArray output();
    QByteArray errors();
    // Kills the whole process group and waits for the browser to end.
    void stop();

private:
    QString program_;
    quint16 relayPort_;
    bool scripts_ = true;
    QTemporaryDir home_;
    QProcess process_;
    qint64 group_ = 0;
    QByteArray output_;
    QByteArray errors_;
};

} // namespace tarvik::test

// shutdown.exe against a real Samba server on loopback. The server runs its own
// configuration from a temporary folder, inside network, mount and process namespaces the
// test makes: port 445 and Samba's folders of the machine stay untouched, and whatever the
// server starts ends with the test. Its shutdown scripts write down each request, and its
// request log shows what arrived: the time-out, the message, the reboot and force flags.
#include "ToolRun.h"
#include "support/OwnNamespaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <sys/mount.h>
#include <unistd.h>

using namespace tarvik::test;

namespace {

const int kSkipped = 77;
const QString kMessage = QStringLiteral("This server shutdown was bought to you curtosy of Tarvik");
const QString kPassword = QStringLiteral("Loopback-only-1");
// Where Samba's programs keep their lock files and worker logs whatever their configuration
// says; the test puts folders of its own over them.
const QStringList kSambaFolders{QStringLiteral("/run/samba"), QStringLiteral("/var/log/samba")};

QString FindTool(const QString& name) {
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty()) {
        found = QStandardPaths::findExecutable(
            name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    }
    return found;
}

bool WriteFile(const QString& path, const QByteArray& content, QFile::Permissions permissions) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size() && file.setPermissions(permissions);
}

QStringList Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The shut-down requests as the server's request log shows them, oldest first, each as
// "message|time-out|force|reboot". A request whose lines are not all written yet reads
// as incomplete, so a test polls until the whole request is there.
QStringList ShutdownRequests(const QString& logFolder) {
    QString log;
    const QStringList files = QDir(logFolder).entryList({QStringLiteral("log.*")}, QDir::Files);
    for (const QString& name : files) {
        QFile file(logFolder + u'/' + name);
        if (file.open(QIODevice::ReadOnly)) {
            log += QString::fromUtf8(file.readAll());
        }
    }
    // The request's fields follow its heading, one indented line each.
    static const QRegularExpression request(
        QStringLiteral(R"(in: struct (?:initshutdown_Init|winreg_InitiateSystemShutdown)(?:Ex)?)"
                       R"(\n((?:[ \t].*\n)*))"));
    QStringList requests;
    auto blocks = request.globalMatch(log);
    while (blocks.hasNext()) {
        const QString block = blocks.next().captured(1);
        auto field = [&block](const QString& pattern) {
            return QRegularExpression(pattern).match(block).captured(1);
        };
        const QString number = QStringLiteral(R"(\b%1\s+: \S+ \((\d+)\))");
        requests << QStringList{field(QStringLiteral(R"(\bstring\s+: '(.*)')")),
                                field(number.arg(QStringLiteral("timeout"))),
                                field(number.arg(QStringLiteral("force_apps"))),
                                field(number.arg(QStringLiteral("do_reboot")))}
                        .join(u'|');
    }
    return requests;
}

} // namespace

class SambaShutdownTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        QDir root(folder_.path());
        for (const char* sub : {"private", "lock", "state", "cache", "pid", "ncalrpc",
                                "config/Quorlin", "run-samba", "log-samba"}) {
            QVERIFY(root.mkpath(QString::fromLatin1(sub)));
        }
        QVERIFY(QFile::setPermissions(path("private"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QStringList own{path("run-samba"), path("log-samba")};
        for (qsizetype i = 0; i < kSambaFolders.size(); ++i) {
            QVERIFY(QDir().mkpath(kSambaFolders[i]));
            QCOMPARE(::mount(QFile::encodeName(own[i]).constData(),
                             QFile::encodeName(kSambaFolders[i]).constData(), nullptr, MS_BIND,
                             nullptr),
                     0);
        }
        QCOMPARE(QProcess::execute(FindTool(QStringLiteral("ip")),
                                   {QStringLiteral("link"), QStringLiteral("set"),
                                    QStringLiteral("lo"), QStringLiteral("up")}),
                 0);

        QVERIFY(WriteFile(path("record"),
                          "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" +
                              QFile::encodeName(path("requests")) + "'\n",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(WriteFile(path("smb.conf"), configuration(), QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(WriteFile(path("config/Quorlin/shutdown.auth"),
                          "username=root\npassword=" + kPassword.toUtf8() + "\ndomain=WORKGROUP\n",
                          QFile::ReadOwner | QFile::WriteOwner));

        // Samba lets root do everything, the right to shut down included.
        QProcess passwords;
        passwords.start(FindTool(QStringLiteral("smbpasswd")),
                        {QStringLiteral("-c"), path("smb.conf"), QStringLiteral("-a"),
                         QStringLiteral("-s"), QStringLiteral("root")});
        passwords.write((kPassword + u'\n' + kPassword + u'\n').toUtf8());
        passwords.closeWriteChannel();
        QVERIFY(passwords.waitForFinished(60000));
        QVERIFY2(passwords.exitCode() == 0, passwords.readAllStandardError().constData());

        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.setStandardOutputFile(path("smbd.out"));
        server_.start(FindTool(QStringLiteral("smbd")),
                      {QStringLiteral("--foreground"), QStringLiteral("--no-process-group"),
                       QStringLiteral("--debug-stdout"),
                       QStringLiteral("--configfile=") + path("smb.conf")});
        QVERIFY(server_.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(listening(), 30000);
    }

    void cleanupTestCase() { stopServer(); }

    void rebootArrives() {
        verifyArrives({"\\\\127.0.0.1", "/R", "/T:10", kMessage, "/C", "/Y"},
                      "shutdown -r -f This_server_shutdown_was_bought_to_you_curtosy_of_Tarvik",
                      kMessage + "|10|1|1");
    }

    void haltByNameArrives() {
        verifyArrives({"\\\\localhost", "/T:10", kMessage, "/C", "/Y"},
                      "shutdown -f This_server_shutdown_was_bought_to_you_curtosy_of_Tarvik",
                      kMessage + "|10|1|0");
    }

    void abortArrives() { verifyArrives({"\\\\127.0.0.1", "/A", "/Y"}, "abort", QString()); }

private:
    QString path(const char* relative) const {
        return folder_.filePath(QString::fromLatin1(relative));
    }

    QByteArray configuration() const {
        QByteArray text = "[global]\n"
                          "netbios name = TARVIKTEST\n"
                          "workgroup = WORKGROUP\n"
                          "server role = standalone server\n"
                          "interfaces = lo\n"
                          "bind interfaces only = yes\n"
                          "disable netbios = yes\n"
                          "load printers = no\n"
                          "printcap name = /dev/null\n"
                          "disable spoolss = yes\n"
                          // Writes each request's fields to the log.
                          "log level = 1 rpc_srv:10\n";
        auto set = [&text, this](const char* key, const QString& value) {
            text += QByteArray(key) + " = " + QFile::encodeName(value) + '\n';
        };
        set("passdb backend", QStringLiteral("tdbsam:") + path("private/passdb.tdb"));
        set("private dir", path("private"));
        set("lock directory", path("lock"));
        set("state directory", path("state"));
        set("cache directory", path("cache"));
        set("pid directory", path("pid"));
        set("ncalrpc dir", path("ncalrpc"));
        // %t would be the time of day: the standard substitutions come first.
        set("shutdown script", path("record") + QStringLiteral(" shutdown %r %f %z"));
        set("abort shutdown script", path("record") + QStringLiteral(" abort"));
        return text;
    }

    static bool listening() {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, 445);
        return socket.waitForConnected(2000);
    }

    void verifyArrives(const QStringList& arguments, const QString& scriptLine,
                       const QString& request) {
        const qsizetype scriptsBefore = Lines(path("requests")).size();
        const qsizetype requestsBefore = ShutdownRequests(path("log-samba")).size();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        const ToolRun run = RunTool(QStringLiteral(SHUTDOWN_TOOL), arguments, environment);
        QVERIFY(run.finished);
        QVERIFY2(run.exitCode == 0, (run.out + run.err).constData());
        QTRY_COMPARE_WITH_TIMEOUT(Lines(path("requests")).mid(scriptsBefore),
                                  QStringList{scriptLine}, 30000);
        if (!request.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(ShutdownRequests(path("log-samba")).mid(requestsBefore),
                                      QStringList{request}, 30000);
        }
    }

    // smbd, and the RPC server it started, which is not its child.
    void stopServer() {
        const QStringList rpcServer = Lines(path("pid/samba-dcerpcd.pid"));
        if (!rpcServer.isEmpty() && rpcServer.first().toInt() > 1) {
            ::kill(rpcServer.first().toInt(), SIGTERM);
        }
        server_.kill();
        server_.waitForFinished(30000);
    }

    QTemporaryDir folder_;
    QProcess server_;
};

// The test runs itself again as the first process of new network, mount and process
// namespaces: a loopback of its own for port 445, its own view of Samba's folders, and the
// end of every process it started when it ends, even if it is killed.
int main(int argc, char* argv[]) {
    if (!InsideOwnNamespaces()) {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (::geteuid() != 0 || unshare.isEmpty()) {
            std::printf("SKIP   : needs root and unshare for namespaces of its own\n");
            return kSkipped;
        }
        for (const char* tool : {"smbd", "smbpasswd", "net", "ip"}) {
            if (FindTool(QString::fromLatin1(tool)).isEmpty()) {
                std::printf("SKIP   : %s is not installed\n", tool);
                return kSkipped;
            }
        }
        const QStringList namespaces{QStringLiteral("--net"),         QStringLiteral("--mount"),
                                     QStringLiteral("--propagation"), QStringLiteral("private"),
                                     QStringLiteral("--pid"),         QStringLiteral("--fork"),
                                     QStringLiteral("--kill-child")};
        if (QProcess::execute(unshare, namespaces + QStringList{QStringLiteral("true")}) != 0) {
            std::printf("SKIP   : cannot make namespaces here\n");
            return kSkipped;
        }
        return RunAgainInside(unshare, namespaces, argc, argv);
    }
    QCoreApplication app(argc, argv);
    SambaShutdownTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shutdownsamba.moc"

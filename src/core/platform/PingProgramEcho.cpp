/*
 * Sends one ICMP echo by running ping and turns what it prints into an EchoReply.
 * EchoThroughPingProgram builds the arguments, runs the program against one deadline and collects
 * its output; ReadPingOutput then finds the outcome by matching the text. That matching rests on
 * two settings made before the start: numeric addresses (-n) and the C locale. A result of 1 is a
 * reply, 0 an echo that failed with the reason in Status, and -1 means ping could not be used and
 * leaves the record untouched.
 */
#include "core/platform/PingProgramEcho.h"

#include "core/platform/IcmpStatus.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <sys/time.h>

namespace tarvik {
namespace {

// From 16 bytes on, ping puts its send time at the front of the data.
constexpr qsizetype kMaxData = sizeof(timeval) - 1;
// Ping counts the ICMP header in the size it prints: 23 bytes from a host are 15 bytes of data.
constexpr qsizetype kIcmpHeader = 8;

// One wording of ping and the ICMP type and code it stands for.
struct ReportText {
    const char* text;
    int type;
    int code;
};

// How ping words the ICMP error reports, longest first where one begins another.
constexpr ReportText kReports[] = {
    {"Destination Net Unreachable for Type of Service", 3, 11},
    {"Destination Host Unreachable for Type of Service", 3, 12},
    {"Destination Net Unreachable", 3, 0},
    {"Destination Host Unreachable", 3, 1},
    {"Destination Protocol Unreachable", 3, 2},
    {"Destination Port Unreachable", 3, 3},
    {"Frag needed and DF set", 3, 4},
    {"Source Route Failed", 3, 5},
    {"Destination Net Unknown", 3, 6},
    {"Destination Host Unknown", 3, 7},
    {"Source Host Isolated", 3, 8},
    {"Destination Net Prohibited", 3, 9},
    {"Destination Host Prohibited", 3, 10},
    {"Packet filtered", 3, 13},
    {"Precedence Violation", 3, 14},
    {"Precedence Cutoff", 3, 15},
    {"Source Quench", 4, 0},
    {"Time to live exceeded", 11, 0},
    {"Frag reassembly time exceeded", 11, 1},
    {"Parameter problem", 12, 0},
};

qint32 addressOf(const QString& dotted) {
    in_addr address{};
    if (::inet_pton(AF_INET, dotted.toLatin1().constData(), &address) != 1) {
        return 0;
    }
    return static_cast<qint32>(qFromLittleEndian<quint32>(&address.s_addr));
}

// The inverse of addressOf: 0x0A01A8C0 gives 192.168.1.10.
QString dottedText(qint32 address) {
    const auto value = static_cast<quint32>(address);
    return QStringLiteral("%1.%2.%3.%4")
        .arg(value & 0xff)
        .arg(value >> 8 & 0xff)
        .arg(value >> 16 & 0xff)
        .arg(value >> 24 & 0xff);
}

// The first entry that begins the report wins, so a short wording placed before a longer one would
// hide it. Text after the wording is ignored. A report that matches no entry gives 0, which makes
// ReadPingOutput look at the next one.
qint32 reportStatus(QStringView report) {
    for (const ReportText& known : kReports) {
        if (report.startsWith(QLatin1String(known.text))) {
            return IcmpErrorStatus(known.type, known.code);
        }
    }
    return 0;
}

// What ping says when the request could not leave, by the system's C-locale error text.
qint32 sendStatus(const QString& errors) {
    if (errors.contains(QLatin1String("Network is unreachable"))) {
        return SendErrorStatus(ENETUNREACH);
    }
    if (errors.contains(QLatin1String("No route to host"))) {
        return SendErrorStatus(EHOSTUNREACH);
    }
    return 0;
}

} // namespace

int ReadPingOutput(const QByteArray& standardOutput, const QByteArray& standardError,
                   EchoReply& reply) {
    static const QRegularExpression replyLine(
        QStringLiteral(R"(^(\d+) bytes from ([0-9.]+): icmp_seq=\d+)"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression reportLine(
        QStringLiteral(R"(^From ([0-9.]+):? icmp_seq=\d+ (.+)$)"),
        QRegularExpression::MultilineOption);
    const QString out = QString::fromLatin1(standardOutput);

    const QRegularExpressionMatch echoed = replyLine.match(out);
    if (echoed.hasMatch()) {
        const qsizetype data =
            std::max<qsizetype>(echoed.captured(1).toLongLong() - kIcmpHeader, 0);
        reply.Address = addressOf(echoed.captured(2));
        reply.Status = IpStatus::Success;
        reply.DataSize = static_cast<qint16>(data);
        return 1;
    }
    for (auto reports = reportLine.globalMatch(out); reports.hasNext();) {
        const QRegularExpressionMatch report = reports.next();
        const qint32 status = reportStatus(report.capturedView(2));
        if (status != 0) {
            // The address is that of the host that sent the report, which can be a router on the
            // way and not the target.
            reply.Address = addressOf(report.captured(1));
            reply.Status = status;
            return 0;
        }
    }
    const qint32 notSent = sendStatus(QString::fromLatin1(standardError));
    if (notSent != 0) {
        reply.Status = notSent;
    } else if (out.contains(QLatin1String(" packets transmitted, 0 received"))) {
        // A report with a wording that kReports lacks can also end here, since the summary still
        // counts 0 received.
        reply.Status = IpStatus::ReqTimedOut;
    } else {
        reply.Status = IpStatus::GeneralFailure;
    }
    return 0;
}

int EchoThroughPingProgram(const QString& program, qint32 address, QByteArrayView data,
                           int timeoutMs, EchoReply& reply) {
    // The whole echo, the program's start included, ends within the time-out of this call.
    const QDeadlineTimer deadline(std::max(timeoutMs, 1));
    if (data.size() > kMaxData) {
        return -1;
    }
    // Ping takes its -W time in seconds, so 1500 ms is passed as 1.5; zero or a negative time-out
    // becomes 1 ms, or 0.001.
    QStringList arguments{QStringLiteral("-n"),
                          QStringLiteral("-c"),
                          QStringLiteral("1"),
                          QStringLiteral("-W"),
                          QString::number(std::max(timeoutMs, 1) / 1000.0),
                          QStringLiteral("-s"),
                          QString::number(data.size())};
    if (!data.isEmpty()) {
        // The pattern is as long as the data, so ping fills the packet with it exactly once: the
        // bytes "ab" are passed as 6162.
        arguments << QStringLiteral("-p") << QString::fromLatin1(data.toByteArray().toHex());
    }
    arguments << dottedText(address);

    QProcess ping;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The report and error texts are matched in English, so a translated ping would end as a
    // general failure or a time-out.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    ping.setProcessEnvironment(environment);
    ping.setStandardInputFile(QProcess::nullDevice());
    ping.start(program, arguments);
    // Gives 0 once the deadline has passed, never the -1 that would make QProcess wait without
    // limit.
    const auto left = [&deadline] { return static_cast<int>(deadline.remainingTime()); };
    // The program may still be starting at the deadline; one that cannot start at all is no
    // way out.
    if (!ping.waitForStarted(left()) && ping.state() == QProcess::NotRunning) {
        return -1;
    }

    // Ping sends at once; the round trip, as seen from here, ends with its reply line. That
    // adds the program's start to the time, a millisecond or so.
    QElapsedTimer running;
    running.start();
    QByteArray out;
    // -1 until the reply line has been seen; the first sighting fixes the time, so ping's closing
    // summary does not lengthen it.
    qint64 roundTrip = -1;
    while (ping.state() == QProcess::Running && !deadline.hasExpired()) {
        ping.waitForReadyRead(left());
        out += ping.readAllStandardOutput();
        if (roundTrip < 0 && out.contains(" bytes from ")) {
            roundTrip = running.elapsed();
        }
    }
    // Still running at the deadline counts as timed out, whatever has been printed so far. Waiting
    // after the kill lets the process end before its QProcess is destroyed.
    if (ping.state() != QProcess::NotRunning) {
        ping.kill();
        ping.waitForFinished();
        reply.Status = IpStatus::ReqTimedOut;
        return 0;
    }
    // A ping that ended quickly may have left output the loop did not read, or may have skipped
    // the loop altogether.
    out += ping.readAllStandardOutput();
    const int replies = ReadPingOutput(out, ping.readAllStandardError(), reply);
    if (replies == 1) {
        // When the reply line turned up only in that last read, the time elapsed until now stands
        // in for it.
        reply.RoundTripTime = static_cast<qint32>(roundTrip >= 0 ? roundTrip : running.elapsed());
        // The record gets the bytes that were sent; they are not read back from ping's output.
        reply.Data = data.toByteArray();
    }
    return replies;
}

} // namespace tarvik

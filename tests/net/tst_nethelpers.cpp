// The address helpers, status texts, socket start-up and clean-up, and the ping procedure
// over fakes, with the pure texts of the manual ping.
#include "core/ping/DottedAddress.h"
#include "core/ping/EchoStatusText.h"
#include "core/ping/PingHost.h"
#include "core/ping/PingTexts.h"
#include "core/ping/SocketStartup.h"
#include "core/platform/IcmpStatus.h"
#include "core/platform/PingProgramEcho.h"
#include "core/platform/PosixSocketLibrary.h"

#include <QStringList>
#include <QTest>
#include <QtEndian>
#include <limits>

using namespace tarvik;

namespace {

// Every call one ping makes, in order, message boxes included.
struct CallLog {
    // The fakes of one test append to the same list, so the order of calls across start-up, echo,
    // clean-up and messages can be compared as a whole.
    QStringList calls;
};

// Shows nothing and answers Ok at once. It holds a reference to the log, so the log has to be
// declared before it and live longer.
class LoggingDialogs final : public Dialogs {
public:
    explicit LoggingDialogs(CallLog& log) : log_(log) {}
    DialogAnswer message(const QString& text, DialogButtons buttons, DialogIcon icon,
                         const QString& title) override {
        // Only the text goes into the call order. Buttons, icon and title are kept aside and
        // overwritten by the next message, so the checks on them see the last one only.
        log_.calls << QStringLiteral("message: ") + text;
        lastButtons = buttons;
        lastIcon = icon;
        lastTitle = title;
        return DialogAnswer::Ok;
    }
    // Starts as OkCancel, which no row expects, so the check for Ok can't pass unless a message
    // was really shown.
    DialogButtons lastButtons = DialogButtons::OkCancel;
    DialogIcon lastIcon = DialogIcon::None;
    QString lastTitle;

private:
    CallLog& log_;
};

// Stands in for the socket library. Each answer is a public field that a test sets before the
// call, and the defaults describe a start-up and clean-up that succeed.
class FakeSocketLibrary final : public SocketLibrary {
public:
    explicit FakeSocketLibrary(CallLog& log) : log_(log) {}
    int startup(quint16 requestedVersion, SocketStartupData& data) override {
        // The version is logged in decimal, so a request for 0x0101 reads "startup 257".
        log_.calls << QStringLiteral("startup %1").arg(requestedVersion);
        // The data is filled in even when the result reports an error. A row can thus pair a
        // failing result with a good version and socket count, and prove that the result alone
        // decides.
        data.wVersion = version;
        data.iMaxSockets = maxSockets;
        return startupResult;
    }
    int cleanup() override {
        log_.calls << QStringLiteral("cleanup");
        return cleanupResult;
    }
    int startupResult = 0;
    // The low byte is the major version and the high byte the minor one: 0x0101 is 1.1, 0x0900 is
    // 0.9.
    quint16 version = 0x0101;
    qint16 maxSockets = 32767;
    int cleanupResult = 0;

private:
    CallLog& log_;
};

// Answers an echo at once with a prepared reply. The return value and the status inside the reply
// are set apart from each other, so a test has to keep the two consistent.
class FakeIcmpEcho final : public IcmpEcho {
public:
    explicit FakeIcmpEcho(CallLog& log) : log_(log) {}
    int SendEcho(qint32 address, QByteArrayView data, int timeoutMs, EchoReply& reply) override {
        // The address is logged as a signed decimal number, so an address whose fourth part is 128
        // or more appears negative. The data stands between quotes, which makes a stray blank at
        // either end visible.
        log_.calls << QStringLiteral("echo %1 '%2' %3")
                          .arg(address)
                          .arg(QString::fromLatin1(data.toByteArray()))
                          .arg(timeoutMs);
        // Replaces the whole reply, also when replies is 0. This differs from the real Linux echo,
        // whose failures leave the size and round trip alone, so tests here see the prepared size
        // on failed rows too.
        reply = answer;
        return replies;
    }
    EchoReply answer;
    int replies = 0;

private:
    CallLog& log_;
};

// The four bytes of an address value as they lie in memory, lowest first.
QByteArray memoryBytes(qint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Builds the expected memory from plain numbers. The cast keeps the bit pattern, so 255 is the
// byte 0xFF whether char is signed or not.
QByteArray bytes(int first, int second, int third, int fourth) {
    const char parts[] = {static_cast<char>(first), static_cast<char>(second),
                          static_cast<char>(third), static_cast<char>(fourth)};
    return QByteArray(parts, 4);
}

} // namespace

// Qt Test pairs each slot with the slot of the same name plus _data and runs it once per row.
// QFETCH looks columns up by name and type, so a renamed or retyped column must change in both
// places.
class NetHelpersTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows fix three rules: a text needs exactly four numeric parts, each part keeps only its
    // low 8 bits, and any other text gives address 0.
    void dottedToAddress_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("memory");
        QTest::addColumn<bool>("negative");
        QTest::newRow("192.168.1.10") << "192.168.1.10" << bytes(192, 168, 1, 10) << false;
        QTest::newRow("10.0.0.1") << "10.0.0.1" << bytes(10, 0, 0, 1) << false;
        QTest::newRow("fourth part 127") << "1.2.3.127" << bytes(1, 2, 3, 127) << false;
        // The fourth part is the top byte of the signed value. 127 gives 0x7F030201, still
        // positive; 128 gives 0x80030201 and sets the sign bit.
        QTest::newRow("fourth part 128") << "1.2.3.128" << bytes(1, 2, 3, 128) << true;
        QTest::newRow("10.0.0.200") << "10.0.0.200" << bytes(10, 0, 0, 200) << true;
        QTest::newRow("all ones") << "255.255.255.255" << bytes(255, 255, 255, 255) << true;
        // Parts above 255 are not refused but cut to 8 bits: 300 - 256 = 44.
        QTest::newRow("part above 255") << "1.2.3.300" << bytes(1, 2, 3, 44) << false;
        // 256 becomes 0 and nothing carries into the next part, which stays 2.
        QTest::newRow("first part above 255") << "256.2.3.4" << bytes(0, 2, 3, 4) << false;
        // -1 cut to 8 bits is 255, and as the top byte it makes the address negative.
        QTest::newRow("negative part") << "1.2.3.-1" << bytes(1, 2, 3, 255) << true;
        // Blanks around a part are dropped, while a blank between two digits, as in the next row,
        // spoils the whole text.
        QTest::newRow("blanks around parts") << " 10.0. 0 .1 " << bytes(10, 0, 0, 1) << false;
        QTest::newRow("blank inside a part") << "10.0.0.1 2" << bytes(0, 0, 0, 0) << false;
        QTest::newRow("three parts") << "10.0.0" << bytes(0, 0, 0, 0) << false;
        QTest::newRow("five parts") << "1.2.3.4.5" << bytes(0, 0, 0, 0) << false;
        QTest::newRow("empty text") << "" << bytes(0, 0, 0, 0) << false;
        QTest::newRow("host name") << "myhost" << bytes(0, 0, 0, 0) << false;
        QTest::newRow("dotted host name") << "a.b.example.com" << bytes(0, 0, 0, 0) << false;
        QTest::newRow("empty part") << "1..3.4" << bytes(0, 0, 0, 0) << false;
        QTest::newRow("trailing dot") << "1.2.3." << bytes(0, 0, 0, 0) << false;
        QTest::newRow("letters in a part") << "1.2.3.4x" << bytes(0, 0, 0, 0) << false;
        QTest::newRow("hexadecimal part") << "1.2.3.0x10" << bytes(0, 0, 0, 0) << false;
        // 4294967300 is 2^32 + 4. It has to be refused as a number; wrapped to 32 bits it would
        // pass for 1.2.3.4.
        QTest::newRow("part beyond 32 bits") << "1.2.3.4294967300" << bytes(0, 0, 0, 0) << false;
    }
    void dottedToAddress() {
        QFETCH(QString, text);
        QFETCH(QByteArray, memory);
        QFETCH(bool, negative);
        const qint32 address = DottedToAddress(text);
        // Bytes are compared rather than the number, so a mistake in the order of the parts shows
        // directly in the failure output.
        QCOMPARE(memoryBytes(address), memory);
        QCOMPARE(address < 0, negative);
    }

    void echoStatusText_data() {
        QTest::addColumn<qint32>("code");
        QTest::addColumn<QString>("text");
        // The texts are compared exactly, underscores included. Known codes are 0, 5000, the run
        // from 11001 to 11023, 11050 and 11255.
        const QList<std::pair<qint32, const char*>> table{
            {0, "ip success"},
            {5000, "ping timeout"},
            {11001, "ip buf too_small"},
            {11002, "ip dest net unreachable"},
            {11003, "ip dest host unreachable"},
            {11004, "ip dest prot unreachable"},
            {11005, "ip dest port unreachable"},
            {11006, "ip no resources"},
            {11007, "ip bad option"},
            {11008, "ip hw_error"},
            {11009, "ip packet too_big"},
            {11010, "ip req timed out"},
            {11011, "ip bad req"},
            {11012, "ip bad route"},
            {11013, "ip ttl expired transit"},
            {11014, "ip ttl expired reassem"},
            {11015, "ip param_problem"},
            {11016, "ip source quench"},
            {11017, "ip option too_big"},
            {11018, "ip bad destination"},
            {11019, "ip addr deleted"},
            {11020, "ip spec mtu change"},
            {11021, "ip mtu_change"},
            {11022, "ip unload"},
            {11023, "ip addr added"},
            {11050, "ip general failure"},
            {11255, "ip pending"},
        };
        for (const auto& [code, text] : table) {
            // The expected text is the code, then the words in brackets with blanks inside them,
            // such as "11010 [ ip req timed out ]".
            QTest::addRow("%d", code)
                << code << QStringLiteral("%1 [ %2 ]").arg(code).arg(QLatin1String(text));
        }
        // Mostly the direct neighbours of the known codes, to catch a range that is one too wide.
        // The negative ones matter because PingHost returns failures negated: -11010 must not be
        // looked up as 11010.
        const QList<qint32> unknown{7,
                                    4999,
                                    5001,
                                    11000,
                                    11024,
                                    11049,
                                    11051,
                                    11254,
                                    11256,
                                    -1,
                                    -5000,
                                    -11010,
                                    std::numeric_limits<qint32>::min(),
                                    std::numeric_limits<qint32>::max()};
        for (const qint32 code : unknown) {
            QTest::addRow("unknown %d", code)
                << code << QString::number(code) + QStringLiteral(" [ unknown msg returned ]");
        }
    }
    void echoStatusText() {
        QFETCH(qint32, code);
        QFETCH(QString, text);
        QCOMPARE(EchoStatusText(code), text);
    }

    void byteHelpers_data() {
        QTest::addColumn<qint16>("value");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::newRow("1.1") << qint16(257) << 1 << 1;
        // The row is named low byte first, as versions are read: 0x0201 has low byte 1 and high
        // byte 2, hence 1.2.
        QTest::newRow("1.2") << qint16(0x0201) << 2 << 1;
        QTest::newRow("largest") << qint16(32767) << 127 << 255;
        // The quotient is truncated toward zero before the mask.
        QTest::newRow("-1") << qint16(-1) << 0 << 255;
        // -256 / 256 is exactly -1, and -1 masked with 255 is 255. The low byte is 0.
        QTest::newRow("-256") << qint16(-256) << 255 << 0;
        // -257 / 256 truncates to -1, so the high byte is 255. A right shift would round down to
        // -2 and give 254, so the division can't be swapped for a shift.
        QTest::newRow("-257") << qint16(-257) << 255 << 255;
        // -32768 / 256 = -128, which the mask turns into 128.
        QTest::newRow("smallest") << qint16(-32768) << 128 << 0;
    }
    void byteHelpers() {
        QFETCH(qint16, value);
        QFETCH(int, high);
        QFETCH(int, low);
        QCOMPARE(HighByteOf(value), high);
        QCOMPARE(LowByteOf(value), low);
    }

    void startSockets_data() {
        QTest::addColumn<int>("startupResult");
        QTest::addColumn<quint16>("version");
        QTest::addColumn<qint16>("maxSockets");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("message");
        QTest::addColumn<DialogIcon>("icon");
        const QString none;
        QTest::newRow("1.1") << 0 << quint16(0x0101) << qint16(32767) << true << none
                             << DialogIcon::None;
        // One socket is the smallest count accepted, and a version above 1.1 is no obstacle.
        QTest::newRow("2.2, one socket")
            << 0 << quint16(0x0202) << qint16(1) << true << none << DialogIcon::None;
        // Version and socket count are good here, so only the result 10091 can cause the refusal.
        // Its message is the one start-up message without an exclamation icon.
        QTest::newRow("not responding")
            << 10091 << quint16(0x0101) << qint16(32767) << false
            << "Windows Sockets For 32 bit Windows environments is not successfully responding."
            << DialogIcon::None;
        QTest::newRow("version 1.0")
            << 0 << quint16(0x0001) << qint16(32767) << false
            << "Windows Sockets Version 1.0 is not supported by Windows Sockets For 32 bit "
               "Windows environments."
            << DialogIcon::Exclamation;
        // As a plain number 0x0900 is 2304, more than 0x0101, which is 257. The row fails any
        // check that compares the whole words instead of major and minor.
        QTest::newRow("version 0.9")
            << 0 << quint16(0x0900) << qint16(32767) << false
            << "Windows Sockets Version 0.9 is not supported by Windows Sockets For 32 bit "
               "Windows environments."
            << DialogIcon::Exclamation;
        QTest::newRow("no sockets") << 0 << quint16(0x0101) << qint16(0) << false
                                    << "This application requires a minimum of 1 supported sockets."
                                    << DialogIcon::Exclamation;
        // The count is signed: -1 is below the minimum of 1, whereas read as unsigned it would be
        // 65535 and pass.
        QTest::newRow("negative socket count")
            << 0 << quint16(0x0101) << qint16(-1) << false
            << "This application requires a minimum of 1 supported sockets."
            << DialogIcon::Exclamation;
    }
    void startSockets() {
        QFETCH(int, startupResult);
        QFETCH(quint16, version);
        QFETCH(qint16, maxSockets);
        QFETCH(bool, usable);
        QFETCH(QString, message);
        QFETCH(DialogIcon, icon);
        CallLog log;
        LoggingDialogs dialogs(log);
        FakeSocketLibrary library(log);
        library.startupResult = startupResult;
        library.version = version;
        library.maxSockets = maxSockets;

        QCOMPARE(StartSockets(library, dialogs), usable);
        // 257 is 0x0101, the version asked for in every row. The full comparison below also shows
        // that a refused start-up makes no clean-up call by itself.
        QStringList expected{QStringLiteral("startup 257")};
        // Rows without a message skip the dialog checks, so their icon column is not looked at.
        // That no box appeared is proved by the log.
        if (!message.isEmpty()) {
            expected << QStringLiteral("message: ") + message;
            QCOMPARE(dialogs.lastIcon, icon);
            QCOMPARE(dialogs.lastButtons, DialogButtons::Ok);
            QCOMPARE(dialogs.lastTitle, QStringLiteral("Tarvik"));
        }
        QCOMPARE(log.calls, expected);
    }

    void stopSockets_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::newRow("success") << 0 << QString();
        QTest::newRow("-1") << -1 << "Windows Sockets Error -1 occurred in Cleanup.";
        // Any result other than 0 is an error, whatever its sign, and its number goes into the
        // message.
        QTest::newRow("positive") << 10093 << "Windows Sockets Error 10093 occurred in Cleanup.";
    }
    void stopSockets() {
        QFETCH(int, result);
        QFETCH(QString, message);
        CallLog log;
        LoggingDialogs dialogs(log);
        FakeSocketLibrary library(log);
        library.cleanupResult = result;

        // The return value follows the library's result alone; the dialog's answer plays no part.
        QCOMPARE(StopSockets(library, dialogs), result == 0);
        QStringList expected{QStringLiteral("cleanup")};
        if (!message.isEmpty()) {
            expected << QStringLiteral("message: ") + message;
            QCOMPARE(dialogs.lastIcon, DialogIcon::Exclamation);
            QCOMPARE(dialogs.lastTitle, QStringLiteral("Tarvik"));
        }
        QCOMPARE(log.calls, expected);
    }

    // The library of this platform starts and cleans up without a word.
    void posixLibraryPassesTheChecks() {
        // The real library knows nothing of this log, so only the dialogs could write to it. An
        // empty log at the end means that neither call showed a message.
        CallLog log;
        LoggingDialogs dialogs(log);
        PosixSocketLibrary library;
        SocketStartupData data;
        QCOMPARE(library.startup(257, data), 0);
        // The helpers take a signed 16-bit value, hence the cast; the bits stay the same.
        QCOMPARE(LowByteOf(static_cast<qint16>(data.wVersion)), 1);
        QCOMPARE(HighByteOf(static_cast<qint16>(data.wVersion)), 1);
        QVERIFY(data.iMaxSockets > 0);
        QVERIFY(StartSockets(library, dialogs));
        QVERIFY(StopSockets(library, dialogs));
        QVERIFY(log.calls.isEmpty());
    }

    // One ping: start-up, the echo of "Echo This" with 5 seconds to answer, clean-up; the
    // echo goes ahead whatever the start-up said, and each message appears where it arises.
    void pingHost_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("startupResult");
        QTest::addColumn<int>("cleanupResult");
        QTest::addColumn<int>("replies");
        QTest::addColumn<qint32>("status");
        QTest::addColumn<qint32>("result");
        QTest::addColumn<QStringList>("calls");
        const QString echo = QStringLiteral("echo %1 'Echo This' 5000");
        const QString loopback = echo.arg(DottedToAddress(QStringLiteral("127.0.0.1")));
        // With a reply, the result is the round trip of 3 ms that the fake reports.
        QTest::newRow("reply") << "127.0.0.1" << 0 << 0 << 1 << 0 << 3
                               << QStringList{"startup 257", loopback, "cleanup"};
        // Without a reply, the result is the status negated, so the sign tells success from
        // failure: 11010 becomes -11010.
        QTest::newRow("timed out") << "127.0.0.1" << 0 << 0 << 0 << 11010 << -11010
                                   << QStringList{"startup 257", loopback, "cleanup"};
        // A name is not resolved. DottedToAddress turns it into 0 and the echo is still called
        // with that address; the failure comes from the echo's status.
        QTest::newRow("host name pings address 0")
            << "myhost" << 0 << 0 << 0 << 11018 << -11018
            << QStringList{"startup 257", echo.arg(0), "cleanup"};
        // The message stands between start-up and echo, and the result is still 3: a failed
        // start-up changes neither the later calls nor the return value.
        QTest::newRow("start-up fails, echo still sent")
            << "127.0.0.1" << 10091 << 0 << 1 << 0 << 3
            << QStringList{"startup 257",
                           "message: Windows Sockets For 32 bit Windows environments is not "
                           "successfully responding.",
                           loopback, "cleanup"};
        // The result is -11003 from the echo. The clean-up's -1 shows only in the message, which
        // comes last.
        QTest::newRow("clean-up fails after the echo")
            << "127.0.0.1" << 0 << -1 << 0 << 11003 << -11003
            << QStringList{"startup 257", loopback, "cleanup",
                           "message: Windows Sockets Error -1 occurred in Cleanup."};
    }
    void pingHost() {
        QFETCH(QString, host);
        QFETCH(int, startupResult);
        QFETCH(int, cleanupResult);
        QFETCH(int, replies);
        QFETCH(qint32, status);
        QFETCH(qint32, result);
        QFETCH(QStringList, calls);
        CallLog log;
        LoggingDialogs dialogs(log);
        FakeSocketLibrary library(log);
        library.startupResult = startupResult;
        library.cleanupResult = cleanupResult;
        FakeIcmpEcho echo(log);
        echo.replies = replies;
        echo.answer.Status = status;
        // The same 3 ms is set on failed rows, so code that returned the round trip without
        // checking for a reply would be caught.
        echo.answer.RoundTripTime = 3;
        echo.answer.DataSize = 9;

        EchoReply reply;
        QCOMPARE(PingHost({echo, library, dialogs}, host, reply), result);
        QCOMPARE(log.calls, calls);
        // The caller gets the full reply in failure too, not just the negated status in the
        // result.
        QCOMPARE(reply.Status, status);
        QCOMPARE(reply.DataSize, qint16(9));
    }

    void pingInputTest_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("passes");
        QTest::newRow("0.0.0.0") << "0.0.0.0" << false;
        QTest::newRow(".1.2.3") << ".1.2.3" << false;
        // A leading number above 0 is not enough by itself, as 10 fails where 1.2 passes.
        QTest::newRow("10") << "10" << false;
        QTest::newRow("1.2") << "1.2" << true;
        QTest::newRow("address") << "192.168.1.10" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("host name") << "myhost.example" << false;
        // The fraction counts: the text starts with 0.5, which is above 0, although the first part
        // alone is 0.
        QTest::newRow("0.5 begins with a number above 0") << "0.5.1.1" << true;
    }
    void pingInputTest() {
        QFETCH(QString, typed);
        QFETCH(bool, passes);
        QCOMPARE(PassesPingInputTest(typed), passes);
    }

    void pingingLine() {
        QCOMPARE(PingingLine(QStringLiteral("10.0.0.1")),
                 QStringLiteral("Pinging 10.0.0.1with 9 bytes of Data................."));
    }

    void panelTexts_data() {
        QTest::addColumn<qint32>("status");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<bool>("success");
        QTest::newRow("reply") << 0 << "0 [ ip success ]" << true;
        QTest::newRow("timed out") << 11010 << "11010 [ ip req timed out ]" << false;
        // Success means status 0 and nothing else, so a code without a known text is a failure.
        QTest::newRow("unknown code") << 7 << "7 [ unknown msg returned ]" << false;
    }
    void panelTexts() {
        QFETCH(qint32, status);
        QFETCH(QString, statusText);
        QFETCH(bool, success);
        EchoReply reply;
        reply.Status = status;
        // Size and time have different values, so swapped fields would show. They are expected on
        // failed rows too, because the panel prints them whatever the status.
        reply.DataSize = 9;
        reply.RoundTripTime = 12;
        const PingPanelTexts texts = PanelTexts(reply);
        QCOMPARE(texts.bytesSent, QStringLiteral("9"));
        QCOMPARE(texts.bytesRecieved, QStringLiteral("9"));
        QCOMPARE(texts.timeMs, QStringLiteral("12"));
        QCOMPARE(texts.status, statusText);
        QCOMPARE(texts.success, success);
    }

    // The order of speech and summary is reversed between the sources: a typed address speaks
    // first on success, a stored one on failure. The sentences also differ in capitals and
    // apostrophe, so the two sources can't share one text.
    void pingSentences_data() {
        QTest::addColumn<PingSource>("source");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<bool>("speaksFirst");
        QTest::newRow("typed, success")
            << PingSource::Typed << true << "Successful ping to 10.0.0.1"
            << "Pinged the server 10.0.0.1. The ping was successful" << true;
        QTest::newRow("typed, failure")
            << PingSource::Typed << false << "Unable to ping 10.0.0.1"
            << "Couldnt Ping the server 10.0.0.1. The ping was UnSuccessful" << false;
        QTest::newRow("stored, success")
            << PingSource::Stored << true << "Successful ping to 10.0.0.1"
            << "Pinged the server 10.0.0.1. The ping was Successful" << false;
        QTest::newRow("stored, failure")
            << PingSource::Stored << false << "Unable to ping 10.0.0.1"
            << "Couldn't Ping the server 10.0.0.1. The ping was UnSuccessful" << true;
    }
    void pingSentences() {
        QFETCH(PingSource, source);
        QFETCH(bool, success);
        QFETCH(QString, summary);
        QFETCH(QString, sentence);
        QFETCH(bool, speaksFirst);
        const QString address = QStringLiteral("10.0.0.1");
        // The summary depends on outcome and address only; the source matters just for the
        // sentence and the order.
        QCOMPARE(PingSummary(success, address), summary);
        QCOMPARE(PingSentence(source, success, address), sentence);
        QCOMPARE(SpeaksBeforeSummary(source, success), speaksFirst);
    }

    void icmpErrorStatus_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<qint32>("status");
        QTest::newRow("net unreachable") << 3 << 0 << 11002;
        QTest::newRow("host unreachable") << 3 << 1 << 11003;
        QTest::newRow("protocol unreachable") << 3 << 2 << 11004;
        QTest::newRow("port unreachable") << 3 << 3 << 11005;
        // Code 4 has a status of its own, packet too big, instead of joining the unreachable ones.
        QTest::newRow("fragmentation needed") << 3 << 4 << 11009;
        QTest::newRow("net unknown") << 3 << 6 << 11002;
        QTest::newRow("host prohibited") << 3 << 10 << 11003;
        // Codes 10 and 13 say that traffic is forbidden rather than that the host is missing; both
        // are folded into host unreachable.
        QTest::newRow("packet filtered") << 3 << 13 << 11003;
        QTest::newRow("source quench") << 4 << 0 << 11016;
        QTest::newRow("ttl exceeded in transit") << 11 << 0 << 11013;
        QTest::newRow("reassembly time exceeded") << 11 << 1 << 11014;
        QTest::newRow("parameter problem") << 12 << 0 << 11015;
        // 0 here means that the message decides nothing. It is also the number of the success
        // status, so a caller must not store it as the outcome of an echo.
        QTest::newRow("redirect is no verdict") << 5 << 1 << 0;
    }
    void icmpErrorStatus() {
        QFETCH(int, type);
        QFETCH(int, code);
        QFETCH(qint32, status);
        QCOMPARE(IcmpErrorStatus(type, code), status);
    }

    // What the system's ping prints, as this machine's iputils prints it in the C locale.
    void pingOutput_data() {
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<int>("replies");
        QTest::addColumn<qint32>("status");
        QTest::addColumn<QString>("from");
        QTest::addColumn<qint16>("dataSize");
        // 9(37) counts the 9 data bytes, then the same with 8 bytes of ICMP header and 20 of IP
        // header.
        const QByteArray head = "PATTERN: 0x4563686f2054686973\n"
                                "PING 10.1.1.1 (10.1.1.1) 9(37) bytes of data.\n";
        // No error is counted here and no report line comes before it; that silence is what
        // separates a timeout from the failures below.
        const QByteArray lost = "\n--- 10.1.1.1 ping statistics ---\n"
                                "1 packets transmitted, 0 received, 100% packet loss, time 0ms\n";
        const QByteArray failed = "\n--- 10.1.1.1 ping statistics ---\n1 packets transmitted, "
                                  "0 received, +1 errors, 100% packet loss, time 0ms\n";
        auto report = [&](const char* text) {
            return head + "From 10.200.0.2 icmp_seq=1 " + text + "\n" + failed;
        };
        // ping counts the ICMP header in "17 bytes", so the data size is 17 - 8 = 9. The line has
        // no time field, which is why the round trip is not among the columns.
        QTest::newRow("reply") << head + "17 bytes from 10.1.1.1: icmp_seq=1 ttl=64\n" +
                                      "\n--- 10.1.1.1 ping statistics ---\n1 packets "
                                      "transmitted, 1 received, 0% packet loss, time 0ms\n"
                               << QByteArray() << 1 << 0 << "10.1.1.1" << qint16(9);
        QTest::newRow("no reply") << head + lost << QByteArray() << 0 << 11010 << "" << qint16(0);
        QTest::newRow("net unreachable") << report("Destination Net Unreachable") << QByteArray()
                                         << 0 << 11002 << "10.200.0.2" << qint16(0);
        QTest::newRow("host unreachable") << report("Destination Host Unreachable") << QByteArray()
                                          << 0 << 11003 << "10.200.0.2" << qint16(0);
        QTest::newRow("protocol unreachable")
            << report("Destination Protocol Unreachable") << QByteArray() << 0 << 11004
            << "10.200.0.2" << qint16(0);
        QTest::newRow("port unreachable") << report("Destination Port Unreachable") << QByteArray()
                                          << 0 << 11005 << "10.200.0.2" << qint16(0);
        // The words go on after "Unreachable", so comparing the whole line with the short text
        // would miss this report.
        QTest::newRow("net unreachable for the service type")
            << report("Destination Net Unreachable for Type of Service") << QByteArray() << 0
            << 11002 << "10.200.0.2" << qint16(0);
        QTest::newRow("too big") << report("Frag needed and DF set (mtu = 1400)") << QByteArray()
                                 << 0 << 11009 << "10.200.0.2" << qint16(0);
        QTest::newRow("filtered") << report("Packet filtered") << QByteArray() << 0 << 11003
                                  << "10.200.0.2" << qint16(0);
        QTest::newRow("time exceeded") << report("Time to live exceeded") << QByteArray() << 0
                                       << 11013 << "10.200.0.2" << qint16(0);
        // ping gave up before sending: the reason is on the error stream, and with no reporter the
        // address stays 0.
        QTest::newRow("no route to the net")
            << QByteArray("PATTERN: 0x4563686f2054686973\n")
            << QByteArray("ping: connect: Network is unreachable\n") << 0 << 11002 << ""
            << qint16(0);
        QTest::newRow("no route to the host")
            << QByteArray("PATTERN: 0x4563686f2054686973\n")
            << QByteArray("ping: connect: No route to host\n") << 0 << 11003 << "" << qint16(0);
        // An error text without a status of its own becomes the general failure 11050, not a
        // timeout, since no echo was waited for.
        QTest::newRow("other failure")
            << QByteArray("PATTERN: 0x4563686f2054686973\n")
            << QByteArray("ping: connect: Invalid argument\n") << 0 << 11050 << "" << qint16(0);
    }
    void pingOutput() {
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(int, replies);
        QFETCH(qint32, status);
        QFETCH(QString, from);
        QFETCH(qint16, dataSize);
        EchoReply reply;
        // The return value counts replies, while the reason for a failure is found only in the
        // status.
        QCOMPARE(ReadPingOutput(out, err, reply), replies);
        QCOMPARE(reply.Status, status);
        QCOMPARE(reply.Address, from.isEmpty() ? 0 : DottedToAddress(from));
        QCOMPARE(reply.DataSize, dataSize);
    }
};

// Runs the slots under QCoreApplication, so the test needs no display; the dialogs are fakes.
QTEST_GUILESS_MAIN(NetHelpersTest)
#include "tst_nethelpers.moc"

#include "FakeVoice.h"
#include "SpeakerProcess.h"
#include "SpeechQueue.h"
#include "core/DurationText.h"
#include "core/Notices.h"
#include "support/TestProgram.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Generous: the machine is shared and may be slow.
constexpr int kPatienceMs = 30000;

QString configRoot(const TestProgram& program) {
    return program.dir.path() + QStringLiteral("/config");
}

// The monitor asks for a sentence, as a failed check does.
void Request(TestProgram& program, const QString& sentence) {
    Speak(program->services(), sentence);
}

QStringList commandFor(const FakeVoice& voice) {
    return {QStringLiteral("--command"), voice.program()};
}

// The "request N: sentence" lines of the speaker's output, as serial and sentence.
QList<std::pair<quint64, QString>> Requests(const QString& output) {
    static const QRegularExpression line(QStringLiteral("^request (\\d+): (.*)$"),
                                         QRegularExpression::MultilineOption);
    QList<std::pair<quint64, QString>> requests;
    for (auto it = line.globalMatch(output); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        requests.append({match.captured(1).toULongLong(), match.captured(2)});
    }
    return requests;
}

// The numbers the "missed N requests" lines give, summed.
quint64 Missed(const QString& output) {
    static const QRegularExpression line(QStringLiteral("^missed (\\d+) requests"),
                                         QRegularExpression::MultilineOption);
    quint64 missed = 0;
    for (auto it = line.globalMatch(output); it.hasNext();) {
        missed += it.next().captured(1).toULongLong();
    }
    return missed;
}

} // namespace

class SpeakerTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What was asked before the speaker started is not said; each request after is said
    // once, a repeated sentence again; the file is replaced at each write, by writes of other
    // values too, and the watch goes on.
    void speaksEachNewRequestOnce() {
        TestProgram p;
        FakeVoice voice;
        Request(p, QStringLiteral("Asked before the speaker started"));
        SpeakerProcess speaker(configRoot(p), commandFor(voice));
        QTRY_VERIFY_WITH_TIMEOUT(speaker.output().contains(QStringLiteral(" from request 1, ")),
                                 kPatienceMs);

        const QStringList sentences = {QStringLiteral("Mail is down"),
                                       QStringLiteral("Mail is down"),
                                       QStringLiteral("Web is down")};
        for (int n = 0; n < sentences.size(); ++n) {
            if (n == 1) {
                p.setMon(QStringLiteral("Lcheck0"), QStringLiteral("14/03/2026 10:00:00"));
            }
            Request(p, sentences[n]);
            // Seen before the next request replaces it: the file holds only the latest.
            QTRY_VERIFY_WITH_TIMEOUT(
                speaker.output().contains(
                    QStringLiteral("request %1: %2\n").arg(n + 2).arg(sentences[n])),
                kPatienceMs);
        }
        QTRY_COMPARE_WITH_TIMEOUT(voice.log(), FakeVoice::inTurn(sentences), kPatienceMs);
        QCOMPARE(Requests(speaker.output()).size(), sentences.size());
        QCOMPARE(speaker.errors(), QString());
    }

    // A speaker started before the monitor has ever written its settings (no folder yet)
    // says so once and takes the first request when the file appears; likewise when the
    // settings are removed while it runs.
    void waitsForTheSettingsToAppear() {
        TestProgram p;
        FakeVoice voice;
        QVERIFY(!QFileInfo::exists(configRoot(p)));
        SpeakerProcess speaker(configRoot(p), commandFor(voice));
        QTRY_VERIFY_WITH_TIMEOUT(speaker.output().contains(QStringLiteral(" from request 0, ")),
                                 kPatienceMs);

        Request(p, QStringLiteral("First warning"));
        QTRY_COMPARE_WITH_TIMEOUT(voice.said(), QStringList{QStringLiteral("First warning")},
                                  kPatienceMs);
        const QString waiting =
            QStringLiteral("tarvik-speaker: waiting for %1 to appear\n").arg(p.iniPath());
        QTRY_COMPARE_WITH_TIMEOUT(speaker.errors(), waiting, kPatienceMs);

        // Settings removed while it runs: a new file counts from 1 again.
        QVERIFY(QDir(configRoot(p)).removeRecursively());
        QTRY_COMPARE_WITH_TIMEOUT(speaker.errors(), waiting + waiting, kPatienceMs);
        Request(p, QStringLiteral("Second warning"));
        QTRY_COMPARE_WITH_TIMEOUT(
            voice.said(),
            QStringList({QStringLiteral("First warning"), QStringLiteral("Second warning")}),
            kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            speaker.output().contains(QStringLiteral("request 1: Second warning\n")), kPatienceMs);
    }

    // Requests that come while a sentence is said wait their turn, each said once, in order.
    void requestsWaitTheirTurn() {
        TestProgram p;
        FakeVoice voice;
        voice.hold();
        SpeakerProcess speaker(configRoot(p), commandFor(voice));
        QTRY_VERIFY_WITH_TIMEOUT(speaker.output().contains(QStringLiteral(" from request 0, ")),
                                 kPatienceMs);
        QStringList sentences;
        for (int n = 1; n <= 10; ++n) {
            sentences << QStringLiteral("Warning number %1").arg(n);
            Request(p, sentences.last());
            // Each one seen by the speaker before the next replaces it.
            QTRY_VERIFY_WITH_TIMEOUT(
                speaker.output().contains(
                    QStringLiteral("request %1: %2\n").arg(n).arg(sentences.last())),
                kPatienceMs);
        }
        QTRY_COMPARE_WITH_TIMEOUT(voice.log(), QStringList{"start " + sentences.first()},
                                  kPatienceMs);
        voice.release();
        QTRY_COMPARE_WITH_TIMEOUT(voice.log(), FakeVoice::inTurn(sentences), kPatienceMs);
    }

    // A voice that cannot keep up: beyond the sentences that may wait, the oldest waiting
    // one is dropped, and said so.
    void theOldestWaitingSentenceGivesWay() {
        TestProgram p;
        FakeVoice voice;
        voice.hold();
        SpeakerProcess speaker(configRoot(p), commandFor(voice));
        QTRY_VERIFY_WITH_TIMEOUT(speaker.output().contains(QStringLiteral(" from request 0, ")),
                                 kPatienceMs);
        // The first is being said while all the others wait, one more than may.
        const int requests = 2 + int(SpeechQueue::kMostWaiting);
        QStringList sentences;
        for (int n = 1; n <= requests; ++n) {
            sentences << QStringLiteral("Warning number %1").arg(n);
            Request(p, sentences.last());
            QTRY_VERIFY_WITH_TIMEOUT(
                speaker.output().contains(
                    QStringLiteral("request %1: %2\n").arg(n).arg(sentences.last())),
                kPatienceMs);
        }
        const QString dropped =
            QStringLiteral("tarvik-speaker: %1 requests are waiting; dropped request 2\n")
                .arg(SpeechQueue::kMostWaiting);
        QTRY_VERIFY_WITH_TIMEOUT(speaker.errors().contains(dropped), kPatienceMs);
        voice.release();
        sentences.removeAt(1);
        QTRY_COMPARE_WITH_TIMEOUT(voice.log(), FakeVoice::inTurn(sentences), kPatienceMs);
        QCOMPARE(speaker.errors().count(QStringLiteral("dropped")), 1);
    }

    // Requests written faster than the speaker reads: none is said before the sentence it
    // stands for was written, none twice for one serial, the last one is said, and every
    // request is accounted for, said or reported missed.
    void aBurstIsAccountedFor() {
        TestProgram p;
        FakeVoice voice;
        voice.hold();
        SpeakerProcess speaker(configRoot(p), commandFor(voice));
        QTRY_VERIFY_WITH_TIMEOUT(speaker.output().contains(QStringLiteral(" from request 0, ")),
                                 kPatienceMs);
        for (int n = 1; n <= 10; ++n) {
            Request(p, QString::number(n));
        }
        QTRY_VERIFY_WITH_TIMEOUT(speaker.output().contains(QStringLiteral("request 10: 10\n")),
                                 kPatienceMs);
        voice.release();
        const auto requests = Requests(speaker.output());
        QStringList sentences;
        quint64 serial = 0;
        for (const auto& [taken, sentence] : requests) {
            QVERIFY2(taken > serial, qPrintable(speaker.output()));
            QVERIFY2(sentence.toULongLong() >= taken, qPrintable(speaker.output()));
            serial = taken;
            sentences << sentence;
        }
        QCOMPARE(quint64(requests.size()) + Missed(speaker.output()), quint64(10));
        QTRY_COMPARE_WITH_TIMEOUT(voice.log(), FakeVoice::inTurn(sentences), kPatienceMs);
    }

    // The warning sentence rendered by espeak-ng is sound of a plausible length, in the next
    // free number of the folder.
    void writesTheWarningToAWavFile() {
        const QString soxi = QStandardPaths::findExecutable(QStringLiteral("soxi"));
        if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty() ||
            soxi.isEmpty()) {
            QSKIP("needs espeak-ng and soxi (sox)");
        }
        TestProgram p;
        QTemporaryDir wav;
        QFile earlier(wav.filePath(QStringLiteral("0003.wav")));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.close();
        SpeakerProcess speaker(configRoot(p), {QStringLiteral("--wav"), wav.path()});
        QTRY_VERIFY_WITH_TIMEOUT(speaker.output().contains(QStringLiteral(" from request 0, ")),
                                 kPatienceMs);

        const QDateTime now(QDate(2026, 3, 14), QTime(10, 0, 0));
        Request(p, WarningSentence(QStringLiteral("Mail"), QStringLiteral("14/03/2026 10:00:00"),
                                   QStringLiteral("14/03/2026 09:58:20"), now));
        const QString written = wav.filePath(QStringLiteral("0004.wav"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(written), kPatienceMs);
        QCOMPARE(QDir(wav.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("0003.wav"), QStringLiteral("0004.wav")}));

        QProcess measure;
        measure.start(soxi, {QStringLiteral("-D"), written});
        QVERIFY(measure.waitForFinished(kPatienceMs));
        bool ok = false;
        const double seconds = QString::fromUtf8(measure.readAllStandardOutput()).toDouble(&ok);
        QVERIFY2(ok && seconds > 1 && seconds < 30, qPrintable(QString::number(seconds)));
        QTRY_VERIFY_WITH_TIMEOUT(speaker.output().contains(QStringLiteral("wrote ") + written),
                                 kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(
            speaker.errors(),
            QStringLiteral("tarvik-speaker: waiting for %1 to appear\n").arg(p.iniPath()),
            kPatienceMs);
    }

    // What it needs and cannot have ends it at once with 1 (misused command lines, with 2, are
    // tested with the peer's in tst_companionoptions).
    void refusesWhatItCannotUse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("inTheWay"); // "folder", "file": what stands where it should not
        QTest::addColumn<QString>("message");
        const QStringList sayTrue = {QStringLiteral("--command"), QStringLiteral("true")};
        QTest::newRow("no such program") << QStringList{"--command", "/nonexistent/say"}
                                         << QString() << "cannot find the program /nonexistent/say";
        QTest::newRow("settings folder is a file") << sayTrue << "folder"
                                                   << "/config/Quorlin is not a folder";
        QTest::newRow("settings file is a folder") << sayTrue << "file"
                                                   << "/config/Quorlin/Quorlin.ini: it is a folder";
    }
    void refusesWhatItCannotUse() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, inTheWay);
        QFETCH(QString, message);
        QTemporaryDir root;
        const QString config = root.filePath(QStringLiteral("config"));
        if (inTheWay == QStringLiteral("folder")) {
            QVERIFY(QDir().mkpath(config));
            QFile file(config + QStringLiteral("/Quorlin"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (inTheWay == QStringLiteral("file")) {
            QVERIFY(QDir().mkpath(config + QStringLiteral("/Quorlin/Quorlin.ini")));
        }
        SpeakerProcess speaker(config, arguments);
        QVERIFY(speaker.process.waitForFinished(kPatienceMs));
        QCOMPARE(speaker.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(speaker.process.exitCode(), 1);
        const QString errors = speaker.errors();
        QVERIFY2(errors.startsWith(QStringLiteral("tarvik-speaker: ")) && errors.contains(message),
                 qPrintable(errors));
        QCOMPARE(errors.count(u'\n'), 1);
    }
};

QTEST_MAIN(SpeakerTest)
#include "tst_speaker.moc"

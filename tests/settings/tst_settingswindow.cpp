/*
 * Drives the settings window as an operator would, inside a whole test program, and checks what a
 * save does to the ini file, the log, the running state, the metrics endpoint and the history
 * database. A test first builds the program, mostly through start(), then gets the window from
 * open(), which triggers the tray menu item. Fields, boxes and messages are reached by object
 * name, and save() clicks the button and reads the outcome from the window's own label. The tests
 * share one owned program, destroyed after each of them, so a reference to the window or a field
 * is good only within its test.
 */
#include "core/EntryKeys.h"
#include "core/NumberSetting.h"
#include "history/HistoryChecks.h"
#include "history/HistoryRecorder.h"
#include "menus/MenuTestKit.h"
#include "support/MetricsHttp.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUrl>
#include <memory>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// A file that cannot be opened reads as empty, the same as a file without content.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file's lines but those of the keys named, to compare what a save must leave alone.
QByteArrayList LinesBut(const QByteArray& file, const QByteArrayList& keys) {
    // Lines are compared as raw bytes and keep their order, so comments, blank lines, section
    // headings and a changed order all count in the comparison.
    QByteArrayList kept;
    for (const QByteArray& line : file.split('\n')) {
        // The '=' belongs to the match: naming CertWarningDays drops "certwarningdays=30" in any
        // case of letters, but keeps a line whose key merely begins with that name. A line with a
        // blank before the '=' is kept too.
        const bool named = std::any_of(keys.begin(), keys.end(), [&line](const QByteArray& key) {
            return line.toLower().startsWith(key.toLower() + '=');
        });
        if (!named) {
            kept << line;
        }
    }
    return kept;
}

} // namespace

// The settings window, opened from the tray menu as the operator opens it.
class SettingsWindowTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after every test function and every data row, failed ones included.
    // Without it a settings window from the row before could still be among the top-level widgets,
    // and open() ends the run when it finds two.
    void cleanup() { program.reset(); }

    // Goes through three openings of one window object: fresh, chosen again while minimised with
    // unsaved text, and reopened after Close. The first keeps nothing to compare with, the second
    // must keep the typed 5, the third must drop it.
    void opensFromTheTrayMenuAndIsRaisedWhenChosenAgain() {
        start();
        QWidget& window = open();
        QCOMPARE(window.windowTitle(), QStringLiteral("Settings"));
        QVERIFY(window.isWindow());
        QVERIFY(!window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(window.isVisible());

        // Typed but not saved: a second choice raises the window as it stands.
        text(window, "txtServerFailuresBeforeAlarm").setText(QStringLiteral("5"));
        window.showMinimized();
        QWidget& again = open();
        // The addresses are compared, so a second window that merely looks the same would fail.
        QCOMPARE(&again, &window);
        QVERIFY(!window.isMinimized());
        QCOMPARE(text(window, "txtServerFailuresBeforeAlarm").text(), QStringLiteral("5"));

        // Closed and opened again: it reads the store anew.
        Child<QPushButton>(window, QStringLiteral("btnClose")).click();
        // Close must hide the window and not delete it: the same reference is read again after the
        // next open().
        QVERIFY(!window.isVisible());
        open();
        // Nothing was ever saved, so the field is back at 1, the threshold in use when the key is
        // absent, and the typed 5 is gone.
        QCOMPARE(text(window, "txtServerFailuresBeforeAlarm").text(), QStringLiteral("1"));
    }

    // Covers stored values that are valid but not all in their plainest spelling, such as " 12 ",
    // which shows as 12, and limits such as 0 warning days, which must not be taken for an absent
    // value.
    void fieldsShowWhatIsStored() {
        start({{MonKey::SpeechAtStart, QStringLiteral("off")},
               {MonKey::Notify, QStringLiteral("Yes")},
               {MonKey::ServerFailuresBeforeAlarm, QStringLiteral("3")},
               {MonKey::GateWayFailuresBeforeAlarm, QStringLiteral(" 12 ")},
               {MonKey::CertWarningDays, QStringLiteral("0")},
               {MonKey::HistorySummaryDays, QStringLiteral("365")},
               {MonKey::QuietHours, QStringLiteral("Mon-Sun 02:00-03:30")},
               {SlotKey(ServerField::QuietHours, 1), QStringLiteral("Sat-Sun 00:00-24:00")},
               {MonKey::MetricsListen, QStringLiteral("127.0.0.1:0")},
               {MonKey::MetricsToken, QStringLiteral("plain secret")}},
              {QStringLiteral("Intranet"), QStringLiteral("Shop")}, {QStringLiteral("Branch")});
        // Two servers and one gateway were stored, so there must be quiet-hours fields for server
        // slots 0 and 1 and for gateway slot 0, and none beyond them.
        QWidget& window = open();
        QVERIFY(!check(window, "chkSpeechAtStart").isChecked());
        QVERIFY(check(window, "chkNotify").isChecked());
        QCOMPARE(text(window, "txtServerFailuresBeforeAlarm").text(), QStringLiteral("3"));
        QCOMPARE(text(window, "txtGateWayFailuresBeforeAlarm").text(), QStringLiteral("12"));
        QCOMPARE(text(window, "txtCertWarningDays").text(), QStringLiteral("0"));
        // Absent: the value in use.
        QCOMPARE(text(window, "txtHistoryRawDays").text(), QStringLiteral("14"));
        QCOMPARE(text(window, "txtHistorySummaryDays").text(), QStringLiteral("365"));
        QCOMPARE(text(window, "txtQuietHours").text(), QStringLiteral("Mon-Sun 02:00-03:30"));
        QCOMPARE(text(window, "txtQuietHours0").text(), QString());
        QCOMPARE(text(window, "txtQuietHours1").text(), QStringLiteral("Sat-Sun 00:00-24:00"));
        QCOMPARE(text(window, "txtGateQuietHours0").text(), QString());
        // findChild gives null when no child has the name, which is how the test sees that no
        // field was made for an unused slot.
        QVERIFY(!window.findChild<QLineEdit*>(QStringLiteral("txtQuietHours2")));
        QVERIFY(!window.findChild<QLineEdit*>(QStringLiteral("txtGateQuietHours1")));
        // Each entry's row is named after it.
        const auto* form = text(window, "txtQuietHours1").parentWidget();
        // Searches the direct children of the field's parent, so the name must stand in a label
        // beside the field; a label nested in another widget would not be found.
        QVERIFY(std::any_of(form->children().begin(), form->children().end(), [](QObject* o) {
            auto* label = qobject_cast<QLabel*>(o);
            return label && label->text().contains(QStringLiteral("Shop"));
        }));
        QCOMPARE(text(window, "txtMetricsListen").text(), QStringLiteral("127.0.0.1:0"));
        // The stored token is never shown.
        QCOMPARE(text(window, "txtMetricsToken").text(), QString());
        // The stored token is "plain secret", so finding "secret" here would mean that the state
        // line gives away part of it.
        QVERIFY(!label(window, "lblMetricsTokenState").text().contains(QStringLiteral("secret")));
        QVERIFY(label(window, "lblMetricsTokenState").text().startsWith(QStringLiteral("A token")));
        for (QLabel* problem : window.findChildren<QLabel*>()) {
            // Relies on the message labels having names that end in "Problem". isHidden() asks
            // whether the label itself is hidden, whatever its parents do.
            if (problem->objectName().endsWith(QStringLiteral("Problem"))) {
                QVERIFY2(problem->isHidden(), qPrintable(problem->objectName()));
            }
        }
    }

    // A stored value that cannot be used: the message names it and what is used instead; a
    // save of other changes leaves it as it is.
    void aBadStoredValueIsShownAndLeftAlone_data() {
        // The key does double duty: it is what gets stored, and it also forms the name of the
        // message label, as in lblNotifyProblem. The message column may hold just a part of the
        // text.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown"); // the field's text, or "checked"
        QTest::addColumn<QString>("message");
        // -2 lies outside 1 to 99, so the field shows 1, the value in use, while the message
        // quotes what is stored.
        QTest::newRow("negative threshold")
            << MonKey::ServerFailuresBeforeAlarm << "-2"
            << "txtServerFailuresBeforeAlarm"
            << "1"
            << "The setting ServerFailuresBeforeAlarm=-2 is not a whole number from 1 to 99, so "
               "every failure is reported.";
        QTest::newRow("raw days too many")
            << MonKey::HistoryRawDays << "400"
            << "txtHistoryRawDays"
            << "14"
            << "The setting HistoryRawDays=400 is not a whole number from 1 to 366, so every "
               "check is kept 14 days.";
        QTest::newRow("switch") << MonKey::Notify << "sometimes"
                                << "chkNotify"
                                << "checked"
                                << "The setting Notify=sometimes is not on or off";
        // Quiet hours differ from the number rows: the field shows the unusable text itself, not a
        // value used in its place.
        QTest::newRow("quiet hours") << MonKey::QuietHours << "whenever"
                                     << "txtQuietHours"
                                     << "whenever"
                                     << "The setting QuietHours=whenever is ignored";
        QTest::newRow("unknown weekday") << MonKey::QuietHours << "Mon-Xyz 02:00-03:00"
                                         << "txtQuietHours"
                                         << "Mon-Xyz 02:00-03:00"
                                         << "The setting QuietHours=Mon-Xyz 02:00-03:00 is ignored";
        QTest::newRow("any address without a token")
            << MonKey::MetricsListen << "0.0.0.0:9617"
            << "txtMetricsListen"
            << "0.0.0.0:9617"
            << "only with a token: without one, only a loopback address is allowed. The "
               "endpoint is off.";
    }
    void aBadStoredValueIsShownAndLeftAlone() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, field);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        start({{key, stored}});
        QWidget& window = open();
        // "checked" marks the rows whose field is a box; such a field has no line edit to read.
        if (shown == QLatin1String("checked")) {
            QVERIFY(check(window, field).isChecked());
        } else {
            QCOMPARE(text(window, field).text(), shown);
        }
        QLabel& problem = label(window, QStringLiteral("lbl%1Problem").arg(key));
        QVERIFY(!problem.isHidden());
        QVERIFY2(problem.text().contains(message), qPrintable(problem.text()));
        QCOMPARE(problem.palette().color(QPalette::WindowText).red(), 190);

        // An unrelated change gives the save something to write. With -2 stored and 1 shown, a
        // save that wrote back all fields would turn -2 into 1.
        text(window, "txtCertWarningDays").setText(QStringLiteral("30"));
        QVERIFY(save(window));
        QCOMPARE(program->mon(key), stored);
        QCOMPARE(program->mon(MonKey::CertWarningDays), QStringLiteral("30"));
        // The message stays after the save, since the unusable value is still in the store.
        QVERIFY(!label(window, QStringLiteral("lbl%1Problem").arg(key)).isHidden());
    }

    // Nothing is written while a field is wrong; the field has its message and the focus.
    void aBadFieldBlocksTheSave_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("problemLabel");
        QTest::addColumn<QString>("message");
        QTest::newRow("zero failures") << "txtServerFailuresBeforeAlarm"
                                       << "0"
                                       << "lblServerFailuresBeforeAlarmProblem"
                                       << "\"0\" is not a whole number from 1 to 99.";
        QTest::newRow("words for days") << "txtHistorySummaryDays"
                                        << "two years"
                                        << "lblHistorySummaryDaysProblem"
                                        << "\"two years\" is not a whole number from 1 to 7300.";
        QTest::newRow("negative warning days") << "txtCertWarningDays"
                                               << "-1"
                                               << "lblCertWarningDaysProblem"
                                               << "from 0 to 3650";
        // The empty message leaves the wording open: every text contains the empty string, so for
        // this row the test asks just that the label is not empty.
        QTest::newRow("quiet hours of an entry") << "txtGateQuietHours0"
                                                 << "Mon-Fri 25:00-26:00"
                                                 << "lblGateQuietHours0Problem"
                                                 << "";
        QTest::newRow("listen address") << "txtMetricsListen"
                                        << "localhost"
                                        << "lblMetricsListenProblem"
                                        << "is not host:port or [v6]:port";
        // Well formed, but without a token a wide address blocks the save, just as the same
        // address already in the store is reported as unusable.
        QTest::newRow("wide address, no token") << "txtMetricsListen"
                                                << "0.0.0.0:9617"
                                                << "lblMetricsListenProblem"
                                                << "only a loopback address is allowed";
        QTest::newRow("token with a blank") << "txtMetricsToken"
                                            << "two words"
                                            << "lblMetricsTokenProblem"
                                            << "A token cannot hold blanks";
    }
    void aBadFieldBlocksTheSave() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, problemLabel);
        QFETCH(QString, message);
        // The gateway is needed for the row that types into txtGateQuietHours0, a field that
        // exists when gateway slot 0 is in use.
        start({}, {}, {QStringLiteral("Branch")});
        QWidget& window = open();
        // A good change beside the bad one: it must not reach the file until the bad field is
        // mended, so a save is all or nothing.
        text(window, "txtGateWayFailuresBeforeAlarm").setText(QStringLiteral("4"));
        text(window, field).setText(typed);
        const QByteArray before = FileBytes(program->iniPath());

        QVERIFY(!save(window));
        // Compares the whole file byte for byte, so writing even the good threshold of 4 would
        // show.
        QCOMPARE(FileBytes(program->iniPath()), before);
        QLabel& problem = label(window, problemLabel);
        QVERIFY(!problem.isHidden());
        QVERIFY2(problem.text().contains(message) && !problem.text().isEmpty(),
                 qPrintable(problem.text()));
        // Retries while events are handled, because the focus may settle later than the click that
        // asked for it.
        QTRY_COMPARE(QApplication::focusWidget(), &text(window, field));
        QVERIFY(!label(window, "lblSaveState").text().isEmpty());

        // Mended, it saves, and the message goes.
        text(window, field).clear();
        // An empty field is acceptable in all these rows, so clearing it lets the held-back
        // threshold through.
        QVERIFY(save(window));
        QVERIFY(label(window, problemLabel).isHidden());
        QCOMPARE(program->mon(MonKey::GateWayFailuresBeforeAlarm), QStringLiteral("4"));
    }

    // Only keys whose meaning changed are written; every other line of the file stays as it
    // was, untouched keys are not added, and the monitors read the new value at once.
    void aSaveWritesOnlyTheChangedKeys() {
        // "007" and the leading blanks before the quiet hours have the same meaning as the plain
        // spellings. A save that wrote back each field as shown would change those lines and fail
        // the comparison below.
        start({{MonKey::GateWayFailuresBeforeAlarm, QStringLiteral("2")},
               {MonKey::CertWarningDays, QStringLiteral("14")},
               {MonKey::Notify, QStringLiteral("off")},
               {MonKey::HistoryRawDays, QStringLiteral("007")},
               {MonKey::QuietHours, QStringLiteral("  Mon-Sun 02:00-03:30")}},
              {QStringLiteral("Intranet")});
        QFile file(program->iniPath());
        QVERIFY(file.open(QIODevice::Append));
        file.write("; kept as written\n[Other]\nKey=value\n");
        // Closing writes out what QFile still buffers; the snapshot taken next must hold the
        // appended comment and section.
        file.close();
        const QByteArray before = FileBytes(program->iniPath());

        QWidget& window = open();
        // The window is known here just as a QWidget, which has no such signal, so it is named by
        // its text and looked up at run time.
        QSignalSpy saved(&window, SIGNAL(saved(QStringList)));
        // Typed again as it was: no change.
        text(window, "txtHistoryRawDays").setText(QStringLiteral("7"));
        text(window, "txtGateWayFailuresBeforeAlarm").setText(QStringLiteral("4"));
        text(window, "txtServerFailuresBeforeAlarm").setText(QStringLiteral("3"));
        QVERIFY(save(window));

        const QByteArray after = FileBytes(program->iniPath());
        // The server threshold was not in the file before, so it is left out of the new lines
        // only. The gateway threshold was there and is left out of both. Any other added, changed
        // or moved line makes the lists differ.
        QCOMPARE(LinesBut(after, {"GateWayFailuresBeforeAlarm", "ServerFailuresBeforeAlarm"}),
                 LinesBut(before, {"GateWayFailuresBeforeAlarm"}));
        QCOMPARE(program->mon(MonKey::GateWayFailuresBeforeAlarm), QStringLiteral("4"));
        QCOMPARE(program->mon(MonKey::ServerFailuresBeforeAlarm), QStringLiteral("3"));
        QCOMPARE(saved.size(), 1);
        // The keys come with the server threshold first although the gateway one was typed first,
        // so their order does not follow the typing.
        QCOMPARE(saved[0][0].toStringList(), QStringList({MonKey::ServerFailuresBeforeAlarm,
                                                          MonKey::GateWayFailuresBeforeAlarm}));

        // A second save with nothing changed writes nothing.
        QVERIFY(save(window));
        QCOMPARE(FileBytes(program->iniPath()), after);
        QCOMPARE(label(window, "lblSaveState").text(), QStringLiteral("Nothing changed."));
    }

    // The typed token is stored as its digest, never as typed; the endpoint is restarted on
    // the new address and accepts the token at once; removing the token is one box.
    void aNewTokenIsStoredAsItsDigestAndServedAtOnce() {
        // With no address stored the endpoint is off, so whatever listens later was started by the
        // save.
        start();
        QVERIFY(!(*program)->metrics().listening());
        QWidget& window = open();
        // Port 0 lets the system pick a free port, so the real one has to be read from the
        // endpoint's address afterwards.
        text(window, "txtMetricsListen").setText(QStringLiteral("127.0.0.1:0"));
        text(window, "txtMetricsToken").setText(QStringLiteral("s3cret-token"));
        QVERIFY(save(window));

        const QString stored = program->mon(MonKey::MetricsToken);
        // The stored form is the prefix "sha256:" and the digest's 32 bytes as 64 lower-case hex
        // digits, 71 characters in all.
        QCOMPARE(
            stored,
            QStringLiteral("sha256:") +
                QString::fromLatin1(
                    QCryptographicHash::hash("s3cret-token", QCryptographicHash::Sha256).toHex()));
        // Searches the whole file, not just the key's value, so a typed token left in any other
        // place is found as well.
        QVERIFY(!FileBytes(program->iniPath()).contains("s3cret"));
        QCOMPARE(text(window, "txtMetricsToken").text(), QString());
        QVERIFY(label(window, "lblMetricsState").isHidden());
        MetricsEndpoint& metrics = (*program)->metrics();
        QVERIFY(metrics.listening());
        const quint16 port = QUrl(metrics.address()).port();
        // Now that a token is stored, a request without one is refused like one with a wrong
        // token.
        QCOMPARE(Get(port, "/metrics").status, 401);
        QCOMPARE(Get(port, "/metrics", "Authorization: Bearer s3cret-token\r\n").status, 200);
        QCOMPARE(Get(port, "/metrics", "Authorization: Bearer other\r\n").status, 401);

        check(window, "chkRemoveMetricsToken").setChecked(true);
        QVERIFY(save(window));
        QCOMPARE(program->mon(MonKey::MetricsToken), QString());
        QVERIFY(metrics.listening());
        // The port is read again, since a restart on port 0 may get another one. From here on this
        // variable hides the helper open(), which cannot be called by its plain name in the rest
        // of the test.
        const quint16 open = QUrl(metrics.address()).port();
        // With the token gone the same request without a header is answered. The endpoint may go
        // on listening because its address is loopback.
        QCOMPARE(Get(open, "/metrics").status, 200);
        QVERIFY(
            label(window, "lblMetricsTokenState").text().startsWith(QStringLiteral("No token")));

        // Off again.
        text(window, "txtMetricsListen").clear();
        QVERIFY(save(window));
        QVERIFY(!metrics.listening());
    }

    // What cannot listen is said in the window, as in the log.
    void aListenProblemIsSaidInTheWindow() {
        // Holds a loopback port for the whole test. Were it closed before the save, the endpoint
        // could take the port and there would be no problem to report.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost));
        start();
        QWidget& window = open();
        text(window, "txtMetricsListen")
            .setText(QStringLiteral("127.0.0.1:%1").arg(taken.serverPort()));
        // The save itself succeeds: the address is well formed, and a port in use shows up only
        // when the endpoint tries to listen.
        QVERIFY(save(window));
        QVERIFY(!(*program)->metrics().listening());
        QVERIFY(!label(window, "lblMetricsState").isHidden());
        QVERIFY(!label(window, "lblMetricsState").text().isEmpty());
        QVERIFY(
            program->logLines().filter(QStringLiteral("Monitoring goes on without it")).size() ==
            1);
    }

    // The stored switch sets speech at every start; the tray menu and the window change only
    // the session or only the next start.
    void speechAtStart_data() {
        // "reported" says whether the log must name the value. The unknown word "loud" is the row
        // where it does, and speech stays on.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("reported");
        QTest::newRow("absent") << "" << true << false;
        QTest::newRow("0") << "0" << false << false;
        QTest::newRow("Off") << "Off" << false << false;
        QTest::newRow("yes") << "yes" << true << false;
        QTest::newRow("unknown") << "loud" << true << true;
    }
    void speechAtStart() {
        QFETCH(QString, stored);
        QFETCH(bool, on);
        QFETCH(bool, reported);
        // This test does without start(): it calls startUp() itself, checks the result and looks
        // at the speech state right after it.
        program = std::make_unique<TestProgram>(nullptr, nullptr,
                                                SettingValues{{MonKey::SpeechAtStart, stored}});
        QVERIFY((*program)->startUp());
        QCOMPARE((*program)->state().speechOn, on);
        QCOMPARE(MenuItem(*program, QStringLiteral("mnuSpeak")).isChecked(), on);
        QCOMPARE(program->logLines().filter(QStringLiteral("SpeechAtStart=")).size(),
                 reported ? 1 : 0);

        QWidget& window = open();
        QCOMPARE(check(window, "chkSpeechAtStart").isChecked(), true && (on || reported));
        QVERIFY(label(window, "lblSpeechAtStartNote")
                    .text()
                    .contains(QStringLiteral("at the next start")));
        // Stores the opposite of the running state, so that a save which touched the session would
        // be seen. With "yes" stored, the switch is saved as off while speech stays on.
        check(window, "chkSpeechAtStart").setChecked(!on);
        QVERIFY(save(window));
        // Compares the meaning, not the word written: an unreadable value would give an empty
        // optional and fail.
        QCOMPARE(ReadSwitch(program->mon(MonKey::SpeechAtStart)), std::optional(!on));
        QCOMPARE((*program)->state().speechOn, on);

        // The menu item flips the session alone; the store must still hold what the window saved.
        MenuItem(*program, QStringLiteral("mnuSpeak")).trigger();
        QCOMPARE((*program)->state().speechOn, !on);
        QCOMPARE(ReadSwitch(program->mon(MonKey::SpeechAtStart)), std::optional(!on));
    }

    // The history keeps checks as long as the settings say, read when a round is recorded; a
    // change prunes at the next round, not a day later.
    void historyKeepingReachesThePruning_data() {
        QTest::addColumn<QString>("rawDays");
        // Counts what is left before the last round, which adds one more check. With 14 days the
        // rounds at -10 days, -5 days and an hour later give 3; with 4 days the first of them is
        // pruned, which gives 2.
        QTest::addColumn<qint64>("checksLeft");
        QTest::newRow("absent: 14 days") << "" << qint64(3);
        QTest::newRow("14 typed: no change") << "14" << qint64(3);
        QTest::newRow("bad: 14 days") << "-5" << qint64(3);
        QTest::newRow("4 days") << "4" << qint64(2);
    }
    void historyKeepingReachesThePruning() {
        QFETCH(QString, rawDays);
        QFETCH(qint64, checksLeft);
        start();
        HistoryRecorder& recorder = (*program)->historyRecorder();
        const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
        const auto round = [&recorder](const QDateTime& at) {
            // Each round holds a single check, so the rows in the table count the rounds. The
            // round carries its own time, so days pass without waiting.
            recorder.record({WebCheck(0, QStringLiteral("a"), at, true)});
        };
        round(now.addDays(-10));
        round(now.addDays(-5));
        // Finishes the first two rounds while 14 days still apply, before the setting changes.
        recorder.flush();
        // The window refuses -5, so the bad value goes straight into the store. The empty and the
        // 14 rows do go through the window, where save() also accepts that nothing changed.
        if (rawDays.startsWith(u'-')) {
            program->setMon(MonKey::HistoryRawDays, rawDays);
        } else {
            QWidget& window = open();
            text(window, "txtHistoryRawDays").setText(rawDays);
            QVERIFY(save(window));
        }
        // One hour after the last round: pruning that ran just once a day would not be due yet.
        // Four days back from here is nine days and some hours before now, so the check at -10
        // days must go and the one at -5 days must stay.
        round(now.addDays(-5).addSecs(3600));
        round(now.addDays(-5).addSecs(7200));
        recorder.flush();
        const QString file = program->dir.path() + QStringLiteral("/history.sqlite");
        QCOMPARE(QueryNumber(file, "SELECT count(*) FROM checks"), checksLeft + 1);
        // Two rounds are recorded after the bad value was stored, yet it must be logged once.
        QCOMPARE(program->logLines().filter(QStringLiteral("HistoryRawDays=")).size(),
                 rawDays.startsWith(u'-') ? 1 : 0);
    }

private:
    // The settings go in as the program is built, so they are there before it starts. The new
    // program is built before the assignment destroys an older one, so a second call in one test
    // would have both alive for a moment.
    void start(const SettingValues& stored = {}, const QStringList& servers = {},
               const QStringList& gateways = {}) {
        program = std::make_unique<TestProgram>(nullptr, nullptr, stored);
        StartWith(*program, servers, gateways);
    }

    // Looks through all top-level widgets, hidden ones included, so a window left over from an
    // earlier opening counts as a second one. It ends the run with qFatal because it must return a
    // reference, and QVERIFY cannot be used in a function that returns a value.
    QWidget& open() {
        MenuItem(*program, QStringLiteral("mnuSettings")).trigger();
        QWidget* found = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("frmSettings")) {
                if (found) {
                    qFatal("two settings windows");
                }
                found = top;
            }
        }
        if (!found) {
            qFatal("no settings window");
        }
        return *found;
    }

    // True for a save that wrote and for one that had nothing to write; a test that must tell them
    // apart reads lblSaveState itself. The label is read right after the click, so the window has
    // to finish saving within it.
    static bool save(QWidget& window) {
        Child<QPushButton>(window, QStringLiteral("btnSave")).click();
        return label(window, "lblSaveState").text() == QLatin1String("Saved.") ||
               label(window, "lblSaveState").text() == QLatin1String("Nothing changed.");
    }

    static QLineEdit& text(QWidget& window, const QString& name) {
        return Child<QLineEdit>(window, name);
    }
    static QCheckBox& check(QWidget& window, const QString& name) {
        return Child<QCheckBox>(window, name);
    }
    static QLabel& label(QWidget& window, const QString& name) {
        return Child<QLabel>(window, name);
    }

    // Owns the program under test, window included. Destroying it invalidates the references that
    // open(), text(), check() and label() gave out.
    std::unique_ptr<TestProgram> program;
};

// Creates the QApplication that the widgets need and keeps it until all tests have run; cleanup()
// has destroyed each program by then.
QTEST_MAIN(SettingsWindowTest)
#include "tst_settingswindow.moc"

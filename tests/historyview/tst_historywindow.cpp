#include "core/DateTimeText.h"
#include "historyview/FakeHistorySource.h"
#include "historyview/HistoryWindow.h"
#include "support/Child.h"
#include "support/CoreFakes.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace tarvik;
using namespace tarvik::test;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

constexpr qint64 kMail = 7;
constexpr qint64 kBranch = 12;

// Uptime figures that tell the entry and span a history was read for: 90 + entry / 10 +
// span, so that a figure on screen names the read it came from.
double Mark(qint64 entryId, HistorySpan span) {
    return 90.0 + double(entryId) / 10.0 + int(span);
}

QString MarkText(qint64 entryId, HistorySpan span) {
    return QString::number(Mark(entryId, span), 'f', 2) + QStringLiteral(" %");
}

} // namespace

// The history window driven as an operator drives it, over a history that answers from fixed
// data on the window's reading thread.
class HistoryWindowTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        source = std::make_unique<FakeHistorySource>();
        source->setEntries({
            {kMail, EntryKind::Server, QStringLiteral("http://mail.example.lan/"),
             QStringLiteral("Mail"), 1, clock.now()},
            {kBranch, EntryKind::Gateway, QStringLiteral("10.20.0.1"),
             QStringLiteral("Branch office"), 0, clock.now()},
        });
        source->setHistory([](qint64 entryId, HistorySpan span, const QDateTime&) {
            EntryHistory history;
            history.uptime.day = Mark(entryId, span);
            return history;
        });
        exports.clear();
        exportError.clear();
        failures.clear();
        askedPath = QStringLiteral("/tmp/history.csv");
        window = std::make_unique<HistoryWindow>(
            *source, [this](const QString& path, const QDateTime& since, const QDateTime& until) {
                exports.push_back({path, since, until, QThread::currentThread()});
                return exportError;
            });
        window->setClock(clock);
        window->setSavePathQuestion([this](QWidget*, const QString&) { return askedPath; });
        window->setFailureNotice(
            [this](QWidget*, const QString& text) { failures.push_back(text); });
    }

    void cleanup() {
        source->releaseAll();
        window.reset();
        // Whatever the test did, the history was never read on the window's thread.
        for (const FakeHistorySource::Call& call : source->calls()) {
            QVERIFY(call.thread != QThread::currentThread());
        }
        for (const Export& done : exports) {
            QVERIFY(done.thread != QThread::currentThread());
        }
    }

    // The window opens on the first entry over 24 hours; the selector names each entry with
    // its target and kind; each span button and each entry chosen reads that entry over that
    // span, on the reading thread, and what comes back is shown.
    void selectionAndSpansReadTheirHistory() {
        window->show();
        QTRY_COMPARE(loads(), (Loads{{kMail, HistorySpan::Day}}));
        QComboBox& entries = Child<QComboBox>(*window, QStringLiteral("cmbEntry"));
        QCOMPARE(entries.count(), 2);
        QCOMPARE(entries.itemText(0), QStringLiteral("Mail \u2014 http://mail.example.lan/ (web)"));
        QCOMPARE(entries.itemText(1), QStringLiteral("Branch office \u2014 10.20.0.1 (gateway)"));
        QTRY_COMPARE(uptime(QStringLiteral("lblUptimeDay")), MarkText(kMail, HistorySpan::Day));
        QCOMPARE(window->windowTitle(), QStringLiteral("History"));

        click(QStringLiteral("btnWeek"));
        QTRY_COMPARE(uptime(QStringLiteral("lblUptimeDay")), MarkText(kMail, HistorySpan::Week));
        entries.setCurrentIndex(1);
        QTRY_COMPARE(uptime(QStringLiteral("lblUptimeDay")), MarkText(kBranch, HistorySpan::Week));
        click(QStringLiteral("btnYear"));
        QTRY_COMPARE(uptime(QStringLiteral("lblUptimeDay")), MarkText(kBranch, HistorySpan::Year));
        click(QStringLiteral("btnMonth"));
        QTRY_COMPARE(uptime(QStringLiteral("lblUptimeDay")), MarkText(kBranch, HistorySpan::Month));
        QCOMPARE(loads(), (Loads{{kMail, HistorySpan::Day},
                                 {kMail, HistorySpan::Week},
                                 {kBranch, HistorySpan::Week},
                                 {kBranch, HistorySpan::Year},
                                 {kBranch, HistorySpan::Month}}));
        QCOMPARE(source->calls().back().now, clock.now());
        QTRY_COMPARE(Child<QLabel>(*window, QStringLiteral("lblStatus")).text(), QString());
    }

    // An entry's menu opens the window on that entry; hidden, the window reads nothing, and
    // shown again it reads the entries and its selection once.
    void showEntryOpensOnThatEntry() {
        window->showEntry(kBranch);
        QTRY_COMPARE(loads(), (Loads{{kBranch, HistorySpan::Day}}));
        QCOMPARE(Child<QComboBox>(*window, QStringLiteral("cmbEntry")).currentData().toLongLong(),
                 kBranch);
        QTRY_COMPARE(uptime(QStringLiteral("lblUptimeDay")), MarkText(kBranch, HistorySpan::Day));
        QCOMPARE(source->entryReads(), 1);

        window->hide();
        for (const QTimer* timer : window->findChildren<QTimer*>()) {
            QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));
        }
        QTest::qWait(50);
        QCOMPARE(source->calls().size(), std::size_t(2));

        clock.advance(3600);
        window->show();
        QTRY_COMPARE(loads().size(), std::size_t(2));
        QCOMPARE(loads().back(), std::pair(kBranch, HistorySpan::Day));
        QCOMPARE(source->calls().back().now, clock.now());
        QCOMPARE(source->entryReads(), 2);

        // Shown already, another entry's menu turns it to that entry.
        window->showEntry(kMail);
        QTRY_COMPARE(uptime(QStringLiteral("lblUptimeDay")), MarkText(kMail, HistorySpan::Day));
        QTest::qWait(50);
        QCOMPARE(loads().size(), std::size_t(3));
        QCOMPARE(source->entryReads(), 2);
    }

    // An entry menu knows its entry by what is stored: kind, target and name. An entry with
    // no recorded check yet leaves the window on what it showed.
    void showEntryOfFindsTheRecordedEntry() {
        window->showEntryOf(EntryKind::Gateway, QStringLiteral("10.20.0.1"),
                            QStringLiteral("Branch office"));
        QTRY_COMPARE(loads(), (Loads{{kBranch, HistorySpan::Day}}));

        window->showEntryOf(EntryKind::Server, QStringLiteral("http://mail.example.lan/"),
                            QStringLiteral("Mail"));
        QTRY_COMPARE(loads().size(), std::size_t(2));
        QCOMPARE(loads().back(), std::pair(kMail, HistorySpan::Day));

        // Same target and name, the other kind: not that entry.
        window->showEntryOf(EntryKind::Gateway, QStringLiteral("http://mail.example.lan/"),
                            QStringLiteral("Mail"));
        QTRY_COMPARE(source->entryReads(), 3);
        QTRY_COMPARE(loads().size(), std::size_t(3));
        QCOMPARE(loads().back(), std::pair(kMail, HistorySpan::Day));
    }

    // While a read runs the previous picture stays and "Loading..." shows. Asked for more
    // while it runs, the window reads only the latest selection next, and the result of the
    // read that was running is never shown.
    void aStaleResultIsDropped() {
        QSignalSpy shown(window.get(), &HistoryWindow::historyShown);
        window->show();
        QTRY_COMPARE(uptime(QStringLiteral("lblUptimeDay")), MarkText(kMail, HistorySpan::Day));
        source->hold();

        click(QStringLiteral("btnWeek"));
        QTRY_COMPARE(source->waiting(), 1);
        QCOMPARE(Child<QLabel>(*window, QStringLiteral("lblStatus")).text(),
                 QStringLiteral("Loading..."));
        QCOMPARE(uptime(QStringLiteral("lblUptimeDay")), MarkText(kMail, HistorySpan::Day));

        click(QStringLiteral("btnMonth"));
        click(QStringLiteral("btnYear"));
        Child<QComboBox>(*window, QStringLiteral("cmbEntry")).setCurrentIndex(1);
        source->release();
        QTRY_COMPARE(loads().size(), std::size_t(3));
        QTRY_COMPARE(source->waiting(), 1);
        QCOMPARE(uptime(QStringLiteral("lblUptimeDay")), MarkText(kMail, HistorySpan::Day));
        source->release();
        QTRY_COMPARE(uptime(QStringLiteral("lblUptimeDay")), MarkText(kBranch, HistorySpan::Year));
        QTRY_COMPARE(Child<QLabel>(*window, QStringLiteral("lblStatus")).text(), QString());

        QCOMPARE(loads(), (Loads{{kMail, HistorySpan::Day},
                                 {kMail, HistorySpan::Week},
                                 {kBranch, HistorySpan::Year}}));
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0][0].toLongLong(), kMail);
        QCOMPARE(shown[1][0].toLongLong(), kBranch);
        QCOMPARE(shown[1][1].value<HistorySpan>(), HistorySpan::Year);
    }

    // Each figure to two decimals, never rounded up to a full 100; a dash where the span
    // holds no check.
    void uptimeFigures_data() {
        QTest::addColumn<std::optional<double>>("figure");
        QTest::addColumn<QString>("text");
        QTest::newRow("a usual figure") << std::optional(99.95) << QStringLiteral("99.95 %");
        QTest::newRow("all up") << std::optional(100.0) << QStringLiteral("100.00 %");
        QTest::newRow("one failure in many") << std::optional(99.9999) << QStringLiteral("99.99 %");
        QTest::newRow("all down") << std::optional(0.0) << QStringLiteral("0.00 %");
        QTest::newRow("no check") << std::optional<double>() << QStringLiteral("\u2013");
    }
    void uptimeFigures() {
        QFETCH(std::optional<double>, figure);
        QFETCH(QString, text);
        // The figure for 24 hours, the next one for 7 days, none for 30 days.
        source->setHistory([figure](qint64, HistorySpan, const QDateTime&) {
            EntryHistory history;
            history.uptime.day = figure;
            history.uptime.week = 12.5;
            return history;
        });
        QSignalSpy shown(window.get(), &HistoryWindow::historyShown);
        window->show();
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(uptime(QStringLiteral("lblUptimeDay")), text);
        QCOMPARE(uptime(QStringLiteral("lblUptimeWeek")), QStringLiteral("12.50 %"));
        QCOMPARE(uptime(QStringLiteral("lblUptimeMonth")), QStringLiteral("\u2013"));
    }

    // The outages of the span, the latest first: an ongoing one says so and has lasted until
    // now; a finished one shows its end; each its length and first failure's reason.
    void outagesAreListed() {
        const QDateTime now = clock.now();
        const QDateTime earlierStart = now.addSecs(-5 * 3600);
        const QDateTime earlierEnd = earlierStart.addSecs(200);
        const QDateTime ongoingStart = now.addSecs(-3725);
        source->setHistory([=](qint64, HistorySpan, const QDateTime&) {
            EntryHistory history;
            history.outages = {
                {earlierStart, earlierEnd, 200, QStringLiteral("Connection refused"), {}, {}},
                {ongoingStart, QDateTime(), 3725, QStringLiteral("no answer"), {}, {}},
            };
            return history;
        });
        window->show();
        auto& table = Child<QTableWidget>(*window, QStringLiteral("tblOutages"));
        QTRY_COMPARE(table.rowCount(), 2);
        const QStringList rows[] = {
            {DateTimeText(ongoingStart), QStringLiteral("ongoing"), QStringLiteral("1 h 02 min"),
             QStringLiteral("no answer")},
            {DateTimeText(earlierStart), DateTimeText(earlierEnd), QStringLiteral("3 min 20 s"),
             QStringLiteral("Connection refused")},
        };
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 4; ++column) {
                QCOMPARE(table.item(row, column)->text(), rows[row][column]);
            }
        }
        QCOMPARE(Child<QLabel>(*window, QStringLiteral("lblOutages")).text(),
                 QStringLiteral("2 outages in the last 24 hours."));

        source->setHistory([](qint64, HistorySpan, const QDateTime&) { return EntryHistory{}; });
        click(QStringLiteral("btnYear"));
        QTRY_COMPARE(table.rowCount(), 0);
        QCOMPARE(Child<QLabel>(*window, QStringLiteral("lblOutages")).text(),
                 QStringLiteral("No outage in the last year."));
    }

    // Export asks for a file and hands the exporter the bounds of the span on screen, on the
    // reading thread; a failure is told with the exporter's reason; a cancelled question
    // exports nothing.
    void exportWritesTheShownSpan() {
        auto& exportButton = Child<QAbstractButton>(*window, QStringLiteral("btnExport"));
        window->show();
        click(QStringLiteral("btnWeek"));
        QTRY_COMPARE(uptime(QStringLiteral("lblUptimeDay")), MarkText(kMail, HistorySpan::Week));
        QVERIFY(exportButton.isEnabled());
        const QDateTime shownNow = source->calls().back().now;
        // The clock moves on; the export is of what is on screen.
        clock.advance(600);

        QSignalSpy finished(window.get(), &HistoryWindow::exportFinished);
        exportButton.click();
        // The exporter's records are read once the window has heard back from it.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(exports.size(), std::size_t(1));
        QCOMPARE(exports[0].path, askedPath);
        QCOMPARE(exports[0].until, shownNow);
        QCOMPARE(exports[0].since, shownNow.addDays(-7));
        QTRY_COMPARE(Child<QLabel>(*window, QStringLiteral("lblStatus")).text(),
                     QStringLiteral("Exported to history.csv"));
        QVERIFY(failures.empty());

        exportError = QStringLiteral("No space left on device");
        exportButton.click();
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(failures.size(), std::size_t(1));
        QVERIFY2(failures[0].contains(exportError), qPrintable(failures[0]));
        QVERIFY2(failures[0].contains(askedPath), qPrintable(failures[0]));
        QVERIFY(exportButton.isEnabled());

        askedPath.clear();
        exportButton.click();
        QTest::qWait(50);
        QCOMPARE(finished.size(), 2);
        QCOMPARE(exports.size(), std::size_t(2));
    }

    // When the history cannot be read, the window says why instead of showing empty charts,
    // and nothing is there to export.
    void aProblemShowsInsteadOfTheCharts_data() {
        QTest::addColumn<bool>("noEntries");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no history file")
            << true << QStringLiteral("/home/op/.local/state/Tarvik/history.db does not exist")
            << QStringLiteral(
                   "No history yet: /home/op/.local/state/Tarvik/history.db does not exist");
        QTest::newRow("unreadable")
            << false << QStringLiteral("database disk image is malformed")
            << QStringLiteral("No history yet: database disk image is malformed");
        QTest::newRow("nothing recorded")
            << true << QString() << QStringLiteral("No history yet: no check has been recorded.");
    }
    void aProblemShowsInsteadOfTheCharts() {
        QFETCH(bool, noEntries);
        QFETCH(QString, problem);
        QFETCH(QString, shown);
        if (noEntries) {
            source->setEntries({});
        }
        source->setProblem(problem);
        window->show();
        auto& label = Child<QLabel>(*window, QStringLiteral("lblProblem"));
        QTRY_VERIFY(label.isVisible());
        QCOMPARE(label.text(), shown);
        QVERIFY(!Child<QWidget>(*window, QStringLiteral("chart")).isVisible());
        QVERIFY(!Child<QWidget>(*window, QStringLiteral("tblOutages")).isVisible());
        QVERIFY(!Child<QAbstractButton>(*window, QStringLiteral("btnExport")).isEnabled());

        // Once the history reads again the charts come back at the next showing.
        source->setEntries({{kMail, EntryKind::Server, QStringLiteral("http://mail.example.lan/"),
                             QStringLiteral("Mail"), 1, clock.now()}});
        source->setProblem(QString());
        window->hide();
        window->show();
        QTRY_VERIFY(Child<QWidget>(*window, QStringLiteral("chart")).isVisible());
        QVERIFY(!label.isVisible());
    }

private:
    using Loads = std::vector<std::pair<qint64, HistorySpan>>;
    struct Export {
        QString path;
        QDateTime since;
        QDateTime until;
        QThread* thread;
    };

    Loads loads() const { return source->loads(); }
    QString uptime(const QString& name) { return Child<QLabel>(*window, name).text(); }
    void click(const QString& name) { Child<QAbstractButton>(*window, name).click(); }

    FakeClock clock;
    std::unique_ptr<FakeHistorySource> source;
    std::unique_ptr<HistoryWindow> window;
    std::vector<Export> exports;
    QString exportError;
    QString askedPath;
    std::vector<QString> failures;
};

QTEST_MAIN(HistoryWindowTest)
#include "tst_historywindow.moc"

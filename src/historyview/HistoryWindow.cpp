/*
 * Builds the history window and keeps its selection, its pictures and its export in step with a
 * loader that answers by signal. Showing the window asks for the entries; their arrival settles
 * entryId_ and asks for that entry's history, whose arrival fills the figures, the chart and the
 * table. A change of entry or span joins at the second step, through readSelection. shownBounds_
 * holds the span on screen and, with exporting_, decides whether an export may start.
 */
#include "historyview/HistoryWindow.h"

#include "core/DateTimeText.h"
#include "historyview/HistoryChart.h"
#include "historyview/HistoryLoader.h"
#include "historyview/HistoryTexts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The position of a span here is also the id of its button, so the order must match the button
// names in buildHistoryPage.
constexpr HistorySpan kSpans[] = {HistorySpan::Day, HistorySpan::Week, HistorySpan::Month,
                                  HistorySpan::Year};

QLabel* NamedLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

// A figure of the uptime box: a caption over a larger value.
QLabel* AddFigure(QGridLayout* grid, int column, const QString& caption, const QString& name) {
    auto* title = new QLabel(caption);
    QPalette quiet = title->palette();
    quiet.setColor(QPalette::WindowText, quiet.color(QPalette::PlaceholderText));
    title->setPalette(quiet);
    QLabel* value = NamedLabel(name, nullptr);
    QFont large = value->font();
    // A font sized in pixels reports a point size of -1, so it is enlarged in pixels by the same
    // factor: 15 pixels become 24.
    if (large.pointSizeF() > 0) {
        large.setPointSizeF(large.pointSizeF() * 1.6);
    } else {
        large.setPixelSize(large.pixelSize() * 8 / 5);
    }
    value->setFont(large);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Shows the dash until the first history arrives.
    value->setText(UptimeText(std::nullopt));
    grid->addWidget(title, 0, column);
    grid->addWidget(value, 1, column);
    return value;
}

QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

// The file dialog and the message box are only defaults, which the setters can replace. span_ must
// be set before buildControls runs, because the button of the current span is checked there.
HistoryWindow::HistoryWindow(HistorySource& source, ExportFunction exporter, QWidget* parent)
    : QWidget(parent, Qt::Window), exporter_(std::move(exporter)),
      askSavePath_([](QWidget* window, const QString& suggested) {
          return QFileDialog::getSaveFileName(window, tr("Export history"), suggested,
                                              tr("CSV files (*.csv);;All files (*)"));
      }),
      tellFailure_([](QWidget* window, const QString& text) {
          QMessageBox::warning(window, tr("History"), text);
      }),
      loader_(new HistoryLoader(source, this)), span_(HistorySpan::Day) {
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(tr("History"));
    buildControls();
    resize(880, 700);

    connect(loader_, &HistoryLoader::entriesRead, this, &HistoryWindow::entriesRead);
    connect(loader_, &HistoryLoader::historyRead, this, &HistoryWindow::historyRead);
    connect(loader_, &HistoryLoader::readingChanged, this, &HistoryWindow::readingChanged);
    connect(loader_, &HistoryLoader::exported, this, &HistoryWindow::exported);
}

HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::buildControls() {
    auto* layout = new QVBoxLayout(this);

    auto* entryRow = new QHBoxLayout;
    auto* entryCaption = new QLabel(tr("&Entry:"), this);
    cmbEntry_ = new QComboBox(this);
    cmbEntry_->setObjectName(QStringLiteral("cmbEntry"));
    cmbEntry_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbEntry_->setMinimumContentsLength(40);
    entryCaption->setBuddy(cmbEntry_);
    entryRow->addWidget(entryCaption);
    entryRow->addWidget(cmbEntry_, 1);
    layout->addLayout(entryRow);

    // The order of adding fixes the page numbers: 0 is the history and 1 the problem text.
    // historyRead and showProblem switch by these numbers.
    pages_ = new QStackedWidget(this);
    pages_->addWidget(buildHistoryPage());
    lblProblem_ = NamedLabel(QStringLiteral("lblProblem"), pages_);
    lblProblem_->setAlignment(Qt::AlignCenter);
    lblProblem_->setWordWrap(true);
    lblProblem_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pages_->addWidget(lblProblem_);
    layout->addWidget(pages_, 1);

    auto* bottomRow = new QHBoxLayout;
    lblStatus_ = NamedLabel(QStringLiteral("lblStatus"), this);
    QPalette quiet = lblStatus_->palette();
    quiet.setColor(QPalette::WindowText, quiet.color(QPalette::PlaceholderText));
    lblStatus_->setPalette(quiet);
    btnExport_ = new QPushButton(tr("E&xport..."), this);
    btnExport_->setObjectName(QStringLiteral("btnExport"));
    // Stays disabled until historyRead has put a span on screen, since there are no bounds to
    // export before that.
    btnExport_->setEnabled(false);
    bottomRow->addWidget(lblStatus_, 1);
    bottomRow->addWidget(btnExport_);
    layout->addLayout(bottomRow);

    // This fires for changes made in code too, which is why showEntry and entriesRead block the
    // box's signals while they set it.
    connect(cmbEntry_, &QComboBox::currentIndexChanged, this, &HistoryWindow::entryChosen);
    connect(btnExport_, &QPushButton::clicked, this, &HistoryWindow::exportClicked);
}

QWidget* HistoryWindow::buildHistoryPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* uptime = new QGroupBox(tr("Uptime"), page);
    auto* figures = new QGridLayout(uptime);
    figures->setHorizontalSpacing(32);
    lblUptimeDay_ = AddFigure(figures, 0, tr("Last 24 hours"), QStringLiteral("lblUptimeDay"));
    lblUptimeWeek_ = AddFigure(figures, 1, tr("Last 7 days"), QStringLiteral("lblUptimeWeek"));
    lblUptimeMonth_ = AddFigure(figures, 2, tr("Last 30 days"), QStringLiteral("lblUptimeMonth"));
    // An empty fourth column takes the spare width, so the three figures stay together on the
    // left.
    figures->setColumnStretch(3, 1);
    layout->addWidget(uptime);

    auto* response = new QGroupBox(tr("Response time"), page);
    auto* responseLayout = new QVBoxLayout(response);
    auto* spanRow = new QHBoxLayout;
    // A button group is exclusive by default: checking one span unchecks the one before.
    spanButtons_ = new QButtonGroup(this);
    const QString names[] = {QStringLiteral("btnDay"), QStringLiteral("btnWeek"),
                             QStringLiteral("btnMonth"), QStringLiteral("btnYear")};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(SpanName(kSpans[i]), response);
        button->setObjectName(names[i]);
        button->setCheckable(true);
        button->setChecked(kSpans[i] == span_);
        spanButtons_->addButton(button, i);
        spanRow->addWidget(button);
    }
    spanRow->addStretch(1);
    responseLayout->addLayout(spanRow);
    chart_ = new HistoryChart(response);
    chart_->setObjectName(QStringLiteral("chart"));
    responseLayout->addWidget(chart_, 1);
    layout->addWidget(response, 5);

    auto* outages = new QGroupBox(tr("Outages"), page);
    auto* outagesLayout = new QVBoxLayout(outages);
    lblOutages_ = NamedLabel(QStringLiteral("lblOutages"), outages);
    outagesLayout->addWidget(lblOutages_);
    tblOutages_ = new QTableWidget(0, 4, outages);
    tblOutages_->setObjectName(QStringLiteral("tblOutages"));
    tblOutages_->setHorizontalHeaderLabels(
        {tr("Start"), tr("End"), tr("Duration"), tr("First failure reason")});
    tblOutages_->verticalHeader()->hide();
    tblOutages_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblOutages_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblOutages_->setAlternatingRowColors(true);
    tblOutages_->setWordWrap(false);
    QHeaderView* header = tblOutages_->horizontalHeader();
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Room for a few outages before it scrolls; the chart takes what is left.
    tblOutages_->setMinimumHeight(header->sizeHint().height() +
                                  4 * tblOutages_->verticalHeader()->defaultSectionSize() +
                                  2 * tblOutages_->frameWidth());
    outagesLayout->addWidget(tblOutages_);
    layout->addWidget(outages, 2);

    connect(spanButtons_, &QButtonGroup::idClicked, this,
            [this](int id) { selectSpan(kSpans[id]); });
    return page;
}

// A hidden window only notes the id here; bringToFront then shows it, and the read of the entries
// made by showEvent picks the id up. A visible window gets no such event, so it has to start a
// read itself.
void HistoryWindow::showEntry(qint64 id) {
    entryId_ = id;
    const int index = cmbEntry_->findData(id);
    if (isVisible()) {
        if (index >= 0) {
            // Blocked so that entryChosen does not read as well. The explicit read below also
            // covers an entry that is already current, for which the box would send no signal.
            const QSignalBlocker quiet(cmbEntry_);
            cmbEntry_->setCurrentIndex(index);
            readSelection();
        } else {
            // An entry recorded since the list was read.
            loader_->readEntries();
        }
    }
    bringToFront();
}

// The identity waits in wantedEntry_ until the next list of entries arrives, where entriesRead
// turns it into an id. As in showEntry, a hidden window leaves the reading to showEvent.
void HistoryWindow::showEntryOf(EntryKind kind, const QString& target, const QString& name) {
    wantedEntry_ = EntryIdentity{kind, target, name};
    if (isVisible()) {
        loader_->readEntries();
    }
    bringToFront();
}

void HistoryWindow::bringToFront() {
    // Clears only the minimised bit, so a maximised window comes back maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    // For a hidden window this runs showEvent, so callers set the wanted entry before they come
    // here.
    show();
    raise();
    activateWindow();
}

void HistoryWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring a minimised window is not a new look: it shows what it showed.
    if (!event->spontaneous()) {
        loader_->readEntries();
    }
}

void HistoryWindow::selectSpan(HistorySpan span) {
    // The group reports a click on the button that is already checked too; that must not start
    // another read.
    if (span == span_) {
        return;
    }
    span_ = span;
    readSelection();
}

void HistoryWindow::entryChosen(int index) {
    // The box reports -1 when it has no current item.
    if (index < 0) {
        return;
    }
    entryId_ = cmbEntry_->itemData(index).toLongLong();
    readSelection();
}

// Asks for the current entry over the current span, with the clock read anew each time so that the
// span ends at the moment of asking. Without an entry it does nothing.
void HistoryWindow::readSelection() {
    if (entryId_) {
        loader_->read({*entryId_, span_, clock_->now()});
    }
}

// Rebuilds the entry list and settles the selection in this order: the entry wanted by identity,
// the one selected before, the first in the list, none. It then reads the history, or shows why
// there is none.
void HistoryWindow::entriesRead(const std::vector<HistoryEntry>& entries, const QString& problem) {
    {
        // Filling an empty box selects its first item. Unblocked, that signal would reach
        // entryChosen and overwrite entryId_ before the old selection is looked up.
        const QSignalBlocker quiet(cmbEntry_);
        cmbEntry_->clear();
        for (const HistoryEntry& entry : entries) {
            cmbEntry_->addItem(EntryLabel(entry), entry.id);
            if (wantedEntry_ && entry.kind == wantedEntry_->kind &&
                entry.target == wantedEntry_->target && entry.name == wantedEntry_->name) {
                entryId_ = entry.id;
            }
        }
        // Dropped even when nothing matched, so that a later list does not suddenly move the
        // selection.
        wantedEntry_.reset();
        int index = entryId_ ? cmbEntry_->findData(*entryId_) : -1;
        if (index < 0 && !entries.empty()) {
            index = 0;
        }
        cmbEntry_->setCurrentIndex(index);
        // The box was filled in the order of entries, so its index is valid for both.
        entryId_ = index >= 0 ? std::optional(entries[std::size_t(index)].id) : std::nullopt;
    }
    cmbEntry_->setEnabled(!entries.empty());
    // A reported problem comes before the empty list, so its own text is shown rather than the
    // general one.
    if (!problem.isEmpty()) {
        showProblem(problem);
    } else if (entries.empty()) {
        showProblem(tr("no check has been recorded."));
    } else {
        readSelection();
    }
}

void HistoryWindow::historyRead(const HistoryRequest& request, const EntryHistory& history,
                                const ChartSeries& series, const QString& problem) {
    // The operator chose another entry or span meanwhile: its own read follows.
    if (request.entryId != entryId_ || request.span != span_) {
        return;
    }
    if (!problem.isEmpty()) {
        // This hides the earlier picture as well and withdraws its bounds from export.
        showProblem(problem);
        return;
    }
    lblUptimeDay_->setText(UptimeText(history.uptime.day));
    lblUptimeWeek_->setText(UptimeText(history.uptime.week));
    lblUptimeMonth_->setText(UptimeText(history.uptime.month));

    chart_->setSeries(series);
    showOutages(history, request.span);

    // Taken from the series and not from the request, so that an export covers the bounds that
    // came with the chart.
    shownBounds_ = std::pair(series.since, series.until);
    // A new picture may arrive while an export runs; the button then waits for exported to enable
    // it.
    btnExport_->setEnabled(!exporting_);
    pages_->setCurrentIndex(0);
    Q_EMIT historyShown(request.entryId, request.span);
}

// Writes the count line and refills the table, one row for each outage. An empty history leaves
// the table without rows.
void HistoryWindow::showOutages(const EntryHistory& history, HistorySpan span) {
    const int count = int(history.outages.size());
    if (count == 0) {
        lblOutages_->setText(tr("No outage in %1.").arg(LastSpanText(span)));
    } else {
        lblOutages_->setText(count == 1
                                 ? tr("1 outage in %1.").arg(LastSpanText(span))
                                 : tr("%1 outages in %2.").arg(count).arg(LastSpanText(span)));
    }
    // Emptied first and sized once when full: a column sized to its contents while cells are
    // set measures every row again at each cell, which takes seconds for a year's outages.
    tblOutages_->setUpdatesEnabled(false);
    tblOutages_->setRowCount(0);
    tblOutages_->setRowCount(count);
    // The latest first: the one an operator looks for.
    for (int row = 0; row < count; ++row) {
        // Reads the list from its end: of three outages, rows 0, 1 and 2 take records 2, 1 and 0.
        const OutageRecord& outage = history.outages[std::size_t(count - 1 - row)];
        tblOutages_->setItem(row, 0, Cell(DateTimeText(outage.start)));
        tblOutages_->setItem(row, 1, Cell(OutageEndText(outage)));
        tblOutages_->setItem(row, 2, Cell(OutageDurationText(outage.seconds)));
        tblOutages_->setItem(row, 3, Cell(OutageReasonText(outage)));
    }
    tblOutages_->resizeColumnsToContents();
    tblOutages_->setUpdatesEnabled(true);
}

// Switches to the problem page and forgets the bounds, so that nothing can be exported while no
// history is on screen.
void HistoryWindow::showProblem(const QString& problem) {
    lblProblem_->setText(tr("No history yet: %1").arg(problem));
    pages_->setCurrentIndex(1);
    shownBounds_.reset();
    btnExport_->setEnabled(false);
}

void HistoryWindow::readingChanged(bool reading) {
    lblStatus_->setText(reading ? tr("Loading...") : QString());
}

void HistoryWindow::exportClicked() {
    if (!shownBounds_ || exporting_) {
        return;
    }
    // A copy, made before the dialog opens: the dialog runs its own event loop, in which a
    // finished read may replace shownBounds_.
    const auto [since, until] = *shownBounds_;
    // The suggested name carries the last day of the span, in the home folder.
    const QString suggested = QDir::home().filePath(
        QStringLiteral("history-%1.csv").arg(until.toString(QStringLiteral("yyyy-MM-dd"))));
    const QString path = askSavePath_(this, suggested);
    if (path.isEmpty()) {
        return;
    }
    // Set before the work is handed over and cleared in exported, so that only one export of this
    // window is under way at a time.
    exporting_ = true;
    btnExport_->setEnabled(false);
    lblStatus_->setText(tr("Exporting..."));
    loader_->exportSpan(exporter_, path, since, until);
}

void HistoryWindow::exported(const QString& path, const QString& error) {
    exporting_ = false;
    // The bounds may have gone while the export ran, if a read ended in a problem; the button then
    // stays disabled.
    btnExport_->setEnabled(shownBounds_.has_value());
    if (error.isEmpty()) {
        lblStatus_->setText(tr("Exported to %1").arg(QFileInfo(path).fileName()));
    } else {
        lblStatus_->clear();
        // The default notice returns only once it is closed, so exportFinished follows the
        // operator's answer. Both texts go into one arg call, which keeps a "%2" in the path from
        // being replaced.
        tellFailure_(this, tr("The history could not be exported to %1:\n%2").arg(path, error));
    }
    Q_EMIT exportFinished(path, error);
}

} // namespace tarvik

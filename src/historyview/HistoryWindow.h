#pragma once

#include "core/EntryKeys.h"
#include "core/platform/Clock.h"
#include "historyview/HistoryExport.h"

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace tarvik {

class HistoryChart;
class HistoryLoader;
class HistorySource;
struct ChartSeries;
struct EntryHistory;
struct HistoryEntry;
struct HistoryRequest;
enum class HistorySpan;

// The history of the monitored entries: per entry, its uptime over the last 24 hours, 7 and
// 30 days, a chart of its response times over a chosen span with its outages shaded, and the
// list of those outages; the shown span can be exported to a file. A plain window of the
// desktop's own style, not one of the monitor's own windows.
//
// Every read of the history is made on a thread of the window's own, one at a time, so the
// window opens at once and fills in as data comes; while a read runs the previous picture
// stays and "Loading..." shows, and a result for a selection no longer current is dropped.
// Nothing runs while it is hidden: each time it is shown it reads the entries and the
// selection's history once.
class HistoryWindow final : public QWidget {
    Q_OBJECT
public:
    // Asks where to write an export, starting from a suggested path; empty when cancelled.
    using SavePathQuestion = std::function<QString(QWidget* parent, const QString& suggested)>;
    // Tells the operator that something failed.
    using FailureNotice = std::function<void(QWidget* parent, const QString& text)>;

    // The source and the exporter outlive the window; both are called on its reading thread.
    HistoryWindow(HistorySource& source, ExportFunction exporter, QWidget* parent = nullptr);
    ~HistoryWindow() override;
    HistoryWindow(const HistoryWindow&) = delete;
    HistoryWindow& operator=(const HistoryWindow&) = delete;

    // Selects the entry with this id and shows the window in front, reading its history.
    void showEntry(qint64 id);
    // The same for the entry recorded under this kind, target and name; an entry with no
    // check recorded yet leaves the selection as it was.
    void showEntryOf(EntryKind kind, const QString& target, const QString& name);
    // Shows the window in front as it stood, restored if it was minimised.
    void bringToFront();

    // The desktop seams, for tests: where the time comes from (the system clock unless
    // told), the file dialog that asks where to export and the message box of a failure.
    void setClock(const Clock& clock) { clock_ = &clock; }
    void setSavePathQuestion(SavePathQuestion ask) { askSavePath_ = std::move(ask); }
    void setFailureNotice(FailureNotice notice) { tellFailure_ = std::move(notice); }

Q_SIGNALS:
    // The history of an entry over a span is on screen.
    void historyShown(qint64 entryId, tarvik::HistorySpan span);
    // An export ended; error is empty when it succeeded.
    void exportFinished(const QString& path, const QString& error);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct EntryIdentity {
        EntryKind kind;
        QString target;
        QString name;
    };

    void buildControls();
    QWidget* buildHistoryPage();
    void selectSpan(HistorySpan span);
    void entryChosen(int index);
    void readSelection();
    void entriesRead(const std::vector<HistoryEntry>& entries, const QString& problem);
    void historyRead(const HistoryRequest& request, const EntryHistory& history,
                     const ChartSeries& series, const QString& problem);
    void showOutages(const EntryHistory& history, HistorySpan span);
    void showProblem(const QString& problem);
    void readingChanged(bool reading);
    void exportClicked();
    void exported(const QString& path, const QString& error);

    ExportFunction exporter_;
    SystemClock systemClock_;
    const Clock* clock_ = &systemClock_;
    SavePathQuestion askSavePath_;
    FailureNotice tellFailure_;
    HistoryLoader* loader_ = nullptr;

    // The entry and span asked for, and the bounds of the span on screen.
    std::optional<qint64> entryId_;
    // An entry asked for by identity, found when the entries are read.
    std::optional<EntryIdentity> wantedEntry_;
    HistorySpan span_;
    std::optional<std::pair<QDateTime, QDateTime>> shownBounds_;

    QComboBox* cmbEntry_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* lblProblem_ = nullptr;
    QLabel* lblUptimeDay_ = nullptr;
    QLabel* lblUptimeWeek_ = nullptr;
    QLabel* lblUptimeMonth_ = nullptr;
    QButtonGroup* spanButtons_ = nullptr;
    HistoryChart* chart_ = nullptr;
    QLabel* lblOutages_ = nullptr;
    QTableWidget* tblOutages_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QPushButton* btnExport_ = nullptr;
    bool exporting_ = false;
};

} // namespace tarvik

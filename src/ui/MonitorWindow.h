#pragma once

#include "ui/Banner.h"
#include "ui/ManualPing.h"
#include "ui/MonitorLayout.h"
#include "ui/Shell.h"
#include "ui/StatusPanel.h"
#include "ui/WindowDrag.h"

#include <QTimer>
#include <QWidget>
#include <optional>

class QLabel;

namespace tarvik {

struct ButtonBar;
class AlarmHandling;
class EntryGrid;

// What the two monitor windows share: a borderless window in the monitors' blue, sized in
// twips and dragged by its bare surface, with a status panel refreshed once a second, a
// scrolling banner, and the Add New Server and Reset Alarms buttons. The panel and the banner
// only matter to a person looking, so their timers run while the window shows and rest while
// it is hidden; showing the window brings both to where their timers would have taken them.
class MonitorWindow : public QWidget {
    Q_OBJECT
public:
    // The status panel's once-a-second refresh.
    void tmrUpdater_Timer();
    // The banner's tick: lets queued events run, then moves the banner on.
    void tmrScroll_Timer();
    // The Add New Server button (Image1): opens the editor of the window's entry kind to add.
    void addEntryClicked();
    // The Reset Alarms button (Image2).
    void resetAlarmsClicked();
    // The Manual Ping button (Image3): pings the typed address.
    void pingClicked();
    // Ping Server of the entry menu: the selected entry's stored address.
    void pingSelectedEntry();
    // A press on the entry label of a slot: the right button selects the slot and pops the
    // entry menu; chosen or dismissed, the grid is laid anew afterwards, which is how a
    // removed entry's label disappears.
    void entryLabel_MouseDown(int slot, int button);
    // A right-button click on the bare surface pops the tray menu, so that its commands are
    // at hand also where the desktop has no tray.
    void surface_RightClick(const QPoint& globalPosition);

    virtual EntryGrid& grid() = 0;

    // Shows on the entry's label whether its checks are paused and its failure acknowledged.
    void showHandling(int slot);
    void showHandlingOfAll();

protected:
    static constexpr int kRefreshMs = 1000;
    static constexpr int kScrollMs = 50;

    MonitorWindow(Shell& shell, EntryKind kind, const QString& name, double widthTwips,
                  double heightTwips);

    // The panel of the selected entry; selected is the slot a click on a label selects.
    void setStatusPanel(StatusPanel::Rows rows, qint16& selected);
    // The title banner at its design place, from where tmrScroll moves it.
    QLabel* placeBanner(const QString& text, double left, double top, double width);
    // Hide: the window hides, or, where no tray could bring it back, goes behind the others.
    void putAway();
    // The window unloads: it hides and its banner and panel stop.
    void unloadWindow();
    // A click on the entry label of a slot.
    void selectEntry(int slot);
    void connectButtons(const ButtonBar& buttons);
    void setPingPanel(const PingPanel& panel) { ping_.setPanel(panel); }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    Shell& shell_;
    QTimer tmrUpdater_;
    QTimer tmrScroll_;
    WindowDrag drag_;

private:
    AlarmHandling& handling();

    EntryKind kind_;
    std::optional<StatusPanel> statusPanel_;
    qint16* selected_ = nullptr;
    ManualPing ping_;
    QLineEdit* txtPingThis_ = nullptr;
    void catchUpBanner();

    std::optional<Banner> banner_;
    // The steady time up to which the banner's ticks are accounted for.
    qint64 scrolledUntilMs_ = 0;
    bool unloaded_ = false;
};

} // namespace tarvik

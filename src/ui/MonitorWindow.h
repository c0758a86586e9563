#pragma once

#include "ui/Shell.h"
#include "ui/StatusPanel.h"

#include <QTimer>
#include <QWidget>
#include <optional>

namespace tarvik {

struct ButtonBar;
class EntryGrid;

// What the two monitor windows share: a borderless window in the monitors' blue, sized in
// twips, with a status panel refreshed once a second, a scrolling banner, and the Add New
// Server and Reset Alarms buttons. The panel and the banner only matter to a person looking,
// so their timers run while the window shows and rest while it is hidden; showing the window
// brings the panel up to date at once.
class MonitorWindow : public QWidget {
    Q_OBJECT
public:
    // The status panel's once-a-second refresh.
    void tmrUpdater_Timer();
    // Add New Server: opens the editor of the window's entry kind to add.
    void Image1_Click();
    // Reset Alarms.
    void Image2_Click();
    // A press on the entry label of a slot: the right button selects the slot and pops the
    // entry menu; chosen or dismissed, the grid is laid anew afterwards, which is how a
    // removed entry's label disappears.
    void entryLabel_MouseDown(int slot, int button);

    virtual EntryGrid& grid() = 0;

protected:
    static constexpr int kRefreshMs = 1000;
    static constexpr int kScrollMs = 50;

    MonitorWindow(Shell& shell, EntryKind kind, const QString& name, double widthTwips,
                  double heightTwips);

    // The panel of the selected entry; selected is the slot a click on a label selects.
    void setStatusPanel(StatusPanel::Rows rows, qint16& selected);
    // A click on the entry label of a slot.
    void selectEntry(int slot);
    void connectButtons(const ButtonBar& buttons);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    Shell& shell_;
    QTimer tmrUpdater_;
    QTimer tmrScroll_;

private:
    EntryKind kind_;
    std::optional<StatusPanel> statusPanel_;
};

} // namespace tarvik

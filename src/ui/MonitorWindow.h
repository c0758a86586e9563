#pragma once

#include <QTimer>
#include <QWidget>

namespace tarvik {

// What the two monitor windows share: a borderless window in the monitors' blue, sized in
// twips, with a status panel refreshed once a second and a scrolling banner. Both only
// matter to a person looking, so their timers run while the window shows and rest while it
// is hidden; showing the window brings the panel up to date at once.
class MonitorWindow : public QWidget {
    Q_OBJECT
public:
    // The status panel's once-a-second refresh.
    virtual void tmrUpdater_Timer() = 0;

protected:
    static constexpr int kRefreshMs = 1000;
    static constexpr int kScrollMs = 50;

    MonitorWindow(const QString& name, double widthTwips, double heightTwips);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    QTimer tmrUpdater_;
    QTimer tmrScroll_;
};

} // namespace tarvik

#pragma once

#include "web/WebCheckCycle.h"

#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <array>

class QLabel;

namespace tarvik {

class Program;

// The web server monitor and start-up window. It owns the tray icon's pictures, the web
// timers and the web check cycle.
class frmMain final : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(Program& program);

    // The start-up of the program. False when another instance runs.
    bool Load();
    // Stores the window's place for the gateway window and stops the window's work.
    void Unload();

    std::array<QLabel*, 8> lblServer{};
    QLabel* lblScroll = nullptr;

    QTimer tmrMon;
    QTimer tmrUpdater;
    QTimer tmrScroll;
    std::array<QTimer, 3> tmrAlert;
    QTimer tmrHide;

    // The tray icon's resting picture and the one it flashes to.
    std::array<QIcon, 2> imgIcon;

    qint16 intServClicked = 0;
    qint16 intBeepCount = 0;

    WebCheckCycle& webCheck() { return webCheck_; }

private:
    Program& program_;
    WebCheckCycle webCheck_;
    // The picture the tray shows from load: it looks like imgIcon[0] but is another picture,
    // so the first flash puts imgIcon[0] up and the flashing alternates from there.
    QIcon trayStartIcon_;
};

} // namespace tarvik

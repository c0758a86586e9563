#pragma once

#include "core/AlarmTimers.h"
#include "web/WebCheckCycle.h"
#include "web/WebStatusPanel.h"

#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;

namespace tarvik {

class Program;

// The web server monitor and start-up window. It owns the tray icon's pictures and events,
// the web timers, the web check cycle, the web alarm and the status panel.
class frmMain final : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(Program& program);

    // The start-up of the program. False when another instance runs.
    bool Load();
    // Stores the window's place for the gateway window and stops the window's work.
    void Unload();

    // Handlers of the window's events; the controls' signals and filters call them.
    void lblServer_Click(int index);
    void lblServer_MouseMove(int index);
    void tmrUpdater_Timer();
    void tmrAlert_Timer(int index);
    void tmrHide_Timer();
    void Image1_Click(); // Add New Server
    void Image2_Click(); // Reset Alarms
    void Image4_Click(); // Hide
    void cSysTray1_MouseDown(int button);
    void cSysTray1_MouseDblClick(int button);

    std::array<QLabel*, 8> lblServer{};
    QLabel* lblScroll = nullptr;

    // The status panel of the selected server.
    QLabel* lblMName = nullptr;
    QLabel* lblIP = nullptr;
    QLabel* lblURL = nullptr;
    QLabel* lblLastCheck = nullptr;
    QLabel* lblFailed = nullptr;
    QLabel* lblDT = nullptr;
    QLabel* lblCurrentTime = nullptr;
    QLabel* lblNextcheck = nullptr;

    // The ping panel.
    QLabel* lblPingStatus = nullptr;
    QLabel* lblBytesSent = nullptr;
    QLabel* lblBytesRecieved = nullptr;
    QLabel* lblTimeMS = nullptr;
    QLabel* lblPStats2 = nullptr;
    QLineEdit* txtPingThis = nullptr;

    // The picture buttons: Add New Server, Reset Alarms, Manual Ping, Hide.
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Image4 = nullptr;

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
    void connectControls();

    Program& program_;
    WebCheckCycle webCheck_;
    WebStatusPanel statusPanel_;
    AlarmTimers webAlarm_;
    // The picture the tray shows from load: it looks like imgIcon[0] but is another picture,
    // so the first flash puts imgIcon[0] up and the flashing alternates from there.
    QIcon trayStartIcon_;
};

} // namespace tarvik

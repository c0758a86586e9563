#pragma once

#include "core/AlarmTimers.h"
#include "gateway/GateSocket.h"
#include "gateway/GatewayAnswers.h"
#include "gateway/GatewayEvaluation.h"
#include "gateway/GatewaySendCycle.h"
#include "gateway/GatewayStatusPanel.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QToolButton;

namespace tarvik {

class Program;
class frmNewgateWay;

// The gateway monitor. Loading it starts the gateway machinery, whether it is shown or not:
// the probe rounds, the answers, their evaluation, the gateway alarm and the status panel.
class FrmGateWay final : public QWidget {
    Q_OBJECT
public:
    explicit FrmGateWay(Program& program);
    ~FrmGateWay() override;

    // Places the window where the main window last was, reads the gateway count and shows
    // the gateway labels.
    void Load();

    // Add New Server: opens the gateway editor to add an entry.
    void addNewServer();
    // Shows the gateway editor, or only raises it when it stands open already.
    frmNewgateWay& showNewGateWay();
    // The grace timer's handler: the gateway alarm may run from now on.
    void graceOver();

    GatewaySendCycle& sendCycle() { return sendCycle_; }
    GatewayAnswers& answers() { return answers_; }
    GatewayEvaluation& evaluation() { return evaluation_; }
    GatewayStatusPanel& statusPanel() { return statusPanel_; }
    AlarmTimers& alarm() { return alarm_; }

    std::array<QLabel*, 8> lblGateWay{};
    QLabel* lblScroll = nullptr;

    // Status panel of the selected gateway: captions LabelN, values lbl...
    QLabel* lblMName = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblIP = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* lblChecked = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* lblLastFail = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* lblDownTime = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* lblCurrentTime = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* lblNextCheck = nullptr;
    // Black fillers without text.
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;

    // Manual ping panel.
    QLabel* lblPingStatus = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* lblBytesSent = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* lblBytesRecieved = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* lblTimeMS = nullptr;
    QLabel* lblPStats2 = nullptr;
    QLineEdit* txtPingThis = nullptr;

    // Add New Server, Reset Alarms, Manual Ping, Hide.
    QToolButton* Image1 = nullptr;
    QToolButton* Image2 = nullptr;
    QToolButton* Image3 = nullptr;
    QToolButton* Image4 = nullptr;

    QTimer TmrCheckGateWays;
    QTimer tmrDealWithResponseCodes;
    QTimer tmrStarted;
    QTimer tmrUpdater;
    QTimer tmrScroll;
    std::array<QTimer, 3> tmrAlert2;

    GateSocket WGate;

    // False from load and from each added gateway until the grace timer fires: meanwhile an
    // answering gateway stops the gateway alarm.
    bool blnAllowAlarm = false;
    qint16 intBeepCount = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeFromSettings();

    Program& program_;
    GatewaySendCycle sendCycle_;
    GatewayAnswers answers_;
    GatewayEvaluation evaluation_;
    GatewayStatusPanel statusPanel_;
    AlarmTimers alarm_;
    QPointer<frmNewgateWay> newGateWay_;
};

} // namespace tarvik

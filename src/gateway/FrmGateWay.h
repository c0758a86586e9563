#pragma once

#include "core/AlarmTimers.h"
#include "gateway/GateSocket.h"
#include "gateway/GatewayAnswers.h"
#include "gateway/GatewayEvaluation.h"
#include "gateway/GatewaySendCycle.h"
#include "gateway/GatewayStatusPanel.h"

#include <QTimer>
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;

namespace tarvik {

class Program;

// The gateway monitor. Loading it starts the gateway machinery, whether it is shown or not:
// the probe rounds, the answers, their evaluation, the gateway alarm and the status panel.
class FrmGateWay final : public QWidget {
    Q_OBJECT
public:
    explicit FrmGateWay(Program& program);

    // Places the window where the main window last was, reads the gateway count and shows
    // the gateway labels.
    void Load();

    // Handlers of the window's events; the controls' signals and filters call them.
    void lblGateWay_Click(int index);
    void TmrCheckGateWays_Timer();
    void tmrDealWithResponseCodes_Timer();
    void tmrStarted_Timer(); // the end of the grace period
    void tmrUpdater_Timer();
    void tmrAlert2_Timer(int index);
    void WGate_DataArrival(const QByteArray& data, const QHostAddress& sender);
    void Image1_Click(); // Add New Server
    void Image2_Click(); // Reset Alarms
    void Image4_Click(); // Hide

    GatewaySendCycle& sendCycle() { return sendCycle_; }
    GatewayAnswers& answers() { return answers_; }
    GatewayEvaluation& evaluation() { return evaluation_; }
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

    // The picture buttons: Add New Server, Reset Alarms, Manual Ping, Hide.
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Image4 = nullptr;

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

private:
    void connectControls();
    void placeFromSettings();

    Program& program_;
    GatewaySendCycle sendCycle_;
    GatewayAnswers answers_;
    GatewayEvaluation evaluation_;
    GatewayStatusPanel statusPanel_;
    AlarmTimers alarm_;
};

} // namespace tarvik

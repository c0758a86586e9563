#pragma once

#include "core/Services.h"
#include "monitor/Alarm.h"
#include "monitor/AlarmHandling.h"
#include "monitor/CertificateWatch.h"
#include "monitor/CheckOutcome.h"
#include "monitor/FailureConfirmation.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace tarvik {

// The web half of the monitoring: every 50 seconds each configured web server's URL is
// fetched in slot order and the outcome stored in the slot's keys; a failure is logged,
// spoken and starts the web alarm, unless the operator acknowledged it. Paused servers are
// not fetched. It owns its timers and reports by its signal, which the
// main window paints.
class WebMonitor final : public QObject {
    Q_OBJECT
public:
    static constexpr int kCheckIntervalMs = 50000;

    explicit WebMonitor(Services services, QObject* parent = nullptr);

    // The window has loaded: the first round comes one interval later.
    void start();
    // The window unloads: every timer stops, and a round waiting on a fetch ends without
    // storing anything more.
    void stop();

    // One round of checks (the check timer "tmrMon"). A tick that comes while a round waits
    // on a fetch is skipped; the running round goes on.
    void checkRound();
    bool roundRunning() const { return running_; }

    int checkIntervalSeconds() const { return tmrMon_.interval() / 1000; }
    Alarm& alarm() { return alarm_; }
    AlarmHandling& handling() { return handling_; }

Q_SIGNALS:
    // A check of the slot failed.
    void slotFailed(int slot);
    // A round ended: what each check whose outcome was stored found. Not sent for a round
    // that stored nothing.
    void roundChecked(const tarvik::CheckRound& round);

private:
    void succeeded(int slot);
    void failed(int slot, const QString& url);
    void failedUnreported(int slot);
    void quietEnded(int slot);

    Services services_;
    FailureConfirmation confirmation_;
    CertificateWatch certificates_;
    QTimer tmrMon_;
    Alarm alarm_;
    AlarmHandling handling_;
    bool running_ = false;
    bool stopped_ = false;
};

} // namespace tarvik

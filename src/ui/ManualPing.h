#pragma once

#include "core/Services.h"
#include "core/ping/PingHost.h"
#include "core/ping/PingTexts.h"
#include "ui/MonitorLayout.h"

#include <QObject>
#include <QThreadPool>

namespace tarvik {

// The manual ping of one window's ping panel, shown on the panel and spoken. A typed address
// is tested first and refused with "Can't ping that!"; a stored one is pinged as it stands.
// The echo waits on a thread of its own, so the window goes on working meanwhile and the
// "Pinging " line shows; the outcome is written on the window's thread when it comes. One
// ping at a time: a start while one runs does nothing. The address is taken once, at the
// start, so the outcome names the address pinged whatever is typed meanwhile.
class ManualPing final : public QObject {
    Q_OBJECT
public:
    explicit ManualPing(const Services& services, QObject* parent = nullptr);
    // Waits for an echo under way; its outcome is not shown.
    ~ManualPing() override;
    ManualPing(const ManualPing&) = delete;
    ManualPing& operator=(const ManualPing&) = delete;

    void setPanel(const PingPanel& panel) { panel_ = panel; }
    void start(PingSource source, const QString& address);
    bool running() const { return running_; }
    // The window unloads: the outcome of an echo under way is not shown or spoken.
    void drop() { dropped_ = true; }

Q_SIGNALS:
    // The outcome of a ping has been shown and spoken, or dropped.
    void finished();

private:
    PingServices pingServices() const;
    void echoAnswered(int replies, const EchoReply& reply);

    const Services& services_;
    PingPanel panel_{};
    PingSource source_ = PingSource::Typed;
    QString address_;
    bool running_ = false;
    bool dropped_ = false;
    QThreadPool echoThread_;
};

} // namespace tarvik

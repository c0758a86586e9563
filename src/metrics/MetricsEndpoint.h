#pragma once

#include "core/platform/SettingsStore.h"
#include "history/SqliteHistorySource.h"
#include "metrics/HistoryUptime.h"
#include "metrics/MetricsServer.h"
#include "metrics/MetricsState.h"

#include <QObject>
#include <QString>

namespace tarvik {

class GatewayMonitor;
class WebMonitor;

// What the monitors find, served as metrics and a status page where the settings ask for it
// (MetricsListen and MetricsToken, section Mon). It follows both monitors' rounds and alarms,
// and reads the 24-hour uptime from the history through a connection of its own.
class MetricsEndpoint final : public QObject {
    Q_OBJECT
public:
    MetricsEndpoint(SettingsStore& store, WebMonitor& web, GatewayMonitor& gateways,
                    const QString& historyFile, QObject* parent = nullptr);
    ~MetricsEndpoint() override;

    // Listens as the settings say, or as told; a running server stops first. Empty when it
    // listens or is off; otherwise why it cannot, and the monitoring goes on without it.
    QString start() { return start(storedConfig()); }
    QString start(const MetricsConfig& config);
    // What the settings say now.
    MetricsConfig storedConfig() const;
    void stop() { server_.stop(); }
    bool listening() const { return server_.running(); }
    // Where it can be reached, as "http://host:port/"; empty when not listening.
    QString address() const { return server_.address(); }

    // The stored entries may have changed: entries no longer stored as they were checked are
    // dropped from what is served.
    void entriesChanged();

    const MetricsState& state() const { return state_; }

private:
    void keepStored(EntryKind kind);

    SettingsStore& store_;
    MetricsState state_;
    SqliteHistorySource history_;
    HistoryUptime uptime_;
    // Last: its thread reads everything above until it stops.
    MetricsServer server_;
};

} // namespace tarvik

#pragma once

#include "app/Platform.h"
#include "core/EventLog.h"
#include "core/Services.h"
#include "core/SharedState.h"
#include "history/HistoryKeeping.h"
#include "history/HistoryRecorder.h"
#include "metrics/MetricsEndpoint.h"
#include "monitor/GatewayMonitor.h"
#include "monitor/WebMonitor.h"

#include <optional>

namespace tarvik {

// The monitoring both modes run, with or without a desktop: the two monitors, the day's log
// and the state they share, the history they record and the metrics endpoint that serves
// what they found.
class Monitoring final {
public:
    // The platform outlives this object.
    explicit Monitoring(Platform& platform);
    Monitoring(const Monitoring&) = delete;
    Monitoring& operator=(const Monitoring&) = delete;

    Services& services() { return services_; }
    WebMonitor& web() { return web_; }
    GatewayMonitor& gateways() { return gateways_; }
    HistoryRecorder& recorder() { return recorder_; }
    MetricsEndpoint& metrics() { return metrics_; }

    // Starts the metrics endpoint as the settings say, and again whenever they have changed
    // since: at each round, and when the settings window saves. Where it cannot listen the
    // reason goes to the day's log and standard error, once for each setting, and the
    // monitoring goes on without it. Returns that reason, empty when it listens or is off.
    QString startMetrics();

private:
    EventLog eventLog_;
    SharedState state_;
    Services services_;
    HistoryKeepingReader keeping_;
    // What the endpoint was last started with, and what came of it.
    std::optional<MetricsConfig> metricsConfig_;
    QString metricsProblem_;
    // Before the monitors, whose rounds it records until they are gone.
    HistoryRecorder recorder_;
    WebMonitor web_;
    GatewayMonitor gateways_;
    // First to go: its server's thread reads what the monitors found until it stops.
    MetricsEndpoint metrics_;
};

} // namespace tarvik

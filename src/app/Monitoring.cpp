/*
 * Wires the monitors to the history recorder and the metrics endpoint. Each checked round is
 * recorded and also prompts a look at the stored metrics settings. startMetrics remembers the last
 * configuration and its outcome, so these frequent calls restart the endpoint only after a change.
 */
#include "app/Monitoring.h"

#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/Notices.h"
#include "core/NumberSetting.h"
#include "core/ProblemReport.h"

namespace tarvik {

// Members are built in the order the class declares them. The log and shared state come before the
// services that refer to them, and the services before the parts that take them.
Monitoring::Monitoring(Platform& platform)
    : eventLog_(*platform.clock, platform.logFolders),
      services_{*platform.clock,    *platform.store, eventLog_,
                *platform.beeper,   *platform.http,  *platform.dialogs,
                *platform.launcher, *platform.echo,  *platform.sockets,
                *platform.notifier, state_,          platform.programFolder},
      keeping_(*platform.store, SettingsProblemReport(services_)),
      recorder_(platform.historyFile, [this](const QString& line) { eventLog_.write(line); }),
      web_(services_), gateways_(services_),
      metrics_(*platform.store, web_, gateways_, platform.historyFile) {
    state_.speechOn = SpeechAtStart(*platform.store, SettingsProblemReport(services_));
    // Passed as a function, so the recorder can ask for the keeping settings anew instead of
    // holding one reading.
    recorder_.setKeeping([this] { return keeping_.read(); });
    QObject::connect(&web_, &WebMonitor::roundChecked, &recorder_, &HistoryRecorder::record);
    QObject::connect(&gateways_, &GatewayMonitor::roundChecked, &recorder_,
                     &HistoryRecorder::record);
    // A listen address or token changed in the file by hand is taken up without a restart,
    // once the endpoint has first been started.
    const auto metricsSettingsChanged = [this] {
        // Empty until the first startMetrics call, so rounds checked before that do not start the
        // endpoint.
        if (metricsConfig_) {
            startMetrics();
        }
    };
    QObject::connect(&web_, &WebMonitor::roundChecked, &metrics_, metricsSettingsChanged);
    QObject::connect(&gateways_, &GatewayMonitor::roundChecked, &metrics_, metricsSettingsChanged);
}

QString Monitoring::startMetrics() {
    const MetricsConfig config = metrics_.storedConfig();
    // A failed start is remembered too: an address that cannot be listened on is neither retried
    // nor reported again each round until the settings change.
    if (metricsConfig_ == config) {
        return metricsProblem_;
    }
    metricsConfig_ = config;
    metricsProblem_ = metrics_.start(config);
    if (!metricsProblem_.isEmpty()) {
        const QString line = metricsProblem_ + QStringLiteral(" Monitoring goes on without it.");
        eventLog_.write(line);
        StandardErrorReport(QStringLiteral("metrics"))(line);
    } else if (metrics_.listening()) {
        StandardErrorReport(QStringLiteral("metrics"))(
            QStringLiteral("serving %1metrics").arg(metrics_.address()));
    }
    return metricsProblem_;
}

} // namespace tarvik

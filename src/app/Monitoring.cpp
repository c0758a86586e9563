#include "app/Monitoring.h"

#include "core/ProblemReport.h"

namespace tarvik {

Monitoring::Monitoring(Platform& platform)
    : eventLog_(*platform.clock, platform.logFolders),
      services_{*platform.clock,    *platform.store, eventLog_,
                *platform.beeper,   *platform.http,  *platform.dialogs,
                *platform.launcher, *platform.echo,  *platform.sockets,
                *platform.notifier, state_,          platform.programFolder},
      recorder_(platform.historyFile, [this](const QString& line) { eventLog_.write(line); }),
      web_(services_), gateways_(services_),
      metrics_(*platform.store, web_, gateways_, platform.historyFile) {
    QObject::connect(&web_, &WebMonitor::roundChecked, &recorder_, &HistoryRecorder::record);
    QObject::connect(&gateways_, &GatewayMonitor::roundChecked, &recorder_,
                     &HistoryRecorder::record);
}

void Monitoring::startMetrics() {
    const QString problem = metrics_.start();
    if (!problem.isEmpty()) {
        const QString line = problem + QStringLiteral(" Monitoring goes on without it.");
        eventLog_.write(line);
        StandardErrorReport(QStringLiteral("metrics"))(line);
    } else if (metrics_.listening()) {
        StandardErrorReport(QStringLiteral("metrics"))(
            QStringLiteral("serving %1metrics").arg(metrics_.address()));
    }
}

} // namespace tarvik

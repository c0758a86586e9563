/*
 * Runs the monitoring under a QCoreApplication until a termination signal ends its event loop.
 * Signal handling and the one-instance claim come first, and failure of either returns 1 before
 * any monitor exists. After that the shared counts are filled, the monitors and metrics start, and
 * the same parts are stopped once the loop returns.
 */
#include "app/Headless.h"

#include "app/Monitoring.h"
#include "app/Platform.h"
#include "app/TerminationSignals.h"
#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/NumberText.h"
#include "core/ProblemReport.h"
#include "core/platform/InstanceClaim.h"
#include "monitor/EntryList.h"

#include <QCoreApplication>

namespace tarvik {

int RunHeadless(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvik"));
    const ProblemReport say = StandardErrorReport(QStringLiteral("headless"));

    TerminationSignals termination;
    if (!termination.problem().isEmpty()) {
        say(QStringLiteral("cannot catch SIGTERM: %1").arg(termination.problem()));
        return 1;
    }
    Platform platform = MakeHeadlessPlatform();
    if (!ClaimOneInstance(*platform.singleInstance, *platform.dialogs)) {
        return 1;
    }
    // Refers to the platform, so it is declared after it and destroyed before it.
    Monitoring monitoring(platform);
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &application,
                     &QCoreApplication::quit);

    // What the windows read when they load, read here once the same way.
    SettingsStore& store = *platform.store;
    SharedState& state = monitoring.services().state;
    const int servers = EntryList(store, EntryKind::Server).count();
    // The shared counts are set before the monitors start, as no window is there to fill them in.
    state.intServerCount = static_cast<qint16>(servers);
    state.intGateCount = static_cast<qint16>(ReadCount(GetMonSetting(store, MonKey::NoOfGateWays)));
    monitoring.web().start();
    monitoring.gateways().start();
    monitoring.startMetrics();
    say(QStringLiteral("monitoring %1 web servers and %2 gateways")
            .arg(servers)
            .arg(EntryList(store, EntryKind::Gateway).count()));

    const int status = QCoreApplication::exec();
    // The monitors stop before the recorder that takes their rounds.
    monitoring.web().stop();
    monitoring.gateways().stop();
    monitoring.metrics().stop();
    monitoring.recorder().stop();
    say(QStringLiteral("stopped"));
    return status;
}

} // namespace tarvik

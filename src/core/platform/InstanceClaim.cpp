/*
 * Turns the result of one claim() call into a yes or no for startup. Both refusals named here also
 * put a message before the operator, so a caller that gets false has only to stop.
 */
#include "core/platform/InstanceClaim.h"

#include "core/AppTitle.h"

#include <cstdio>

namespace tarvik {

bool ClaimOneInstance(SingleInstance& instance, Dialogs& dialogs) {
    switch (instance.claim()) {
    case SingleInstance::Claim::Acquired:
        return true;
    case SingleInstance::Claim::OtherInstance:
        dialogs.message(QStringLiteral("You are already running an instance of this application"),
                        DialogButtons::Ok, DialogIcon::None, ApplicationTitle());
        return false;
    case SingleInstance::Claim::Unavailable:
        // Without the claim two monitors could run at once and write over each other.
        std::fprintf(stderr, "tarvik: %s\n", qPrintable(instance.problem()));
        dialogs.message(QStringLiteral("Tarvik cannot make sure that it runs only once, so it "
                                       "does not start: %1")
                            .arg(instance.problem()),
                        DialogButtons::Ok, DialogIcon::Exclamation, ApplicationTitle());
        return false;
    }
    // Reached only by a value that matches no case: it counts as a refusal, so nothing but
    // Acquired lets the monitor start.
    return false;
}

} // namespace tarvik

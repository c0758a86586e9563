/*
 * Decides from the typed text alone whether a gateway may be stored, the add test building on the
 * edit test.
 */
#include "editors/GatewayEntryChecks.h"

#include <cmath>

namespace tarvik {

bool ReadsAsNumber(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

bool GatewayEditAcceptable(const QString& name, const QString& address, const QString& port) {
    return !name.isEmpty() && !address.isEmpty() && !port.isEmpty();
}

bool GatewayAddAcceptable(const QString& name, const QString& address, const QString& port) {
    return GatewayEditAcceptable(name, address, port) && ReadsAsNumber(port) &&
           address.contains(u'.');
}

} // namespace tarvik

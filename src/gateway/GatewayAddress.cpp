/*
 * Turns the port and address texts stored for a gateway into values a probe can be sent to. Both
 * functions return nothing for unusable text, so callers must test the result.
 */
#include "gateway/GatewayAddress.h"

#include <QHostInfo>
#include <QRegularExpression>
#include <cmath>

namespace tarvik {
namespace {

// Letters, digits and inner hyphens in dot-separated labels, and a last label that is not
// all digits (such a name is a mistyped address, not a host).
bool couldBeHostName(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(?=.{1,253}$)([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?\\.)*"
                       "[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?\\.?$"));
    if (!pattern.match(text).hasMatch()) {
        return false;
    }
    const QString last = text.section(u'.', -1, -1, QString::SectionSkipEmpty);
    bool numeric = false;
    last.toLongLong(&numeric);
    return !numeric;
}

} // namespace

std::optional<quint16> ProbePort(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    // Rounding comes before the range check: "65535.4" gives 65535 and passes, "0.4" gives 0 and
    // fails. The check must precede the cast, which is undefined for values outside quint16.
    const double port = std::nearbyint(value);
    if (port < 1 || port > 65535) {
        return std::nullopt;
    }
    return static_cast<quint16>(port);
}

std::optional<QHostAddress> ResolveGatewayAddress(const QString& text) {
    const QString trimmed = text.trimmed();
    const QHostAddress literal(trimmed);
    if (!literal.isNull()) {
        return literal;
    }
    if (!couldBeHostName(trimmed)) {
        return std::nullopt;
    }
    // fromName blocks the calling thread until the lookup ends.
    const QList<QHostAddress> found = QHostInfo::fromName(trimmed).addresses();
    for (const QHostAddress& address : found) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            return address;
        }
    }
    if (!found.isEmpty()) {
        return found.first();
    }
    return std::nullopt;
}

} // namespace tarvik

/*
 * Checks stored gateway text in three independent ways: as a port, as a literal address and as a
 * name to look up. Nothing is resolved here.
 */
#include "core/probe/GatewayAddress.h"

#include <QRegularExpression>
#include <cmath>

namespace tarvik {
bool CouldBeHostName(const QString& text) {
    // The lookahead limits the whole name to 253 characters; each label has 1 to 63, and one final
    // dot may follow.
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

std::optional<quint16> ProbePort(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    // 161.4 gives 161, while 0.4 rounds to 0 and is refused. The range is tested before the cast,
    // which could not hold larger values.
    const double port = std::nearbyint(value);
    if (port < 1 || port > 65535) {
        return std::nullopt;
    }
    return static_cast<quint16>(port);
}

std::optional<QHostAddress> LiteralAddress(const QString& text) {
    const QHostAddress literal(text.trimmed());
    if (literal.isNull()) {
        return std::nullopt;
    }
    return literal;
}

} // namespace tarvik

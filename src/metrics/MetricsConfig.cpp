/*
 * Checks the listen setting and turns it into an address and port, or into a message to show, and
 * makes the stored form of a token that TokenDigest recognises.
 */
#include "metrics/MetricsConfig.h"

#include <QCryptographicHash>

namespace tarvik {

std::variant<std::monostate, ListenAddress, QString> ParseListen(const MetricsConfig& config) {
    const QString listen = config.listen.trimmed();
    if (listen.isEmpty())
        return std::monostate{};
    const QString wrong =
        QStringLiteral("The metrics listen address \"%1\" is not host:port or [v6]:port.")
            .arg(listen);
    QString host;
    QString port;
    if (listen.startsWith(QLatin1Char('['))) {
        const qsizetype close = listen.indexOf(QLatin1String("]:"));
        if (close < 0)
            return wrong;
        // For "[::1]:9100" the "]:" is at 4, so the host is "::1" and the port "9100".
        host = listen.mid(1, close - 1);
        port = listen.mid(close + 2);
    } else {
        // More than one colon means an IPv6 address without brackets, where the port could not be
        // told from the address.
        const qsizetype colon = listen.lastIndexOf(QLatin1Char(':'));
        if (colon < 0 || listen.indexOf(QLatin1Char(':')) != colon)
            return wrong;
        host = listen.left(colon);
        port = listen.mid(colon + 1);
    }
    ListenAddress result;
    bool numeric = false;
    const uint number = port.toUInt(&numeric);
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        result.address = QHostAddress(QHostAddress::LocalHost);
    else if (!result.address.setAddress(host))
        return wrong;
    // Port 0 passes: the system then picks a free one.
    if (!numeric || number > 65535)
        return wrong;
    if (listen.startsWith(QLatin1Char('[')) !=
        (result.address.protocol() == QHostAddress::IPv6Protocol))
        return wrong;
    result.port = static_cast<quint16>(number);
    // Comes last because it needs the parsed address to tell loopback from the rest.
    if (config.token.trimmed().isEmpty() && !result.address.isLoopback())
        return QStringLiteral("The metrics endpoint may listen on %1 only with a token: without "
                              "one, only a loopback address is allowed.")
            .arg(listen);
    return result;
}

QString StoredTokenDigestText(const QString& token) {
    return QStringLiteral("sha256:") +
           QString::fromLatin1(
               QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace tarvik

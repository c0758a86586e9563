#pragma once

#include <QHostAddress>
#include <QString>
#include <optional>
#include <variant>

namespace tarvik {

// Where the endpoint listens ("host:port" or "[v6]:port"; empty: off) and the token every
// request must bring (empty or blank: none, which only a loopback address allows).
struct MetricsConfig {
    QString listen;
    QString token;

    bool operator==(const MetricsConfig&) const = default;
};

struct ListenAddress {
    QHostAddress address;
    quint16 port = 0;
};

// The address to listen on, or why the settings cannot be used; nothing when the endpoint is
// off.
std::variant<std::monostate, ListenAddress, QString> ParseListen(const MetricsConfig& config);

// How a token is stored so that the settings file need not hold it: "sha256:" and the hex
// digits of its SHA-256 digest, which the server compares requests with.
QString StoredTokenDigestText(const QString& token);

} // namespace tarvik

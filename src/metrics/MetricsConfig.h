#pragma once

#include <QHostAddress>
#include <QString>
#include <optional>
#include <variant>

namespace tarvik {

// Where the endpoint listens ("host:port" or "[v6]:port"; empty: off) and the token every
// request must bring (empty: none, which only a loopback address allows).
struct MetricsConfig {
    QString listen;
    QString token;
};

struct ListenAddress {
    QHostAddress address;
    quint16 port = 0;
};

// The address to listen on, or why the settings cannot be used; nothing when the endpoint is
// off.
std::variant<std::monostate, ListenAddress, QString> ParseListen(const MetricsConfig& config);

} // namespace tarvik

#pragma once

#include "metrics/HistoryUptime.h"
#include "metrics/MetricsConfig.h"
#include "metrics/MetricsState.h"

#include <QByteArray>
#include <QString>

struct MHD_Daemon;
struct MHD_Connection;

namespace tarvik {

// Serves /metrics, the status page / and /status.json from a thread of its own, so a slow or
// hostile client never holds up the event loop. Only GET and HEAD; bounded connections, time
// and request size.
class MetricsServer final {
public:
    static constexpr unsigned kConnectionLimit = 32;
    static constexpr unsigned kConnectionsPerAddress = 8;
    static constexpr unsigned kTimeoutSeconds = 10;
    // The request line and headers must fit in this.
    static constexpr size_t kRequestMemory = 16 * 1024;

    // uptime may be empty: the page then shows no uptime.
    MetricsServer(const MetricsState& state, UptimeLookup uptime);
    ~MetricsServer();
    MetricsServer(const MetricsServer&) = delete;
    MetricsServer& operator=(const MetricsServer&) = delete;

    // Starts listening as configured, after a stop; the reason it cannot, or empty. An empty
    // listen address starts nothing.
    QString start(const MetricsConfig& config);
    void stop();
    bool running() const { return daemon_ != nullptr; }
    // The port listened on, useful after asking for port 0; 0 when not running.
    quint16 port() const { return port_; }
    // Where it can be reached, as "http://host:port/"; empty when not running.
    QString address() const;

private:
    friend class MetricsRequest;

    bool authorised(MHD_Connection* connection) const;

    const MetricsState& state_;
    UptimeLookup uptime_;
    MHD_Daemon* daemon_ = nullptr;
    quint16 port_ = 0;
    QString host_;
    // The token's digest: requests are compared with it, never with the token itself.
    QByteArray tokenDigest_;
};

} // namespace tarvik

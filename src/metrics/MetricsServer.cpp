/*
 * Serves the metrics and the status page over HTTP with libmicrohttpd. start() checks the
 * settings, opens the listening socket, stores the token's digest and only then starts the
 * library's daemon, whose thread calls MetricsRequest::answer for requests. That checks access,
 * lets RouteRequest choose, builds the body from a snapshot of the shared state and queues it
 * through Send. stop() ends the thread, and both start() and the destructor call it first.
 */
#include "metrics/MetricsServer.h"

#include "metrics/Exposition.h"
#include "metrics/MetricsAccess.h"
#include "metrics/MetricsRoute.h"
#include "metrics/StatusPage.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvik {

namespace {

// All answers go through here, so the common headers are on each of them. A HEAD request takes the
// same way as a GET: the library sends the headers and leaves out the body.
MHD_Result Send(MHD_Connection* connection, unsigned status, const QByteArray& body,
                const char* contentType,
                std::initializer_list<std::pair<const char*, const char*>> headers = {}) {
    // The library copies the body, because the caller's byte array is often a temporary that is
    // gone before the answer has been sent.
    MHD_Response* response =
        MHD_create_response_from_buffer(static_cast<size_t>(body.size()),
                                        const_cast<char*>(body.constData()), MHD_RESPMEM_MUST_COPY);
    // Returning MHD_NO makes the library close the connection without an answer.
    if (!response)
        return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, contentType);
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    for (const auto& [name, value] : headers)
        MHD_add_response_header(response, name, value);
    const MHD_Result result = MHD_queue_response(connection, status, response);
    // Gives up only this function's hold on the response: the queued one is kept by the library
    // until it is sent.
    MHD_destroy_response(response);
    return result;
}

// A listening socket of our own, so that a port in use is told as such.
std::variant<int, QString> Listen(const ListenAddress& where, const QString& shown) {
    // Large enough and suitably aligned for either family; zeroed, so that the fields not set
    // below have no stray values.
    sockaddr_storage address{};
    socklen_t length = 0;
    const bool v6 = where.address.protocol() == QHostAddress::IPv6Protocol;
    if (v6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(where.port);
        const Q_IPV6ADDR bytes = where.address.toIPv6Address();
        // Qt gives the IPv6 address as bytes already in network order, so they are copied as they
        // are, whereas the IPv4 address below is a number in host order and needs htonl.
        std::memcpy(&in6->sin6_addr, &bytes, sizeof bytes);
        length = sizeof(sockaddr_in6);
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&address);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(where.port);
        in4->sin_addr.s_addr = htonl(where.address.toIPv4Address());
        length = sizeof(sockaddr_in);
    }
    const int fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return QStringLiteral("The metrics endpoint cannot open a socket: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    // Lets the endpoint listen again right after a stop, while old connections on the port are
    // still winding down.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Keeps an IPv6 socket to IPv6: listening on "::" then does not take the port for IPv4 as
    // well.
    if (v6)
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 64) != 0) {
        // Saved first, as close() may change errno.
        const int error = errno;
        close(fd);
        const QString why = error == EADDRINUSE ? QStringLiteral("the address is already in use")
                                                : QString::fromLocal8Bit(std::strerror(error));
        return QStringLiteral("The metrics endpoint cannot listen on %1: %2.").arg(shown, why);
    }
    return fd;
}

// Asks the socket itself, since a configured port of 0 says nothing about the one the system
// picked. Gives 0 when the socket cannot be asked.
quint16 BoundPort(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

} // namespace

class MetricsRequest final {
public:
    // The library calls this as a plain function, on its own thread; self is the server that
    // start() passed along with it.
    static MHD_Result answer(void* self, MHD_Connection* connection, const char* url,
                             const char* method, const char* /*version*/,
                             const char* /*uploadData*/, size_t* uploadDataSize,
                             void** requestState) {
        // Answered on the first call, which sees the headers only: a body is never read.
        *requestState = self;
        *uploadDataSize = 0;
        // Access is checked before the path is looked at, so without the token an unknown path
        // gets the same 401 as a known one. The Basic challenge makes a browser ask for a
        // password, which is where the token goes.
        return static_cast<MetricsServer*>(self)->authorised(connection)
                   ? respond(*static_cast<MetricsServer*>(self), connection, url, method)
                   : Send(connection, MHD_HTTP_UNAUTHORIZED, "Unauthorized\n",
                          "text/plain; charset=utf-8",
                          {{MHD_HTTP_HEADER_WWW_AUTHENTICATE, "Basic realm=\"Tarvik\""}});
    }

private:
    static MHD_Result respond(MetricsServer& server, MHD_Connection* connection, const char* url,
                              const char* method) {
        const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                         MHD_HTTP_HEADER_CONTENT_LENGTH);
        // The views point to text the library owns, so the head must not be kept beyond this
        // request.
        const RequestHead request{
            method, url, length ? std::optional<QByteArrayView>(length) : std::nullopt,
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                        MHD_HTTP_HEADER_TRANSFER_ENCODING) != nullptr};
        const MetricsAnswer answer = RouteRequest(request);
        switch (answer) {
        case MetricsAnswer::MethodNotAllowed:
            return Send(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "Method Not Allowed\n",
                        "text/plain; charset=utf-8", {{MHD_HTTP_HEADER_ALLOW, "GET, HEAD"}});
        case MetricsAnswer::BodyRefused:
            return Send(connection, MHD_HTTP_CONTENT_TOO_LARGE, "No request body is accepted.\n",
                        "text/plain; charset=utf-8");
        case MetricsAnswer::Metrics: {
            // The lookup gives null when the header is absent, which makes an empty view and so
            // selects the Prometheus format.
            const ExpositionFormat format = ChooseFormat(
                MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_ACCEPT));
            const QByteArray type = ContentType(format);
            return Send(connection, MHD_HTTP_OK,
                        Exposition(server.state_.snapshot(), ReadProcessFigures(), format),
                        type.constData());
        }
        case MetricsAnswer::StatusPage:
        case MetricsAnswer::StatusJson: {
            // One snapshot and one time serve the whole answer, so the rows, the alarms and the
            // ages on the page agree with each other even if a check ends meanwhile.
            const MetricsSnapshot snapshot = server.state_.snapshot();
            const QDateTime now = QDateTime::currentDateTimeUtc();
            std::vector<StatusRow> rows;
            // Without a lookup function, or without a known figure, the row's uptime is empty.
            for (const EntryMetrics& entry : snapshot.entries)
                rows.push_back({entry, server.uptime_ ? server.uptime_(entry, now) : std::nullopt});
            if (answer == MetricsAnswer::StatusJson)
                return Send(connection, MHD_HTTP_OK, StatusJson(rows, snapshot, now),
                            "application/json");
            // The page may use its own inline style and script and connect back to this server;
            // the browser loads nothing else for it.
            return Send(
                connection, MHD_HTTP_OK, StatusHtml(rows, snapshot, now),
                "text/html; charset=utf-8",
                {{"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; "
                                             "script-src 'unsafe-inline'; connect-src 'self'"}});
        }
        case MetricsAnswer::NotFound:
            break;
        }
        return Send(connection, MHD_HTTP_NOT_FOUND, "Not Found\n", "text/plain; charset=utf-8");
    }
};

MetricsServer::MetricsServer(const MetricsState& state, UptimeLookup uptime)
    : state_(state), uptime_(std::move(uptime)) {}

// The daemon's thread uses this object's members, so it must have ended before they are destroyed.
MetricsServer::~MetricsServer() {
    stop();
}

// Returns an empty text both when the server listens and when the setting is empty, which means
// off. The old server is stopped before the new settings are checked, so after a failure nothing
// is listening.
QString MetricsServer::start(const MetricsConfig& config) {
    stop();
    const auto parsed = ParseListen(config);
    if (const QString* problem = std::get_if<QString>(&parsed))
        return *problem;
    const ListenAddress* where = std::get_if<ListenAddress>(&parsed);
    if (!where)
        return {};
    const auto listening = Listen(*where, config.listen.trimmed());
    if (const QString* problem = std::get_if<QString>(&listening))
        return *problem;
    // From the daemon's start on, the socket belongs to the library, which closes it in
    // MHD_stop_daemon.
    const int fd = std::get<int>(listening);
    // Set before the daemon starts, as the first request may arrive at once and is checked against
    // it.
    tokenDigest_ = TokenDigest(config.token);
    // No error log: the library would print to stderr, and requests are the client's affair.
    daemon_ = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO, 0, nullptr, nullptr,
                               &MetricsRequest::answer, this, MHD_OPTION_LISTEN_SOCKET, fd,
                               MHD_OPTION_CONNECTION_LIMIT, kConnectionLimit,
                               MHD_OPTION_PER_IP_CONNECTION_LIMIT, kConnectionsPerAddress,
                               MHD_OPTION_CONNECTION_TIMEOUT, kTimeoutSeconds,
                               MHD_OPTION_CONNECTION_MEMORY_LIMIT, kRequestMemory, MHD_OPTION_END);
    // The socket is left to the library when it fails: it may have closed it already, and a
    // second close could hit a descriptor opened meanwhile.
    if (!daemon_)
        return QStringLiteral("The metrics endpoint cannot start its server on %1.")
            .arg(config.listen.trimmed());
    port_ = BoundPort(fd);
    // An IPv6 address needs brackets in a URL, or its colons would run into the port.
    host_ = where->address.protocol() == QHostAddress::IPv6Protocol
                ? u'[' + where->address.toString() + u']'
                : where->address.toString();
    return {};
}

QString MetricsServer::address() const {
    if (!daemon_)
        return {};
    return QStringLiteral("http://%1:%2/").arg(host_).arg(port_);
}

// May be called when nothing runs. MHD_stop_daemon waits for the library's thread to end, so after
// it no request touches this object and the members can be changed without a lock.
void MetricsServer::stop() {
    if (!daemon_)
        return;
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    port_ = 0;
}

// An absent header reads as an empty one, which is let in only when no token is set.
bool MetricsServer::authorised(MHD_Connection* connection) const {
    return GrantsAccess(
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_AUTHORIZATION),
        tokenDigest_);
}

} // namespace tarvik

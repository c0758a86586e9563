#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace tarvik {

struct FetchResult {
    bool ok = false;     // a response came; false when the fetch raised an error
    QString content;     // the response body as text
    QString error;       // why no response came
    int status = 0;      // the final response's HTTP status; 0 when none came
    qint64 totalMs = -1; // the whole fetch's time, redirects included; -1 when not measured
    // When the certificate of the server that gave the response expires (UTC): only for a
    // response over verified HTTPS.
    std::optional<QDateTime> certificateExpires = std::nullopt;
};

// A synchronous HTTP fetch: it returns once the response is complete or has failed.
// Other events of the program are handled while it waits.
class HttpFetcher {
public:
    virtual ~HttpFetcher() = default;
    virtual FetchResult fetch(const QString& url) = 0;
    // Ends a fetch in progress, which then returns a failure.
    virtual void cancel() = 0;
};

} // namespace tarvik

#pragma once

#include <QByteArrayView>
#include <optional>

namespace tarvik {

// What the server reads of a request to choose its answer.
struct RequestHead {
    QByteArrayView method;
    QByteArrayView path;                         // without the query
    std::optional<QByteArrayView> contentLength; // absent when the header was not sent
    bool transferEncoding = false;               // whether a Transfer-Encoding header was sent
};

enum class MetricsAnswer {
    Metrics,
    StatusPage,
    StatusJson,
    MethodNotAllowed,
    BodyRefused,
    NotFound
};

// The answer to a request that may be answered: only GET and HEAD are read, a request that
// brings a body is refused, and the three pages are found by their exact paths.
MetricsAnswer RouteRequest(const RequestHead& request);

} // namespace tarvik

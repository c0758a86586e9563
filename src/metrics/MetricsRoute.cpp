/*
 * Chooses the answer from the request's head alone, testing the method first, then the body, then
 * the path, so a POST with a body is told about its method.
 */
#include "metrics/MetricsRoute.h"

namespace tarvik {

MetricsAnswer RouteRequest(const RequestHead& request) {
    if (request.method != "GET" && request.method != "HEAD")
        return MetricsAnswer::MethodNotAllowed;
    // The length is compared as text: only "0" counts as no body.
    if ((request.contentLength && *request.contentLength != "0") || request.transferEncoding)
        return MetricsAnswer::BodyRefused;
    if (request.path == "/metrics")
        return MetricsAnswer::Metrics;
    if (request.path == "/")
        return MetricsAnswer::StatusPage;
    if (request.path == "/status.json")
        return MetricsAnswer::StatusJson;
    return MetricsAnswer::NotFound;
}

} // namespace tarvik

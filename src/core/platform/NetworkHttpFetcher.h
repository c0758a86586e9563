#pragma once

#include "core/platform/HttpFetcher.h"

#include <QNetworkAccessManager>
#include <QPointer>

class QNetworkReply;

namespace tarvik {

// HTTP and HTTPS fetches with QNetworkAccessManager, waited on in a local event loop.
// A fetch has kTotalTimeoutMs in all (connection, TLS and transfer); redirects are followed
// unless they lead from HTTPS to HTTP; certificates are verified; the body is read up to
// kMaxBodyBytes. A URL written without a scheme is fetched over HTTP.
class NetworkHttpFetcher final : public HttpFetcher {
public:
    static constexpr int kTotalTimeoutMs = 5000;
    static constexpr qint64 kMaxBodyBytes = 1024 * 1024;

    FetchResult OpenURL(const QString& url) override;
    void cancel() override;

private:
    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> current_;
};

// The URL to fetch for the text an operator typed; empty when it cannot be fetched over HTTP.
QUrl FetchableUrl(const QString& typed);

} // namespace tarvik

#pragma once

#include "core/platform/HttpFetcher.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace tarvik {

class CurlMulti;
struct CurlTransfer;

// HTTP and HTTPS fetches with libcurl, waited on in a local event loop. A fetch has
// kTotalTimeoutMs in all (name lookup, connection, TLS and transfer); redirects are followed,
// at most kMaxRedirects and never from HTTPS to HTTP; certificates are verified; response
// headers are read up to kMaxHeaderBytes and the body up to kMaxBodyBytes. A response counts
// only once it is whole (or its body reaches kMaxBodyBytes) within the time. Every fetch opens
// its own connection and closes it when it ends.
class CurlHttpFetcher final : public HttpFetcher {
public:
    static constexpr int kTotalTimeoutMs = 5000;
    static constexpr int kMaxRedirects = 10;
    static constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
    static constexpr qsizetype kMaxBodyBytes = 1024 * 1024;

    // `caFile` names a PEM file of the certificate authorities to trust instead of the
    // system's; empty for the system's.
    explicit CurlHttpFetcher(QString caFile = {});
    ~CurlHttpFetcher() override;

    FetchResult fetch(const QString& url) override;
    void cancel() override;

private:
    QString caFile_;
    std::unique_ptr<CurlMulti> multi_;
    QList<CurlTransfer*> active_; // more than one only when a fetch starts while another waits
};

// The URL requested for the text an operator stored: blanks around it trimmed, http:// put
// before it when it names no scheme, and whatever a request line may not carry after the host
// percent-encoded (valid %XX escapes are kept). Empty when it cannot be fetched over HTTP(S).
QString FetchableUrl(const QString& stored);

// A certificate's time as libcurl's certificate details give it with OpenSSL
// ("Mar  5 12:00:00 2027 GMT", fractions of seconds possible), in UTC. Nothing for other text.
std::optional<QDateTime> ParseCertificateTime(QByteArrayView text);

} // namespace tarvik

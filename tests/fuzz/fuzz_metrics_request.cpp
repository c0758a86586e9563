// What the metrics endpoint reads from its settings and from a scraper's request, through the
// functions its server calls. The input's fields, split at NUL bytes: the listen setting, the
// token setting, the Authorization header, the Accept header, the method, the path, and, when
// present, a Content-Length header and a Transfer-Encoding header. A listen setting is off, an
// address and port, or refused with a message; without a token only loopback is listened on;
// a request is let in only when it brings the token, and the token itself always lets it in.
#include "FuzzCheck.h"
#include "metrics/Exposition.h"
#include "metrics/MetricsAccess.h"
#include "metrics/MetricsConfig.h"
#include "metrics/MetricsRoute.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QList>
#include <algorithm>
#include <cstdint>

using namespace tarvik;

namespace {

QByteArray Field(const QList<QByteArray>& fields, qsizetype i) {
    return i < fields.size() ? fields[i] : QByteArray();
}

void CheckListen(const MetricsConfig& config) {
    const auto parsed = ParseListen(config);
    if (std::holds_alternative<std::monostate>(parsed)) {
        FUZZ_CHECK(config.listen.trimmed().isEmpty());
        return;
    }
    FUZZ_CHECK(!config.listen.trimmed().isEmpty());
    if (const QString* problem = std::get_if<QString>(&parsed)) {
        FUZZ_CHECK(!problem->isEmpty());
        return;
    }
    const ListenAddress& where = std::get<ListenAddress>(parsed);
    const bool v6 = where.address.protocol() == QHostAddress::IPv6Protocol;
    FUZZ_CHECK(v6 || where.address.protocol() == QHostAddress::IPv4Protocol);
    // A blank token is no token: it cannot be brought in a header.
    if (config.token.trimmed().isEmpty()) {
        FUZZ_CHECK(where.address.isLoopback());
    }
    // The address as the server shows it reads back as the same place.
    const QString shown = (v6 ? u'[' + where.address.toString() + u']' : where.address.toString()) +
                          u':' + QString::number(where.port);
    const auto again = ParseListen({shown, config.token});
    const ListenAddress* same = std::get_if<ListenAddress>(&again);
    FUZZ_CHECK(same != nullptr);
    FUZZ_CHECK(same->address == where.address && same->port == where.port);
}

// The secret a header brings, read apart from the server's code: after "Bearer " (any case),
// or the password of "Basic " and strict base64.
std::optional<QByteArray> SecretOf(const QByteArray& authorization) {
    const qsizetype space = authorization.indexOf(' ');
    if (space < 0) {
        return std::nullopt;
    }
    const QByteArray scheme = authorization.left(space).toLower();
    const QByteArray rest = authorization.mid(space + 1).trimmed();
    if (scheme == "bearer") {
        return rest;
    }
    if (scheme != "basic") {
        return std::nullopt;
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(rest, QByteArray::AbortOnBase64DecodingErrors);
    const qsizetype colon = decoded.decoded.indexOf(':');
    if (!decoded || colon < 0) {
        return std::nullopt;
    }
    return decoded.decoded.mid(colon + 1);
}

bool IsDigestText(const QString& token) {
    const QString text = token.trimmed();
    return text.size() == 71 && text.startsWith(QLatin1String("sha256:")) &&
           std::all_of(text.begin() + 7, text.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
                      (c >= u'A' && c <= u'F');
           });
}

// What a header line can carry: no line break, no NUL.
bool Travels(const QByteArray& value) {
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

void CheckAccess(const QString& token, const QByteArray& authorization) {
    const QByteArray digest = TokenDigest(token);
    const bool granted = GrantsAccess(authorization, digest);
    if (token.trimmed().isEmpty()) {
        FUZZ_CHECK(digest.isEmpty() && granted);
        return;
    }
    FUZZ_CHECK(digest.size() == 32);
    if (granted) {
        const auto secret = SecretOf(authorization);
        FUZZ_CHECK(secret.has_value());
        FUZZ_CHECK(QCryptographicHash::hash(*secret, QCryptographicHash::Sha256) == digest);
        if (!IsDigestText(token)) {
            FUZZ_CHECK(*secret == token.trimmed().toUtf8());
        }
    }
    // The stored digest is not itself a key.
    if (IsDigestText(token)) {
        FUZZ_CHECK(!GrantsAccess("Bearer " + token.trimmed().toUtf8(), digest));
        return;
    }
    // The token lets in, however the scheme is spelt. Blanks around it are no part of it: a
    // header's value cannot carry them.
    const QByteArray brought = token.trimmed().toUtf8();
    if (!brought.isEmpty() && Travels(brought)) {
        FUZZ_CHECK(GrantsAccess("Bearer " + brought, digest));
        FUZZ_CHECK(GrantsAccess("bEARER  " + brought, digest));
        FUZZ_CHECK(GrantsAccess("Basic " + ("prometheus:" + brought).toBase64(), digest));
        FUZZ_CHECK(!GrantsAccess("Bearer " + brought + 'x', digest));
        FUZZ_CHECK(!GrantsAccess("Basic " + brought.toBase64(), digest));
    }
}

void CheckFormat(const QByteArray& accept) {
    const ExpositionFormat format = ChooseFormat(accept);
    if (!accept.toLower().contains("application/openmetrics-text")) {
        FUZZ_CHECK(format == ExpositionFormat::Prometheus);
    }
    const QByteArray type = ContentType(format);
    FUZZ_CHECK(type.startsWith(
        format == ExpositionFormat::OpenMetrics ? "application/openmetrics-text;" : "text/plain;"));
}

void CheckRoute(const RequestHead& request) {
    const MetricsAnswer answer = RouteRequest(request);
    const bool readable = request.method == "GET" || request.method == "HEAD";
    const bool body =
        (request.contentLength && *request.contentLength != "0") || request.transferEncoding;
    FUZZ_CHECK(readable || answer == MetricsAnswer::MethodNotAllowed);
    FUZZ_CHECK(!readable || !body || answer == MetricsAnswer::BodyRefused);
    if (readable && !body) {
        const MetricsAnswer page = request.path == "/metrics"       ? MetricsAnswer::Metrics
                                   : request.path == "/"            ? MetricsAnswer::StatusPage
                                   : request.path == "/status.json" ? MetricsAnswer::StatusJson
                                                                    : MetricsAnswer::NotFound;
        FUZZ_CHECK(answer == page);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QList<QByteArray> fields =
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\0');
    const MetricsConfig config{QString::fromUtf8(Field(fields, 0)),
                               QString::fromUtf8(Field(fields, 1))};
    CheckListen(config);
    CheckAccess(config.token, Field(fields, 2));
    CheckFormat(Field(fields, 3));
    const QByteArray method = Field(fields, 4);
    const QByteArray path = Field(fields, 5);
    const QByteArray length = Field(fields, 6);
    CheckRoute({method, path,
                fields.size() > 6 ? std::optional<QByteArrayView>(length) : std::nullopt,
                fields.size() > 7});
    return 0;
}

/*
 * Fetches a typed address for a caller that waits, and returns its content as text or an error.
 * FetchableUrl turns the text into a URL; OpenURL then sends the request and runs a local event
 * loop until the reply finishes. The deadline, a full body and cancel() end the wait alike: they
 * abort the reply, whose finished signal quits the loop. Events keep running meanwhile, so a
 * handler can call cancel(), which finds the reply through current_.
 */
#include "core/platform/NetworkHttpFetcher.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tarvik {

QUrl FetchableUrl(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        return {};
    }
    // Looks for :// because QUrl would read the host in host:8080 as a scheme.
    QUrl url(text.contains(QStringLiteral("://")) ? text : QStringLiteral("http://") + text,
             QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
        return {};
    }
    return url;
}

FetchResult NetworkHttpFetcher::OpenURL(const QString& typed) {
    FetchResult result;
    const QUrl url = FetchableUrl(typed);
    if (url.isEmpty()) {
        result.error = QStringLiteral("not an HTTP address");
        return result;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);

    QNetworkReply* reply = manager_.get(request);
    current_ = reply;
    QByteArray body;
    bool truncated = false;
    bool timedOut = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        // With 1,048,000 bytes held, at most 576 more are read, so the body stops at exactly
        // 1,048,576.
        body += reply->read(kMaxBodyBytes - body.size());
        if (body.size() >= kMaxBodyBytes) {
            truncated = true; // that much is content enough
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(kTotalTimeoutMs);
    if (!reply->isFinished()) {
        loop.exec();
    }
    deadline.stop();
    current_ = nullptr;

    // Takes up bytes still buffered when the reply finished.
    if (!truncated && reply->isOpen()) {
        body += reply->read(kMaxBodyBytes - body.size());
    }
    // Any response counts, an error page included, even one cut short by the time limit:
    // only its content is looked at.
    result.ok = truncated || reply->error() == QNetworkReply::NoError ||
                reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (result.ok) {
        result.content = QString::fromUtf8(body);
    } else {
        // A cancelled fetch that had no response yet gets its text from errorString().
        result.error = timedOut ? QStringLiteral("no response within %1 ms").arg(kTotalTimeoutMs)
                                : reply->errorString();
    }
    // The manager would otherwise keep the finished reply until its own end.
    reply->deleteLater();
    return result;
}

void NetworkHttpFetcher::cancel() {
    if (current_) {
        current_->abort();
    }
}

} // namespace tarvik

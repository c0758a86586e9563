// The URL a web check fetches for the text an operator stored: whatever the text, the URL
// holds no control character, DEL or blank, and libcurl's own URL parser either refuses it or
// finds an http or https URL whose host holds none either.
#include "FuzzCheck.h"
#include "core/platform/CurlHttpFetcher.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <curl/curl.h>

namespace {

// No byte that could end or split a request or header line: C0 controls, blank, DEL. Bytes of
// UTF-8 sequences (non-ASCII hosts and paths) are all 0x80 or above, so the check is on bytes.
bool clean(const QByteArray& bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7f) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString stored =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString url = tarvik::FetchableUrl(stored);
    if (url.isEmpty()) {
        return 0;
    }
    const QByteArray bytes = url.toUtf8();
    FUZZ_CHECK(clean(bytes));
    FUZZ_CHECK(url.startsWith(QLatin1StringView("http://")) ||
               url.startsWith(QLatin1StringView("https://")));

    CURLU* parsed = curl_url();
    FUZZ_CHECK(parsed != nullptr);
    if (curl_url_set(parsed, CURLUPART_URL, bytes.constData(), 0) == CURLUE_OK) {
        char* host = nullptr;
        if (curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            FUZZ_CHECK(clean(QByteArray(host)));
            curl_free(host);
        }
    }
    curl_url_cleanup(parsed);
    return 0;
}

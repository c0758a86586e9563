#include "core/platform/CurlHttpFetcher.h"

#include "core/platform/CurlMulti.h"

#include <QByteArrayView>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <string_view>

namespace tarvik {

// The state of one fetch, from its start to its result.
struct CurlTransfer {
    std::unique_ptr<CURL, void (*)(CURL*)> easy{curl_easy_init(), &curl_easy_cleanup};
    QEventLoop loop;
    QByteArray location; // of the response whose header is being read
    QByteArray body;
    qsizetype headerBytes = 0;
    bool answered = false;   // the header of a response that is not followed came in full
    bool bodyCapped = false; // the body reached kMaxBodyBytes and was cut there
    bool headerTooLong = false;
    bool insecureRedirect = false;
    bool done = false;
    bool cancelled = false;
    CURLcode result = CURLE_OK;
    char error[CURL_ERROR_SIZE] = {};
};

namespace {

struct CurlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
    void operator()(char* text) const { curl_free(text); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlDeleter>;
using CurlText = std::unique_ptr<char, CurlDeleter>;

// What may stand as it is after the host of a URL besides letters and digits: the other
// unreserved characters and the delimiters of paths, queries and fragments.
constexpr std::string_view kKeptAsIs = "-._~!$&'()*+,;=:@/?#";

// ASCII only, whatever the locale says of other bytes.
bool IsAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// What may never stand in a URL as sent: it could end or split the request line.
bool IsControlOrBlank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' || byte == 0x7f;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Percent-encodes what a request line may not carry, keeping valid %XX escapes as they are.
QByteArray EncodeAfterHost(QByteArrayView text) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    QByteArray encoded;
    encoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool validEscape =
            c == '%' && i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2]);
        if (validEscape || IsAlnum(c) || kKeptAsIs.find(c) != kKeptAsIs.npos) {
            encoded += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += kHexDigits[byte >> 4];
            encoded += kHexDigits[byte & 0xF];
        }
    }
    return encoded;
}

QByteArray Scheme(CURLU* url) {
    char* scheme = nullptr;
    if (curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
        return {};
    }
    return QByteArray(CurlText(scheme).get());
}

// Whether following `location` from the page being read would leave HTTPS for plain HTTP.
// A location that cannot be resolved counts as leaving.
bool LeavesHttps(CURL* easy, const QByteArray& location) {
    char* current = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &current);
    CurlUrl url(curl_url());
    if (!url || !current || curl_url_set(url.get(), CURLUPART_URL, current, 0) != CURLUE_OK) {
        return true;
    }
    if (Scheme(url.get()) != "https") {
        return false;
    }
    // Resolved as libcurl resolves it when it follows.
    return curl_url_set(url.get(), CURLUPART_URL, location.constData(),
                        CURLU_URLENCODE | CURLU_ALLOW_SPACE) != CURLUE_OK ||
           Scheme(url.get()) != "https";
}

// Called with each header line of each response: interim ones, redirects and the final one.
size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
    CurlTransfer& transfer = *static_cast<CurlTransfer*>(user);
    const size_t length = size * count;
    transfer.headerBytes += static_cast<qsizetype>(length);
    if (transfer.headerBytes > CurlHttpFetcher::kMaxHeaderBytes) {
        transfer.headerTooLong = true;
        return CURL_WRITEFUNC_ERROR;
    }
    const QByteArrayView line(data, static_cast<qsizetype>(length));
    const QByteArrayView locationName("location:");
    if (line.startsWith("HTTP/")) {
        transfer.location.clear();
    } else if (line.size() > locationName.size() &&
               line.first(locationName.size()).compare(locationName, Qt::CaseInsensitive) == 0) {
        transfer.location = line.sliced(locationName.size()).trimmed().toByteArray();
    } else if (line == "\r\n" || line == "\n") {
        long status = 0;
        curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status);
        const bool interim = status >= 100 && status < 200;
        // libcurl follows any 3xx that names a location.
        const bool redirect = status >= 300 && status < 400 && !transfer.location.isEmpty();
        if (redirect && LeavesHttps(transfer.easy.get(), transfer.location)) {
            transfer.insecureRedirect = true;
            return CURL_WRITEFUNC_ERROR;
        }
        transfer.answered = transfer.answered || (!interim && !redirect);
    }
    return length;
}

// Called with the body of the final response, in pieces of at most libcurl's receive buffer.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    CurlTransfer& transfer = *static_cast<CurlTransfer*>(user);
    const qsizetype length = static_cast<qsizetype>(size * count);
    const qsizetype room = CurlHttpFetcher::kMaxBodyBytes - transfer.body.size();
    if (length > room) {
        // That much is content enough: the transfer ends here, as a whole answer.
        transfer.body.append(data, room);
        transfer.bodyCapped = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.body.append(data, length);
    return static_cast<size_t>(length);
}

void Configure(CurlTransfer& transfer, const QByteArray& url, const QString& caFile) {
    CURL* easy = transfer.easy.get();
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    // The server certificates' details cost a little at each handshake: only an HTTPS
    // address's expiry is looked at.
    if (url.startsWith("https:")) {
        curl_easy_setopt(easy, CURLOPT_CERTINFO, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(CurlHttpFetcher::kMaxRedirects));
    // Covers the whole fetch, redirects included; libcurl closes the connection when it ends.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(CurlHttpFetcher::kTotalTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, QFile::encodeName(caFile).constData());
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    // A server is checked as it answers this machine directly, whatever proxy the
    // environment names.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    // Each check opens a connection of its own and closes it when it ends: it finds out
    // whether the server takes connections now, leaves no idle socket open between rounds
    // (which servers drop anyway long before the next round) and keeps nothing from one
    // check to the next.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    // A name lookup still running at the deadline is abandoned rather than waited for.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Mozilla/5.0");
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
}

// The expiry of the leaf certificate of the last connection, when that was HTTPS. Each
// connection's handshake replaces the details of the one before, so after redirects they are
// those of the server that answered.
std::optional<QDateTime> CertificateExpires(CURL* easy) {
    char* effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    CurlUrl url(curl_url());
    if (!url || !effective || curl_url_set(url.get(), CURLUPART_URL, effective, 0) != CURLUE_OK ||
        Scheme(url.get()) != "https") {
        return std::nullopt;
    }
    curl_certinfo* chain = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_CERTINFO, &chain) != CURLE_OK || !chain ||
        chain->num_of_certs < 1) {
        return std::nullopt;
    }
    const QByteArrayView field("Expire date:");
    for (const curl_slist* item = chain->certinfo[0]; item; item = item->next) {
        const QByteArrayView line(item->data);
        if (line.startsWith(field)) {
            return ParseCertificateTime(line.sliced(field.size()));
        }
    }
    return std::nullopt;
}

FetchResult Outcome(const CurlTransfer& transfer) {
    FetchResult result;
    // Any whole response counts, an error page included: only its content is looked at. One
    // whose body has not ended (by its length, its last chunk or the connection's end) when
    // the deadline comes or the connection drops is no answer, however much of it came.
    const bool whole = transfer.result == CURLE_OK ||
                       (transfer.result == CURLE_WRITE_ERROR && transfer.bodyCapped);
    result.ok = !transfer.cancelled && whole;
    long status = 0;
    curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    result.status = static_cast<int>(status);
    curl_off_t totalUs = 0;
    if (curl_easy_getinfo(transfer.easy.get(), CURLINFO_TOTAL_TIME_T, &totalUs) == CURLE_OK) {
        result.totalMs = static_cast<qint64>(totalUs / 1000);
    }
    if (result.ok) {
        result.content = QString::fromUtf8(transfer.body);
        // Certificates are verified, so a response over HTTPS came from a trusted server.
        result.certificateExpires = CertificateExpires(transfer.easy.get());
    } else if (transfer.cancelled) {
        result.error = QStringLiteral("cancelled");
    } else if (transfer.insecureRedirect) {
        result.error = QStringLiteral("redirect from HTTPS to HTTP refused");
    } else if (transfer.headerTooLong) {
        result.error = QStringLiteral("response header longer than %1 bytes")
                           .arg(CurlHttpFetcher::kMaxHeaderBytes);
    } else if (transfer.result == CURLE_OPERATION_TIMEDOUT && transfer.answered) {
        result.error = QStringLiteral("answer not complete within %1 ms")
                           .arg(CurlHttpFetcher::kTotalTimeoutMs);
    } else if (transfer.result == CURLE_OPERATION_TIMEDOUT) {
        result.error =
            QStringLiteral("no response within %1 ms").arg(CurlHttpFetcher::kTotalTimeoutMs);
    } else {
        result.error = QString::fromUtf8(
            transfer.error[0] != '\0' ? transfer.error : curl_easy_strerror(transfer.result));
    }
    return result;
}

} // namespace

CurlHttpFetcher::CurlHttpFetcher(QString caFile)
    : caFile_(std::move(caFile)),
      multi_(std::make_unique<CurlMulti>([](CURL* easy, CURLcode result) {
          char* transfer = nullptr;
          curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
          auto* finished = reinterpret_cast<CurlTransfer*>(transfer);
          finished->result = result;
          finished->done = true;
          finished->loop.quit();
      })) {}

CurlHttpFetcher::~CurlHttpFetcher() = default;

FetchResult CurlHttpFetcher::fetch(const QString& stored) {
    const QByteArray url = FetchableUrl(stored).toUtf8();
    if (url.isEmpty()) {
        return {false, {}, QStringLiteral("not an HTTP address")};
    }
    CurlTransfer transfer;
    if (!transfer.easy) {
        return {false, {}, QStringLiteral("cannot start a fetch")};
    }
    Configure(transfer, url, caFile_);
    if (!multi_->add(transfer.easy.get())) {
        return {false, {}, QStringLiteral("cannot start a fetch")};
    }
    active_.append(&transfer);
    if (!transfer.done) {
        transfer.loop.exec();
    }
    // The wait also ends early when the program quits.
    transfer.cancelled = transfer.cancelled || !transfer.done;
    active_.removeOne(&transfer);
    // Closes the connection of a fetch that did not finish.
    multi_->remove(transfer.easy.get());
    return Outcome(transfer);
}

void CurlHttpFetcher::cancel() {
    for (CurlTransfer* transfer : std::as_const(active_)) {
        transfer->cancelled = true;
        transfer->done = true;
        transfer->loop.quit();
    }
}

QString FetchableUrl(const QString& stored) {
    QString text = stored.trimmed();
    if (text.isEmpty()) {
        return {};
    }
    static const QRegularExpression kHasScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (!kHasScheme.match(text).hasMatch()) {
        text.prepend(QStringLiteral("http://"));
    }
    const QByteArray utf8 = text.toUtf8();
    if (utf8.contains('\0')) {
        return {};
    }
    // The host part is left to the URL parser (it may be an international name); what
    // follows it is what the request line carries.
    const std::string_view whole(utf8.constData(), static_cast<size_t>(utf8.size()));
    const size_t afterHost =
        std::min(whole.find_first_of("/?#", whole.find("://") + 3), whole.size());
    const QByteArray candidate =
        utf8.left(static_cast<qsizetype>(afterHost)) +
        EncodeAfterHost(QByteArrayView(utf8).sliced(static_cast<qsizetype>(afterHost)));

    CurlUrl url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, candidate.constData(), 0) != CURLUE_OK) {
        return {};
    }
    const QByteArray scheme = Scheme(url.get());
    if (scheme != "http" && scheme != "https") {
        return {};
    }
    char* full = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &full, 0) != CURLUE_OK) {
        return {};
    }
    const QByteArray fetched(CurlText(full).get());
    // libcurl decodes escapes in the host, so "%7F" there would reach the request as DEL.
    if (std::ranges::any_of(fetched, IsControlOrBlank)) {
        return {};
    }
    return QString::fromUtf8(fetched);
}

std::optional<QDateTime> ParseCertificateTime(QByteArrayView text) {
    static const QRegularExpression kTime(QStringLiteral(
        R"(^([A-Z][a-z]{2}) +(\d{1,2}) (\d{2}):(\d{2}):(\d{2})(?:\.\d+)? (\d{4}) GMT$)"));
    const QRegularExpressionMatch match = kTime.match(QString::fromLatin1(text).trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    static const QStringList kMonths = {
        QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
        QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
        QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    const int month = static_cast<int>(kMonths.indexOf(match.captured(1))) + 1;
    const QDate date(match.captured(6).toInt(), month, match.captured(2).toInt());
    const QTime time(match.captured(3).toInt(), match.captured(4).toInt(),
                     match.captured(5).toInt());
    if (month < 1 || !date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    return QDateTime(date, time, Qt::UTC);
}

} // namespace tarvik

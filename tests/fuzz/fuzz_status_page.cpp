// The exposition and the status page, with entry names, targets and reasons as the settings
// file and the checks may bring them. The input's fields, split at NUL bytes, are taken three
// at a time as an entry's name, target and reason. In the exposition, in both formats, every
// line is a comment or one sample whose label values, once unescaped, are the entry's name
// and shown target; the status page holds no markup but its own; the JSON reads back as the
// entries; and a target is never shown with what the fetcher would send as a user name or
// password.
#include "FuzzCheck.h"
#include "core/platform/CurlHttpFetcher.h"
#include "metrics/Exposition.h"
#include "metrics/StatusPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>

using namespace tarvik;

namespace {

// More entries than a full monitor holds reach nothing new.
constexpr std::size_t kMostEntries = 18;

bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

// Reads a sample line as a scraper does: a metric name, optional labels of quoted values with
// \\, \" and \n the only escapes, a blank and a value. The labels, unescaped, by name.
std::optional<std::map<QByteArray, QByteArray>> ReadSample(const QByteArray& line) {
    qsizetype i = 0;
    if (line.isEmpty() || !IsNameStart(line[0])) {
        return std::nullopt;
    }
    while (i < line.size() && IsNameChar(line[i])) {
        ++i;
    }
    std::map<QByteArray, QByteArray> labels;
    if (i < line.size() && line[i] == '{') {
        ++i;
        while (i < line.size() && line[i] != '}') {
            const qsizetype nameStart = i;
            while (i < line.size() && IsNameChar(line[i])) {
                ++i;
            }
            const QByteArray name = line.mid(nameStart, i - nameStart);
            if (name.isEmpty() || line.mid(i, 2) != "=\"") {
                return std::nullopt;
            }
            i += 2;
            QByteArray value;
            value.reserve(line.size() - i);
            for (;; ++i) {
                if (i >= line.size()) {
                    return std::nullopt;
                }
                const char c = line[i];
                if (c == '"') {
                    break;
                }
                if (c == '\\') {
                    if (++i >= line.size()) {
                        return std::nullopt;
                    }
                    const char escaped = line[i];
                    if (escaped == 'n') {
                        value += '\n';
                    } else if (escaped == '\\' || escaped == '"') {
                        value += escaped;
                    } else {
                        return std::nullopt;
                    }
                } else {
                    value += c;
                }
            }
            ++i; // the closing quote
            if (!labels.emplace(name, value).second) {
                return std::nullopt;
            }
            if (i < line.size() && line[i] == ',') {
                ++i;
            }
        }
        if (i >= line.size()) {
            return std::nullopt;
        }
        ++i; // the closing brace
    }
    if (i >= line.size() || line[i] != ' ' || i + 1 == line.size()) {
        return std::nullopt;
    }
    bool number = false;
    line.mid(i + 1).toDouble(&number);
    if (!number) {
        return std::nullopt;
    }
    return labels;
}

QList<QByteArray> SampleLines(const QByteArray& text) {
    QList<QByteArray> samples;
    for (const QByteArray& line : text.chopped(1).split('\n')) {
        if (!line.startsWith('#')) {
            samples << line;
        }
    }
    return samples;
}

void CheckExposition(const MetricsSnapshot& snapshot) {
    const QByteArray text = Exposition(snapshot, {}, ExpositionFormat::Prometheus);
    FUZZ_CHECK(text.endsWith('\n'));
    std::map<QByteArray, std::size_t> entrySamples;
    const QList<QByteArray> samples = SampleLines(text);
    for (const QByteArray& line : samples) {
        const auto labels = ReadSample(line);
        FUZZ_CHECK(labels.has_value());
        const auto slot = labels->find("slot");
        if (slot == labels->end()) {
            continue;
        }
        const auto kind = labels->find("kind");
        FUZZ_CHECK(kind != labels->end());
        const auto entry = std::find_if(snapshot.entries.begin(), snapshot.entries.end(),
                                        [&](const EntryMetrics& e) {
                                            return KindName(e.kind).toUtf8() == kind->second &&
                                                   QByteArray::number(e.slot) == slot->second;
                                        });
        FUZZ_CHECK(entry != snapshot.entries.end());
        FUZZ_CHECK(labels->at("name") == entry->name.toUtf8());
        FUZZ_CHECK(labels->at("target") == PublicTarget(entry->target).toUtf8());
        ++entrySamples[kind->second + '/' + slot->second];
    }
    // Each entry has its up sample at least.
    FUZZ_CHECK(entrySamples.size() == snapshot.entries.size());
    // OpenMetrics differs in its comments and its end only.
    const QByteArray open = Exposition(snapshot, {}, ExpositionFormat::OpenMetrics);
    FUZZ_CHECK(open.endsWith("\n# EOF\n"));
    FUZZ_CHECK(SampleLines(open) == samples);
}

// The page's own markup, whatever the entries' texts: as many of each character that markup
// is made of as with texts that hold none. (The texts stand only between tags, where an
// apostrophe means nothing.)
void CheckHtml(const std::vector<StatusRow>& rows, const MetricsSnapshot& snapshot,
               const QDateTime& now) {
    std::vector<StatusRow> plain = rows;
    for (StatusRow& row : plain) {
        row.entry.name = QStringLiteral("x");
        row.entry.target = QStringLiteral("x");
        row.entry.reason = QStringLiteral("x");
    }
    const QByteArray page = StatusHtml(rows, snapshot, now);
    const QByteArray template_ = StatusHtml(plain, snapshot, now);
    for (const char c : {'<', '>', '"'}) {
        FUZZ_CHECK(page.count(c) == template_.count(c));
    }
}

void CheckJson(const std::vector<StatusRow>& rows, const MetricsSnapshot& snapshot,
               const QDateTime& now) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(StatusJson(rows, snapshot, now), &error);
    FUZZ_CHECK(error.error == QJsonParseError::NoError && document.isObject());
    const QJsonArray entries = document.object().value(QStringLiteral("entries")).toArray();
    FUZZ_CHECK(static_cast<std::size_t>(entries.size()) == rows.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries[i].toObject();
        FUZZ_CHECK(entry.value(QStringLiteral("name")).toString() == rows[i].entry.name);
        FUZZ_CHECK(entry.value(QStringLiteral("target")).toString() ==
                   PublicTarget(rows[i].entry.target));
    }
}

// Whatever is shown of a target, fetched, would carry no user name and no password: the
// fetcher's normalised reading of it has no "@" in its authority.
void CheckPublicTarget(const QString& target) {
    const QString fetched = FetchableUrl(PublicTarget(target));
    const qsizetype scheme = fetched.indexOf(QLatin1String("://"));
    if (scheme < 0) {
        return;
    }
    static const QRegularExpression kAuthorityEnd(QStringLiteral("[/?#]"));
    const QString rest = fetched.mid(scheme + 3);
    const QString authority = rest.left(rest.indexOf(kAuthorityEnd));
    FUZZ_CHECK(!authority.contains(u'@'));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "Europe/Berlin", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QList<QByteArray> fields =
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\0');
    const QDateTime now(QDate(2026, 12, 14), QTime(18, 35, 42));
    MetricsSnapshot snapshot;
    std::vector<StatusRow> rows;
    for (qsizetype i = 0; i < fields.size() && snapshot.entries.size() < kMostEntries; i += 3) {
        const std::size_t n = snapshot.entries.size();
        EntryMetrics entry;
        entry.kind = n % 2 == 0 ? EntryKind::Server : EntryKind::Gateway;
        entry.slot = static_cast<int>(n / 2);
        entry.name = QString::fromUtf8(fields[i]);
        entry.target = QString::fromUtf8(i + 1 < fields.size() ? fields[i + 1] : QByteArray());
        entry.reason = QString::fromUtf8(i + 2 < fields.size() ? fields[i + 2] : QByteArray());
        entry.up = n % 3 != 0;
        entry.responseMs = n % 4 == 0 ? -1 : static_cast<qint64>(n * 37);
        entry.checks = n + 1;
        entry.failures = n / 2;
        entry.lastCheck = now.addSecs(-static_cast<qint64>(n));
        (entry.up ? entry.upSince : entry.downSince) = now.addSecs(-600);
        entry.acknowledged = n % 5 == 1;
        entry.paused = n % 7 == 2;
        snapshot.entries.push_back(entry);
        rows.push_back({entry, n % 2 == 0 ? std::optional<double>(99.5) : std::nullopt});
        CheckPublicTarget(entry.target);
    }
    snapshot.webAlarm = size % 2 == 1;
    CheckExposition(snapshot);
    CheckHtml(rows, snapshot, now);
    CheckJson(rows, snapshot, now);
    return 0;
}

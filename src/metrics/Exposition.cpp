/*
 * Turns a snapshot of the checked entries and the process's own figures into the text a metrics
 * scraper reads, in one of two formats. ChooseFormat settles the format from the request's Accept
 * header, and ContentType names it in the answer; both and Exposition must be given the same
 * format. Exposition builds the label sets once, then writes family after family through one
 * Writer, which holds the growing text. A figure that is absent leaves out its sample, and a
 * family without samples leaves out its heading. Targets pass through PublicTarget before they
 * reach a label.
 */
#include "metrics/Exposition.h"

#include "core/platform/CurlHttpFetcher.h"

#include <QFile>
#include <QLocale>
#include <QUrl>
#include <algorithm>
#include <array>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tarvik {

namespace {

// Gives the fewest digits that read back to the same double, so 0.1 is written as 0.1 and not with
// a tail of rounding digits.
QByteArray Number(double value) {
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

// Keeps the milliseconds as a fraction: 1700000000500 ms becomes the value 1700000000.5.
QByteArray Seconds(const QDateTime& at) {
    return Number(static_cast<double>(at.toMSecsSinceEpoch()) / 1000.0);
}

// A label value stands between double quotes on one line, so a quote, a backslash or a newline in
// it would break the sample. Going through the UTF-8 bytes one by one is sound because the bytes
// of a multi-byte character are all above the ASCII range and match none of the three.
QByteArray EscapedLabel(const QString& value) {
    QByteArray out;
    for (const char c : value.toUtf8()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// The name and target are free text and need escaping. The target loses its login first, while it
// is still plain text: escaping before that could change what PublicTarget has to read.
QByteArray EntryLabels(const EntryMetrics& entry) {
    return "{kind=\"" + KindName(entry.kind).toUtf8() + "\",slot=\"" +
           QByteArray::number(entry.slot) + "\",name=\"" + EscapedLabel(entry.name) +
           "\",target=\"" + EscapedLabel(PublicTarget(entry.target)) + "\"}";
}

// Writes one family: its HELP and TYPE lines, then its samples. OpenMetrics names a counter's
// family without the _total its samples carry.
class Writer {
public:
    // Room for a full monitor's answer, so that it is not grown step by step.
    explicit Writer(ExpositionFormat format) : format_(format) { out_.reserve(16 * 1024); }

    // Must be called before the family's samples. For OpenMetrics, "tarvik_checks_total" is headed
    // as "tarvik_checks", while sample() still gets the full name; the Prometheus format uses the
    // full name in both places.
    void family(const char* name, const char* type, const char* help) {
        QByteArray family = name;
        if (format_ == ExpositionFormat::OpenMetrics && qstrcmp(type, "counter") == 0 &&
            family.endsWith("_total"))
            family.chop(6);
        out_ += "# HELP " + family + ' ' + help + '\n';
        out_ += "# TYPE " + family + ' ' + type + '\n';
    }

    // Empty labels give a plain "name value" line, as the process figures use it.
    void sample(const char* name, const QByteArray& labels, const QByteArray& value) {
        out_ += name + labels + ' ' + value + '\n';
    }

    // OpenMetrics requires this closing line, by which a reader tells a whole answer from one cut
    // short, so nothing may be written after it.
    QByteArray finish() {
        if (format_ == ExpositionFormat::OpenMetrics)
            out_ += "# EOF\n";
        return out_;
    }

private:
    ExpositionFormat format_;
    QByteArray out_;
};

// Each entry's label set, made once for all the families.
struct LabelledEntries {
    explicit LabelledEntries(const MetricsSnapshot& snapshot) : entries(snapshot.entries) {
        labels.reserve(entries.size());
        for (const EntryMetrics& entry : entries)
            labels.push_back(EntryLabels(entry));
    }
    // Refers to the snapshot's own list, so the snapshot must outlive this object. The two lists
    // run in step: labels[i] belongs to entries[i].
    const std::vector<EntryMetrics>& entries;
    std::vector<QByteArray> labels;
};

// Asks value for the figure of each entry in turn and writes a sample for those that have one. One
// call goes through all entries for a single family, which keeps the family's samples together
// under one heading, as both formats expect.
template <typename Value>
void EntryFamily(Writer& writer, const LabelledEntries& labelled, const char* name,
                 const char* type, const char* help, Value value) {
    bool any = false;
    for (std::size_t i = 0; i < labelled.entries.size(); ++i) {
        const std::optional<QByteArray> figure = value(labelled.entries[i]);
        if (!figure)
            continue;
        // The heading waits for the first figure, so a family that no entry has a figure for does
        // not appear at all.
        if (!any)
            writer.family(name, type, help);
        any = true;
        writer.sample(name, labelled.labels[i], *figure);
    }
}

void ProcessFamily(Writer& writer, const char* name, const char* type, const char* help,
                   const std::optional<double>& value) {
    if (!value)
        return;
    writer.family(name, type, help);
    writer.sample(name, {}, Number(*value));
}

// Finds the line "btime 1700000000" and reads the number after its six leading characters: the
// boot time in seconds since the epoch.
std::optional<double> BootTime() {
    QFile file(QStringLiteral("/proc/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An empty result marks the end of the file, since even a blank line would still hold its
    // newline. The size of a file under /proc is no guide to its end.
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        if (line.startsWith("btime "))
            return line.mid(6).trimmed().toDouble();
    }
    return std::nullopt;
}

// For "version=1.0.0; q=0.5" this gives 0.5. Without a q the weight is 1, as HTTP defines it, and
// a q that is no number reads as 0, which ChooseFormat treats as not wanted.
double QualityOf(const QByteArray& parameters) {
    for (const QByteArray& parameter : parameters.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        if (trimmed.startsWith("q="))
            return trimmed.mid(2).toDouble();
    }
    return 1.0;
}

} // namespace

// The three sources, the stat line, the descriptor folder and the limit, are read independently:
// when one fails, only its own figures stay empty.
ProcessFigures ReadProcessFigures() {
    ProcessFigures figures;
    // Read with plain calls: each scrape reads it, and a QFile costs more than the reading.
    std::array<char, 1024> buffer{};
    const int fd = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    // A failed open is carried on as a failed read, so that the one test below covers both.
    const ssize_t read = fd < 0 ? -1 : ::read(fd, buffer.data(), buffer.size() - 1);
    if (fd >= 0)
        ::close(fd);
    if (read > 0) {
        // Wraps the buffer without copying it, so the text must not be used after the buffer is
        // gone.
        const QByteArray text = QByteArray::fromRawData(buffer.data(), read);
        // The program's name, in parentheses, may hold spaces: the fields count from after it.
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        // Fields from the state, the third of the file: utime 14, stime 15, starttime 22,
        // vsize 23, rss 24.
        if (close > 0 && fields.size() > 21) {
            // The kernel counts these times in clock ticks: at 100 ticks a second, 250 user and 50
            // system ticks make 3 seconds.
            const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
            figures.cpuSeconds = (fields[11].toDouble() + fields[12].toDouble()) / ticks;
            // The boot time does not change while the process runs.
            static const std::optional<double> bootTime = BootTime();
            // The start is counted in ticks since boot: with a boot time of 1700000000, 500 ticks
            // at 100 a second give 1700000005. Without a boot time the figure is left out.
            if (const std::optional<double> boot = bootTime)
                figures.startTimeSeconds = *boot + fields[19].toDouble() / ticks;
            // The virtual size is already in bytes, but the resident size is in pages: 1000 pages
            // of 4096 bytes are 4096000 bytes.
            figures.virtualBytes = fields[20].toDouble();
            figures.residentBytes =
                fields[21].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE));
        }
    }
    if (DIR* fds = opendir("/proc/self/fd")) {
        // Less the descriptor that reads the folder, and the folder's two dot entries.
        double open = -1;
        // With descriptors 0, 1 and 2 open, the folder also lists the one opendir holds: four
        // names counted from -1 give 3.
        while (const dirent* entry = readdir(fds)) {
            if (entry->d_name[0] != '.')
                ++open;
        }
        closedir(fds);
        figures.openFds = std::max(open, 0.0);
    }
    rlimit limit{};
    // No limit at all has no number to report, so the figure stays empty.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        figures.maxFds = static_cast<double>(limit.rlim_cur);
    return figures;
}

ExpositionFormat ChooseFormat(QByteArrayView accept) {
    double openMetrics = 0;
    double text = 0;
    for (const QByteArray& item : accept.toByteArray().split(',')) {
        const qsizetype semicolon = item.indexOf(';');
        // Media types are compared without regard to case, and without their parameters.
        const QByteArray type = (semicolon < 0 ? item : item.left(semicolon)).trimmed().toLower();
        const double quality = semicolon < 0 ? 1.0 : QualityOf(item.mid(semicolon + 1));
        if (type == "application/openmetrics-text")
            openMetrics = std::max(openMetrics, quality);
        else if (type == "text/plain" || type == "text/*" || type == "*/*")
            text = std::max(text, quality);
    }
    return openMetrics > 0 && openMetrics >= text ? ExpositionFormat::OpenMetrics
                                                  : ExpositionFormat::Prometheus;
}

QByteArray ContentType(ExpositionFormat format) {
    return format == ExpositionFormat::OpenMetrics
               ? QByteArrayLiteral("application/openmetrics-text; version=1.0.0; charset=utf-8")
               : QByteArrayLiteral("text/plain; version=0.0.4; charset=utf-8");
}

QString PublicTarget(const QString& target) {
    // Read as the fetcher reads it: what it sends as a user name or password is never shown,
    // however the stored text is written (blanks around it, no scheme, escapes or a host that
    // a strict URL refuses). Its reading is normalised: the authority, from "://" to the first
    // "/", "?" or "#", holds them before an "@".
    // No "@", no user name nor password: most targets need no reading.
    if (!target.contains(u'@'))
        return target;
    const QString fetched = FetchableUrl(target);
    const qsizetype scheme = fetched.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return target;
    const qsizetype authority = scheme + 3;
    qsizetype end = fetched.size();
    for (const QChar c : {u'/', u'?', u'#'}) {
        const qsizetype at = fetched.indexOf(c, authority);
        if (at >= 0)
            end = std::min(end, at);
    }
    // The search starts inside the authority and runs backwards, so the last "@" there ends the
    // login, even if a password holds another. A match before the authority, or none, means there
    // is no login to remove.
    const qsizetype login = fetched.lastIndexOf(u'@', end - 1);
    if (login < authority)
        return target;
    return fetched.left(authority) + fetched.mid(login + 1);
}

// Writer and labels live for this one call and share no state with other calls. Truth values are
// written as 1 and 0, since a sample's value must be a number.
QByteArray Exposition(const MetricsSnapshot& snapshot, const ProcessFigures& process,
                      ExpositionFormat format) {
    Writer writer(format);
    const LabelledEntries labelled(snapshot);
    EntryFamily(
        writer, labelled, "tarvik_up", "gauge", "Whether the entry's last check succeeded.",
        [](const EntryMetrics& e) -> std::optional<QByteArray> { return e.up ? "1" : "0"; });
    EntryFamily(writer, labelled, "tarvik_response_seconds", "gauge",
                "The response time of the entry's last check.",
                [](const EntryMetrics& e) -> std::optional<QByteArray> {
                    // A negative time stands for no measurement and gives no sample; 250 ms is
                    // written as 0.25.
                    if (e.responseMs < 0)
                        return std::nullopt;
                    return Number(static_cast<double>(e.responseMs) / 1000.0);
                });
    EntryFamily(writer, labelled, "tarvik_checks_total", "counter",
                "Checks of the entry since it took its slot.",
                [](const EntryMetrics& e) -> std::optional<QByteArray> {
                    return QByteArray::number(e.checks);
                });
    EntryFamily(writer, labelled, "tarvik_failures_total", "counter",
                "Failed checks of the entry since it took its slot.",
                [](const EntryMetrics& e) -> std::optional<QByteArray> {
                    return QByteArray::number(e.failures);
                });
    EntryFamily(
        writer, labelled, "tarvik_last_check_timestamp_seconds", "gauge",
        "When the entry was last checked, in seconds since the epoch.",
        [](const EntryMetrics& e) -> std::optional<QByteArray> { return Seconds(e.lastCheck); });
    EntryFamily(writer, labelled, "tarvik_down_since_timestamp_seconds", "gauge",
                "When the entry's current failure began, in seconds since the epoch.",
                [](const EntryMetrics& e) -> std::optional<QByteArray> {
                    // An entry that is up has no sample here, so the whole family vanishes while
                    // nothing is down.
                    if (e.up || !e.downSince.isValid())
                        return std::nullopt;
                    return Seconds(e.downSince);
                });
    EntryFamily(writer, labelled, "tarvik_acknowledged", "gauge",
                "Whether the entry's failure is acknowledged, so that it keeps no alarm going.",
                [](const EntryMetrics& e) -> std::optional<QByteArray> {
                    return e.acknowledged ? "1" : "0";
                });
    EntryFamily(
        writer, labelled, "tarvik_paused", "gauge", "Whether the entry's checks are paused.",
        [](const EntryMetrics& e) -> std::optional<QByteArray> { return e.paused ? "1" : "0"; });
    // Written without EntryFamily, as it has one sample per kind and not per entry: both kinds
    // appear even when the snapshot has no entries.
    writer.family("tarvik_alarm", "gauge", "Whether the alarm of a kind of entries sounds.");
    for (const EntryKind kind : {EntryKind::Server, EntryKind::Gateway})
        writer.sample("tarvik_alarm", "{kind=\"" + KindName(kind).toUtf8() + "\"}",
                      snapshot.alarm(kind) ? "1" : "0");
    // These names carry no prefix of the program: they are the ones Prometheus client libraries
    // commonly use, so that ready-made dashboards find them.
    ProcessFamily(writer, "process_cpu_seconds_total", "counter",
                  "Total user and system CPU time spent in seconds.", process.cpuSeconds);
    ProcessFamily(writer, "process_resident_memory_bytes", "gauge",
                  "Resident memory size in bytes.", process.residentBytes);
    ProcessFamily(writer, "process_virtual_memory_bytes", "gauge", "Virtual memory size in bytes.",
                  process.virtualBytes);
    ProcessFamily(writer, "process_open_fds", "gauge", "Number of open file descriptors.",
                  process.openFds);
    ProcessFamily(writer, "process_max_fds", "gauge", "Maximum number of open file descriptors.",
                  process.maxFds);
    ProcessFamily(writer, "process_start_time_seconds", "gauge",
                  "Start time of the process since unix epoch in seconds.",
                  process.startTimeSeconds);
    return writer.finish();
}

} // namespace tarvik

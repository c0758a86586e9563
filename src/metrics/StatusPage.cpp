/*
 * Renders the same status rows and metrics snapshot in two forms: an HTML page and a compact JSON
 * document. The helpers that word a state, a time, a response, an uptime and the alarms serve
 * both, so a cell the script fills from the JSON reads like the one first sent in the HTML. The
 * page's element ids, its column order and the JSON member names bind StatusHtml, kScript and
 * StatusJson together: a change to one needs the same change in the others. No state is kept
 * between calls; rows, snapshot and time all come in as arguments.
 */
#include "metrics/StatusPage.h"

#include "metrics/Exposition.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarvik {

namespace {

// Picks the start of the current run by the entry's state, as the opposite one is invalid. An
// invalid time formats to nothing, which leaves the bare words "up since " or "down since ".
QString Since(const EntryMetrics& entry) {
    const QDateTime since = entry.up ? entry.upSince : entry.downSince;
    return (entry.up ? QStringLiteral("up since ") : QStringLiteral("down since ")) +
           since.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A negative time means not measured and shows as "-", while a measured 0 still shows as "0 ms".
QString Response(const EntryMetrics& entry) {
    return entry.responseMs < 0 ? QStringLiteral("-")
                                : QStringLiteral("%1 ms").arg(entry.responseMs);
}

// The number is printed unscaled, so it must already be a percentage: 99.954 gives "99.95 %". An
// empty optional gives "-", which keeps "no history" apart from "0.00 %".
QString Uptime(const std::optional<double>& uptime) {
    return uptime ? QStringLiteral("%1 %").arg(*uptime, 0, 'f', 2) : QStringLiteral("-");
}

QString Cell(const QString& text, const char* cls = nullptr) {
    // The class name goes into the tag unescaped, so it must be a fixed word from the code and not
    // stored text.
    const QString open =
        cls ? QStringLiteral("<td class=\"%1\">").arg(QLatin1String(cls)) : QStringLiteral("<td>");
    // Names and targets are free text from the settings; escaping here keeps a name such as "a<b"
    // from being read as markup.
    return open + text.toHtmlEscaped() + QStringLiteral("</td>");
}

// "up" or "down", and what the operator said of the entry.
QString StateText(const EntryMetrics& e) {
    QString text = e.up ? QStringLiteral("up") : QStringLiteral("down");
    // Both marks can follow one state, in this fixed order: "down, paused, acknowledged".
    if (e.paused)
        text += QStringLiteral(", paused");
    if (e.acknowledged)
        text += QStringLiteral(", acknowledged");
    return text;
}

// Refreshes the table from /status.json; a failed fetch falls back to reloading the page.
// The address is built from the origin: one relative to a page opened with the token in its
// address would carry it, and such a fetch is refused outright; the browser sends what it
// has cached for the page instead.
constexpr const char* kScript = R"(
const cells = (r) => [r.kind, r.name, r.target, r.state, r.since, r.response,
  r.uptime_day_text];
async function refresh() {
  try {
    const answer = await fetch(new URL("status.json", location.origin + location.pathname),
      {cache: "no-store"});
    const data = await answer.json();
    const body = document.getElementById("rows");
    body.replaceChildren(...data.entries.map((r) => {
      const tr = document.createElement("tr");
      tr.className = r.up ? "up" : "down";
      for (const text of cells(r)) {
        const td = document.createElement("td");
        td.textContent = text;
        tr.appendChild(td);
      }
      return tr;
    }));
    document.getElementById("alarms").textContent = data.alarm_text;
    document.getElementById("updated").textContent = data.now_text;
  } catch (e) {
    location.reload();
  }
}
setInterval(refresh, 10000);
)";

// With both alarms sounding this gives "Alarm: web, gateway". With none it must stay an empty
// string, because the style sheet hides the alarm paragraph by its :empty rule, and any text at
// all, even a blank, would show a red bar.
QString AlarmText(const MetricsSnapshot& snapshot) {
    QStringList sounding;
    if (snapshot.webAlarm)
        sounding << QStringLiteral("web");
    if (snapshot.gatewayAlarm)
        sounding << QStringLiteral("gateway");
    return sounding.isEmpty() ? QString()
                              : QStringLiteral("Alarm: ") + sounding.join(QStringLiteral(", "));
}

QString NowText(const QDateTime& now) {
    return QStringLiteral("Updated ") +
           now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// The page arrives with its table filled in, since the script's first refresh comes ten seconds
// after loading and a browser without scripts depends on this markup alone.
QByteArray StatusHtml(const std::vector<StatusRow>& rows, const MetricsSnapshot& snapshot,
                      const QDateTime& now) {
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<noscript><meta http-equiv=\"refresh\" content=\"10\"></noscript>"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Tarvik status</title><style>"
        // The windows' colours: entries as black tiles in yellow, red when down, on the
        // windows' blue; large, and larger on a larger screen, for one read from across the room.
        "body{background:#8080ff;color:#000;font:max(1em,1.6vw) sans-serif;margin:.5em}"
        "h1{color:#ff0;font-size:1.4em;margin:0 0 .3em;padding:.1em .5em;font-weight:normal;"
        "border:2px solid #000060;border-radius:.4em}"
        "table{border-collapse:separate;border-spacing:0 .25em;width:100%}"
        "th{text-align:left;padding:0 .8em;font-size:.75em;color:#000060;white-space:nowrap}"
        "td{padding:.3em .6em;background:#000;color:#ff0;white-space:nowrap}"
        "td:nth-child(2){font-weight:bold;font-size:1.2em}"
        "td:nth-child(6),td:nth-child(7),th:nth-child(6),th:nth-child(7){text-align:right}"
        "tr.down td{background:#f00;font-weight:bold}"
        "#alarms{background:#f00;color:#ff0;font-weight:bold;padding:.3em .6em;margin:0}"
        "#alarms:empty{display:none}#updated{color:#000060;font-size:.75em}"
        "</style></head><body><h1>Tarvik</h1><p id=\"alarms\">");
    html += AlarmText(snapshot).toHtmlEscaped();
    html += QStringLiteral("</p><table><thead><tr><th>Kind</th><th>Name</th><th>Target</th>"
                           "<th>State</th><th>Since</th><th>Response</th><th>24 h uptime</th>"
                           "</tr></thead><tbody id=\"rows\">");
    // Rows keep the order of the vector they are given, and so do the JSON entries, so a refresh
    // does not reshuffle the table.
    for (const StatusRow& row : rows) {
        const EntryMetrics& e = row.entry;
        // The same two class names are set by the script; the red of a failed row hangs on "down".
        html += e.up ? QStringLiteral("<tr class=\"up\">") : QStringLiteral("<tr class=\"down\">");
        // Seven cells in the order of the headings and of cells() in the script. The style sheet
        // also counts columns: the second is the bold name, the sixth and seventh are aligned
        // right.
        html += Cell(KindName(e.kind)) + Cell(e.name) + Cell(PublicTarget(e.target)) +
                Cell(StateText(e)) + Cell(Since(e)) + Cell(Response(e)) +
                Cell(Uptime(row.uptimeDay));
        html += QStringLiteral("</tr>");
    }
    // The script goes in unescaped, because escaping would turn its quotes and arrows into
    // entities that a script element does not decode. It must therefore never contain a closing
    // script tag.
    html += QStringLiteral("</tbody></table><p id=\"updated\">") + NowText(now).toHtmlEscaped() +
            QStringLiteral("</p><script>") + QLatin1String(kScript) +
            QStringLiteral("</script></body></html>\n");
    return html.toUtf8();
}

// Figures that are unknown become JSON null instead of a made-up number, so a reader must allow
// null for since_seconds, response_ms and uptime_day. The matching text members are always
// strings.
QByteArray StatusJson(const std::vector<StatusRow>& rows, const MetricsSnapshot& snapshot,
                      const QDateTime& now) {
    QJsonArray entries;
    for (const StatusRow& row : rows) {
        const EntryMetrics& e = row.entry;
        const QDateTime since = e.up ? e.upSince : e.downSince;
        // Strings stay unescaped for HTML here: the page's script assigns them through
        // textContent, which takes them as plain text, and escaping them would show entities on
        // the screen.
        QJsonObject item{
            {QStringLiteral("kind"), KindName(e.kind)},
            {QStringLiteral("slot"), e.slot},
            {QStringLiteral("name"), e.name},
            {QStringLiteral("target"), PublicTarget(e.target)},
            {QStringLiteral("up"), e.up},
            {QStringLiteral("state"), StateText(e)},
            {QStringLiteral("since"), Since(e)},
            {QStringLiteral("since_seconds"),
             since.isValid() ? QJsonValue(since.toSecsSinceEpoch()) : QJsonValue()},
            {QStringLiteral("response"), Response(e)},
            {QStringLiteral("response_ms"),
             e.responseMs < 0 ? QJsonValue() : QJsonValue(e.responseMs)},
            {QStringLiteral("reason"), e.reason},
            {QStringLiteral("acknowledged"), e.acknowledged},
            {QStringLiteral("paused"), e.paused},
            {QStringLiteral("uptime_day"),
             row.uptimeDay ? QJsonValue(*row.uptimeDay) : QJsonValue()},
            {QStringLiteral("uptime_day_text"), Uptime(row.uptimeDay)},
        };
        entries.append(item);
    }
    // The alarm is given twice: as two flags for programs and as the finished sentence for the
    // page, where an empty text hides the bar again.
    const QJsonObject root{
        {QStringLiteral("entries"), entries},
        {QStringLiteral("alarm"), QJsonObject{{QStringLiteral("web"), snapshot.webAlarm},
                                              {QStringLiteral("gateway"), snapshot.gatewayAlarm}}},
        {QStringLiteral("alarm_text"), AlarmText(snapshot)},
        {QStringLiteral("now_seconds"), now.toSecsSinceEpoch()},
        {QStringLiteral("now_text"), NowText(now)},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace tarvik

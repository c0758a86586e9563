#include "core/IniDocument.h"

#include <QList>

namespace tarvik {
namespace {

bool needsQuotes(const QString& value) {
    if (value.isEmpty()) {
        return false;
    }
    if (value.front().isSpace() || value.back().isSpace() || value.front() == u'"') {
        return true;
    }
    for (QChar c : value) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar(0)) {
            return true;
        }
    }
    return false;
}

QString quote(const QString& value) {
    QString out;
    out.reserve(value.size() + 2);
    out += u'"';
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += u"\\\\";
            break;
        case '"':
            out += u"\\\"";
            break;
        case '\n':
            out += u"\\n";
            break;
        case '\r':
            out += u"\\r";
            break;
        case '\t':
            out += u"\\t";
            break;
        case 0:
            out += u"\\0";
            break;
        default:
            out += c;
        }
    }
    out += u'"';
    return out;
}

QString unquote(QStringView inner) {
    QString out;
    out.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        QChar c = inner[i];
        if (c != u'\\' || i + 1 == inner.size()) {
            out += c;
            continue;
        }
        QChar next = inner[++i];
        switch (next.unicode()) {
        case 'n':
            out += u'\n';
            break;
        case 'r':
            out += u'\r';
            break;
        case 't':
            out += u'\t';
            break;
        case '0':
            out += QChar(0);
            break;
        case '\\':
        case '"':
            out += next;
            break;
        default: // not an escape of ours: keep both characters
            out += c;
            out += next;
        }
    }
    return out;
}

QString decodeValue(const QString& text) {
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"') {
        return unquote(QStringView(text).mid(1, text.size() - 2));
    }
    return text;
}

QByteArray entryLine(const QString& key, const QString& value) {
    return (key + u'=' + (needsQuotes(value) ? quote(value) : value)).toUtf8();
}

} // namespace

IniDocument IniDocument::parse(const QByteArray& bytes) {
    IniDocument doc;
    const QList<QByteArray> rawLines = bytes.split('\n');
    for (qsizetype n = 0; n < rawLines.size(); ++n) {
        QByteArray raw = rawLines[n];
        if (n == rawLines.size() - 1 && raw.isEmpty()) {
            break; // the text after the last line break
        }
        if (raw.endsWith('\r')) {
            raw.chop(1);
        }
        const QString text = QString::fromUtf8(raw).trimmed();
        if (text.startsWith(u'[') && text.endsWith(u']')) {
            Section section;
            section.hasHeader = true;
            section.headerRaw = raw;
            section.name = text.mid(1, text.size() - 2).trimmed();
            doc.sections_.push_back(std::move(section));
            continue;
        }
        Line line;
        line.raw = raw;
        const qsizetype eq = text.indexOf(u'=');
        if (!text.isEmpty() && !text.startsWith(u';') && !text.startsWith(u'#') && eq > 0) {
            line.key = text.left(eq).trimmed();
            line.value = decodeValue(text.mid(eq + 1).trimmed());
            line.isEntry = !line.key.isEmpty();
        }
        doc.sections_.back().lines.push_back(std::move(line));
    }
    return doc;
}

QByteArray IniDocument::serialize() const {
    QByteArray out;
    for (const Section& section : sections_) {
        if (section.hasHeader) {
            out += section.headerRaw;
            out += '\n';
        }
        for (const Line& line : section.lines) {
            out += line.raw;
            out += '\n';
        }
    }
    return out;
}

const IniDocument::Section* IniDocument::findSection(const QString& name) const {
    for (const Section& section : sections_) {
        if (section.hasHeader && section.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &section;
        }
    }
    return nullptr;
}

IniDocument::Section* IniDocument::findSection(const QString& name) {
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

const IniDocument::Line* IniDocument::findEntry(const Section& section, const QString& key) const {
    for (const Line& line : section.lines) {
        if (line.isEntry && line.key.compare(key, Qt::CaseInsensitive) == 0) {
            return &line;
        }
    }
    return nullptr;
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    if (s == nullptr) {
        return std::nullopt;
    }
    const Line* line = findEntry(*s, key);
    if (line == nullptr) {
        return std::nullopt;
    }
    return line->value;
}

bool IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    Section* s = findSection(section);
    if (s == nullptr) {
        Section& last = sections_.back();
        if (!last.lines.empty() && !last.lines.back().raw.trimmed().isEmpty()) {
            last.lines.push_back(Line{}); // a blank line before the new section
        }
        Section fresh;
        fresh.hasHeader = true;
        fresh.name = section;
        fresh.headerRaw = (u'[' + section + u']').toUtf8();
        sections_.push_back(std::move(fresh));
        s = &sections_.back();
    }
    if (auto* line = const_cast<Line*>(findEntry(*s, key))) {
        if (line->value == value) {
            return false;
        }
        line->value = value;
        line->raw = entryLine(line->key, value);
        return true;
    }
    Line line;
    line.isEntry = true;
    line.key = key;
    line.value = value;
    line.raw = entryLine(key, value);
    // New keys go after the section's last entry, ahead of any blank lines that end it.
    auto at = s->lines.end();
    while (at != s->lines.begin() && std::prev(at)->raw.trimmed().isEmpty()) {
        --at;
    }
    s->lines.insert(at, std::move(line));
    return true;
}

} // namespace tarvik

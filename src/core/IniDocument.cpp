/*
 * Splits INI text into sections of lines, answers lookups, and writes the text back after edits.
 * Each line is held twice: its raw bytes, and for an entry the decoded key and value. serialize()
 * uses only the raw bytes and value() only the decoded ones, so a change to an entry must update
 * both, as setValue() does. On the way in, parse() tries a line as a header, then as an entry, and
 * otherwise keeps it as raw bytes alone. On the way out, entryLine() quotes a value where parse()
 * would not read it back unchanged.
 */
#include "core/IniDocument.h"

namespace tarvik {
namespace {

// True for a value that parse() would alter: blanks at its ends would be trimmed, a leading quote
// could be taken for quoting, and a line break would split the entry. A backslash alone is no
// reason, since unquoted text is never unescaped: C:\new is written and read as it is.
bool needsQuotes(const QString& value) {
    // Must come first, as front() and back() need at least one character.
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

// Each escape written here has its counterpart in unquote(); a new one has to be added to both, or
// the value changes on the next read.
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
        // A backslash in last place has nothing to escape and is kept. The test also keeps the
        // inner[++i] below from reading past the end.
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
    // The size test keeps a single quote character from serving as both opening and closing quote.
    // Text with a quote at one end only is taken as it stands, backslashes included.
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"') {
        return unquote(QStringView(text).mid(1, text.size() - 2));
    }
    return text;
}

QByteArray entryLine(const QString& key, const QString& value) {
    return (key + u'=' + (needsQuotes(value) ? quote(value) : value)).toUtf8();
}

// The name of a section header, a line like "[Mon]" that may end with a comment
// ("[Mon] ; main"); nothing for any other line.
std::optional<QString> headerName(const QString& text) {
    if (!text.startsWith(u'[')) {
        return std::nullopt;
    }
    const qsizetype close = text.indexOf(u']');
    if (close < 0) {
        return std::nullopt;
    }
    // Other text after the bracket makes the line no header, so "[a]=1" falls through to the entry
    // test in parse() and becomes key "[a]" with value "1".
    const QString rest = text.mid(close + 1).trimmed();
    if (!rest.isEmpty() && !rest.startsWith(u';') && !rest.startsWith(u'#')) {
        return std::nullopt;
    }
    return text.mid(1, close - 1).trimmed();
}

} // namespace

// Cuts the text at each LF; a CR counts as part of the break only directly before one, and
// elsewhere stays in the raw bytes.
IniDocument IniDocument::parse(const QByteArray& bytes) {
    IniDocument doc;
    qsizetype lf = 0;
    qsizetype crlf = 0;
    for (qsizetype start = 0; start < bytes.size();) {
        Line line;
        const qsizetype end = bytes.indexOf('\n', start);
        // Last line without a break: its ending stays Usual, so serialize() gives it one. Text
        // that does end with a break leaves no extra empty line, as the loop stops at start ==
        // size.
        if (end < 0) {
            line.raw = bytes.mid(start);
            start = bytes.size();
        } else if (end > start && bytes[end - 1] == '\r') {
            line.raw = bytes.mid(start, end - 1 - start);
            line.ending = Ending::CrLf;
            ++crlf;
            start = end + 1;
        } else {
            line.raw = bytes.mid(start, end - start);
            line.ending = Ending::Lf;
            ++lf;
            start = end + 1;
        }
        // Decoding and trimming touch only this copy. Indentation and bytes that are not valid
        // UTF-8 survive in line.raw.
        const QString text = QString::fromUtf8(line.raw).trimmed();
        if (std::optional<QString> name = headerName(text)) {
            Section section;
            section.hasHeader = true;
            section.header = std::move(line);
            section.name = *std::move(name);
            doc.sections_.push_back(std::move(section));
            continue;
        }
        const qsizetype eq = text.indexOf(u'=');
        // The first '=' divides key from value, so "a=b=c" gives key "a" and value "b=c". A line
        // that begins with '=' has no key and is kept as plain text.
        if (!text.isEmpty() && !text.startsWith(u';') && !text.startsWith(u'#') && eq > 0) {
            line.key = text.left(eq).trimmed();
            line.value = decodeValue(text.mid(eq + 1).trimmed());
            line.isEntry = !line.key.isEmpty();
        }
        // back() always has an element, since sections_ starts with the nameless section; lines
        // ahead of the first header land there.
        doc.sections_.back().lines.push_back(std::move(line));
    }
    // A tie, or a text with no breaks at all, stays with LF.
    if (crlf > lf) {
        doc.usual_ = Ending::CrLf;
    }
    return doc;
}

QByteArray IniDocument::serialize() const {
    QByteArray out;
    const auto put = [&](const Line& line) {
        out += line.raw;
        // Usual is settled only here, so lines added by setValue() need no knowledge of the
        // document's break.
        const Ending ending = line.ending == Ending::Usual ? usual_ : line.ending;
        out += ending == Ending::CrLf ? "\r\n" : "\n";
    };
    for (const Section& section : sections_) {
        if (section.hasHeader) {
            put(section.header);
        }
        for (const Line& line : section.lines) {
            put(line);
        }
    }
    return out;
}

// Where a section name occurs twice, the first one is found and entries in the second are not
// reached. The nameless section is skipped, even for an empty name.
const IniDocument::Section* IniDocument::findSection(const QString& name) const {
    for (const Section& section : sections_) {
        if (section.hasHeader && section.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &section;
        }
    }
    return nullptr;
}

IniDocument::Section* IniDocument::findSection(const QString& name) {
    // as_const picks the const overload; without it this function would call itself without end.
    // Casting const away is allowed because this object is not const here.
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

// The first of several equal keys wins, for reading and for setValue() alike.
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

// Creates the section and the entry as needed. An unchanged value returns before raw is touched,
// so the line keeps its own spacing and quoting.
bool IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    Section* s = findSection(section);
    if (s == nullptr) {
        // This reference is good only until the push_back of the new section, which may move all
        // sections; s is therefore taken again from back() afterwards.
        Section& last = sections_.back();
        // Neither a document without lines nor one that already ends in a blank line gets another
        // blank.
        if (!last.lines.empty() && !last.lines.back().raw.trimmed().isEmpty()) {
            last.lines.push_back(Line{}); // a blank line before the new section
        }
        Section fresh;
        fresh.hasHeader = true;
        fresh.name = section;
        fresh.header.raw = (u'[' + section + u']').toUtf8();
        sections_.push_back(std::move(fresh));
        s = &sections_.back();
    }
    if (auto* line = const_cast<Line*>(findEntry(*s, key))) {
        if (line->value == value) {
            return false;
        }
        line->value = value;
        // Rebuilds the line from the stored key, so "Key = old" becomes "Key=new": blanks around
        // '=' go, while the key's spelling and the line's break stay.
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
    // With the lines "a=1", "", "" the position moves back twice and the new key lands right below
    // "a=1". A comment is not blank, so the new key goes below it.
    while (at != s->lines.begin() && std::prev(at)->raw.trimmed().isEmpty()) {
        --at;
    }
    s->lines.insert(at, std::move(line));
    return true;
}

} // namespace tarvik

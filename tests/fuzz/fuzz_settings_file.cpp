// The settings file: read from disk, parsed, changed and written back. Whatever the file
// holds, reading it gives its bytes, and writing back a document nothing changed gives them
// again (an unended last line gets its line break). Setting a value makes it read back, in
// memory and after writing and parsing again, leaves every other key as it was, and setting
// the value a key already holds changes nothing.
//
// The first three bytes give the lengths (their low bits) of the section name, key and value
// that follow them; the rest is the file.
#include "FuzzCheck.h"
#include "core/IniDocument.h"
#include "core/SettingsFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

using namespace tarvik;

namespace {

QTemporaryDir* folder = nullptr;

// Names the program could use: letters, digits, blanks inside, dots, dashes and underscores.
QString nameOf(const QByteArray& bytes) {
    QString name;
    for (const char c : bytes) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == ' ' || c == '.' || c == '-' || c == '_') {
            name += QLatin1Char(c);
        }
    }
    return name.trimmed();
}

// Section and key names the file seems to hold, found without the reader: every header's
// name with every key, and the nameless section's keys. A few dozen pairs are enough to see
// a change spill over; every pair is looked up in two documents.
std::vector<std::pair<QString, QString>> namesIn(const QByteArray& file) {
    std::vector<QString> sections{QString()};
    std::vector<QString> keys;
    for (const QByteArray& raw : file.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype close = line.indexOf(u']');
        if (line.startsWith(u'[') && close > 0) {
            sections.push_back(line.mid(1, close - 1).trimmed());
        } else if (const qsizetype eq = line.indexOf(u'='); eq > 0) {
            keys.push_back(line.left(eq).trimmed());
        }
    }
    std::vector<std::pair<QString, QString>> names;
    for (const QString& section : sections) {
        for (const QString& key : keys) {
            if (names.size() < 32) {
                names.emplace_back(section, key);
            }
        }
    }
    return names;
}

void checkReading(const QByteArray& file) {
    const QString path = folder->filePath(QStringLiteral("Settings.ini"));
    {
        QFile out(path);
        FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(out.write(file) == file.size());
    }
    const SettingsFileReading reading = ReadSettingsFile(path);
    FUZZ_CHECK(reading.outcome == SettingsFileReading::Outcome::Read);
    FUZZ_CHECK(reading.bytes == file);
    const SettingsFileReading again = ReadSettingsFile(path, &reading.stamp);
    FUZZ_CHECK(again.outcome == SettingsFileReading::Outcome::Unchanged);
}

QByteArray writtenBack(const QByteArray& file) {
    if (file.isEmpty() || file.endsWith('\n')) {
        return file;
    }
    const qsizetype crlf = file.count("\r\n");
    const qsizetype lf = file.count('\n') - crlf;
    return file + (crlf > lf ? "\r\n" : "\n");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    folder = new QTemporaryDir;
    FUZZ_CHECK(folder->isValid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qsizetype at = 3;
    const auto take = [&](qsizetype length) {
        const QByteArray part = bytes.mid(at, length);
        at = std::min(at + length, bytes.size());
        return part;
    };
    const QString section = nameOf(take(data[0] % 16));
    const QString key = nameOf(take(data[1] % 16));
    const QString value = QString::fromUtf8(take(data[2] % 32));
    const QByteArray file = bytes.mid(at);

    // Writing and reading a real file is slow: only inputs whose first byte's high bits are all
    // set go through the disk.
    if ((data[0] & 0xf0) == 0xf0) {
        checkReading(file);
    }
    IniDocument doc = IniDocument::parse(file);
    FUZZ_CHECK(doc.serialize() == writtenBack(file));
    if (section.isEmpty() || key.isEmpty()) {
        return 0;
    }

    const std::vector<std::pair<QString, QString>> others = namesIn(file);
    std::vector<std::optional<QString>> before;
    for (const auto& [s, k] : others) {
        before.push_back(doc.value(s, k));
    }
    const std::optional<QString> held = doc.value(section, key);
    const QByteArray unchanged = doc.serialize();

    const bool changed = doc.setValue(section, key, value);
    FUZZ_CHECK(changed == (held != value));
    if (!changed) {
        FUZZ_CHECK(doc.serialize() == unchanged);
    }
    const IniDocument reread = IniDocument::parse(doc.serialize());
    for (const IniDocument* d : {static_cast<const IniDocument*>(&doc), &reread}) {
        FUZZ_CHECK(d->value(section, key) == value);
        for (std::size_t i = 0; i < others.size(); ++i) {
            const bool same = others[i].first.compare(section, Qt::CaseInsensitive) == 0 &&
                              others[i].second.compare(key, Qt::CaseInsensitive) == 0;
            if (!same) {
                FUZZ_CHECK(d->value(others[i].first, others[i].second) == before[i]);
            }
        }
    }
    // Setting it again changes nothing.
    const QByteArray set = doc.serialize();
    FUZZ_CHECK(!doc.setValue(section, key, value));
    FUZZ_CHECK(doc.serialize() == set);
    return 0;
}

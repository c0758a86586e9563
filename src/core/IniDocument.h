#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace tarvik {

// An INI text held line by line. Lines it does not understand (comments, damaged text) are
// kept byte for byte, so rewriting a file never loses what could not be read. Section and key
// names compare without regard to letter case; a key keeps the spelling it was first written
// with. Values with surrounding blanks, a leading quote or line breaks are written quoted
// with backslash escapes; everything else is written as it is. Each line keeps its own line
// break (LF or CRLF); new lines take the break that most lines of the text have. A section
// header may be followed by a comment.
class IniDocument final {
public:
    static IniDocument parse(const QByteArray& bytes);
    QByteArray serialize() const;

    std::optional<QString> value(const QString& section, const QString& key) const;
    // Returns true when the document changed.
    bool setValue(const QString& section, const QString& key, const QString& value);

private:
    // A line's break; a new line or an unended last line gets the document's usual one.
    enum class Ending : quint8 { Usual, Lf, CrLf };
    struct Line {
        QByteArray raw; // the line as it stands in the file, without its line break
        Ending ending = Ending::Usual;
        bool isEntry = false;
        QString key;
        QString value;
    };
    struct Section {
        bool hasHeader = false; // lines before the first header belong to a nameless section
        Line header;
        QString name;
        std::vector<Line> lines;
    };

    const Line* findEntry(const Section& section, const QString& key) const;
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;

    std::vector<Section> sections_ = std::vector<Section>(1); // starts with the nameless one
    Ending usual_ = Ending::Lf;                               // the break that most lines have
};

} // namespace tarvik

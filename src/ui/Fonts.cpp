#include "ui/Fonts.h"

#include <QFile>
#include <QXmlStreamReader>

namespace tarvik {
namespace {

// Reads the family of one <alias> rule and the families it prefers in its place.
void readAlias(QXmlStreamReader& xml) {
    QString family;
    QStringList preferred;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"family") {
            family = xml.readElementText();
        } else if (xml.name() == u"prefer") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"family") {
                    preferred << xml.readElementText();
                } else {
                    xml.skipCurrentElement();
                }
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    if (!family.isEmpty() && !preferred.isEmpty()) {
        QFont::insertSubstitutions(family, preferred);
    }
}

// Qt tries a family's substitutes, in order, before it asks fontconfig for a similar family;
// fontconfig alone would take its general sans-serif choice, which is wider.
bool installStandIns() {
    QFile rules(QStringLiteral(":/Fonts.conf"));
    if (!rules.open(QIODevice::ReadOnly)) {
        qWarning("font stand-in rules are missing from the program's resources");
        return false;
    }
    QXmlStreamReader xml(&rules);
    if (xml.readNextStartElement() && xml.name() == u"fontconfig") {
        while (xml.readNextStartElement()) {
            if (xml.name() == u"alias") {
                readAlias(xml);
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    return !xml.hasError();
}

} // namespace

QFont NamedFont(const QString& family, double points, bool bold) {
    // Installed once, before the first font of a named family is resolved, wherever that
    // happens: in the program, a test or a tool.
    [[maybe_unused]] static const bool standInsInstalled = installStandIns();
    QFont font(family);
    font.setStyleHint(family.contains(QStringLiteral("Comic")) ? QFont::Cursive : QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont SmallTextFont() {
    return NamedFont(QStringLiteral("MS Sans Serif"), 8.25);
}

} // namespace tarvik

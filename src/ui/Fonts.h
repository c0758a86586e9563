#pragma once

#include <QFont>
#include <QString>

namespace tarvik {

// A font of the named family. Where the family is not installed, the first installed stand-in
// that Fonts.conf names for it is used; without one, the system's nearest family of the same
// kind.
QFont NamedFont(const QString& family, double points, bool bold = false);

// The small text of the panels' captions and value rows and of the server editor's captions.
QFont SmallTextFont();

} // namespace tarvik

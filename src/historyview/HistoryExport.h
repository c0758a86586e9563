#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace tarvik {

// Writes the history of every entry between since and until to a file; returns why it
// failed, empty on success. The history window calls it on its reading thread.
using ExportFunction =
    std::function<QString(const QString& path, const QDateTime& since, const QDateTime& until)>;

} // namespace tarvik

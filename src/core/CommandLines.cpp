#include "core/CommandLines.h"

namespace tarvik {

Command OpenWebPageCommand(const QString& storedUrl) {
    const QString address = storedUrl.contains(QLatin1String("http://"), Qt::CaseSensitive)
                                ? storedUrl
                                : QStringLiteral("http://") + storedUrl;
    return {QStringLiteral("start"), {address}, QStringLiteral("start ") + address};
}

Command ShowLogCommand(const QString& logFile) {
    return {QStringLiteral("Notepad"), {logFile}, QStringLiteral("Notepad ") + logFile};
}

} // namespace tarvik

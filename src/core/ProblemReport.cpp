/*
 * Builds a reporter that writes each problem as one prefixed line to standard error, in the local
 * encoding, and flushes it at once.
 */
#include "core/ProblemReport.h"

#include <cstdio>

namespace tarvik {

ProblemReport StandardErrorReport(const QString& topic) {
    // The topic is captured by value, as the reporter outlives this call.
    return [topic](const QString& problem) {
        const QByteArray line =
            (QStringLiteral("tarvik: ") + topic + QStringLiteral(": ") + problem + u'\n')
                .toLocal8Bit();
        std::fputs(line.constData(), stderr);
        std::fflush(stderr);
    };
}

} // namespace tarvik

#pragma once

#include "metrics/MetricsState.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tarvik {

// The process's own figures, as read from /proc/self; a figure that could not be read is
// left out.
struct ProcessFigures {
    std::optional<double> cpuSeconds;
    std::optional<double> residentBytes;
    std::optional<double> virtualBytes;
    std::optional<double> openFds;
    std::optional<double> maxFds;
    std::optional<double> startTimeSeconds;
};

ProcessFigures ReadProcessFigures();

enum class ExpositionFormat { Prometheus, OpenMetrics };

// The format a scraper's Accept header prefers: OpenMetrics only when it weighs it at least as
// high as plain text.
ExpositionFormat ChooseFormat(QByteArrayView accept);
QByteArray ContentType(ExpositionFormat format);

// A target as the fetcher would fetch it, without the user name and password it would send;
// anything that carries neither (a gateway's address, a URL without them) as it is.
QString PublicTarget(const QString& target);

QByteArray Exposition(const MetricsSnapshot& snapshot, const ProcessFigures& process,
                      ExpositionFormat format);

} // namespace tarvik

#pragma once

#include <QString>
#include <functional>

namespace tarvik {

// Where a part that never fails to its caller tells of a problem: standard error in the
// program, a list a test reads in tests.
using ProblemReport = std::function<void(const QString& problem)>;

// Writes each problem as one line "tarvik: <topic>: <problem>" on standard error.
ProblemReport StandardErrorReport(const QString& topic);

} // namespace tarvik

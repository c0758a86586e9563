#pragma once

#include <QString>

namespace tarvik {

// The test an address must pass before a web server is added: it holds a "." somewhere and
// the number it begins with is at least 1. There is no range test: 256.300.1.1 passes.
bool PassesAddressTest(const QString& address);

} // namespace tarvik

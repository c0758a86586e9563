#pragma once

#include "core/Services.h"
#include "core/ping/PingTexts.h"

class QLineEdit;

namespace tarvik {

struct PingPanel;

// A manual ping shown on a window's ping panel and spoken. A typed address is tested first
// and refused with "Can't ping that!"; a stored one is pinged as it stands. The echo blocks
// the window for up to 5 seconds without yielding.
void ManualPing(const Services& services, const PingPanel& panel, PingSource source,
                const QString& address);

} // namespace tarvik

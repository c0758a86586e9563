#pragma once

#include "core/NumberSetting.h"
#include "core/Services.h"
#include "core/platform/HttpFetcher.h"

#include <QString>

namespace tarvik {

// Keeps the expiry of each HTTPS web server's certificate in its slot, and warns once a day
// per entry (log line, speech, desktop notification; never the alarm) from the day it comes
// within CertWarningDays of expiring.
class CertificateWatch final {
public:
    explicit CertificateWatch(const Services& services);

    // A stored check of the slot's URL with what the fetch brought back.
    void checked(int slot, const QString& url, const FetchResult& result);

private:
    void warnOnceToday(int slot, const QString& url, const QDateTime& expires);

    Services services_;
    NumberSettingReader warningDays_;
};

} // namespace tarvik

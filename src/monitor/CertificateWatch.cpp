/*
 * Takes the certificate expiry out of each successful fetch, stores it in the server's slot and
 * passes it on to the daily warning. Both the expiry and the day of the last warning are kept in
 * the settings store, so a restart does not repeat a warning already given that day.
 */
#include "monitor/CertificateWatch.h"

#include "core/DateTimeText.h"
#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/Notices.h"
#include "core/PanelText.h"
#include "core/platform/CurlHttpFetcher.h"

namespace tarvik {
namespace {
const QString kWarnedDayFormat = QStringLiteral("dd/MM/yyyy");

// Writes only a change: most checks find the same certificate as the one before.
void Store(SettingsStore& store, const QString& key, const QString& value) {
    if (GetMonSetting(store, key) != value) {
        SaveMonSetting(store, key, value);
    }
}
} // namespace

CertificateWatch::CertificateWatch(const Services& services)
    : services_(services),
      warningDays_(services.store, Setting::CertWarningDays, SettingsProblemReport(services)) {}

// A failed fetch says nothing of the certificate, so what is stored stays. An answer without
// one (a plain HTTP address) leaves no expiry behind.
void CertificateWatch::checked(int slot, const QString& url, const FetchResult& result) {
    if (!result.ok) {
        return;
    }
    // Judged on the address as FetchableUrl returns it, not on the text as stored.
    const bool https = FetchableUrl(url).startsWith(QStringLiteral("https:"));
    const QString expiresKey = SlotKey(ServerField::CertExpires, slot);
    if (!https || !result.certificateExpires) {
        Store(services_.store, expiresKey, QString());
        return;
    }
    // Converted to local time before it is stored, as the stored text is written from this value.
    const QDateTime expires = result.certificateExpires->toLocalTime();
    Store(services_.store, expiresKey, DateTimeText(expires));
    warnOnceToday(slot, url, expires);
}

void CertificateWatch::warnOnceToday(int slot, const QString& url, const QDateTime& expires) {
    const int threshold = warningDays_.value();
    const QDateTime now = services_.clock.now();
    const int daysLeft = CertificateDaysLeft(expires, now);
    const QString warnedKey = SlotKey(ServerField::CertWarned, slot);
    const QString today = now.toString(kWarnedDayFormat);
    // A threshold of 0 turns warnings off. With 14, a certificate with 14 days left is warned of
    // and one with 15 is not. The last test compares day texts, so a new warning is due once the
    // calendar day changes, not after 24 hours.
    if (threshold == 0 || daysLeft > threshold ||
        GetMonSetting(services_.store, warnedKey) == today) {
        return;
    }
    const QString phrase = CertificateExpiryPhrase(daysLeft);
    WriteLog(services_, QStringLiteral("Certificate of %1 %2").arg(url, phrase));
    const QString sentence =
        QStringLiteral("The certificate of %1 %2.")
            .arg(GetMonSetting(services_.store, SlotKey(ServerField::MName, slot)), phrase);
    Speak(services_, sentence);
    NotifyDesktop(services_, EntryKind::Server, slot, sentence);
    // Marks the day in the slot, which is what makes the later checks of today return early.
    SaveMonSetting(services_.store, warnedKey, today);
}

} // namespace tarvik

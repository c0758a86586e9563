// The quiet-hours schedules: any text either parses or says what is wrong with it, and for
// the schedule an entry follows (the one for all entries with its own), the next change after
// a moment comes after it, within a week and a day (two weeks and a day across a spring
// change), and is the first moment at which being quiet changes. The moments lie around the changes
// of daylight-saving time in Berlin.
//
// The first byte chooses the day of change, the entry and the zone's form; the next three an
// offset from that change; the rest is the schedule for all entries, then after a line break
// the entry's own.
#include "FuzzCheck.h"
#include "core/EntryKeys.h"
#include "core/NumberText.h"
#include "core/platform/SettingsStore.h"
#include "monitor/QuietHours.h"
#include "monitor/QuietTimes.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

using namespace tarvik;

namespace {

// Settings held in memory, names compared without regard to letter case.
class MemoryStore final : public SettingsStore {
public:
    QString value(const QString& application, const QString& section, const QString& key) override {
        return values_.value(name(application, section, key));
    }
    bool setValue(const QString& application, const QString& section, const QString& key,
                  const QString& value) override {
        values_.insert(name(application, section, key), value);
        return true;
    }
    bool setValues(const QString& application, const QString& section,
                   const SettingValues& values) override {
        for (const auto& entry : values) {
            setValue(application, section, entry.first, entry.second);
        }
        return true;
    }

private:
    static QString name(const QString& application, const QString& section, const QString& key) {
        return (application + u'/' + section + u'/' + key).toLower();
    }
    QHash<QString, QString> values_;
};

// The changes of offset in Berlin of 2026 and 2027 (01:00 UTC), and a day between them.
constexpr qint64 kChanges[] = {1774746000, 1792890000, 1806195600, 1785024000};
constexpr qint64 kSpringChanges[] = {kChanges[0], kChanges[2]};
constexpr qint64 kMsPerDay = 24 * 60 * 60 * 1000;

void checkParse(const QString& text) {
    QString problem;
    if (!QuietHours::Parse(text, &problem)) {
        FUZZ_CHECK(!problem.isEmpty());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "Europe/Berlin", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each window of a long text is one more day's interval to compute for every question.
    if (size < 4 || size > 512) {
        return 0;
    }
    const int offsetUnits = (data[1] << 16) | (data[2] << 8) | data[3];
    // Up to four days either side of the change, in steps of a quarter second.
    const qint64 offsetMs = qint64(offsetUnits % (2 * 4 * 86400 * 4) - 4 * 86400 * 4) * 250;
    QDateTime at = QDateTime::fromMSecsSinceEpoch(kChanges[data[0] & 3] * 1000 + offsetMs);
    if (data[0] & 0x80) {
        at = at.toTimeZone(QTimeZone("Europe/Berlin"));
    }
    const int slot = (data[0] >> 2) % kMaxEntries;
    const EntryKind kind = (data[0] & 0x40) ? EntryKind::Gateway : EntryKind::Server;

    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 4,
                                           static_cast<qsizetype>(size - 4));
    const qsizetype lineBreak = text.indexOf(u'\n');
    const QString forAll = lineBreak < 0 ? text : text.left(lineBreak);
    const QString forEntry = lineBreak < 0 ? QString() : text.mid(lineBreak + 1);
    checkParse(forAll);
    checkParse(forEntry);

    MemoryStore store;
    store.setValue(kApplication, kMonSection, MonKey::QuietHours, forAll);
    store.setValue(kApplication, kMonSection, SlotKey(FieldsOf(kind).quietHours, slot), forEntry);
    QuietTimes times(store, kind, [](const QString& problem) { FUZZ_CHECK(!problem.isEmpty()); });

    const bool quietNow = times.quiet(slot, at);
    const std::optional<QDateTime> next = times.nextChange(slot, at);
    if (!next) {
        // No change ever: quiet all the time or never.
        for (const qint64 later : {qint64(1), kMsPerDay / 24, kMsPerDay, kMsPerDay * 7 / 2,
                                   kMsPerDay * 7 - 1, kMsPerDay * 15}) {
            FUZZ_CHECK(times.quiet(slot, at.addMSecs(later)) == quietNow);
        }
        return 0;
    }
    const qint64 ahead = at.msecsTo(*next);
    FUZZ_CHECK(ahead > 0);
    // Within a week and a day, or two weeks and a day when a spring change lies between: the
    // skipped hour may empty the one window that week has.
    const bool springBetween =
        std::any_of(std::begin(kSpringChanges), std::end(kSpringChanges), [&](qint64 change) {
            return at.toSecsSinceEpoch() < change && change <= next->toSecsSinceEpoch();
        });
    FUZZ_CHECK(ahead <= (springBetween ? 15 : 8) * kMsPerDay);
    FUZZ_CHECK(times.quiet(slot, *next) != quietNow);
    FUZZ_CHECK(times.quiet(slot, next->addMSecs(-1)) == quietNow);
    FUZZ_CHECK(times.quiet(slot, at.addMSecs(ahead / 2)) == quietNow);
    return 0;
}

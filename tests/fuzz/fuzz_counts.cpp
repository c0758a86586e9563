// The readers of stored numbers: counts of entries, the last slot of a loop over them, the
// 16-bit rounding, every whole-number setting and the on/off switches. Whatever the text, each
// result stays within the bounds its reader promises.
#include "FuzzCheck.h"
#include "core/NumberSetting.h"
#include "core/NumberText.h"

#include <QString>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

const tarvik::NumberSetting* const kSettings[] = {
    &tarvik::Setting::ServerFailuresBeforeAlarm, &tarvik::Setting::GateWayFailuresBeforeAlarm,
    &tarvik::Setting::CertWarningDays,           &tarvik::Setting::HistoryRawDays,
    &tarvik::Setting::HistorySummaryDays,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const double leading = tarvik::LeadingNumber(text);
    FUZZ_CHECK(std::isfinite(leading));
    const int count = tarvik::ReadCount(text);
    FUZZ_CHECK(count >= 0 && count <= tarvik::kMaxEntries);
    const int last = tarvik::LastSlot(text);
    FUZZ_CHECK(last >= -1 && last <= tarvik::kMaxEntries - 1);
    (void)tarvik::RoundToInt16(leading);

    // The raw bytes as a double too, so that infinities, NaN and huge values reach the rounding.
    if (size >= sizeof(double)) {
        double raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        const qint16 rounded = tarvik::RoundToInt16(raw);
        if (std::isfinite(raw) && std::fabs(raw) <= 32767.0) {
            FUZZ_CHECK(std::fabs(rounded - raw) <= 0.5);
        }
    }

    for (const tarvik::NumberSetting* setting : kSettings) {
        if (const std::optional<int> value = setting->read(text)) {
            FUZZ_CHECK(*value >= setting->least && *value <= setting->most);
        }
        FUZZ_CHECK(!setting->problem(text).isEmpty());
    }
    (void)tarvik::ReadSwitch(text);
    return 0;
}

// The reader of stored date-times: any text either is no date-time or reads back as the same
// moment once written again, and differences with it never overflow.
#include "FuzzCheck.h"
#include "core/DateTimeText.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A zone with daylight saving, so that skipped and repeated hours are met.
    setenv("TZ", "Europe/Berlin", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto parsed = tarvik::ParseDateTimeText(text);
    if (!parsed) {
        return 0;
    }
    FUZZ_CHECK(parsed->isValid());
    const QString written = tarvik::DateTimeText(*parsed);
    const auto again = tarvik::ParseDateTimeText(written);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *parsed);
    FUZZ_CHECK(tarvik::DateTimeText(*again) == written);
    const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0);
    (void)tarvik::WholeSecondsBetween(epoch, *parsed);
    (void)tarvik::WholeSecondsBetween(*parsed, epoch);
    (void)tarvik::WholeSecond(*parsed);
    return 0;
}

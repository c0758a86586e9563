// The reader of typed IPv4 addresses: any text that is not four dot-separated parts gives 0,
// and four plain decimal parts of 0..255 give their bytes, the first part in the lowest byte.
#include "FuzzCheck.h"
#include "core/ping/DottedAddress.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace {

// A part written only with one to three ASCII digits, and its value.
bool plainPart(const QString& part, int& value) {
    if (part.isEmpty() || part.size() > 3) {
        return false;
    }
    value = 0;
    for (const QChar c : part) {
        if (c < u'0' || c > u'9') {
            return false;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    return value <= 255;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qint32 address = tarvik::DottedToAddress(text);
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4) {
        FUZZ_CHECK(address == 0);
        return 0;
    }
    quint32 expected = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        int value = 0;
        if (!plainPart(parts[i], value)) {
            return 0;
        }
        expected |= static_cast<quint32>(value) << (8 * i);
    }
    FUZZ_CHECK(static_cast<quint32>(address) == expected);
    return 0;
}

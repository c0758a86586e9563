/*
 * Judges an address by a dot and its leading number alone.
 */
#include "editors/AddressTest.h"

#include "core/NumberText.h"

namespace tarvik {

bool PassesAddressTest(const QString& address) {
    return address.contains(u'.') && LeadingNumber(address) >= 1.0;
}

} // namespace tarvik

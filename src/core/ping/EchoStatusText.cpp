/*
 * Formats an echo's status code as its number followed by a fixed text chosen in one switch.
 * PanelTexts reads the number at the front back to decide whether the ping succeeded, so the code
 * must stay first in the string.
 */
#include "core/ping/EchoStatusText.h"

namespace tarvik {
namespace {

// The IP status codes, and 5000, which is this program's own.
const char* statusText(qint32 status) {
    switch (status) {
    case 0:
        return "ip success";
    case 5000:
        return "ping timeout";
    case 11001:
        return "ip buf too_small";
    case 11002:
        return "ip dest net unreachable";
    case 11003:
        return "ip dest host unreachable";
    case 11004:
        return "ip dest prot unreachable";
    case 11005:
        return "ip dest port unreachable";
    case 11006:
        return "ip no resources";
    case 11007:
        return "ip bad option";
    case 11008:
        return "ip hw_error";
    case 11009:
        return "ip packet too_big";
    case 11010:
        return "ip req timed out";
    case 11011:
        return "ip bad req";
    case 11012:
        return "ip bad route";
    case 11013:
        return "ip ttl expired transit";
    case 11014:
        return "ip ttl expired reassem";
    case 11015:
        return "ip param_problem";
    case 11016:
        return "ip source quench";
    case 11017:
        return "ip option too_big";
    case 11018:
        return "ip bad destination";
    case 11019:
        return "ip addr deleted";
    case 11020:
        return "ip spec mtu change";
    case 11021:
        return "ip mtu_change";
    case 11022:
        return "ip unload";
    case 11023:
        return "ip addr added";
    case 11050:
        return "ip general failure";
    case 11255:
        return "ip pending";
    // Gaps in the list, such as 11024 to 11049, and negative codes end here too, so the caller
    // gets a valid string for every status.
    default:
        return "unknown msg returned";
    }
}

} // namespace

QString EchoStatusText(qint32 status) {
    // Status 11003 gives "11003 [ ip dest host unreachable ]". The number goes in first and holds
    // no % marker that the second arg could replace.
    return QStringLiteral("%1 [ %2 ]").arg(status).arg(QLatin1String(statusText(status)));
}

} // namespace tarvik

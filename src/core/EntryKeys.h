#pragma once

#include <QString>
#include <array>
#include <span>

namespace tarvik {

// Application and sections of the settings store.
inline const QString kApplication = QStringLiteral("Quorlin");
inline const QString kMonSection = QStringLiteral("Mon");
inline const QString kSpeechSection = QStringLiteral("Speech");
inline const QString kSayThisKey = QStringLiteral("SayThis");

// Keys that belong to no slot.
namespace MonKey {
inline const QString NoOfServers = QStringLiteral("NoOfServers");
inline const QString NoOfGateWays = QStringLiteral("NoOfGateWays");
inline const QString Top = QStringLiteral("TOP");
inline const QString Left = QStringLiteral("LEFT");
// Failed checks in a row before a failure is reported, per kind; absent: 1.
inline const QString ServerFailuresBeforeAlarm = QStringLiteral("ServerFailuresBeforeAlarm");
inline const QString GateWayFailuresBeforeAlarm = QStringLiteral("GateWayFailuresBeforeAlarm");
// Where the metrics endpoint listens ("host:port"; empty: off) and the token it requires.
inline const QString MetricsListen = QStringLiteral("MetricsListen");
inline const QString MetricsToken = QStringLiteral("MetricsToken");
// Desktop notifications of failures: on unless "0", "off", "no" or "false".
inline const QString Notify = QStringLiteral("Notify");
// Whether speech is on when the program starts: on unless "0", "off", "no" or "false".
inline const QString SpeechAtStart = QStringLiteral("SpeechAtStart");
// Weekly windows in which failures of every entry raise no alarm ("Mon-Sun 02:00-03:30").
inline const QString QuietHours = QStringLiteral("QuietHours");
// Days before a web server's certificate expires from which on it is warned of; absent: 14.
inline const QString CertWarningDays = QStringLiteral("CertWarningDays");
// Days the history keeps every check, and its hourly summaries; absent: 14 and 730.
inline const QString HistoryRawDays = QStringLiteral("HistoryRawDays");
inline const QString HistorySummaryDays = QStringLiteral("HistorySummaryDays");
} // namespace MonKey

// A slot's key: the field name followed by the slot number in plain decimal.
inline QString SlotKey(const QString& field, int slot) {
    return field + QString::number(slot);
}

// Fields of a web server slot, in the order a removal moves them.
namespace ServerField {
inline const QString DownSince = QStringLiteral("DownSince");
inline const QString IP = QStringLiteral("IP");
inline const QString Lcheck = QStringLiteral("Lcheck");
inline const QString LFail = QStringLiteral("LFail");
inline const QString MName = QStringLiteral("MName");
inline const QString URL = QStringLiteral("URL");
inline const std::array<QString, 6> All = {DownSince, IP, Lcheck, LFail, MName, URL};
// Fields an entry has only once alarm handling has been used on it: "1" while its checks are
// paused; when and why its failure was acknowledged; its own quiet hours; when its
// certificate expires and the day it was last warned of that.
inline const QString Paused = QStringLiteral("Paused");
inline const QString AckSince = QStringLiteral("AckSince");
inline const QString AckReason = QStringLiteral("AckReason");
inline const QString QuietHours = QStringLiteral("QuietHours");
inline const QString CertExpires = QStringLiteral("CertExpires");
inline const QString CertWarned = QStringLiteral("CertWarned");
inline const std::array<QString, 6> Optional = {Paused,     AckSince,    AckReason,
                                                QuietHours, CertExpires, CertWarned};
} // namespace ServerField

// Fields of a gateway slot, in the order a removal moves them.
namespace GatewayField {
inline const QString GateDownSince = QStringLiteral("GateDownSince");
inline const QString GateWayIP = QStringLiteral("GateWayIP");
inline const QString LGateSend = QStringLiteral("LGateSend");
inline const QString LGateFail = QStringLiteral("LGateFail");
inline const QString GateWayName = QStringLiteral("GateWayName");
inline const QString GateWayPort = QStringLiteral("GateWayPort");
inline const std::array<QString, 6> All = {GateDownSince, GateWayIP,   LGateSend,
                                           LGateFail,     GateWayName, GateWayPort};
// The gateway's own alarm-handling fields, as for web servers.
inline const QString GatePaused = QStringLiteral("GatePaused");
inline const QString GateAckSince = QStringLiteral("GateAckSince");
inline const QString GateAckReason = QStringLiteral("GateAckReason");
inline const QString GateQuietHours = QStringLiteral("GateQuietHours");
inline const std::array<QString, 4> Optional = {GatePaused, GateAckSince, GateAckReason,
                                                GateQuietHours};
} // namespace GatewayField

enum class EntryKind { Server, Gateway };

// The keys of an entry kind by the role they play, so that what both kinds do alike is done
// once.
struct EntryFields {
    const QString& countKey;
    const QString& name;
    const QString& address;
    // When the entry was last checked (web) or probed (gateway).
    const QString& lastCheck;
    const QString& lastFail;
    const QString& downSince;
    // Every field, in the order a removal moves them.
    const std::array<QString, 6>& all;
    // What is checked: a web server's URL, a gateway's address. With the name it tells one
    // entry's history from another's.
    const QString& target;
    // Fields most entries never have: a removal moves them only where a value is stored.
    std::span<const QString> optional;
    const QString& paused;
    const QString& ackSince;
    const QString& ackReason;
    const QString& quietHours;
};

inline EntryFields FieldsOf(EntryKind kind) {
    if (kind == EntryKind::Server) {
        return {MonKey::NoOfServers,    ServerField::MName,    ServerField::IP,
                ServerField::Lcheck,    ServerField::LFail,    ServerField::DownSince,
                ServerField::All,       ServerField::URL,      ServerField::Optional,
                ServerField::Paused,    ServerField::AckSince, ServerField::AckReason,
                ServerField::QuietHours};
    }
    return {MonKey::NoOfGateWays,        GatewayField::GateWayName,  GatewayField::GateWayIP,
            GatewayField::LGateSend,     GatewayField::LGateFail,    GatewayField::GateDownSince,
            GatewayField::All,           GatewayField::GateWayIP,    GatewayField::Optional,
            GatewayField::GatePaused,    GatewayField::GateAckSince, GatewayField::GateAckReason,
            GatewayField::GateQuietHours};
}

} // namespace tarvik

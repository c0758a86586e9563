#pragma once

// What end-to-end tests put in the place of a file the monitor reads or writes, and how they
// keep a misbehaving program from taking the machine's memory.
#include "core/DateTimeText.h"
#include "core/EntryKeys.h"
#include "core/SettingsFile.h"
#include "core/platform/IniSettingsStore.h"
#include "support/FileIdentity.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QUdpSocket>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace tarvik::test {

// Things that may stand where the settings file should: a named pipe, which blocks whoever
// opens it to read; a link to /dev/zero, which never ends; and a settings file past the size
// limit that holds `content` at its start.
inline const QStringList kNotSettingsFiles = {QStringLiteral("named pipe"),
                                              QStringLiteral("link to /dev/zero"),
                                              QStringLiteral("file over the limit")};

// Why the store and the speaker refuse each of them.
inline QString RefusalOf(const QString& kind) {
    if (kind == QStringLiteral("named pipe")) {
        return QStringLiteral("it is a named pipe, not a regular file");
    }
    if (kind == QStringLiteral("link to /dev/zero")) {
        return QStringLiteral("it is a device, not a regular file");
    }
    return QStringLiteral("it is larger than 16 MiB");
}

// Puts a thing of the kind in the place of path in one step, as a person or program replacing
// the file would.
inline bool PutInPlace(const QString& kind, const QString& path, const QByteArray& content = {}) {
    const QString made = path + QStringLiteral(".new");
    const QByteArray madeName = QFile::encodeName(made);
    if (kind == QStringLiteral("named pipe")) {
        if (::mkfifo(madeName.constData(), 0600) != 0) {
            return false;
        }
    } else if (kind == QStringLiteral("link to /dev/zero")) {
        if (!QFile::link(QStringLiteral("/dev/zero"), made)) {
            return false;
        }
    } else {
        QFile file(made);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
            !file.resize(kSettingsFileLimit + 4096)) {
            return false;
        }
    }
    return ::rename(madeName.constData(), QFile::encodeName(path).constData()) == 0;
}

// Puts a regular file with bytes in the place of path in one step.
inline bool PutFileInPlace(const QString& path, const QByteArray& bytes) {
    const QString made = path + QStringLiteral(".new");
    QFile file(made);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        return false;
    }
    file.close();
    return ::rename(QFile::encodeName(made).constData(), QFile::encodeName(path).constData()) == 0;
}

#if defined(__SANITIZE_ADDRESS__)
#define TARVIK_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVIK_TEST_UNDER_ASAN 1
#endif
#endif

// Keeps a child within 2 GiB of address space (ten times what the monitor takes), so that one that
// reads without end fails in seconds instead of taking the memory of everyone on the machine. Not
// under AddressSanitizer, which reserves far more address space than it uses.
inline void LimitAddressSpace(QProcess& process) {
#ifdef TARVIK_TEST_UNDER_ASAN
    Q_UNUSED(process);
#else
    process.setChildProcessModifier([] {
        const rlimit limit{2ULL << 30, 2ULL << 30};
        ::setrlimit(RLIMIT_AS, &limit);
    });
#endif
}

// Two gateways, G0 and G1, at a port on loopback where the test listens and never answers:
// the monitor sends to both a second after it starts, and ten seconds later logs both as
// failed, G0 first, recording G0's failure in the store before it logs G1's.
inline void EnterSilentGateways(IniSettingsStore& store, const QUdpSocket& silent) {
    auto set = [&store](const QString& key, const QString& value) {
        store.setValue(kApplication, kMonSection, key, value);
    };
    set(MonKey::NoOfGateWays, QStringLiteral("2"));
    for (int slot = 0; slot < 2; ++slot) {
        set(SlotKey(GatewayField::GateWayName, slot), QStringLiteral("G%1").arg(slot));
        set(SlotKey(GatewayField::GateWayIP, slot), QStringLiteral("127.0.0.1"));
        set(SlotKey(GatewayField::GateWayPort, slot), QString::number(silent.localPort()));
    }
}

// The time stamp of the first log line whose event is text.
inline std::optional<QDateTime> FirstStampOf(const QStringList& lines, const QString& text) {
    for (const QString& line : lines) {
        const qsizetype close = line.indexOf(u']');
        if (line.startsWith(u'[') && close > 0 && line.mid(close + 1) == text) {
            return ParseDateTimeText(line.mid(1, close - 1));
        }
    }
    return std::nullopt;
}

} // namespace tarvik::test

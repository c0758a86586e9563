// What the gateway peer takes from outside: the datagrams it checks for probes, and at start
// the replay record file it reads from disk. The first byte's highest bit chooses which.
//
// A datagram the peer takes for the probe of slot s is byte for byte the datagram the
// monitor's composer makes for s with the key it carries, and its key bytes name a probe the
// replay guard has room for. A record file that reads is written back byte for byte, and
// restoring it never refuses a probe beyond the window.
#include "FuzzCheck.h"
#include "ReplayGuard.h"
#include "ReplayRecordFile.h"
#include "core/NumberText.h"
#include "core/probe/Crypto.h"
#include "core/probe/ProbeProtocol.h"
#include "core/probe/ProbeRandom.h"
#include "core/probe/ProbeSeeds.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdint>

using namespace tarvik;

namespace {

// A guard for all inputs: a fresh one per input would clear a quarter million deadlines.
ReplayGuard* guard = nullptr;
QTemporaryDir* folder = nullptr;
// A fixed "now" on the peer's steady clock, well past its start.
constexpr qint64 kNowMs = 1'000'000'000;

void checkDatagram(const QByteArray& bytes) {
    // Half the inputs carry their own seeds in front; the others use the default ones.
    ProbeSeeds seeds = kDefaultProbeSeeds;
    QByteArray datagram = bytes;
    if (!bytes.isEmpty() && (bytes[0] & 1)) {
        if (bytes.size() < 5) {
            return;
        }
        seeds = {qFromBigEndian<qint16>(bytes.constData() + 1),
                 qFromBigEndian<qint16>(bytes.constData() + 3)};
        datagram = bytes.mid(5);
    } else {
        datagram = bytes.mid(1);
    }
    const std::optional<int> key = ProbeKey(datagram);
    FUZZ_CHECK(key.has_value() == (datagram.size() >= 2));

    ProbeRandom random;
    const std::optional<int> slot = VerifyProbe(random, datagram, seeds);
    if (!slot) {
        return;
    }
    FUZZ_CHECK(*slot >= 0 && *slot < kMaxEntries);
    FUZZ_CHECK(*key >= 0 && *key <= kMaxProbeKey);
    const auto keyHigh = static_cast<quint8>(datagram[0]);
    const auto keyLow = static_cast<quint8>(datagram[1]);
    FUZZ_CHECK(ReplayGuard::isProbe(keyHigh, keyLow, *slot));
    // The composer draws keys until one is not taken: every key but this one is.
    ProbeRandom composer;
    const QByteArray composed =
        ProbeDatagram(composer, *slot, seeds, [&key](int drawn) { return drawn != *key; });
    FUZZ_CHECK(composed == datagram);

    // Answered now, it is refused for the window and no longer.
    guard->answered(keyHigh, keyLow, *slot, kNowMs);
    FUZZ_CHECK(guard->seen(keyHigh, keyLow, *slot, kNowMs + ReplayGuard::kWindowMs - 1));
    FUZZ_CHECK(!guard->seen(keyHigh, keyLow, *slot, kNowMs + ReplayGuard::kWindowMs));
}

void checkRecordFile(const QByteArray& bytes) {
    const QString path = folder->filePath(QStringLiteral("replays-1"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(bytes) == bytes.size());
    }
    const ReplayRecordFile recordFile(path);
    QString problem;
    const std::optional<ReplayRecordFile::Record> record = recordFile.read(&problem);
    if (!record) {
        FUZZ_CHECK(!problem.isEmpty());
        return;
    }
    FUZZ_CHECK(problem.isEmpty());
    for (const ReplayGuard::Refusal& refusal : record->refusals) {
        FUZZ_CHECK(ReplayGuard::isProbe(refusal.keyHigh, refusal.keyLow, refusal.slot));
        FUZZ_CHECK(refusal.remainingMs >= 0 && refusal.remainingMs <= ReplayGuard::kWindowMs);
    }
    FUZZ_CHECK(recordFile.write(*record, &problem));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::ReadOnly));
        FUZZ_CHECK(file.readAll() == bytes);
    }

    // Taken into the guard as a restarted peer does, with the time since writing passed.
    const qint64 elapsedMs = record->writtenAtMs & 0xfffff;
    guard->restore(record->refusals, elapsedMs, kNowMs);
    for (const ReplayGuard::Refusal& refusal : record->refusals) {
        if (refusal.remainingMs > elapsedMs) {
            FUZZ_CHECK(guard->seen(refusal.keyHigh, refusal.keyLow, refusal.slot,
                                   kNowMs + refusal.remainingMs - elapsedMs - 1));
        }
        FUZZ_CHECK(!guard->seen(refusal.keyHigh, refusal.keyLow, refusal.slot,
                                kNowMs + ReplayGuard::kWindowMs));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    guard = new ReplayGuard;
    folder = new QTemporaryDir;
    FUZZ_CHECK(folder->isValid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (data[0] & 0x80) {
        checkRecordFile(bytes.mid(1));
    } else {
        checkDatagram(bytes);
    }
    return 0;
}

// Cost of the settings store's hot paths: a read when nothing changed on disk (what the
// status panels do every second), a read after another process wrote, a write (lock, whole
// file written and forced to disk, rename), and the writes one failed web check makes in a
// row, which hold up the event loop together. All on a file holding a full set of entries in
// $TMPDIR (default /tmp), whose disk decides most of a write's time.
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace tarvik;

namespace {

void fill(IniSettingsStore& store) {
    for (int slot = 0; slot < 8; ++slot) {
        for (const QString& field : ServerField::All) {
            store.setValue(kApplication, kMonSection, SlotKey(field, slot),
                           QStringLiteral("14/03/2026 10:00:00"));
        }
        for (const QString& field : GatewayField::All) {
            store.setValue(kApplication, kMonSection, SlotKey(field, slot),
                           QStringLiteral("14/03/2026 10:00:00"));
        }
    }
}

void ReadUnchanged(benchmark::State& state) {
    QTemporaryDir dir;
    IniSettingsStore store(dir.path());
    fill(store);
    const QString key = QStringLiteral("gateDownSince7");
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.value(kApplication, kMonSection, key));
    }
}
BENCHMARK(ReadUnchanged);

void ReadAfterOtherWrite(benchmark::State& state) {
    QTemporaryDir dir;
    IniSettingsStore mine(dir.path());
    IniSettingsStore other(dir.path());
    fill(mine);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        other.setValue(kApplication, kMonSection, QStringLiteral("Lcheck0"), QString::number(++n));
        state.ResumeTiming();
        benchmark::DoNotOptimize(mine.value(kApplication, kMonSection, QStringLiteral("URL7")));
    }
}
BENCHMARK(ReadAfterOtherWrite);

void Write(benchmark::State& state) {
    QTemporaryDir dir;
    IniSettingsStore store(dir.path());
    fill(store);
    int n = 0;
    for (auto _ : state) {
        store.setValue(kApplication, kMonSection, QStringLiteral("Lcheck3"), QString::number(++n));
    }
}
BENCHMARK(Write);

// A failed web check writes LFail, Lcheck and DownSince of its slot and the speech request,
// one after the other in one handler. "max_ms" is the longest such run seen.
void FailureWrites(benchmark::State& state) {
    QTemporaryDir dir;
    IniSettingsStore store(dir.path());
    fill(store);
    int n = 0;
    qint64 longestNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const int slot = n % 8;
        const QString stamp = QString::number(++n);
        store.setValue(kApplication, kMonSection, SlotKey(ServerField::LFail, slot), stamp);
        store.setValue(kApplication, kMonSection, SlotKey(ServerField::Lcheck, slot), stamp);
        store.setValue(kApplication, kMonSection, SlotKey(ServerField::DownSince, slot), stamp);
        store.setValue(kApplication, kSpeechSection, kSayThisKey,
                       QStringLiteral("Warning! Critical service failure for server ") + stamp);
        longestNs = std::max(longestNs, timer.nsecsElapsed());
    }
    state.counters["max_ms"] = double(longestNs) / 1e6;
}
BENCHMARK(FailureWrites)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

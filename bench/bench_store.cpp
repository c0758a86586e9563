// Cost of the settings store's hot paths: a read when nothing changed on disk (what the
// status panels do every second), a read after another process wrote, and a write (lock,
// fsync, rename), on a file holding a full set of entries.
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"

#include <QTemporaryDir>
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

} // namespace

BENCHMARK_MAIN();

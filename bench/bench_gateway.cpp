#include "core/probe/Crypto.h"
#include "core/probe/ProbeProtocol.h"
#include "core/probe/ProbeRandom.h"
#include "core/probe/ProbeSeeds.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tarvik;

// One probe as the send cycle makes it: three passes and a clock-seeded key.
void BM_ScrambleProbe(benchmark::State& state) {
    ProbeRandom random;
    const QByteArray text = ProbeText(3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Scramble(random, text, 23917, -7321));
    }
}
BENCHMARK(BM_ScrambleProbe);

// What a peer does for a probe of the last slot: up to eight scramblings with the key.
void BM_VerifyProbe(benchmark::State& state) {
    ProbeRandom random;
    const ProbeSeeds seeds{23917, -7321};
    const QByteArray probe = ProbeDatagram(random, 7, seeds);
    for (auto _ : state) {
        benchmark::DoNotOptimize(VerifyProbe(random, probe, seeds));
    }
}
BENCHMARK(BM_VerifyProbe);

// The monitor reading one answer datagram, short and at the largest size.
void BM_ReadAnswer(benchmark::State& state) {
    QByteArray datagram(state.range(0), '7');
    datagram.replace(0, 4, "0203");
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadAnswer(datagram));
    }
}
BENCHMARK(BM_ReadAnswer)->Arg(4)->Arg(65507);

} // namespace

BENCHMARK_MAIN();

/*
 * Builds ten thousand rows once and measures the bytes they occupy, then encodes them repeatedly
 * to find the most memory encoding holds above what was held when it started.
 */
#include "AllocationCounter.h"
#include "ListRows.h"
#include "platform/foundation/KeyedArchive.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace foundation;

namespace {

// Peak is what encoding holds at most beyond the list itself, as a multiple of the list's own size.
void keyedArchiveEncodeTenThousandRows(benchmark::State& state)
{
    const std::size_t before = bench::AllocationCounter::current();
    const auto roots = bench::tenThousandRows();
    // Everything allocated while building the rows counts as the list's size.
    const std::size_t listSize = bench::AllocationCounter::current() - before;
    std::size_t peakAbove = 0;
    for (auto _ : state) {
        const std::size_t start = bench::AllocationCounter::current();
        // The peak is reset after start is read, so peak() minus start is this encoding's highest
        // extra.
        bench::AllocationCounter::resetPeak();
        auto bytes = KeyedArchive::encode(roots);
        peakAbove = std::max(peakAbove, bench::AllocationCounter::peak() - start);
        if (!bytes)
            state.SkipWithError("the rows did not encode");
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["listMiB"] = static_cast<double>(listSize) / (1 << 20);
    // With a 4 MiB list and a 12 MiB peakAbove this reports 3.
    state.counters["peakPerList"] = static_cast<double>(peakAbove) / static_cast<double>(listSize);
}
BENCHMARK(keyedArchiveEncodeTenThousandRows)->Unit(benchmark::kMillisecond);

}

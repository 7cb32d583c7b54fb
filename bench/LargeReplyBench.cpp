#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

// A fresh process reads one list reply of about 50 MB and drops it: how far its resident size rose (peak) and
// what it keeps afterwards, resident and as address space, in MiB over where it started. What stays should be
// nothing of the reply. The time is the parse's process as a whole.
void largeReplyMemory(benchmark::State& state, const char* where)
{
    const std::string command = std::string(PORTAL_LARGE_REPLY) + " " + where;
    long before = 0, peak = 0, after = 0, spaceBefore = 0, spaceAfter = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        FILE* child = ::popen(command.c_str(), "r");
        std::array<char, 160> line {};
        const bool read = child && std::fgets(line.data(), line.size(), child);
        const int status = child ? ::pclose(child) : -1;
        if (!read || status != 0
            || std::sscanf(line.data(), "%ld %ld %ld %ld %ld %zu", &before, &peak, &after, &spaceBefore, &spaceAfter, &rows) != 6) {
            state.SkipWithError("the child did not read the reply");
            return;
        }
    }
    auto mebibytes = [](long kibibytes) { return static_cast<double>(kibibytes) / 1024; };
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["peak_MiB"] = mebibytes(peak - before);
    state.counters["kept_MiB"] = mebibytes(after - before);
    state.counters["kept_space_MiB"] = mebibytes(spaceAfter - spaceBefore);
}
BENCHMARK_CAPTURE(largeReplyMemory, MainThread, "main")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(largeReplyMemory, BackgroundThread, "thread")->Iterations(1)->Unit(benchmark::kMillisecond);

}

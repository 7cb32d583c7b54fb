#include "platform/ui/TextView.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Typing into the post composer one character at a time, as a keyboard sends them: words and spaces, Chinese
// and line breaks now and then. Each character costs the same however long the text already is, so ten times
// the text takes about ten times as long.
void textViewTyping(benchmark::State& state)
{
    const std::vector<std::string> keys = { "w", "o", "r", "d", " ", "中", "文", "，", "t", "y", "p", "e", "d", " " };
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        auto view = ui::TextView::create({ 10, 65, 300, 70 });
        for (std::size_t i = 0; i < count; ++i)
            view->insertText(i % 600 == 599 ? "\n" : keys[i % keys.size()]);
        benchmark::DoNotOptimize(view->contentSize());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(textViewTyping)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}

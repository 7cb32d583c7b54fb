/*
 * Times the application's JSON reader on a 5,000-row list reply and sets simdjson beside it,
 * parsing the same text. Every benchmark uses one reply, and each checks that Table has 5,000
 * items so that a failed parse is reported rather than timed. The simdjson side walks the whole
 * document, because its parse alone leaves values unbuilt that the reader must build. The last
 * benchmark runs both sides within each iteration on this thread's processor clock and reports
 * their ratio.
 */
#include "ListRows.h"

#include "platform/foundation/JsonReader.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <string>
#include <time.h>

namespace {

// A list reply of 5,000 rows, shaped as the content server answers a list page.
const std::string& listReply()
{
    // A function-local static, so the reply is built once on first use, outside every timed loop.
    static const std::string reply = bench::listReply(5000);
    return reply;
}

void BM_JsonParseListReply(benchmark::State& state)
{
    const std::string& reply = listReply();
    for (auto _ : state) {
        auto value = foundation::JsonReader::parse(reply);
        if (!value || value->operator[]("Table").size() != 5000)
            state.SkipWithError("the reply did not parse");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_JsonParseListReply)->Unit(benchmark::kMillisecond);

// Touches every key and value as the reader must, so that the parse cannot be cut short.
std::size_t walk(simdjson::dom::element element)
{
    using simdjson::dom::element_type;
    // Each value_unsafe call comes after the switch has checked the type, so none can fail. The
    // sum means nothing beyond depending on every key and value: for {"a":[1,"xy"]} it is 1 for
    // the key, 1 for the number and 2 for the string, giving 4.
    switch (element.type()) {
    case element_type::OBJECT: {
        const simdjson::dom::object object = element.get_object().value_unsafe();
        std::size_t sum = 0;
        for (const auto field : object)
            sum += field.key.size() + walk(field.value);
        return sum;
    }
    case element_type::ARRAY: {
        const simdjson::dom::array array = element.get_array().value_unsafe();
        std::size_t sum = 0;
        for (const auto item : array)
            sum += walk(item);
        return sum;
    }
    case element_type::STRING:
        return element.get_string().value_unsafe().size();
    case element_type::INT64:
        return static_cast<std::size_t>(element.get_int64().value_unsafe());
    case element_type::UINT64:
        return static_cast<std::size_t>(element.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return static_cast<std::size_t>(element.get_double().value_unsafe());
    case element_type::BOOL:
        return element.get_bool().value_unsafe() ? 1 : 0;
    case element_type::NULL_VALUE:
        return 0;
    }
    return 0;
}

// The bare library on the same reply: the reader's budget is a multiple of this.
void BM_JsonParseListReplySimdjson(benchmark::State& state)
{
    const std::string& reply = listReply();
    // One parser for the whole run, so its buffers are allocated once and the loop times parsing
    // only.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        simdjson::dom::array table;
        // Each get returns an error code that is true on failure, so the chain stops at the first
        // failed step.
        if (parser.parse(reply).get(root) || root["Table"].get(table) || table.size() != 5000)
            state.SkipWithError("the reply did not parse");
        benchmark::DoNotOptimize(walk(root));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_JsonParseListReplySimdjson)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

double threadSeconds()
{
    // CLOCK_THREAD_CPUTIME_ID counts only this thread's processor time, so waiting while other
    // work runs is left out of both sides.
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Both sides in turn within each iteration, so that a busy machine weighs on both alike: `ratio` is the reader's
// processor time over the bare library's (budget 3).
void BM_JsonParseListReplyBesideSimdjson(benchmark::State& state)
{
    const std::string& reply = listReply();
    simdjson::dom::parser parser;
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        {
            auto value = foundation::JsonReader::parse(reply);
            if (!value || value->operator[]("Table").size() != 5000)
                state.SkipWithError("the reply did not parse");
            benchmark::DoNotOptimize(value);
        }
        const double middle = threadSeconds();
        simdjson::dom::element root;
        if (parser.parse(reply).get(root))
            state.SkipWithError("the reply did not parse");
        benchmark::DoNotOptimize(walk(root));
        const double end = threadSeconds();
        ours += middle - start;
        bare += end - middle;
    }
    // For example 0.30 s for the reader and 0.10 s for simdjson give a ratio of 3, the budget;
    // with no simdjson time the counter is 0 instead of a division by zero.
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}
BENCHMARK(BM_JsonParseListReplyBesideSimdjson)->Unit(benchmark::kMillisecond);

} // namespace
